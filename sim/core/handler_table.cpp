/*
 * Maps mnemonics to handler entries and takes frames apart with that map: split matches the
 * mnemonic after the parameters and looks up its checksum rule before assembling the frame, so the
 * handlers must be added first.
 */
#include "core/handler_table.h"

namespace tavo_sim {

void HandlerTable::add(std::string mnemonic, HandlerEntry entry) {
  if (mnemonic.size() > longestMnemonic_) longestMnemonic_ = mnemonic.size();
  // A mnemonic added twice keeps the later entry.
  entries_[std::move(mnemonic)] = std::move(entry);
}

const HandlerEntry* HandlerTable::find(const std::string& mnemonic) const {
  const auto found = entries_.find(mnemonic);
  return found == entries_.end() ? nullptr : &found->second;
}

std::string HandlerTable::matchMnemonic(std::string_view text) const {
  const std::size_t longest = text.size() < longestMnemonic_ ? text.size() : longestMnemonic_;
  // Longest first, so that "#LOG" wins over any shorter mnemonic that begins it.
  for (std::size_t length = longest; length >= 2; --length) {
    const std::string_view candidate = text.substr(0, length);
    if (entries_.find(candidate) != entries_.end()) return std::string(candidate);
  }
  // A text of one byte skips the loop and comes back whole.
  return std::string(text.substr(0, 2));
}

void addAllHandlers(HandlerTable& table) {
  addIdentityHandlers(table);
  addInformationHandlers(table);
  addDeviceQueryHandlers(table);
  addSettingsHandlers(table);
  addSalesHandlers(table);
  addReceiptLineHandlers(table);
  addNonFiscalHandlers(table);
  addDisplayHandlers(table);
  addReportHandlers(table);
  addCashHandlers(table);
  addGraphicsHandlers(table);
  addFileHandlers(table);
  addMemoryHandlers(table);
  addEDocHandlers(table);
}

Frame HandlerTable::split(const Bytes& content) const {
  const std::size_t paramsEnd = mnemonicStart(content);
  std::string mnemonic;
  if (paramsEnd < content.size()) {
    mnemonic = matchMnemonic(std::string_view(content).substr(paramsEnd));
  }
  const HandlerEntry* entry = find(mnemonic);
  // An unknown or missing mnemonic has no entry, so its checksum rule falls back to Detect.
  const ChecksumRule rule = entry != nullptr ? entry->checksum : ChecksumRule::Detect;
  return assembleFrame(content, paramsEnd, std::move(mnemonic), rule);
}

}  // namespace tavo_sim
