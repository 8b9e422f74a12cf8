/*
 * Turns an errno value into the C library's message text.
 */
#include <cstring>

#include "platform/system_error.h"

namespace tavo {

std::string systemErrorText(long code) { return std::strerror(static_cast<int>(code)); }

}  // namespace tavo
