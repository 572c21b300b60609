// The entry point of every test program.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv) {
  // Test output goes to a file (see wine-run), which the C runtime would buffer whole: a
  // program that is killed or dies hard would then leave no line at all. Unbuffered, its
  // output shows how far it got.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
