/*
 * Prints a receipt from opening to verdict, asks again later about one whose outcome was left
 * open, and cancels what is still open. ReceiptRun sends the phases in order and records them in a
 * StateFile, so that verifyReceipt can restore the amount check in a later run. The printer's
 * totals, not the result of the closing command, decide whether a receipt was booked. A failure
 * carries its verdict inside CliError up to printReceipt, which writes it to the state file before
 * passing it on.
 */
#include "documents.h"

#include <memory>
#include <optional>

#include "receipt_file.h"
#include "shared/text.h"
#include "state_file.h"

namespace tavo_cli {

namespace {

using nlohmann::json;

// What the extended status's first number says is open on the printer.
enum OpenDocument : int {
  // Lies outside the printer's own values 0 to 3, so it also serves as the starting value of a
  // status that may never be filled in.
  kNotAsked = -1,  // the printer gave no extended status
  kNothingOpen = 0,
  kReceiptOpen = 1,
  kInvoiceOpen = 2,
  kPrintoutOpen = 3,
};

// Reasons that say nothing about booking, such as a line failure, give none. That differs from
// unknown, where the library did try to settle the outcome; callers turn none into unknown or not
// booked, depending on whether the closing was sent.
Verdict verdictOf(int32_t reason) {
  switch (reason) {
    case TAVO_REASON_BOOKED:
      return Verdict::booked;
    case TAVO_REASON_NOT_BOOKED:
      return Verdict::notBooked;
    case TAVO_REASON_DIFFERENT_AMOUNT:
      return Verdict::different;
    case TAVO_REASON_OUTCOME_UNKNOWN:
      return Verdict::unknown;
    default:
      return Verdict::none;
  }
}

// The default takes in none as well as unknown, so a missing verdict can never end with the exit
// code of success.
int exitCodeOf(Verdict verdict) {
  switch (verdict) {
    case Verdict::booked:
      return kSuccess;
    case Verdict::notBooked:
      return kNotBooked;
    case Verdict::different:
      return kAmountCheck;
    default:
      return kUnknown;
  }
}

std::string describeOpen(int kind) {
  switch (kind) {
    case kReceiptOpen:
      return "a receipt";
    case kInvoiceOpen:
      return "an invoice";
    default:
      return "a non-fiscal printout";
  }
}

// Repeats the connection's options in the command, so that the user can run it as shown and reach
// the same printer.
std::string cancelCommand(const Connection& connection) {
  return "`tavo " + connection.options() + " cancel`";
}

// The same failure told with more: what became of the document.
CliError withMore(const CliError& error, const std::string& more) {
  // The constructor takes only four of the fields; verdict and data must be copied by hand. A
  // field added to CliError has to be copied here too, or it is lost whenever a message is
  // extended.
  CliError longer(error.exitCode, error.what() + more, error.printerCode, error.printerMessage);
  longer.verdict = error.verdict;
  longer.data = error.data;
  return longer;
}

CliError verdictError(Verdict verdict, int exitCode, const std::string& message) {
  CliError error(exitCode, message);
  error.verdict = verdict;
  return error;
}

// A negative amount marks a total that is not known. It becomes null in the JSON, so a script
// cannot take it for a sum.
json amountOrNull(int64_t grosze) {
  return grosze < 0 ? json(nullptr) : json(formatAmount(grosze));
}

// The totals of an amount check's outcome, for --json.
json totalsOf(const LastReason& reason) {
  return {{"startTotals", amountOrNull(reason.startTotal)},
          {"expectedTotals", amountOrNull(reason.expectedTotal)},
          {"totals", amountOrNull(reason.foundTotal)}};
}

// The kind of document open on the printer, from its extended status (the
// first number: 0 none, 1 receipt, 2 invoice, 3 non-fiscal printout);
// kNotAsked when it gave none. A line that fails throws.
int openDocument(Printer& printer) {
  printer.run(TAVO_CODE_EXT_STATUS_SEND, nullptr, 0, "extended status request");
  ExtendedStatus status{};
  status.number1 = kNotAsked;
  const int32_t result = printer.ioctrl(TAVO_CODE_EXT_STATUS_READ, &status, 0);
  // The line is tested before the result, because a broken connection must throw, while a printer
  // that merely gives no extended status yields kNotAsked and lets the caller go on. Numbers
  // outside 0 to 3 are treated the same way: a 4 gives kNotAsked.
  if (isLineReason(printer.reason().reason)) throw printer.failure("extended status", result);
  if (result != TAVO_OK || status.number1 < kNothingOpen || status.number1 > kPrintoutOpen) {
    return kNotAsked;
  }
  return status.number1;
}

// Cancels the open receipt or invoice: nothing when the printer shows none
// open afterwards, else the failure. The extended status decides: a
// printer out of paper may cancel it and still fail the status check.
std::optional<CliError> cancelOpenReceipt(Printer& printer) {
  ReceiptCancel cancel{};
  const int32_t result = printer.ioctrl(TAVO_CODE_RECEIPT_CANCEL, &cancel, kChecked);
  std::optional<CliError> failed;
  if (result != TAVO_OK || isLineReason(printer.reason().reason)) {
    failed = printer.failure("cancel", result);
    // With the line gone the status question below cannot be answered either, so the failure goes
    // back at once and the caller may reconnect.
    if (failed->exitCode == kNoConnection) return failed;
  }
  int open = kNotAsked;
  try {
    open = openDocument(printer);
  } catch (const CliError& error) {
    // When both the cancel and the question after it fail, the cancel's failure is the one
    // returned, as it came first.
    return failed ? failed : error;
  }
  if (open == kNothingOpen) return std::nullopt;
  // Without an extended status the cancel command's own result has to decide: nothing is returned
  // when it succeeded, its failure when it did not.
  if (open == kNotAsked) return failed;
  const std::string still = "cancel: " + describeOpen(open) + " is still open";
  if (!failed) return CliError(kFailed, still);
  return CliError(failed->exitCode, still + " (" + failed->what() + ")", failed->printerCode,
                  failed->printerMessage);
}

std::string adjustmentText(const Adjustment& adjustment) {
  const char* kind = adjustment.markup ? "markup" : "discount";
  if (adjustment.kind == Adjustment::Kind::percent) {
    return formatAmount(adjustment.value) + "% " + kind;
  }
  return std::string(kind) + " " + formatAmount(adjustment.value);
}

// One receipt from its opening to its outcome. Whatever ends it, the
// verdict is the printer's: booked, not booked, a different amount, or
// unknown; the state file (when kept) follows each phase.
class ReceiptRun {
 public:
  ReceiptRun(const Connection& connection, const ReceiptPlan& plan, StateFile& state)
      : connection_(connection), plan_(plan), state_(state) {}

  // The order matters. The check for an open document comes before the opening, so that a receipt
  // of another program is never cancelled as if it were this run's; once open() has succeeded, a
  // failure before the closing goes through abandon().
  Report print() {
    printer_ = std::make_unique<Printer>(connection_);
    printer_->ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0);  // every text of the tool is UTF-8
    failIfDocumentOpen();
    open();
    sendItemsAndPayments();
    return close();
  }

  bool closingSent() const { return closingSent_; }

 private:
  void failIfDocumentOpen() {
    const int open = openDocument(*printer_);
    // A printer that gives no extended status does not stop the run; the opening itself then shows
    // whether a receipt is already open.
    if (open == kNothingOpen || open == kNotAsked) return;
    const std::string what = describeOpen(open);
    throw verdictError(
        Verdict::notBooked, kFailed,
        what +
            " is open on the printer (left by an earlier run, or another "
            "program is printing it); nothing was sent. When no other program "
            "is printing, " +
            (open == kPrintoutOpen ? std::string("end it on the printer")
                                   : "cancel it with " + cancelCommand(connection_)) +
            ", then print the receipt again");
  }

  void open() {
    ReceiptBegin begin{};
    begin.lineCount = static_cast<int32_t>(plan_.header.size());
    for (std::size_t i = 0; i < plan_.header.size(); ++i) putText(begin.lines[i], plan_.header[i]);
    // TAVO_AMOUNT_CHECK makes the library note the printer's totals before the receipt, the figure
    // the closing is later measured against.
    const int32_t result =
        printer_->ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, kChecked | TAVO_AMOUNT_CHECK);
    const LastReason reason = printer_->reason();
    if (result == TAVO_OK && !isLineReason(reason.reason)) {
      // No closing is known yet, hence code 0 and no record. If the state file cannot be written,
      // the receipt just opened is cancelled rather than continued without a record of it.
      VerificationState opened{};
      tavo_save_verification(&opened, 0, nullptr);
      try {
        state_.items(opened);
      } catch (const CliError& error) {
        abandon(error, true);
      }
      return;
    }
    CliError error = printer_->failure("receipt opening", result);
    error.verdict = Verdict::notBooked;
    // Without the starting totals there is nothing to compare later, so the run ends without a
    // cancel. The new error carries no verdict of its own; printReceipt makes it not booked
    // because no closing was sent.
    if (reason.reason == TAVO_REASON_NO_START_TOTALS) {
      throw CliError(kNoConnection, "receipt opening: " + reasonText(reason));
    }
    // A refused opening opened nothing; a receipt open already is not ours.
    if (error.exitCode == kRefused) {
      if (error.printerCode == 1002) {
        error = withMore(error,
                         "; a receipt is open on the printer already: when no other "
                         "program is printing it, cancel it with " +
                             cancelCommand(connection_) + ", then print again");
      }
      throw error;
    }
    // Neither accepted nor refused, for example when the line broke: the printer may have opened
    // the receipt without the tool hearing of it, so it is treated as open.
    abandon(error, true);
  }

  void sendItemsAndPayments() {
    for (std::size_t i = 0; i < plan_.items.size(); ++i) {
      ReceiptLine line = itemRecord(plan_.items[i]);
      send(TAVO_CODE_RECEIPT_LINE, &line,
           "item " + std::to_string(i + 1) + " (" + plan_.items[i].name + ")");
    }
    // "$x" has no cash of its own: the cash too is a payment line then.
    const bool cashAsLine = closingOf(plan_).code != TAVO_CODE_RECEIPT_END;
    for (const Payment& payment : plan_.payments) {
      // Cash is skipped here when the closing is TAVO_CODE_RECEIPT_END, which states the cash
      // itself; sending it as a line too would count it twice. With another closing code it goes
      // out like the other payments.
      if (payment.cash && !cashAsLine) continue;
      LLine line{};
      line.amountB = payment.amount;
      putText(line.text, payment.form);
      send(TAVO_CODE_L_LINE, &line, "payment " + payment.form);
    }
  }

  // The one way items and payments are sent: a refusal or a broken line at any of them abandons
  // the whole receipt, so a receipt with a missing item cannot reach its closing.
  void send(int32_t code, void* record, const std::string& what) {
    try {
      printer_->run(code, record, kChecked, what);
    } catch (const CliError& error) {
      abandon(error, true);
    }
  }

  // A receipt that cannot be closed is cancelled: nothing of it was booked,
  // since only a closing books. After a dropped line the tool connects
  // again to cancel it.
  [[noreturn]] void abandon(const CliError& cause, bool mayBeOpen) {
    CliError error = cause;
    error.verdict = Verdict::notBooked;
    // The exit code tells whether the line is gone and a new connection is needed first. A refused
    // item keeps the old connection; a dropped line while sending it starts with a reconnect.
    if (mayBeOpen) error = withMore(error, cancelOurReceipt(error.exitCode == kNoConnection));
    throw error;
  }

  // Cancels the receipt this run opened; after a line failure (also one
  // found only while cancelling) on a new connection.
  std::string cancelOurReceipt(bool lineFailed) {
    const std::string later = cancelCommand(connection_);
    std::string failure;
    // Two tries at most. The first uses the present connection unless the line has already failed;
    // the second always reconnects. If the line drops while the first try asks for the status, the
    // loop goes round once more on a new connection.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if ((lineFailed || attempt > 0) && !printer_->reconnect()) {
        return "; nothing was booked, but the receipt may still be open on the printer: cancel "
               "it with " +
               later + " once the printer answers";
      }
      int open = kNotAsked;
      try {
        open = openDocument(*printer_);
      } catch (const CliError& error) {
        failure = error.what();
        continue;  // the line failed: connect again
      }
      // Covers a receipt that is already gone, for instance one cancelled on the first try whose
      // answer was lost; a second cancel would only be refused.
      if (open == kNothingOpen) return "; nothing was booked and no receipt is open on the printer";
      const std::optional<CliError> failed = cancelOpenReceipt(*printer_);
      if (!failed) return "; the receipt was cancelled: nothing of it was booked";
      failure = failed->what();
      // Only a line failure is worth a second try. When the printer answered and the receipt is
      // still not cancelled, the loop ends and the user is given the command instead.
      if (failed->exitCode != kNoConnection) break;
    }
    return "; nothing was booked, but the receipt could not be cancelled (" + failure +
           "): cancel it with " + later;
  }

  Report close() {
    ReceiptClosing closing = closingOf(plan_);
    VerificationState expected{};
    // Has the library work out the totals expected after this very closing, so it gets the same
    // code and record that are sent below. Until the closing goes out the receipt can still be
    // cancelled, so a failure here abandons it.
    if (tavo_save_verification(&expected, closing.code, closing.record()) != 1) {
      abandon(CliError(kFailed, "receipt closing: the amount check's state could not be taken (" +
                                    reasonText(printer_->reason()) + "); the closing was not sent"),
              true);
    }
    try {
      // Written before the closing is sent. If the tool dies in between, the file already holds
      // what verifyReceipt needs to ask the printer about the outcome.
      state_.closing(expected);
    } catch (const CliError& error) {
      abandon(withMore(error, "; the closing was not sent"), true);
    }
    // Set before the call, since from here on the printer may have booked the receipt whatever the
    // call returns. printReceipt relies on it to choose between unknown and not booked.
    closingSent_ = true;
    const int32_t result = printer_->ioctrl(closing.code, closing.record(), 0);
    // Reason and error are read at once, before the reconnect and the new check below replace
    // them; the messages need what was true at the closing.
    const LastReason atClosing = printer_->reason();
    const LastError error = printer_->lastError();
    LastReason reason = atClosing;
    Verdict verdict = verdictOf(reason.reason);
    bool askedAgain = false;
    if (verdict == Verdict::unknown || verdict == Verdict::none) {
      // The line may have failed after the printer booked the receipt: the
      // library still knows what to compare, on a new connection too.
      if (printer_->reconnect()) {
        printer_->ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0);
        const LastReason again = printer_->reason();
        // The second answer replaces the first only when it carries a verdict; otherwise the
        // reason from the closing is kept for the message.
        if (verdictOf(again.reason) != Verdict::none) {
          reason = again;
          verdict = verdictOf(again.reason);
          askedAgain = true;
        }
      }
    }
    if (verdict == Verdict::none) verdict = Verdict::unknown;
    const std::string atClosingText = reasonText(atClosing);
    switch (verdict) {
      case Verdict::booked:
        // The text from the closing is passed on only when the command failed or the printer had
        // to be asked again, so an ordinary receipt gets no extra line.
        return bookedReport(reason, result != TAVO_OK || askedAgain ? atClosingText : "",
                            askedAgain);
      case Verdict::notBooked:
        throw notBooked(reason, error, atClosingText, askedAgain);
      case Verdict::different: {
        CliError failure(kAmountCheck, "receipt closing: " + reasonText(reason) +
                                           "; something was booked: do not print it again");
        failure.verdict = verdict;
        failure.data = totalsOf(reason);
        throw failure;
      }
      default:
        throw unknown(reason, atClosingText, askedAgain);
    }
  }

  Report bookedReport(const LastReason& reason, const std::string& note, bool askedAgain) {
    // Taken from the printer's totals and not from the plan: totals of 100000 before and 101250
    // after give 1250 grosze booked.
    const int64_t booked = reason.foundTotal - reason.startTotal;
    Report report;
    report.data = totalsOf(reason);
    report.data["verdict"] = verdictName(Verdict::booked);
    report.data["items"] = plan_.items.size();
    report.data["total"] = formatAmount(plan_.itemsTotal());
    report.data["booked"] = formatAmount(booked);
    report.data["amountCheck"] = "passed";
    std::string line = "receipt printed: " + std::to_string(plan_.items.size()) + " item" +
                       (plan_.items.size() == 1 ? "" : "s") + ", total " +
                       formatAmount(plan_.itemsTotal());
    if (plan_.adjustment.kind != Adjustment::Kind::none) {
      line += ", " + adjustmentText(plan_.adjustment);
    }
    report.lines.push_back(line + ", booked " + formatAmount(booked));
    // Must stay the second line of the report: printReceipt stores lines[1] in the state file as
    // the message of a booked receipt.
    report.lines.push_back("amount check passed: the printer's totals grew by exactly " +
                           formatAmount(booked) + " (from " + formatAmount(reason.startTotal) +
                           " to " + formatAmount(reason.foundTotal) + ")");
    if (askedAgain) {
      report.lines.push_back("the closing's answer was lost (" + note +
                             "); the printer was asked again on a new connection");
    } else if (!note.empty()) {
      report.data["afterClosing"] = note;
      report.lines.push_back("after the closing the printer reported: " + note);
    }
    // Cash beyond the booked amount is change: 2000 grosze paid for 1250 booked gives 750.
    if (plan_.cashPaid() > booked) {
      report.data["change"] = formatAmount(plan_.cashPaid() - booked);
      report.lines.push_back("change: " + formatAmount(plan_.cashPaid() - booked));
    }
    return report;
  }

  // Not booked: the receipt is still open (or the printer never took its
  // closing) and is cancelled. The exit code tells why it was not booked.
  CliError notBooked(const LastReason& reason, const LastError& error, const std::string& atClosing,
                     bool askedAgain) {
    int exitCode = kFailed;
    int printerCode = 0;
    std::string printerMessage;
    std::string why;
    // The first cause that fits is used. A lost line comes first, because the error record then
    // dates from before the new connection and says nothing sure about a refusal; only with the
    // line intact does an unexecuted command with an error number count as refused.
    if (askedAgain) {
      exitCode = kNoConnection;
      why = "; the line failed at the closing (" + atClosing + ")";
    } else if (error.enq.lastCommandOK == 0 && error.code > 0) {
      exitCode = kRefused;
      printerCode = error.code;
      printerMessage = cp1250FieldToUtf8(error.message);
      why = "; the printer refused the closing with error " + std::to_string(error.code) +
            (printerMessage.empty() ? "" : ": " + printerMessage);
    } else if (!atClosing.empty() && atClosing != reasonText(reason)) {
      why = "; " + atClosing;
    }
    CliError failure(exitCode, "receipt closing: " + reasonText(reason) + why, printerCode,
                     printerMessage);
    failure.verdict = Verdict::notBooked;
    failure.data = totalsOf(reason);
    // Passes false because the connection is usable by now: either it never failed or close() has
    // already replaced it.
    return withMore(failure, cancelOurReceipt(false));
  }

  CliError unknown(const LastReason& reason, const std::string& atClosing, bool askedAgain) {
    std::string text = "receipt closing: whether the printer booked it is unknown (" +
                       (atClosing.empty() ? reasonText(reason) : atClosing) + ")";
    if (askedAgain) {
      text += "; asked again on a new connection: " + reasonText(reason);
    } else {
      text += "; the printer could not be asked again on a new connection";
    }
    text += ". Do not print it again: ";
    // With a state file the library can repeat the check itself. Without one the user gets the two
    // totals to compare: with 100000 before and 1250 planned, 101250 means booked and 100000 means
    // not.
    if (state_.kept()) {
      text += "ask with `tavo verify " + state_.path() + "` once the printer answers";
    } else {
      text += "compare the printer's totals (`tavo " + connection_.options() + " totals`) with " +
              formatAmount(reason.startTotal) + " before the receipt and " +
              formatAmount(reason.startTotal + plan_.booked()) + " once it is booked";
    }
    CliError failure(kUnknown, text);
    failure.verdict = Verdict::unknown;
    failure.data = totalsOf(reason);
    return failure;
  }

  const Connection& connection_;
  const ReceiptPlan& plan_;
  StateFile& state_;
  std::unique_ptr<Printer> printer_;
  bool closingSent_ = false;
};

json saleOf(const std::string& file, const ReceiptPlan& plan) {
  return {{"file", file},
          {"receipt", plan.document},
          {"items", plan.items.size()},
          {"total", formatAmount(plan.itemsTotal())},
          {"booked", formatAmount(plan.booked())}};
}

// Where the state file leaves the printer's verdict to be asked for.
bool needsThePrinter(const SavedReceipt& saved) {
  // A file left at closing was never given an outcome, and one done as unknown was given none that
  // settles it. For the other phases the file alone is enough.
  return saved.phase == Phase::closing ||
         (saved.phase == Phase::done && saved.verdict == Verdict::unknown);
}

[[noreturn]] void failWith(Verdict verdict, const std::string& message, const json& data) {
  CliError error(exitCodeOf(verdict), message);
  error.verdict = verdict;
  error.data = data;
  throw error;
}

// Only booked returns a report; the other verdicts throw with their own exit code, so callers need
// no branch after this call.
Report verdictReport(Verdict verdict, const std::string& message, const json& data) {
  if (verdict != Verdict::booked) failWith(verdict, message, data);
  Report report;
  report.data = data;
  report.data["verdict"] = verdictName(verdict);
  report.lines.push_back(message);
  return report;
}

}  // namespace

Report printReceipt(const Connection& connection, const std::string& file,
                    const std::string& statePath) {
  // What can fail without the printer comes first: the receipt file, the connection options, then
  // whether the state file may be started. The state file is begun before the run connects, so
  // even a failed connection leaves a record.
  const ReceiptPlan plan = readReceiptFile(file);  // every field checked before connecting
  connection.check();
  StateFile state(statePath);
  state.checkCanStart();
  json sale = saleOf(file, plan);
  state.begin(connection, sale);
  ReceiptRun run(connection, plan, state);
  try {
    Report report = run.print();
    state.done(Verdict::booked, report.lines[1], report.data);
    return report;
  } catch (const CliError& failure) {
    CliError error = failure;
    // A closing never sent booked nothing; one sent and not told of is unknown.
    if (error.verdict == Verdict::none) {
      error.verdict = run.closingSent() ? Verdict::unknown : Verdict::notBooked;
    }
    // The verdict is completed above before it is stored, so the state file and the error the user
    // sees agree.
    state.done(error.verdict, error.what(), error.data);
    throw error;
  }
}

Report verifyReceipt(const Connection& given, const std::string& statePath) {
  const SavedReceipt saved = StateFile::read(statePath);
  Connection connection = saved.connection;
  // The saved connection is used unless the user names another, and then all four of its settings
  // are replaced together, so parts of two connections do not mix. Time-out and log folder belong
  // to the present run and are taken from it in both cases.
  if (given.given()) {
    connection.tcp = given.tcp;
    connection.serialPort = given.serialPort;
    connection.baud = given.baud;
    connection.threaded = given.threaded;
  }
  connection.timeoutMs = given.timeoutMs;
  connection.logFolder = given.logFolder;
  const json base = {{"phase", phaseName(saved.phase)}, {"file", statePath}};
  // Decided without connecting: the closing phase is written before the closing is sent, so a file
  // that stops earlier proves that none went out.
  if (saved.phase == Phase::opening || saved.phase == Phase::items) {
    failWith(Verdict::notBooked,
             "not booked: the tool stopped before the receipt's closing was sent (the state "
             "file ends at phase \"" +
                 std::string(phaseName(saved.phase)) +
                 "\"), and only a closing books; the receipt may still be open on the "
                 "printer: cancel it with " +
                 cancelCommand(connection),
             base);
  }
  if (!needsThePrinter(saved)) {
    return verdictReport(saved.verdict, saved.message + " (as recorded when the receipt ended)",
                         base);
  }
  std::unique_ptr<Printer> printer;
  try {
    printer = std::make_unique<Printer>(connection);
  } catch (const CliError& error) {
    failWith(Verdict::unknown,
             std::string("unknown: ") + error.what() + "; ask again once the printer answers",
             base);
  }
  // Copied because the saved receipt is const while the library takes a pointer it may write
  // through. Restoring gives the library the totals of the earlier run, and must precede the
  // request to verify them.
  VerificationState state = saved.verification;
  if (tavo_restore_verification(&state) != 1) {
    failWith(Verdict::unknown,
             "unknown: the library refused the saved amount check (" +
                 reasonText(printer->reason()) + "); compare the printer's totals (`tavo " +
                 connection.options() + " totals`) with " + formatAmount(state.startTotal) +
                 " before the receipt and " + formatAmount(state.expectedTotal) +
                 " once it is booked",
             base);
  }
  printer->ioctrl(TAVO_CODE_VERIFY_AMOUNTS, nullptr, 0);
  const LastReason reason = printer->reason();
  Verdict verdict = verdictOf(reason.reason);
  if (verdict == Verdict::none) verdict = Verdict::unknown;
  std::string message = reasonText(reason);
  if (verdict == Verdict::notBooked) {
    int open = kNotAsked;
    try {
      open = openDocument(*printer);
    } catch (const CliError&) {
    }
    if (open == kNothingOpen) {
      message += "; no receipt is open on the printer";
    } else if (open == kReceiptOpen) {
      message += "; the receipt is still open on the printer: cancel it with " +
                 cancelCommand(connection) + " before printing it again";
    } else {
      message += "; cancel it with " + cancelCommand(connection) + " before printing it again";
    }
  } else if (verdict == Verdict::different) {
    message +=
        "; something was booked (or another document was printed since): do not print it "
        "again";
  } else if (verdict == Verdict::unknown) {
    message += "; do not print it again: ask again once the printer answers";
  }
  // An unknown outcome is not written, which leaves the file as it was so that the same command
  // can be run again. A settled one is recorded before verdictReport, which throws for a receipt
  // that was not booked.
  if (verdict != Verdict::unknown) {
    StateFile file(statePath);
    file.resume(saved);
    file.done(verdict, message, totalsOf(reason));
  }
  json data = base;
  data.update(totalsOf(reason));
  return verdictReport(verdict, message, data);
}

// A printer that gives no extended status is not turned away: the cancel is tried all the same and
// reported as "the open document". Only a non-fiscal printout is refused beforehand, and finding
// nothing open counts as success.
Report cancelDocument(Printer& printer) {
  const int open = openDocument(printer);
  Report report;
  if (open == kNothingOpen) {
    report.data = {{"cancelled", false}, {"open", "none"}};
    report.lines.push_back("no receipt or invoice is open on the printer: nothing to cancel");
    return report;
  }
  if (open == kPrintoutOpen) {
    throw CliError(kFailed,
                   "a non-fiscal printout is open on the printer: tavo cancels receipts and "
                   "invoices only; end it on the printer");
  }
  const std::optional<CliError> failed = cancelOpenReceipt(printer);
  if (failed) throw *failed;
  const std::string what = open == kInvoiceOpen   ? "the open invoice"
                           : open == kReceiptOpen ? "the open receipt"
                                                  : "the open document";
  report.data = {{"cancelled", true},
                 {"open", open == kInvoiceOpen   ? "invoice"
                          : open == kReceiptOpen ? "receipt"
                                                 : "unknown"}};
  report.lines.push_back(what + " was cancelled: nothing of it was booked");
  return report;
}

}  // namespace tavo_cli
