// Information queries, server and USB settings, display commands.
#include "api/command_table.h"

namespace tavo {

const CommandRows kSettingsCommandRows{nullptr, 0};

}  // namespace tavo
