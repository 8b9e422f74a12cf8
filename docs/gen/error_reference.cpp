// Prints docs/errors.md, the reference of the printer's error numbers, from
// the library's own message table (protocol/error_table.cpp: each number's
// message exactly as tavo_get_last_error gives it, turned from Windows-1250
// into UTF-8 for the page), the notes beside each number
// (docs/gen/error_notes.inc: the message in English and what the till should
// do), and include/tavo.h, read as its model (tools/shared/header_model.h)
// as the code reference reads it: the names and numbers of the codes the
// notes name, and the library's own reasons (TAVO_REASON_*) with the
// comment above each.
//
//   tavo_error_reference tools/shared/header_model.json [docs/errors.md]
//
// It fails, naming the number, when a number of the table has no note or a
// note has no number in the table, when a note names a code tavo.h lacks,
// and when tavo.h has no reason, a reason has no comment or one shares its
// number with another, so the page cannot fall behind the library.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "docs/gen/markdown.h"
#include "protocol/charset.h"
#include "protocol/error_table.h"
#include "shared/header_model.h"
#include "tavo.h"

namespace {

using tavo_docs::markdownCell;
using Header = tavo_tools::HeaderModel;

struct ErrorNote {
  int32_t number;
  const char* english;
  const char* advice;  // empty where what to do is not clear
};

const ErrorNote kErrorNotes[] = {
#include "docs/gen/error_notes.inc"
};

// The message the application reads from LastError for this number.
std::string messageOf(int32_t number) {
  LastError lastError;
  std::memset(&lastError, 0, sizeof lastError);
  lastError.code = number;
  tavo::translateError(lastError.code, lastError.message, sizeof lastError.message);
  return lastError.message;
}

// The message as UTF-8 in a code span, its line feed shown as \n.
std::string messageCell(const std::string& cp1250) {
  std::string text;
  for (char c : tavo::cp1250ToUtf8(cp1250.data(), cp1250.size())) {
    if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return "`" + markdownCell(text) + "`";
}

// Replaces each {TAVO_CODE_NAME} with the code's name and number from the
// header; a name the header lacks is an error.
std::string withCodes(const std::string& text, const Header& header, const std::string& where,
                      std::vector<std::string>& errors) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const size_t open = text.find('{', pos);
    if (open == std::string::npos) break;
    const size_t close = text.find('}', open);
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 1, close - open - 1);
    out += text.substr(pos, open - pos);
    const tavo_tools::HeaderCode* code = header.codeNamed(name);
    if (code == nullptr) {
      errors.push_back(where + " names " + name + ", which tavo.h does not define");
      out += name;
    } else {
      out += "`" + name + "` (code " + std::to_string(code->code) + ")";
    }
    pos = close + 1;
  }
  return out + text.substr(pos);
}

struct ErrorRow {
  int32_t number;
  std::string message;  // Windows-1250, as in LastError
  std::string english;
  std::string advice;
};

std::vector<ErrorRow> errorRows(const Header& header, std::vector<std::string>& errors) {
  std::map<int32_t, const ErrorNote*> notes;
  for (const ErrorNote& note : kErrorNotes) {
    if (!notes.emplace(note.number, &note).second) {
      errors.push_back("error " + std::to_string(note.number) + " has two notes");
    }
  }
  std::vector<ErrorRow> rows;
  std::set<int32_t> inTable;
  for (size_t i = 0; i < tavo::kErrorTableRowCount; ++i) {
    const int32_t number = tavo::kErrorTable[i].code;
    inTable.insert(number);
    const std::string where = "error " + std::to_string(number);
    const auto note = notes.find(number);
    if (note == notes.end() || note->second->english[0] == '\0') {
      errors.push_back(where + " has no note in docs/gen/error_notes.inc");
      continue;
    }
    rows.push_back({number, messageOf(number), note->second->english,
                    withCodes(note->second->advice, header, where, errors)});
  }
  for (const auto& [number, note] : notes) {
    if (inTable.count(number) == 0) {
      errors.push_back("error " + std::to_string(number) +
                       " has a note but no message in the library's table");
    }
  }
  return rows;
}

void checkReasons(const Header& header, std::vector<std::string>& errors) {
  if (header.reasons.empty()) errors.push_back("tavo.h defines no TAVO_REASON_* constant");
  std::set<int32_t> numbers;
  for (const tavo_tools::HeaderReason& reason : header.reasons) {
    const std::string which = reason.name + " (" + std::to_string(reason.number) + ")";
    if (reason.comment.empty()) errors.push_back(which + " has no comment above its #define");
    if (!numbers.insert(reason.number).second) {
      errors.push_back(which + " shares its number with another reason");
    }
  }
}

const char kIntroduction[] =
    "When the printer did not execute a command, it keeps the number of its error, and the "
    "library asks it for that number (\"#n\") and turns it into the Polish message listed "
    "here.\n\n"
    "- With the flag `TAVO_ERROR_QUERY`, `tavo_ioctrl` returns the number when the printer "
    "reports that it did not execute the command and the number is in this table.\n"
    "- `tavo_get_last_error` fills `LastError`: `code` holds the number, `message` its message "
    "in Windows-1250 (shown here in UTF-8). A number that is not in this table gives an empty "
    "message while `code` keeps it, and `tavo_ioctrl` then returns -1 with the reason "
    "`TAVO_REASON_PRINTER_ERROR`; `code` is -1 when the printer's answer held no number.\n"
    "- {TAVO_CODE_ERROR_REQUEST} and {TAVO_CODE_ERROR_READ} ask for the number without the "
    "flag.\n"
    "- The messages are the printer's as tills have always shown them: many without their "
    "Polish accents, a few misspelt. Match on the number, never on the text. A message that "
    "begins with `B\xC5\x82\xC4\x85"
    "d` has two blanks after that word; `\\n` stands for the line "
    "feed (0x0A) that splits a message in two lines.\n"
    "- *What the till should do* is given where it is clear. The printer did not execute the "
    "refused command, so nothing of that command was printed or booked.\n"
    "- The virtual printer refuses the next command with any of these numbers on its control "
    "command `fail-next ERRNO` ([sim/README.md](../sim/README.md#the-control-channel)).\n";

void printErrors(std::ostream& out, const std::vector<ErrorRow>& rows) {
  out << "\n## The printer's error numbers\n\n"
         "| Number | Message | In English | What the till should do |\n"
         "|---|---|---|---|\n";
  for (const ErrorRow& row : rows) {
    out << "| " << row.number << " | " << messageCell(row.message) << " | "
        << markdownCell(row.english) << " | " << markdownCell(row.advice) << " |\n";
  }
}

const char kReasonsIntroduction[] =
    "Beside the printer's numbers, the library gives every call a reason of its own: "
    "`tavo_get_last_reason` returns one of these numbers and fills `LastReason` with an English "
    "text of the particulars (the address, the time-out, the field, the file; the same text as "
    "the communication log's line) and, for the outcomes of the amount check, the totals. When "
    "the printer refused a command the reason is `TAVO_REASON_PRINTER_ERROR` and its number is "
    "one of the table above. The numbers are part of the calling interface: never changed, "
    "never reused. After a closing that failed, see [did-it-print.md](did-it-print.md).\n\n";

void printReasons(std::ostream& out, const Header& header) {
  out << "\n## The library's own reasons\n\n"
      << kReasonsIntroduction
      << "| Number | Name | Meaning |\n"
         "|---|---|---|\n";
  for (const tavo_tools::HeaderReason& reason : header.reasons) {
    out << "| " << reason.number << " | `" << reason.name << "` | " << markdownCell(reason.comment)
        << " |\n";
  }
}

void printReference(std::ostream& out, const Header& header, const std::string& introduction,
                    const std::vector<ErrorRow>& rows) {
  out << "# Printer error numbers\n\n"
         "<!-- Generated by docs/gen/error_reference.cpp from the library's message table\n"
         "     (protocol/error_table.cpp), the notes in docs/gen/error_notes.inc and\n"
         "     include/tavo.h; do not edit. Write it again with\n"
         "     cmake --build build/gcc --target error_reference -->\n\n"
      << introduction;
  printErrors(out, rows);
  printReasons(out, header);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: tavo_error_reference tools/shared/header_model.json [OUTPUT]\n";
    return 2;
  }
  try {
    std::vector<std::string> errors;
    const Header header = tavo_tools::readHeaderModel(argv[1]);
    const std::string introduction = withCodes(kIntroduction, header, "the introduction", errors);
    const std::vector<ErrorRow> rows = errorRows(header, errors);
    checkReasons(header, errors);
    for (const std::string& error : errors) std::cerr << "error reference: " << error << "\n";
    if (!errors.empty()) return 1;
    if (argc == 2) {
      printReference(std::cout, header, introduction, rows);
      return 0;
    }
    std::ofstream out(argv[2], std::ios::binary);
    printReference(out, header, introduction, rows);
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "error reference: " << error.what() << "\n";
    return 1;
  }
}
