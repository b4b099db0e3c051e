// Linux backend tests run real GTK windows: GTK must be up before any test starts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display: run these tests through scripts/test-shell.sh (Xvfb)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
