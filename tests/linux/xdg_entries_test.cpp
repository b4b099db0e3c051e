// Desktop entries for the URL scheme and for start with the system, written into throw-away XDG dirs.
#include "platform/linux/xdg_entries.h"

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

// Reads the whole file into a string; a missing file gives an empty string.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates the parent folders first, so writing works inside a fresh temporary tree.
void write(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path) << text;
}

class XdgEntriesTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = g_dir_make_tmp("zeyo-xdg-XXXXXX", nullptr); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST(DesktopExecLine, QuotesOnlyWhenNeededAndReadsBackAsThePath) {
  struct Case {
    std::string exe, line;
  };
  const Case cases[] = {
      // A plain path stays bare, so launchers that split Exec on spaces run it as it is.
      {"/opt/zeyo/zeyo-desktop", "/opt/zeyo/zeyo-desktop"},
      {"/opt/Кинолад/zeyo=1,2+3", "/opt/Кинолад/zeyo=1,2+3"},
      {"/opt/100%/zeyo", "/opt/100%%/zeyo"},
      {"/home/a b/zeyo", R"("/home/a b/zeyo")"},
      {"/home/it's/zeyo", R"("/home/it's/zeyo")"},
      {"/home/a;b&c|d(e)*?#~<>/zeyo", R"("/home/a;b&c|d(e)*?#~<>/zeyo")"},
      {"/home/$x\"`\\100%", R"("/home/\\$x\\"\\`\\\\100%%")"},
      {"/home/a\tb\nc/zeyo", R"("/home/a\tb\nc/zeyo")"},
  };
  for (const Case& c : cases) {
    const std::string line = desktop_exec_line(c.exe, "%u");
    // The argument placeholder follows after a single space.
    EXPECT_EQ(line, c.line + " %u") << c.exe;
    // Read back the way a launcher does: the key file's unescaping, then the shell-like word split.
    GKeyFilePtr keys(g_key_file_new());
    const std::string file = "[Desktop Entry]\nExec=" + line + "\n";
    ASSERT_TRUE(g_key_file_load_from_data(keys.get(), file.c_str(), file.size(), G_KEY_FILE_NONE, nullptr));
    GCharPtr exec(g_key_file_get_string(keys.get(), "Desktop Entry", "Exec", nullptr));
    ASSERT_TRUE(exec);
    gchar** argv = nullptr;
    ASSERT_TRUE(g_shell_parse_argv(exec.get(), nullptr, &argv, nullptr)) << exec.get();
    std::string first = argv[0];
    g_strfreev(argv);
    // %% is the entry's way to write %; a launcher turns it back before running.
    for (std::size_t at = first.find("%%"); at != std::string::npos; at = first.find("%%", at + 1))
      first.erase(at, 1);
    EXPECT_EQ(first, c.exe);
  }
}

TEST_F(XdgEntriesTest, SchemeRegistrationWritesAHandlerEntryAndMakesItTheDefault) {
  // The defaults list has a comment, another group and other programs' entries, and all of them
  // must survive registration.
  write(dir_ + "/config/mimeapps.list",
        "# mine\n[Default Applications]\ntext/html=firefox.desktop;\n\n[Added "
        "Associations]\nimage/png=gimp.desktop;\n");
  // The third argument supplies the icon bytes, which registration writes to `icon_file()`.
  XdgUrlSchemeRegistrar registrar(dir_ + "/data", dir_ + "/config", [] { return "\x89PNG icon"; });
  const std::string exe =
      dir_ + "/Кинолад app/zeyo-desktop";  // GIO accepts entries of existing programs only
  write(exe, "#!/bin/sh\n");
  // `owner_all` makes the script executable.
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  ASSERT_TRUE(registrar.register_scheme("zeyo", exe).ok());

  const std::string file = dir_ + "/data/applications/ru.tarnwell.zeyo.desktop";
  EXPECT_EQ(registrar.desktop_file(), file);
  GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(file.c_str());
  ASSERT_NE(info, nullptr) << read(file);
  const char* const* types = g_app_info_get_supported_types(G_APP_INFO(info));
  ASSERT_NE(types, nullptr);
  EXPECT_STREQ(types[0], "x-scheme-handler/zeyo");
  gchar** argv = nullptr;
  // The command line must split into the exact path, despite its space and non-ASCII characters,
  // followed by the placeholder.
  ASSERT_TRUE(g_shell_parse_argv(g_app_info_get_commandline(G_APP_INFO(info)), nullptr, &argv, nullptr));
  EXPECT_EQ(argv[0], exe);
  EXPECT_STREQ(argv[1], "%u");
  g_strfreev(argv);
  EXPECT_EQ(read(registrar.icon_file()), "\x89PNG icon");
  GIcon* icon = g_app_info_get_icon(G_APP_INFO(info));
  ASSERT_TRUE(G_IS_FILE_ICON(icon));
  GCharPtr icon_path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
  EXPECT_EQ(icon_path.get(), registrar.icon_file());
  g_object_unref(info);

  const std::string list = read(dir_ + "/config/mimeapps.list");
  // Registration makes the desktop file the default handler for the scheme's MIME type.
  EXPECT_NE(list.find("x-scheme-handler/zeyo=ru.tarnwell.zeyo.desktop;"), std::string::npos) << list;
  EXPECT_NE(list.find("text/html=firefox.desktop;"), std::string::npos) << list;  // others' entries stay
  EXPECT_NE(list.find("image/png=gimp.desktop;"), std::string::npos) << list;
  EXPECT_NE(list.find("# mine"), std::string::npos) << list;

  // Every start registers again: same content, nothing rewritten.
  const auto stamp = std::filesystem::last_write_time(file);
  ASSERT_TRUE(registrar.register_scheme("zeyo", exe).ok());
  EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
}

TEST_F(XdgEntriesTest, UnreadableDefaultsListIsLeftAloneAndReported) {
  write(dir_ + "/config/mimeapps.list", "this is [not a key file\n");
  XdgUrlSchemeRegistrar registrar(dir_ + "/data", dir_ + "/config");
  // A defaults list that does not parse as a key file makes registration fail, and the file stays
  // byte for byte as it was.
  EXPECT_FALSE(registrar.register_scheme("zeyo", "/opt/zeyo").ok());
  EXPECT_EQ(read(dir_ + "/config/mimeapps.list"), "this is [not a key file\n");
}

TEST_F(XdgEntriesTest, AutostartEntryStartsIntoTheTrayAndCanBeSwitchedOff) {
  XdgAutostart autostart(dir_ + "/config");
  // Before any enable the entry does not exist, and it is reported as disabled.
  EXPECT_FALSE(*autostart.is_enabled());
  EXPECT_TRUE(autostart.disable().ok());  // nothing to remove is fine

  ASSERT_TRUE(autostart.enable("/opt/zeyo/zeyo-desktop").ok());
  EXPECT_TRUE(*autostart.is_enabled());
  // The entry runs the given program with `--autostart` appended.
  EXPECT_NE(read(autostart.entry_file()).find("Exec=/opt/zeyo/zeyo-desktop --autostart\n"),
            std::string::npos);

  // Switched off by the desktop's own settings.
  write(autostart.entry_file(), read(autostart.entry_file()) + "Hidden=true\n");
  EXPECT_FALSE(*autostart.is_enabled());
  ASSERT_TRUE(autostart.enable("/opt/zeyo/zeyo-desktop").ok());  // enabling again rewrites it
  EXPECT_TRUE(*autostart.is_enabled());

  ASSERT_TRUE(autostart.disable().ok());
  EXPECT_FALSE(*autostart.is_enabled());
  // Disabling deletes the entry file.
  EXPECT_FALSE(std::filesystem::exists(autostart.entry_file()));
}

}  // namespace
}  // namespace zeyo::linux_platform
