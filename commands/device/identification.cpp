#include "commands/device/identification.h"

#include <iterator>
#include <string>

#include "common/bounded_text.h"
#include "protocol/answer.h"
#include "protocol/encoding.h"
#include "protocol/frame.h"

namespace tavo {

namespace {

// The sub-code that sendPortInfoRequest writes into "50$i"; the two must agree.
constexpr int32_t kPortInfoCode = 50;
constexpr size_t kUniqueNumberLength = 13;

// The 0 given to endFrame leaves the checksum off, as none of these queries carries one.
int32_t sendQuery(OnlineFDev& device, const char* request) {
  beginFrame(device);
  appendRaw(device, request);
  endFrame(device, 0);
  return sendRequest(device);
}

}  // namespace

int32_t sendIdentificationRequest(OnlineFDev& device) { return sendQuery(device, "#v"); }
int32_t sendReceiptTotalsRequest(OnlineFDev& device) { return sendQuery(device, "23#s"); }
int32_t sendInvoiceTotalsRequest(OnlineFDev& device) { return sendQuery(device, "22#s"); }
int32_t sendFiscalMemoryRequest(OnlineFDev& device) { return sendQuery(device, "210#s"); }
int32_t sendPortInfoRequest(OnlineFDev& device) { return sendQuery(device, "50$i"); }

int32_t readIdentification(OnlineFDev& device, PrinterVersion& record) {
  if (!readTaggedAnswer(device, "#R")) return 0;
  copyToField(record.name, nextField(device));
  // The last field taken here runs up to the ESC that opens the frame end.
  copyToField(record.version, fieldUntil(device, static_cast<char>(kEsc)));
  return 1;
}

namespace {

// The fields after "#X"; true when the booked amounts all came whole.
bool readTotalsFields(OnlineFDev& device, TotalsAnswer& record) {
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.number3 = nextInt(device);
  record.number4 = nextInt(device);
  // The call still matters: it moves the read position on, so that number5 takes field 6.
  nextInt(device);  // field 5 is not kept
  record.number5 = nextInt(device);
  record.number6 = nextInt(device);
  record.number7 = nextInt(device);
  record.number8 = nextInt(device);
  for (int32_t& amount : record.amounts1) amount = static_cast<int32_t>(nextAmount(device));
  record.number9 = nextInt(device);
  bool bookedWhole = true;
  // Reads every amount even after a cut one, so the record is filled either way. Only indexes 0 to
  // 6, fields 18 to 24, decide the result.
  for (size_t i = 0; i < std::size(record.amounts2); ++i) {
    int64_t amount = 0;
    const bool whole = nextWholeAmount(device, amount);
    record.amounts2[i] = static_cast<int32_t>(amount);
    if (i < kBookedAmounts && !whole) bookedWhole = false;
  }
  copyToField(record.uniqueNumber,
              fieldUntil(device, static_cast<char>(kEsc)).substr(0, kUniqueNumberLength));
  return bookedWhole;
}

// The answer fields of the totals, the unique number not counted.
constexpr size_t kTotalsFields = 25;

// An answer cut short keeps, in the record, the fields that came whole
// and -1 (the unique number: empty) for the rest, as a short answer does;
// the field the line stopped in is one of the rest, so that no number cut
// in half is taken for a value. The reason says how many fields came.
void keepWholeFieldsOfCutTotals(OnlineFDev& device, TotalsAnswer& record) {
  if (device.answerEnd != AnswerEnd::cut || isZFrame(device)) return;
  const size_t tag = findInAnswer(device, "#X");
  if (tag == std::string::npos) return;
  const size_t fieldsStart = tag + 2;
  std::string& answer = device.answerBuffer;
  const size_t lastEnd = answer.find_last_of(";/\r");
  if (lastEnd == std::string::npos || lastEnd < fieldsStart) return;
  answer.resize(lastEnd + 1);
  size_t whole = 0;
  for (size_t i = fieldsStart; i < answer.size(); ++i) {
    if (answer[i] == ';' || answer[i] == '/' || answer[i] == '\r') ++whole;
  }
  if (whole > kTotalsFields) whole = kTotalsFields;
  device.answerPos = static_cast<int32_t>(fieldsStart);
  readTotalsFields(device, record);
  noteReason(device, TAVO_REASON_ANSWER_CUT,
             device.noted.text + "; its first " + std::to_string(whole) + " of " +
                 std::to_string(kTotalsFields) +
                 " fields kept, the others -1 and the unique number empty");
}

}  // namespace

int32_t readTotals(OnlineFDev& device, TotalsAnswer& record) {
  if (!readTaggedAnswer(device, "#X")) {
    keepWholeFieldsOfCutTotals(device, record);
    return 0;
  }
  readTotalsFields(device, record);
  return 1;
}

// A 0 can also come after the record was filled, when a booked amount was cut, so the record is
// not necessarily untouched.
int32_t readBookedTotals(OnlineFDev& device, TotalsAnswer& record) {
  if (!readTaggedAnswer(device, "#X")) return 0;
  return readTotalsFields(device, record) ? 1 : 0;
}

int32_t readFiscalMemory(OnlineFDev& device, FiscalMemoryInfo& record) {
  if (!readTaggedAnswer(device, "#X")) return 0;
  copyToField(record.text1, nextField(device));
  copyToField(record.text2, nextField(device));
  record.number1 = nextInt(device);
  record.number2 = nextInt(device);
  record.freeSpace = nextInt(device);
  record.capacity = nextInt(device);
  return 1;
}

int32_t readPortInfo(OnlineFDev& device, PortInfo& record) {
  if (!readTaggedAnswer(device, "$I")) return 0;
  copyToField(record.portName, nextField(device));
  // Set from the constant, not read from the answer.
  record.infoCode = kPortInfoCode;
  return 1;
}

}  // namespace tavo
