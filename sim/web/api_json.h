#pragma once
// What the web view's JSON API tells about the printer, built from the
// printer's own parts under its lock. Texts are UTF-8: printer text is
// converted from the printer's character set as the paper roll converts it,
// and bytes that have no character are shown as <XX>.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "core/shared_printer.h"

namespace tavo_sim {

using Json = nlohmann::json;

// At most this many entries in one answer; ask again after the last one.
constexpr std::size_t kMaxListed = 2000;

Json stateJson(const SharedPrinter::View& printer);
Json faultsJson(const Faults& faults, const PrinterState& state);
Json totalsJson(const SharedPrinter::View& printer);
Json fiscalMemoryJson(const SharedPrinter::View& printer);

// Paper lines numbered above `after`.
Json paperJson(const PaperRoll& paper, std::uint64_t after, std::size_t limit);
// Documents with an id above `after`, each with the lines it printed.
Json documentsJson(const PaperRoll& paper, std::uint64_t after, std::size_t limit);
Json documentJson(const PaperRoll& paper, const PaperDocument& document);

// The exchanges numbered above `after` that pass the filter.
struct ExchangeFilter {
  std::string kind;      // "frame", "status" or empty for both
  std::string mnemonic;  // empty for any
  std::string result;    // "executed", "failed", "answered", "ignored" or empty
};
Json exchangesJson(const ExchangeLog& log, std::uint64_t after, std::size_t limit,
                   const ExchangeFilter& filter = {});
Json exchangeJson(const Exchange& exchange);

Json logosJson(const MemoryStore& memory);
Json filesJson(const MemoryStore& memory);
Json eDocumentsJson(const ElectronicState& electronic);
// With its text (UTF-8) when `withText`.
Json eDocumentJson(const EDocument& document, const ElectronicState& electronic, bool withText);

// The Polish message the library gives for a printer error number, as
// UTF-8; empty for a number it has no message for.
std::string errorMessage(int errorNumber);

}  // namespace tavo_sim
