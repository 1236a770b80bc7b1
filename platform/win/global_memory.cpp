/*
 * Keeps every global memory block in one process-wide table under a mutex, keyed by ids counted up
 * from 1. Each id maps to its calloc'd bytes, the size asked for and a lock count. Allocation
 * checks the test limit before touching memory. Locking and unlocking only move the count, because
 * the address never changes. Freeing erases the entry under the mutex and releases the bytes after
 * leaving it.
 */
#include "platform/win/global_memory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace win {

namespace {

struct Block {
    void* data = nullptr;
    std::size_t size = 0;
    // Raised by GlobalLock and lowered by GlobalUnlock, never below 0; GlobalFree does not look at
    // it.
    int locks = 0;
};

struct Blocks {
    std::mutex mutex;
    HGLOBAL next = 1;
    std::unordered_map<HGLOBAL, Block> map;
};

// Leaked on purpose: blocks may be freed by static destructors of other files.
Blocks& Table() {
    static Blocks* blocks = new Blocks;
    return *blocks;
}

std::atomic<std::size_t> g_limit{0};

}  // namespace

HGLOBAL GlobalAlloc(unsigned, std::size_t bytes) {
    const std::size_t limit = g_limit.load(std::memory_order_relaxed);
    // With a limit of 100, a request for 101 bytes returns 0 and one for 100 bytes succeeds.
    if (limit != 0 && bytes > limit) return 0;
    // calloc of 0 bytes may give null; one byte keeps the address valid.
    void* data = std::calloc(bytes == 0 ? 1 : bytes, 1);
    if (data == nullptr) return 0;
    Blocks& t = Table();
    std::lock_guard lock(t.mutex);
    const HGLOBAL id = t.next++;
    t.map[id] = Block{data, bytes, 0};
    return id;
}

void* GlobalLock(HGLOBAL mem) {
    Blocks& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.map.find(mem);
    if (it == t.map.end()) return nullptr;
    ++it->second.locks;
    return it->second.data;
}

bool GlobalUnlock(HGLOBAL mem) {
    Blocks& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.map.find(mem);
    if (it == t.map.end() || it->second.locks == 0) return false;
    --it->second.locks;
    return true;
}

std::size_t GlobalSize(HGLOBAL mem) {
    Blocks& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.map.find(mem);
    return it == t.map.end() ? 0 : it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    void* data = nullptr;
    {
        Blocks& t = Table();
        std::lock_guard lock(t.mutex);
        auto it = t.map.find(mem);
        if (it == t.map.end()) return mem;
        data = it->second.data;
        t.map.erase(it);
    }
    std::free(data);
    return 0;
}

void SetGlobalAllocLimit(std::size_t bytes) { g_limit.store(bytes, std::memory_order_relaxed); }

}  // namespace win
