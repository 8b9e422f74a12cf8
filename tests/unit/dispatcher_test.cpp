// tavo_ioctrl as a till calls it: the code table, the success rules, the
// flags, and the last-error record that tavo_get_last_error hands out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "tests/unit/printer_fixture.h"

namespace tavo {
namespace testing {
namespace {

using Strings = std::vector<std::string>;

// The literal is split after \xB9 because a hex escape takes every hex digit that follows it.
// Joined to the next piece, the "d" would become part of the escape and the text would be wrong.
const std::string kMessage1032 =
    "B\xB3\xB9"
    "d  transmisji";

// Adds ways to plant and read back the last-error record. A test that expects the record untouched
// takes a copy before the call and compares it with a second copy afterwards.
class DispatcherTest : public PrinterTest {
 protected:
  // A last-error record as an earlier check would have left it.
  void presetLastError() {
    // lastError() gives a reference to the library's own record, so what is written here is what
    // tavo_get_last_error copies out later.
    LastError& record = lastError();
    record.code = 1037;
    std::strcpy(record.message, "Brak papieru");
    record.dle = DleStatus{1, 0, 0, 1};
    // The last field is 1 here, while an ENQ answer of 0x64 decodes to {0, 1, 0, 0}. A status
    // check that left this old value in place would therefore show.
    record.enq = EnqStatus{0, 1, 0, 1};
  }
  LastError copyOfLastError() {
    LastError record;
    // Filled with 0x55 first, so that a byte tavo_get_last_error fails to write shows up as a
    // difference instead of passing as a lucky zero.
    std::memset(&record, 0x55, sizeof record);
    EXPECT_EQ(tavo_get_last_error(&record), 1);
    return record;
  }
};

// Compares the whole record, including the reserved bytes and whatever stands behind the end of
// the message. A record that was cleared only in its visible fields does not count as equal.
bool sameBytes(const LastError& a, const LastError& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// --- The code table -------------------------------------------------------------

// Every code a till may call, whether it takes a record, its rule (N
// nonzero, O one, Z zero, P positive, V value, A always; X for the calls
// that judge themselves: whole documents, the verification check) and its
// part in a document the amount check follows.
using D = DocumentRole;
// One expected row of the command table, kept apart from the table itself so that a changed record
// flag, rule or role there must be repeated here on purpose.
struct CodeListEntry {
  int32_t code;
  bool needsRecord;
  char rule;
  DocumentRole role = D::none;
};

// The gaps matter as much as the rows: 94 to 99, 114 to 199 and 305, for example, are absent, and
// CodesOutsideTheTableFailAndSendNothing takes its samples from such gaps. A new code placed in a
// gap may need that test changed too.
const CodeListEntry kCodeList[] = {
    {2, false, 'N'},
    {3, true, 'O'},
    {4, false, 'N'},
    {5, true, 'O'},
    {6, false, 'N'},
    {7, true, 'O'},
    {8, false, 'N'},
    {9, true, 'O'},
    {10, false, 'N'},
    {11, true, 'N'},
    {12, false, 'N'},
    {13, true, 'N'},
    {14, false, 'N'},
    {15, true, 'N'},
    {16, false, 'N'},
    {17, true, 'N'},
    {18, true, 'N'},
    {19, true, 'N'},
    {20, false, 'N'},
    {21, true, 'N'},
    {22, true, 'N'},
    {23, true, 'N'},
    {24, true, 'N'},
    {25, true, 'N'},
    {26, false, 'N'},
    {27, true, 'N'},
    {28, true, 'N'},
    {29, true, 'N'},
    {30, false, 'N'},
    {31, true, 'O'},
    {32, false, 'A'},
    {33, true, 'N'},
    {34, true, 'Z'},
    {35, true, 'N'},
    {36, true, 'Z'},
    {37, true, 'Z'},
    {38, true, 'P'},
    {39, true, 'V'},
    {40, true, 'P'},
    {41, true, 'P'},
    {42, true, 'N'},
    {43, true, 'N'},
    {44, true, 'N'},
    {45, true, 'N'},
    {46, false, 'N'},
    {47, true, 'N'},
    {48, true, 'N'},
    {49, true, 'N'},
    {50, true, 'P'},
    {51, true, 'P'},
    {52, true, 'Z'},
    {53, true, 'N'},
    {54, true, 'N'},
    {55, true, 'N'},
    {56, true, 'N'},
    {57, true, 'N'},
    {58, true, 'N'},
    {59, true, 'N'},
    {60, true, 'N'},
    {61, true, 'N'},
    {62, true, 'N'},
    {63, true, 'P'},
    {64, true, 'N'},
    {65, true, 'N'},
    {66, true, 'N'},
    {67, true, 'N'},
    {68, false, 'N'},
    {69, true, 'N'},
    {70, true, 'N'},
    {71, false, 'N'},
    {72, true, 'N'},
    {73, true, 'N'},
    {74, true, 'N'},
    {75, false, 'N'},
    {76, true, 'N'},
    {77, false, 'N'},
    {78, true, 'N'},
    {79, true, 'N'},
    {80, true, 'N'},
    {81, true, 'N'},
    {82, true, 'P'},
    {83, true, 'P'},
    {84, false, 'P'},
    {85, true, 'Z'},
    {86, true, 'P'},
    {87, true, 'Z'},
    {88, true, 'P'},
    {89, true, 'Z'},
    {90, true, 'P'},
    {91, true, 'P'},
    {92, false, 'P'},
    {93, true, 'Z'},
    {100, true, 'N'},
    {101, true, 'N'},
    {102, true, 'N'},
    {103, true, 'N'},
    {104, true, 'N'},
    {105, true, 'N'},
    {106, true, 'N'},
    {107, false, 'N'},
    {108, true, 'N'},
    {109, true, 'N'},
    {110, true, 'N'},
    {111, true, 'N'},
    {112, true, 'N'},
    {113, true, 'N'},
    {200, true, 'N', D::opensReceipt},
    {201, true, 'N'},
    {202, true, 'N', D::closesDocument},
    {203, true, 'N'},
    {204, true, 'N'},
    {205, true, 'N'},
    {206, true, 'N'},
    {207, true, 'N'},
    {208, true, 'N'},
    {209, true, 'N'},
    {210, true, 'N'},
    {211, true, 'N', D::closesDocument},
    {212, true, 'N'},
    {213, true, 'N', D::closesDocument},
    {214, true, 'X'},
    {215, false, 'X'},
    {216, true, 'N'},
    {217, true, 'N'},
    {218, true, 'N'},
    {219, true, 'N', D::opensReceipt},
    {300, true, 'N', D::opensInvoice},
    {301, true, 'A'},
    {302, true, 'N', D::closesInvoice},
    {303, true, 'A'},
    {304, true, 'X'},
    {306, true, 'N', D::closesInvoice},
    {307, true, 'N', D::closesInvoice},
    {308, true, 'N', D::opensInvoice},
    {400, false, 'N'},
    {401, true, 'N'},
    {402, true, 'N'},
    {403, true, 'N'},
    {404, true, 'N'},
    {500, true, 'N'},
    {501, true, 'N'},
    {502, false, 'N'},
    {503, true, 'N'},
    {600, true, 'N'},
    {601, true, 'N'},
    {602, true, 'N'},
    {700, true, 'N'},
    {800, false, 'A'},
    {801, false, 'A'},

};

// Returns null for a code that is not listed, which the table test treats as an unexpected row.
// The first match wins, so a code entered twice here would hide its second entry.
const CodeListEntry* codeListEntry(int32_t code) {
  for (const CodeListEntry& entry : kCodeList) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// 'N' has no case of its own and comes out of the default. So would 'X', which has no single rule
// to compare, and for that reason the caller must sort out 'X' before it asks.
SuccessRule ruleOf(char letter) {
  switch (letter) {
    case 'O':
      return SuccessRule::one;
    case 'Z':
      return SuccessRule::zero;
    case 'P':
      return SuccessRule::positive;
    case 'V':
      return SuccessRule::value;
    case 'A':
      return SuccessRule::always;
    default:
      return SuccessRule::nonzero;
  }
}

// Only the cancel code 203 carries an effect. CancelledReceiptLeavesAZeroRecord shows what it does
// once the command has succeeded.
SideEffect effectOf(int32_t code) {
  return code == 203 ? SideEffect::clearTransaction : SideEffect::none;
}

// Walks the table and looks each row up in kCodeList, so the table drives the comparison: a row
// the list does not know fails here.
TEST(CommandTable, EveryRowIsACodeOfTheListWithItsRecordAndRule) {
  const CommandGroups table = allCommandGroups();
  for (size_t g = 0; g < table.count; ++g) {
    const CommandRows& group = *table.groups[g];
    for (size_t i = 0; i < group.count; ++i) {
      const CommandRow& row = group.rows[i];
      SCOPED_TRACE(row.code);
      // Compares addresses, not contents. If two rows shared a code, the lookup could return only
      // one of them and the other row would fail this line.
      EXPECT_EQ(findCommand(row.code), &row);  // no second row for the code
      EXPECT_NE(row.handler.run, nullptr);
      EXPECT_EQ(row.effect, effectOf(row.code));
      const CodeListEntry* entry = codeListEntry(row.code);
      // Must be an ASSERT: the lines below read through the pointer, and a row without a list
      // entry would crash the test program instead of failing the test.
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(row.handler.needsRecord, entry->needsRecord);
      EXPECT_EQ(row.role, entry->role);
      // Exactly the closings book an amount for the check.
      EXPECT_EQ(row.closingAmount != nullptr, isClosing(row.role));
      if (entry->rule != 'X') {
        EXPECT_EQ(row.rule, ruleOf(entry->rule));
      }
    }
  }
}

TEST_F(DispatcherTest, CodesOutsideTheTableFailAndSendNothing) {
  // Takes the neighbours of the code ranges (94 and 199 around the gap after 93, 220 after 219,
  // 802 after 801), the hole at 305, and the two ends of int32_t, where a lookup that computes an
  // index would go astray.
  for (int32_t code : {1, 114, 305, 802, 0, -1, 94, 199, 220, 309, 405, 504, 603, 701, 799,
                       INT32_MAX, INT32_MIN}) {
    // A real record is passed so that the refusal can only come from the code, not from a missing
    // record.
    int32_t record[64] = {};
    EXPECT_EQ(tavo_ioctrl(code, record, 0, 0), -1) << code;
    // With both flags set the call still sends nothing: a code that fails does not reach the
    // checks that would question the printer.
    EXPECT_EQ(tavo_ioctrl(code, record, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), -1) << code;
    EXPECT_EQ(findCommand(code), nullptr) << code;
  }
  EXPECT_EQ(writes(), Strings{});
}

// --- Reasons of the failures the library decides itself ----------------------------

// One message line with the code and the reason, and nothing sent.
TEST_F(DispatcherTest, RefusalsSayWhyInOneLine) {
  struct Case {
    int32_t code;
    std::function<void(void*)> fill;  // the record; no record at all when null
    std::string line;
  };
  // Most counts are one above their limit, such as 201 for 200 entries, so a bound that is off by
  // one fails. The count 2147483647 would overflow if the library multiplied it or added to it
  // before comparing.
  const Case cases[] = {
      {305, [](void*) {}, "tavo_ioctrl 305: unknown code"},
      {-1, [](void*) {}, "tavo_ioctrl -1: unknown code"},
      {200, nullptr, "tavo_ioctrl 200: no record"},
      {9, nullptr, "tavo_ioctrl 9: no record"},
      {214, [](void* r) { static_cast<WholeReceipt*>(r)->lineCount = 201; },
       "tavo_ioctrl 214: lineCount 201 beyond its 200 entries"},
      {214, [](void* r) { static_cast<WholeReceipt*>(r)->entryCountB = 101; },
       "tavo_ioctrl 214: entryCountB 101 beyond its 100 entries"},
      {214, [](void* r) { static_cast<WholeReceipt*>(r)->wRecordCount = 2147483647; },
       "tavo_ioctrl 214: wRecordCount 2147483647 beyond its 200 entries"},
      {304, [](void* r) { static_cast<WholeInvoice*>(r)->lineCount = 201; },
       "tavo_ioctrl 304: lineCount 201 beyond its 200 entries"},
      {111, [](void* r) { static_cast<MReportRequest*>(r)->cCount = 1025; },
       "tavo_ioctrl 111: cCount 1025 beyond 1024"},
  };
  for (const Case& c : cases) {
    // One buffer serves every case, and each fill function casts it to the record type of its
    // code. The two assertions below keep that buffer large enough if a record grows.
    const auto record = std::make_unique<WholeReceipt>();  // the largest of the three
    static_assert(sizeof(WholeReceipt) >= sizeof(WholeInvoice), "room for each record");
    static_assert(sizeof(WholeReceipt) >= sizeof(MReportRequest), "room for each record");
    // With all other counts at zero, the field set by the case is the only thing the library can
    // object to, so the expected line names the right field.
    std::memset(record.get(), 0, sizeof *record);
    if (c.fill) c.fill(record.get());
    // The log keeps growing over the cases. Remembering its length lets the comparison below take
    // just the lines of this call, and so also prove that there was exactly one.
    const size_t before = log->messages().size();
    // An empty fill function means the call gets a null record, which is what the two "no record"
    // cases need.
    EXPECT_EQ(tavo_ioctrl(c.code, c.fill ? record.get() : nullptr, 0, 0), -1) << c.line;
    const Strings messages = log->messages();
    EXPECT_EQ(Strings(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end()),
              Strings{c.line});
  }
  EXPECT_EQ(writes(), Strings{});
}

// The reasons go to a log that is on; they never switch it on, and a
// command that refuses once does not leave its reason for the next one.
TEST_F(DispatcherTest, RefusalsNeitherSwitchTheLogOnNorLinger) {
  transport->log.switchOff();
  EXPECT_EQ(tavo_ioctrl(305, nullptr, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(200, nullptr, 0, 0), -1);
  EXPECT_EQ(device().logEnabled, 0);
  EXPECT_EQ(transport->log.state, CommLog::off);
  // The log is started only now, after the two refusals. Its being empty shows that their reasons
  // were dropped and not saved up for a later start.
  transport->log.logStart();
  EXPECT_EQ(log->messages(), Strings{});

  MReportRequest report{};
  report.cCount = 5000;
  EXPECT_EQ(tavo_ioctrl(111, &report, 0, 0), -1);
  // The first call was refused for its count of 5000. The second has a valid count and fails at
  // the write, so a reason left over from the first would be seen in the second log line.
  transport->setFailWrites(true);
  report.cCount = 1;
  EXPECT_EQ(tavo_ioctrl(111, &report, 0, 0), -1);  // refused by the line, not by the library
  EXPECT_EQ(log->messages(),
            (Strings{"tavo_ioctrl 111: cCount 5000 beyond 1024",
                     "tavo_ioctrl 111: the request could not be sent (0 of 46 bytes went out)"}));
  // A null pointer is accepted here: the reason code comes back as the return value, and the text
  // is simply not copied.
  EXPECT_EQ(tavo_get_last_reason(nullptr), TAVO_REASON_SEND_FAILED);
}

TEST_F(DispatcherTest, EmptyCodeSucceedsAndSendsNothing) {
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, 0), 0);
  int32_t ignored = 7;
  EXPECT_EQ(tavo_ioctrl(32, &ignored, 12345, 0x7FF8), 0);  // unknown flag bits are ignored
  EXPECT_EQ(writes(), Strings{});
  // Not even the input is discarded, so bytes waiting from the printer survive an empty code.
  EXPECT_EQ(transport->purges(), 0u);
}

TEST_F(DispatcherTest, EmptyCodeStillRunsTheStatusCheck) {
  // Each queued answer belongs to one write, in order: 0x74 answers the DLE request and 0x64 the
  // ENQ request.
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), 0);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05"}));

  transport->clearWritten();
  transport->answerNextWrite("\x76");
  // 0x76 reports the paper out, which settles the check at once. ENQ is not sent, and so the next
  // line expects a single write.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), -1);
  EXPECT_EQ(writes(), Strings{"\x10"});
  EXPECT_EQ(copyOfLastError().dle.isPaperOut, 1);
}

// Why a status check failed, from the bytes that came: the printer's own
// state, or no answer at all; a record of zeros alone cannot tell.
TEST_F(DispatcherTest, AStatusCheckSaysWhyItFailed) {
  // The text is null where a case checks only the reason code.
  struct Case {
    const char* name;
    Strings answers;
    int32_t reason;
    const char* text;
  };
  const Case cases[] = {
      {"paper out",
       {"\x76"},
       TAVO_REASON_NOT_READY,
       "tavo_ioctrl 32: printer not ready: DLE 0x76 (online, out of paper)"},
      {"not executed",
       {"\x74", "\x60"},
       TAVO_REASON_NOT_READY,
       "tavo_ioctrl 32: the printer did not execute the command: DLE 0x74 (online), ENQ 0x60"},
      {"no DLE byte", {}, TAVO_REASON_ANSWER_TIMEOUT, nullptr},
      // ENQ never answered: no claim that the printer refused anything.
      {"DLE, then silence", {"\x74"}, TAVO_REASON_ANSWER_TIMEOUT, nullptr},
  };
  for (const Case& c : cases) {
    for (const std::string& answer : c.answers) transport->answerNextWrite(answer);
    // Code 32 sends nothing itself, so the failure and its reason can only come from the status
    // check. In the last case ENQ is sent but finds no queued answer, and the reason is a timeout
    // even though DLE was answered well.
    EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), -1) << c.name;
    LastReason reason{};
    EXPECT_EQ(tavo_get_last_reason(&reason), c.reason) << c.name;
    if (c.text != nullptr) {
      EXPECT_STREQ(reason.text, c.text) << c.name;
    }
  }
}

TEST_F(DispatcherTest, TextEncodingCodes) {
  // 801 runs first, so the return to 1 by 800 is a real change and not a value that happened to be
  // there already.
  EXPECT_EQ(tavo_ioctrl(801, nullptr, 0, 0), 0);
  EXPECT_EQ(device().textEncoding, 2);
  EXPECT_EQ(tavo_ioctrl(800, nullptr, 0, 0), 0);
  EXPECT_EQ(device().textEncoding, 1);
  EXPECT_EQ(writes(), Strings{});
}

// The bytes are already waiting when the code runs, because the reading codes send no request of
// their own. Tests that need an answer to a write use answerNextWrite instead.
struct RuleCase {
  int32_t code;
  std::string served;  // what the printer has sent when the code runs
  int32_t result;
};

TEST_F(DispatcherTest, StatusCodesByTheirRules) {
  const RuleCase cases[] = {
      {2, "", 0},      // DLE written
      {3, "\x74", 0},  // a byte came
      {3, "\x41", 0},  // out of range, still a byte
      {3, "", -1},     // nothing came
      {4, "", 0},      // ENQ written
      {5, "\x64", 0},
      {5, "", -1},
      {10, "", 0},  // "#n" written
      {11, answerFrame("1#E1032"), 0},
      {11, answerFrame("1#X1032"), -1},  // not the awaited tag
      {11, "", -1},
      {30, "", 0},  // 0x1A written
      {31, answerFrame("@s1;2;3;C08080A5"), 0},
      {31, "", -1},
      {31, answerFrame("@sa;b;c;QQ"), 0},  // odd fields end nothing
  };
  for (const RuleCase& c : cases) {
    transport->serve(c.served);
    // The same buffer is passed to every code, whether it wants a record or not, so it must be at
    // least as large as the largest record these codes fill.
    int32_t record[16] = {};
    EXPECT_EQ(tavo_ioctrl(c.code, record, 0, 0), c.result) << c.code << " " << c.served;
    // Every case must use up what it was served, even a byte out of range or an answer with the
    // wrong tag. A leftover byte would be read by the next case.
    EXPECT_EQ(transport->pendingBytes(), 0u) << c.code;
  }
  // Of the fifteen cases four write: 2, 4, 10 and 30. The reading codes 3, 5, 11 and 31 add
  // nothing to the line.
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05", errorQueryFrame(), "\x1a"}));
}

TEST_F(DispatcherTest, StatusReadersFillTheCallersRecord) {
  // 0x75 is 0x74 with the lowest bit added. 0x74 decodes to {1, 0, 0, 1}, so this bit is the one
  // that sets the third field.
  transport->serve("\x75");
  DleStatus dle{};
  EXPECT_EQ(tavo_ioctrl(3, &dle, 0, 0), 0);
  const DleStatus expectedDle = {1, 0, 1, 1};
  EXPECT_EQ(std::memcmp(&dle, &expectedDle, sizeof dle), 0);

  // 0x62 and 0x64 differ in two bits: 0x64 sets the second field and 0x62 the third, which is why
  // the expected record has its 1 one place further on than after an executed command.
  transport->serve("\x62");
  EnqStatus enq{};
  EXPECT_EQ(tavo_ioctrl(5, &enq, 0, 0), 0);
  const EnqStatus expectedEnq = {0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(&enq, &expectedEnq, sizeof enq), 0);

  transport->serve(answerFrame("@s1;2;3;C08080A5"));
  ExtendedStatus extended{};
  EXPECT_EQ(tavo_ioctrl(31, &extended, 0, 0), 0);
  EXPECT_EQ(extended.number2, 2);
  EXPECT_EQ(extended.statusBits[0], 1);
}

TEST_F(DispatcherTest, RequestCodesFailWithoutATransport) {
  device().detachTransport();
  // Sending needs a line, so these requests fail at once. Code 32 at the end still succeeds,
  // because it has nothing to send.
  for (int32_t code : {2, 4, 10, 30, 6, 8, 14, 16, 26}) {
    EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, 0), -1) << code;
  }
  DleStatus dle{};
  EXPECT_EQ(tavo_ioctrl(3, &dle, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, 0), 0);
}

TEST_F(DispatcherTest, ARecordCodeWithoutItsRecordSendsNothing) {
  // One byte waits in the input for the whole test. If any of the calls read before checking its
  // record, the count of pending bytes at the end would be 0.
  transport->serve("\x74");
  for (int32_t code : {3, 5, 7, 9, 11, 15, 17, 25, 27, 31}) {
    for (int32_t flags : {0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY, TAVO_AMOUNT_CHECK}) {
      EXPECT_EQ(tavo_ioctrl(code, nullptr, 0, flags), -1) << code << " flags " << flags;
    }
  }
  EXPECT_EQ(writes(), Strings{});
  EXPECT_EQ(transport->pendingBytes(), 1u);  // nothing was read either
}

TEST_F(DispatcherTest, NoDevice) {
  // Removes the device itself, one step further than detachTransport, which leaves a device
  // without a line.
  theDevice.reset();
  DleStatus dle{};
  EXPECT_EQ(tavo_ioctrl(2, nullptr, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(3, &dle, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(800, nullptr, 0, 0), -1);
  // 215 takes no record, so the refusal here comes from the missing device and not from a missing
  // record.
  EXPECT_EQ(tavo_ioctrl(215, nullptr, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(1, nullptr, 0, 0), -1);
  // The empty code touches nothing; asking the printer needs the device.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), -1);
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), -1);

  presetLastError();
  // The transaction state and the last-error record live outside the device, so the amount check
  // can set up the one and clear the other with no device present.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(theTransactionState.verifyAmounts, 1);
  EXPECT_TRUE(sameBytes(copyOfLastError(), LastError{}));
}

TEST_F(DispatcherTest, AFailedCommandSkipsTheFlags) {
  // Code 3 finds no answer: nothing more is sent for the flags.
  presetLastError();
  // The record is planted and copied first because the status check would clear it. Finding it
  // unchanged proves that the check did not start at all.
  const LastError before = copyOfLastError();
  DleStatus dle{};
  EXPECT_EQ(tavo_ioctrl(3, &dle, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), -1);
  EXPECT_EQ(writes(), Strings{});
  EXPECT_TRUE(sameBytes(copyOfLastError(), before));
}

// A line that breaks in the worst way: its write throws.
class ThrowingTransport : public ScriptedTransport {
 public:
  int32_t write(const uint8_t*, int32_t) override { throw std::runtime_error("line broke"); }
};

TEST_F(DispatcherTest, NothingEscapesTheExportedInterface) {
  // The device takes over the new line in place of the one the fixture gave it, so every write
  // from here on throws.
  device().attachTransport(std::make_unique<ThrowingTransport>());
  EXPECT_EQ(tavo_ioctrl(2, nullptr, 0, 0), -1);
  // Code 32 writes nothing, so the exception is raised inside the flag handling. That part must
  // turn it into -1 just as the command itself does.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), -1);
  EXPECT_EQ(tavo_ioctrl(215, nullptr, 0, 0), -1);
}

// --- statusCheck ---------------------------------------------------------------

struct StatusCheckCase {
  const char* name;
  Strings answers;  // one per write
  int32_t result;
  // Tells how far the check got: 1 means it stopped at DLE, 2 that ENQ was sent too, and 3 that it
  // also asked with "#n" for the error.
  size_t writes;
};

TEST_F(DispatcherTest, StatusCheckWantsAReadyPrinterThatExecutedTheCommand) {
  // 0x6D passes because it contains the bit that 0x64 has for an executed command; its other bits
  // do not matter. 0x60 has neither that bit nor the one 0x62 has for a reported failure, so the
  // check fails after two writes without asking for an error.
  const StatusCheckCase cases[] = {
      {"ready", {"\x74", "\x64"}, 0, 2},
      {"ready, other ENQ bits", {"\x74", "\x6D"}, 0, 2},
      // Not executed, not reported: the check passes, the flag does not.
      {"not executed", {"\x74", "\x60"}, -1, 2},
      {"reported failure", {"\x74", "\x62", answerFrame("1#E4")}, -1, 3},
      {"paper out", {"\x76"}, -1, 1},
      {"printer error", {"\x75"}, -1, 1},
      {"offline", {"\x70"}, -1, 1},
      {"no DLE answer", {}, -1, 1},
      {"no ENQ answer", {"\x74"}, -1, 2},
  };
  for (const StatusCheckCase& c : cases) {
    transport->clearWritten();
    // A case must queue no more answers than it causes writes, or the rest would answer the first
    // write of the next case.
    for (const std::string& answer : c.answers) transport->answerNextWrite(answer);
    EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), c.result) << c.name;
    EXPECT_EQ(writes().size(), c.writes) << c.name;
  }
}

TEST_F(DispatcherTest, StatusCheckStartsFromAClearedRecord) {
  presetLastError();
  // The reserved bytes are dirtied as well, since the comparison below covers them and a clearing
  // that skipped them would otherwise go unnoticed.
  std::memset(lastError().reserved1, 0x11, sizeof lastError().reserved1);
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), 0);
  // Starts as all zeros, so the old code 1037 and its message must be gone as well. Just the two
  // status parts are filled again, from 0x74 and 0x64.
  LastError expected{};
  expected.dle = DleStatus{1, 0, 0, 1};
  expected.enq = EnqStatus{0, 1, 0, 0};
  EXPECT_TRUE(sameBytes(copyOfLastError(), expected));
}

TEST_F(DispatcherTest, StatusCheckRecordsTheReportedError) {
  transport->answerNextWrite("");  // code 2's own DLE goes unread
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1032"));
  EXPECT_EQ(tavo_ioctrl(2, nullptr, 0, TAVO_STATUS_CHECK), -1);
  // DLE appears twice: the first is code 2's own request, the second opens the status check. ENQ
  // and "#n" follow because 0x62 reports a failure.
  EXPECT_EQ(writes(), (Strings{"\x10", "\x10", "\x05", errorQueryFrame()}));
  const LastError record = copyOfLastError();
  EXPECT_EQ(record.code, 1032);
  EXPECT_EQ(std::string(record.message), kMessage1032);
  EXPECT_EQ(log->messages(), Strings{"Error ENQ lastCommandOK = 0"});
}

// --- errorQuery ----------------------------------------------------------------

TEST_F(DispatcherTest, ErrorQueryFetchesTranslatesLogsAndReturnsTheCode) {
  transport->answerNextWrite("\x62");  // ENQ: last command not executed
  transport->answerNextWrite(answerFrame("1#E1032"));
  // The result is the printer's error number itself, not -1, so a caller that tests only for -1
  // would take this for a success.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), 1032);
  // The frame is spelled out byte by byte here, while other tests compare with errorQueryFrame().
  // This line therefore ties that helper to the bytes on the line.
  EXPECT_EQ(writes(), (Strings{"\x05", std::string("\x1b\x50\x23\x6e\x1b\x5c", 6)}));
  const LastError record = copyOfLastError();
  EXPECT_EQ(record.code, 1032);
  EXPECT_EQ(std::string(record.message), kMessage1032);
  EXPECT_EQ(log->messages(), Strings{"Blad! " + kMessage1032});
}

// Unlike the status check, the error query does not clear the record first. When ENQ says the
// command was executed, "#n" is not sent and an older error stays readable.
TEST_F(DispatcherTest, ErrorQueryAfterAnExecutedCommandLeavesTheRecord) {
  presetLastError();
  const LastError before = copyOfLastError();
  transport->answerNextWrite("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(writes(), Strings{"\x05"});
  EXPECT_TRUE(sameBytes(copyOfLastError(), before));
  EXPECT_EQ(log->messages(), Strings{});
}

// Silence on ENQ is not taken as a success: the query goes on to "#n", and the number found there
// becomes the result.
TEST_F(DispatcherTest, ErrorQueryWithoutAnEnqAnswerStillAsks) {
  transport->answerNextWrite("");  // ENQ unanswered
  transport->answerNextWrite(answerFrame("1#E1037"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), 1037);
  EXPECT_EQ(writes(), (Strings{"\x05", errorQueryFrame()}));
}

// Neither ENQ nor "#n" answered: nothing confirmed the command, whatever it
// was. One of the two answering keeps the result as it was.
TEST_F(DispatcherTest, ErrorQueryWithNoAnswerAtAllFails) {
  struct Case {
    const char* name;
    std::string enq;
    std::string error;
    int32_t result;
  };
  // The result is -1 when neither question got a usable answer. A byte outside the ENQ range and a
  // "#Z" frame both count as silence, while "1#E0" is a proper answer and keeps the 0.
  const Case cases[] = {
      {"both silent", "", "", -1},
      {"a byte out of the ENQ range, then silence", "\x41", "", -1},
      {"only #Z frames to #n", "", answerFrame("#Z1;Czekaj"), -1},
      {"ENQ answered", "\x62", "", 0},
      {"#n answered with a code without a message", "", answerFrame("1#E0"), 0},
      {"#n answered with an error", "", answerFrame("1#E1037"), 1037},
  };
  for (const Case& c : cases) {
    transport->clearWritten();
    // An empty answer is queued as well, because it holds the place of its write. Without it, the
    // answer meant for "#n" would be given to ENQ.
    transport->answerNextWrite(c.enq);
    transport->answerNextWrite(c.error);
    EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), c.result) << c.name;
    EXPECT_EQ(writes(), (Strings{"\x05", errorQueryFrame()})) << c.name;
  }
  // A command that wrote its frame is not confirmed either.
  transport->answerNextWrite("");
  transport->answerNextWrite("");
  transport->answerNextWrite("");
  EXPECT_EQ(tavo_ioctrl(6, nullptr, 0, TAVO_ERROR_QUERY), -1);
}

TEST_F(DispatcherTest, ErrorQuerySkipsAZFrameBeforeTheAnswer) {
  transport->answerNextWrite("\x62");
  // Both frames arrive after the one "#n" request. The reader must pass over the "#Z" frame and go
  // on to the next, without sending the request again.
  transport->answerNextWrite(answerFrame("#Z1;Drukuje") + answerFrame("1#E2"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), 2);
  // Number 2 has the same text as 1032, so the message alone does not tell the two apart; the code
  // in the record does.
  EXPECT_EQ(std::string(copyOfLastError().message), kMessage1032);
}

struct SilentErrorCase {
  const char* name;
  std::string answer;  // to "#n"
  int32_t code;        // stored in the record
  int32_t result;
  int32_t reason;
};

// ENQ says the command was not executed and "#n" gives no message: an error
// number the library does not know is still a refusal; without a number
// the earlier result stands.
TEST_F(DispatcherTest, ErrorQueryWithoutAMessage) {
  // The stored code keeps two situations apart: -1 when no number arrived, as with silence or an
  // empty field, and 0 when the field held "0" or text that is not a number. Only the unknown
  // number 1122 turns the result into -1.
  const SilentErrorCase cases[] = {
      {"unknown code", answerFrame("1#E1122"), 1122, -1, TAVO_REASON_PRINTER_ERROR},
      {"code 0", answerFrame("1#E0"), 0, 0, TAVO_REASON_NONE},
      {"no answer", "", -1, 0, TAVO_REASON_NONE},
      {"not a number", answerFrame("1#Eabc"), 0, 0, TAVO_REASON_NONE},
      {"empty field", answerFrame("1#E;"), -1, 0, TAVO_REASON_NONE},
  };
  for (const SilentErrorCase& c : cases) {
    transport->answerNextWrite("\x62");
    transport->answerNextWrite(c.answer);
    EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), c.result) << c.name;
    EXPECT_EQ(tavo_get_last_reason(nullptr), c.reason) << c.name;
    const LastError record = copyOfLastError();
    EXPECT_EQ(record.code, c.code) << c.name;
    EXPECT_EQ(record.message[0], '\0') << c.name;
  }
  EXPECT_EQ(log->messages(), Strings{});

  // After a failed status check the earlier result is -1.
  transport->answerNextWrite("\x70");  // DLE: offline
  transport->answerNextWrite("\x62");  // ENQ of the error query
  transport->answerNextWrite(answerFrame("1#E1122"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), -1);
}

// The status check fetches 1032 and the error query then asks again and gets 1037. The later
// answer replaces both the record and the -1 of the check.
TEST_F(DispatcherTest, BothFlagsTheErrorCodeWins) {
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1032"));
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1037"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), 1037);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05", errorQueryFrame(), "\x05", errorQueryFrame()}));
  EXPECT_EQ(std::string(copyOfLastError().message), "Brak papieru");
  EXPECT_EQ(log->messages(), (Strings{"Error ENQ lastCommandOK = 0", "Blad! Brak papieru"}));
}

TEST_F(DispatcherTest, BothFlagsWithAnExecutedCommand) {
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x64");
  transport->answerNextWrite("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), 0);
  EXPECT_EQ(writes(), (Strings{"\x10", "\x05", "\x05"}));

  // The status check stops at DLE and the query's ENQ then reports an executed command. This does
  // not lift the failure: the result of the check stands, because the query found no error to put
  // in its place.
  transport->answerNextWrite("\x76");  // paper out
  transport->answerNextWrite("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK | TAVO_ERROR_QUERY), -1);
}

// --- Document closings -------------------------------------------------------------

// Room for the largest closing record; zeros make a valid record of each.
struct ClosingRecord {
  // The library reads these bytes as a record of its own type, hence the alignment for 8-byte
  // fields. If a closing record outgrows 4096 bytes, this size must follow.
  alignas(8) unsigned char bytes[4096] = {};
};

// The same six codes that kCodeList marks as closesDocument or closesInvoice. A new closing has to
// be added in both places, and the count of six log lines in the paper-out test changes with it.
const int32_t kClosingCodes[] = {202, 211, 213, 302, 306, 307};

TEST_F(DispatcherTest, AClosingRunsTheStatusCheckWithoutFlags) {
  for (int32_t code : kClosingCodes) {
    transport->clearWritten();
    ClosingRecord record;
    transport->answerNextWrite("");  // the closing frame
    transport->answerNextWrite("\x74");
    transport->answerNextWrite("\x64");
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), 0) << code;
    // Must be an ASSERT, since the lines below index the writes. The first write is the closing
    // frame itself and the other two are the check.
    ASSERT_EQ(writes().size(), 3u) << code;
    EXPECT_EQ(writes()[1], "\x10") << code;
    EXPECT_EQ(writes()[2], "\x05") << code;
    EXPECT_EQ(copyOfLastError().enq.lastCommandOK, 1) << code;
  }
}

TEST_F(DispatcherTest, AnAcceptedClosingFailsWhenThePaperRunsOut) {
  for (int32_t code : kClosingCodes) {
    transport->clearWritten();
    ClosingRecord record;
    transport->answerNextWrite("");
    transport->answerNextWrite("\x76");
    // The call fails although the closing frame was written, so a -1 from a closing does not by
    // itself mean that the printer did not get it.
    EXPECT_EQ(tavo_ioctrl(code, record.bytes, 0, 0), -1) << code;
    EXPECT_EQ(writes().size(), 2u) << code;
    EXPECT_EQ(copyOfLastError().dle.isPaperOut, 1) << code;
  }
  // One line for each code in kClosingCodes, and nothing besides: the check stops at the first
  // fault it finds.
  EXPECT_EQ(log->messages(), Strings(6, "Error DLE isPaperOut = 1"));
}

TEST_F(DispatcherTest, AClosingThePrinterRejectedStoresItsError) {
  ClosingRecord record;
  transport->answerNextWrite("");
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1004"));
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, 0), -1);
  const LastError error = copyOfLastError();
  EXPECT_EQ(error.code, 1004);
  EXPECT_EQ(std::string(error.message),
            "B\xB3\xB9"
            "d  obnizki");
  // With errorQuery the caller gets nothing more: the check already failed.
  transport->clearWritten();
  transport->answerNextWrite("");
  transport->answerNextWrite("\x74");
  transport->answerNextWrite("\x62");
  transport->answerNextWrite(answerFrame("1#E1004"));
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, TAVO_ERROR_QUERY), -1);
  // The four writes are the closing frame, DLE, ENQ and "#n", all from the closing and its own
  // check. A fifth would mean that the flag had started a second query.
  EXPECT_EQ(writes().size(), 4u);
}

TEST_F(DispatcherTest, AClosingWithoutATransportFailsAtDle) {
  device().detachTransport();
  ClosingRecord record;
  EXPECT_EQ(tavo_ioctrl(211, record.bytes, 0, 0), -1);
  // A refusal by the library leaves a switched-off log alone, but a status byte that cannot be
  // read does turn it on.
  EXPECT_EQ(device().logEnabled, 1);  // "Error read DLE" switched it on
}

// Refuses the first write only: a closing frame the line did not take.
class FirstWriteRefused : public ScriptedTransport {
 public:
  int32_t write(const uint8_t* data, int32_t count) override {
    // The refused write does not reach the base class, so it is not listed in writes() and uses up
    // no queued answer. The first answer therefore goes to DLE, not to the closing frame.
    if (!refused_) {
      refused_ = true;
      return 0;
    }
    return ScriptedTransport::write(data, count);
  }

 private:
  bool refused_ = false;
};

TEST_F(DispatcherTest, AClosingThatWasNotSentStillChecksThenFails) {
  auto owned = std::make_unique<FirstWriteRefused>();
  // Kept because the device takes over the ownership. The pointer is good as long as the device
  // holds this transport.
  FirstWriteRefused* line = owned.get();
  device().attachTransport(std::move(owned));
  line->answerNextWrite("\x74");
  line->answerNextWrite("\x64");
  ClosingRecord record;
  // The printer reports itself ready and the last command executed, but that answer cannot concern
  // a frame that was not sent. The failed write decides the result.
  EXPECT_EQ(tavo_ioctrl(202, record.bytes, 0, TAVO_ERROR_QUERY), -1);
  EXPECT_EQ(line->writes(), (Strings{"\x10", "\x05"}));  // no error query follows
  EXPECT_EQ(copyOfLastError().dle.IsOnline, 1);
}

TEST_F(DispatcherTest, AClosingThenTheFlags) {
  ClosingRecord record;
  // The first three answers serve the closing and its own check, which succeeds. The 0x62 then
  // belongs to the ENQ of the error query, and the frame queued below answers its "#n".
  for (const char* answer : {"", "\x74", "\x64", "\x62"}) transport->answerNextWrite(answer);
  transport->answerNextWrite(answerFrame("1#E1037"));
  EXPECT_EQ(tavo_ioctrl(306, record.bytes, 0, TAVO_ERROR_QUERY), 1037);
  EXPECT_EQ(writes().size(), 5u);
}

TEST_F(DispatcherTest, CancelledReceiptLeavesAZeroRecord) {
  presetLastError();
  theTransactionState.verifyAmounts = 1;
  theTransactionState.startTotal = 500;
  ClosingRecord record;
  // A successful cancel also switches verifyAmounts off. TAVO_AMOUNT_CHECK clears the same state
  // but leaves that field at 1.
  EXPECT_EQ(tavo_ioctrl(203, record.bytes, 0, 0), 0);
  EXPECT_TRUE(sameBytes(copyOfLastError(), LastError{}));
  EXPECT_EQ(theTransactionState.verifyAmounts, 0);
  EXPECT_EQ(theTransactionState.startTotal, 0);
}

TEST_F(DispatcherTest, AFailedCancelKeepsTheRecord) {
  presetLastError();
  const LastError before = copyOfLastError();
  device().detachTransport();
  ClosingRecord record;
  // The clearing belongs to a successful cancel. With the line gone the receipt may still be open,
  // so the earlier error has to stay readable.
  EXPECT_EQ(tavo_ioctrl(203, record.bytes, 0, 0), -1);
  EXPECT_TRUE(sameBytes(copyOfLastError(), before));
}

// 301 and 303 have the rule "always", so they return 0 even with no line to send on, and a caller
// cannot learn of the loss from the result. 201 has the rule "nonzero" and reports it.
TEST_F(DispatcherTest, InvoiceLinesAlwaysSucceedReceiptLinesDoNot) {
  device().detachTransport();
  ClosingRecord record;
  EXPECT_EQ(tavo_ioctrl(301, record.bytes, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(303, record.bytes, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(201, record.bytes, 0, 0), -1);
}

TEST_F(DispatcherTest, OpeningCodesSetTheDocumentMode) {
  ClosingRecord record;
  // The two modes exclude each other: opening an invoice clears the receipt mode and opening a
  // receipt clears the invoice mode, without a closing in between.
  EXPECT_EQ(tavo_ioctrl(300, record.bytes, 0, 0), 0);
  EXPECT_EQ(theTransactionState.invoiceMode, 1);
  EXPECT_EQ(theTransactionState.receiptMode, 0);
  EXPECT_EQ(tavo_ioctrl(219, record.bytes, 0, 0), 0);
  EXPECT_EQ(theTransactionState.receiptMode, 1);
  EXPECT_EQ(theTransactionState.invoiceMode, 0);
  EXPECT_EQ(tavo_ioctrl(308, record.bytes, 0, 0), 0);
  EXPECT_EQ(theTransactionState.invoiceMode, 1);
  EXPECT_EQ(theTransactionState.receiptMode, 0);

  device().detachTransport();  // a failed opening changes no mode
  EXPECT_EQ(tavo_ioctrl(200, record.bytes, 0, 0), -1);
  EXPECT_EQ(theTransactionState.invoiceMode, 1);
  EXPECT_EQ(theTransactionState.receiptMode, 0);
}

// --- amountCheck and the transaction state ---------------------------------------

TEST_F(DispatcherTest, AmountCheckOnAnyOtherCodeClearsEverythingFirst) {
  TransactionState& state = theTransactionState;
  presetLastError();
  state.receiptMode = 1;
  state.startTotal = 500;
  state.endTotal = 750;
  state.expectedTotal = 750;
  // Code 32 has no part in a document, so the flag only prepares a new check: the old totals and
  // modes are dropped and verifyAmounts is set for the documents to come.
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_AMOUNT_CHECK), 0);
  EXPECT_EQ(writes(), Strings{});  // no totals are read for it
  EXPECT_EQ(state.verifyAmounts, 1);
  EXPECT_EQ(state.receiptMode, 0);
  EXPECT_EQ(state.startTotal, 0);
  EXPECT_EQ(state.endTotal, 0);
  EXPECT_EQ(state.expectedTotal, 0);
  EXPECT_TRUE(sameBytes(copyOfLastError(), LastError{}));
}

TEST_F(DispatcherTest, AmountCheckClearsEvenForACodeOutsideTheTable) {
  presetLastError();
  // The state is cleared before the code is looked up. The call returns -1, yet the old record is
  // gone and the check is armed.
  EXPECT_EQ(tavo_ioctrl(1, nullptr, 0, TAVO_AMOUNT_CHECK), -1);
  EXPECT_EQ(theTransactionState.verifyAmounts, 1);
  EXPECT_TRUE(sameBytes(copyOfLastError(), LastError{}));
}

TEST_F(DispatcherTest, CommandsWithoutAmountCheckKeepTheTransactionState) {
  TransactionState& state = theTransactionState;
  state.verifyAmounts = 1;
  state.receiptMode = 1;
  state.startTotal = 500;
  transport->serve("\x74");
  DleStatus dle{};
  EXPECT_EQ(tavo_ioctrl(3, &dle, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(2, nullptr, 0, 0), 0);
  EXPECT_EQ(state.verifyAmounts, 1);
  EXPECT_EQ(state.receiptMode, 1);
  EXPECT_EQ(state.startTotal, 500);
}

TEST_F(DispatcherTest, TheRecordSurvivesANewDevice) {
  presetLastError();
  const LastError before = copyOfLastError();
  // Sets up a new device and then closes it. The record has to outlive both, so that a till can
  // still ask for the error after it has closed the connection.
  ASSERT_EQ(tavo_init(3), 1);
  EXPECT_EQ(tavo_close(), 1);
  EXPECT_TRUE(sameBytes(copyOfLastError(), before));
}

TEST_F(DispatcherTest, GetLastErrorCopiesExactlyTheRecord) {
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&lastError());
  // The pattern gives neighbouring bytes different values (1, 8, 15 and so on) and repeats only
  // after 256 bytes, so a copy that is shifted or cut short does not compare equal.
  for (size_t i = 0; i < sizeof(LastError); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  // The 16 bytes behind the record catch a copy that writes too far, since all of them must still
  // be 0xEE afterwards.
  unsigned char buffer[sizeof(LastError) + 16];
  std::memset(buffer, 0xEE, sizeof buffer);
  EXPECT_EQ(tavo_get_last_error(reinterpret_cast<LastError*>(buffer)), 1);
  // The literal 304 ties down the size of the record as callers know it. If LastError grew, the
  // copy would run into the 0xEE bytes and the loop below would fail.
  EXPECT_EQ(std::memcmp(buffer, bytes, 304), 0);
  for (size_t i = 304; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], 0xEE) << i;
  EXPECT_EQ(tavo_get_last_error(nullptr), 0);
}

// --- Over a real connection ---------------------------------------------------------

using DispatcherOverTcpTest = TcpPrinterTest;

// The tests over a real connection look for one line in the log and do not compare the whole log,
// so other lines may stand beside it.
bool contains(const Strings& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DispatcherOverTcpTest, ErrorQueryRoad) {
  // The peer keeps answers to status bytes and answers to framed requests in separate queues, so
  // the order of these two lines does not decide which request gets which answer.
  peer.answerNextStatusRequest("\x62");  // ENQ: the last command was not executed
  peer.answerNextRequest(answerFrame("1#E1032"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_ERROR_QUERY), 1032);
  const std::string sent = std::string("\x05") + errorQueryFrame();
  // The bytes reach the peer on their own time, so the test waits for all of them, the ENQ byte
  // and the frame, before it compares. The wait ends after 5000 at the latest.
  ASSERT_TRUE(peer.waitForReceived(sent.size(), 5000));
  EXPECT_EQ(peer.received(), sent);

  LastError record;
  std::memset(&record, 0x55, sizeof record);
  ASSERT_EQ(tavo_get_last_error(&record), 1);
  EXPECT_EQ(record.code, 1032);
  EXPECT_EQ(std::string(record.message), kMessage1032);
  EXPECT_TRUE(contains(loggedMessages(), "Blad! " + kMessage1032));
}

TEST_F(DispatcherOverTcpTest, StatusCheckSkipsAFrameInFlight) {
  // DLE finds the printer still sending a frame, and the status byte follows it.
  peer.answerNextStatusRequest(answerFrame("#Z1;Drukuje") + "\x74");
  peer.answerNextStatusRequest("\x64");
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), 0);
  // Exactly one DLE and one ENQ are expected: skipping the frame must not make the library ask a
  // second time.
  ASSERT_TRUE(peer.waitForReceived(2, 5000));
  EXPECT_EQ(peer.received(), "\x10\x05");
  LastError record;
  tavo_get_last_error(&record);
  EXPECT_EQ(record.dle.statusValid, 1);
  EXPECT_EQ(record.enq.lastCommandOK, 1);
}

// The whole failing path over a real connection: DLE is good, ENQ reports a failure, and "#n"
// fetches the number. The result is still -1, and the number is found in the record.
TEST_F(DispatcherOverTcpTest, AReportedFailureIsLogged) {
  peer.answerNextStatusRequest("\x74");
  peer.answerNextStatusRequest("\x62");
  peer.answerNextRequest(answerFrame("1#E1037"));
  EXPECT_EQ(tavo_ioctrl(32, nullptr, 0, TAVO_STATUS_CHECK), -1);
  LastError record;
  tavo_get_last_error(&record);
  EXPECT_EQ(record.code, 1037);
  EXPECT_STREQ(record.message, "Brak papieru");
  EXPECT_TRUE(contains(loggedMessages(), "Error ENQ lastCommandOK = 0"));
}

}  // namespace
}  // namespace testing
}  // namespace tavo
