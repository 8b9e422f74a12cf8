// Reports, cash movements and short printouts.
#include "api/command_table.h"

namespace tavo {

const CommandRows kReportCommandRows{nullptr, 0};

}  // namespace tavo
