/*
 * Turns the JSON bodies of the web API's POST routes into control commands and runs them through
 * the same interpreter that takes the fault options of the command line. Each action checks the
 * shape of its body, joins the values into a line of words, executes it and turns the reply into
 * an ActionResult. A blank or line break inside a value would change the words of the command, so
 * single values are checked before they are joined. setFaults can run several commands for one
 * body, and puts the old faults back when one is refused.
 */
#include "web/api_actions.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace tavo_sim {

namespace {

ActionResult failure(std::string why) { return {false, std::move(why), {}}; }

// A whole number that fits an int64, as a word of a control command.
std::optional<std::string> integerWord(const Json& value) {
  // Must come first: the library counts unsigned numbers as integers too, so the signed branch
  // below would turn 9223372036854775808 into a negative number. Here it gives none.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() >
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::nullopt;
    }
    return std::to_string(value.get<std::uint64_t>());
  }
  // Negative numbers arrive here. A number with a fraction part, even 5.0, is not an integer for
  // the library and gives none.
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  return std::nullopt;
}

// One word without blanks (a blank would make two words of it).
std::optional<std::string> textWord(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string text = value.get<std::string>();
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string::npos) return std::nullopt;
  return text;
}

// The arguments of one fault's command from its JSON value; none when the
// value has the wrong type.
using FaultArguments = std::function<std::optional<std::string>(const Json& value)>;

std::optional<std::string> number(const Json& value) { return integerWord(value); }

std::optional<std::string> numberOrOff(const Json& value) {
  if (value.is_null()) return std::string("off");
  return integerWord(value);
}

std::optional<std::string> onOff(const Json& value) {
  if (!value.is_boolean()) return std::nullopt;
  return std::string(value.get<bool>() ? "on" : "off");
}

// null (off), an error number, or {"error": N, "mnemonic": "$h"}.
std::optional<std::string> failNextArguments(const Json& value) {
  if (value.is_null()) return std::string("off");
  if (!value.is_object()) return integerWord(value);
  // An unknown key refuses the whole value, so a misspelt "mnemonic" is reported and not ignored.
  for (const auto& [key, item] : value.items()) {
    if (key != "error" && key != "mnemonic") return std::nullopt;
  }
  // Reading a missing key of a const Json is not allowed, so contains has to come first.
  const auto error = value.contains("error") ? integerWord(value["error"]) : std::nullopt;
  if (!error) return std::nullopt;
  if (!value.contains("mnemonic") || value["mnemonic"] == "") return error;
  const auto mnemonic = textWord(value["mnemonic"]);
  if (!mnemonic) return std::nullopt;
  // {"error": 7, "mnemonic": "$h"} gives "7 $h"; without the mnemonic it is just "7".
  return *error + " " + *mnemonic;
}

struct FaultKey {
  const char* name;  // the JSON key and the control command
  FaultArguments arguments;
  const char* expected;
};

// Commands run in the order of this table, whatever the order of the keys in the body. The two
// z-frames keys are not in it because together they make one command.
const std::vector<FaultKey>& faultKeys() {
  static const std::vector<FaultKey> keys = {
      {"silent", onOff, "true or false"},
      {"delay-per-byte", number, "milliseconds"},
      {"answer-delay", number, "milliseconds"},
      {"dle", textWord, "\"ok\", \"paper-out\", \"printer-error\" or \"offline\""},
      {"fail-next", failNextArguments,
       "null, an error number or {\"error\": N, \"mnemonic\": \"$h\"}"},
      {"drop-after", numberOrOff, "a byte count or null"},
      {"garbage", number, "a byte count"},
      {"book-offset", number, "grosze"},
      {"edoc-size", numberOrOff, "a character count or null"},
  };
  return keys;
}

// "z-frames" and "z-frames-all" are one command: a count and whether the
// status bytes get them too. The one not given stays as it is.
std::optional<std::string> zFramesCommand(const Json& faults, const Faults& now, std::string& why) {
  // None means that neither key was given, which is no error; a wrong value is told through why.
  if (!faults.contains("z-frames") && !faults.contains("z-frames-all")) return std::nullopt;
  // Starts from the present settings: with a count of 2, {"z-frames-all": true} gives "z-frames 2
  // all".
  std::string count = std::to_string(now.zFrames);
  bool all = now.zFramesBeforeStatus;
  if (faults.contains("z-frames")) {
    const auto given = integerWord(faults["z-frames"]);
    if (!given) why = "z-frames: expected a count of frames";
    count = given.value_or("");
  }
  if (faults.contains("z-frames-all")) {
    if (!faults["z-frames-all"].is_boolean()) why = "z-frames-all: expected true or false";
    all = faults["z-frames-all"].is_boolean() && faults["z-frames-all"].get<bool>();
  }
  // A command is returned even after a wrong value; faultCommands drops it because why is then
  // set.
  return "z-frames " + count + (all ? " all" : "");
}

// The control commands that set the faults the object names, in a fixed
// order; an empty list with `why` set when the object is wrong.
std::vector<std::string> faultCommands(const Json& faults, const Faults& now, std::string& why) {
  if (!faults.is_object() || faults.empty()) {
    why = "expected an object of faults, such as {\"dle\": \"paper-out\"}";
    return {};
  }
  // The names are checked before the values, so an unknown key is reported first and no key is
  // passed over in silence.
  for (const auto& item : faults.items()) {
    const std::string key = item.key();
    const bool known = key == "z-frames" || key == "z-frames-all" ||
                       std::any_of(faultKeys().begin(), faultKeys().end(),
                                   [&key](const FaultKey& fault) { return key == fault.name; });
    if (!known) {
      why = "no such fault: " + key;
      return {};
    }
  }
  std::vector<std::string> commands;
  for (const FaultKey& fault : faultKeys()) {
    if (!faults.contains(fault.name)) continue;
    const auto arguments = fault.arguments(faults[fault.name]);
    if (!arguments) {
      why = std::string(fault.name) + ": expected " + fault.expected;
      return {};
    }
    commands.push_back(std::string(fault.name) + " " + *arguments);
  }
  if (const auto zFrames = zFramesCommand(faults, now, why)) commands.push_back(*zFrames);
  if (!why.empty()) return {};
  return commands;
}

// The blank belongs to the test, and callers cut off these six characters: "error no paper"
// becomes "no paper".
bool isError(const ControlReply& reply) { return reply.text.rfind("error ", 0) == 0; }

ActionResult runOne(SharedPrinter::Parts& parts, const std::string& command) {
  const ControlReply reply = parts.control.execute(command);
  if (isError(reply)) return failure(reply.text.substr(6));
  return {true, {}, reply.text};
}

// The body's only key, as a text.
std::optional<std::string> onlyText(const Json& body, const char* key, std::string& why) {
  // The size test refuses extra keys. The value is read last, once the key is known to be there.
  if (!body.is_object() || body.size() != 1 || !body.contains(key) || !body[key].is_string()) {
    why = std::string("expected {\"") + key + "\": \"...\"}";
    return std::nullopt;
  }
  return body[key].get<std::string>();
}

}  // namespace

ActionResult setFaults(SharedPrinter::Parts& parts, const Json& faults) {
  std::string why;
  // The types of all values are checked before the first command runs, so a wrong one changes
  // nothing.
  const std::vector<std::string> commands = faultCommands(faults, parts.faults, why);
  if (commands.empty()) return failure(why);
  // The interpreter can still refuse a later command after earlier ones have worked. The document
  // size is saved apart because it is kept with the electronic documents and not in Faults; a new
  // fault key stored elsewhere would need saving here too.
  const Faults before = parts.faults;
  const auto sizeBefore = parts.model.state().electronic.nextDocumentSize;
  for (const std::string& command : commands) {
    const ControlReply reply = parts.control.execute(command);
    if (isError(reply)) {
      parts.faults = before;
      parts.model.state().electronic.nextDocumentSize = sizeBefore;
      // The command's first word names the fault: a refused "z-frames 3 all" is reported as
      // "z-frames: " and the reason.
      return failure(command.substr(0, command.find(' ')) + ": " + reply.text.substr(6));
    }
  }
  return {true, {}, "ok"};
}

ActionResult resetPrinter(SharedPrinter::Parts& parts, const Json& body) {
  // The empty object, which is also what an empty POST body becomes, runs "reset" without a word
  // after it.
  if (body.is_object() && body.empty()) return runOne(parts, "reset");
  std::string why;
  const auto what = onlyText(body, "what", why);
  if (!what) return failure(why + " (\"all\", \"faults\" or \"state\")");
  if (*what != "all" && *what != "faults" && *what != "state") {
    return failure("what: expected \"all\", \"faults\" or \"state\"");
  }
  return runOne(parts, "reset " + *what);
}

ActionResult setDate(SharedPrinter::Parts& parts, const Json& body) {
  std::string why;
  const auto date = onlyText(body, "date", why);
  if (!date) return failure(why + " (YYYY-MM-DD or \"host\")");
  // A blank would add a word to the command. Whether the date itself is valid is left to the
  // interpreter.
  if (date->find_first_of(" \t\r\n") != std::string::npos) {
    return failure("date: expected YYYY-MM-DD or \"host\"");
  }
  return runOne(parts, "date " + *date);
}

ActionResult setTotals(SharedPrinter::Parts& parts, const Json& body) {
  // Two keys, both of them known, leave no room for a third. The values are read only when this
  // holds.
  const bool shaped =
      body.is_object() && body.size() == 2 && body.contains("receipt") && body.contains("invoice");
  const auto receipt = shaped ? integerWord(body["receipt"]) : std::nullopt;
  const auto invoice = shaped ? integerWord(body["invoice"]) : std::nullopt;
  if (!receipt || !invoice) return failure("expected {\"receipt\": GROSZE, \"invoice\": GROSZE}");
  return runOne(parts, "set-totals " + *receipt + " " + *invoice);
}

ActionResult runControlCommand(SharedPrinter::Parts& parts, const Json& body) {
  std::string why;
  const auto command = onlyText(body, "command", why);
  if (!command) return failure(why);
  // Blanks are allowed here, since the text is a whole command with its arguments; only a second
  // line is refused.
  if (command->find_first_of("\r\n") != std::string::npos) {
    return failure("command: one line, without line breaks");
  }
  // The interpreter decides what counts as quit, so the test is on its reply, after the command
  // has been executed.
  const ControlReply reply = parts.control.execute(*command);
  if (reply.quit) {
    // The program stops only from its control channel or a signal.
    return failure("quit is taken on the control channel only");
  }
  if (isError(reply)) return failure(reply.text.substr(6));
  return {true, {}, reply.text};
}

}  // namespace tavo_sim
