#pragma once
// The conventions of include/tavo.h as the bindings generator reads them
// (bindings/generator/model.py, the one reader of the header), exported as
// tools/shared/header_model.json: every command code with its section,
// what it sends or reads, its record, its notes, its one-line description
// and the codes that read its answer; every record's name; every reason
// with its comment. The code and error references read the file; the log
// explainer carries it in the program.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tavo_tools {

// What the model says of a code that takes no record.
extern const char* const kNoRecord;  // "no record"

struct HeaderCode {
  int32_t code = 0;
  std::string name;  // "TAVO_CODE_RECEIPT_LINE"
  std::string section;
  std::string subsection;
  std::string sendsOrReads;          // the comment before the record
  std::string record;                // a record type, or "no record"
  std::string notes;                 // the comment after the record
  std::string description;           // the /** ... */ line above the #define
  std::vector<int32_t> answerCodes;  // "(answer: code N)" of a request

  bool takesRecord() const { return record != kNoRecord; }
  // "RECEIPT_LINE"
  std::string shortName() const;
};

struct HeaderReason {
  int32_t number = 0;
  std::string name;
  std::string comment;  // the comment above it, its lines joined by blanks
};

struct HeaderModel {
  std::vector<HeaderCode> codes;  // in the header's order
  std::set<std::string> records;
  std::vector<HeaderReason> reasons;  // in the header's order

  // The code of that number or name, or null.
  const HeaderCode* code(int32_t number) const;
  const HeaderCode* codeNamed(const std::string& name) const;
};

// Throws std::runtime_error when the text is no header model.
HeaderModel parseHeaderModel(const std::string& json);
// Throws std::runtime_error when the file cannot be read or is no model.
HeaderModel readHeaderModel(const std::string& path);

// The model of the header this program was built with.
const HeaderModel& builtInHeaderModel();

}  // namespace tavo_tools
