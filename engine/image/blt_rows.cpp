// Which set of hot row loops runs: the widest the processor has, chosen on
// first use, or the one a test forces.
#include "engine/image/blt_rows.h"

#include <atomic>

namespace neet {

namespace {

const kernel::CBltRows& RowsOf(TBltVariant v) {
#if NEET_BLT_X86_VARIANTS
    if (v == TBltVariant::Avx512) return kernel::rows_avx512::Rows();
    if (v == TBltVariant::Avx2) return kernel::rows_avx2::Rows();
#endif
    (void)v;
    return kernel::rows_portable::Rows();
}

TBltVariant Widest() {
    if (BltVariantSupported(TBltVariant::Avx512)) return TBltVariant::Avx512;
    if (BltVariantSupported(TBltVariant::Avx2)) return TBltVariant::Avx2;
    return TBltVariant::Portable;
}

// Null until the first row runs. Threads racing to choose store the same.
std::atomic<const kernel::CBltRows*> g_rows{nullptr};
std::atomic<TBltVariant> g_variant{TBltVariant::Portable};

void Use(TBltVariant v) {
    g_variant.store(v, std::memory_order_relaxed);
    g_rows.store(&RowsOf(v), std::memory_order_release);
}

}  // namespace

bool BltVariantSupported(TBltVariant v) {
    switch (v) {
    case TBltVariant::Portable: return true;
#if NEET_BLT_X86_VARIANTS
    case TBltVariant::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("x86-64-v3");
    case TBltVariant::Avx512: __builtin_cpu_init(); return __builtin_cpu_supports("x86-64-v4");
#endif
    default: return false;
    }
}

TBltVariant GetBltVariant() {
    kernel::BltRows();
    return g_variant.load(std::memory_order_relaxed);
}

bool SetBltVariant(TBltVariant v) {
    if (!BltVariantSupported(v)) return false;
    Use(v);
    return true;
}

namespace kernel {

const CBltRows& BltRows() {
    const CBltRows* rows = g_rows.load(std::memory_order_acquire);
    if (rows != nullptr) return *rows;
    Use(Widest());
    return *g_rows.load(std::memory_order_acquire);
}

}  // namespace kernel

}  // namespace neet
