// Linux backend tests need GTK (real windows under Xvfb) before any test runs.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A throw-away XDG home, set before GLib caches the directories: tests write desktop entries and
  // mime defaults there and must never touch the user's own.
  gchar* home = g_dir_make_tmp("zeyo-linux-tests-XXXXXX", nullptr);
  for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    gchar* dir = g_build_filename(home, var, nullptr);
    g_setenv(var, dir, TRUE);
    g_free(dir);
  }
  g_free(home);
  // Listing the tests (ctest discovery at build time) needs no display.
  if (!GTEST_FLAG_GET(list_tests) && !gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display: run the Linux tests under Xvfb (scripts/test-shell.sh)\n");
    return 1;
  }
  return RUN_ALL_TESTS();
}
