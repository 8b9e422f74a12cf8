#pragma once
// The printer's character set, read back for the paper roll: Windows-1250
// with the 18 Polish letters at their Mazovia code points.

#include <string>
#include <string_view>

namespace tavo_sim {

// One printer byte as its Windows-1250 byte (only the 18 letters move).
unsigned char printerToWindows1250(unsigned char printerByte);

// Printer text as UTF-8. Bytes below 0x80 stay as they are; the five byte
// values that Windows-1250 leaves undefined come out as '?'.
std::string printerTextToUtf8(std::string_view printerText);

// Windows-1250 text as UTF-8, for the few texts the library sends without
// translation to the printer's character set.
std::string windows1250ToUtf8(std::string_view text);

// UTF-8 text (the paper roll's) in the printer's character set, as the
// printer keeps the texts of its electronic documents: a character that
// Windows-1250 lacks, and a byte that is not UTF-8, becomes '?'.
std::string utf8ToPrinterText(std::string_view utf8);

// The number of characters (not bytes) of a UTF-8 text, for column layout.
std::size_t utf8Length(std::string_view text);

}  // namespace tavo_sim
