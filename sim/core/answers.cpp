#include "core/answers.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tavo_sim {

unsigned char dleStatusByte(DleReport report) {
  switch (report) {
    case DleReport::Ok:
      return 0x74;
    case DleReport::PaperOut:
      return 0x76;
    case DleReport::PrinterError:
      return 0x75;
    case DleReport::Offline:
      return 0x70;
  }
  return 0x74;
}

unsigned char enqStatusByte(const PrinterState& state) {
  unsigned char status = 0x60 | 0x01;
  if (state.documentOpen()) status |= 0x08;
  if (state.lastCommandExecuted) {
    status |= 0x04;
  } else {
    status |= 0x02;
  }
  return status;
}

Bytes versionAnswer(const PrinterIdentity& identity) {
  return "1#R" + identity.name + ";" + identity.firmware;
}

Bytes errorAnswer(int errorNumber) { return "1#E" + std::to_string(errorNumber); }

namespace {

Bytes joinFields(const std::vector<std::string>& fields) {
  Bytes joined;
  for (const std::string& field : fields) joined += field + ";";
  return joined;
}

}  // namespace

int documentCode(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::None:
      return 0;
    case DocumentKind::Receipt:
      return 1;
    case DocumentKind::Invoice:
      return 2;
    case DocumentKind::NonFiscal:
      return 3;
  }
  return 0;
}

// Fields 1 to 9 are counters, 10 to 16 and 17 unused, 18 to 24 the gross
// totals per rate A to G (the seven amounts the library adds up) and 25
// their sum; then the unique number up to the frame end.
Bytes totalsAnswer(const PrinterState& state, const RateTotals& totals,
                   const PrinterIdentity& identity) {
  std::vector<std::string> fields = {
      std::to_string(state.receiptsClosed),
      std::to_string(state.invoicesClosed),
      std::to_string(state.documentsCancelled),
      std::to_string(documentCode(state.document.kind)),
      "0",
      std::to_string(state.document.itemLines),
      std::to_string(state.lastErrorNumber),
      "0",
      "0",
  };
  for (int i = 0; i < kRateCount; ++i) fields.push_back(formatAmount(0));
  fields.push_back("0");
  for (std::int64_t amount : totals) fields.push_back(formatAmount(amount));
  fields.push_back(formatAmount(sumOf(totals)));
  return "1#X" + joinFields(fields) + identity.uniqueNumber;
}

// Memory name, unique number, daily reports written, rate changes written,
// free records, capacity. Every daily report takes one record.
Bytes fiscalMemoryAnswer(const PrinterState& state, const PrinterIdentity& identity) {
  const auto written = static_cast<int>(state.dailyReports.size());
  const std::vector<std::string> fields = {
      "PF",
      identity.uniqueNumber,
      std::to_string(written),
      "0",
      std::to_string(identity.fiscalMemoryCapacity - written),
  };
  return "1#X" + joinFields(fields) + std::to_string(identity.fiscalMemoryCapacity);
}

// Numbers: document kind, item lines, last error number. Bytes: 1 = online
// (bit 7) and paper out (bit 6); 2 = printer error (bit 7) and document
// open (bit 6); 3 = last command not executed (bit 7); 4 = fiscal mode
// (bit 0).
Bytes extendedStatusAnswer(const PrinterState& state, DleReport report) {
  const unsigned char dle = dleStatusByte(report);
  const unsigned byte1 = ((dle & 0x04) ? 0x80u : 0u) | ((dle & 0x02) ? 0x40u : 0u);
  const unsigned byte2 = ((dle & 0x01) ? 0x80u : 0u) | (state.documentOpen() ? 0x40u : 0u);
  const unsigned byte3 = state.lastCommandExecuted ? 0x00u : 0x80u;
  const unsigned byte4 = 0x01u;
  char bytes[9];
  std::snprintf(bytes, sizeof bytes, "%02X%02X%02X%02X", byte1, byte2, byte3, byte4);
  return "1@s" + std::to_string(documentCode(state.document.kind)) + ";" +
         std::to_string(state.document.itemLines) + ";" + std::to_string(state.lastErrorNumber) +
         ";" + bytes;
}

Bytes zFrameContent() { return "1#Z"; }

}  // namespace tavo_sim
