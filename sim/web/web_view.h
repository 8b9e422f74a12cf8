#pragma once
// The web view beside the printer (--http): a page that shows the paper
// roll live, the printer's state and communication, and switches its
// faults, and the JSON API behind it. Its HTTP server runs threads of its
// own, which reach the printer only through the printer's lock.
//
// Built with cpp-httplib where the build has it (web_view_httplib.cpp);
// elsewhere (web_view_none.cpp) listen() says that this build has none.

#include <memory>
#include <string>

#include "core/shared_printer.h"

namespace tavo_sim {

class WebView {
 public:
  // False in a build without an HTTP library.
  static bool available();

  explicit WebView(SharedPrinter& printer);
  ~WebView();
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  // Listens on ADDRESS:PORT (an IPv4 address; port 0 picks a free one);
  // false with the reason in error.
  bool listen(const std::string& address, int port, std::string& error);
  int port() const;

  // Serves in its own threads until stop() (or the destructor).
  void start();
  void stop();

 private:
  class Server;
  std::unique_ptr<Server> server_;
};

}  // namespace tavo_sim
