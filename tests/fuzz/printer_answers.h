#pragma once
// Valid printer answers made from a fuzz input, each with what its reader
// must make of it: the answer frame as a printer sends it, with fields and
// texts of any value the field can carry ("#Z", ';' or a Polish letter in
// a free text, a number at the ends of its range, a text longer than its
// field), the record as the caller hands it over, and the record once the
// whole answer was read. The readback and cut targets share them.
//
// Every piece of the input is read in a statement of its own: the order in
// which the operands of one expression are evaluated is the compiler's, and
// an input must mean the same in every build.
//
// A text of an answer never holds NUL (it ends a record's text), ESC (it
// starts the frame end) or '\' (the end of every answer), nor the
// separators that end its own field: CR for a line, ';', '/' and CR for a
// field.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "tavo.h"

namespace tavo {
namespace fuzzing {

constexpr uint8_t kUntouched = 0xA5;
constexpr const char* kLineEnd = "\r";
constexpr const char* kFieldEnds = ";/\r";

// What one reader must make of one answer.
struct AnswerCase {
  int32_t code = 0;
  std::string content;         // between ESC 'P' and ESC '\'
  std::vector<uint8_t> given;  // the record as the caller hands it over
  std::vector<uint8_t> whole;  // the record after the whole answer
  // Whether the call fails when no answer comes at all; the readers that
  // by design always return 0 succeed (with the reason standing).
  bool failsWithoutAnswer = true;
  // The totals readers keep the fields of a cut answer that came whole:
  // the offset in `content` where the fields start (after "#X"), 0 for
  // every other reader.
  size_t cutFieldsStart = 0;
  // The totals record with its first `fields` answer fields kept, the
  // others -1 and the unique number empty.
  std::vector<uint8_t> (*keptOfCut)(const AnswerCase&, size_t fields) = nullptr;
  std::vector<int64_t> fieldValues;  // the totals' 25 fields, for keptOfCut
};

// What a reader keeps of `text` in a field of N bytes: at most N - 1 bytes
// and zeros after them.
template <size_t N>
void expectText(char (&field)[N], const std::string& text) {
  const size_t kept = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), kept);
  std::memset(field + kept, 0, N - kept);
}

template <typename Record>
std::vector<uint8_t> bytesOf(const Record& record) {
  const uint8_t* start = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(start, start + sizeof(Record));
}

// A record of the marker bytes on the heap (the e-document record is a
// quarter of a megabyte).
template <typename Record>
std::unique_ptr<Record> markedRecord() {
  auto record = std::make_unique<Record>();
  std::memset(static_cast<void*>(record.get()), kUntouched, sizeof(Record));
  return record;
}

// A text the printer may send in a field that ends at one of `separators`,
// at most `longest` bytes (FuzzInput::text).
inline std::string answerText(FuzzInput& input, const char* separators, size_t longest) {
  return input.text(longest, std::string("\0\x1b\\", 3) + separators);
}

// The separator a printer puts after a number: ';' or '/'.
inline char numberEnd(FuzzInput& input) { return (input.byte() & 1) ? '/' : ';'; }

// An amount as the printer writes it: always with its two decimals.
inline std::string printerAmount(int64_t hundredths) {
  const uint64_t magnitude =
      hundredths < 0 ? 0 - static_cast<uint64_t>(hundredths) : static_cast<uint64_t>(hundredths);
  const unsigned cents = static_cast<unsigned>(magnitude % 100);
  return std::string(hundredths < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." +
         static_cast<char>('0' + cents / 10) + static_cast<char>('0' + cents % 10);
}

// The numeric parameters a printer may put before an answer's tag ("1#R"),
// none or one or two numbers.
inline std::string answerParameters(FuzzInput& input) {
  const uint8_t choice = input.byte();
  if (choice % 3 == 0) return "";
  std::string parameters = std::to_string(choice % 10);
  if (choice % 3 == 2) parameters += ";" + std::to_string(input.byte());
  return parameters;
}

// Frames tagged "#Z" that a printer sends before its answer.
inline std::string zFrames(FuzzInput& input, size_t count) {
  std::string frames;
  for (size_t i = 0; i < count; ++i) {
    const std::string parameters = answerParameters(input);
    frames += "\x1bP" + parameters + "#Z" + answerText(input, "", 64) + "\x1b\\";
  }
  return frames;
}

// "!e" status;number3;number4;value1;value2;value3;text CR when the status
// is 0 or 1; "!e" and another status alone.
inline void eDocumentAnswer(FuzzInput& input, AnswerCase& answer) {
  auto given = markedRecord<EDocRecord>();
  auto whole = markedRecord<EDocRecord>();
  const uint8_t kind = input.byte();
  const int32_t status = kind < 0xC0 ? (kind & 1) : input.int32();
  answer.content = answerParameters(input) + "!e" + std::to_string(status);
  whole->status = status;
  if (status == 0 || status == 1) {
    int32_t* const numbers[] = {&whole->number3, &whole->number4, &whole->value1, &whole->value2,
                                &whole->value3};
    for (int32_t* number : numbers) {
      *number = input.int32();
      answer.content += numberEnd(input) + std::to_string(*number);
    }
    answer.content += numberEnd(input);
    const std::string text = answerText(input, kLineEnd, sizeof whole->data + 16);
    answer.content += text;
    if (input.byte() & 1) answer.content += '\r';
    expectText(whole->data, text);
  }
  answer.code = TAVO_CODE_EDOC_READ;
  answer.failsWithoutAnswer = false;
  answer.given = bytesOf(*given);
  answer.whole = bytesOf(*whole);
}

// The set values each set's answer carries, in the order it carries them.
inline std::vector<size_t> setValuesAnswered(int32_t set) {
  if (set == 1) return {0, 1, 2, 3};
  if (set == 2) return {0, 1, 2, 3, 5, 6, 7, 8, 9};
  if (set == 3) return {0, 1, 2, 3, 5, 6, 7, 8, 9, 4};
  return {};
}

// "S?EPAR" text1 CR value1/value2/value3/ text2 CR and the set's values,
// each ended by '/', for the set S that code 51 asked for.
inline void eParameterAnswer(FuzzInput& input, AnswerCase& answer) {
  auto given = markedRecord<EParamRecord>();
  const int32_t set = input.byte() % 4;
  given->paramSet = set;
  auto whole = std::make_unique<EParamRecord>(*given);
  const std::string text1 = answerText(input, kLineEnd, sizeof whole->text1 + 16);
  answer.content = std::to_string(set) + "?EPAR" + text1 + "\r";
  expectText(whole->text1, text1);
  for (int32_t* value : {&whole->value1, &whole->value2, &whole->value3}) {
    *value = input.int32();
    answer.content += std::to_string(*value) + numberEnd(input);
  }
  const std::string text2 = answerText(input, kFieldEnds, sizeof whole->text2 + 16);
  answer.content += text2 + "\r";
  expectText(whole->text2, text2);
  for (size_t index : setValuesAnswered(set)) {
    whole->setValues[index] = input.int32();
    answer.content += std::to_string(whole->setValues[index]) + numberEnd(input);
  }
  answer.code = TAVO_CODE_EPARAMS_READ;
  answer.failsWithoutAnswer = false;
  answer.given = bytesOf(*given);
  answer.whole = bytesOf(*whole);
}

// "?EMF" text CR value1/value2/.
inline void emfAnswer(FuzzInput& input, AnswerCase& answer) {
  auto given = markedRecord<EmfRecord>();
  auto whole = std::make_unique<EmfRecord>(*given);
  const std::string text = answerText(input, kLineEnd, sizeof whole->text + 16);
  answer.content = answerParameters(input) + "?EMF" + text + "\r";
  expectText(whole->text, text);
  for (int32_t* value : {&whole->value1, &whole->value2}) {
    *value = input.int32();
    answer.content += std::to_string(*value) + numberEnd(input);
  }
  answer.code = TAVO_CODE_EMF_READ;
  answer.failsWithoutAnswer = false;
  answer.given = bytesOf(*given);
  answer.whole = bytesOf(*whole);
}

// "?EPNG" value1/value2/value3/.
inline void epngAnswer(FuzzInput& input, AnswerCase& answer) {
  EpngRecord whole{};
  std::memset(&whole, kUntouched, sizeof whole);
  answer.given = bytesOf(whole);
  answer.content = answerParameters(input) + "?EPNG";
  for (int32_t* value : {&whole.value1, &whole.value2, &whole.value3}) {
    *value = input.int32();
    answer.content += std::to_string(*value) + numberEnd(input);
  }
  answer.code = TAVO_CODE_EPNG_READ;
  answer.failsWithoutAnswer = false;
  answer.whole = bytesOf(whole);
}

// Whether `content` makes a frame tagged "#Z": its numeric parameters,
// then "#Z".
inline bool isZContent(const std::string& content) {
  size_t tag = 0;
  while (tag < content.size() && ((content[tag] >= '0' && content[tag] <= '9') ||
                                  content[tag] == ';' || content[tag] == '-')) {
    ++tag;
  }
  return content.compare(tag, 2, "#Z") == 0;
}

// Any answer to a caller's own frame, read as it came: ESC 'P', the
// content and the ESC of the frame end.
inline void rawAnswer(FuzzInput& input, AnswerCase& answer) {
  auto given = markedRecord<RawFrameRecord>();
  auto whole = std::make_unique<RawFrameRecord>(*given);
  answer.content = answerText(input, "", sizeof whole->answerText + 16);
  // A frame tagged "#Z" is no answer: a reader skips it.
  if (isZContent(answer.content)) answer.content.insert(0, "R");
  expectText(whole->answerText, "\x1bP" + answer.content + "\x1b");
  answer.code = TAVO_CODE_RAW_FRAME_READ;
  answer.given = bytesOf(*given);
  answer.whole = bytesOf(*whole);
}

// The totals answer has 25 fields: counters (1 to 9 and 17) and amounts
// (10 to 16 and 18 to 25), then the unique number up to the frame end.
constexpr size_t kTotalsFields = 25;
inline bool isTotalsAmount(size_t field) {
  return (field >= 10 && field <= 16) || (field >= 18 && field <= 25);
}

// The record with the answer's first `fields` fields as they came and -1
// for the others; field 5 is not kept, amounts keep their low 32 bits.
inline void fillTotals(TotalsAnswer& record, const std::vector<int64_t>& values, size_t fields) {
  const auto field = [&](size_t number) -> int32_t {
    return number <= fields ? static_cast<int32_t>(values[number - 1]) : -1;
  };
  int32_t* const counters[] = {&record.number1, &record.number2, &record.number3, &record.number4,
                               &record.number5, &record.number6, &record.number7, &record.number8};
  const size_t counterFields[] = {1, 2, 3, 4, 6, 7, 8, 9};
  for (size_t i = 0; i < 8; ++i) *counters[i] = field(counterFields[i]);
  for (size_t i = 0; i < 7; ++i) record.amounts1[i] = field(10 + i);
  record.number9 = field(17);
  for (size_t i = 0; i < 8; ++i) record.amounts2[i] = field(18 + i);
}

inline std::vector<uint8_t> totalsKeptOfCut(const AnswerCase& answer, size_t fields) {
  if (fields == 0) return answer.given;
  TotalsAnswer record;
  std::memcpy(&record, answer.given.data(), sizeof record);
  fillTotals(record, answer.fieldValues, fields);
  expectText(record.uniqueNumber, "");
  return bytesOf(record);
}

inline void totalsAnswer(FuzzInput& input, AnswerCase& answer, int32_t code) {
  TotalsAnswer record;
  std::memset(&record, kUntouched, sizeof record);
  answer.given = bytesOf(record);
  answer.content = answerParameters(input) + "#X";
  answer.cutFieldsStart = answer.content.size();
  for (size_t field = 1; field <= kTotalsFields; ++field) {
    const int64_t value = isTotalsAmount(field) ? input.int64() : input.int32();
    answer.fieldValues.push_back(value);
    answer.content += isTotalsAmount(field) ? printerAmount(value) : std::to_string(value);
    answer.content += numberEnd(input);
  }
  const std::string unique = answerText(input, "", 24);
  answer.content += unique;
  fillTotals(record, answer.fieldValues, kTotalsFields);
  expectText(record.uniqueNumber, unique.substr(0, 13));
  answer.code = code;
  answer.keptOfCut = totalsKeptOfCut;
  answer.whole = bytesOf(record);
}

// "1#R" name;version, the version up to the frame end.
inline void versionAnswer(FuzzInput& input, AnswerCase& answer) {
  PrinterVersion record;
  std::memset(&record, kUntouched, sizeof record);
  answer.given = bytesOf(record);
  const std::string name = answerText(input, kFieldEnds, sizeof record.name + 16);
  const std::string version = answerText(input, "", sizeof record.version + 16);
  answer.content = answerParameters(input) + "#R" + name + ";" + version;
  expectText(record.name, name);
  expectText(record.version, version);
  answer.code = TAVO_CODE_VERSION_READ;
  answer.whole = bytesOf(record);
}

// "1#X" number64;number1;number2;text.
inline void readoutAnswer(FuzzInput& input, AnswerCase& answer) {
  OReadoutAnswer record;
  std::memset(&record, kUntouched, sizeof record);
  answer.given = bytesOf(record);
  record.number64 = input.int64();
  record.number1 = input.int32();
  record.number2 = input.int32();
  const std::string text = answerText(input, kFieldEnds, sizeof record.text + 16);
  answer.content = answerParameters(input) + "#X";
  for (int64_t number : {record.number64, static_cast<int64_t>(record.number1),
                         static_cast<int64_t>(record.number2)}) {
    answer.content += std::to_string(number);
    answer.content += numberEnd(input);
  }
  answer.content += text;
  if (input.byte() & 1) answer.content += numberEnd(input);
  expectText(record.text, text);
  answer.code = TAVO_CODE_O_ANSWER_READ;
  answer.whole = bytesOf(record);
}

// Kind 0: "?EDB" number1;number2;number3. Kinds 1 and 2: the result as the
// answer's parameter, "R?EDB", and with a result of 0 number1;number2;number4.
inline void edbAnswer(FuzzInput& input, AnswerCase& answer) {
  EdbRecord record;
  std::memset(&record, kUntouched, sizeof record);
  record.queryKind = input.byte() % 3;
  answer.given = bytesOf(record);
  const uint8_t result = input.byte();
  const int32_t resultCode = result < 0xC0 ? result % 5 : input.int32();
  std::vector<int32_t*> numbers = {&record.number1, &record.number2, &record.number3};
  if (record.queryKind == 0) {
    answer.content = answerParameters(input) + "?EDB";
  } else {
    answer.content = std::to_string(resultCode) + "?EDB";
    record.resultCode = resultCode;
    numbers = {&record.number1, &record.number2, &record.number4};
    if (resultCode != 0) numbers.clear();
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    *numbers[i] = input.int32();
    if (i > 0) answer.content += numberEnd(input);
    answer.content += std::to_string(*numbers[i]);
  }
  answer.code = TAVO_CODE_EDB_READ;
  answer.failsWithoutAnswer = false;
  answer.whole = bytesOf(record);
}

// One answer of the reader the input chose.
inline AnswerCase anyAnswer(FuzzInput& input) {
  AnswerCase answer;
  switch (input.byte() % 10) {
    case 0:
      eDocumentAnswer(input, answer);
      break;
    case 1:
      eParameterAnswer(input, answer);
      break;
    case 2:
      emfAnswer(input, answer);
      break;
    case 3:
      epngAnswer(input, answer);
      break;
    case 4:
      rawAnswer(input, answer);
      break;
    case 5:
      totalsAnswer(input, answer, TAVO_CODE_RECEIPT_TOTALS_READ);
      break;
    case 6:
      totalsAnswer(input, answer, TAVO_CODE_INVOICE_TOTALS_READ);
      break;
    case 7:
      versionAnswer(input, answer);
      break;
    case 8:
      readoutAnswer(input, answer);
      break;
    default:
      edbAnswer(input, answer);
      break;
  }
  return answer;
}

inline std::string answerFrame(const std::string& content) { return "\x1bP" + content + "\x1b\\"; }

}  // namespace fuzzing
}  // namespace tavo
