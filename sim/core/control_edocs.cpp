/*
 * Answers the control channel's commands about the electronic copies the printer model keeps. Each
 * command gets its line already split into words, checks their count and values first, and returns
 * either an "error ..." reply or one line of results. The two commands for a single copy share one
 * lookup by kind and number. One command writes to the state: it sets the size that the next filed
 * document uses up.
 */
#include "core/control_edocs.h"

#include <optional>

namespace tavo_sim {

namespace {

ControlReply reply(std::string text) { return {std::move(text), false}; }
ControlReply error(const std::string& why) { return {"error " + why, false}; }

// The copy that "KIND NUMBER" names, or the reason there is none.
const EDocument* namedDocument(const ControlWords& words, const ElectronicState& electronic,
                               std::string& why) {
  // The count is tested before each index, so a short line never reads past the words. A wrong
  // count, an unknown kind and a bad number all get the same usage text. That text needs words[0],
  // so the caller must pass at least the command word.
  const auto kind = words.size() == 3 ? eDocumentKindNamed(words[1]) : std::nullopt;
  const auto number = words.size() == 3 ? parseInteger(words[2]) : std::nullopt;
  if (!kind || !number) {
    why = "usage: " + words[0] + " receipt|invoice NUMBER";
    return nullptr;
  }
  // The result points into the state's own vector, so use it before another document is filed.
  const EDocument* document = electronic.find(*kind, *number);
  if (document == nullptr) why = "no such document";
  return document;
}

}  // namespace

ControlReply edocsCommand(const ControlWords& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: edocs");
  const ElectronicState& electronic = parts.model.state().electronic;
  // Only receipts are counted and invoices are the remainder, which holds while there are just two
  // kinds: 5 copies with 3 receipts give invoices=2.
  std::int64_t receipts = 0;
  for (const EDocument& document : electronic.documents) {
    receipts += document.kind == kEDocReceipt ? 1 : 0;
  }
  const std::string size =
      electronic.nextDocumentSize ? std::to_string(*electronic.nextDocumentSize) : "off";
  return reply("documents=" + std::to_string(electronic.lastJournal()) +
               " receipts=" + std::to_string(receipts) +
               " invoices=" + std::to_string(electronic.lastJournal() - receipts) +
               " confirmed=" + std::to_string(electronic.confirmedUpTo) + " next-size=" + size);
}

ControlReply edocCommand(const ControlWords& words, ControlInterpreter::Parts& parts) {
  std::string why;
  const EDocument* document = namedDocument(words, parts.model.state().electronic, why);
  if (document == nullptr) return error(why);
  return reply("journal=" + std::to_string(document->journal) + " length=" +
               std::to_string(document->text.size()) + " lines=" + std::to_string(document->lines) +
               " day=" + std::to_string(document->day));
}

// The text's bytes as the printer keeps them, LF as the two characters \n
// and a backslash doubled, so that the whole copy fits one reply line.
ControlReply edocTextCommand(const ControlWords& words, ControlInterpreter::Parts& parts) {
  std::string why;
  const EDocument* document = namedDocument(words, parts.model.state().electronic, why);
  if (document == nullptr) return error(why);
  std::string text;
  // Room for one escape per 20 bytes; a text with more of them just makes the string grow.
  text.reserve(document->text.size() + document->text.size() / 20);
  for (char c : document->text) {
    if (c == '\n') {
      text += "\\n";
    } else {
      if (c == '\\') text += '\\';
      text += c;
    }
  }
  return reply(std::move(text));
}

ControlReply edocSizeCommand(const ControlWords& words, ControlInterpreter::Parts& parts) {
  ElectronicState& electronic = parts.model.state().electronic;
  if (words.size() == 2 && words[1] == "off") {
    electronic.nextDocumentSize.reset();
    return reply("ok");
  }
  const auto size = words.size() == 2 ? parseInteger(words[1]) : std::nullopt;
  // The range is tested on the signed number, before the cast could turn a negative one into a
  // huge size. A refused value leaves the earlier setting in place.
  if (!size || *size < 1 || *size > static_cast<std::int64_t>(kMaxEDocumentSize)) {
    return error("usage: edoc-size N|off (1 to " + std::to_string(kMaxEDocumentSize) + ")");
  }
  electronic.nextDocumentSize = static_cast<std::size_t>(*size);
  return reply("ok");
}

ControlReply certsCommand(const ControlWords& words, ControlInterpreter::Parts& parts) {
  if (words.size() != 1) return error("usage: certs");
  const ElectronicState& electronic = parts.model.state().electronic;
  std::string text = "received=" + std::to_string(electronic.certificatesReceived);
  if (!electronic.certificates.empty()) {
    const CertificateFrame& last = electronic.certificates.back();
    text += " last=" + std::to_string(last.numbers[0]) + "/" + std::to_string(last.numbers[1]) +
            "/" + std::to_string(last.numbers[2]) + " length=" + std::to_string(last.text.size());
  }
  return reply(std::move(text));
}

}  // namespace tavo_sim
