/*
 * Replaces the global new and delete forms with malloc and free, behind one process-wide byte
 * threshold. A live CFailingNew sets the threshold, so any request at or above it fails: the
 * throwing forms throw std::bad_alloc, and the nothrow forms catch it and return null. Its
 * destructor resets the threshold to 0, which lets every request through.
 */
#include "tests/support/failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The smallest request that fails; 0 when none does.
std::atomic<std::size_t> gFailFrom{0};

void* Allocate(std::size_t n) {
    const std::size_t from = gFailFrom.load(std::memory_order_relaxed);
    if (from != 0 && n >= from) throw std::bad_alloc();
    // malloc(0) may return null, so a zero-byte request asks for one byte instead.
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t n) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

namespace kvtest {

CFailingNew::CFailingNew(std::size_t minBytes) { gFailFrom.store(minBytes == 0 ? 1 : minBytes); }
CFailingNew::~CFailingNew() { gFailFrom.store(0); }

}  // namespace kvtest

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return AllocateNoThrow(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
