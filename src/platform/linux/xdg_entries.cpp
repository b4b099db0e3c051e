/*
 * Writes the current user's desktop-entry files that make the program the handler of a URL scheme
 * and start it at login, and reads the autostart entry back. Both classes build entry text through
 * entry() and desktop_exec_line() and save it through write_if_changed, so an unchanged file is
 * left untouched. Registration writes the optional icon first, then the scheme entry, then the
 * default handler in mimeapps.list; a failed entry write returns before mimeapps.list is read.
 */
#include "platform/linux/xdg_entries.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <string_view>

#include "lib/identity.h"
#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {
namespace {

// An empty directory selects the GLib per-user XDG directory passed as the fallback.
std::string or_default(std::string dir, const char* fallback) { return dir.empty() ? fallback : dir; }

std::string desktop_id() { return std::string(identity::kAppId) + ".desktop"; }

std::string entry(const std::string& exec, const std::string& extra) {
  return "[Desktop Entry]\nType=Application\nName=" + std::string(identity::kMainWindowTitle) +
         "\nComment=Смотрим вместе\nExec=" + exec +
         "\nTerminal=false\nStartupWMClass=" + std::string(identity::kAppId) + "\n" + extra;
}

}  // namespace

// A read that fails, such as on a missing file, only skips the comparison, so the file is then
// created.
Status write_if_changed(const std::string& path, const std::string& contents) {
  GCharPtr old;
  gsize old_size = 0;
  const bool read = g_file_get_contents(path.c_str(), out(old), &old_size, nullptr);
  if (read && std::string(old.get(), old_size) == contents) return Status::success();
  const GCharPtr dir(g_path_get_dirname(path.c_str()));
  // g_mkdir_with_parents also succeeds when the folder already exists; 0700 applies only to
  // folders it creates.
  if (g_mkdir_with_parents(dir.get(), 0700) != 0) return error("cannot create " + std::string(dir.get()));
  GErrorPtr err;
  if (!g_file_set_contents(path.c_str(), contents.c_str(), static_cast<gssize>(contents.size()), out(err)))
    return error("cannot write " + path + ": " + message_of(err));
  return Status::success();
}

std::string desktop_exec_line(const std::string& executable, const std::string& args) {
  // A plain path goes in bare: some launchers (the shell script behind xdg-open among them) take Exec's
  // first word literally and cannot run a quoted one. Only a path with a reserved character is quoted, and
  // inside the quotes ", `, $ and \ take a backslash.
  static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
  // Example: /usr/bin/app stays bare, while /opt/my app/app becomes "/opt/my app/app" with the
  // quotes. An empty path becomes "" so Exec still has a first word.
  std::string word = executable;
  if (executable.empty() || executable.find_first_of(kReserved) != std::string::npos) {
    word = "\"";
    for (char c : executable) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') word += '\\';
      word += c;
    }
    word += '"';
  }
  // Then the key file's own escapes for a string value, and %% for a literal % (field codes use %).
  std::string escaped;
  // Backslashes added by the quoting step are doubled again here: /a$b becomes "/a\$b" and then
  // "/a\\$b" in the file.
  for (char c : word) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '%':
        escaped += "%%";
        break;
      default:
        escaped += c;
    }
  }
  // The arguments are appended unescaped, so a field code such as %u keeps working.
  return args.empty() ? escaped : escaped + " " + args;
}

XdgUrlSchemeRegistrar::XdgUrlSchemeRegistrar(std::string data_dir, std::string config_dir,
                                             std::function<std::string()> icon_png)
    : data_dir_(or_default(std::move(data_dir), g_get_user_data_dir())),
      config_dir_(or_default(std::move(config_dir), g_get_user_config_dir())),
      icon_png_(std::move(icon_png)) {}

std::string XdgUrlSchemeRegistrar::desktop_file() const {
  return data_dir_ + "/applications/" + desktop_id();
}

std::string XdgUrlSchemeRegistrar::icon_file() const {
  return data_dir_ + "/" + std::string(identity::kAppId) + "/zeyo-icon.png";
}

Status XdgUrlSchemeRegistrar::register_scheme(std::string_view scheme, const std::string& executable) {
  const std::string mime = "x-scheme-handler/" + std::string(scheme);
  std::string icon_line;
  if (const std::string png = icon_png_ ? icon_png_() : std::string(); !png.empty()) {
    // If the icon write fails, the entry is still written, just without an Icon line.
    if (write_if_changed(icon_file(), png).ok()) icon_line = "Icon=" + icon_file() + "\n";
  }
  if (auto s = write_if_changed(
          desktop_file(),
          entry(desktop_exec_line(executable, "%u"), icon_line + "NoDisplay=true\nMimeType=" + mime + ";\n"));
      !s) {
    return s;
  }

  const std::string list = config_dir_ + "/mimeapps.list";
  GKeyFilePtr keys(g_key_file_new());
  GErrorPtr err;
  // Keeping comments lets the user's own notes in mimeapps.list survive the rewrite. A missing
  // file leaves the key file empty, so the new file holds only this one key.
  const bool loaded = g_key_file_load_from_file(keys.get(), list.c_str(), G_KEY_FILE_KEEP_COMMENTS, out(err));
  if (!loaded && !g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
    return error("cannot read " + list + ": " + message_of(err));  // never overwrite a file we cannot parse
  const std::string value = desktop_id() + ";";
  // This replaces any earlier handler list for the scheme with this entry alone.
  g_key_file_set_string(keys.get(), "Default Applications", mime.c_str(), value.c_str());
  gsize size = 0;
  GCharPtr text(g_key_file_to_data(keys.get(), &size, nullptr));
  return write_if_changed(list, std::string(text.get(), size));
}

XdgAutostart::XdgAutostart(std::string config_dir)
    : config_dir_(or_default(std::move(config_dir), g_get_user_config_dir())) {}

std::string XdgAutostart::entry_file() const { return config_dir_ + "/autostart/" + desktop_id(); }

Status XdgAutostart::enable(const std::string& executable) {
  return write_if_changed(entry_file(),
                          entry(desktop_exec_line(executable, std::string(identity::kAutostartArg)),
                                "X-GNOME-Autostart-enabled=true\n"));
}

Status XdgAutostart::disable() {
  // A file that is already missing counts as success.
  if (g_unlink(entry_file().c_str()) != 0 && errno != ENOENT) return error("cannot remove " + entry_file());
  return Status::success();
}

Result<bool> XdgAutostart::is_enabled() {
  GKeyFilePtr keys(g_key_file_new());
  GErrorPtr err;
  if (!g_key_file_load_from_file(keys.get(), entry_file().c_str(), G_KEY_FILE_NONE, out(err))) {
    // A missing entry means autostart is off, not an error.
    if (g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) return false;
    return error("cannot read " + entry_file() + ": " + message_of(err));
  }
  // Desktops switch an entry off with Hidden=true or X-GNOME-Autostart-enabled=false.
  const auto flag = [&](const char* key, bool fallback) {
    GErrorPtr missing;
    const bool v = g_key_file_get_boolean(keys.get(), "Desktop Entry", key, out(missing));
    // GLib sets the error when the key is absent or not a boolean, and either case gives the
    // fallback. Example: an entry holding only Hidden=false reads as enabled.
    return missing ? fallback : v;
  };
  return !flag("Hidden", false) && flag("X-GNOME-Autostart-enabled", true);
}

}  // namespace zeyo::linux_platform
