#pragma once
// The page's live view as Server-Sent Events: what the printer printed,
// the documents, the exchanges and its state, each as an event whose data
// is the JSON the API answers with. The id of each batch says how far it
// reached, so that a browser that reconnects (it sends the id back as
// Last-Event-ID) goes on from there.

#include <cstdint>
#include <optional>
#include <string>

#include "core/shared_printer.h"

namespace tavo_sim {

struct StreamCursor {
  std::uint64_t paper = 0;               // the last paper line sent
  std::uint64_t documents = 0;           // the last document sent (an open one is sent again)
  std::uint64_t exchanges = 0;           // the last exchange sent
  std::optional<std::uint64_t> version;  // of the last state sent
};

// "PAPER.DOCUMENTS.EXCHANGES", as the events' id carries it; none when the
// text is not of that form.
std::optional<StreamCursor> parseCursor(const std::string& text);
std::string cursorText(const StreamCursor& cursor);

// The events that bring a page from the cursor towards now ("paper",
// "documents", "exchanges", "state"), the cursor moved past them; empty
// when there is nothing new. `caughtUp` is false when more is waiting than
// one batch carries.
std::string nextEvents(const SharedPrinter::View& printer, StreamCursor& cursor, bool& caughtUp);

// A comment line that keeps the connection open while nothing happens.
constexpr const char* kKeepAlive = ": keep-alive\n\n";

}  // namespace tavo_sim
