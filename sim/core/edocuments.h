#pragma once
// What the printer keeps for its electronic functions: the e-parameter
// sets, the EMF and EPNG settings, the certificate frames it received, and
// the electronic copy of every receipt and invoice it printed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/bytes.h"

namespace tavo_sim {

// The document kinds as "!e" and "?EDB" number them.
constexpr std::int64_t kEDocReceipt = 1;
constexpr std::int64_t kEDocInvoice = 2;

// "receipt" or "invoice", as the control channel and the web view name
// the two kinds; none for another name.
const char* eDocumentKindName(std::int64_t kind);
std::optional<std::int64_t> eDocumentKindNamed(const std::string& name);

// The most characters one "!e" answer carries; a longer document is read in
// pieces.
constexpr std::size_t kMaxEDocPiece = 262143;
// The largest document the control channel may ask for.
constexpr std::size_t kMaxEDocumentSize = 4 * 1024 * 1024;

// One e-parameter set as "@EPAR" wrote it (texts as received) with the
// numbers the printer keeps itself.
struct EParamSet {
  std::string text1;
  std::array<std::int64_t, 3> values{};
  std::string text2;
  std::array<std::int64_t, 10> setValues{};
};

// Sets 0 to 3 of a printer just switched on: empty, apart from the numbers
// the printer keeps itself (set 1's first four, sets 2 and 3's last five),
// which start as set × 100 + position.
std::array<EParamSet, 4> freshEParamSets();

struct EmfSettings {
  std::string text;  // as received, unchanged
  std::int64_t value1 = 0;
  std::int64_t value2 = 0;
};

struct CertificateFrame {
  std::array<std::int64_t, 3> numbers{};
  Bytes text;  // as received, unchanged
};

// The electronic copy of one document: its text in the printer's character
// set, one line after another, each ended by LF.
struct EDocument {
  std::int64_t kind = 0;     // kEDocReceipt or kEDocInvoice
  std::int64_t number = 0;   // the receipt's or invoice's number, from 1
  std::int64_t journal = 0;  // place in the journal of all documents, from 1
  std::int64_t day = 0;      // number of the daily report the document belongs to
  std::int64_t lines = 0;
  Bytes text;
};

struct ElectronicState {
  std::array<EParamSet, 4> eParams = freshEParamSets();
  EmfSettings emf;
  std::array<std::int64_t, 3> epng{};
  std::vector<CertificateFrame> certificates;  // oldest first, the newest kept
  std::size_t certificatesReceived = 0;
  Bytes z100Text;  // the text of the last "100;1$z", printer text

  std::vector<EDocument> documents;             // in journal order
  std::int64_t confirmedUpTo = 0;               // the journal number "!EDB" confirmed last
  std::optional<std::size_t> nextDocumentSize;  // the control channel's "edoc-size"

  const EDocument* find(std::int64_t kind, std::int64_t number) const;
  const EDocument* byJournal(std::int64_t journal) const;
  std::int64_t lastJournal() const { return static_cast<std::int64_t>(documents.size()); }
  void keepCertificate(CertificateFrame frame);
};

// Files the electronic copy of a document that just closed, made from the
// paper lines it printed (UTF-8). When the control channel asked for a
// size, the copy is filled up to it with signature lines.
const EDocument& fileEDocument(ElectronicState& state, std::int64_t kind, std::int64_t number,
                               std::int64_t day, const std::vector<std::string>& paperLines);

}  // namespace tavo_sim
