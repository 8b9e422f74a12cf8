/*
 * Turns the macro list in api/record_layouts.inc into layouts found by record name, and reads and
 * writes single leaves in a record's raw bytes. The list is expanded twice, into a field table and
 * a size table, with Shape deriving kind, leaf count and width from each field's declared type.
 * buildLayouts joins both tables into one map on the first recordLayout call. The leaf functions
 * work on a bare pointer, so the leaf must come from the layout of the record passed.
 */
#include "records.h"

#include <cstring>
#include <map>

#include "tavo.h"

namespace tavo_cli {

namespace {

// What a field's declared type is, and how many leaves it has.
template <typename T>
struct Shape {
  // A type with no specialisation below counts as nested and stays one leaf, even when it is an
  // array of records.
  static constexpr LeafKind kind = LeafKind::nested;
  static constexpr std::size_t count = 1;
  static constexpr std::size_t width = sizeof(T);
};
template <>
struct Shape<int32_t> {
  static constexpr LeafKind kind = LeafKind::int32;
  static constexpr std::size_t count = 1;
  static constexpr std::size_t width = 4;
};
template <>
struct Shape<int64_t> {
  static constexpr LeafKind kind = LeafKind::int64;
  static constexpr std::size_t count = 1;
  static constexpr std::size_t width = 8;
};
template <std::size_t N>
struct Shape<char[N]> {
  static constexpr LeafKind kind = LeafKind::text;
  static constexpr std::size_t count = 1;
  static constexpr std::size_t width = N;
};
// An array of strings gives one text leaf per row: char[3][41] becomes three leaves, each 41 bytes
// wide.
template <std::size_t M, std::size_t N>
struct Shape<char[M][N]> {
  static constexpr LeafKind kind = LeafKind::text;
  static constexpr std::size_t count = M;
  static constexpr std::size_t width = N;
};
template <std::size_t N>
struct Shape<int32_t[N]> {
  static constexpr LeafKind kind = LeafKind::int32;
  static constexpr std::size_t count = N;
  static constexpr std::size_t width = 4;
};
template <std::size_t N>
struct Shape<int64_t[N]> {
  static constexpr LeafKind kind = LeafKind::int64;
  static constexpr std::size_t count = N;
  static constexpr std::size_t width = 8;
};
// Unlike the integer arrays, a byte array is not split: it stays a single leaf as wide as the
// whole array.
template <std::size_t N>
struct Shape<uint8_t[N]> {
  static constexpr LeafKind kind = LeafKind::bytes;
  static constexpr std::size_t count = 1;
  static constexpr std::size_t width = N;
};

struct FieldEntry {
  const char* record;
  const char* name;
  std::size_t offset;
  LeafKind kind;
  std::size_t count;
  std::size_t width;
};

struct SizeEntry {
  const char* record;
  std::size_t size;
};

// Sizes expand to nothing in this pass, so the list leaves only field rows; the second pass swaps
// the two roles.
#define TAVO_LAYOUT_SIZE(type, size)
#define TAVO_LAYOUT_OFFSET(type, field, off)                                              \
  {#type,                                                                                 \
   #field,                                                                                \
   off,                                                                                   \
   Shape<decltype(type::field)>::kind,                                                    \
   Shape<decltype(type::field)>::count,                                                   \
   Shape<decltype(type::field)>::kind == LeafKind::nested ? sizeof(decltype(type::field)) \
                                                          : Shape<decltype(type::field)>::width},
const FieldEntry kFields[] = {
#include "api/record_layouts.inc"
};
#undef TAVO_LAYOUT_SIZE
#undef TAVO_LAYOUT_OFFSET

#define TAVO_LAYOUT_SIZE(type, size) {#type, size},
#define TAVO_LAYOUT_OFFSET(type, field, off)
const SizeEntry kSizes[] = {
#include "api/record_layouts.inc"
};
#undef TAVO_LAYOUT_SIZE
#undef TAVO_LAYOUT_OFFSET

std::map<std::string, RecordLayout> buildLayouts() {
  std::map<std::string, RecordLayout> layouts;
  for (const SizeEntry& entry : kSizes) {
    layouts[entry.record].name = entry.record;
    layouts[entry.record].size = entry.size;
  }
  for (const FieldEntry& field : kFields) {
    RecordLayout& layout = layouts[field.record];
    if (field.kind == LeafKind::nested) layout.hasNested = true;
    for (std::size_t i = 0; i < field.count; ++i) {
      std::string name = field.name;
      // Only arrays of two or more elements get an index, so an array of length one keeps its
      // plain field name.
      if (field.count > 1) name += "[" + std::to_string(i) + "]";
      // The width is also the step between elements: an int64_t[3] at offset 16 gives leaves at
      // 16, 24 and 32.
      layout.leaves.push_back({name, field.offset + i * field.width, field.kind, field.width});
    }
  }
  return layouts;
}

}  // namespace

// The map never changes once built, so a returned pointer stays good until static objects are
// destroyed at exit.
const RecordLayout* recordLayout(const std::string& name) {
  static const std::map<std::string, RecordLayout> layouts = buildLayouts();
  const auto found = layouts.find(name);
  return found == layouts.end() ? nullptr : &found->second;
}

// An int32 leaf is widened with its sign. Text, bytes and nested leaves read as 0, so check the
// kind where 0 could be taken for a value.
int64_t readLeaf(const unsigned char* record, const Leaf& leaf) {
  if (leaf.kind == LeafKind::int32) {
    int32_t value;
    std::memcpy(&value, record + leaf.offset, 4);
    return value;
  }
  int64_t value = 0;
  if (leaf.kind == LeafKind::int64) std::memcpy(&value, record + leaf.offset, 8);
  return value;
}

// Leaves that are not integers are left untouched. The value for an int32 leaf must fit in 32
// bits, as the cast narrows it without a check.
void writeLeaf(unsigned char* record, const Leaf& leaf, int64_t value) {
  if (leaf.kind == LeafKind::int32) {
    const int32_t narrow = static_cast<int32_t>(value);
    std::memcpy(record + leaf.offset, &narrow, 4);
  } else if (leaf.kind == LeafKind::int64) {
    std::memcpy(record + leaf.offset, &value, 8);
  }
}

std::string readTextLeaf(const unsigned char* record, const Leaf& leaf) {
  const char* text = reinterpret_cast<const char*>(record + leaf.offset);
  // strnlen stops at the leaf's end, so text that fills the field with no terminator does not run
  // on into the next field.
  return std::string(text, strnlen(text, leaf.width));
}

void writeTextLeaf(unsigned char* record, const Leaf& leaf, const std::string& text) {
  // Clearing the whole leaf first removes older, longer text and supplies the terminator that the
  // copy below does not write.
  std::memset(record + leaf.offset, 0, leaf.width);
  // Text that leaves no room for the terminator is dropped whole, not cut: with width 5, "ABCD" is
  // stored but "ABCDE" leaves the field empty.
  std::memcpy(record + leaf.offset, text.data(), text.size() < leaf.width ? text.size() : 0);
}

}  // namespace tavo_cli
