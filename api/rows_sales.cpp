// Receipts and invoices frame by frame.
#include "api/command_table.h"

namespace tavo {

const CommandRows kSalesCommandRows{nullptr, 0};

}  // namespace tavo
