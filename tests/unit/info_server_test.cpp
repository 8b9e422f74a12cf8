// Server entries ("@SERW", "?SERW") and USB settings ("@usb", "?usb").
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/device/server_settings.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/reader_fixture.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// --- Frames ------------------------------------------------------------------

TEST(ServerFrames, SetServer) {
  // A case consists of a name, a function that fills the record and the frame body expected from
  // it. The address goes first and ends with CR, the number follows and ends with '/'. An empty
  // address still sends its CR, so the number keeps its place.
  expectFrames<ServerAddress>(setServer, {
                                             // ł (0xB3) goes out as the printer's 0x92.
                                             {"address with a Polish letter",
                                              [](ServerAddress& r) {
                                                r.serverNumber = 2;
                                                setText(r.serverAddress, "e-pa\xB3.pl:443");
                                              },
                                              "@SERWe-pa\x92.pl:443\r2/"},
                                             {"empty address", [](ServerAddress&) {}, "@SERW\r0/"},
                                             {"address without terminator stays in its field",
                                              [](ServerAddress& r) {
                                                // All 300 bytes are filled and no terminator is
                                                // left, so the field's size has to end the text. The
                                                // sender uses all 300, whereas the reader stores at
                                                // most 299 and a terminator.
                                                fillWithoutTerminator(r.serverAddress, 'a');
                                                // The number is not checked for range: -1 goes out
                                                // as it is.
                                                r.serverNumber = -1;
                                              },
                                              "@SERW" + repeated('a', 300) + "\r-1/"},
                                         });
}

TEST(ServerFrames, SetServerInUtf8) {
  ScriptedDevice scripted;
  // The device's encoding setting decides how the record's bytes are read. With UTF-8, C5 82
  // becomes 92, C3 B3 becomes A2 and C5 BA becomes A6, so the seven bytes of the word leave as
  // four.
  scripted.device->textEncoding = OnlineFDev::kTextUtf8;
  ServerAddress r{};
  r.serverNumber = 1;
  // The literal is split before the "d" because a hex escape takes every hex digit that follows,
  // and "\xB3d" would be read as one escape.
  setText(r.serverAddress,
          "\xC5\x82\xC3\xB3"
          "d\xC5\xBA");  // łódź
  setServer(*scripted.device, r);
  EXPECT_EQ(scripted.transport->written(), checksummed("@SERW\x92\xA2"
                                                       "d\xA6\r1/"));
}

TEST(ServerFrames, QueryServer) {
  expectFrames<ServerAddress>(
      queryServer, {
                       {"number 1", [](ServerAddress& r) { r.serverNumber = 1; }, "?SERW1/"},
                       {"address not sent",
                        [](ServerAddress& r) {
                          // Only the number identifies the entry in a query. A filled address must
                          // not reach the frame.
                          r.serverNumber = 12;
                          setText(r.serverAddress, "ignored");
                        },
                        "?SERW12/"},
                   });
}

TEST(ServerFrames, SetUsbSendsText3BeforeText2) {
  expectFrames<UsbSettings>(
      setUsb, {
                  {"C before B",
                   [](UsbSettings& r) {
                     // param1 stands before the tag. text1, text3, text2 and text4 follow with a
                     // CR each, then two numbers and text5 to text8 with a '/' each. Empty texts
                     // keep their separators, so "0/0/////" is two zeros and four empty texts.
                     setText(r.text2, "B");
                     setText(r.text3, "C");
                   },
                   "0@usb\rC\rB\r\r0/0/////"},
                  {"every field",
                   [](UsbSettings& r) {
                     r.param1 = 4;
                     setText(r.text1, "A");
                     setText(r.text2, "BB");
                     setText(r.text3, "CCC");
                     setText(r.text4, "DDDD");
                     r.number1 = 11;
                     r.number2 = -2;
                     setText(r.text5, "e");
                     setText(r.text6, "f");
                     setText(r.text7, "g");
                     setText(r.text8, "hhh");
                   },
                   "4@usbA\rCCC\rBB\rDDDD\r11/-2/e/f/g/hhh/"},
                  // Sent as they are: no conversion to the printer's character set.
                  {"bytes unchanged", [](UsbSettings& r) { setText(r.text1, "\xB3"); },
                   "0@usb\xB3\r\r\r\r0/0/////"},
                  {"texts without terminators stay in their fields",
                   [](UsbSettings& r) {
                     // The expected body shows the field sizes: the first four texts take 5 bytes
                     // and the last four 4 bytes. Without terminators the sender must stop at
                     // those sizes, or it would run on into the next field.
                     fillWithoutTerminator(r.text1, '1');
                     fillWithoutTerminator(r.text2, '2');
                     fillWithoutTerminator(r.text3, '3');
                     fillWithoutTerminator(r.text4, '4');
                     fillWithoutTerminator(r.text5, '5');
                     fillWithoutTerminator(r.text6, '6');
                     fillWithoutTerminator(r.text7, '7');
                     fillWithoutTerminator(r.text8, '8');
                   },
                   "0@usb11111\r33333\r22222\r44444\r0/0/5555/6666/7777/8888/"},
              });
}

TEST(ServerFrames, QueryUsbGoesWithoutChecksum) {
  ScriptedDevice scripted;
  // The 8 bytes are ESC P, the four characters of "?usb" and ESC backslash.
  EXPECT_EQ(queryUsb(*scripted.device), 8);
  EXPECT_EQ(scripted.transport->written(), unchecksummed("?usb"));
}

TEST(ServerFrames, NothingIsWrittenWithoutATransport) {
  OnlineFDev device(0);
  ServerAddress server{};
  UsbSettings usb{};
  // All four senders report zero bytes here, whether or not they take a record.
  EXPECT_EQ(setServer(device, server), 0);
  EXPECT_EQ(queryServer(device, server), 0);
  EXPECT_EQ(setUsb(device, usb), 0);
  EXPECT_EQ(queryUsb(device), 0);
}

// --- Readers -----------------------------------------------------------------

using ServerReaders = ReaderTest;

TEST_F(ServerReaders, ServerAddressKeepsSeparatorsUpToCR) {
  // Only the number ends at ';'. The address then runs to the CR, so its own slashes and the ';'
  // in it are kept.
  answer("?SERW3;https://e.pl/a;b\r");
  MarkedRecord<ServerAddress> marked;
  ASSERT_EQ(readServer(device(), marked.record), 1);
  EXPECT_EQ(marked.record.serverNumber, 3);
  EXPECT_STREQ(marked.record.serverAddress, "https://e.pl/a;b");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(ServerReaders, ServerAddressIsCutToItsField) {
  // 400 characters are cut to 299, which leaves the last of the field's 300 bytes for the
  // terminator.
  answer("?SERW1;" + repeated('s', 400) + "\r");
  MarkedRecord<ServerAddress> marked;
  ASSERT_EQ(readServer(device(), marked.record), 1);
  EXPECT_EQ(std::string(marked.record.serverAddress), repeated('s', 299));
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(ServerReaders, ServerAddressWithoutCRIsEmpty) {
  // The missing CR costs the address but not the read: the result is still 1, so a caller can't
  // take success as proof that an address came.
  answer("?SERW1;no line end");
  MarkedRecord<ServerAddress> marked;
  ASSERT_EQ(readServer(device(), marked.record), 1);
  EXPECT_STREQ(marked.record.serverAddress, "");
}

TEST_F(ServerReaders, UsbTextsInWireOrder) {
  // The answer uses the same order as the set frame, with the third text before the second: "C"
  // arrives second and belongs in text3.
  answer("?usbA;C;B;D;7;8;e;f;g;h;");
  MarkedRecord<UsbSettings> marked;
  const UsbSettings& r = marked.record;
  ASSERT_EQ(readUsb(device(), marked.record), 1);
  // The answer has no value for param1, so whatever the caller had there survives the read.
  EXPECT_TRUE(marked.untouched(r.param1));  // not filled
  EXPECT_STREQ(r.text1, "A");
  EXPECT_STREQ(r.text2, "B");
  // Going through the raw bytes checks the layout independently of the member name: 4 bytes for
  // param1 and 5 each for text1 and text2 put text3 at 14.
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 14, "C");  // text3 at offset 14
  EXPECT_STREQ(r.text4, "D");
  EXPECT_EQ(r.number1, 7);
  EXPECT_EQ(r.number2, 8);
  EXPECT_STREQ(r.text5, "e");
  EXPECT_STREQ(r.text6, "f");
  EXPECT_STREQ(r.text7, "g");
  EXPECT_STREQ(r.text8, "h");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(ServerReaders, UsbTextsAreCutToTheirFields) {
  // Each text is two characters too long for its field. Six letters are cut to four and five to
  // three, with one byte kept for the terminator, and the numbers in between stay 7 and 8.
  answer("?usbAAAAAA;CCCCCC;BBBBBB;DDDDDD;7;8;eeeee;fffff;ggggg;hhhhh;");
  MarkedRecord<UsbSettings> marked;
  const UsbSettings& r = marked.record;
  ASSERT_EQ(readUsb(device(), marked.record), 1);
  EXPECT_STREQ(r.text1, "AAAA");
  EXPECT_STREQ(r.text2, "BBBB");
  EXPECT_STREQ(r.text3, "CCCC");
  EXPECT_STREQ(r.text4, "DDDD");
  EXPECT_EQ(r.number1, 7);
  EXPECT_EQ(r.number2, 8);
  EXPECT_STREQ(r.text5, "eee");
  EXPECT_STREQ(r.text6, "fff");
  EXPECT_STREQ(r.text7, "ggg");
  EXPECT_STREQ(r.text8, "hhh");
  EXPECT_TRUE(marked.nothingWrittenBehind());
}

TEST_F(ServerReaders, NoAnswerOrWrongTagLeavesTheRecord) {
  MarkedRecord<ServerAddress> server;
  EXPECT_EQ(readServer(device(), server.record), 0);
  // "@SERW" is the tag of the set command, and the reader accepts only "?SERW". The same record
  // goes through both failing reads, so the check below covers the silent printer and the wrong
  // tag together.
  answer("@SERW1;x\r");
  EXPECT_EQ(readServer(device(), server.record), 0);
  EXPECT_TRUE(server.recordUntouched());

  MarkedRecord<UsbSettings> usb;
  answer("@usbA;B");
  EXPECT_EQ(readUsb(device(), usb.record), 0);
  EXPECT_TRUE(usb.recordUntouched());
}

// --- Through tavo_ioctrl ---------------------------------------------------------

class ServerCodes : public PrinterTest {};

TEST_F(ServerCodes, QueryThenReadAServer) {
  // One record serves both steps: its number selects the entry in the query, and the read then
  // fills in the address.
  ServerAddress r{};
  r.serverNumber = 1;
  transport->answerNextWrite(answerFrame("?SERW1;host:1\r"));
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_REQUEST, &r, 0, 0), 0);
  ASSERT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_READ, &r, 0, 0), 0);
  EXPECT_STREQ(r.serverAddress, "host:1");
  EXPECT_EQ(writes(), std::vector<std::string>{checksummed("?SERW1/")});
}

TEST_F(ServerCodes, SetCodesAndTheUsbQuery) {
  ServerAddress server{};
  server.serverNumber = 2;
  UsbSettings usb{};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_SET, &server, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_SET, &usb, 0, 0), 0);
  // The USB query has no parameters, so a null record is accepted. None of these three calls waits
  // for an answer; nothing has been served yet.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_REQUEST, nullptr, 0, 0), 0);
  // The extra parentheses keep the commas in the list from being taken as separate macro
  // arguments.
  EXPECT_EQ(writes(), (std::vector<std::string>{checksummed("@SERW\r2/"),
                                                checksummed("0@usb\r\r\r\r0/0/////"),
                                                unchecksummed("?usb")}));
  transport->serve(answerFrame("?usbA;C;B;D;1;2;e;f;g;h;"));
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_READ, &usb, 0, 0), 0);
  EXPECT_STREQ(usb.text3, "C");
}

TEST_F(ServerCodes, ReadersFailWithoutAnAnswer) {
  ServerAddress server{};
  UsbSettings usb{};
  // A reader's 0 for "no answer" comes out of tavo_ioctrl as -1, since 0 means success there.
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_SERVER_READ, &server, 0, 0), -1);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_USB_READ, &usb, 0, 0), -1);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
