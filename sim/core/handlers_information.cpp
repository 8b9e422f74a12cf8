// The information queries "N$i": each sub-code has its own answer layout.
// The sub-codes are numbered like the library's reader codes, so that code
// 42 with the sub-code N is read by reader code N; 50 names the port.

#include <functional>
#include <map>

#include "core/answers.h"
#include "core/handler_support.h"

namespace tavo_sim {

namespace {

using Fields = std::vector<std::string>;

std::string number(std::int64_t value) { return std::to_string(value); }

// The fields joined by ';' (none after the last).
Bytes joined(const Fields& fields) {
  Bytes text;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ';';
    text += fields[i];
  }
  return text;
}

void appendRates(Fields& fields, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    fields.push_back(number(i < kVatRates.size() ? kVatRates[i] : 0));
  }
}

struct Sources {
  const PrinterState& state;
  const PrinterIdentity& identity;
};

int dailyReports(const PrinterState& state) { return static_cast<int>(state.dailyReports.size()); }

// 43: the day's counters, the open document and the last error.
Bytes counters(const Sources& s) {
  const PrinterState& st = s.state;
  return joined({number(st.day.receipts), number(st.day.invoices), number(st.day.cancelled),
                 number(dailyReports(st)), number(documentCode(st.document.kind)),
                 number(st.document.itemLines), number(st.lastErrorNumber),
                 number(st.nonFiscalPrintouts), "1"});
}

// 53: the printout header (a name and four lines), the lines in use and
// three zeros.
Bytes header(const Sources& s) {
  Fields fields;
  for (std::size_t i = 0; i < 5; ++i) {
    fields.push_back(i < s.identity.header.size() ? s.identity.header[i] : "");
  }
  fields.push_back(number(static_cast<std::int64_t>(s.identity.header.size())));
  fields.insert(fields.end(), {"0", "0", "0"});
  return joined(fields);
}

// 54: fiscal mode, rate count, daily reports; name and unique number; the
// seven rates and three zeros; currency, firmware and port.
Bytes fiscalData(const Sources& s) {
  Fields fields = {"1", number(kRateCount), number(dailyReports(s.state)), s.identity.name,
                   s.identity.uniqueNumber};
  appendRates(fields, 10);
  fields.insert(fields.end(), {"PLN", s.identity.firmware, s.identity.portName});
  return joined(fields);
}

// 55: name, firmware, unique number, currency.
Bytes identification(const Sources& s) {
  return joined({s.identity.name, s.identity.firmware, s.identity.uniqueNumber, "PLN"});
}

// 56: currency, the cash drawer in grosze, cash movements in and out, the
// day's receipts and invoices.
Bytes cash(const Sources& s) {
  const PrinterState& st = s.state;
  return joined({"PLN", number(st.cashDrawer), number(st.cashIns), number(st.cashOuts),
                 number(st.day.receipts), number(st.day.invoices)});
}

// 57: item lines of the open document; 59: daily reports written.
Bytes itemLines(const Sources& s) { return number(s.state.document.itemLines); }
Bytes reportCount(const Sources& s) { return number(dailyReports(s.state)); }

// 58: documents since power-on: receipts, invoices, cancelled, daily and
// periodic reports, non-fiscal printouts.
Bytes documentCounters(const Sources& s) {
  const PrinterState& st = s.state;
  return joined({number(st.receiptsClosed), number(st.invoicesClosed),
                 number(st.documentsCancelled), number(dailyReports(st)),
                 number(st.periodicReports), number(st.nonFiscalPrintouts)});
}

// 60: as 54 with the name and the currency first, and firmware, port,
// unique number, tax number and an empty text at the end.
Bytes deviceData(const Sources& s) {
  Fields fields = {"1", number(kRateCount), number(dailyReports(s.state)), s.identity.name, "PLN"};
  appendRates(fields, 10);
  fields.insert(fields.end(), {s.identity.firmware, s.identity.portName, s.identity.uniqueNumber,
                               s.identity.taxNumber, ""});
  return joined(fields);
}

// 61: ten counters, then the address of server entry 1 up to CR (it may
// hold ';' and '/').
Bytes countersAndServer(const Sources& s) {
  const PrinterState& st = s.state;
  const auto server = st.serverAddresses.find(1);
  return joined({number(st.receiptsClosed), number(st.invoicesClosed),
                 number(st.documentsCancelled), number(dailyReports(st)),
                 number(st.periodicReports), number(st.nonFiscalPrintouts), number(st.cashIns),
                 number(st.cashOuts), number(st.events.count()), "0",
                 server == st.serverAddresses.end() ? "" : server->second}) +
         "\r";
}

// 62: the seven VAT rates, hundredths of a per cent (101.00 % exempt).
Bytes rates(const Sources&) {
  Fields fields;
  appendRates(fields, kRateCount);
  return joined(fields);
}

// 64: fiscal mode, name, tax number; the unique number and the name with
// the firmware, each up to CR; daily reports, receipts and invoices.
Bytes registration(const Sources& s) {
  const PrinterState& st = s.state;
  return joined({"1", s.identity.name, s.identity.taxNumber, s.identity.uniqueNumber}) + "\r" +
         s.identity.name + " " + s.identity.firmware + "\r" +
         joined({number(dailyReports(st)), number(st.receiptsClosed), number(st.invoicesClosed)});
}

Bytes port(const Sources& s) { return s.identity.portName; }

const std::map<std::string, std::function<Bytes(const Sources&)>>& layouts() {
  static const std::map<std::string, std::function<Bytes(const Sources&)>> table = {
      {"43", counters},
      {"50", port},
      {"53", header},
      {"54", fiscalData},
      {"55", identification},
      {"56", cash},
      {"57", itemLines},
      {"58", documentCounters},
      {"59", reportCount},
      {"60", deviceData},
      {"61", countersAndServer},
      {"62", rates},
      {"64", registration},
  };
  return table;
}

// "N$i" is answered "N$I" and the fields of sub-code N; an unknown sub-code
// gets no answer.
Outcome answerInformation(const Frame& frame, HandlerContext& context) {
  const auto layout = layouts().find(frame.param(0));
  if (frame.params.size() != 1 || layout == layouts().end()) return Outcome::answered();
  context.answer(frame.param(0) + "$I" + layout->second(Sources{context.state, context.identity}));
  return Outcome::answered();
}

}  // namespace

void addInformationHandlers(HandlerTable& table) {
  table.add("$i", queryFrame(ChecksumRule::Never, answerInformation));
}

}  // namespace tavo_sim
