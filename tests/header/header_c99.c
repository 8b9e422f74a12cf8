/* The public header compiled as C99 (-std=c99 -Wall -Wextra -pedantic
 * -Werror): it must be valid C, and its records must have the same sizes and
 * offsets in C as in C++, from the same list (api/record_layouts.inc). Each
 * check is a typedef of an array whose size is negative, and so fails to
 * compile, when the layout differs. */

#include <stddef.h>

#include "tavo.h"

#define TAVO_C_CHECK(name, cond) typedef char tavo_check_##name[(cond) ? 1 : -1]
#define TAVO_C_SIZE(type, size) TAVO_C_CHECK(size_##type, sizeof(type) == (size))
#define TAVO_C_OFFSET(type, field, off) \
  TAVO_C_CHECK(offset_##type##_##field, offsetof(type, field) == (off))

#define TAVO_LAYOUT_SIZE(type, size) TAVO_C_SIZE(type, size);
#define TAVO_LAYOUT_OFFSET(type, field, off) TAVO_C_OFFSET(type, field, off);
#include "api/record_layouts.inc"

/* The exported functions, the flag values and a few command codes as a C
 * caller sees them. */
TAVO_C_CHECK(flag_status_check, TAVO_STATUS_CHECK == 1);
TAVO_C_CHECK(flag_error_query, TAVO_ERROR_QUERY == 2);
TAVO_C_CHECK(flag_amount_check, TAVO_AMOUNT_CHECK == 4);
TAVO_C_CHECK(text_cp1250, TAVO_TEXT_CP1250 == 1);
TAVO_C_CHECK(text_utf8, TAVO_TEXT_UTF8 == 2);
TAVO_C_CHECK(code_receipt_begin, TAVO_CODE_RECEIPT_BEGIN == 200);

typedef int32_t(TAVO_CALL* tavo_ioctrl_fn)(int32_t, void*, int32_t, int32_t);

int main(void) {
  /* Taking the function types (not their addresses) needs no library. */
  tavo_ioctrl_fn fn = 0;
  (void)fn;
  return 0;
}
