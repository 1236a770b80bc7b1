// The hot row loops, built once per instruction set (not for other callers):
// the "over" kernels, Normal, and the rows of the vectorised blend modes. The
// kernels of CBlt32 and CBlt8 call them through the set chosen once at first
// use (BltRows()); SetBltVariant() in blt.h switches sets for tests.
//
// The loop bodies live in blt_rows_impl.h, which blt_rows_portable.cpp,
// blt_rows_avx2.cpp and blt_rows_avx512.cpp each compile in their own
// namespace and instruction-set region. Everything below is included before
// such a region opens, so the inline helpers here stay baseline code for every
// other caller and the wide loops cannot leak into baseline functions.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/base/pixel.h"
#include "engine/image/blend_pixel_inline.h"
#include "engine/image/blt.h"
#include "engine/image/blt_kernel_util.h"

// The x86-64 variants need GCC's target regions; other compilers and
// processors build the portable loops only.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define NEET_BLT_X86_VARIANTS 1
#else
#define NEET_BLT_X86_VARIANTS 0
#endif

namespace neet::kernel {

using Row32 = TBltFunc<TBpp32, TBpp32>;
using Cover32 = TBltFunc<TBpp32, TBpp8>;

// One set of row loops. The mode rows exist for the modes whose path is
// Vector (and Invert on 32-bit sources); the others are null.
struct CBltRows {
    Row32 normal32;
    Row32 normalDA32;
    Cover32 normal8;
    Cover32 normalDA8;
#define NEET_FIELD(mode, ...) \
    Row32 mode##32;           \
    Cover32 mode##8;
    NEET_BLEND_MODES(NEET_FIELD)
#undef NEET_FIELD
};

namespace rows_portable {
const CBltRows& Rows();
}
#if NEET_BLT_X86_VARIANTS
namespace rows_avx2 {
const CBltRows& Rows();
}
namespace rows_avx512 {
const CBltRows& Rows();
}
#endif

// The set in use.
const CBltRows& BltRows();

}  // namespace neet::kernel
