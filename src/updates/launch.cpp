/*
 * Builds the program and the command line that start a Windows installer passively, quoting each
 * app argument so the Windows command-line rules give it back unchanged.
 */
#include "updates/launch.h"

namespace zeyo::updates {

std::string quote_argument(std::string_view arg) {
  // An argument with no space, tab, newline, vertical tab or quote passes as it is. An empty
  // argument is still quoted, so it survives as an argument.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: double them there.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so they cannot escape the closing quote.
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

Launch passive_launch(InstallerKind kind, const std::string& installer_path, const std::string& system_dir,
                      const std::vector<std::string>& app_args) {
  if (kind == InstallerKind::exe) {
    // The exe installer takes the app arguments after /ARGS, each quoted on its own.
    std::string params = "/P /UPDATE /ARGS";
    for (const auto& a : app_args) params.append(" ").append(quote_argument(a));
    return {installer_path, params};
  }
  std::string joined;
  for (const auto& a : app_args) {
    if (!joined.empty()) joined += ' ';
    joined += quote_argument(a);
  }
  // Inside an MSI property value a double quote is written twice.
  std::string escaped;
  // For example, the argument a b is joined as "a b" and becomes ""a b"" inside LAUNCHAPPARGS.
  for (char c : joined) {
    escaped += c;
    if (c == '"') escaped += '"';
  }
  return {system_dir + "\\msiexec.exe", "/i " + quote_argument(installer_path) +
                                            " /passive /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS=\"" +
                                            escaped + "\""};
}

}  // namespace zeyo::updates
