#pragma once
// What keeps the web view safe on a developer's machine. A web page from
// anywhere else, open in the same browser, can send requests to the
// printer's address; it must not be able to change the printer, and a
// name that some site resolves to this machine (DNS rebinding) must not
// reach it at all.

#include <optional>
#include <string>

namespace tavo_sim {

struct RequestOrigin {
  std::optional<std::string> host;       // the Host header
  std::optional<std::string> origin;     // the Origin header
  std::optional<std::string> fetchSite;  // the Sec-Fetch-Site header
};

// Why the request may not be served at all (a Host that is not an address
// of this server or "localhost", with the server's port); empty when it may.
std::string hostRefusal(const RequestOrigin& request, int serverPort);

// Why a request that changes the printer is refused: an Origin other than
// the page's own ("http://" and the Host), or a browser that says the
// request comes from another site. A request without those headers (curl,
// a test suite) is taken.
std::string crossOriginRefusal(const RequestOrigin& request);

}  // namespace tavo_sim
