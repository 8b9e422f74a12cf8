// The log explainer against every frame the library can build: each command
// of the code table is run on a scratch device with a record filled with
// ordinary values (not the markers the explainer builds its templates
// from), its frame is written as the communication log writes it, and the
// explainer must name the command and show each text field the frame
// carries under the field's own name, with its value.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "explain/explain.h"
#include "explain/frames.h"
#include "explain/header_codes.h"
#include "explain/records.h"
#include "log/comm_log.h"
#include "tests/tools/scratch_device.h"

namespace tavo_cli {
namespace {

// Texts an ordinary caller might send, one of its own for each field so that
// it can be found again: "Tab", "Tac", ... cut to the field's room.
std::string textFor(std::size_t leaf, std::size_t width) {
  std::string text = "T";
  text += static_cast<char>('a' + leaf / 26 % 26);
  text += static_cast<char>('a' + leaf % 26);
  text += "x";
  return text.substr(0, width - 1);
}

// Each record is filled three times: every 32-bit field 0, 1 or 2 (so that
// the shapes those fields choose, such as a receipt line's form, all come
// up), amounts and quantities of their own.
constexpr int kFillings = 3;

void fillOrdinary(std::vector<unsigned char>& record, const RecordLayout& layout, int filling) {
  std::fill(record.begin(), record.end(), 0);
  for (std::size_t i = 0; i < layout.leaves.size(); ++i) {
    const Leaf& leaf = layout.leaves[i];
    if (leaf.kind == LeafKind::int32) writeLeaf(record.data(), leaf, filling);
    if (leaf.kind == LeafKind::int64) {
      writeLeaf(record.data(), leaf, 1250 + 100 * static_cast<int64_t>(i));
    }
    if (leaf.kind == LeafKind::text) writeTextLeaf(record.data(), leaf, textFor(i, leaf.width));
  }
}

std::string frameOf(const tavo::CommandRow& row, std::vector<unsigned char>& record) {
  ScratchDevice scratch("\\");
  row.handler.run(scratch.device, record.empty() ? nullptr : record.data(), 0);
  const std::string& written = scratch.comm->written;
  if (written.size() < 4 || written.compare(0, 2, "\x1bP") != 0 ||
      written.compare(written.size() - 2, 2, "\x1b\\") != 0 ||
      written.find("\x1b\\") != written.size() - 2) {
    return std::string();
  }
  return written;
}

struct BuiltFrame {
  int32_t code;
  std::string frame;
  // Text fields whose value the frame carries (three characters or more,
  // so that they cannot be taken for the frame's own letters).
  std::map<std::string, std::string> texts;
};

// Every frame the code table's commands build, from ordinary records.
std::vector<BuiltFrame> everyFrame() {
  std::vector<BuiltFrame> frames;
  const tavo::CommandGroups groups = tavo::allCommandGroups();
  for (std::size_t g = 0; g < groups.count; ++g) {
    const tavo::CommandRows& rows = *groups.groups[g];
    for (std::size_t r = 0; r < rows.count; ++r) {
      const tavo::CommandRow& row = rows.rows[r];
      const HeaderCode* code = headerCode(row.code);
      EXPECT_NE(code, nullptr) << "code " << row.code << " is not in tavo.h";
      if (code == nullptr) continue;
      const RecordLayout* layout = code->takesRecord() ? recordLayout(code->record) : nullptr;
      if (row.handler.needsRecord && (layout == nullptr || layout->hasNested)) continue;
      // A raw frame is whatever its caller wrote: the library builds no
      // frame of its own there.
      if (row.code == TAVO_CODE_RAW_FRAME_SEND) continue;
      for (int filling = 0; filling < kFillings; ++filling) {
        std::vector<unsigned char> record(layout != nullptr ? layout->size : 0);
        if (layout != nullptr) fillOrdinary(record, *layout, filling);
        BuiltFrame built{row.code, frameOf(row, record), {}};
        if (built.frame.empty()) continue;
        for (std::size_t i = 0; layout != nullptr && i < layout->leaves.size(); ++i) {
          const Leaf& leaf = layout->leaves[i];
          const std::string text = textFor(i, leaf.width);
          if (leaf.kind == LeafKind::text && text.size() >= 3 &&
              built.frame.find(text) != std::string::npos) {
            built.texts[leaf.name] = text;
          }
        }
        frames.push_back(built);
      }
    }
  }
  return frames;
}

// Codes 214 and 304 send their frames as the other codes do (their records
// hold other records); 34, 37 and 39 read a file first (a text there is no
// file); readers and status bytes send no frame.
TEST(ExplainFrames, EveryCommandOfTheCodeTableThatBuildsAFrameIsRecognisedWithItsFields) {
  const std::vector<BuiltFrame> frames = everyFrame();
  std::set<int32_t> built;
  for (const BuiltFrame& frame : frames) built.insert(frame.code);
  ASSERT_GT(built.size(), 80u);
  std::set<int32_t> recognised;
  for (const BuiltFrame& frame : frames) {
    FrameMatch match;
    ASSERT_TRUE(matchFrame(frame.frame, match)) << "code " << frame.code << ": " << frame.frame;
    bool named = false;
    for (int32_t code : match.codes) named = named || code == frame.code;
    EXPECT_TRUE(named) << "code " << frame.code << " not among the codes of " << frame.frame;
    if (named) recognised.insert(frame.code);
    std::map<std::string, std::string> fields(match.fields.begin(), match.fields.end());
    for (const auto& text : frame.texts) {
      const auto field = fields.find(text.first);
      ASSERT_NE(field, fields.end())
          << "code " << frame.code << ": field " << text.first << " not shown for " << frame.frame;
      EXPECT_EQ(field->second, text.second) << "code " << frame.code << " field " << text.first;
    }
  }
  EXPECT_EQ(recognised, built);
}

TEST(ExplainFrames, ALogOfEveryFrameNamesEveryCommand) {
  const std::vector<BuiltFrame> frames = everyFrame();
  std::string log;
  for (const BuiltFrame& frame : frames) {
    log += tavo::formatLogLine(frame.frame.data(), frame.frame.size(), tavo::LogKind::sent);
  }
  const Explanation explanation = explainLog(log);
  EXPECT_EQ(explanation.summary["frames"], frames.size());
  EXPECT_EQ(explanation.text.find("a frame the library does not build"), std::string::npos);
  for (const BuiltFrame& frame : frames) {
    const std::string name = std::to_string(frame.code) + " " + headerCode(frame.code)->shortName();
    EXPECT_NE(explanation.text.find(name), std::string::npos) << name;
  }
}

// The demo's refused line: an "^l" line with its (empty) description line.
// A text field must not swallow the line breaks of another shape of the
// frame, and no field's text is longer than its field holds.
TEST(ExplainFrames, ItemLinesWithAndWithoutTheirDescriptionLineAndTheDollarLForm) {
  const tavo::CommandRow* row = tavo::findCommand(TAVO_CODE_RECEIPT_LINE);
  ASSERT_NE(row, nullptr);
  const struct {
    int32_t lineForm;
    const char* name;
    const char* description;
    const char* unit;
    const char* extraText;
    std::vector<std::pair<std::string, std::string>> fields;
  } cases[] = {
      {0,
       "Bez paragonu",
       "",
       "",
       "",
       {{"name", "Bez paragonu"}, {"description", ""}, {"quantity", "1"}, {"rateSymbol", "A"}}},
      {0,
       "Chleb",
       "razowy",
       "szt",
       "",
       {{"name", "Chleb"}, {"description", "razowy"}, {"unit", "szt"}, {"rateSymbol", "A"}}},
      {2,
       "Chleb",
       "",
       "szt",
       "",
       {{"name", "Chleb"}, {"quantity", "1"}, {"unit", "szt"}, {"rateSymbol", "A"}}},
      {1,
       "Mleko",
       "",
       "",
       "dopisek",
       {{"name", "Mleko"}, {"rateSymbol", "A"}, {"price", "1"}, {"extraText", "dopisek"}}},
  };
  for (const auto& each : cases) {
    ReceiptLine line{};
    line.lineForm = each.lineForm;
    std::strcpy(line.name, each.name);
    std::strcpy(line.description, each.description);
    std::strcpy(line.unit, each.unit);
    std::strcpy(line.extraText, each.extraText);
    std::strcpy(line.rateSymbol, "A");
    line.quantity = 100000000;
    line.price = 100;
    line.value = 100;
    std::vector<unsigned char> record(sizeof line);
    std::memcpy(record.data(), &line, sizeof line);
    const std::string frame = frameOf(*row, record);
    FrameMatch match;
    ASSERT_TRUE(matchFrame(frame, match)) << frame;
    EXPECT_EQ(match.codes.front(), TAVO_CODE_RECEIPT_LINE) << frame;
    std::map<std::string, std::string> fields(match.fields.begin(), match.fields.end());
    for (const auto& expected : each.fields) {
      ASSERT_TRUE(fields.count(expected.first)) << frame << ": no " << expected.first;
      EXPECT_EQ(fields[expected.first], expected.second) << frame << ": " << expected.first;
    }
  }
}

}  // namespace
}  // namespace tavo_cli
