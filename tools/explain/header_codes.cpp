/*
 * Turns header text, embedded as string pieces, into a map from command code to name, description,
 * record name and answer codes. readHeader goes through the joined text line by line: a one-line
 * description is held until the next matching define takes it, and the comment behind that define
 * is searched for a record known to recordLayout. The parse runs once, on the first call of
 * headerCodes, and later lookups share its map.
 */
#include "header_codes.h"

#include <regex>
#include <sstream>

#include "records.h"

namespace tavo_cli {

namespace {

// tavo.h, in pieces of a length every compiler takes.
const char* const kHeaderPieces[] = {
#include "tavo_header_text.inc"
};

std::string headerText() {
  std::string text;
  for (const char* piece : kHeaderPieces) text += piece;
  return text;
}

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parts of a define's comment between semicolons outside quotes.
std::vector<std::string> commentParts(const std::string& text) {
  // Starting with one empty part lets back() work at once; `a; "b; c"` gives two parts, `a` and
  // `"b; c"`.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  for (std::string& part : parts) part = trim(part);
  return parts;
}

// "codes 43, 53 to 62, 64" -> 43, 53, ..., 62, 64.
std::vector<int32_t> codeList(const std::string& text) {
  std::vector<int32_t> codes;
  const std::regex item(R"((\d+)(?: to (\d+))?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    // "53 to 62" gives ten codes, both ends included; a lone 43 is its own end, and a range
    // written backwards adds none.
    const int32_t first = std::stoi((*it)[1]);
    const int32_t last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
    for (int32_t code = first; code <= last; ++code) codes.push_back(code);
  }
  return codes;
}

std::map<int32_t, HeaderCode> readHeader() {
  std::map<int32_t, HeaderCode> codes;
  const std::regex define(R"(^#define TAVO_CODE_(\w+)\s+(\d+)\s*/\*\s*(.*?)\s*\*/\s*$)");
  const std::regex description(R"(^/\*\* (.*) \*/\s*$)");
  const std::regex answer(R"(\(answer: codes? ([^)]*)\))");
  std::istringstream in(headerText());
  std::string line;
  std::string lastDescription;
  while (std::getline(in, line)) {
    std::smatch match;
    if (std::regex_match(line, match, description)) {
      lastDescription = match[1];
      continue;
    }
    // A line of neither form leaves lastDescription as it is, so other lines may stand between a
    // description and its define.
    if (!std::regex_match(line, match, define)) continue;
    HeaderCode entry;
    entry.name = match[1];
    entry.code = std::stoi(match[2]);
    entry.description = lastDescription;
    for (const std::string& part : commentParts(match[3])) {
      // A part counts only if it is exactly a layout's name; other remarks are passed over.
      if (recordLayout(part) != nullptr) entry.record = part;
    }
    std::smatch answered;
    if (std::regex_search(lastDescription, answered, answer)) {
      entry.answerCodes = codeList(answered[1]);
    }
    // Without this, a define that has no description would take over the previous one's text and
    // answer codes.
    lastDescription.clear();
    codes[entry.code] = entry;
  }
  return codes;
}

}  // namespace

const std::map<int32_t, HeaderCode>& headerCodes() {
  static const std::map<int32_t, HeaderCode> codes = readHeader();
  return codes;
}

const HeaderCode* headerCode(int32_t code) {
  const auto found = headerCodes().find(code);
  return found == headerCodes().end() ? nullptr : &found->second;
}

}  // namespace tavo_cli
