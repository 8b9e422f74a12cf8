/* Prints the size of every record of include/tavo.h and the offset and size
 * of every field as this compiler lays them out, one per line, for every
 * entry of api/record_layouts.inc:
 *
 *   size RECORD BYTES
 *   field RECORD FIELD OFFSET BYTES
 *
 * Built natively and with the MinGW-w64 i686 cross compiler (run under
 * Wine); each binding prints the same lines from its own view of the
 * records, and tests/bindings/compare_layouts.py compares them. The
 * numbers come from sizeof and offsetof, not from the list, so a binding is
 * held against what the compiler does with the header. */

#include <stddef.h>
#include <stdio.h>

#include "tavo.h"

#define TAVO_LAYOUT_SIZE(type, size) printf("size %s %lu\n", #type, (unsigned long)sizeof(type));
#define TAVO_LAYOUT_OFFSET(type, field, off)                                           \
  printf("field %s %s %lu %lu\n", #type, #field, (unsigned long)offsetof(type, field), \
         (unsigned long)sizeof(((type*)0)->field));

int main(void) {
#include "api/record_layouts.inc"
  return 0;
}
