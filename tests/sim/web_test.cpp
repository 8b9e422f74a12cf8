// The parts under the web view, fed directly: what the roll keeps of each
// line and document, what the printer keeps of each exchange, the live
// stream's batches and cursor, and the checks of a request's Host and
// Origin. The API itself is tested over HTTP (web/api_test.py) and in the
// browser (web/page_test.py).

#include <gtest/gtest.h>

#include "core/control.h"
#include "core/shared_printer.h"
#include "model_fixture.h"
#include "web/event_stream.h"
#include "web/request_guard.h"

namespace tavo_sim {
namespace {

// Drives a simulated printer with protocol frames and then inspects the roll, the exchange log and
// the event stream it feeds, with no network in between. The fixture's tests share one model,
// whose frames produce the numbered lines and exchanges that the assertions look up again. The
// stream test reads through the shared printer and passes the same cursor to successive calls, so
// its steps depend on their order. The cursor parser and the header checks need no printer and run
// on plain values, the header checks from tables of cases.
class WebPartsTest : public ModelTest {
 protected:
  // Stores a small picture under the given number with three frames, each of which must be
  // accepted. The ASSERT macros leave only this helper when they fail, so the calling test still
  // runs on.
  void uploadLogo(int id) {
    // 8 x 2 pixels: a dot at each end of the top row, the bottom row full.
    const std::string hex =
        "00080002"
        "7E"
        "00";
    // The size fields in the second frame count hex characters, not decoded bytes: 12 here, for 6
    // bytes. A clear bit is a dot, so 7E (01111110) marks both ends of the top row and 00 fills
    // the bottom one.
    ASSERT_EQ(refusalOf("1;^F0/0/0/0/0\r" + std::to_string(id) + "/"), 0);
    ASSERT_EQ(refusalOf("0;^F0/" + std::to_string(hex.size()) + "/0/" + std::to_string(hex.size()) +
                        "/" + hex + "\r" + std::to_string(id) + "/"),
              0);
    ASSERT_EQ(refusalOf("10;^F0/0/0/0/0\r" + std::to_string(id) + "/"), 0);
  }

  ControlInterpreter control{model, faults, paper};
  // Must stay declared after control: members are initialised in declaration order, and this one
  // is built from it.
  SharedPrinter printer{{model, faults, paper, control}};
};

TEST_F(WebPartsTest, EachPaperLineNamesItsFrameAndDocument) {
  // Taken before anything is sent, so it is the number that the opening frame's exchange will get.
  const std::uint64_t opening = model.exchanges().nextNumber();
  openReceipt();
  sell("A", "7");
  closeReceipt("7");
  const std::vector<PaperLine> lines = paper.linesAfter(0, 100);
  ASSERT_FALSE(lines.empty());
  // Line numbers start at 1 and run without gaps, which is why a count of printed lines also
  // serves as the newest line's number.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].number, i + 1);
  EXPECT_EQ(lines.front().frame, opening);
  const Exchange* openingExchange = model.exchanges().find(opening);
  ASSERT_NE(openingExchange, nullptr);
  EXPECT_EQ(openingExchange->firstLine, 1u);

  const std::vector<PaperDocument> documents = paper.documentsAfter(0, 10);
  ASSERT_EQ(documents.size(), 1u);
  const PaperDocument& receipt = documents[0];
  EXPECT_EQ(receipt.kind, "receipt");
  EXPECT_EQ(receipt.status, "closed");
  EXPECT_EQ(receipt.number, std::optional<std::int64_t>(1));
  // Totals are in hundredths: a price of 7 gives 700.
  EXPECT_EQ(receipt.total, std::optional<std::int64_t>(700));
  EXPECT_EQ(receipt.firstLine, 1u);
  EXPECT_EQ(receipt.lastLine, paper.linesPrinted());
  for (const PaperLine& line : lines) EXPECT_EQ(line.document, receipt.id);
}

// A refusal inside a receipt is a note of that document's time, no line of
// the document; a reset leaves the open document unfinished for good.
TEST_F(WebPartsTest, NotesAndResetsDoNotMakeDocumentLines) {
  openReceipt();
  ASSERT_NE(refusalOf("1;0;0^lChleb\r1\rX/1/1/"), 0);
  // The refusal's note takes the next number on the roll although it lies outside the receipt's
  // range of lines.
  const PaperLine* note = paper.line(paper.linesPrinted());
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->note);
  const PaperDocument* receipt = paper.document(paper.lastDocumentId());
  ASSERT_NE(receipt, nullptr);
  EXPECT_LT(receipt->lastLine, note->number);
  model.resetState();
  EXPECT_EQ(paper.document(receipt->id)->status, "reset");
}

TEST_F(WebPartsTest, ALogosRowsKeepThePictureAsItWasPrinted) {
  uploadLogo(3);
  openReceipt();
  // Asking for lines after this count makes the logo's first row element 0 below.
  const std::size_t before = paper.linesPrinted();
  ASSERT_EQ(refusalOf("1^c3\rLogo\r"), 0);
  uploadLogo(3);  // replaced in the printer's memory: the printed one stays
  const std::vector<PaperLine> lines = paper.linesAfter(before, 10);
  ASSERT_GE(lines.size(), 2u);
  const PaperLine& row = lines[0];
  ASSERT_TRUE(row.picture);
  EXPECT_EQ(row.pictureLine, before + 1);
  EXPECT_EQ(row.picture->graphicId, 3);
  EXPECT_EQ(row.picture->image.width, 8);
  EXPECT_EQ(row.picture->image.height, 2);
  // The explicit length 6 is needed because the bytes contain zeros, at which a plain C string
  // would end. Two bytes each of width and height come first, then one byte per row.
  EXPECT_EQ(row.picture->image.bytes, std::string("\x00\x08\x00\x02\x7e\x00", 6));
  EXPECT_FALSE(lines.back().picture) << "the text under the logo";
}

TEST_F(WebPartsTest, TheExchangeLogKeepsTheNewestWithCutBytesAndWholeSizes) {
  // With room for three, adding five leaves numbers 3, 4 and 5; numbering goes on when old entries
  // fall out.
  ExchangeLog log(3);
  for (int i = 0; i < 5; ++i) {
    Exchange exchange;
    // Only the fifth request exceeds the limit, by 10 bytes, so its kept size and its whole size
    // must differ.
    exchange.request = std::string(i == 4 ? ExchangeLog::kKeptBytes + 10 : 1, 'x');
    EXPECT_EQ(log.add(exchange), static_cast<std::uint64_t>(i + 1));
  }
  EXPECT_EQ(log.find(2), nullptr);
  ASSERT_NE(log.find(5), nullptr);
  EXPECT_EQ(log.find(5)->request.size(), ExchangeLog::kKeptBytes);
  EXPECT_EQ(log.find(5)->requestSize, ExchangeLog::kKeptBytes + 10);
  // The start number is exclusive: after 3 come 4 and 5.
  const std::vector<Exchange> after = log.after(3, 10);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].number, 4u);
}

TEST_F(WebPartsTest, TheStreamSendsEachThingOnceAndSaysWhenItIsBehind) {
  for (int i = 0; i < 30; ++i) send(sim_test::frame("0$dLine " + std::to_string(i)));
  StreamCursor cursor;
  bool caughtUp = false;
  // The call moves the cursor forward and sets caughtUp through references, so a second call with
  // the same cursor continues where this one stopped.
  const std::string first = printer.read(
      [&](const SharedPrinter::View& view) { return nextEvents(view, cursor, caughtUp); });
  EXPECT_TRUE(caughtUp);
  EXPECT_NE(first.find("event: paper\n"), std::string::npos);
  EXPECT_NE(first.find("event: state\n"), std::string::npos);
  EXPECT_EQ(cursor.paper, paper.linesPrinted());
  EXPECT_EQ(cursor.exchanges, model.exchanges().lastNumber());
  const std::string again = printer.read(
      [&](const SharedPrinter::View& view) { return nextEvents(view, cursor, caughtUp); });
  EXPECT_EQ(again, "") << "nothing new, nothing sent";

  for (int i = 0; i < 600; ++i) send(sim_test::frame("0$dMore " + std::to_string(i)));
  // The text is ignored here; only the cursor and the flag matter. One call stops at its batch
  // limit, leaving the cursor short of the roll's end for later calls to finish.
  printer.read([&](const SharedPrinter::View& view) { return nextEvents(view, cursor, caughtUp); });
  EXPECT_FALSE(caughtUp) << "600 lines are more than one batch";
  EXPECT_LT(cursor.paper, paper.linesPrinted());
}

TEST(StreamCursor, ReadsBackWhatItWrites) {
  StreamCursor cursor;
  cursor.paper = 12;
  cursor.documents = 3;
  cursor.exchanges = 40;
  const auto read = parseCursor(cursorText(cursor));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->paper, 12u);
  EXPECT_EQ(read->documents, 3u);
  EXPECT_EQ(read->exchanges, 40u);
  // Exactly three unsigned numbers are accepted: too few or too many parts, letters, a minus sign
  // and an empty part each fail.
  for (const char* wrong : {"", "1.2", "1.2.3.4", "a.b.c", "1.-2.3", "1..3"}) {
    EXPECT_FALSE(parseCursor(wrong)) << wrong;
  }
}

// --- The request checks ---------------------------------------------------

struct HostCase {
  const char* host;  // nullptr: no Host header
  bool taken;
};

class HostCheck : public testing::TestWithParam<HostCase> {};

TEST_P(HostCheck, TakesOnlyAnAddressOrLocalhostWithTheServersPort) {
  RequestOrigin request;
  // For nullptr the field keeps its default, so a missing header is tested apart from an empty
  // one.
  if (GetParam().host != nullptr) request.host = GetParam().host;
  // An empty refusal text means the host is accepted; otherwise the text is shown if the
  // expectation fails.
  EXPECT_EQ(hostRefusal(request, 8080).empty(), GetParam().taken) << hostRefusal(request, 8080);
}

// The port is required even after a bracketed IPv6 address, and letter case in localhost does not
// matter. Names that merely begin with an accepted host are refused, as are addresses with three
// parts or with a part above 255.
INSTANTIATE_TEST_SUITE_P(
    Hosts, HostCheck,
    testing::Values(HostCase{"127.0.0.1:8080", true}, HostCase{"localhost:8080", true},
                    HostCase{"LocalHost:8080", true}, HostCase{"192.168.1.5:8080", true},
                    HostCase{"[::1]:8080", true}, HostCase{"127.0.0.1:8081", false},
                    HostCase{"127.0.0.1", false}, HostCase{"evil.example:8080", false},
                    HostCase{"localhost.evil.example:8080", false},
                    HostCase{"127.0.0.1.nip.io:8080", false}, HostCase{"1.2.3:8080", false},
                    HostCase{"256.1.1.1:8080", false}, HostCase{"[::1]", false},
                    HostCase{"127.0.0.1:80x", false}, HostCase{"", false},
                    HostCase{nullptr, false}));

struct OriginCase {
  const char* origin;     // nullptr: no Origin header
  const char* fetchSite;  // nullptr: no Sec-Fetch-Site header
  bool taken;
};

class OriginCheck : public testing::TestWithParam<OriginCase> {};

TEST_P(OriginCheck, TakesAChangeOnlyFromThePageItself) {
  RequestOrigin request;
  // The origins below are judged against this host, so scheme, name and port all have to match.
  // Even localhost is refused here, although it usually means the same machine.
  request.host = "127.0.0.1:8080";
  if (GetParam().origin != nullptr) request.origin = GetParam().origin;
  if (GetParam().fetchSite != nullptr) request.fetchSite = GetParam().fetchSite;
  EXPECT_EQ(crossOriginRefusal(request).empty(), GetParam().taken);
}

// A request with neither header passes, as command-line clients usually send none. Without an
// Origin, Sec-Fetch-Site decides: "none" passes, while "same-site" is refused just like
// "cross-site". The origin "null" is the literal text browsers send for an opaque origin, not a
// missing header.
INSTANTIATE_TEST_SUITE_P(Origins, OriginCheck,
                         testing::Values(OriginCase{nullptr, nullptr, true},
                                         OriginCase{"http://127.0.0.1:8080", "same-origin", true},
                                         OriginCase{nullptr, "none", true},
                                         OriginCase{"http://localhost:8080", nullptr, false},
                                         OriginCase{"http://127.0.0.1:8081", nullptr, false},
                                         OriginCase{"https://127.0.0.1:8080", nullptr, false},
                                         OriginCase{"null", nullptr, false},
                                         OriginCase{"http://evil.example", "cross-site", false},
                                         OriginCase{nullptr, "same-site", false},
                                         OriginCase{nullptr, "cross-site", false}));

}  // namespace
}  // namespace tavo_sim
