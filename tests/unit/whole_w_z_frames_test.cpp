// The three "$w" variants and the "$z" frame, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/sales/w_z_frames.h"
#include "tests/unit/printer_fixture.h"
#include "tests/unit/sales_test_support.h"

namespace tavo {
namespace testing {
namespace {

// Each case names a setter that changes only a few fields, so the other numbers in the expected
// bytes are 0. The frame is a fixed 0, then param1, w0Param3, w0Param4 and w0Param5, an optional
// w0Param6, "$w", the optional text and a closing \r that is there even without text.
TEST(WholeWFrame0, Frames) {
  expectFrames<WRecord>(sendWFrame0, {
                                         {"all zero", [](WRecord&) {}, "0;0;0;0;0;$w\r"},
                                         {"text not sent unless w0Param5 is 1",
                                          [](WRecord& r) {
                                            // The 200 lands second, after the fixed 0, and 3 and 4
                                            // follow it. w0Text is filled while w0Param5 stays 0,
                                            // so nothing may stand between "$w" and \r.
                                            r.param1 = 200;
                                            r.w0Param3 = 3;
                                            r.w0Param4 = 4;
                                            setText(r.w0Text, "ignored");
                                          },
                                          "0;200;3;4;0;$w\r"},
                                         {"w0Param5 2 sends no text",
                                          [](WRecord& r) {
                                            // 2 shows that the text depends on w0Param5 being
                                            // exactly 1, not just on it being other than 0. The 2
                                            // itself is still sent as the fifth number.
                                            r.w0Param5 = 2;
                                            setText(r.w0Text, "ignored");
                                          },
                                          "0;0;0;0;2;$w\r"},
                                         {"w0Param5 1 sends the text byte for byte",
                                          [](WRecord& r) {
                                            r.w0Param5 = 1;
                                            // The literal is split before the d because d is a hex
                                            // digit: written in one piece, \xF3d would be read as
                                            // a single escape. The expected bytes are split for
                                            // the same reason, and they equal the input, unlike
                                            // the lines of sendWFrame1.
                                            setText(r.w0Text,
                                                    "\xA3\xF3"
                                                    "d\x9F \xB3\xB9");
                                          },
                                          "0;0;0;0;1;$w\xA3\xF3"
                                          "d\x9F \xB3\xB9\r"},
                                         {"w0Param6 sent when not 0",
                                          [](WRecord& r) { r.w0Param6 = -7; }, "0;0;0;0;0;-7$w\r"},
                                         {"text without terminator stays in its field",
                                          [](WRecord& r) {
                                            // Without the 1 the text would not be sent at all, and
                                            // the case would show nothing about where reading
                                            // stops.
                                            r.w0Param5 = 1;
                                            // Exactly 100 t's are expected, the whole field. A
                                            // sender that looked for a terminator past the end of
                                            // the field would add further bytes before the \r.
                                            fillWithoutTerminator(r.w0Text, 't');
                                            r.w0Param6 = 0;
                                          },
                                          "0;0;0;0;1;$w" + repeated('t', 100) + "\r"},
                                         // Fields of the other variants are not read.
                                         {"other variants' fields",
                                          [](WRecord& r) {
                                            // Filling fields of both other variants must leave the
                                            // same bytes as the all-zero case.
                                            r.w1Param2 = 9;
                                            setText(r.w1Lines[0], "x");
                                            r.w2Option = 1;
                                            r.w2Trailer = 5;
                                          },
                                          "0;0;0;0;0;$w\r"},
                                     });
}

// Seven numbers come first: param1, w1Param2 and the five w1Params. After "$w" comes each line
// that is not empty, with its own \r, so a record without lines ends right at "$w".
TEST(WholeWFrame1, Frames) {
  expectFrames<WRecord>(sendWFrame1, {
                                         {"all zero", [](WRecord&) {}, "0;0;0;0;0;0;0$w"},
                                         {"parameters in order",
                                          [](WRecord& r) {
                                            r.param1 = 200;
                                            r.w1Param2 = -2;
                                            // Gives 3, 4, 5, 6, 7, so that two swapped parameters
                                            // would show up in the expected bytes.
                                            for (int i = 0; i < 5; ++i) r.w1Params[i] = 3 + i;
                                          },
                                          "200;-2;3;4;5;6;7$w"},
                                         {"only the third line filled sends one line",
                                          [](WRecord& r) { setText(r.w1Lines[2], "third"); },
                                          "0;0;0;0;0;0;0$wthird\r"},
                                         {"empty lines are left out, the others keep their order",
                                          [](WRecord& r) {
                                            setText(r.w1Lines[1], "b");
                                            setText(r.w1Lines[7], "h");
                                            setText(r.w1Lines[4], "e");
                                          },
                                          "0;0;0;0;0;0;0$wb\re\rh\r"},
                                         {"lines as printer text",
                                          [](WRecord& r) {
                                            // Here the bytes change on the way: A3 becomes 9C, F3
                                            // becomes A2 and 9F becomes A6, while d stays.
                                            // sendWFrame0 passes the same input through unchanged.
                                            setText(r.w1Lines[0],
                                                    "\xA3\xF3"
                                                    "d\x9F");
                                          },
                                          "0;0;0;0;0;0;0$w\x9C\xA2"
                                          "d\xA6\r"},
                                         {"lines without terminators stay in their fields",
                                          [](WRecord& r) { fillWithoutTerminator(r.w1Lines, 'w'); },
                                          "0;0;0;0;0;0;0$w" +
                                              [] {
                                                // The lambda is called on the spot to build the
                                                // expected tail: eight lines of 65 w's, each with
                                                // its \r, which makes 528 bytes.
                                                std::string lines;
                                                for (int i = 0; i < 8; ++i)
                                                  lines += repeated('w', 65) + "\r";
                                                return lines;
                                              }()},
                                     });
}

// The frame is a fixed 1, then param1, w2Param3 and w2LineCount. After "$w" comes w2FirstLine if
// it is not empty, then as many of the three w2Lines as the count asks for, each closed by \r.
TEST(WholeWFrame2, Frames) {
  expectFrames<WRecord>(sendWFrame2,
                        {
                            {"all zero", [](WRecord&) {}, "1;0;0;0$w"},
                            {"self-test end", [](WRecord& r) { r.param1 = 200; }, "1;200;0;0$w"},
                            {"option and trailer end the frame with ;9 after the lines",
                             [](WRecord& r) {
                               // The option becomes a fifth number before "$w", and the trailer
                               // goes behind the \r of the last line. w2FirstLine is empty here,
                               // so L1 follows "$w" directly.
                               r.w2Option = 5;
                               r.w2Trailer = 9;
                               r.w2LineCount = 1;
                               setText(r.w2Lines[0], "L1");
                             },
                             "1;0;0;1;5$wL1\r;9"},
                            {"first line when not empty, then the counted lines",
                             [](WRecord& r) {
                               r.param1 = 2;
                               r.w2Param3 = 3;
                               // The count covers w2Lines only: 2 sends a and b but not c, and the
                               // first line goes out in addition to them.
                               r.w2LineCount = 2;
                               setText(r.w2FirstLine, "first");
                               setText(r.w2Lines[0], "a");
                               setText(r.w2Lines[1], "b");
                               setText(r.w2Lines[2], "c");
                             },
                             "1;2;3;2$wfirst\ra\rb\r"},
                            {"count above three sends three lines and the count as given",
                             [](WRecord& r) {
                               // The number in the frame stays 5 although three lines follow.
                               // Counted lines are sent even when empty, so the first two appear
                               // as bare \r, whereas sendWFrame1 would drop them.
                               r.w2LineCount = 5;
                               setText(r.w2Lines[2], "c");
                             },
                             "1;0;0;5$w\r\rc\r"},
                            {"negative count sends no line",
                             [](WRecord& r) {
                               // The -1 is written as given, and the filled first line is held
                               // back.
                               r.w2LineCount = -1;
                               setText(r.w2Lines[0], "a");
                             },
                             "1;0;0;-1$w"},
                            {"texts without terminators stay in their fields",
                             [](WRecord& r) {
                               r.w2LineCount = 3;
                               // Each line must stop at 65 bytes and the first line at 17,
                               // although no terminator ends them.
                               fillWithoutTerminator(r.w2Lines, 'l');
                               fillWithoutTerminator(r.w2FirstLine, 'f');
                             },
                             "1;0;0;3$w" + repeated('f', 17) + "\r" + repeated('l', 65) + "\r" +
                                 repeated('l', 65) + "\r" + repeated('l', 65) + "\r"},
                        });
}

// The frame is a fixed 28 and zValue with its sign. No \r follows "$z".
TEST(WholeZFrame, Frames) {
  expectFrames<ZRecord>(sendZFrame, {
                                        {"zValue 3", [](ZRecord& r) { r.zValue = 3; }, "28;3$z"},
                                        {"negative", [](ZRecord& r) { r.zValue = -1; }, "28;-1$z"},
                                    });
}

// Calls the senders directly, where a missing transport gives 0. Through tavo_ioctrl the same
// situation gives -1, as FailWithoutATransport expects.
TEST(WholeWZFrames, NothingIsWrittenWithoutATransport) {
  OnlineFDev device(0);
  WRecord w{};
  ZRecord z{};
  EXPECT_EQ(sendWFrame0(device, w), 0);
  EXPECT_EQ(sendWFrame1(device, w), 0);
  EXPECT_EQ(sendWFrame2(device, w), 0);
  EXPECT_EQ(sendZFrame(device, z), 0);
}

class WholeWZCodes : public PrinterTest {};

// One record goes through the three W codes, and the place of the 200 tells the variants apart:
// second in frames 0 and 2, first in frame 1.
TEST_F(WholeWZCodes, EachCodeSendsItsVariant) {
  WRecord w{};
  w.param1 = 200;
  ZRecord z{3};
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_W_FRAME0, &w, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_W_FRAME1, &w, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_W_FRAME2, &w, 0, 0), 0);
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_Z_FRAME, &z, 0, 0), 0);
  // The whole list is compared, so an extra write, a missing one or a changed order fails too.
  // Frames sent through tavo_ioctrl carry a checksum, which the expected strings in the tests
  // above do not have.
  EXPECT_EQ(writes(), (std::vector<std::string>{
                          checksummed("0;200;0;0;0;$w\r"), checksummed("200;0;0;0;0;0;0$w"),
                          checksummed("1;200;0;0$w"), checksummed("28;3$z")}));
}

TEST_F(WholeWZCodes, FailWithoutATransport) {
  theDevice->detachTransport();
  WRecord w{};
  ZRecord z{};
  for (int32_t code : {TAVO_CODE_W_FRAME0, TAVO_CODE_W_FRAME1, TAVO_CODE_W_FRAME2}) {
    // The loop shares one expectation, so the code is added to the message to show which of the
    // three failed.
    EXPECT_EQ(tavo_ioctrl(code, &w, 0, 0), -1) << code;
  }
  EXPECT_EQ(tavo_ioctrl(TAVO_CODE_Z_FRAME, &z, 0, 0), -1);
}

}  // namespace
}  // namespace testing
}  // namespace tavo
