// The web view of a build without an HTTP library: --http is refused.

#include "web/web_view.h"

namespace tavo_sim {

class WebView::Server {};

bool WebView::available() { return false; }

WebView::WebView(SharedPrinter&) {}
WebView::~WebView() = default;

bool WebView::listen(const std::string&, int, std::string& error) {
  error = "--http: this build of tavo-sim has no web view (it was built without cpp-httplib)";
  return false;
}

int WebView::port() const { return -1; }
void WebView::start() {}
void WebView::stop() {}

}  // namespace tavo_sim
