// The hot row loops for every processor, at the instruction set the build
// targets (on x86-64 the baseline, 128-bit vectors).
#include "engine/image/blt_rows.h"

#define NEET_ROWS_NS rows_portable
#include "engine/image/blt_rows_impl.h"
