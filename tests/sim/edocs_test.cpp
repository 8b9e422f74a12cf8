// The printer's electronic functions, fed to the model directly: the
// e-parameter sets, the certificate, EMF and EPNG settings, the electronic
// copies of its receipts and invoices with "!e", "?EDB" and "!EDB", the
// readout selectors of "$o", and their control commands.

#include <gtest/gtest.h>

#include "core/charset.h"
#include "core/control.h"
#include "core/printer_errors.h"
#include "model_fixture.h"

namespace tavo_sim {
namespace {

// Frames the expected content with ESC P and ESC backslash, without a checksum, so answers can be
// compared whole.
std::string answerFrame(const std::string& content) { return "\x1bP" + content + "\x1b\\"; }

// Joins the three views these tests compare: frames sent to the printer, lines on its paper roll,
// and the control channel. All work on one model, so a step made through one can be checked
// through another.
class EDocTest : public ModelTest {
 protected:
  // Drops everything but the text of the result, so a refused control command is recognised by its
  // leading "error".
  std::string run(const std::string& line) { return control.execute(line).text; }

  // The copy's text as the printer keeps it: the printed lines in its
  // character set, each ended by LF.
  static std::string copyOf(const std::vector<std::string>& paperLines) {
    // Each line is converted by itself and the LF is added after the last one too, so the size of
    // the result can be compared with the length the printer reports.
    std::string text;
    for (const std::string& line : paperLines) text += utf8ToPrinterText(line) + "\n";
    return text;
  }

  // A receipt of one item line, its paper lines.
  std::vector<std::string> printReceipt(const std::string& amount = "7") {
    // The mark comes before the opening, because the copy holds the whole receipt with its header.
    // The amount is both the item's price and the total, so the closing fits.
    const std::size_t before = mark();
    openReceipt();
    sell("A", amount);
    closeReceipt(amount);
    return paperSince(before);
  }

  // Built on the fixture's own model, faults and paper, so what frames have done is visible to
  // run(), and a date or size set there acts on the frames that follow.
  ControlInterpreter control{model, faults, paper};
};

// --- E-parameters ---------------------------------------------------------------

TEST_F(EDocTest, AFreshPrinterAnswersEverySet) {
  // Each answer starts with the number of its set. Places a frame can write begin as 0, and the
  // others show fixed numbers such as 100 to 103 in set 1.
  EXPECT_EQ(command("0;?EPAR\r"), answerFrame("0?EPAR\r0/0/0/\r"));
  EXPECT_EQ(command("1;?EPAR\r"), answerFrame("1?EPAR\r0/0/0/\r100/101/102/103/"));
  EXPECT_EQ(command("2;?EPAR\r"), answerFrame("2?EPAR\r0/0/0/\r0/0/0/0/205/206/207/208/209/"));
  EXPECT_EQ(command("3;?EPAR\r"), answerFrame("3?EPAR\r0/0/0/\r0/0/0/0/305/306/307/308/309/0/"));
}

TEST_F(EDocTest, EachSetKeepsWhatItsFrameWrites) {
  // Without a parameter the frame writes set 0. The first text ends at CR, so it may hold both ';'
  // and '/'.
  ASSERT_EQ(refusalOf("@EPARhttps://e.example.pl/a;b\r1/-2/3/klucz\r"), 0);
  ASSERT_EQ(refusalOf("2;@EPARdwa\r4/5/6/k2\r10/11/12/13/"), 0);
  ASSERT_EQ(refusalOf("3;@EPARtrzy\r7/8/9/k3\r20/21/22/23/24/"), 0);
  // Set 1 takes its places empty, and the answer then shows them as zeros.
  ASSERT_EQ(refusalOf("1;@EPARjeden\r///\r"), 0);
  EXPECT_EQ(command("0;?EPAR\r"), answerFrame("0?EPARhttps://e.example.pl/a;b\r1/-2/3/klucz\r"));
  EXPECT_EQ(command("1;?EPAR\r"), answerFrame("1?EPARjeden\r0/0/0/\r100/101/102/103/"));
  EXPECT_EQ(command("2;?EPAR\r"),
            answerFrame("2?EPARdwa\r4/5/6/k2\r10/11/12/13/205/206/207/208/209/"));
  // Set 3 gives its fifth value last.
  EXPECT_EQ(command("3;?EPAR\r"),
            answerFrame("3?EPARtrzy\r7/8/9/k3\r20/21/22/23/305/306/307/308/309/24/"));
  // The texts are kept byte for byte.
  ASSERT_EQ(refusalOf("0;@EPAR\xA3\xF3"
                      "d\x9F\r0/0/0/\r"),
            0);
  // A query without a parameter reads set 0, just as the setting without one writes it.
  EXPECT_EQ(command("?EPAR\r"), answerFrame("0?EPAR\xA3\xF3"
                                            "d\x9F\r0/0/0/\r"));
}

TEST_F(EDocTest, EParamFramesItCouldNotGiveBackAreRefused) {
  struct Case {
    const char* frame;
    int error;
  };
  // The accepted frames give the measure: four values after the last CR for set 2, five for set 3.
  // The number 3000000000 is above 2147483647, the largest signed 32-bit value.
  const Case cases[] = {
      {"4;@EPARt\r1/2/3/u\r", errors::kParameter},           // set 4 does not exist
      {"-1;@EPARt\r1/2/3/u\r", errors::kParameter},          // nor does set -1
      {"1;2;@EPARt\r1/2/3/u\r", errors::kParameterCount},    // two parameters
      {"2;@EPARt\r1/2/3/u\r10/11/12/", errors::kParameter},  // set 2 writes four values
      {"3;@EPARt\r1/2/3/u\r10/11/12/13/", errors::kParameter},
      {"1;@EPARt\r1/2/3/u\r", errors::kParameter},         // set 1 sends empty places
      {"@EPARt\r1/2/3/u;v\r", errors::kParameter},         // text2 read as one field
      {"@EPARt\\\r1/2/3/u\r", errors::kParameter},         // '\' would end the answer
      {"@EPARt\r1/2/x/u\r", errors::kParameter},           // not a number
      {"@EPARt\r1/2/3000000000/u\r", errors::kParameter},  // beyond 32 bits
      {"@EPARt\r1/2/3\r", errors::kParameter},             // text2 missing
  };
  for (const Case& c : cases) EXPECT_EQ(refusalOf(c.frame), c.error) << c.frame;
  // Length limits apply to both texts: 201 characters are too many for the first and 65 for the
  // second.
  EXPECT_EQ(refusalOf("@EPAR" + std::string(201, 'x') + "\r1/2/3/u\r"), errors::kParameter);
  EXPECT_EQ(refusalOf("@EPARt\r1/2/3/" + std::string(65, 'u') + "\r"), errors::kParameter);
  // Several refused frames were aimed at set 0 and were right up to a late field. Its defaults
  // show that a frame is stored whole or not at all.
  EXPECT_EQ(command("0;?EPAR\r"), answerFrame("0?EPAR\r0/0/0/\r")) << "nothing was kept";
  EXPECT_EQ(command("4;?EPAR\r"), "");
  EXPECT_EQ(send(sim_test::frame("0;?EPAR\r")), "") << "the query carries its checksum";
}

// --- Certificate, EMF, EPNG and the "$z" text ---------------------------------

TEST_F(EDocTest, EmfSettingsByTheirFlags) {
  // The two flags say which values are sent. The place for value1 is there only when its flag is
  // 1, but the place for value2 is always there, empty if its flag is 0. So "1;0" ends in "7//",
  // "0;1" in "8/" and "0;0" in a bare "/". The text is replaced whatever the flags.
  ASSERT_EQ(refusalOf("1;1;@EMFadres@example.pl\r5/6/"), 0);
  EXPECT_EQ(command("?EMF"), answerFrame("?EMFadres@example.pl\r5/6/"));
  ASSERT_EQ(refusalOf("1;0;@EMFnowy\r7//"), 0);
  EXPECT_EQ(command("?EMF"), answerFrame("?EMFnowy\r7/6/")) << "value2 stays";
  ASSERT_EQ(refusalOf("0;1;@EMF\xB3\r8/"), 0);
  EXPECT_EQ(command("?EMF"), answerFrame("?EMF\xB3\r7/8/")) << "value1 stays, text unchanged";
  ASSERT_EQ(refusalOf("0;0;@EMFsam\r/"), 0);
  EXPECT_EQ(command("?EMF"), answerFrame("?EMFsam\r7/8/"));

  // The first four frames lack a separator or carry too few values for their flags, the fifth has
  // no number, and the last has a backslash, which would end the answer early.
  for (const char* wrong : {"1;0;@EMFt\r7/", "0;0;@EMFt\r", "1;1;@EMFt\r7/", "0;@EMFt\r/",
                            "0;1;@EMFt\rx/", "0;0;@EMFt\\\r/"}) {
    EXPECT_EQ(refusalOf(wrong), errors::kParameter) << wrong;
  }
  EXPECT_EQ(refusalOf("0;0;@EMF" + std::string(201, 'a') + "\r/"), errors::kParameter);
  // The settings are still those from before the refused frames, so none of them stored its text
  // or a value.
  EXPECT_EQ(command("?EMF"), answerFrame("?EMFsam\r7/8/"));
}

TEST_F(EDocTest, EpngSettings) {
  EXPECT_EQ(command("?EPNG"), answerFrame("?EPNG0/0/0/"));
  // The three numbers may be negative and come back with their signs. Two numbers are too few.
  ASSERT_EQ(refusalOf("@EPNG1/-20/300/"), 0);
  EXPECT_EQ(command("?EPNG"), answerFrame("?EPNG1/-20/300/"));
  EXPECT_EQ(refusalOf("@EPNG1/2/"), errors::kParameter);
}

// After three numbers, all up to CR is the certificate's text, so ';' and '/' inside it do not
// split it. An empty text is accepted as well and counts as a frame of length 0.
TEST_F(EDocTest, CertificateFramesAreKept) {
  EXPECT_EQ(run("certs"), "received=0");
  ASSERT_EQ(refusalOf("@CERT1/2/3/MIIB;x/y\xB3\r"), 0);
  ASSERT_EQ(refusalOf("@CERT1/3/3/\r"), 0);
  EXPECT_EQ(run("certs"), "received=2 last=1/3/3 length=0");
  const CertificateFrame& first = model.state().electronic.certificates.front();
  EXPECT_EQ(first.text, "MIIB;x/y\xB3");
  EXPECT_EQ(refusalOf("@CERT1/2/MIIB\r"), errors::kParameter);
  EXPECT_EQ(refusalOf("@CERT1/2/3/MIIB"), errors::kParameter) << "no CR";
}

// The text is sent in the printer's own character set and noted on the roll in UTF-8, with the
// parameters in front of it.
TEST_F(EDocTest, TheZTextOfSelector100IsNotedOnTheRoll) {
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("100;1$z\x9C\xA2"
                      "d\xA6\r"),
            0);
  EXPECT_EQ(paperSince(before), std::vector<std::string>{"[$z 100;1] Łódź"});
  EXPECT_EQ(refusalOf("28;1$z"), 0) << "other selectors are taken as before";
  // This "$z" frame has no checksum and is still taken without an answer or an error.
  EXPECT_EQ(send(sim_test::frame("28;5$z")), "");
  EXPECT_EQ(refusal(), 0);
}

// --- Electronic documents ------------------------------------------------------

TEST_F(EDocTest, EveryReceiptLeavesACopyOfWhatItPrinted) {
  // "!e" takes the kind, the number, the offset and the length, where length 0 asks for the rest.
  // The answer gives the status, offset, length sent, full length and number of lines before the
  // text. Here the whole copy fits, so the status is 0 and both lengths are equal.
  const std::vector<std::string> printed = printReceipt("7");
  const std::string text = copyOf(printed);
  ASSERT_NE(text.find("PARAGON FISKALNY\n"), std::string::npos);
  EXPECT_EQ(command("!e1/1/0/0/"),
            answerFrame("!e0;0;" + std::to_string(text.size()) + ";" + std::to_string(text.size()) +
                        ";" + std::to_string(printed.size()) + ";1;" + text + "\r"));
  EXPECT_EQ(enq() & 0x0F, 0x05) << "a query leaves the last command as it was";
}

// Łódź and GOTÓWKA must appear in the copy as the printer's single bytes and not as UTF-8,
// although one came in a frame and the other is the printer's own wording.
TEST_F(EDocTest, TheCopyIsInThePrintersCharacterSet) {
  openReceipt();
  ASSERT_EQ(refusalOf("1;0;0^l\x9C\xA2"
                      "d\xA6\r1\rA/7/7/"),
            0);
  ASSERT_EQ(refusalOf("0;0;0;0;0;0$e\r10/7/0/"), 0);  // cash handed over: GOTÓWKA, RESZTA
  const std::string& text = model.state().electronic.documents.back().text;
  EXPECT_NE(text.find("\n\x9C\xA2"
                      "d\xA6\n"),
            std::string::npos);
  EXPECT_NE(text.find("\nGOT\xA3WKA "), std::string::npos);
}

// A receipt, an invoice and a receipt again: in the journal they are 1, 2 and 3, but the second
// receipt is number 2 of its kind and the invoice number 1.
TEST_F(EDocTest, InvoicesAreNumberedApartFromReceipts) {
  printReceipt("7");
  const std::size_t before = mark();
  ASSERT_EQ(refusalOf("1;1;1;0;0;0;0;0;0;0;0$hFV/1/2024\rFirma\r\r\r\r\r\r\r\r"), 0);
  sell("B", "100");
  ASSERT_EQ(refusalOf("0;0;0;0;0;1;0;0;0$e\r\r\r\r0/100/0/"), 0);
  const std::string invoice = copyOf(paperSince(before));
  printReceipt("3");

  const std::string answer = command("!e2/1/0/0/");
  // The CR right after the copy shows that the text ends where the invoice's paper lines end, with
  // nothing of the next receipt added.
  ASSERT_NE(answer.find(invoice + "\r"), std::string::npos) << answer;
  // The 2 in this answer is the status for "not found" and not the kind that was asked for.
  EXPECT_EQ(command("!e2/2/0/0/"), answerFrame("!e2"));
  EXPECT_NE(command("!e1/2/0/0/").find("3.00"), std::string::npos);
  EXPECT_EQ(run("edocs"), "documents=3 receipts=2 invoices=1 confirmed=0 next-size=off");
  EXPECT_EQ(run("edoc invoice 1").substr(0, 10), "journal=2 ");
}

TEST_F(EDocTest, PiecesOfADocument) {
  const std::vector<std::string> printed = printReceipt();
  const std::string text = copyOf(printed);
  const std::string totals = std::to_string(text.size()) + ";" + std::to_string(printed.size());
  // Ten bytes from offset 5 leave more to read, so the status is 1. The totals still describe the
  // whole copy, which lets a reader work out what remains.
  EXPECT_EQ(command("!e1/1/5/10/"),
            answerFrame("!e1;5;10;" + totals + ";1;" + text.substr(5, 10) + "\r"));
  const std::string from = std::to_string(text.size() - 4);
  // Ten bytes are asked for but four are left, so the length in the answer is 4 and the status 0.
  EXPECT_EQ(command("!e1/1/" + from + "/10/"), answerFrame("!e0;" + from + ";4;" + totals + ";1;" +
                                                           text.substr(text.size() - 4) + "\r"));
  EXPECT_EQ(command("!e1/1/" + std::to_string(text.size()) + "/0/"), answerFrame("!e2"))
      << "nothing from the end";
  EXPECT_EQ(command("!e1/1/-1/0/"), answerFrame("!e2"));
  EXPECT_EQ(command("!e3/1/0/0/"), answerFrame("!e2")) << "no such kind";
  // A wrong number of fields is a faulty frame: it gets no answer and an error is recorded. An
  // offset, kind or number that does not exist gets an answer with status 2.
  EXPECT_EQ(command("!e1/1/0/"), "") << "three numbers";
  EXPECT_EQ(refusal(), errors::kParameter);
}

// A copy longer than an answer carries comes in pieces: status 1 while
// more follows, 0 with the last one.
TEST_F(EDocTest, ALongCopyMadeThroughTheControlChannel) {
  // The size must be set before the receipt is printed, because it applies to the next copy made.
  ASSERT_EQ(run("edoc-size 300000"), "ok");
  const std::string own = copyOf(printReceipt());
  const std::string text = model.state().electronic.documents.back().text;
  ASSERT_EQ(text.size(), 300000u);
  EXPECT_EQ(text.substr(0, own.size()), own);
  // Signature lines of 40 characters follow the receipt's own lines.
  EXPECT_EQ(text.substr(own.size(), 14), "PODPIS 000001 ");
  EXPECT_EQ(text[own.size() + 40], '\n');
  EXPECT_EQ(text.substr(own.size() + 41, 14), "PODPIS 000002 ");
  // A line is 14 characters of label and number and 26 more. With its LF it takes 41, so the
  // second line's 26 start at 41 + 14 = 55. They must differ, or swapped pieces could go
  // unnoticed.
  EXPECT_NE(text.substr(own.size() + 14, 26), text.substr(own.size() + 55, 26));
  // A backslash could end the answer frame early, and a CR would look like the end of the text, so
  // the filling may hold neither.
  EXPECT_EQ(text.find('\\'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);

  const std::string lines = std::to_string(model.state().electronic.documents.back().lines);
  // Length 0 asks for everything, but one answer carries at most 262143 bytes of the copy. Status
  // 1 tells the reader to go on from that offset.
  EXPECT_EQ(command("!e1/1/0/0/"),
            answerFrame("!e1;0;262143;300000;" + lines + ";1;" + text.substr(0, 262143) + "\r"));
  const std::string rest = command("!e1/1/262143/0/");
  // 300000 - 262143 = 37857 bytes remain. The first 22 characters reach into the full length, and
  // the check after it counts back over those bytes and the three that close the answer.
  EXPECT_EQ(rest.substr(0, 22), "\x1bP!e0;262143;37857;300");
  EXPECT_EQ(rest.substr(rest.size() - 37857 - 3), text.substr(262143) + "\r\x1b\\");
  EXPECT_EQ(run("edocs"), "documents=1 receipts=1 invoices=0 confirmed=0 next-size=off")
      << "the size was for one document";
  printReceipt();
  EXPECT_LT(model.state().electronic.documents.back().text.size(), 1000u);
}

// The copy is not simply what the roll received: a cancelled receipt leaves none and uses up no
// number, and the "!!" note of a refused line is on the paper but not in the copy.
TEST_F(EDocTest, CancelledDocumentsAndRefusalsLeaveNoTrace) {
  openReceipt();
  sell("A", "5");
  command("0$e");
  EXPECT_TRUE(model.state().electronic.documents.empty());
  openReceipt();
  EXPECT_EQ(refusalOf("1;0;0^l\r1\rA/7/7/"), errors::kItemName);  // printed as a note
  sell("A", "7");
  closeReceipt("7");
  ASSERT_EQ(model.state().electronic.documents.size(), 1u);
  EXPECT_EQ(model.state().electronic.documents[0].text.find("!!"), std::string::npos);
  EXPECT_EQ(model.state().electronic.documents[0].number, 1) << "numbered like the receipt";
}

// Kind 0 gives the first and last journal number and how many copies are unconfirmed. Kind 1 finds
// a journal number by document kind and number, and kind 2 goes the other way. Their answers start
// with a status, 0 when found, which kind 0 leaves out.
TEST_F(EDocTest, EdbAnswersTheThreeKinds) {
  EXPECT_EQ(command("0?EDB0/0/"), answerFrame("?EDB0;0;0"));
  const std::vector<std::string> printed = printReceipt();
  const std::string text = copyOf(printed);
  printReceipt();
  EXPECT_EQ(command("0?EDB0/0/"), answerFrame("?EDB1;2;2"));
  // The size and lines of the first receipt serve for the second one because both sell the same
  // item for the same amount and so print equally long text.
  EXPECT_EQ(command("1?EDB1/2/"), answerFrame("0?EDB2;" + std::to_string(text.size()) + ";" +
                                              std::to_string(printed.size())));
  EXPECT_EQ(command("2?EDB1/0/"), answerFrame("0?EDB1;1;" + std::to_string(text.size())));
  EXPECT_EQ(command("1?EDB1/3/"), answerFrame("3?EDB")) << "no such document";
  EXPECT_EQ(command("1?EDB2/1/"), answerFrame("3?EDB"));
  EXPECT_EQ(command("2?EDB9/0/"), answerFrame("3?EDB"));
  EXPECT_EQ(command("7?EDB0/0/"), answerFrame("4?EDB")) << "a kind the printer does not know";
  EXPECT_EQ(command("?EDB0/0/"), "");

  // Confirms up to journal number 1, so one of the two copies remains unconfirmed. A number above
  // the last entry or below zero is refused.
  ASSERT_EQ(refusalOf("!EDB1/"), 0);
  EXPECT_EQ(command("0?EDB0/0/"), answerFrame("?EDB1;2;1"));
  EXPECT_EQ(refusalOf("!EDB3/"), errors::kParameter) << "beyond the journal";
  EXPECT_EQ(refusalOf("!EDB-1/"), errors::kParameter);
  EXPECT_EQ(run("edocs"), "documents=2 receipts=2 invoices=0 confirmed=1 next-size=off");
}

// --- "$o" readout -----------------------------------------------------------------

TEST_F(EDocTest, ReadoutSelectorsAnswerX) {
  // 5000000000 + 7 does not fit in 32 bits, so the answer also shows that the grand total is kept
  // in a wider type.
  ASSERT_EQ(run("set-totals 5000000000 7"), "ok");
  EXPECT_EQ(command("12;1$o"), answerFrame("1#X5000000007;0;0;TVS0000000001"));

  // Each day is closed by its report before the date moves on. This gives report 1 with 7.00 from
  // one receipt and report 2 with 3.00 + 2.00 from two.
  ASSERT_EQ(run("date 2024-05-17"), "ok");
  printReceipt("7");
  ASSERT_EQ(refusalOf("0#r"), 0);
  ASSERT_EQ(run("date 2024-05-18"), "ok");
  printReceipt("3");
  printReceipt("2");
  ASSERT_EQ(refusalOf("0#r"), 0);
  // Both days fall in the range: 700 + 500 = 1200 from two reports and three receipts, followed by
  // the first and last date found, not the dates asked for. The next query shows that two-digit
  // years are accepted.
  EXPECT_EQ(command("10$o2024-05-01\r2024-05-31\r"),
            answerFrame("1#X1200;2;3;2024-05-17..2024-05-18"));
  EXPECT_EQ(command("10$o24-05-18\r24-05-18\r"), answerFrame("1#X500;1;2;2024-05-18..2024-05-18"));
  EXPECT_EQ(command("10$o2024-06-01\r2024-06-30\r"), answerFrame("1#X0;0;0;"));
  // Selector 11 chooses by report number instead of date, so 1 to 1 gives the first day alone.
  EXPECT_EQ(command("11$o1/1/"), answerFrame("1#X700;1;1;2024-05-17..2024-05-17"));
  // The grand total has grown by the sales of both days: 5000000007 + 1200 = 5000001207.
  EXPECT_EQ(command("12;1$o"), answerFrame("1#X5000001207;3;0;TVS0000000001"));

  // 30 February has the form of a date but is none, so it gets the date error. The reversed range
  // 2 to 1 has an error of its own.
  EXPECT_EQ(command("10$o2024-02-30\r2024-05-31\r"), "");
  EXPECT_EQ(refusal(), errors::kDate);
  EXPECT_EQ(command("11$o2/1/"), "");
  EXPECT_EQ(refusal(), errors::kReportRange);
  EXPECT_EQ(command("12;1$ox"), "");
  EXPECT_EQ(refusal(), errors::kParameter);
  // The printout members of the family are noted as before.
  EXPECT_EQ(command("1$o5/20//"), "");
  EXPECT_EQ(refusal(), 0);
}

// A readout prints nothing and may be asked for during a receipt, while the printing members of
// the same family are refused there.
TEST_F(EDocTest, AReadoutAnswersWhileADocumentIsOpen) {
  openReceipt();
  EXPECT_EQ(command("12;1$o"), answerFrame("1#X0;0;0;TVS0000000001"));
  EXPECT_EQ(refusalOf("3$o"), errors::kForbiddenInThisMode);
}

// --- Control -----------------------------------------------------------------------

TEST_F(EDocTest, ControlCommandsOfTheCopies) {
  EXPECT_EQ(run("edoc receipt 1"), "error no such document");
  EXPECT_EQ(run("edoc receipt"), "error usage: edoc receipt|invoice NUMBER");
  EXPECT_EQ(run("edoc-text bill 1"), "error usage: edoc-text receipt|invoice NUMBER");
  // The two sizes lie just outside the range on either side: 0 and one above 4194304.
  EXPECT_EQ(run("edoc-size 0"), "error usage: edoc-size N|off (1 to 4194304)");
  EXPECT_EQ(run("edoc-size 4194305"), "error usage: edoc-size N|off (1 to 4194304)");
  ASSERT_EQ(run("edoc-size 5000"), "ok");
  // The size waits, visible in the list, until a document uses it or "off" takes it back. Without
  // the "off" below, the receipt after it would be filled up to 5000 bytes.
  EXPECT_EQ(run("edocs"), "documents=0 receipts=0 invoices=0 confirmed=0 next-size=5000");
  ASSERT_EQ(run("edoc-size off"), "ok");

  const std::vector<std::string> printed = printReceipt();
  const std::string text = copyOf(printed);
  EXPECT_EQ(run("edoc receipt 1"), "journal=1 length=" + std::to_string(text.size()) +
                                       " lines=" + std::to_string(printed.size()) + " day=1");
  // The control channel shows each LF as a backslash and an 'n', which keeps the whole copy on one
  // line. The letters stay in the printer's character set.
  std::string escaped;
  for (const std::string& line : printed) escaped += utf8ToPrinterText(line) + "\\n";
  EXPECT_EQ(run("edoc-text receipt 1"), escaped);

  // Resetting the state also empties the journal of copies and its counts.
  ASSERT_EQ(run("reset state"), "ok");
  EXPECT_EQ(run("edocs"), "documents=0 receipts=0 invoices=0 confirmed=0 next-size=off");
}

TEST(Utf8ToPrinterText, TakesThePaperRollsTextBack) {
  EXPECT_EQ(utf8ToPrinterText("Łódź GOTÓWKA"),
            "\x9C\xA2"
            "d\xA6 GOT\xA3WKA");
  // Polish letters take the printer's own codes, so ą becomes \x86. The euro sign and the dash
  // keep their Windows-1250 codes \x80 and \x96.
  EXPECT_EQ(utf8ToPrinterText("€ – ą"), "\x80 \x96 \x86");
  // One question mark stands for one character, not one byte: the four bytes of the emoji give a
  // single '?'.
  EXPECT_EQ(utf8ToPrinterText("Ā 😀 x"), "? ? x") << "outside Windows-1250";
  EXPECT_EQ(utf8ToPrinterText("a\xC5"), "a?") << "a cut sequence";
  // A lone continuation byte is replaced and reading goes on with the next character, so the 'z'
  // after it is kept.
  EXPECT_EQ(utf8ToPrinterText("\xB3z"), "?z") << "not UTF-8";
  // All nine Polish small letters must survive the way there and back, since copies and paper
  // lines are compared through this conversion.
  EXPECT_EQ(printerTextToUtf8(utf8ToPrinterText("zażółć gęślą jaźń")), "zażółć gęślą jaźń");
}

}  // namespace
}  // namespace tavo_sim
