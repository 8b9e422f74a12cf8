// Settings the printer keeps and gives back: the server entries, the USB
// settings, the "^b" texts, and the numbers of "#b" and "#l".

#include <optional>

#include "core/handler_support.h"
#include "core/sales_frames.h"

namespace tavo_sim {

namespace {

constexpr std::int64_t kFirstServer = 0;
constexpr std::int64_t kLastServer = 9;
constexpr std::size_t kAddressRoom = 299;  // what the library's record holds

bool fits(const std::string& text, std::size_t room) { return text.size() <= room; }

// A '\' would end an answer early for the library: the printer takes no
// setting it could not give back.
bool answerSafe(const std::string& text) { return text.find('\\') == std::string::npos; }

// "N/" with N a server entry the printer has.
std::optional<std::int64_t> serverNumber(std::string_view text) {
  if (text.empty() || text.back() != '/') return std::nullopt;
  const auto number = parseInteger(text.substr(0, text.size() - 1));
  if (!number || *number < kFirstServer || *number > kLastServer) return std::nullopt;
  return number;
}

// "@SERW" address CR number '/'.
Outcome setServer(const Frame& frame, HandlerContext& context) {
  const std::size_t cr = frame.data.rfind(kCr);
  if (!frame.params.empty() || cr == Bytes::npos) return Outcome::failed(errors::kParameter);
  const auto number = serverNumber(std::string_view(frame.data).substr(cr + 1));
  const std::string address = frame.data.substr(0, cr);
  if (!number || !fits(address, kAddressRoom) || !answerSafe(address)) {
    return Outcome::failed(errors::kParameter);
  }
  context.state.serverAddresses[*number] = address;
  return Outcome::executed();
}

// "?SERW" number '/', answered "?SERW" number '/' address CR (an entry never
// set has an empty address).
Outcome answerServer(const Frame& frame, HandlerContext& context) {
  const auto number = serverNumber(frame.data);
  if (!frame.params.empty() || !number) return Outcome::failed(errors::kParameter);
  const auto found = context.state.serverAddresses.find(*number);
  const std::string address = found == context.state.serverAddresses.end() ? "" : found->second;
  context.answer("?SERW" + std::to_string(*number) + "/" + address + "\r");
  return Outcome::answered();
}

// The USB settings travel the same way in both directions: four texts of
// up to four characters, each CR-terminated, then two numbers and four
// texts of up to three characters, each '/'-terminated.
Bytes usbWireForm(const UsbSettings& usb) {
  Bytes wire;
  for (const std::string& text : usb.texts) wire += text + "\r";
  for (std::int64_t number : usb.numbers) wire += std::to_string(number) + "/";
  for (const std::string& flag : usb.flags) wire += flag + "/";
  return wire;
}

std::optional<UsbSettings> parseUsb(const Bytes& data) {
  const std::vector<std::string> parts = splitOn(data, kCr);
  if (parts.size() != 5) return std::nullopt;
  std::vector<std::string> slashed = splitOn(parts[4], '/');
  if (slashed.size() != 7 || !slashed.back().empty()) return std::nullopt;
  UsbSettings usb;
  for (std::size_t i = 0; i < 4; ++i) {
    if (!fits(parts[i], 4) || !answerSafe(parts[i])) return std::nullopt;
    usb.texts[i] = parts[i];
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const auto number = parseInteger(slashed[i]);
    if (!number) return std::nullopt;
    usb.numbers[i] = *number;
  }
  for (std::size_t i = 0; i < 4; ++i) {
    if (!fits(slashed[2 + i], 3) || !answerSafe(slashed[2 + i])) return std::nullopt;
    usb.flags[i] = slashed[2 + i];
  }
  return usb;
}

// "N@usb" and the settings in their wire form.
Outcome setUsb(const Frame& frame, HandlerContext& context) {
  const auto mode = frame.intParam(0);
  if (frame.params.size() != 1 || !mode) return Outcome::failed(errors::kParameter);
  auto usb = parseUsb(frame.data);
  if (!usb) return Outcome::failed(errors::kParameter);
  usb->mode = *mode;
  context.state.usb = *usb;
  return Outcome::executed();
}

// "?usb", answered "?usb" and the settings in their wire form.
Outcome answerUsb(const Frame&, HandlerContext& context) {
  context.answer("?usb" + usbWireForm(context.state.usb));
  return Outcome::answered();
}

// "1^b" or "0;N^b": four texts of up to two characters, one of up to five
// and one of up to three, '/'-separated, a CR, and one of up to thirteen.
Outcome setBTexts(const Frame& frame, HandlerContext& context) {
  const bool plain = frame.params == std::vector<std::string>{"1"};
  const bool numbered = frame.params.size() == 2 && frame.param(0) == "0" && frame.intParam(1);
  if (!plain && !numbered) return Outcome::failed(errors::kParameter);
  const std::vector<std::string> lines = splitOn(frame.data, kCr);
  if (lines.size() != 2 || lines[1].empty() || lines[1].back() != '/') {
    return Outcome::failed(errors::kParameter);
  }
  std::vector<std::string> texts = splitOn(lines[0], '/');
  texts.push_back(lines[1].substr(0, lines[1].size() - 1));
  static const std::size_t kRoom[] = {2, 2, 2, 2, 5, 3, 13};
  if (texts.size() != 7) return Outcome::failed(errors::kParameter);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!fits(texts[i], kRoom[i]) || !answerSafe(texts[i])) {
      return Outcome::failed(errors::kParameter);
    }
    context.state.bSettings[i] = texts[i];
  }
  return Outcome::executed();
}

// "12^t" gives the "^b" texts back: the four short ones and the last one.
Outcome answerBTexts(const Frame& frame, HandlerContext& context) {
  if (frame.params != std::vector<std::string>{"12"}) return Outcome::answered();
  const auto& texts = context.state.bSettings;
  context.answer("12^t" + texts[0] + "/" + texts[1] + "/" + texts[2] + "/" + texts[3] + "/" +
                 texts[6] + "/");
  return Outcome::answered();
}

// "N#b" and "N#l" are kept; "$m" needs nothing from the printer's memory.
Outcome keepNumber(const Frame& frame, HandlerContext& context) {
  const auto number = frame.intParam(0);
  if (frame.params.size() != 1 || !number) return Outcome::failed(errors::kParameter);
  (frame.mnemonic == "#b" ? context.state.bValue : context.state.feedLines) = *number;
  return Outcome::executed();
}

Outcome acceptPlain(const Frame&, HandlerContext&) { return Outcome::executed(); }

}  // namespace

void addSettingsHandlers(HandlerTable& table) {
  table.add("@SERW", checkedCommand(setServer));
  table.add("?SERW", queryFrame(ChecksumRule::Required, answerServer));
  table.add("@usb", checkedCommand(setUsb));
  table.add("?usb", queryFrame(ChecksumRule::Never, answerUsb));
  table.add("^b", checkedCommand(setBTexts));
  table.add("^t", queryFrame(ChecksumRule::Required, answerBTexts));
  table.add("#b", checkedCommand(keepNumber));
  table.add("#l", checkedCommand(keepNumber));
  table.add("$m", checkedCommand(acceptPlain));
}

}  // namespace tavo_sim
