// Linux backend tests need GTK (real windows under Xvfb) before any test runs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests (ctest discovery at build time) needs no display.
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display: run the Linux tests under Xvfb (scripts/test-shell.sh)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
