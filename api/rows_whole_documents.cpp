// Whole receipts and invoices in one call, and the "$w" and "$z" frames.
#include "api/command_table.h"

namespace tavo {

const CommandRows kWholeDocumentCommandRows{nullptr, 0};

}  // namespace tavo
