#pragma once
// What the reference pages take from include/tavo.h: each `#define
// TAVO_CODE_*` with its section, the comment after it and the `/** ... */`
// line above it, the names of the records, and each `#define TAVO_REASON_*`
// with the comment above it. The code reference (code_reference.cpp) and the
// error reference (error_reference.cpp) read the header through this one
// reader, so that both pages see it alike.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavo_docs {

// One `#define TAVO_CODE_*` of the header with what surrounds it.
struct HeaderCode {
  int32_t code = 0;
  std::string name;
  std::string section;
  std::string subsection;
  std::string sendsOrReads;          // the comment before the record
  std::string record;                // a record type, or "no record"
  std::string notes;                 // the comment after the record
  std::string description;           // the /** ... */ line above
  std::vector<int32_t> answerCodes;  // "(answer: code N)" of a request
};

// One `#define TAVO_REASON_*`: its number and the comment right above it,
// its lines joined by blanks.
struct HeaderReason {
  int32_t number = 0;
  std::string name;
  std::string comment;
};

struct Header {
  std::vector<HeaderCode> codes;  // in the header's order
  std::set<std::string> records;
  std::vector<HeaderReason> reasons;  // in the header's order
};

// Throws std::runtime_error when the file cannot be read.
Header readHeader(const std::string& path);

// The code of that name, or nullptr.
const HeaderCode* findCode(const Header& header, const std::string& name);

}  // namespace tavo_docs
