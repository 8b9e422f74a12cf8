#pragma once
// The virtual printer without its connection: bytes from the library in,
// answer bytes out. The server feeds it; tests may feed it directly.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bytes.h"
#include "core/exchange_log.h"
#include "core/faults.h"
#include "core/frame_parser.h"
#include "core/handler_table.h"
#include "core/paper_roll.h"
#include "core/printer_state.h"

namespace tavo_sim {

class PrinterModel {
 public:
  PrinterModel(Faults& faults, PaperRoll& paper, PrinterIdentity identity = {});

  // Consumes the bytes and returns every answer byte they cause, in order.
  Bytes feed(std::string_view bytes);

  // The connection went away: a half-received frame is forgotten, the
  // printer's memory is not.
  void connectionClosed() { parser_.reset(); }

  // Back to the state of a printer just switched on (faults untouched).
  void resetState() {
    state_ = PrinterState{};
    paper_.takeJournal();
    paper_.abandonDocument();
  }

  PrinterState& state() { return state_; }
  const PrinterState& state() const { return state_; }
  // What the printer received and answered; a reset does not clear it.
  const ExchangeLog& exchanges() const { return exchanges_; }
  PrinterIdentity& identity() { return identity_; }
  const PrinterIdentity& identity() const { return identity_; }
  HandlerTable& handlers() { return handlers_; }

  // Called with a readable line for every frame and status request handled.
  void setTrace(std::function<void(const std::string&)> trace) { trace_ = std::move(trace); }

 private:
  void handleEvent(const StreamEvent& event, Bytes& out);
  void answerStatusRequest(char request, Bytes& out);
  void handleFrame(const Bytes& content, Bytes& out, Exchange& exchange);
  Outcome runFrame(const Frame& frame, const HandlerEntry* entry, HandlerContext& context);
  bool isFailNextTarget(const Frame& frame, const HandlerEntry* entry);
  void recordOutcome(const Frame& frame, const Outcome& outcome);
  void traceFrame(const Bytes& content, const Outcome& outcome, const Bytes& answer);

  // Prefixes that faults put before an answer: garbage (once) and "#Z" frames.
  void emitPrefix(bool statusAnswer, Bytes& out);
  char nextGarbageByte();

  Faults& faults_;
  PaperRoll& paper_;
  PrinterIdentity identity_;
  PrinterState state_;
  HandlerTable handlers_;
  FrameParser parser_;
  ExchangeLog exchanges_;
  std::uint32_t garbageSeed_ = 0x2545F491u;
  std::function<void(const std::string&)> trace_;
};

// ESC 'P' content ESC '\'.
Bytes wrapFrame(std::string_view content);

}  // namespace tavo_sim
