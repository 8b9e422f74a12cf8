#include "explain/frames.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "explain/document.h"
#include "explain/header_codes.h"
#include "explain/loopback_printer.h"
#include "explain/records.h"
#include "protocol/charset.h"
#include "protocol/error_table.h"
#include "protocol/frame_checksum.h"
#include "shared/closing_amount.h"
#include "shared/text.h"
#include "tavo.h"

namespace tavo_cli {

namespace {

// Codes whose handler reads a file from the disk (their frames are those of
// other codes), and the raw frame, whose content is the caller's own.
const std::set<int32_t> kNotBuilt = {TAVO_CODE_GRAPHIC_UPLOAD, TAVO_CODE_GRAPHIC_FILE_CHECKSUM,
                                     TAVO_CODE_FILE_UPLOAD, TAVO_CODE_RAW_FRAME_SEND};
// Shape combinations tried per command, at most.
constexpr std::size_t kMaxCombinations = 4096;

struct Segment {
  bool hole = false;
  std::string literal;
  std::string field;
  std::size_t leaf = 0;  // the hole's field in the record's layout
  bool numeric = false;
  int decimals = 0;       // a number's decimals as the builder writes them
  std::size_t width = 0;  // a text's room in its field, terminator aside
};

// The markers a record is filled with, and how to find them in a frame.
struct Markers {
  std::map<std::string, std::size_t> texts;  // marker bytes -> leaf
  std::map<int64_t, std::size_t> numbers;    // marker value -> leaf
  std::vector<int64_t> numberOf;             // leaf -> its marker value
  std::vector<std::string> textOf;           // leaf -> its marker text
};

struct FrameTemplate {
  int32_t code;
  std::vector<Segment> body;  // between ESC P and the checksum
  bool checksum;
  std::size_t holes;
  // The numeric fields the frame's shape fixes, with their values.
  std::vector<std::pair<std::string, int64_t>> fixed;
  const RecordLayout* layout = nullptr;
  // The fields the frame's shape fixes, by leaf, to rebuild the frame.
  std::map<std::size_t, int64_t> fixedLeaves;
  // The markers it was built with: the fields that are neither holes nor
  // fixed kept theirs.
  std::shared_ptr<const Markers> markers;
};

// Control bytes for fields that hold one character. 1 and 3 are left out, as they begin the longer
// markers, and so is 27, the ESC that opens and closes a frame.
const char kSingleMarkers[] = {4,  6,  7,  8,  14, 15, 16, 17, 18, 19,
                               20, 21, 22, 23, 24, 25, 28, 29, 30, 31};

// Gives the leaves of a record values that can be told apart in a frame: the number for leaf 0 is
// 100137 and for leaf 1 it is 100237; a wide text at leaf 27 gets byte 1 followed by "BB".
Markers markersFor(const RecordLayout& layout) {
  Markers markers;
  std::size_t singles = 0;
  for (std::size_t i = 0; i < layout.leaves.size(); ++i) {
    const Leaf& leaf = layout.leaves[i];
    const int64_t number = 100000 + static_cast<int64_t>(i + 1) * 100 + 37;
    markers.numberOf.push_back(number);
    std::string text;
    // Each marker is shorter than its field by at least one byte, which leaves room for the NUL. A
    // text leaf that is too narrow, or is met when the single bytes are used up, gets an empty
    // marker and so cannot become a hole.
    if (leaf.kind == LeafKind::text && leaf.width >= 4) {
      text = {'\x01', static_cast<char>('A' + i / 26 % 26), static_cast<char>('A' + i % 26)};
    } else if (leaf.kind == LeafKind::text && leaf.width == 3) {
      text = {'\x03', static_cast<char>('A' + i % 26)};
    } else if (leaf.kind == LeafKind::text && leaf.width == 2 && singles < sizeof kSingleMarkers) {
      text = {kSingleMarkers[singles++]};
    }
    // Pushed for other kinds of leaf too, so that numberOf and textOf can both be indexed by leaf.
    markers.textOf.push_back(text);
    if (leaf.kind == LeafKind::int32 || leaf.kind == LeafKind::int64) markers.numbers[number] = i;
    if (!text.empty()) markers.texts[text] = i;
  }
  return markers;
}

bool isNumberByte(char c) { return (c >= '0' && c <= '9') || c == '.'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Two lower-case hex digits, worked out over the frame from its ESC P on, without the closing ESC
// \.
std::string checksumText(const std::string& bodyWithoutChecksum) {
  const std::string frame = std::string("\x1bP") + bodyWithoutChecksum;
  char text[3];
  std::snprintf(text, sizeof text, "%02x", tavo::checksumOf(frame));
  return text;
}

bool hasValidChecksum(const std::string& body) {
  if (body.size() < 2 || !isHexDigit(body[body.size() - 1]) || !isHexDigit(body[body.size() - 2]))
    return false;
  // Two hex digits at the end may just as well be data, so the checksum is worked out again and
  // compared.
  return checksumText(body.substr(0, body.size() - 2)) == body.substr(body.size() - 2);
}

void addLiteral(std::vector<Segment>& body, const std::string& bytes) {
  if (bytes.empty()) return;
  // Joining neighbouring literals gives matchSegment a longer text to search for after a hole, and
  // lets sameBody compare two bodies piece by piece.
  if (!body.empty() && !body.back().hole) {
    body.back().literal += bytes;
  } else {
    Segment segment;
    segment.literal = bytes;
    body.push_back(segment);
  }
}

// The body of a built frame with every marker it holds made a hole.
std::vector<Segment> templateBody(const std::string& body, const RecordLayout* layout,
                                  const Markers& markers) {
  std::vector<Segment> segments;
  for (std::size_t at = 0; at < body.size();) {
    if (layout != nullptr) {
      bool found = false;
      for (std::size_t length = 3; length >= 1 && !found; --length) {
        const auto marker = markers.texts.find(body.substr(at, length));
        if (at + length <= body.size() && marker != markers.texts.end()) {
          Segment hole;
          hole.hole = true;
          hole.field = layout->leaves[marker->second].name;
          hole.leaf = marker->second;
          hole.width = layout->leaves[marker->second].width - 1;
          segments.push_back(hole);
          at += length;
          found = true;
        }
      }
      if (found) continue;
      if (isNumberByte(body[at]) && (at == 0 || !isNumberByte(body[at - 1]))) {
        std::size_t end = at;
        std::string digits;
        while (end < body.size() && isNumberByte(body[end])) {
          if (body[end] != '.') digits += body[end];
          ++end;
        }
        const std::size_t first = digits.find_first_not_of('0');
        const std::string significant = first == std::string::npos ? "" : digits.substr(first);
        const auto marker = significant.size() < 12 && !significant.empty()
                                ? markers.numbers.find(std::stoll(significant))
                                : markers.numbers.end();
        if (marker != markers.numbers.end()) {
          Segment hole;
          hole.hole = true;
          hole.numeric = true;
          hole.field = layout->leaves[marker->second].name;
          hole.leaf = marker->second;
          // The marker never ends in 0, so its written decimals are the field's.
          const std::size_t dot = body.find('.', at);
          hole.decimals = dot < end ? static_cast<int>(end - dot - 1) : 0;
          segments.push_back(hole);
          at = end;
          continue;
        }
        addLiteral(segments, body.substr(at, end - at));
        at = end;
        continue;
      }
    }
    addLiteral(segments, body.substr(at, 1));
    ++at;
  }
  return segments;
}

// What the library writes for the code and the record, with no printer to
// answer it.
std::string writtenFor(int32_t code, std::vector<unsigned char>& record) {
  void* data = record.empty() ? nullptr : record.data();
  return LoopbackPrinter::instance().silent([&] { tavo_ioctrl(code, data, 0, 0); });
}

// The status bytes a document's closing sends after its frame, which no
// printer answers here.
std::string withoutStatusCheck(const std::string& written) {
  std::size_t end = written.size();
  while (end > 0 && (written[end - 1] == 0x10 || written[end - 1] == 0x05)) --end;
  return end >= 2 && written.compare(end - 2, 2, "\x1b\\") == 0 ? written.substr(0, end) : written;
}

// The body of the one frame the library writes for the code and the
// record; empty when it writes no frame or more than one.
std::string build(int32_t code, std::vector<unsigned char>& record) {
  const std::string written = withoutStatusCheck(writtenFor(code, record));
  if (written.size() < 4 || written[0] != '\x1b' || written[1] != 'P' ||
      written.compare(written.size() - 2, 2, "\x1b\\") != 0 ||
      written.find("\x1b\\") != written.size() - 2) {
    return std::string();
  }
  return written.substr(2, written.size() - 4);
}

void fill(std::vector<unsigned char>& record, const RecordLayout& layout, const Markers& markers,
          const std::map<std::size_t, int64_t>& fixed) {
  // The same record is filled again and again, so it is cleared first; otherwise bytes of an
  // earlier filling could stay behind a shorter text.
  std::fill(record.begin(), record.end(), 0);
  for (std::size_t i = 0; i < layout.leaves.size(); ++i) {
    const Leaf& leaf = layout.leaves[i];
    const auto value = fixed.find(i);
    if (leaf.kind == LeafKind::int32 || leaf.kind == LeafKind::int64) {
      writeLeaf(record.data(), leaf, value != fixed.end() ? value->second : markers.numberOf[i]);
    } else if (leaf.kind == LeafKind::text) {
      // A fixed text is the empty one, whatever number fixed holds for it.
      writeTextLeaf(record.data(), leaf, value != fixed.end() ? "" : markers.textOf[i]);
    }
  }
}

// Where a template's segment `index` cannot match from `at`: whatever came
// before, the rest fails again, so each pair is tried once.
class Failures {
 public:
  // One more in both directions, for a search may stand behind the last segment and behind the
  // last byte.
  Failures(std::size_t segments, std::size_t length)
      : width_(length + 1), seen_((segments + 1) * width_) {}
  bool known(std::size_t index, std::size_t at) const { return seen_[index * width_ + at] != 0; }
  void add(std::size_t index, std::size_t at) { seen_[index * width_ + at] = 1; }

 private:
  // Declared before seen_, as members are initialised in this order and seen_ takes its size from
  // it.
  std::size_t width_;
  std::vector<char> seen_;
};

bool matchFrom(const std::vector<Segment>& body, std::size_t index, const std::string& text,
               std::size_t at, std::vector<std::pair<std::string, std::string>>& fields,
               Failures& failures);

bool matchBody(const std::vector<Segment>& body, std::size_t index, const std::string& text,
               std::size_t at, std::vector<std::pair<std::string, std::string>>& fields) {
  Failures failures(body.size(), text.size());
  return matchFrom(body, index, text, at, fields, failures);
}

bool matchSegment(const std::vector<Segment>& body, std::size_t index, const std::string& text,
                  std::size_t at, std::vector<std::pair<std::string, std::string>>& fields,
                  Failures& failures);

bool matchFrom(const std::vector<Segment>& body, std::size_t index, const std::string& text,
               std::size_t at, std::vector<std::pair<std::string, std::string>>& fields,
               Failures& failures) {
  // Whether the rest matches depends on index and at, not on the fields collected so far. A
  // failure noted once therefore holds however the search comes back here.
  if (at > text.size() || failures.known(index, at)) return false;
  if (matchSegment(body, index, text, at, fields, failures)) return true;
  failures.add(index, at);
  return false;
}

bool matchSegment(const std::vector<Segment>& body, std::size_t index, const std::string& text,
                  std::size_t at, std::vector<std::pair<std::string, std::string>>& fields,
                  Failures& failures) {
  if (index == body.size()) return at == text.size();
  const Segment& segment = body[index];
  if (!segment.hole) {
    if (text.compare(at, segment.literal.size(), segment.literal) != 0) return false;
    return matchFrom(body, index + 1, text, at + segment.literal.size(), fields, failures);
  }
  std::size_t longest = at;
  if (segment.numeric) {
    if (longest < text.size() && text[longest] == '-') ++longest;
    while (longest < text.size() && isNumberByte(text[longest])) ++longest;
    for (std::size_t end = longest; end > at; --end) {
      fields.emplace_back(segment.field, text.substr(at, end - at));
      if (matchFrom(body, index + 1, text, end, fields, failures)) return true;
      fields.pop_back();
    }
    return false;
  }
  // A text runs to where the rest of the frame matches, shortest first.
  const std::string* next =
      index + 1 < body.size() && !body[index + 1].hole ? &body[index + 1].literal : nullptr;
  for (std::size_t end = at; end <= text.size(); ++end) {
    if (next != nullptr) {
      end = text.find(*next, end);
      if (end == std::string::npos) return false;
    }
    // No builder sends a text longer than its field holds.
    if (segment.width > 0 && end - at > segment.width) return false;
    fields.emplace_back(segment.field, text.substr(at, end - at));
    if (matchFrom(body, index + 1, text, end, fields, failures)) return true;
    fields.pop_back();
  }
  return false;
}

bool sameBody(const std::vector<Segment>& a, const std::vector<Segment>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].hole != b[i].hole || a[i].literal != b[i].literal || a[i].field != b[i].field)
      return false;
  }
  return true;
}

class TemplateSet {
 public:
  void add(int32_t code, const std::string& frameBody, const RecordLayout* layout,
           const std::shared_ptr<const Markers>& markers,
           const std::map<std::size_t, int64_t>& fixed = {}) {
    const bool checksum = hasValidChecksum(frameBody);
    const std::string body = checksum ? frameBody.substr(0, frameBody.size() - 2) : frameBody;
    FrameTemplate entry{
        code, templateBody(body, layout, *markers), checksum, 0, {}, layout, fixed, markers};
    for (const auto& value : fixed) {
      const Leaf& leaf = layout->leaves[value.first];
      if (leaf.kind == LeafKind::int32 || leaf.kind == LeafKind::int64)
        entry.fixed.emplace_back(leaf.name, value.second);
    }
    for (const Segment& segment : entry.body) entry.holes += segment.hole ? 1 : 0;
    for (const FrameTemplate& known : templates) {
      if (known.code == code && known.checksum == checksum && sameBody(known.body, entry.body))
        return;
    }
    templates.push_back(std::move(entry));
  }

  std::vector<FrameTemplate> templates;
};

// Whether a frame built with the field `changed` set to `value` is the base
// frame with only that field's value changed, or another shape of the
// frame: the base template must read every field back as it was put in. A
// text field could otherwise swallow a line the new shape adds (a
// description line inside the quantity's text).
bool fitsTemplate(const std::vector<Segment>& body, const std::string& frameBody,
                  const Markers& markers, std::size_t changed, int64_t value) {
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string withoutChecksum =
      hasValidChecksum(frameBody) ? frameBody.substr(0, frameBody.size() - 2) : frameBody;
  if (!matchBody(body, 0, withoutChecksum, 0, fields)) return false;
  std::size_t hole = 0;
  for (const Segment& segment : body) {
    if (!segment.hole) continue;
    const std::string& read = fields[hole++].second;
    if (segment.numeric) {
      const int64_t expected = segment.leaf == changed ? value : markers.numberOf[segment.leaf];
      const auto number = parseDecimal(read, segment.decimals, true);
      if (!number || *number != expected) return false;
    } else if (read != (segment.leaf == changed ? std::string() : markers.textOf[segment.leaf])) {
      return false;
    }
  }
  return true;
}

using FixedFields = std::map<std::size_t, int64_t>;

FixedFields withField(FixedFields fixed, std::size_t leaf, int64_t value) {
  fixed[leaf] = value;
  return fixed;
}

// The fields a base frame needs fixed: none, unless the builder refuses a
// record of markers (a count whose marker lies beyond its array); then the
// first 32-bit field that makes it build when small.
bool findBase(int32_t code, const RecordLayout& layout, const Markers& markers,
              std::vector<unsigned char>& record, FixedFields& base) {
  fill(record, layout, markers, base);
  if (!build(code, record).empty()) return true;
  for (std::size_t i = 0; i < layout.leaves.size(); ++i) {
    if (layout.leaves[i].kind != LeafKind::int32) continue;
    for (int64_t value : {3, 1}) {
      fill(record, layout, markers, {{i, value}});
      if (build(code, record).empty()) continue;
      base = {{i, value}};
      return true;
    }
  }
  return false;
}

void addCommand(TemplateSet& set, int32_t code, const RecordLayout* layout) {
  std::vector<unsigned char> record(layout != nullptr ? layout->size : 0);
  if (layout == nullptr) {
    const std::string frame = build(code, record);
    if (!frame.empty()) set.add(code, frame, nullptr, std::make_shared<const Markers>());
    return;
  }
  const auto shared = std::make_shared<const Markers>(markersFor(*layout));
  const Markers& markers = *shared;
  FixedFields baseFixed;
  if (!findBase(code, *layout, markers, record, baseFixed)) return;
  fill(record, *layout, markers, baseFixed);
  const std::string base = build(code, record);
  set.add(code, base, layout, shared, baseFixed);
  const std::vector<Segment> baseBody = set.templates.back().body;

  // The fields whose value changes the frame's shape, with the values that do.
  std::vector<std::pair<std::size_t, std::vector<int64_t>>> shapes;
  for (std::size_t i = 0; i < layout->leaves.size(); ++i) {
    const Leaf& leaf = layout->leaves[i];
    std::vector<int64_t> candidates;
    if (leaf.kind == LeafKind::int32) candidates = {0, 1, 2, 3};
    if (leaf.kind == LeafKind::int64 || leaf.kind == LeafKind::text) candidates = {0};
    std::vector<int64_t> values;
    std::set<std::string> seen = {base};
    for (int64_t value : candidates) {
      fill(record, *layout, markers, withField(baseFixed, i, value));
      const std::string frame = build(code, record);
      if (frame.empty() || seen.count(frame) != 0 ||
          (baseFixed.count(i) == 0 && fitsTemplate(baseBody, frame, markers, i, value))) {
        continue;
      }
      seen.insert(frame);
      values.push_back(value);
    }
    if (!values.empty()) shapes.emplace_back(i, values);
  }
  std::size_t combinations = 1;
  for (const auto& shape : shapes) {
    combinations *= shape.second.size() + 1;
    if (combinations > kMaxCombinations) break;
  }
  if (combinations > kMaxCombinations) {
    for (const auto& shape : shapes) {
      for (int64_t value : shape.second) {
        const FixedFields fixed = withField(baseFixed, shape.first, value);
        fill(record, *layout, markers, fixed);
        const std::string frame = build(code, record);
        if (!frame.empty()) set.add(code, frame, layout, shared, fixed);
      }
    }
    return;
  }
  // Every combination: each shape field keeps its base value or takes one of its values.
  std::vector<std::size_t> choice(shapes.size(), 0);
  for (std::size_t n = 0; n < combinations; ++n) {
    FixedFields fixed = baseFixed;
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (choice[s] > 0) fixed[shapes[s].first] = shapes[s].second[choice[s] - 1];
    }
    fill(record, *layout, markers, fixed);
    const std::string frame = build(code, record);
    if (!frame.empty()) set.add(code, frame, layout, shared, fixed);
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (++choice[s] <= shapes[s].second.size()) break;
      choice[s] = 0;
    }
  }
}

const std::vector<FrameTemplate>& allTemplates() {
  static const std::vector<FrameTemplate> templates = [] {
    TemplateSet set;
    for (const HeaderCode& code : tavo_tools::builtInHeaderModel().codes) {
      if (kNotBuilt.count(code.code) != 0) continue;
      const RecordLayout* layout = code.takesRecord() ? recordLayout(code.record) : nullptr;
      if (code.takesRecord() && (layout == nullptr || layout->hasNested)) continue;
      addCommand(set, code.code, layout);
    }
    return set.templates;
  }();
  return templates;
}

// The printer's bytes of a text as the caller's record holds them
// (Windows-1250, the text encoding every build of the explainer starts with).
std::string printerTextToCp1250(const std::string& bytes) {
  std::string cp1250;
  for (unsigned char byte : bytes) cp1250 += static_cast<char>(tavo::fromPrinterCharset(byte));
  return cp1250;
}

std::string printerTextToUtf8(const std::string& bytes) {
  const std::string cp1250 = printerTextToCp1250(bytes);
  return tavo::cp1250ToUtf8(cp1250.data(), cp1250.size());
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Whether the library's own builder, given the fields a match read, writes
// this very frame: a text cut at the wrong place, or a number taken for a
// text, does not.
bool rebuildsFrame(const FrameTemplate& entry, const Fields& fields, const std::string& body) {
  if (entry.layout == nullptr) return true;
  std::vector<unsigned char> record(entry.layout->size, 0);
  fill(record, *entry.layout, *entry.markers, entry.fixedLeaves);
  std::size_t hole = 0;
  for (const Segment& segment : entry.body) {
    if (!segment.hole) continue;
    if (hole >= fields.size()) return false;
    const Leaf& leaf = entry.layout->leaves[segment.leaf];
    const std::string& value = fields[hole++].second;
    if (segment.numeric) {
      const auto number = parseDecimal(value, segment.decimals, true);
      if (!number) return false;
      writeLeaf(record.data(), leaf, *number);
    } else {
      const std::string text = printerTextToCp1250(value);
      if (text.size() >= leaf.width) return false;
      writeTextLeaf(record.data(), leaf, text);
    }
  }
  return build(entry.code, record) == body;
}

std::size_t numericHoles(const FrameTemplate& entry) {
  std::size_t count = 0;
  for (const Segment& segment : entry.body) count += segment.hole && segment.numeric ? 1 : 0;
  return count;
}

std::size_t literalBytes(const FrameTemplate& entry) {
  std::size_t count = 0;
  for (const Segment& segment : entry.body) count += segment.literal.size();
  return count;
}

// Of two matches, the one that tells more: one the builder writes back,
// then more fields, then more of them numbers (a quantity "2" is the
// number 2 rather than the text "2"), then more of the frame fixed by the
// command itself (a command of its own rather than a raw frame).
bool better(const FrameTemplate& entry, bool rebuilds, const FrameTemplate* best,
            bool bestRebuilds) {
  if (best == nullptr) return true;
  if (rebuilds != bestRebuilds) return rebuilds;
  if (entry.holes != best->holes) return entry.holes > best->holes;
  if (numericHoles(entry) != numericHoles(*best)) return numericHoles(entry) > numericHoles(*best);
  return literalBytes(entry) > literalBytes(*best);
}

}  // namespace

bool matchFrame(const std::string& frame, FrameMatch& match) {
  if (frame.size() < 4 || frame.compare(0, 2, "\x1bP") != 0 ||
      frame.compare(frame.size() - 2, 2, "\x1b\\") != 0) {
    return false;
  }
  const std::string body = frame.substr(2, frame.size() - 4);
  const FrameTemplate* best = nullptr;
  bool bestRebuilds = false;
  Fields bestFields;
  std::vector<int32_t> codes;       // of the matches the builders write back
  std::vector<int32_t> looseCodes;  // of every match
  for (const FrameTemplate& entry : allTemplates()) {
    Fields fields;
    const std::string text =
        entry.checksum && body.size() >= 2 ? body.substr(0, body.size() - 2) : body;
    if (!matchBody(entry.body, 0, text, 0, fields)) continue;
    const bool rebuilds = rebuildsFrame(entry, fields, body);
    std::vector<int32_t>& list = rebuilds ? codes : looseCodes;
    if (std::find(list.begin(), list.end(), entry.code) == list.end()) list.push_back(entry.code);
    if (better(entry, rebuilds, best, bestRebuilds)) {
      best = &entry;
      bestRebuilds = rebuilds;
      bestFields = fields;
    }
  }
  if (best == nullptr) return false;
  if (!bestRebuilds) codes = looseCodes;
  // The most telling match first, then the other codes of the same frame.
  std::stable_partition(codes.begin(), codes.end(),
                        [&](int32_t code) { return code == best->code; });
  match.codes = codes;
  match.fields.clear();
  for (const auto& field : bestFields)
    match.fields.emplace_back(field.first, printerTextToUtf8(field.second));
  // One field per hole, in the template's order.
  match.numbers = best->fixed;
  std::size_t hole = 0;
  for (const Segment& segment : best->body) {
    if (!segment.hole) continue;
    if (segment.numeric && hole < bestFields.size()) {
      // As sent ("7", "13.04", "-1.5"), scaled by its decimals as the record holds it.
      const auto value = parseDecimal(bestFields[hole].second, segment.decimals, true);
      if (value) match.numbers.emplace_back(segment.field, *value);
    }
    ++hole;
  }
  match.hasChecksum = best->checksum;
  if (best->checksum) {
    match.checksumExpected = checksumText(body.substr(0, body.size() - 2));
    match.checksumOk = body.compare(body.size() - 2, 2, match.checksumExpected) == 0;
  }
  return true;
}

namespace {

// Runs the call `read` while `answer` is there for the library to read,
// the line closed after it.
void readingFrom(const std::string& answer, const std::function<void()>& read) {
  PrinterScript script;
  script.first = answer;
  LoopbackPrinter::instance().scripted(script, read);
}

}  // namespace

std::vector<std::string> readAnswerFields(int32_t answerCode, const std::string& answer,
                                          bool& filled) {
  filled = false;
  const HeaderCode* code = headerCode(answerCode);
  if (code == nullptr || !code->takesRecord()) return {};
  const RecordLayout* layout = recordLayout(code->record);
  if (layout == nullptr || layout->hasNested) return {};
  std::vector<unsigned char> record(layout->size, 0);
  const std::vector<unsigned char> untouched = record;
  readingFrom(answer, [&] { tavo_ioctrl(answerCode, record.data(), 0, 0); });
  filled = record != untouched;
  std::vector<std::string> fields;
  for (const Leaf& leaf : layout->leaves) {
    if (leaf.kind == LeafKind::int32 || leaf.kind == LeafKind::int64) {
      fields.push_back(leaf.name + "=" + std::to_string(readLeaf(record.data(), leaf)));
    } else if (leaf.kind == LeafKind::text) {
      const std::string text = readTextLeaf(record.data(), leaf);
      if (!text.empty()) fields.push_back(leaf.name + "=\"" + printerTextToUtf8(text) + "\"");
    }
  }
  return fields;
}

bool bookedAmount(int32_t code, const FrameMatch& match, int64_t& amount) {
  const HeaderCode* entry = headerCode(code);
  if (entry == nullptr) return false;
  const RecordLayout* layout = recordLayout(entry->record);
  if (layout == nullptr || layout->hasNested) return false;
  std::vector<unsigned char> record(layout->size, 0);
  for (const auto& number : match.numbers) {
    const auto leaf = std::find_if(layout->leaves.begin(), layout->leaves.end(),
                                   [&](const Leaf& each) { return each.name == number.first; });
    if (leaf == layout->leaves.end()) return false;
    writeLeaf(record.data(), *leaf, number.second);
  }
  return tavo_tools::amountClosingBooks(code, record.data(), amount);
}

namespace {

// A record of the code's own layout, all zero; empty for a code without one.
std::vector<unsigned char> zeroRecordOf(int32_t code) {
  const HeaderCode* entry = headerCode(code);
  const RecordLayout* layout =
      entry != nullptr && entry->takesRecord() ? recordLayout(entry->record) : nullptr;
  return std::vector<unsigned char>(layout != nullptr ? layout->size : 0, 0);
}

// The request frames the amount check reads the totals with.
const std::string& totalsRequest(bool invoice) {
  static const std::string receipts = [] {
    std::vector<unsigned char> none;
    return writtenFor(TAVO_CODE_RECEIPT_TOTALS_REQUEST, none);
  }();
  static const std::string invoices = [] {
    std::vector<unsigned char> none;
    return writtenFor(TAVO_CODE_INVOICE_TOTALS_REQUEST, none);
  }();
  return invoice ? invoices : receipts;
}

bool contains(const std::string& written, const std::string& frame) {
  return !frame.empty() && written.find(frame) != std::string::npos;
}

// A printer that is ready: DLE 0x74 is online (bit 2) with paper (bit 1
// clear) and without an error (bit 0 clear), ENQ 0x64 says it executed the
// last command (bit 2).
const std::string kReadyDle = "\x74";
const std::string kExecutedEnq = "\x64";

// Which totals a verified closing reads after it, asked of the library:
// the code closes with TAVO_AMOUNT_CHECK given to itself, so no document is
// open, and a printer that is ready answers its status check. A closing of
// invoices reads the invoice totals whatever is open; the others the
// totals of the open document, here none.
DocumentRole closingRole(int32_t code) {
  std::vector<unsigned char> record = zeroRecordOf(code);
  PrinterScript ready;
  ready.answers = {{"\x10", kReadyDle}, {"\x05", kExecutedEnq}};
  ready.last = "\x05";
  const std::string written = LoopbackPrinter::instance().scripted(ready, [&] {
    tavo_ioctrl(code, record.empty() ? nullptr : record.data(), 0, TAVO_AMOUNT_CHECK);
  });
  return contains(written, totalsRequest(true)) ? DocumentRole::closesInvoice
                                                : DocumentRole::closesDocument;
}

// The code's part in a document, as the library shows it when it runs the
// code with TAVO_AMOUNT_CHECK and no printer answers: an opening first
// reads the start totals (of receipts or of invoices), cannot, and sends
// nothing more; a closing sends its frame and cannot learn whether it was
// booked, since its status check goes unanswered.
DocumentRole probeRole(int32_t code) {
  std::vector<unsigned char> record = zeroRecordOf(code);
  int32_t reason = TAVO_REASON_NONE;
  const std::string probe = LoopbackPrinter::instance().silent([&] {
    tavo_ioctrl(code, record.empty() ? nullptr : record.data(), 0, TAVO_AMOUNT_CHECK);
    reason = tavo_get_last_reason(nullptr);
  });
  if (reason == TAVO_REASON_NO_START_TOTALS) {
    if (contains(probe, totalsRequest(true))) return DocumentRole::opensInvoice;
    if (contains(probe, totalsRequest(false))) return DocumentRole::opensReceipt;
    return DocumentRole::none;
  }
  // The check on demand (code 215) cannot learn it either, but sends no
  // frame before it asks.
  if (reason == TAVO_REASON_OUTCOME_UNKNOWN && probe.compare(0, 2, "\x1bP") == 0) {
    return closingRole(code);
  }
  return DocumentRole::none;
}

// A whole document in one call (its record holds the records of its
// lines) is a document of its own, not a part of one.
bool isWholeDocument(int32_t code) {
  const HeaderCode* entry = headerCode(code);
  const RecordLayout* layout =
      entry != nullptr && entry->takesRecord() ? recordLayout(entry->record) : nullptr;
  return layout != nullptr && layout->hasNested;
}

}  // namespace

DocumentRole roleOf(int32_t code) {
  static std::map<int32_t, DocumentRole> roles;
  const auto known = roles.find(code);
  if (known != roles.end()) return known->second;
  const DocumentRole role =
      headerCode(code) == nullptr || isWholeDocument(code) ? DocumentRole::none : probeRole(code);
  roles[code] = role;
  return role;
}

namespace {

// The first code of tavo.h that opens a receipt (or an invoice).
int32_t openingCode(bool invoice) {
  const DocumentRole wanted = invoice ? DocumentRole::opensInvoice : DocumentRole::opensReceipt;
  for (const HeaderCode& code : tavo_tools::builtInHeaderModel().codes) {
    if (roleOf(code.code) == wanted) return code.code;
  }
  return 0;
}

}  // namespace

int64_t bookedTotals(const std::string& answer, bool invoice) {
  const int32_t opening = openingCode(invoice);
  if (opening == 0) return kTotalsNotRead;
  std::vector<unsigned char> record = zeroRecordOf(opening);
  PrinterScript printer;
  printer.answers = {{totalsRequest(invoice), answer}};
  printer.last = totalsRequest(invoice);
  VerificationState state{};
  state.startTotal = kTotalsNotRead;
  LoopbackPrinter::instance().scripted(printer, [&] {
    tavo_ioctrl(opening, record.empty() ? nullptr : record.data(), 0, TAVO_AMOUNT_CHECK);
    tavo_save_verification(&state, 0, nullptr);
  });
  return state.startTotal;
}

StatusByte explainDle(const std::string& answer) {
  DleStatus status{};
  readingFrom(answer, [&] { tavo_ioctrl(TAVO_CODE_DLE_READ, &status, 0, 0); });
  StatusByte result;
  result.valid = status.statusValid == 1;
  result.ready = status.IsOnline == 1 && status.isPaperOut == 0 && status.isPrinterErr == 0;
  if (result.valid) {
    result.text = std::string(status.IsOnline ? "online" : "OFFLINE") +
                  (status.isPaperOut ? ", OUT OF PAPER" : ", paper ok") +
                  (status.isPrinterErr ? ", PRINTER ERROR" : ", no printer error");
  }
  return result;
}

StatusByte explainEnq(const std::string& answer) {
  StatusByte result;
  if (answer.size() != 1 || (answer[0] & 0xF0) != 0x60) return result;
  EnqStatus status{};
  readingFrom(answer, [&] { tavo_ioctrl(TAVO_CODE_ENQ_READ, &status, 0, 0); });
  result.valid = true;
  result.lastCommandExecuted = status.lastCommandOK == 1;
  result.text =
      std::string(status.lastCommandOK ? "last command executed" : "LAST COMMAND NOT EXECUTED") +
      " (bit3 " + std::to_string(status.bit3) + ", bit1 " + std::to_string(status.bit1) +
      ", bit0 " + std::to_string(status.bit0) + ")";
  return result;
}

int32_t readErrorNumber(const std::string& answer, std::string& message) {
  ErrorCodeAnswer record{};
  record.code = -1;
  int32_t result = -1;
  readingFrom(answer, [&] { result = tavo_ioctrl(TAVO_CODE_ERROR_READ, &record, 0, 0); });
  if (result != 0) return -1;
  char text[200];
  tavo::translateError(record.code, text, sizeof text);
  message = tavo::cp1250ToUtf8(text, std::strlen(text));
  return record.code;
}

}  // namespace tavo_cli
