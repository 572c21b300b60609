// A GoogleTest program that ends the way TARVELIN_SAMPLE_END says, for the test of the
// wrapper that runs test programs under Wine: "pass", "fail", "crash-at-exit" (every test
// passes, then a static object's destructor faults after main has returned) or "hang"
// (stays in its test until it is killed).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string End() {
  const char *end = std::getenv("TARVELIN_SAMPLE_END");
  return end != nullptr ? end : "pass";
}

struct FaultsAtExit {
  ~FaultsAtExit() {
    if (End() == "crash-at-exit") RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
} faultsAtExit;

TEST(Sample, EndsAsAsked) {
  if (End() == "hang") {
    Sleep(INFINITE);
  }
  EXPECT_NE(End(), "fail");
}

} // namespace
