/*
 * Answers the web view's requests: WebApi::handle takes a plain request and returns a plain
 * response. It first checks where the request is addressed, then sends GET and HEAD to a table of
 * path patterns or to the page's files, and POST to a table of exact paths whose actions change
 * the printer. GET handlers run inside printer_.read and see a View, POST actions run inside
 * printer_.change and get the Parts. A response holds its own text, so it can outlive that call.
 * Errors too leave handle with the safety headers added.
 */
#include "web/api.h"

#include <regex>

#include "core/bytes.h"
#include "web/api_actions.h"
#include "web/api_json.h"
#include "web/png.h"
#include "web/web_assets.h"

namespace tavo_sim {

namespace {

using View = SharedPrinter::View;
using Match = std::smatch;

// Every answer: nothing cached, nothing guessed, never inside a frame of
// another page.
const std::vector<std::pair<std::string, std::string>> kSafetyHeaders = {
    {"Cache-Control", "no-store"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "no-referrer"},
};

// The page's own files only: no inline script, no other origin.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'none'; base-uri 'none'; frame-ancestors 'none'";

// Strings may hold bytes that are not valid UTF-8. The replace handler puts the Unicode
// replacement character in their place, where the default handler would throw. The -1 asks for
// compact output without line breaks.
std::string dumped(const Json& json) {
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

HttpResponse jsonResponse(const Json& json, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.body = dumped(json);
  return response;
}

HttpResponse bytesResponse(std::string body, const std::string& contentType) {
  HttpResponse response;
  response.contentType = contentType;
  response.body = std::move(body);
  return response;
}

HttpResponse notFound(const std::string& what) { return errorResponse(404, what); }

// A whole number in the query, or the default; none when it is not one.
std::optional<std::uint64_t> queryNumber(const HttpRequest& request, const std::string& name,
                                         std::uint64_t fallback) {
  const auto found = request.query.find(name);
  // Only a missing name gives the fallback. One that is present but negative or not a number gives
  // none, so the mistake is reported and not read as the default.
  if (found == request.query.end()) return fallback;
  const auto value = parseInteger(found->second);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

std::string queryText(const HttpRequest& request, const std::string& name) {
  const auto found = request.query.find(name);
  return found == request.query.end() ? std::string() : found->second;
}

// Gives 0 for zero and for text that does not parse. The route patterns allow at most 18 digits,
// which fit an int64, whose largest value has 19.
std::uint64_t numberIn(const Match& match, std::size_t group) {
  const auto value = parseInteger(match[group].str());
  return value && *value > 0 ? static_cast<std::uint64_t>(*value) : 0;
}

// "since" and "limit" of a list; the reason in `why` when they are wrong.
struct ListRange {
  std::uint64_t after = 0;
  std::size_t limit = kMaxListed;
};
// "since=5" alone gives after 5 and limit kMaxListed. A limit of 0 or above the maximum is
// refused, not cut down to fit.
std::optional<ListRange> listRange(const HttpRequest& request, std::string& why) {
  const auto since = queryNumber(request, "since", 0);
  const auto limit = queryNumber(request, "limit", kMaxListed);
  if (!since || !limit || *limit == 0 || *limit > kMaxListed) {
    why = "since must be a number and limit 1 to " + std::to_string(kMaxListed);
    return std::nullopt;
  }
  return ListRange{*since, static_cast<std::size_t>(*limit)};
}

using GetHandler = std::function<HttpResponse(const View&, const HttpRequest&, const Match&)>;

// The groups in the pattern's parentheses reach the handler through its Match, counted from 1, so
// changing a pattern can shift the numbers its handler uses.
struct GetRoute {
  std::regex path;
  GetHandler handler;
};

// Shared by the list routes: a bad range becomes a 400 before list is called, so the builders get
// a limit from 1 to kMaxListed.
HttpResponse listed(const HttpRequest& request, const std::function<Json(const ListRange&)>& list) {
  std::string why;
  const auto range = listRange(request, why);
  if (!range) return errorResponse(400, why);
  return jsonResponse(list(*range));
}

HttpResponse paperPicture(const View& printer, const Match& match) {
  const PaperLine* line = printer.paper.line(numberIn(match, 1));
  // A missing line and a line without a picture get the same answer. The null test must come
  // first, as the second one reads the line.
  if (line == nullptr || !line->picture) return notFound("no picture printed at that line");
  const std::string png = rasterToPng(line->picture->image);
  if (png.empty()) return notFound("the picture has no pixels");
  return bytesResponse(png, "image/png");
}

HttpResponse logoPicture(const View& printer, const Match& match) {
  const auto& graphics = printer.model.state().memory.graphics;
  // Parsed here and not by numberIn because the pattern lets logo numbers be negative:
  // "/api/logos/-3.png" looks up -3, which numberIn would turn into 0.
  const auto id = parseInteger(match[1].str());
  // A number that does not parse is treated like one that is not stored, so the single test below
  // covers both.
  const auto found = id ? graphics.find(*id) : graphics.end();
  if (found == graphics.end()) return notFound("no logo stored under that number");
  const std::string png = rasterToPng(found->second);
  if (png.empty()) return notFound("the logo has no pixels");
  return bytesResponse(png, "image/png");
}

// Null for an unknown kind as well as for a missing document. The pointer leads into the printer's
// state, so it may be used only within the same read call.
const EDocument* eDocumentAt(const View& printer, const Match& match) {
  const auto kind = eDocumentKindNamed(match[1].str());
  if (!kind) return nullptr;
  return printer.model.state().electronic.find(*kind,
                                               static_cast<std::int64_t>(numberIn(match, 2)));
}

HttpResponse eDocumentText(const View& printer, const Match& match) {
  const EDocument* document = eDocumentAt(printer, match);
  if (document == nullptr) return notFound("no such electronic document");
  return jsonResponse(eDocumentJson(*document, printer.model.state().electronic, true));
}

// The copy's bytes as the printer keeps them, in its character set.
HttpResponse eDocumentDownload(const View& printer, const Match& match) {
  const EDocument* document = eDocumentAt(printer, match);
  if (document == nullptr) return notFound("no such electronic document");
  HttpResponse response = bytesResponse(document->text, "application/octet-stream");
  // The route's pattern admits only "receipt" or "invoice" and digits here, so no quote or line
  // break can get into the header. "/api/edocs/receipt/12/raw" is offered as receipt-12.txt.
  response.headers.emplace_back("Content-Disposition", "attachment; filename=\"" + match[1].str() +
                                                           "-" + match[2].str() + ".txt\"");
  return response;
}

HttpResponse fileDownload(const View& printer, const HttpRequest& request) {
  const auto& files = printer.model.state().memory.files;
  const auto found = files.find(queryText(request, "name"));
  if (found == files.end()) return notFound("no file stored under that name");
  HttpResponse response = bytesResponse(found->second, "application/octet-stream");
  // The name in the header is fixed. The stored name is free text from the query, and a quote in
  // it would end the quoted value early.
  response.headers.emplace_back("Content-Disposition", "attachment; filename=\"file.bin\"");
  return response;
}

HttpResponse exchanges(const View& printer, const HttpRequest& request) {
  const ExchangeFilter filter{queryText(request, "kind"), queryText(request, "mnemonic"),
                              queryText(request, "result")};
  // listed calls the lambda before it returns, so the filter and the printer can be captured by
  // reference.
  return listed(request, [&](const ListRange& range) {
    return exchangesJson(printer.model.exchanges(), range.after, range.limit, filter);
  });
}

// Built on the first call and kept, so the patterns are compiled once. Each is matched against the
// whole path: "/api/paper" does not catch "/api/paper/7.png", and the order of the entries does
// not decide between them.
const std::vector<GetRoute>& getRoutes() {
  static const std::vector<GetRoute> routes = {
      {std::regex("/api/state"), [](const View& printer, const HttpRequest&,
                                    const Match&) { return jsonResponse(stateJson(printer)); }},
      {std::regex("/api/faults"),
       [](const View& printer, const HttpRequest&, const Match&) {
         return jsonResponse(faultsJson(printer.faults, printer.model.state()));
       }},
      {std::regex("/api/totals"), [](const View& printer, const HttpRequest&,
                                     const Match&) { return jsonResponse(totalsJson(printer)); }},
      {std::regex("/api/fiscal-memory"),
       [](const View& printer, const HttpRequest&, const Match&) {
         return jsonResponse(fiscalMemoryJson(printer));
       }},
      {std::regex("/api/paper"),
       [](const View& printer, const HttpRequest& request, const Match&) {
         return listed(request, [&](const ListRange& range) {
           return paperJson(printer.paper, range.after, range.limit);
         });
       }},
      {std::regex(R"(/api/paper/(\d{1,18})\.png)"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         return paperPicture(printer, match);
       }},
      {std::regex("/api/documents"),
       [](const View& printer, const HttpRequest& request, const Match&) {
         return listed(request, [&](const ListRange& range) {
           return documentsJson(printer.paper, range.after, range.limit);
         });
       }},
      {std::regex(R"(/api/documents/(\d{1,18}))"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         const PaperDocument* document = printer.paper.document(numberIn(match, 1));
         if (document == nullptr) return notFound("no such document on the roll");
         return jsonResponse(documentJson(printer.paper, *document));
       }},
      {std::regex("/api/exchanges"), [](const View& printer, const HttpRequest& request,
                                        const Match&) { return exchanges(printer, request); }},
      {std::regex(R"(/api/exchanges/(\d{1,18}))"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         const Exchange* exchange = printer.model.exchanges().find(numberIn(match, 1));
         // Null is an ordinary result here, since a client can ask for any number.
         if (exchange == nullptr) return notFound("no such exchange kept");
         return jsonResponse(exchangeJson(*exchange));
       }},
      {std::regex("/api/logos"),
       [](const View& printer, const HttpRequest&, const Match&) {
         return jsonResponse(logosJson(printer.model.state().memory));
       }},
      {std::regex(R"(/api/logos/(-?\d{1,18})\.png)"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         return logoPicture(printer, match);
       }},
      {std::regex("/api/files"),
       [](const View& printer, const HttpRequest&, const Match&) {
         return jsonResponse(filesJson(printer.model.state().memory));
       }},
      {std::regex("/api/files/raw"), [](const View& printer, const HttpRequest& request,
                                        const Match&) { return fileDownload(printer, request); }},
      {std::regex("/api/edocs"),
       [](const View& printer, const HttpRequest&, const Match&) {
         return jsonResponse(eDocumentsJson(printer.model.state().electronic));
       }},
      {std::regex(R"(/api/edocs/(receipt|invoice)/(\d{1,18}))"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         return eDocumentText(printer, match);
       }},
      {std::regex(R"(/api/edocs/(receipt|invoice)/(\d{1,18})/raw)"),
       [](const View& printer, const HttpRequest&, const Match& match) {
         return eDocumentDownload(printer, match);
       }},
  };
  return routes;
}

using PostAction = ActionResult (*)(SharedPrinter::Parts&, const Json&);

// Paths are looked up as exact text, so a trailing slash makes a different path and ends in a 404.
// The actions share one signature, and a new one needs only an entry here.
const std::map<std::string, PostAction>& postRoutes() {
  static const std::map<std::string, PostAction> routes = {
      {"/api/faults", setFaults}, {"/api/reset", resetPrinter},        {"/api/date", setDate},
      {"/api/totals", setTotals}, {"/api/control", runControlCommand},
  };
  return routes;
}

HttpResponse pageFile(const std::string& path) {
  const WebAsset* asset = findWebAsset(path == "/" ? "/index.html" : path);
  if (asset == nullptr) return notFound("no such page: " + path);
  // The size is passed along with the data, so an asset that contains zero bytes is copied whole.
  HttpResponse response = bytesResponse(std::string(asset->data, asset->size), asset->contentType);
  // Only page files carry this policy; the JSON answers and the 404 above do not.
  response.headers.emplace_back("Content-Security-Policy", kPagePolicy);
  return response;
}

// Parameters are cut off at the semicolon, so "application/json; charset=utf-8" counts as JSON.
// Without a semicolon find returns npos and substr keeps the whole text.
bool isJson(const std::optional<std::string>& contentType) {
  if (!contentType) return false;
  const std::string type = contentType->substr(0, contentType->find(';'));
  return type == "application/json";
}

// The body of a POST: {} when there is none, an object otherwise.
std::optional<Json> postBody(const HttpRequest& request, HttpResponse& refusal) {
  // An empty body needs no content type, so a bare POST to /api/reset works: resetPrinter accepts
  // the empty object.
  if (request.body.empty()) return Json::object();
  // A plain HTML form cannot send this content type, so a form post with a body ends here.
  if (!isJson(request.contentType)) {
    refusal = errorResponse(415, "send the body as application/json");
    return std::nullopt;
  }
  // With exceptions turned off, bad text gives a discarded value and no throw. Any valid JSON
  // passes, an array or a number too, so each action has to check the shape itself.
  Json body = Json::parse(request.body, nullptr, false);
  if (body.is_discarded()) {
    refusal = errorResponse(400, "the body is not JSON");
    return std::nullopt;
  }
  return body;
}

// The headers are appended, so those a handler has set, such as Content-Disposition, stay.
HttpResponse withSafetyHeaders(HttpResponse response) {
  response.headers.insert(response.headers.end(), kSafetyHeaders.begin(), kSafetyHeaders.end());
  return response;
}

}  // namespace

// The status goes into both the body and the response from one argument, so the two cannot differ.
HttpResponse errorResponse(int status, const std::string& message) {
  return jsonResponse({{"error", message}, {"status", status}}, status);
}

std::string WebApi::refusal(const HttpRequest& request) const {
  return hostRefusal(request.origin, port_);
}

HttpResponse WebApi::handle(const HttpRequest& request) {
  // Comes before the method is looked at, so a refused request gets 403 even where its method
  // would have got 405.
  const std::string refused = refusal(request);
  if (!refused.empty()) return withSafetyHeaders(errorResponse(403, refused));
  // HEAD gets the same response as GET, body included; nothing here takes the body out.
  if (request.method == "GET" || request.method == "HEAD") return withSafetyHeaders(get(request));
  if (request.method == "POST") return withSafetyHeaders(post(request));
  return withSafetyHeaders(errorResponse(405, "only GET and POST are served"));
}

HttpResponse WebApi::get(const HttpRequest& request) {
  // rfind from position 0 tests only the start of the path. The second slash counts: "/api" alone
  // is looked up as a page file.
  if (request.path.rfind("/api/", 0) != 0) return pageFile(request.path);
  for (const GetRoute& route : getRoutes()) {
    Match match;
    // The match points into request.path and does not copy it, so the path must stay unchanged
    // until the handler has returned.
    if (!std::regex_match(request.path, match, route.path)) continue;
    return printer_.read(
        [&](const View& printer) { return route.handler(printer, request, match); });
  }
  return notFound("no such route: GET " + request.path);
}

HttpResponse WebApi::post(const HttpRequest& request) {
  // The checks run in a fixed order: unknown path 404, foreign origin 403, too long 413, then
  // content type and JSON. A body of 65536 bytes still passes, and one of 65537 is turned away
  // before it is parsed.
  const auto route = postRoutes().find(request.path);
  if (route == postRoutes().end()) return notFound("no such route: POST " + request.path);
  const std::string crossOrigin = crossOriginRefusal(request.origin);
  if (!crossOrigin.empty()) return errorResponse(403, crossOrigin);
  if (request.body.size() > kMaxRequestBody) return errorResponse(413, "the body is too long");
  HttpResponse refusal;
  const auto body = postBody(request, refusal);
  // postBody fills refusal whenever it returns none, so there is a finished answer to send.
  if (!body) return refusal;
  return printer_.change([&](SharedPrinter::Parts& parts) {
    const ActionResult result = route->second(parts, *body);
    if (!result.done) return errorResponse(400, result.error);
    // The faults are read inside the same change call, so the answer shows them as this action
    // left them.
    return jsonResponse({{"ok", true},
                         {"reply", result.reply},
                         {"faults", faultsJson(parts.faults, parts.model.state())}});
  });
}

}  // namespace tavo_sim
