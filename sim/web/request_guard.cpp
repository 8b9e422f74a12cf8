/*
 * Two checks on a request's headers, each answering with the reason for a refusal or an empty
 * string. The first reduces Host to a name and a port and takes IP literals and localhost only,
 * judging the text without looking anything up. The second compares Origin with that same Host, so
 * its answer means something only once the first has accepted the Host.
 */
#include "web/request_guard.h"

#include <cctype>

#include "core/bytes.h"

namespace tavo_sim {

namespace {

bool isIpv4Literal(const std::string& name) {
  const std::vector<std::string> parts = splitOn(name, '.');
  if (parts.size() != 4) return false;
  for (const std::string& part : parts) {
    if (part.empty() || part.size() > 3) return false;
    const auto value = parseInteger(part);
    // The test for '-' is for "-0", whose value 0 is within the range.
    if (!value || *value < 0 || *value > 255 || part[0] == '-') return false;
  }
  return true;
}

bool isIpv6Literal(const std::string& name) {
  if (name.size() < 4 || name.front() != '[' || name.back() != ']') return false;
  for (std::size_t i = 1; i + 1 < name.size(); ++i) {
    const char c = name[i];
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return true;
}

bool isLocalName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "localhost";
}

}  // namespace

std::string hostRefusal(const RequestOrigin& request, int serverPort) {
  if (!request.host || request.host->empty()) return "a request needs a Host header";
  const std::string& host = *request.host;
  const std::size_t colon = host.rfind(':');
  // A colon inside the brackets is part of the address: "[::1]" has a ']' after its last colon and
  // so no port, "[::1]:8080" splits into "[::1]" and 8080.
  const bool hasPort = colon != std::string::npos && host.find(']', colon) == std::string::npos;
  const std::string name = hasPort ? host.substr(0, colon) : host;
  // Without a port the Host means 80, the default of HTTP; text that is no number leaves this
  // empty and is refused below.
  const auto port =
      hasPort ? parseInteger(host.substr(colon + 1)) : std::optional<std::int64_t>(80);
  if (!isIpv4Literal(name) && !isIpv6Literal(name) && !isLocalName(name)) {
    return "the Host header must be an address of this machine or localhost, not " + name;
  }
  if (!port || *port != serverPort) return "the Host header names another port: " + host;
  return {};
}

std::string crossOriginRefusal(const RequestOrigin& request) {
  // Browsers send "none" when the user opened the address directly, not from a page.
  if (request.fetchSite && *request.fetchSite != "same-origin" && *request.fetchSite != "none") {
    return "refused: the request comes from another site (" + *request.fetchSite + ")";
  }
  if (!request.origin) return {};
  const std::string own = "http://" + request.host.value_or("");
  if (*request.origin != own) {
    return "refused: a request from " + *request.origin + " may not change the printer";
  }
  return {};
}

}  // namespace tavo_sim
