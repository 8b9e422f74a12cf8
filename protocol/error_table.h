#pragma once
// The printer's error numbers and their Polish messages.
//
// The printer reports only a number for its last error; the library turns it
// into the message that the application shows to the operator. Texts are
// Windows-1250 bytes.
#include <cstddef>
#include <cstdint>

namespace tavo {

// One error number and its text. A text that begins with a blank is a
// suffix: the message is "Błąd " followed by the text (so two blanks after
// the word). Any other text is the whole message.
struct ErrorTableRow {
  int32_t code;
  const char* text;
};

// The rows in ascending order of code.
extern const ErrorTableRow kErrorTable[];
extern const size_t kErrorTableRowCount;

// The row's text as stored (a suffix still without its prefix), or nullptr
// for a number the table does not know.
const char* errorTableText(int32_t code);

// Writes the full message for code into message: the field is first cleared
// over all messageSize bytes, then the message is written, cut to
// messageSize - 1 bytes so that it always ends with a NUL inside the field.
// An unknown code leaves the field empty. Nothing is written when message is
// null or messageSize is 0.
void translateError(int32_t code, char* message, size_t messageSize);

}  // namespace tavo
