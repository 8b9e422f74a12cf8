#pragma once
// The control commands of the printer's electronic documents and settings:
// what it keeps, and the size of the next document's electronic copy.

#include <string>
#include <vector>

#include "core/control.h"

namespace tavo_sim {

using ControlWords = std::vector<std::string>;

// "edocs": how many copies the printer keeps and how far they are confirmed.
ControlReply edocsCommand(const ControlWords& words, ControlInterpreter::Parts& parts);
// "edoc receipt|invoice NUMBER": the copy's journal number, length, lines, day.
ControlReply edocCommand(const ControlWords& words, ControlInterpreter::Parts& parts);
// "edoc-text receipt|invoice NUMBER": the copy's text, its lines joined by \n.
ControlReply edocTextCommand(const ControlWords& words, ControlInterpreter::Parts& parts);
// "edoc-size N|off": the next receipt's or invoice's copy is filled up to N
// characters.
ControlReply edocSizeCommand(const ControlWords& words, ControlInterpreter::Parts& parts);
// "certs": the certificate frames received, and the last one's numbers and length.
ControlReply certsCommand(const ControlWords& words, ControlInterpreter::Parts& parts);

}  // namespace tavo_sim
