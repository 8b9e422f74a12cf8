#pragma once
// The web view's requests and answers, apart from the HTTP library: the
// page, its files, the JSON API and its actions, and the checks that keep
// other web pages out. The HTTP server (web_view_*.cpp) only carries
// requests here and answers back, and streams the live events.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/shared_printer.h"
#include "web/request_guard.h"

namespace tavo_sim {

struct HttpRequest {
  std::string method;
  std::string path;
  std::map<std::string, std::string> query;
  RequestOrigin origin;
  std::optional<std::string> contentType;
  std::optional<std::string> lastEventId;  // a live view reconnecting
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The largest request body taken; a longer one gets 413.
constexpr std::size_t kMaxRequestBody = 64 * 1024;

// A JSON error: {"error": message, "status": status}.
HttpResponse errorResponse(int status, const std::string& message);

class WebApi {
 public:
  WebApi(SharedPrinter& printer, int port) : printer_(printer), port_(port) {}

  // Why the request may not be served at all (its Host); empty when it may.
  std::string refusal(const HttpRequest& request) const;

  HttpResponse handle(const HttpRequest& request);

 private:
  HttpResponse get(const HttpRequest& request);
  HttpResponse post(const HttpRequest& request);

  SharedPrinter& printer_;
  int port_;
};

}  // namespace tavo_sim
