#pragma once
// The frame handlers of the virtual printer, keyed by mnemonic. A new frame
// is one add() call: its checksum rule, whether it is a query, and a
// function from the frame to an outcome.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/faults.h"
#include "core/frame.h"
#include "core/paper_roll.h"
#include "core/printer_state.h"

namespace tavo_sim {

// What a handler may touch while it runs a frame.
class HandlerContext {
 public:
  HandlerContext(PrinterState& state, PaperRoll& paper, const Faults& faults,
                 const PrinterIdentity& identity)
      : state(state), paper(paper), faults(faults), identity(identity) {}

  // Queues one answer frame; the model wraps it in ESC 'P' ... ESC '\'.
  void answer(Bytes content) { answers_.push_back(std::move(content)); }
  const std::vector<Bytes>& answers() const { return answers_; }

  PrinterState& state;
  PaperRoll& paper;
  const Faults& faults;
  const PrinterIdentity& identity;

 private:
  std::vector<Bytes> answers_;
};

struct Outcome {
  enum class Kind {
    Executed,  // the command ran: ENQ reports it executed
    Failed,    // the command was refused: ENQ reports it, "#n" gives the number
    Answered,  // a query: what ENQ reports about the last command stays as it was
  };
  Kind kind = Kind::Executed;
  int errorNumber = 0;

  static Outcome executed() { return {Kind::Executed, 0}; }
  static Outcome failed(int errorNumber) { return {Kind::Failed, errorNumber}; }
  static Outcome answered() { return {Kind::Answered, 0}; }
};

enum class FrameKind { Command, Query };

using FrameHandler = std::function<Outcome(const Frame&, HandlerContext&)>;

struct HandlerEntry {
  ChecksumRule checksum = ChecksumRule::Detect;
  FrameKind kind = FrameKind::Command;
  FrameHandler run;
};

class HandlerTable {
 public:
  void add(std::string mnemonic, HandlerEntry entry);
  const HandlerEntry* find(const std::string& mnemonic) const;

  // The longest known mnemonic at the start of the text; for an unknown one,
  // the mnemonic character and the byte after it.
  std::string matchMnemonic(std::string_view text) const;

  // Takes a frame apart with the mnemonic and checksum rule this table knows.
  Frame split(const Bytes& content) const;

 private:
  std::map<std::string, HandlerEntry, std::less<>> entries_;
  std::size_t longestMnemonic_ = 0;
};

// The handler groups; each adds its frames to the table.
void addIdentityHandlers(HandlerTable& table);
void addInformationHandlers(HandlerTable& table);
void addDeviceQueryHandlers(HandlerTable& table);
void addSettingsHandlers(HandlerTable& table);
void addSalesHandlers(HandlerTable& table);
void addReceiptLineHandlers(HandlerTable& table);
void addNonFiscalHandlers(HandlerTable& table);
void addDisplayHandlers(HandlerTable& table);
void addReportHandlers(HandlerTable& table);
void addCashHandlers(HandlerTable& table);
void addGraphicsHandlers(HandlerTable& table);
void addFileHandlers(HandlerTable& table);
void addMemoryHandlers(HandlerTable& table);
void addEDocHandlers(HandlerTable& table);

// Every group at once, in the order above.
void addAllHandlers(HandlerTable& table);

// "6$d", "7$d", "10$d" and "11$d" share the display's mnemonic; the display
// handler passes them on to this one.
Outcome addAmountEntry(const Frame& frame, HandlerContext& context);

// "10$o", "11$o" and "12;1$o" read records instead of printing them; the
// report handler of "$o" passes them on to this one.
bool isRecordReadout(const Frame& frame);
Outcome answerRecordReadout(const Frame& frame, HandlerContext& context);

}  // namespace tavo_sim
