// The window tests' own main: when some test could not run (no X server, no xdotool) and none
// failed, the exit status tells CTest "skipped", so a missing display never reads as a pass.

#include <gtest/gtest.h>

namespace {
constexpr int kSkippedExitCode = 77;  // SKIP_RETURN_CODE in tests/extra_tests.cmake
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0)
    return kSkippedExitCode;
  return result;
}
