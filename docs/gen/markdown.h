#pragma once
// Markdown helpers of the generated reference pages.
#include <string>

namespace tavo_docs {

// A text as one cell of a Markdown table: a '|' would end the cell.
inline std::string markdownCell(const std::string& text) {
  std::string cell;
  for (char c : text) {
    if (c == '|') cell += '\\';
    cell += c;
  }
  return cell;
}

}  // namespace tavo_docs
