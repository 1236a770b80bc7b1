// The hot row loops for x86-64 processors with AVX2 (the x86-64-v3 level).
#include "engine/image/blt_rows.h"

#if NEET_BLT_X86_VARIANTS
#pragma GCC push_options
#pragma GCC target("avx2,fma,bmi,bmi2,lzcnt,movbe,popcnt,f16c")
#define NEET_ROWS_NS rows_avx2
#include "engine/image/blt_rows_impl.h"
#pragma GCC pop_options
#endif
