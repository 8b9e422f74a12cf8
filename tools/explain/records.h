#pragma once
// Every record of tavo.h as data, from the list the layout checks expand:
// its size and its fields with their offsets, kinds and widths. Arrays are
// flattened into leaves ("lines[1]"), so that a record can be filled and
// shown field by field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavo_cli {

enum class LeafKind { int32, int64, text, bytes, nested };

struct Leaf {
  std::string name;  // "total", "lines[1]"
  std::size_t offset;
  LeafKind kind;
  std::size_t width;  // bytes of the leaf (a text's width with its terminator)
};

struct RecordLayout {
  std::string name;
  std::size_t size = 0;
  std::vector<Leaf> leaves;
  bool hasNested = false;  // records inside (the whole documents): not filled leaf by leaf
};

// The layout of the record of this name, or null.
const RecordLayout* recordLayout(const std::string& name);

int64_t readLeaf(const unsigned char* record, const Leaf& leaf);
void writeLeaf(unsigned char* record, const Leaf& leaf, int64_t value);
std::string readTextLeaf(const unsigned char* record, const Leaf& leaf);
void writeTextLeaf(unsigned char* record, const Leaf& leaf, const std::string& text);

}  // namespace tavo_cli
