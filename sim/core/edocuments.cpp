/*
 * Builds and looks up the electronic copies of printed documents. Filing turns each paper line
 * into printer text ended by LF, pads the copy to a requested size if there is one, counts its
 * lines and appends it to the journal. A document's journal number is its position in the vector
 * plus one, so lookups by journal rely on documents staying in the order they were filed.
 */
#include "core/edocuments.h"

#include <cstdio>

#include "core/charset.h"

namespace tavo_sim {

const char* eDocumentKindName(std::int64_t kind) {
  return kind == kEDocInvoice ? "invoice" : "receipt";
}

std::optional<std::int64_t> eDocumentKindNamed(const std::string& name) {
  if (name == "receipt") return kEDocReceipt;
  if (name == "invoice") return kEDocInvoice;
  return std::nullopt;
}

namespace {

constexpr std::size_t kKeptCertificates = 100;
constexpr char kLineEnd = '\n';

// A byte that would end the answer for the library (CR ends the text, ESC
// and '\' the frame) or that no printed line holds.
bool fitsAnAnswer(unsigned char byte) { return byte >= 0x20 && byte != '\\'; }

// Unfit bytes are replaced before the LF is added, so the LF survives and marks only the line's
// end. One byte replaces one byte, so the length stays the same: a tab becomes a single '?'.
Bytes documentLine(const std::string& paperLine) {
  Bytes line = utf8ToPrinterText(paperLine);
  for (char& c : line) {
    if (!fitsAnAnswer(static_cast<unsigned char>(c))) c = '?';
  }
  line += kLineEnd;
  return line;
}

// The lines a printer adds to an electronic document after its text: 40
// characters each, a running number and hex digits that differ from
// document to document and from line to line.
class SignatureLines {
 public:
  explicit SignatureLines(std::int64_t journal)
      : seed_(static_cast<std::uint32_t>(journal) * 2654435761u) {}

  // The label, six-digit number and spaces take 14 characters, hex digits fill the line to 40, and
  // LF makes it 41 bytes. The same journal number gives the same lines again.
  Bytes next() {
    char start[16];
    std::snprintf(start, sizeof start, "PODPIS %06u ", static_cast<unsigned>(++count_ % 1000000));
    Bytes line = start;
    static const char kHex[] = "0123456789ABCDEF";
    while (line.size() < 40) {
      seed_ = seed_ * 1664525u + 1013904223u;
      // The top four bits pick the digit, 0 to 15; the low bits of such a generator repeat after
      // few steps.
      line += kHex[seed_ >> 28];
    }
    line += kLineEnd;
    return line;
  }

 private:
  std::uint32_t seed_;
  unsigned count_ = 0;
};

// A document already longer than the size stays as it is.
void fillUpTo(Bytes& text, std::size_t size, std::int64_t journal) {
  if (text.size() >= size) return;
  SignatureLines signature(journal);
  while (text.size() < size) text += signature.next();
  // Whole lines overshoot, so the end is cut to the exact size. For 100 bytes and a size of 150,
  // two lines make 182, and the cut leaves 9 characters of the second without LF.
  text.resize(size);
}

std::int64_t lineCount(const Bytes& text) {
  std::int64_t lines = 0;
  for (char c : text) lines += c == kLineEnd ? 1 : 0;
  // A last line cut short has no LF but still counts: "a\nb" is 2 lines, an empty text 0.
  if (!text.empty() && text.back() != kLineEnd) ++lines;
  return lines;
}

}  // namespace

std::array<EParamSet, 4> freshEParamSets() {
  std::array<EParamSet, 4> sets;
  // Gives set 1 the numbers 100 to 103; the loop below gives set 2 205 to 209 and set 3 305 to
  // 309.
  for (std::size_t i = 0; i < 4; ++i) sets[1].setValues[i] = 100 + static_cast<std::int64_t>(i);
  for (std::size_t set = 2; set <= 3; ++set) {
    for (std::size_t i = 5; i < 10; ++i) {
      sets[set].setValues[i] = static_cast<std::int64_t>(set * 100 + i);
    }
  }
  return sets;
}

const EDocument* ElectronicState::find(std::int64_t kind, std::int64_t number) const {
  for (const EDocument& document : documents) {
    if (document.kind == kind && document.number == number) return &document;
  }
  return nullptr;
}

const EDocument* ElectronicState::byJournal(std::int64_t journal) const {
  if (journal < 1 || journal > lastJournal()) return nullptr;
  return &documents[static_cast<std::size_t>(journal - 1)];
}

void ElectronicState::keepCertificate(CertificateFrame frame) {
  certificates.push_back(std::move(frame));
  // The 101st frame pushes out the first, while the received count goes on to 101.
  if (certificates.size() > kKeptCertificates) certificates.erase(certificates.begin());
  ++certificatesReceived;
}

const EDocument& fileEDocument(ElectronicState& state, std::int64_t kind, std::int64_t number,
                               std::int64_t day, const std::vector<std::string>& paperLines) {
  EDocument document;
  document.kind = kind;
  document.number = number;
  document.journal = state.lastJournal() + 1;
  document.day = day;
  for (const std::string& line : paperLines) document.text += documentLine(line);
  if (state.nextDocumentSize) {
    fillUpTo(document.text, *state.nextDocumentSize, document.journal);
    // The size serves one document, even one that was already longer.
    state.nextDocumentSize.reset();
  }
  document.lines = lineCount(document.text);
  state.documents.push_back(std::move(document));
  // The reference lasts until the next document is filed, as the vector may then move its
  // elements.
  return state.documents.back();
}

}  // namespace tavo_sim
