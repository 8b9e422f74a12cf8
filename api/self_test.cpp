// tavo_auto_test: the installer's one-call check of the chain to the printer.
#include "api/self_test.h"

#include <string>
#include <vector>

#include "api/guard.h"
#include "commands/device/display.h"
#include "commands/device/identification.h"
#include "commands/sales/w_z_frames.h"
#include "common/bounded_text.h"
#include "log/comm_log.h"
#include "platform/clock.h"
#include "tavo.h"

namespace tavo {

// Called without a null check, so a replacement must be a real function.
SelfTestPause selfTestPause = sleepMs;

namespace {

// Display types: the first goes out with the version text, the second with an empty text after the
// pause.
constexpr int32_t kShowText = 2;
constexpr int32_t kEndDisplay = 3;
constexpr int32_t kPrintoutParam = 200;

// What the printer told about itself; every record stays cleared when it
// did not answer.
struct PrinterFacts {
  // The empty braces zero each record, so a text that was never filled reads as empty and a
  // counter as 0.
  TotalsAnswer totals{};
  PortInfo port{};
  PrinterVersion version{};
  FiscalMemoryInfo memory{};
};

// Each answer is read straight after its own request, so that it is not taken for the answer to
// another. The results are ignored on purpose: one failed query does not stop the next.
PrinterFacts askPrinter(OnlineFDev& device) {
  PrinterFacts facts;
  sendReceiptTotalsRequest(device);
  readTotals(device, facts.totals);
  sendPortInfoRequest(device);
  readPortInfo(device, facts.port);
  sendIdentificationRequest(device);
  readIdentification(device, facts.version);
  sendFiscalMemoryRequest(device);
  readFiscalMemory(device, facts.memory);
  return facts;
}

void showOnDisplay(OnlineFDev& device, int32_t type, const std::string& text) {
  DisplayText display{};
  display.type = type;
  copyToField(display.text, text);
  sendDisplayText(device, display);
}

std::string displayText(const std::string& driver, const PrinterFacts& facts) {
  // The literal is split after \xB9 because a hex escape takes every hex digit that follows:
  // joined, the "d" of "dzenia" would become part of it. The escapes are Windows-1250 bytes for
  // Polish letters.
  return "\f\r\nWersja sterownika: \r\n" + driver +
         "\r\nWersja urz\xB9"
         "dzenia: \r\n" +
         boundedText(facts.version.name) + " " + boundedText(facts.version.version) + "\r\n";
}

std::vector<std::string> printoutLines(const std::string& driver, const PrinterFacts& facts) {
  // Each element becomes one "$w" line. The escapes before " PM" and " wolnego" need no split,
  // since a space ends them.
  return {
      "Wydruk testowy",
      "Wersja sterownika: " + driver,
      "Port komunikacyjny: " + boundedText(facts.port.portName),
      "Nazwa urz\xB9"
      "dzenia: " +
          boundedText(facts.version.name),
      "Wersja: " + boundedText(facts.version.version),
      "Numer unikatowy:  " + boundedText(facts.totals.uniqueNumber),
      "Pojemno\x9C\xE6 PM:  " + std::to_string(facts.memory.capacity),
      "Ilo\x9C\xE6 wolnego miejsca w PM:  " + std::to_string(facts.memory.freeSpace),
  };
}

// The start, line and end frames all build their record here, so they carry the same param1 and
// are zero elsewhere.
WRecord printoutRecord() {
  WRecord record{};
  record.param1 = kPrintoutParam;
  return record;
}

// A line longer than the record's line is cut to it.
void printLines(OnlineFDev& device, const std::vector<std::string>& lines) {
  WRecord start = printoutRecord();
  sendWFrame0(device, start);
  for (const std::string& line : lines) {
    // A new record for each line, with only the first slot of w1Lines filled, keeps text of an
    // earlier line out of this one.
    WRecord record = printoutRecord();
    copyToField(record.w1Lines[0], line);
    sendWFrame1(device, record);
  }
  WRecord end = printoutRecord();
  sendWFrame2(device, end);
}

}  // namespace

// The printer is asked first, because both the display and the printout show its answers. The
// display is ended before printing begins.
void runSelfTest(OnlineFDev& device) {
  const PrinterFacts facts = askPrinter(device);
  const std::string driver = driverVersionText();
  showOnDisplay(device, kShowText, displayText(driver, facts));
  selfTestPause(kSelfTestDisplayMs);
  showOnDisplay(device, kEndDisplay, std::string());
  printLines(device, printoutLines(driver, facts));
}

}  // namespace tavo

// Without a device nothing is sent. The body's 0 equals the failure value, so exportedCall treats
// every run as failed and stores whatever reason the layers noted on the device; the default
// report writes no log line.
extern "C" TAVO_API int32_t TAVO_CALL tavo_auto_test(void) {
  return tavo::exportedCall(0, tavo::CallReport{}, [] {
    if (tavo::theDevice) tavo::runSelfTest(*tavo::theDevice);
    return 0;
  });
}
