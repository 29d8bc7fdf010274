#pragma once
// Counts heap allocations made on the calling thread while a scope is armed.
#include <cstddef>

namespace test {

class AllocationCounter {
public:
    AllocationCounter();
    ~AllocationCounter();
    size_t count() const;

private:
    size_t start_;
};

}  // namespace test
