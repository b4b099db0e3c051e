// Desktop integration through XDG files of the current user:
//   URL scheme: $XDG_DATA_HOME/applications/<id>.desktop with MimeType=x-scheme-handler/<scheme>, made
//               the default handler in $XDG_CONFIG_HOME/mimeapps.list.
//   Autostart:  $XDG_CONFIG_HOME/autostart/<id>.desktop starting the program with --autostart.
#pragma once

#include <functional>
#include <string>

#include "platform/autostart.h"
#include "platform/url_scheme_registrar.h"

namespace zeyo::linux_platform {

// Writes `contents` to `path` (making its folder, private) unless the file already holds exactly that, so
// nothing churns on every start.
Status write_if_changed(const std::string& path, const std::string& contents);

// The Exec= value for `executable` followed by `args` (quoted and escaped as desktop entries require).
std::string desktop_exec_line(const std::string& executable, const std::string& args);

class XdgUrlSchemeRegistrar : public platform::UrlSchemeRegistrar {
 public:
  // Empty directories mean the user's XDG data and config directories. `icon_png`, when given, is asked for
  // the icon's PNG bytes at registration; they are written beside the profile and named by the entry, so
  // launchers and "open with" lists show the app's icon.
  explicit XdgUrlSchemeRegistrar(std::string data_dir = {}, std::string config_dir = {},
                                 std::function<std::string()> icon_png = {});
  Status register_scheme(std::string_view scheme, const std::string& executable) override;

  std::string desktop_file() const;
  std::string icon_file() const;

 private:
  std::string data_dir_, config_dir_;
  std::function<std::string()> icon_png_;
};

class XdgAutostart : public platform::Autostart {
 public:
  explicit XdgAutostart(std::string config_dir = {});
  Status enable(const std::string& executable) override;
  Status disable() override;
  Result<bool> is_enabled() override;

  std::string entry_file() const;

 private:
  std::string config_dir_;
};

}  // namespace zeyo::linux_platform
