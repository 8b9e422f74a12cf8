// Fuzz target: the library's frame builder and the virtual printer's parser
// agree on every text and amount. The library, through tavo_ioctrl, talks
// to the printer model of tavo-sim in the same process (sim_line.h); every
// frame it writes is also taken apart with the printer's own parser, and
// what the printer made of it must be what the caller's record said: texts
// byte for byte (in the printer's character set, computed here from the
// table of its 18 letters, where the library translates them; as given where it
// sends them unchanged), numbers and amounts exactly. Where a setting can
// be asked back, the library's reader must then read back exactly what the
// printer keeps.
//
// The input: SCENARIO (a byte), then the scenario's fields:
//   0 a verified receipt: header, 1 to 4 item lines and a closing with a
//     discount or markup, amounts as a till uses them; each line as the
//     printer parsed it, the amount check booked, the totals and the
//     receipt's electronic copy read back as the printer keeps them
//   1 item lines of any amounts (64 bits, quantities up to 92 billion
//     units) in an open receipt: the printer takes each line whose value
//     fits 64 bits, and takes its fields as sent
//   2 an e-parameter set (code 63), read back (51 and 52)
//   3 the EMF settings (83), read back (84 and 85)
//   4 the EPNG settings (91), read back (92 and 93)
//   5 the "100;1$z" text (41) and a certificate frame (82)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "commands/sales/amount_check.h"
#include "core/sales_frames.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/sim_line.h"
#include "tavo.h"

namespace {

using tavo::fuzzing::fuzzCheck;
using tavo::fuzzing::FuzzInput;
using tavo::fuzzing::SimLine;
using tavo::fuzzing::VirtualPrinter;

// Bytes a caller's text never holds: NUL ends it.
const std::string kNul(1, '\0');
// A text a frame carries before its CR: no CR, and no ESC, which starts the
// frame end.
const std::string kLineText("\0\r\x1b", 3);
// A setting the printer must give back in an answer, which ends at '\'.
const std::string kAnsweredLine("\0\r\x1b\\", 4);
// ...and, read back as one field, that ends at ';' or '/' too.
const std::string kAnsweredField("\0\r\x1b\\;/", 6);
// A text that runs to the frame's end.
const std::string kFrameText("\0\x1b", 2);

template <size_t N>
std::string callerText(FuzzInput& input, char (&field)[N], const std::string& excluded) {
  const std::string text = input.text(N - 1, excluded);
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), text.size());
  return text;
}

// A number from -limit to limit.
int64_t within(FuzzInput& input, int64_t limit) {
  const uint64_t span = 2 * static_cast<uint64_t>(limit) + 1;
  return static_cast<int64_t>(static_cast<uint64_t>(input.int64()) % span) - limit;
}

// The printer's character set: Windows-1250 with the 18 Polish letters at
// their Mazovia code points; every other byte goes unchanged.
std::string printerText(const std::string& windows1250) {
  static const unsigned char kMoves[][2] = {
      {0x8C, 0x98}, {0x8F, 0xA0}, {0x9C, 0x9E}, {0x9F, 0xA6}, {0xA3, 0x9C}, {0xA5, 0x8F},
      {0xAF, 0xA1}, {0xB3, 0x92}, {0xB9, 0x86}, {0xBF, 0xA7}, {0xC6, 0x95}, {0xCA, 0x90},
      {0xD1, 0xA5}, {0xD3, 0xA3}, {0xE6, 0x8D}, {0xEA, 0x91}, {0xF1, 0xA4}, {0xF3, 0xA2}};
  std::string sent = windows1250;
  for (char& c : sent) {
    for (const auto& move : kMoves) {
      if (static_cast<unsigned char>(c) == move[0]) {
        c = static_cast<char>(move[1]);
        break;
      }
    }
  }
  return sent;
}

// "2", "1.05000000": a quantity as a frame carries it.
std::string quantityText(int64_t units) {
  const uint64_t magnitude =
      units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / 100000000);
  if (magnitude % 100000000 != 0) {
    const std::string fraction = std::to_string(magnitude % 100000000);
    text += "." + std::string(8 - fraction.size(), '0') + fraction;
  }
  return text;
}

// price × quantity, rounded half away from zero, as a till computes a
// line's value; false when it does not fit 64 bits. The product is worked
// out exactly, in 32-bit limbs (the Windows build has no 128-bit type).
bool lineValue(int64_t price, int64_t units, int64_t& value) {
  const uint64_t magnitude =
      price < 0 ? 0 - static_cast<uint64_t>(price) : static_cast<uint64_t>(price);
  const uint64_t quantity = static_cast<uint64_t>(units);
  const uint64_t a[2] = {magnitude & 0xFFFFFFFF, magnitude >> 32};
  const uint64_t b[2] = {quantity & 0xFFFFFFFF, quantity >> 32};
  uint64_t limbs[4] = {0, 0, 0, 0};  // the product, lowest 32 bits first
  for (size_t i = 0; i < 2; ++i) {
    uint64_t carry = 0;
    for (size_t j = 0; j < 2; ++j) {
      const uint64_t sum = limbs[i + j] + a[i] * b[j] % (uint64_t{1} << 32) + carry;
      carry = (a[i] * b[j] >> 32) + (sum >> 32);
      limbs[i + j] = sum & 0xFFFFFFFF;
    }
    limbs[i + 2] += carry;
  }
  // Divided by 10^8 from the highest limb down; the remainder rounds.
  constexpr uint64_t kUnit = 100000000;
  uint64_t quotient[4] = {0, 0, 0, 0};
  uint64_t remainder = 0;
  for (size_t i = 4; i-- > 0;) {
    const uint64_t current = remainder << 32 | limbs[i];
    quotient[i] = current / kUnit;
    remainder = current % kUnit;
  }
  uint64_t rounded = quotient[1] << 32 | quotient[0];
  if (quotient[3] != 0 || quotient[2] != 0) return false;
  if (remainder >= kUnit / 2 && ++rounded == 0) return false;
  if (rounded > static_cast<uint64_t>(INT64_MAX)) return false;
  value = price < 0 ? -static_cast<int64_t>(rounded) : static_cast<int64_t>(rounded);
  return true;
}

struct Run {
  Run() : line(tavo::fuzzing::installSimLine(printer)) {}
  ~Run() {
    tavo::theDevice.reset();
    tavo::clearTransactionState();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  tavo_sim::PrinterState& state() { return printer.model.state(); }

  // The one frame the last command wrote, as the printer's parser takes it.
  tavo_sim::Frame onlyFrame() {
    const std::vector<std::string> frames = line->takeFrames();
    fuzzCheck(frames.size() == 1, "the command writes one frame");
    const tavo_sim::Frame frame = printer.model.handlers().split(frames[0]);
    fuzzCheck(!frame.checksumWrong, "the printer finds the frame's checksum right");
    return frame;
  }

  LastReason reason() {
    LastReason last{};
    tavo_get_last_reason(&last);
    return last;
  }

  VirtualPrinter printer;
  SimLine* line;
};

void checkExecuted(Run& run, int32_t result, const char* promise) {
  if (result != 0 || !run.state().lastCommandExecuted) {
    std::fprintf(stderr, "result %d, printer error %d\n", result, run.state().lastErrorNumber);
  }
  fuzzCheck(result == 0 && run.state().lastCommandExecuted, promise);
}

// --- Item lines ----------------------------------------------------------------

struct LineChoice {
  std::unique_ptr<ReceiptLine> record = std::make_unique<ReceiptLine>();
  std::string name, description, unit, discountText, extraText;
  bool valueFits = true;
};

// An item line; a price and a discount within `limit`, a quantity within
// `units` (10^-8 units), or of any size when they are 0.
LineChoice itemLine(FuzzInput& input, int64_t limit, int64_t units) {
  LineChoice line;
  ReceiptLine& record = *line.record;
  std::memset(&record, 0, sizeof record);
  record.param1 = 1;
  record.lineForm = input.byte() % 3;
  line.name = callerText(input, record.name, kLineText);
  if (line.name.empty()) line.name = record.name[0] = 'x';
  if (record.lineForm == 0) line.description = callerText(input, record.description, kLineText);
  // The unit stands after the quantity and a blank; the printer reads the
  // quantity up to the blank.
  line.unit = callerText(input, record.unit, kLineText);
  const int64_t quantity = units == 0 ? input.int64() : within(input, units);
  record.quantity = quantity < 0 ? (quantity == INT64_MIN ? 0 : -quantity) : quantity;
  const char rates[] = "ABCDEFGabcdefg";
  record.rateSymbol[0] = rates[input.byte() % 14];
  record.price = limit == 0 ? input.int64() : within(input, limit);
  line.valueFits = lineValue(record.price, record.quantity, record.value);
  if (!line.valueFits) record.value = input.int64();
  if (input.byte() & 1) {
    record.discountAmount = limit == 0 ? input.int64() : within(input, limit);
    line.discountText = callerText(input, record.discountText, kLineText);
  }
  if (record.lineForm == 1) line.extraText = callerText(input, record.extraText, kLineText);
  return line;
}

void checkParsedLine(const LineChoice& line, const tavo_sim::Frame& frame) {
  const ReceiptLine& record = *line.record;
  const auto parsed = tavo_sim::parseItemLine(frame);
  if (const int* refused = std::get_if<int>(&parsed)) {
    std::fprintf(stderr, "item line refused with error %d: price %lld, quantity %lld\n", *refused,
                 static_cast<long long>(record.price), static_cast<long long>(record.quantity));
    fuzzCheck(!line.valueFits, "the printer takes an item line whose value fits 64 bits");
    return;
  }
  fuzzCheck(line.valueFits, "the printer refuses a line whose value does not fit 64 bits");
  const tavo_sim::ItemLine& taken = std::get<tavo_sim::ItemLine>(parsed);
  fuzzCheck(taken.name == printerText(line.name), "the printer reads the item name as sent");
  fuzzCheck(taken.description == printerText(line.description),
            "the printer reads the description as sent");
  const std::string unit = line.unit.empty() ? "" : " " + printerText(line.unit);
  fuzzCheck(taken.quantity == quantityText(record.quantity) + unit,
            "the printer reads the quantity and its unit as sent");
  fuzzCheck(taken.rateSymbol == record.rateSymbol[0], "the printer reads the rate as sent");
  fuzzCheck(taken.price == record.price, "the printer reads the price as sent");
  fuzzCheck(taken.value == record.value, "the printer reads the value as sent");
  if (record.discountAmount != 0) {
    fuzzCheck(taken.discountAmount && *taken.discountAmount == record.discountAmount,
              "the printer reads the line's discount as sent");
    fuzzCheck(taken.discountText == printerText(line.discountText),
              "the printer reads the discount's text as sent");
  } else {
    fuzzCheck(!taken.discountAmount, "a line without a discount has none at the printer");
  }
  fuzzCheck(taken.extraText == printerText(line.extraText),
            "the printer reads the line's last text as sent");
}

int32_t openReceipt(Run& run, FuzzInput& input, int32_t flags) {
  auto begin = std::make_unique<ReceiptBegin>();
  std::memset(begin.get(), 0, sizeof *begin);
  begin->lineCount = input.byte() % 4;
  for (int32_t i = 0; i < begin->lineCount; ++i) callerText(input, begin->lines[i], kLineText);
  callerText(input, begin->closingLine, kLineText);
  const int32_t result = tavo_ioctrl(TAVO_CODE_RECEIPT_BEGIN, begin.get(), 0, flags);
  run.line->takeFrames();
  return result;
}

// The amounts of a till: a receipt's amount fits the printer's receipt
// totals, which are 32 bits (price and quantity small enough that four
// lines and a markup of 100 % stay below 2^31 grosze); and far larger ones
// (prices up to 10^10 grosze, up to a million units).
struct AmountScale {
  int64_t price;
  int64_t units;  // in 10^-8
  int32_t rate;   // the closing's discount or markup, hundredths of a per cent
};
constexpr AmountScale kTillAmounts = {5000000, 50 * 100000000LL, 10000};
constexpr AmountScale kLargeAmounts = {10000000000, 1000000 * 100000000LL, 10000};

void verifiedReceipt(FuzzInput& input) {
  Run run;
  const bool large = (input.byte() & 1) != 0;
  const AmountScale& scale = large ? kLargeAmounts : kTillAmounts;
  checkExecuted(run, openReceipt(run, input, TAVO_AMOUNT_CHECK), "the receipt opens");
  int64_t total = 0;
  const size_t lines = 1 + input.byte() % 4;
  for (size_t i = 0; i < lines; ++i) {
    const LineChoice line = itemLine(input, scale.price, scale.units);
    const int32_t result = tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, line.record.get(), 0, 0);
    checkParsedLine(line, run.onlyFrame());
    checkExecuted(run, result, "the printer takes every item line");
    total += line.record->value;
  }

  auto end = std::make_unique<ReceiptEnd>();
  std::memset(end.get(), 0, sizeof *end);
  const uint8_t adjustment = input.byte();
  end->discountKind = adjustment % 3;  // none, a discount, a markup
  end->discountRate = (adjustment & 4) ? static_cast<int32_t>(input.word() % (scale.rate + 1)) : 0;
  end->amount3 = (adjustment & 8) ? input.word() % (scale.rate + 1) : 0;
  end->lineCount = input.byte() % 4;
  callerText(input, end->firstLine, kLineText);
  for (int32_t i = 0; i < end->lineCount; ++i) callerText(input, end->lines[i], kLineText);
  end->amount1 = within(input, scale.price);
  end->total = total;
  const int32_t closed = tavo_ioctrl(TAVO_CODE_RECEIPT_END, end.get(), 0, 0);
  const LastReason outcome = run.reason();
  if (closed != 0 ||
      (outcome.reason != TAVO_REASON_BOOKED && outcome.reason != TAVO_REASON_OUTCOME_UNKNOWN)) {
    std::fprintf(stderr, "closing: result %d, reason %d \"%s\"\n", closed, outcome.reason,
                 outcome.text);
  }
  fuzzCheck(run.state().lastCommandExecuted && run.state().receiptsClosed == 1,
            "the printer takes the closing");
  // The library keeps receipt totals in 32 bits, as the printer does: a
  // document whose amount they cannot show (0) has an unknown outcome.
  const int32_t booked = static_cast<int32_t>(tavo_sim::sumOf(run.state().receiptTotals));
  const int32_t expected = booked == 0 ? TAVO_REASON_OUTCOME_UNKNOWN : TAVO_REASON_BOOKED;
  fuzzCheck(outcome.reason == expected,
            "the amount check finds the receipt booked by the amount the library expected");
  // Past 2^31 grosze the printer's 32-bit sum wraps and the closing's own
  // comparison, made in full, fails; the outcome still says booked.
  const bool fitsTheSum = outcome.expectedTotal == static_cast<int32_t>(outcome.expectedTotal);
  fuzzCheck(closed == 0 || !fitsTheSum, "a closing that the printer's totals show booked succeeds");
  fuzzCheck(static_cast<int32_t>(outcome.foundTotal - outcome.startTotal) == booked,
            "the amount check's totals are the printer's");

  // The totals and the electronic copy, read back through the library.
  run.line->takeFrames();
  TotalsAnswer totals{};
  tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_REQUEST, nullptr, 0, 0);
  fuzzCheck(tavo_ioctrl(TAVO_CODE_RECEIPT_TOTALS_READ, &totals, 0, 0) == 0, "the totals read");
  fuzzCheck(totals.number1 == 1, "the totals count the one receipt");
  for (size_t rate = 0; rate < 7; ++rate) {
    fuzzCheck(totals.amounts2[rate] == static_cast<int32_t>(run.state().receiptTotals[rate]),
              "the totals read back per rate as the printer keeps them");
  }
  const tavo_sim::EDocument& copy = run.state().electronic.documents.back();
  auto document = std::make_unique<EDocRecord>();
  std::memset(document.get(), 0, sizeof *document);
  document->number1 = 1;  // a receipt
  document->number2 = 1;  // the first
  tavo_ioctrl(TAVO_CODE_EDOC_REQUEST, document.get(), 0, 0);
  fuzzCheck(tavo_ioctrl(TAVO_CODE_EDOC_READ, document.get(), 0, 0) == 0, "the e-document reads");
  fuzzCheck(run.reason().reason == TAVO_REASON_NONE, "the e-document comes whole");
  fuzzCheck(document->status == 0 && document->value1 == static_cast<int32_t>(copy.text.size()) &&
                document->value2 == copy.lines,
            "the e-document's numbers read back as the printer keeps them");
  fuzzCheck(copy.text.size() < sizeof document->data && std::string(document->data) == copy.text,
            "the e-document's text reads back as the printer keeps it");
}

void anyItemLines(FuzzInput& input) {
  Run run;
  checkExecuted(run, openReceipt(run, input, 0), "the receipt opens");
  const size_t lines = 1 + input.byte() % 2;
  for (size_t i = 0; i < lines; ++i) {
    const LineChoice line = itemLine(input, 0, 0);
    tavo_ioctrl(TAVO_CODE_RECEIPT_LINE, line.record.get(), 0, 0);
    checkParsedLine(line, run.onlyFrame());
  }
}

// --- Settings that are read back -----------------------------------------------

void eParameterSet(FuzzInput& input) {
  Run run;
  auto record = std::make_unique<EParamRecord>();
  std::memset(record.get(), 0, sizeof *record);
  record->paramSet = input.byte() % 4;
  const int32_t set = record->paramSet;
  const std::string text1 = callerText(input, record->text1, kAnsweredLine);
  const std::string text2 = callerText(input, record->text2, kAnsweredField);
  record->value1 = input.int32();
  record->value2 = input.int32();
  record->value3 = input.int32();
  for (int32_t& value : record->setValues) value = input.int32();
  checkExecuted(run, tavo_ioctrl(TAVO_CODE_EPARAMS_SET_NUMBERED, record.get(), 0, 0),
                "the printer takes the e-parameter set");
  const tavo_sim::EParamSet& kept = run.state().electronic.eParams[static_cast<size_t>(set)];
  fuzzCheck(kept.text1 == text1, "the printer keeps text1 as sent");
  if (set != 1) {
    fuzzCheck(kept.values[0] == record->value1 && kept.values[1] == record->value2 &&
                  kept.values[2] == record->value3,
              "the printer keeps the three numbers as sent");
    fuzzCheck(kept.text2 == text2, "the printer keeps text2 as sent");
    const size_t written = set == 2 ? 4 : set == 3 ? 5 : 0;
    for (size_t i = 0; i < written; ++i) {
      fuzzCheck(kept.setValues[i] == record->setValues[i], "the printer keeps the set's values");
    }
  }

  auto back = std::make_unique<EParamRecord>();
  std::memset(back.get(), 0, sizeof *back);
  back->paramSet = set;
  tavo_ioctrl(TAVO_CODE_EPARAMS_REQUEST, back.get(), 0, 0);
  fuzzCheck(tavo_ioctrl(TAVO_CODE_EPARAMS_READ, back.get(), 0, 0) == 0 &&
                run.reason().reason == TAVO_REASON_NONE,
            "the e-parameters read back");
  fuzzCheck(back->paramSet == set && std::string(back->text1) == kept.text1 &&
                std::string(back->text2) == kept.text2 && back->value1 == kept.values[0] &&
                back->value2 == kept.values[1] && back->value3 == kept.values[2],
            "the e-parameters read back as the printer keeps them");
  const std::vector<size_t> answered = set == 1 ? std::vector<size_t>{0, 1, 2, 3}
                                       : set >= 2
                                           ? std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                           : std::vector<size_t>{};
  for (size_t i : answered) {
    if (set == 2 && i == 4) continue;  // set 2 does not carry its fifth value
    fuzzCheck(back->setValues[i] == kept.setValues[i], "the set's values read back");
  }
}

void emfSettings(FuzzInput& input) {
  Run run;
  auto record = std::make_unique<EmfRecord>();
  std::memset(record.get(), 0, sizeof *record);
  const uint8_t flags = input.byte();
  record->flag1 = (flags & 1) ? ((flags & 4) ? input.int32() : 1) : 0;
  record->flag2 = (flags & 2) ? ((flags & 8) ? input.int32() : 1) : 0;
  const std::string text = callerText(input, record->text, kAnsweredLine);
  record->value1 = input.int32();
  record->value2 = input.int32();
  checkExecuted(run, tavo_ioctrl(TAVO_CODE_EMF_SET, record.get(), 0, 0),
                "the printer takes the EMF settings");
  const tavo_sim::EmfSettings& kept = run.state().electronic.emf;
  fuzzCheck(kept.text == text, "the printer keeps the EMF text as sent");
  fuzzCheck(kept.value1 == (record->flag1 != 0 ? record->value1 : 0) &&
                kept.value2 == (record->flag2 != 0 ? record->value2 : 0),
            "the printer keeps the numbers the flags send");
  auto back = std::make_unique<EmfRecord>();
  std::memset(back.get(), 0, sizeof *back);
  tavo_ioctrl(TAVO_CODE_EMF_REQUEST, nullptr, 0, 0);
  fuzzCheck(tavo_ioctrl(TAVO_CODE_EMF_READ, back.get(), 0, 0) == 0 &&
                run.reason().reason == TAVO_REASON_NONE,
            "the EMF settings read back");
  fuzzCheck(std::string(back->text) == kept.text && back->value1 == kept.value1 &&
                back->value2 == kept.value2,
            "the EMF settings read back as the printer keeps them");
}

void epngSettings(FuzzInput& input) {
  Run run;
  EpngRecord record{input.int32(), 0, 0};
  record.value2 = input.int32();
  record.value3 = input.int32();
  checkExecuted(run, tavo_ioctrl(TAVO_CODE_EPNG_SET, &record, 0, 0),
                "the printer takes the EPNG settings");
  const auto& kept = run.state().electronic.epng;
  fuzzCheck(kept[0] == record.value1 && kept[1] == record.value2 && kept[2] == record.value3,
            "the printer keeps the EPNG numbers as sent");
  EpngRecord back{};
  tavo_ioctrl(TAVO_CODE_EPNG_REQUEST, nullptr, 0, 0);
  fuzzCheck(tavo_ioctrl(TAVO_CODE_EPNG_READ, &back, 0, 0) == 0 &&
                std::memcmp(&back, &record, sizeof back) == 0,
            "the EPNG settings read back as sent");
}

// --- Texts the printer only keeps ----------------------------------------------

void keptTexts(FuzzInput& input) {
  Run run;
  auto z = std::make_unique<ZTextRequest>();
  const std::string text = callerText(input, z->text, kFrameText);
  checkExecuted(run, tavo_ioctrl(TAVO_CODE_Z100_TEXT, z.get(), 0, 0),
                "the printer takes the \"100;1$z\" text");
  fuzzCheck(run.state().electronic.z100Text == printerText(text),
            "the printer keeps the \"100;1$z\" text as sent, in its character set");

  auto certificate = std::make_unique<CertRequest>();
  certificate->number1 = input.int32();
  certificate->number2 = input.int32();
  certificate->number3 = input.int32();
  const std::string certificateText = callerText(input, certificate->text, kFrameText);
  checkExecuted(run, tavo_ioctrl(TAVO_CODE_CERT_SEND, certificate.get(), 0, 0),
                "the printer takes the certificate frame");
  const tavo_sim::CertificateFrame& kept = run.state().electronic.certificates.back();
  fuzzCheck(kept.numbers[0] == certificate->number1 && kept.numbers[1] == certificate->number2 &&
                kept.numbers[2] == certificate->number3,
            "the printer keeps the certificate's numbers as sent");
  fuzzCheck(kept.text == certificateText, "the printer keeps the certificate's text unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input(data, size);
  switch (input.byte() % 6) {
    case 0:
      verifiedReceipt(input);
      break;
    case 1:
      anyItemLines(input);
      break;
    case 2:
      eParameterSet(input);
      break;
    case 3:
      emfSettings(input);
      break;
    case 4:
      epngSettings(input);
      break;
    default:
      keptTexts(input);
      break;
  }
  return 0;
}
