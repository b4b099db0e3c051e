// A second copy of the application, as far as single instance goes: claims the mutex, hands its own
// directory and arguments over to the first copy, and exits 0 whether or not a first copy was found.
// It writes what happened ("first", "handed-over", "gave-up") to the file named by ZEYO_HELPER_REPORT.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/handover.h"
#include "lib/identity.h"
#include "platform/windows/single_instance.h"

namespace {

void report(const char* what) {
  const char* path = std::getenv("ZEYO_HELPER_REPORT");
  if (!path) return;
  if (FILE* f = std::fopen(path, "wb")) {
    std::fputs(what, f);
    std::fclose(f);
  }
}

}  // namespace

int main() {
  zeyo::platform::windows::SingleInstanceWindow instance(zeyo::identity::kAppId);
  auto role = instance.claim([](std::string) {});
  if (!role) {
    report(role.error().c_str());
    return 1;
  }
  if (*role == zeyo::platform::SingleInstance::Role::kFirst) {
    report("first");
    return 0;
  }
  const bool taken =
      instance.hand_over(zeyo::encode_handover(zeyo::platform::windows::current_process_handover()));
  report(taken ? "handed-over" : "gave-up");
  return 0;
}
