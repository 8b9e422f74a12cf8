// Fuzz target: the virtual printer as the server drives it, from a client
// that sends anything and a control channel that says anything. Each piece
// of the input goes to the printer's byte stream (the frame parser and every
// handler behind it), to the control interpreter as lines, or closes the
// connection; the printer model and the paper roll live through the whole
// input, with the trace on as with -v.
//
// The input is pieces of KIND LENGTH (two bytes) BYTES; KIND % 3: 0 printer
// bytes, 1 control lines (split at '\n' as the server splits them), 2 the
// connection closes (LENGTH and BYTES are not read).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/control.h"
#include "core/faults.h"
#include "core/paper_roll.h"
#include "core/printer_model.h"
#include "fuzz/fuzz_input.h"

namespace {

using tavo::fuzzing::FuzzInput;

enum PieceKind { printerBytes = 0, controlLines = 1, connectionClosed = 2, pieceKinds = 3 };

// The server keeps at most this much of a control line.
constexpr size_t kMaxControlLine = 4096;

void sendControlLines(tavo_sim::ControlInterpreter& control, const std::string& text) {
  FuzzInput lines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  while (!lines.empty()) {
    const std::string line = lines.until('\n');
    if (line.size() <= kMaxControlLine) control.execute(line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo_sim::Faults faults;
  tavo_sim::PaperRoll paper;
  tavo_sim::PrinterModel model(faults, paper);
  size_t traced = 0;
  model.setTrace([&traced](const std::string& line) { traced += line.size(); });
  tavo_sim::ControlInterpreter control(model, faults, paper);

  FuzzInput input(data, size);
  while (!input.empty()) {
    const int kind = input.byte() % pieceKinds;
    if (kind == connectionClosed) {
      model.connectionClosed();
      continue;
    }
    const std::string piece = input.bytes(input.word());
    if (kind == printerBytes) {
      model.feed(piece);
    } else {
      sendControlLines(control, piece);
    }
  }
  return 0;
}
