#pragma once
// What a document's closing books, by the library's own rule (its discount
// or markup applied), asked of the library through tavo_save_verification:
// the state it gives for a closing holds the totals "as if it had been
// sent", its start totals plus that amount. Nothing is sent and the
// library's own state stays as it was; the thread's last reason is that
// of the question.
#include <cstdint>

namespace tavo_tools {

// False when `closingCode` is no closing or its record books no amount the
// library knows.
bool amountClosingBooks(int32_t closingCode, const void* record, int64_t& amount);

}  // namespace tavo_tools
