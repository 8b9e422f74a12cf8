// The memory read ("@PMI", answered "@PMD"), the "?PROC" query, and the
// parameter frames "$c", "$p" and "$P", which are checked and noted on the
// roll.

#include "core/charset.h"
#include "core/graphics.h"
#include "core/handler_support.h"
#include "core/printout_reports.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

constexpr std::int64_t kLargestMemoryRead = 256;

std::string number(std::int64_t value) { return std::to_string(value); }

bool allIntegers(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    if (!parseInteger(text)) return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? separator : "") + parts[i];
  return text;
}

// "?PROC": the printer's name and firmware, then how many graphics and
// files it holds.
Outcome answerProc(const Frame&, HandlerContext& context) {
  const MemoryStore& memory = context.state.memory;
  context.answer("?PROC" + context.identity.name + ";" + context.identity.firmware + ";" +
                 number(static_cast<std::int64_t>(memory.graphics.size())) + ";" +
                 number(static_cast<std::int64_t>(memory.files.size())));
  return Outcome::answered();
}

// BANK "@PMI" ADDRESS "/" LENGTH "/" N "/" N "/": answered "@PMD" BANK;
// LENGTH; N; N; the bytes given (at most 256); the bytes as upper-case
// hexadecimal; the address. The memory holds the low byte of each address.
Outcome answerMemoryRead(const Frame& frame, HandlerContext& context) {
  const std::vector<std::string> fields = splitOn(frame.data, '/');
  if (frame.params.size() != 1 || !frame.intParam(0) || fields.size() != 5 ||
      !fields.back().empty()) {
    return Outcome::failed(errors::kParameter);
  }
  const std::vector<std::string> numbers(fields.begin(), fields.end() - 1);
  if (!allIntegers(numbers)) return Outcome::failed(errors::kParameter);
  const std::int64_t address = *parseInteger(numbers[0]);
  const std::int64_t length = *parseInteger(numbers[1]);
  const std::int64_t count = length < 0 ? 0 : std::min(length, kLargestMemoryRead);
  std::string hex;
  for (std::int64_t i = 0; i < count; ++i) {
    static const char kDigits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(static_cast<std::uint64_t>(address + i) & 0xFF);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  context.answer("@PMD" + frame.param(0) + ";" + numbers[1] + ";" + numbers[2] + ";" + numbers[3] +
                 ";" + number(count) + ";" + hex + ";" + numbers[0]);
  return Outcome::answered();
}

// The values after the mnemonic, each closed by '/'; none when one is not.
std::optional<std::vector<std::string>> slashValues(std::string_view data) {
  std::vector<std::string> values = splitOn(data, '/');
  if (!values.back().empty()) return std::nullopt;
  values.pop_back();
  if (!allIntegers(values)) return std::nullopt;
  return values;
}

// N;N;N;N;N;N "$c" TEXT CR TEXT CR.
Outcome cParameters(const Frame& frame, HandlerContext& context) {
  if (frame.params.size() != 6) return Outcome::failed(errors::kParameterCount);
  const std::vector<std::string> texts = textLines(frame.data);
  if (!allIntegers(frame.params) || texts.size() != 2) {
    return Outcome::failed(errors::kParameter);
  }
  printRequestNote(context.paper, "$c " + joined(frame.params, ";") + " " +
                                      printerTextToUtf8(texts[0]) + " " +
                                      printerTextToUtf8(texts[1]));
  return Outcome::executed();
}

// COUNT "$p" [TEXT CR] [TEXT CR] then values closed by '/'.
Outcome pParameters(const Frame& frame, HandlerContext& context) {
  if (frame.params.size() != 1) return Outcome::failed(errors::kParameterCount);
  const std::size_t lastCr = frame.data.rfind(kCr);
  const std::size_t valuesStart = lastCr == Bytes::npos ? 0 : lastCr + 1;
  const auto values = slashValues(std::string_view(frame.data).substr(valuesStart));
  if (!frame.intParam(0) || !values || values->size() > 7) {
    return Outcome::failed(errors::kParameter);
  }
  printRequestNote(context.paper, "$p " + frame.param(0) + ": " + joined(*values, " "));
  return Outcome::executed();
}

// "1" and the seven values of the second list, each after ';', "$P", then
// six values closed by '/'.
Outcome upperPParameters(const Frame& frame, HandlerContext& context) {
  if (frame.params.size() != 8) return Outcome::failed(errors::kParameterCount);
  const auto values = slashValues(frame.data);
  if (!allIntegers(frame.params) || frame.param(0) != "1" || !values || values->size() != 6) {
    return Outcome::failed(errors::kParameter);
  }
  const std::vector<std::string> second(frame.params.begin() + 1, frame.params.end());
  printRequestNote(context.paper, "$P " + joined(second, " ") + ": " + joined(*values, " "));
  return Outcome::executed();
}

}  // namespace

void addMemoryHandlers(HandlerTable& table) {
  table.add("?PROC", queryFrame(ChecksumRule::Required, answerProc));
  table.add("@PMI", queryFrame(ChecksumRule::Required, answerMemoryRead));
  table.add("$c", checkedCommand(cParameters));
  table.add("$p", checkedCommand(pParameters));
  table.add("$P", checkedCommand(upperPParameters));
}

}  // namespace tavo_sim
