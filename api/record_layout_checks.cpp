// Compile-time proof of the calling interface: the size of every record of
// include/tavo.h and the offset of every field, from the one list in
// api/record_layouts.inc. This file is compiled into the library on both
// targets (MinGW-w64 i686 and Linux x86-64); a layout that moves breaks the
// build. It defines nothing.

#include <cstddef>

#include "tavo.h"

#define TAVO_LAYOUT_SIZE(type, size) \
  static_assert(sizeof(type) == (size), "sizeof(" #type ") != " #size);
#define TAVO_LAYOUT_OFFSET(type, field, off) \
  static_assert(offsetof(type, field) == (off), #type "." #field " is not at " #off);

#include "api/record_layouts.inc"

#undef TAVO_LAYOUT_SIZE
#undef TAVO_LAYOUT_OFFSET
