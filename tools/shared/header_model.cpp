/*
 * Turns the JSON text of a header model into a HeaderModel and looks codes up in it.
 * readHeaderModel loads a file and hands its text to parseHeaderModel, which fills records, codes
 * and reasons through codeOf and reasonOf. Those two throw on a missing key or a wrong type, and
 * the parser turns that into one std::runtime_error, so no half-filled model is returned.
 */
#include "shared/header_model.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace tavo_tools {

const char* const kNoRecord = "no record";

namespace {

constexpr const char* kCodePrefix = "TAVO_CODE_";

HeaderCode codeOf(const nlohmann::json& entry) {
  HeaderCode code;
  code.code = entry.at("value").get<int32_t>();
  code.name = entry.at("name").get<std::string>();
  code.section = entry.at("section").get<std::string>();
  code.subsection = entry.at("subsection").get<std::string>();
  code.sendsOrReads = entry.at("sends").get<std::string>();
  code.record = entry.at("record").get<std::string>();
  code.notes = entry.at("notes").get<std::string>();
  code.description = entry.at("description").get<std::string>();
  code.answerCodes = entry.at("answerCodes").get<std::vector<int32_t>>();
  return code;
}

HeaderReason reasonOf(const nlohmann::json& entry) {
  return HeaderReason{entry.at("value").get<int32_t>(), entry.at("name").get<std::string>(),
                      entry.at("comment").get<std::string>()};
}

}  // namespace

std::string HeaderCode::shortName() const {
  const std::string prefix = kCodePrefix;
  // compare sees at most the prefix's length, so a shorter or unprefixed name simply differs and
  // comes back whole.
  return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : name;
}

// Scans in the order of the JSON array, so the first of two equal numbers wins. The pointer goes
// into codes and is good only while the model lives and codes is unchanged.
const HeaderCode* HeaderModel::code(int32_t number) const {
  for (const HeaderCode& entry : codes) {
    if (entry.code == number) return &entry;
  }
  return nullptr;
}

const HeaderCode* HeaderModel::codeNamed(const std::string& name) const {
  for (const HeaderCode& entry : codes) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

HeaderModel parseHeaderModel(const std::string& json) {
  try {
    const nlohmann::json model = nlohmann::json::parse(json);
    HeaderModel header;
    for (const auto& name : model.at("records")) header.records.insert(name.get<std::string>());
    for (const auto& entry : model.at("codes")) header.codes.push_back(codeOf(entry));
    for (const auto& entry : model.at("reasons")) header.reasons.push_back(reasonOf(entry));
    return header;
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("not a header model: ") + error.what());
  }
}

HeaderModel readHeaderModel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  // An empty file leaves the text empty, which is no JSON, so it ends in the parser's
  // runtime_error too.
  text << in.rdbuf();
  return parseHeaderModel(text.str());
}

}  // namespace tavo_tools
