// The web view served by cpp-httplib. Every request is carried to WebApi
// and its answer back; /api/events is streamed from here. httplib serves
// each connection in a thread of its pool; the printer is reached only
// through its lock, and the stream waits for changes without holding it.

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "web/api.h"
#include "web/event_stream.h"
#include "web/web_view.h"

namespace tavo_sim {

namespace {

// Live views at once; each holds a thread of the pool while it is open,
// and so does each connection a browser keeps open for its next request
// (up to six a page, for the keep-alive time-out).
constexpr int kMaxStreams = 4;
constexpr std::size_t kThreads = 32;
// A stream that has nothing to say for this long sends a comment, which
// also finds out that a browser has gone.
constexpr std::chrono::milliseconds kStreamIdle{5000};

HttpRequest requestOf(const httplib::Request& request) {
  HttpRequest converted;
  converted.method = request.method;
  converted.path = request.path;
  for (const auto& [name, value] : request.params) converted.query.emplace(name, value);
  const auto header = [&request](const char* name) -> std::optional<std::string> {
    if (!request.has_header(name)) return std::nullopt;
    return request.get_header_value(name);
  };
  converted.origin.host = header("Host");
  converted.origin.origin = header("Origin");
  converted.origin.fetchSite = header("Sec-Fetch-Site");
  converted.contentType = header("Content-Type");
  converted.lastEventId = header("Last-Event-ID");
  converted.body = request.body;
  return converted;
}

void answer(const HttpResponse& from, httplib::Response& to) {
  to.status = from.status;
  for (const auto& [name, value] : from.headers) to.set_header(name, value);
  to.set_content(from.body, from.contentType.c_str());
}

// httplib's own refusals (a body over the limit, a request it cannot read)
// come without a body; they get the API's JSON error too.
httplib::Server::HandlerResponse fillError(const httplib::Request&, httplib::Response& response) {
  if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
  const char* reason = response.status == 413 ? "the request is too long" : "a bad request";
  answer(errorResponse(response.status, reason), response);
  return httplib::Server::HandlerResponse::Handled;
}

}  // namespace

class WebView::Server {
 public:
  explicit Server(SharedPrinter& printer) : printer_(printer) { configure(); }

  bool listen(const std::string& address, int port, std::string& error) {
    port_ = port == 0 ? http_.bind_to_any_port(address)
                      : (http_.bind_to_port(address, port) ? port : -1);
    if (port_ <= 0) {
      error = "--http: cannot listen on " + address + ":" + std::to_string(port) +
              " (in use, or not an address of this machine)";
      return false;
    }
    api_ = std::make_unique<WebApi>(printer_, port_);
    return true;
  }

  int port() const { return port_; }

  void start() {
    if (!api_ || thread_.joinable()) return;
    thread_ = std::thread([this] { http_.listen_after_bind(); });
    // stop() only stops a server that has begun to serve.
    for (int i = 0; i < 5000 && !http_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  void stop() {
    if (!thread_.joinable()) return;
    stopping_ = true;
    printer_.wakeAll();
    http_.stop();
    thread_.join();
  }

 private:
  void configure() {
    http_.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    // SO_REUSEADDR alone: a second program on the same port must fail, not
    // share it.
    http_.set_socket_options([](socket_t socket) {
      const int yes = 1;
      setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http_.set_payload_max_length(kMaxRequestBody);
    http_.set_read_timeout(5);
    http_.set_write_timeout(5);
    http_.set_keep_alive_timeout(5);
    http_.set_error_handler(httplib::Server::HandlerWithResponse(fillError));
    http_.set_exception_handler(
        [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
          answer(errorResponse(500, "the request failed inside the printer"), response);
        });
    const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
      this->serve(request, response);
    };
    http_.Get(".*", serve);
    http_.Post(".*", serve);
    http_.Put(".*", serve);
    http_.Patch(".*", serve);
    http_.Delete(".*", serve);
    http_.Options(".*", serve);
  }

  void serve(const httplib::Request& request, httplib::Response& response) {
    const HttpRequest converted = requestOf(request);
    if (converted.path == "/api/events" && converted.method == "GET") {
      stream(converted, response);
      return;
    }
    answer(api_->handle(converted), response);
  }

  // The cursor comes from the browser's Last-Event-ID on a reconnection,
  // or from ?from=... when the page already holds part of the roll.
  void stream(const HttpRequest& request, httplib::Response& response) {
    const std::string refused = api_->refusal(request);
    if (!refused.empty()) return answer(errorResponse(403, refused), response);
    if (streams_.fetch_add(1) >= kMaxStreams) {
      --streams_;
      return answer(errorResponse(503, "too many live views are open"), response);
    }
    const auto from = request.query.find("from");
    const std::string start = request.lastEventId           ? *request.lastEventId
                              : from != request.query.end() ? from->second
                                                            : std::string();
    auto cursor = std::make_shared<StreamCursor>(parseCursor(start).value_or(StreamCursor{}));
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_chunked_content_provider(
        "text/event-stream",
        [this, cursor](std::size_t, httplib::DataSink& sink) { return sendEvents(*cursor, sink); },
        [this](bool) { --streams_; });
  }

  // One round of the stream: what is new, or a wait for it.
  bool sendEvents(StreamCursor& cursor, httplib::DataSink& sink) {
    if (stopping_) return false;
    bool caughtUp = true;
    std::uint64_t version = 0;
    const std::string events = printer_.read([&](const SharedPrinter::View& view) {
      version = view.version;
      return nextEvents(view, cursor, caughtUp);
    });
    if (!events.empty() && !sink.write(events.data(), events.size())) return false;
    if (!caughtUp) return true;
    const std::uint64_t now = printer_.waitForChange(version, kStreamIdle);
    if (stopping_) return false;
    if (now == version) return sink.write(kKeepAlive, std::strlen(kKeepAlive));
    return true;
  }

  SharedPrinter& printer_;
  httplib::Server http_;
  std::unique_ptr<WebApi> api_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> streams_{0};
  int port_ = -1;
};

bool WebView::available() { return true; }

WebView::WebView(SharedPrinter& printer) : server_(std::make_unique<Server>(printer)) {}

WebView::~WebView() { server_->stop(); }

bool WebView::listen(const std::string& address, int port, std::string& error) {
  return server_->listen(address, port, error);
}

int WebView::port() const { return server_->port(); }
void WebView::start() { server_->start(); }
void WebView::stop() { server_->stop(); }

}  // namespace tavo_sim
