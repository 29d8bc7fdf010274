// Replaces the global allocation functions of the test binary to count allocations.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local int g_armed = 0;
thread_local size_t g_allocations = 0;
}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
    if (g_armed) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (g_armed) ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow forms too (std::stable_sort's buffer): their memory comes back through the deletes below.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (g_armed) ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    if (g_armed) ++g_allocations;
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace test {
AllocationCounter::AllocationCounter() : start_(g_allocations) { ++g_armed; }
AllocationCounter::~AllocationCounter() { --g_armed; }
size_t AllocationCounter::count() const { return g_allocations - start_; }
}  // namespace test
