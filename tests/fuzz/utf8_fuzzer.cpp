// Fuzz target: a caller's text of any bytes on the UTF-8 input path, each
// time in a heap buffer of exactly its size and without a terminator.
// Checked: the conversions never grow a text beyond what they promise,
// Windows-1250 survives the way to UTF-8 and back, a bounded field is never
// read beyond its width, and a UTF-8 caller's display text reaches the
// printer as the same bytes as the Windows-1250 caller's text it stands for.
//
// The input: ENCODING (the caller's text encoding, 0 to 3; 2 is UTF-8),
// then the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commands/sales/amount_check.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "protocol/charset.h"
#include "tavo.h"
#include "unit/scripted_transport.h"

namespace {

using tavo::fuzzing::fuzzCheck;
using tavo::fuzzing::FuzzInput;

constexpr int32_t kUtf8 = 2;

bool isUndefinedInCp1250(uint8_t byte) {
  return byte >= 0x80 && tavo::kCp1250ToUnicode[byte - 0x80] == 0;
}

void checkConversions(const std::vector<char>& text) {
  const std::string toCp1250 = tavo::utf8ToCp1250(text.data(), text.size());
  fuzzCheck(toCp1250.size() <= text.size(), "UTF-8 never gives more Windows-1250 bytes");

  const std::string toUtf8 = tavo::cp1250ToUtf8(text.data(), text.size());
  fuzzCheck(tavo::isWellFormedUtf8(toUtf8.data(), toUtf8.size()),
            "Windows-1250 gives well-formed UTF-8");
  std::string expected(text.begin(), text.end());
  for (char& c : expected) {
    if (isUndefinedInCp1250(static_cast<uint8_t>(c))) c = '?';
  }
  fuzzCheck(tavo::utf8ToCp1250(toUtf8.data(), toUtf8.size()) == expected,
            "Windows-1250 comes back from UTF-8 unchanged");
}

void checkBoundedText(const std::vector<char>& text, int32_t encoding) {
  std::string out;
  tavo::appendAsPrinterText(out, text.data(), text.size(), encoding);
  const size_t length = std::find(text.begin(), text.end(), '\0') - text.begin();
  fuzzCheck(out.size() <= length, "printer text is never longer than the caller's text");
}

// What code 401 writes for the text in a display record of exactly its
// size, with the device's text encoding as given.
std::string displayFrame(const std::string& text, int32_t encoding) {
  tavo::testing::ScriptedTransport* transport = tavo::testing::installScriptedDevice(1);
  tavo::theDevice->textEncoding = encoding;
  auto record = std::make_unique<DisplayText>();
  record->type = 2;
  std::memcpy(record->text, text.data(), std::min(text.size(), sizeof record->text));
  tavo_ioctrl(TAVO_CODE_DISPLAY_TEXT, record.get(), 0, 0);
  const std::string written = transport->written();
  tavo::theDevice.reset();
  tavo::clearTransactionState();
  return written;
}

// A display text fills its field; the rest of the input is not the text.
void checkSamePrintout(const std::vector<char>& text, int32_t encoding) {
  const size_t field = sizeof(DisplayText::text);
  std::string inField(text.begin(), text.begin() + std::min(text.size(), field));
  inField = inField.substr(0, inField.find('\0'));
  const std::string sent = displayFrame(inField, encoding);
  if (encoding != kUtf8 || inField.empty() ||
      !tavo::isWellFormedUtf8(inField.data(), inField.size())) {
    return;
  }
  const std::string cp1250 = tavo::utf8ToCp1250(inField.data(), inField.size());
  fuzzCheck(sent == displayFrame(cp1250, 1),
            "a UTF-8 text is sent as the Windows-1250 text it stands for");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  const int32_t encoding = input.byte() & 3;
  const std::string rest = input.rest();
  const std::vector<char> text(rest.begin(), rest.end());
  checkConversions(text);
  checkBoundedText(text, encoding);
  checkSamePrintout(text, encoding);
  return 0;
}
