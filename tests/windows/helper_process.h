// Runs zeyo_handover_helper.exe (built beside the test program) as a second copy of the application.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace zeyo::test {

struct HelperRun {
  DWORD exit_code = 0xFFFFFFFF;
  std::string report;  // what the helper did: first, handed-over, gave-up (+ " with window")
};

std::wstring helper_path();

// A directory under the temporary folder, created if missing.
std::wstring temp_dir(const std::wstring& name);

// Starts the helper with `args` in `directory` and pumps this thread's messages (a first copy's
// window living here gets its hand-over) until the helper exits.
HelperRun run_helper(const std::vector<std::wstring>& args, const std::wstring& directory);

}  // namespace zeyo::test
