// The hot row loops for x86-64 processors with AVX-512 (the x86-64-v4
// level), in 512-bit vectors.
#include "engine/image/blt_rows.h"

#if NEET_BLT_X86_VARIANTS
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512cd,avx512dq,avx512vl,avx2,fma,bmi,bmi2,lzcnt,movbe,popcnt,f16c")
#pragma GCC target("prefer-vector-width=512")
#define NEET_ROWS_NS rows_avx512
#include "engine/image/blt_rows_impl.h"
#pragma GCC pop_options
#endif
