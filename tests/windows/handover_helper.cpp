// The shell's start-up (the portable App) over the Windows single instance, scheme registry and
// autostart, with an in-memory window system since no web view host exists for Windows here.
// Started by the tests as a second copy; it writes what its single instance did ("first",
// "handed-over", "gave-up", plus " with window" if it opened one) to the file named by
// ZEYO_HELPER_REPORT and exits with App's code.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "lib/identity.h"
#include "platform/windows/autostart.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/text.h"
#include "platform/windows/url_scheme.h"

namespace {

namespace win = zeyo::platform::windows;

// Passes every call through and remembers what happened, for the report.
class Observed final : public zeyo::platform::SingleInstance {
 public:
  explicit Observed(SingleInstance& inner) : inner_(inner) {}
  zeyo::Result<Role> claim(Receiver receiver) override {
    auto role = inner_.claim(std::move(receiver));
    if (role.ok() && *role == Role::kFirst) outcome = "first";
    return role;
  }
  bool hand_over(const std::string& payload) override {
    const bool taken = inner_.hand_over(payload);
    outcome = taken ? "handed-over" : "gave-up";
    return taken;
  }
  std::string outcome = "none";

 private:
  SingleInstance& inner_;
};

void report(const std::string& what) {
  const char* path = std::getenv("ZEYO_HELPER_REPORT");
  if (!path) return;
  if (FILE* f = std::fopen(path, "wb")) {
    std::fputs(what.c_str(), f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  win::SingleInstanceWindow single_instance(zeyo::identity::kAppId);
  Observed observed(single_instance);
  zeyo::fakes::FakeWindowSystem windows;
  win::UrlSchemeRegistry url_scheme;
  win::RegistryAutostart autostart;
  const zeyo::Handover self = win::current_process_handover();
  zeyo::platform::Platform platform{
      windows, observed, url_scheme, autostart, win::narrow(win::executable_path()), self.directory};
  zeyo::App app(platform);
  const int code = app.run(self.args);
  report(observed.outcome + (windows.windows.empty() ? "" : " with window"));
  return code;
}
