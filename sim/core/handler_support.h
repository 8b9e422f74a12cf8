#pragma once
// Small pieces the handler groups share: the two kinds of table entry and
// the refusal of a frame that must wait for the open document to end.

#include <optional>

#include "core/handler_table.h"
#include "core/printer_errors.h"

namespace tavo_sim {

// A command that carries its checksum, as every setting, report and
// document frame does.
inline HandlerEntry checkedCommand(FrameHandler run) {
  return HandlerEntry{ChecksumRule::Required, FrameKind::Command, std::move(run)};
}

inline HandlerEntry queryFrame(ChecksumRule checksum, FrameHandler run) {
  return HandlerEntry{checksum, FrameKind::Query, std::move(run)};
}

// Reports, cash movements and cashier changes wait until no document
// (receipt, invoice or non-fiscal printout) is open.
inline std::optional<Outcome> refusalWhileADocumentIsOpen(const PrinterState& state) {
  if (!state.documentOpen()) return std::nullopt;
  return Outcome::failed(errors::kForbiddenInThisMode);
}

}  // namespace tavo_sim
