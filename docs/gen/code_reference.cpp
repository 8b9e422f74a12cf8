// Prints docs/codes.md, the reference of every command code of tavo_ioctrl,
// from the two places that define the codes: the code table the dispatcher
// runs (commands/*/*_rows.cpp, through allCommandGroups) and
// include/tavo.h, whose `#define TAVO_CODE_*` lines give each code its name,
// what it sends or reads and its record, and whose `/** ... */` line above
// each of them says what the code does for the POS.
//
//   tavo_code_reference tools/shared/header_model.json [docs/codes.md]
//
// The header comes as its model (tools/shared/header_model.h), which the
// bindings generator writes from tavo.h and the error reference and the log
// explainer read too. It fails, naming the code, when a code of the table
// has no name, no description or a record that disagrees with its row, so
// the page cannot fall behind the library.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/command_table.h"
#include "docs/gen/markdown.h"
#include "shared/header_model.h"
#include "tavo.h"

namespace {

using tavo::CommandRow;
using tavo::DocumentRole;
using tavo::SuccessRule;
using tavo_docs::markdownCell;
using tavo_tools::HeaderCode;
using Header = tavo_tools::HeaderModel;

// The size of every record, from the list the layout checks expand.
const std::map<std::string, size_t>& recordSizes() {
  static const std::map<std::string, size_t> sizes = {
#define TAVO_LAYOUT_SIZE(type, size) {#type, sizeof(type)},
#define TAVO_LAYOUT_OFFSET(type, field, off)
#include "api/record_layouts.inc"
#undef TAVO_LAYOUT_SIZE
#undef TAVO_LAYOUT_OFFSET
  };
  return sizes;
}

bool sendsNothing(const HeaderCode& entry) {
  return entry.sendsOrReads.find("nothing sent") != std::string::npos ||
         entry.sendsOrReads.find("does nothing") != std::string::npos;
}

bool readsAnswer(const HeaderCode& entry) {
  return entry.sendsOrReads.find("answer") != std::string::npos;
}

std::string successRule(const CommandRow& row, const HeaderCode& entry) {
  if (isClosing(row.role)) {
    return "the request was written and the status check that always follows passed; with the "
           "amount check on, the printer's totals also grew by exactly the document's amount";
  }
  switch (row.rule) {
    case SuccessRule::nonzero:
    case SuccessRule::one:
      return readsAnswer(entry) ? "an answer was read" : "the request was written";
    case SuccessRule::positive:
      return "at least one byte was written";
    case SuccessRule::zero:
      return "the command's own result is 0";
    case SuccessRule::value:
      return "the command's own result is not -1, and is returned";
    case SuccessRule::always:
      return sendsNothing(entry) ? "always" : "always, even when nothing was written";
    case SuccessRule::own:
      return "the command's own verdict, returned as it is";
  }
  return "";
}

std::string flagsFor(const CommandRow& row, const HeaderCode& entry) {
  if (!entry.answerCodes.empty()) {
    return "none: a flag's status bytes would come before the answer is read";
  }
  if (isOpening(row.role)) {
    return "`TAVO_AMOUNT_CHECK` (starts the amount check), `TAVO_STATUS_CHECK`, "
           "`TAVO_ERROR_QUERY`";
  }
  if (isClosing(row.role)) {
    return "`TAVO_ERROR_QUERY` (the status check runs anyway); not `TAVO_AMOUNT_CHECK`, which "
           "would drop the check begun at the opening";
  }
  if (row.code == TAVO_CODE_NOP) return "`TAVO_STATUS_CHECK`, `TAVO_ERROR_QUERY`: a check alone";
  if (row.code == TAVO_CODE_VERIFY_AMOUNTS) return "none; with `TAVO_AMOUNT_CHECK` it fails";
  if (sendsNothing(entry) || readsAnswer(entry)) return "none needed";
  if (row.rule == SuccessRule::always) {
    return "`TAVO_STATUS_CHECK` or `TAVO_ERROR_QUERY`, to learn whether it was printed";
  }
  if (row.rule == SuccessRule::own && row.handler.needsRecord) {
    return "`TAVO_STATUS_CHECK`, `TAVO_ERROR_QUERY`; it checks the amounts without "
           "`TAVO_AMOUNT_CHECK`";
  }
  return "`TAVO_STATUS_CHECK`, `TAVO_ERROR_QUERY`";
}

std::string recordCell(const HeaderCode& entry) {
  if (entry.record == "no record") return "none";
  return "`" + entry.record + "` (" + std::to_string(recordSizes().at(entry.record)) + " bytes)";
}

std::string sendsCell(const HeaderCode& entry) {
  std::string text = entry.sendsOrReads;
  if (!entry.notes.empty()) text += "; " + entry.notes;
  return markdownCell(text);
}

// Every code of the table with its header entry; a fault in either is an
// error that names the code.
struct Reference {
  std::vector<std::pair<const HeaderCode*, const CommandRow*>> entries;  // header order
  std::vector<const HeaderCode*> notInTable;
};

Reference match(const Header& header, std::vector<std::string>& errors) {
  std::map<int32_t, const CommandRow*> rows;
  const tavo::CommandGroups groups = tavo::allCommandGroups();
  for (size_t g = 0; g < groups.count; ++g) {
    for (size_t i = 0; i < groups.groups[g]->count; ++i) {
      const CommandRow& row = groups.groups[g]->rows[i];
      rows[row.code] = &row;
    }
  }
  std::map<int32_t, const HeaderCode*> named;
  for (const HeaderCode& entry : header.codes) named[entry.code] = &entry;

  Reference reference;
  for (const auto& [code, row] : rows) {
    if (named.count(code) == 0) errors.push_back("code " + std::to_string(code) + " has no name");
  }
  for (const HeaderCode& entry : header.codes) {
    const auto row = rows.find(entry.code);
    if (row == rows.end()) {
      reference.notInTable.push_back(&entry);
      continue;
    }
    const std::string which = entry.name + " (" + std::to_string(entry.code) + ")";
    if (entry.description.empty()) {
      errors.push_back(which + " has no /** description */ line above its #define");
    }
    if (entry.record.empty()) {
      errors.push_back(which + " names no record type or \"no record\"");
    } else if ((entry.record == "no record") == row->second->handler.needsRecord) {
      errors.push_back(which + ": tavo.h says \"" + entry.record +
                       "\", which its row in the code table contradicts");
    } else if (entry.record != "no record" && recordSizes().count(entry.record) == 0) {
      errors.push_back(which + ": record " + entry.record + " is not in api/record_layouts.inc");
    }
    for (int32_t answer : entry.answerCodes) {
      const auto reader = named.find(answer);
      if (rows.count(answer) == 0 || reader == named.end() || !readsAnswer(*reader->second)) {
        errors.push_back(which + ": its answer code " + std::to_string(answer) +
                         " is no answer reader of the code table");
      }
    }
    reference.entries.emplace_back(&entry, row->second);
  }
  return reference;
}

void printIntroduction(std::ostream& out) {
  out << "# Command codes of `tavo_ioctrl`\n\n"
         "<!-- Generated by docs/gen/code_reference.cpp from the code table\n"
         "     (commands/*/*_rows.cpp) and include/tavo.h; do not edit. Write it again\n"
         "     with\n"
         "     cmake --build build/gcc --target code_reference -->\n\n"
         "`tavo_ioctrl(code, record, 0, flags)` runs one command. It returns 0 when the "
         "command succeeded by the rule in the column *Succeeds when*, -1 when not (also for a "
         "code not listed here), and with `TAVO_ERROR_QUERY` the printer's error number when "
         "the printer refused the command. Every record is declared in `tavo.h`, with the "
         "meaning of each field.\n\n"
         "- **Sends or reads**: the frame's mnemonic or the tag of the answer read, as on the "
         "wire.\n"
         "- **Flags**: the flags worth passing with the code. `TAVO_STATUS_CHECK` checks the "
         "printer's status bytes afterwards, `TAVO_ERROR_QUERY` fetches the printer's error "
         "when it did not execute the command, `TAVO_AMOUNT_CHECK` belongs on the opening of "
         "a receipt or invoice only: on any other code it drops the amount check of the open "
         "document.\n"
         "- A query is two codes: the request, then the code that reads its answer, with no "
         "other command and no flag in between.\n";
}

void printTable(std::ostream& out,
                const std::vector<std::pair<const HeaderCode*, const CommandRow*>>& entries) {
  out << "| Code | Name | What it does | Record | Sends or reads | Succeeds when | Flags |\n"
         "|---|---|---|---|---|---|---|\n";
  for (const auto& [entry, row] : entries) {
    out << "| " << entry->code << " | `" << entry->name << "` | "
        << markdownCell(entry->description) << " | " << recordCell(*entry) << " | "
        << sendsCell(*entry) << " | " << successRule(*row, *entry) << " | "
        << flagsFor(*row, *entry) << " |\n";
  }
}

void printReference(std::ostream& out, const Reference& reference) {
  printIntroduction(out);
  std::string section;
  std::string subsection;
  std::vector<std::pair<const HeaderCode*, const CommandRow*>> block;
  auto flush = [&] {
    if (block.empty()) return;
    printTable(out, block);
    block.clear();
  };
  for (const auto& entry : reference.entries) {
    if (entry.first->section != section) {
      flush();
      section = entry.first->section;
      subsection.clear();
      out << "\n## " << section << "\n";
    }
    if (entry.first->subsection != subsection) {
      flush();
      subsection = entry.first->subsection;
      out << "\n### " << subsection << "\n";
    }
    if (block.empty()) out << "\n";
    block.push_back(entry);
  }
  flush();
  if (!reference.notInTable.empty()) {
    out << "\n## Defined in tavo.h, not run by this build\n\n"
           "`tavo_ioctrl` returns -1 for these codes:";
    const char* separator = " ";
    for (const HeaderCode* entry : reference.notInTable) {
      out << separator << entry->code << " `" << entry->name << "`";
      separator = ", ";
    }
    out << ".\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::cerr << "usage: tavo_code_reference tools/shared/header_model.json [OUTPUT]\n";
    return 2;
  }
  try {
    std::vector<std::string> errors;
    const Header header = tavo_tools::readHeaderModel(argv[1]);
    const Reference reference = match(header, errors);
    for (const std::string& error : errors) std::cerr << "code reference: " << error << "\n";
    if (!errors.empty()) return 1;
    if (argc == 2) {
      printReference(std::cout, reference);
      return 0;
    }
    std::ofstream out(argv[2], std::ios::binary);
    printReference(out, reference);
    out.close();
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "code reference: " << error.what() << "\n";
    return 1;
  }
}
