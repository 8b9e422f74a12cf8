#include "core/printer_model.h"

#include <chrono>

#include "core/answers.h"
#include "core/printer_errors.h"
#include "core/printout.h"

namespace tavo_sim {

Bytes wrapFrame(std::string_view content) {
  Bytes frame;
  // The four extra bytes are ESC and 'P' before the content, ESC and '\' after it.
  frame.reserve(content.size() + 4);
  frame += kEsc;
  frame += 'P';
  frame.append(content);
  frame += kEsc;
  frame += '\\';
  return frame;
}

PrinterModel::PrinterModel(Faults& faults, PaperRoll& paper, PrinterIdentity identity)
    : faults_(faults), paper_(paper), identity_(std::move(identity)) {
  addAllHandlers(handlers_);
}

Bytes PrinterModel::feed(std::string_view bytes) {
  std::vector<StreamEvent> events;
  // The parser keeps a half-received frame between calls, so a frame may arrive split over several
  // feeds.
  parser_.feed(bytes, events);
  Bytes out;
  for (const StreamEvent& event : events) handleEvent(event, out);
  return out;
}

namespace {

std::int64_t wallClockMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void PrinterModel::handleEvent(const StreamEvent& event, Bytes& out) {
  const bool status = event.kind == StreamEvent::Kind::StatusRequest;
  Exchange exchange;
  exchange.timeMs = wallClockMs();
  exchange.kind = status ? Exchange::Kind::Status : Exchange::Kind::Frame;
  exchange.request = status ? std::string(1, event.statusByte) : event.content;
  const std::size_t answerStart = out.size();
  // A silent printer is a switched-off one: it neither answers nor acts.
  if (faults_.silent) {
    if (trace_) trace_("silent, ignored " + escapeForLog(exchange.request));
    exchange.result = Exchange::Result::Ignored;
  } else if (status) {
    answerStatusRequest(event.statusByte, out);
  } else {
    handleFrame(event.content, out, exchange);
  }
  exchange.answer = out.substr(answerStart);
  exchanges_.add(std::move(exchange));
}

void PrinterModel::answerStatusRequest(char request, Bytes& out) {
  // out may already hold answers to earlier events of the same feed; the trace below shows only
  // what is added from here on.
  const std::size_t answerStart = out.size();
  if (request == kExtendedStatus) {
    emitPrefix(false, out);
    out += wrapFrame(extendedStatusAnswer(state_, faults_.dle));
  } else {
    // Passing true leaves out the "#Z" frames unless zFramesBeforeStatus asks for them. The
    // extended status above is a wrapped frame and gets them like any other answer.
    emitPrefix(true, out);
    const bool dle = request == kDle;
    out += static_cast<char>(dle ? dleStatusByte(faults_.dle) : enqStatusByte(state_));
  }
  if (trace_) {
    trace_("status " + escapeForLog(std::string(1, request)) + " -> " +
           escapeForLog(std::string_view(out).substr(answerStart)));
  }
}

namespace {

Exchange::Checksum checksumOf(const Frame& frame) {
  if (frame.checksumWrong) return Exchange::Checksum::Wrong;
  return frame.checksumPresent ? Exchange::Checksum::Correct : Exchange::Checksum::None;
}

Exchange::Result resultOf(const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Executed:
      return Exchange::Result::Executed;
    case Outcome::Kind::Failed:
      return Exchange::Result::Failed;
    case Outcome::Kind::Answered:
      break;
  }
  return Exchange::Result::Answered;
}

}  // namespace

// The lines the frame prints, its refusal note included, name the exchange
// that printed them.
void PrinterModel::handleFrame(const Bytes& content, Bytes& out, Exchange& exchange) {
  const Frame frame = handlers_.split(content);
  const HandlerEntry* entry = handlers_.find(frame.mnemonic);
  HandlerContext context(state_, paper_, faults_, identity_);
  const std::size_t linesBefore = paper_.linesPrinted();
  paper_.setSource(exchanges_.nextNumber());
  const Outcome outcome = runFrame(frame, entry, context);
  recordOutcome(frame, outcome);
  paper_.setSource(0);
  exchange.mnemonic = frame.mnemonic;
  exchange.checksum = checksumOf(frame);
  exchange.result = resultOf(outcome);
  exchange.errorNumber = outcome.errorNumber;
  if (paper_.linesPrinted() > linesBefore) {
    exchange.firstLine = linesBefore + 1;
    exchange.lastLine = paper_.linesPrinted();
  }
  Bytes answer;
  for (const Bytes& answerContent : context.answers()) {
    emitPrefix(false, answer);
    answer += wrapFrame(answerContent);
  }
  if (trace_) traceFrame(content, outcome, answer);
  out += answer;
}

void PrinterModel::traceFrame(const Bytes& content, const Outcome& outcome, const Bytes& answer) {
  std::string line = "frame " + escapeForLog(content) + " -> ";
  line +=
      outcome.kind == Outcome::Kind::Failed ? "error " + std::to_string(outcome.errorNumber) : "ok";
  if (!answer.empty()) line += ", answer " + escapeForLog(answer);
  trace_(line);
}

Outcome PrinterModel::runFrame(const Frame& frame, const HandlerEntry* entry,
                               HandlerContext& context) {
  // Checked first, so a damaged frame neither reaches a handler nor uses up a waiting fail-next
  // fault.
  if (frame.checksumWrong) return Outcome::failed(errors::kTransmission);
  if (isFailNextTarget(frame, entry)) {
    // The number is copied out because the reset destroys it. The reset makes the fault strike
    // once.
    const int errorNumber = faults_.failNext->errorNumber;
    faults_.failNext.reset();
    return Outcome::failed(errorNumber);
  }
  // Frames without a handler are accepted as a printer accepts a command it
  // has nothing to show for.
  if (entry == nullptr) return Outcome::executed();
  return entry->run(frame, context);
}

// True when this frame is the one the fail-next fault waits for.
bool PrinterModel::isFailNextTarget(const Frame& frame, const HandlerEntry* entry) {
  if (!faults_.failNext) return false;
  const std::string& wanted = faults_.failNext->mnemonic;
  // A named fault waits for that mnemonic, whatever kind of frame it is. An unnamed one takes the
  // next command or unknown frame and lets other kinds pass.
  if (!wanted.empty()) return wanted == frame.mnemonic;
  return entry == nullptr || entry->kind == FrameKind::Command;
}

void PrinterModel::recordOutcome(const Frame& frame, const Outcome& outcome) {
  switch (outcome.kind) {
    case Outcome::Kind::Executed:
      state_.lastCommandExecuted = true;
      break;
    case Outcome::Kind::Failed:
      state_.lastCommandExecuted = false;
      // The number outlives later successes: Executed sets only the flag, so the last error can
      // still be asked for.
      state_.lastErrorNumber = outcome.errorNumber;
      printRefusal(paper_, frame.mnemonic, outcome.errorNumber);
      break;
    // An answered query leaves the flag and the error number alone, so asking about the last
    // command does not change the reply.
    case Outcome::Kind::Answered:
      break;
  }
}

void PrinterModel::emitPrefix(bool statusAnswer, Bytes& out) {
  // Garbage is counted down in the shared faults and so comes once, while "#Z" frames repeat
  // before each answer. With 3 garbage bytes, 2 "#Z" frames and two answers, the output is 3
  // bytes, 2 frames, an answer, 2 frames, an answer.
  for (; faults_.garbageBytes > 0; --faults_.garbageBytes) out += nextGarbageByte();
  if (statusAnswer && !faults_.zFramesBeforeStatus) return;
  for (int i = 0; i < faults_.zFrames; ++i) out += wrapFrame(zFrameContent());
}

// Noise that cannot be taken for an answer: no ESC, no '\' (which ends an
// answer for the library), no '#' (which could start a tag such as "#Z")
// and no status byte 0x60 to 0x77.
char PrinterModel::nextGarbageByte() {
  for (int attempt = 0; attempt < 256; ++attempt) {
    garbageSeed_ = garbageSeed_ * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of such a generator repeat after short cycles.
    // The seed is fixed at the start, so runs give the same noise.
    const auto byte = static_cast<unsigned char>(garbageSeed_ >> 24);
    if (byte == 0x1B || byte == 0x5C || byte == '#' || (byte >= 0x60 && byte <= 0x77)) continue;
    return static_cast<char>(byte);
  }
  // Reached only if 256 tries in a row hit one of the 27 excluded values; 0x01 is not among them.
  return '\x01';
}

}  // namespace tavo_sim
