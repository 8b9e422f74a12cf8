// A small till for the web view's tests: it drives the virtual printer
// through the real library (libtavo, tavo_ioctrl), as a POS does, and
// prints what the library read as one JSON object, for the test to compare
// with what the page shows.
//
//   web_pos PORT receipt NAME PRICE [LOGO_ID]  a receipt of one item (UTF-8
//                                              texts), the logo on top
//   web_pos PORT logo ID FILE.bmp              upload a logo
//   web_pos PORT status                        DLE and ENQ (codes 2 to 5)
//   web_pos PORT totals                        the receipt totals (codes 8, 9)
//   web_pos PORT error                         the last error (codes 10, 11)
//   web_pos PORT edoc KIND NUMBER              an e-document (codes 86, 87)
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tavo.h"

namespace {

using Json = nlohmann::json;

template <typename Record>
Record cleared() {
  Record record;
  std::memset(&record, 0, sizeof record);
  return record;
}

template <std::size_t N>
void setText(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

std::string hex(const char* bytes, std::size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    text += digits[byte >> 4];
    text += digits[byte & 15];
  }
  return text;
}

Json receipt(const std::string& name, long long price, int logoId) {
  ReceiptBegin begin = cleared<ReceiptBegin>();
  begin.lineCount = 1;
  setText(begin.lines[0], "Sklep Pod Lipą");
  Json result;
  result["begin"] = tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, &begin, 0, TAVO_AMOUNT_CHECK);
  if (logoId >= 0) {
    GraphicText logo = cleared<GraphicText>();
    logo.graphicId = logoId;
    setText(logo.text, "Dziękujemy");
    result["logo"] = tavo_ioctrl(TAVO_CODE_GRAPHIC_TEXT, &logo, 0, TAVO_STATUS_CHECK);
  }
  ReceiptLine line = cleared<ReceiptLine>();
  line.param1 = 1;
  line.lineForm = 2;
  setText(line.name, name);
  setText(line.rateSymbol, "A");
  line.quantity = 100000000;
  line.price = price;
  line.value = price;
  result["line"] = tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, &line, 0, 0);
  ReceiptEnd end = cleared<ReceiptEnd>();
  end.total = price;
  // Opened with the amount check, the closing checks the totals itself.
  result["end"] = tavo_ioctrl(TAVO_CODE_RECEIPT_END, &end, 0, 0);
  return result;
}

Json uploadLogo(int graphicId, const std::string& path) {
  GraphicRecord record = cleared<GraphicRecord>();
  record.graphicId = graphicId;
  setText(record.path, path);
  Json result;
  result["start"] = tavo_ioctrl(TAVO_CODE_GRAPHIC_START, &record, 0, TAVO_ERROR_QUERY);
  result["upload"] = tavo_ioctrl(TAVO_CODE_GRAPHIC_UPLOAD, &record, 0, 0);
  result["end"] = tavo_ioctrl(TAVO_CODE_GRAPHIC_END, &record, 0, 0);
  result["answer"] = tavo_ioctrl(TAVO_CODE_GRAPHIC_ANSWER_READ, &record, 0, 0);
  result["checksum"] = record.checksumText;
  return result;
}

Json status() {
  DleStatus dle = cleared<DleStatus>();
  EnqStatus enq = cleared<EnqStatus>();
  Json result;
  result["dleSent"] = tavo_ioctrl(TAVO_CODE_DLE_SEND, nullptr, 0, 0);
  result["dleRead"] = tavo_ioctrl(TAVO_CODE_DLE_READ, &dle, 0, 0);
  result["enqSent"] = tavo_ioctrl(TAVO_CODE_ENQ_SEND, nullptr, 0, 0);
  result["enqRead"] = tavo_ioctrl(TAVO_CODE_ENQ_READ, &enq, 0, 0);
  result["dle"] = {{"online", dle.IsOnline},
                   {"paperOut", dle.isPaperOut},
                   {"printerError", dle.isPrinterErr},
                   {"valid", dle.statusValid}};
  result["enq"] = {{"bit3", enq.bit3},
                   {"lastCommandOK", enq.lastCommandOK},
                   {"bit1", enq.bit1},
                   {"bit0", enq.bit0}};
  return result;
}

Json totals() {
  TotalsAnswer answer = cleared<TotalsAnswer>();
  Json result;
  result["sent"] = tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_REQUEST, nullptr, 0, 0);
  result["read"] = tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &answer, 0, 0);
  result["numbers"] = {answer.number1, answer.number2, answer.number3, answer.number4,
                       answer.number5, answer.number6, answer.number7, answer.number8};
  result["amounts1"] = std::vector<int32_t>(answer.amounts1, answer.amounts1 + 7);
  result["number9"] = answer.number9;
  result["amounts2"] = std::vector<int32_t>(answer.amounts2, answer.amounts2 + 8);
  result["uniqueNumber"] = answer.uniqueNumber;
  return result;
}

// The error query as the dispatcher asks it: the number and the library's
// message in Windows-1250, as hexadecimal bytes.
Json lastError() {
  Json result;
  result["query"] = tavo_ioctrl(TAVO_CODE_NOP, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY);
  LastError error = cleared<LastError>();
  tavo_get_last_error(&error);
  result["code"] = error.code;
  result["message"] = hex(error.message, std::strlen(error.message));
  return result;
}

// The whole copy, piece after piece, as hexadecimal bytes.
Json eDocument(int kind, int number) {
  auto record = std::make_unique<EDocRecord>();
  std::string text;
  int from = 0;
  Json result;
  for (int piece = 0; piece < 64; ++piece) {
    std::memset(record.get(), 0, sizeof(EDocRecord));
    record->number1 = kind;
    record->number2 = number;
    record->number3 = from;
    result["sent"] = tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, record.get(), 0, 0);
    result["read"] = tavo_ioctrl(TAVO_CODE_EDOC_READ, record.get(), 0, 0);
    result["status"] = record->status;
    if (record->status != 0 && record->status != 1) break;
    text.append(record->data, static_cast<std::size_t>(record->number4));
    from = record->number3 + record->number4;
    if (record->status == 0) break;
  }
  result["length"] = text.size();
  result["text"] = hex(text.data(), text.size());
  return result;
}

Json run(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  if (command == "receipt" && words.size() >= 3) {
    return receipt(words[1], std::stoll(words[2]), words.size() > 3 ? std::stoi(words[3]) : -1);
  }
  if (command == "logo" && words.size() == 3) return uploadLogo(std::stoi(words[1]), words[2]);
  if (command == "status") return status();
  if (command == "totals") return totals();
  if (command == "error") return lastError();
  if (command == "edoc" && words.size() == 3) {
    return eDocument(words[1] == "invoice" ? 2 : 1, std::stoi(words[2]));
  }
  return {{"usage", "see the comment at the top of web_pos.cpp"}};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: web_pos PORT COMMAND ...\n");
    return 2;
  }
  tavo_init(0);
  // Texts in the records are UTF-8, as this program's are.
  tavo_ioctrl(TAVO_CODE_TEXT_UTF8, nullptr, 0, 0);
  TcpSettings settings = cleared<TcpSettings>();
  std::strcpy(settings.host, "127.0.0.1");
  settings.port = std::atoi(argv[1]);
  settings.answerTimeoutMs = 5000;
  if (tavo_open_tcpip_ex(&settings) != 1) {
    std::printf("{\"error\": \"no connection\"}\n");
    return 1;
  }
  const Json result = run(std::vector<std::string>(argv + 2, argv + argc));
  tavo_close();
  std::printf("%s\n", result.dump().c_str());
  return result.contains("usage") ? 2 : 0;
}
