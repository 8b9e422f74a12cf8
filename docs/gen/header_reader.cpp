/*
 * Scans a C header line by line with regular expressions and collects its record types, code
 * defines and reason defines into one Header. Continued lines are joined first, so a define and
 * its comment can be matched as one string. Record names are gathered in a pass of their own,
 * because splitting a define's comment depends on knowing them all. The second pass carries the
 * current section and subsection along and stamps them on each code define it meets.
 */
#include "docs/gen/header_reader.h"

#include <fstream>
#include <istream>
#include <regex>
#include <stdexcept>

namespace tavo_docs {

namespace {

std::string trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The parts of a define's comment between its semicolons; a semicolon
// within quotes belongs to the frame text ("243;param1$r").
std::vector<std::string> commentParts(const std::string& text) {
  // The result has at least one part: an empty comment gives a single empty string.
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      parts.push_back(trim(part));
      part.clear();
    } else {
      part += c;
    }
  }
  parts.push_back(trim(part));
  return parts;
}

// Logical lines: a line ending in a backslash goes on with the next.
std::vector<std::string> logicalLines(std::istream& in) {
  std::vector<std::string> lines;
  std::string line;
  std::string pending;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\\') {
      // The backslash becomes a blank, so words on either side of the break stay apart.
      pending += line.substr(0, line.size() - 1) + " ";
      continue;
    }
    lines.push_back(pending + line);
    pending.clear();
  }
  // Keeps the text when the input ends on a continued line.
  if (!pending.empty()) lines.push_back(pending);
  return lines;
}

// "codes 43, 53 to 62, 64" -> 43, 53, 54, ..., 62, 64.
std::vector<int32_t> codeList(const std::string& text) {
  std::vector<int32_t> codes;
  const std::regex item(R"((\d+)(?: to (\d+))?)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    const int32_t first = std::stoi((*it)[1]);
    // A lone number is a range of one; a range whose end is below its start adds nothing.
    const int32_t last = (*it)[2].matched ? std::stoi((*it)[2]) : first;
    for (int32_t code = first; code <= last; ++code) codes.push_back(code);
  }
  return codes;
}

// The part naming a record is the pivot: parts before it go to sendsOrReads, those after it to
// notes. With "a; no record; b; c" the pivot is 1 and notes becomes "b; c".
void splitComment(HeaderCode& entry, const std::string& comment, const Header& header) {
  const std::vector<std::string> parts = commentParts(comment);
  // One past the end means no record was found, and then every part lands in sendsOrReads. The
  // loop does not stop at a match, so the last matching part wins.
  size_t recordAt = parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] == "no record" || header.records.count(parts[i]) != 0) recordAt = i;
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string& target = i < recordAt    ? entry.sendsOrReads
                          : i == recordAt ? entry.record
                                          : entry.notes;
    if (!target.empty()) target += "; ";
    target += parts[i];
  }
}

// The text of the block comment that ends on the line before `at`, its lines
// joined by one blank each; empty when that line ends no comment.
std::string commentAbove(const std::vector<std::string>& lines, size_t at) {
  if (at == 0) return "";
  const std::string last = trim(lines[at - 1]);
  if (last.size() < 2 || last.compare(last.size() - 2, 2, "*/") != 0) return "";
  size_t first = at - 1;
  while (trim(lines[first]).compare(0, 2, "/*") != 0) {
    if (first == 0) return "";
    --first;
  }
  std::string text;
  for (size_t i = first; i < at; ++i) {
    std::string line = trim(lines[i]);
    if (i == first) line = line.substr(line.compare(0, 3, "/**") == 0 ? 3 : 2);
    if (i == at - 1) line = line.substr(0, line.size() - 2);
    if (i != first && line.compare(0, 1, "*") == 0) line = line.substr(1);
    line = trim(line);
    if (line.empty()) continue;
    if (!text.empty()) text += ' ';
    text += line;
  }
  return text;
}

}  // namespace

Header readHeader(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  const std::vector<std::string> lines = logicalLines(in);

  Header header;
  const std::regex record(R"(^typedef struct (\w+) \{)");
  // Must finish before the defines are read, since a define may name a record declared further
  // down.
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_search(line, match, record)) header.records.insert(match[1]);
  }

  const std::regex section(R"(^/\* (\d+\. .*?) *\*/$)");
  const std::regex subsection(R"(^/\* --- (.*?) -+ \*/$)");
  const std::regex define(R"(^#define (TAVO_CODE_\w+)\s+(\d+)\s*/\*\s*(.*?)\s*\*/$)");
  const std::regex reason(R"(^#define (TAVO_REASON_\w+)\s+(\d+)\s*$)");
  const std::regex description(R"(^/\*\* (.*) \*/$)");
  const std::regex answer(R"(\(answer: (codes? [^)]*)\))");
  std::string currentSection;
  std::string currentSubsection;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    if (std::regex_match(lines[i], match, section)) {
      currentSection = match[1];
      // A subsection belongs to its section, so a new section starts without one.
      currentSubsection.clear();
    } else if (std::regex_match(lines[i], match, subsection)) {
      currentSubsection = match[1];
    } else if (std::regex_match(lines[i], match, reason)) {
      header.reasons.push_back({std::stoi(match[2]), match[1], commentAbove(lines, i)});
    } else if (std::regex_match(lines[i], match, define)) {
      HeaderCode entry;
      entry.name = match[1];
      entry.code = std::stoi(match[2]);
      entry.section = currentSection;
      entry.subsection = currentSubsection;
      splitComment(entry, match[3], header);
      std::smatch text;
      // Only a one-line description directly above counts here, unlike the comments of reasons,
      // which may span lines.
      if (i > 0 && std::regex_match(lines[i - 1], text, description)) {
        entry.description = text[1];
        std::smatch answers;
        if (std::regex_search(entry.description, answers, answer)) {
          entry.answerCodes = codeList(answers[1]);
        }
      }
      header.codes.push_back(entry);
    }
  }
  return header;
}

// The pointer refers into header.codes, so it holds only while that vector lives unchanged. With
// duplicate names the first entry is returned.
const HeaderCode* findCode(const Header& header, const std::string& name) {
  for (const HeaderCode& entry : header.codes) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace tavo_docs
