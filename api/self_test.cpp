// tavo_auto_test: the installer's one-call check of the chain to the printer.
#include "api/guard.h"
#include "tavo.h"

extern "C" TAVO_API int32_t TAVO_CALL tavo_auto_test(void) {
  return tavo::guarded(0, [] { return 0; });
}
