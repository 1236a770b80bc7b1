// Failing allocations on purpose, to reach the code that handles them.
//
// The test programs replace the global operator new with one that can be
// told to fail: while a CFailingNew lives, every allocation of at least
// minBytes through operator new fails (the throwing forms throw
// std::bad_alloc, the nothrow forms return null). The switch is process-wide,
// so worker threads fail too; keep the scope around the one call under test,
// and put no test assertion inside it.
#pragma once

#include <cstddef>

namespace kvtest {

class CFailingNew {
public:
    explicit CFailingNew(std::size_t minBytes = 1);
    ~CFailingNew();
    CFailingNew(const CFailingNew&) = delete;
    CFailingNew& operator=(const CFailingNew&) = delete;
};

}  // namespace kvtest
