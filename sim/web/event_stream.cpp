#include "web/event_stream.h"

#include <vector>

#include "core/bytes.h"
#include "web/api_json.h"

namespace tavo_sim {

namespace {

// A batch stays small enough that a slow page gets the first lines soon.
constexpr std::size_t kPaperBatch = 500;
constexpr std::size_t kDocumentBatch = 100;
constexpr std::size_t kExchangeBatch = 200;

struct Event {
  std::string name;
  Json data;
  std::string id;  // the cursor just after this event
};

std::string eventText(const Event& event) {
  return "event: " + event.name + "\nid: " + event.id +
         "\ndata: " + event.data.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n\n";
}

void addPaper(const PaperRoll& paper, StreamCursor& cursor, std::vector<Event>& events,
              bool& caughtUp) {
  if (paper.linesPrinted() <= cursor.paper) return;
  Json json = paperJson(paper, cursor.paper, kPaperBatch);
  const Json& lines = json["lines"];
  cursor.paper = lines.empty() ? paper.linesPrinted() : lines.back()["number"].get<std::uint64_t>();
  caughtUp = caughtUp && !json["more"].get<bool>();
  events.push_back({"paper", std::move(json), cursorText(cursor)});
}

// A document still open is sent again with the next batch: it grows.
void addDocuments(const PaperRoll& paper, StreamCursor& cursor, std::vector<Event>& events) {
  Json json = documentsJson(paper, cursor.documents, kDocumentBatch);
  const Json& documents = json["documents"];
  if (documents.empty()) return;
  const Json& last = documents.back();
  cursor.documents = last["id"].get<std::uint64_t>() - (last["status"] == "open" ? 1 : 0);
  events.push_back({"documents", std::move(json), cursorText(cursor)});
}

void addExchanges(const ExchangeLog& log, StreamCursor& cursor, std::vector<Event>& events,
                  bool& caughtUp) {
  if (log.lastNumber() <= cursor.exchanges) return;
  Json json = exchangesJson(log, cursor.exchanges, kExchangeBatch);
  cursor.exchanges = json["seen"].get<std::uint64_t>();
  caughtUp = caughtUp && cursor.exchanges >= log.lastNumber();
  events.push_back({"exchanges", std::move(json), cursorText(cursor)});
}

}  // namespace

std::optional<StreamCursor> parseCursor(const std::string& text) {
  const std::vector<std::string> parts = splitOn(text, '.');
  if (parts.size() != 3) return std::nullopt;
  std::uint64_t numbers[3];
  for (std::size_t i = 0; i < 3; ++i) {
    const auto value = parseInteger(parts[i]);
    if (!value || *value < 0) return std::nullopt;
    numbers[i] = static_cast<std::uint64_t>(*value);
  }
  StreamCursor cursor;
  cursor.paper = numbers[0];
  cursor.documents = numbers[1];
  cursor.exchanges = numbers[2];
  return cursor;
}

std::string cursorText(const StreamCursor& cursor) {
  return std::to_string(cursor.paper) + "." + std::to_string(cursor.documents) + "." +
         std::to_string(cursor.exchanges);
}

std::string nextEvents(const SharedPrinter::View& printer, StreamCursor& cursor, bool& caughtUp) {
  caughtUp = true;
  const bool changed = cursor.version != printer.version;
  const bool behind = printer.paper.linesPrinted() > cursor.paper ||
                      printer.model.exchanges().lastNumber() > cursor.exchanges;
  if (!changed && !behind) return {};
  std::vector<Event> events;
  addPaper(printer.paper, cursor, events, caughtUp);
  if (changed) addDocuments(printer.paper, cursor, events);
  addExchanges(printer.model.exchanges(), cursor, events, caughtUp);
  if (changed) {
    cursor.version = printer.version;
    events.push_back({"state", stateJson(printer), cursorText(cursor)});
  }
  std::string text;
  for (const Event& event : events) text += eventText(event);
  return text;
}

}  // namespace tavo_sim
