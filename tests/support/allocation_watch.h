#pragma once

// Replaces operator new for the whole test program: include it in one file of a program only.

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace Tarvelin::Testing {

namespace Allocations {
inline std::atomic<DWORD> watchedThread{0}; // no thread has the id 0
inline std::atomic<long> count{0};
inline std::atomic<long> failAt{-1};
} // namespace Allocations

// Counts the allocations through operator new that the thread which made it does while
// it lives, and makes the one numbered `failAt` (from 0) throw std::bad_alloc.
class AllocationWatch {
public:
  explicit AllocationWatch(long failAt = -1) {
    Allocations::count = 0;
    Allocations::failAt = failAt;
    Allocations::watchedThread = GetCurrentThreadId();
  }
  ~AllocationWatch() { Allocations::watchedThread = 0; }
  AllocationWatch(const AllocationWatch &) = delete;
  AllocationWatch &operator=(const AllocationWatch &) = delete;

  long Count() const { return Allocations::count; }
  // Whether the allocation that was to fail was asked for.
  bool Failed() const { return Allocations::failAt >= 0 && Allocations::count > Allocations::failAt; }
};

} // namespace Tarvelin::Testing

// The library's operator delete frees with std::free, so this allocates with std::malloc.
void *operator new(std::size_t size) {
  using namespace Tarvelin::Testing::Allocations;
  if (watchedThread == GetCurrentThreadId() && count++ == failAt) throw std::bad_alloc();
  if (void *memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}
