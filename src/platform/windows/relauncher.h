// A fresh copy of the application once this one has ended, on Windows. The new process inherits a handle
// to this one (named by an environment variable) and waits for it to end before its own single-instance
// check, which would otherwise hand its arguments back to this copy as it goes.
#pragma once

#include <string>
#include <vector>

#include "platform/relauncher.h"

namespace zeyo::platform::windows {

inline constexpr wchar_t kRelaunchWaitVariable[] = L"ZEYO_RELAUNCH_WAIT_FOR";

// One Windows command line: the program and its arguments, each quoted so CommandLineToArgvW gives them
// back unchanged.
std::wstring command_line(const std::wstring& program, const std::vector<std::string>& args);

enum class PreviousCopy { kNone, kEnded, kStillRunning };
// First thing in main: waits (at most `timeout_ms`) for the copy that started this one to end.
PreviousCopy wait_for_previous_copy(unsigned long timeout_ms = 30000);

class ProcessRelauncher final : public platform::Relauncher {
 public:
  Status start_after_exit(const std::string& executable, const std::vector<std::string>& args) override;
};

}  // namespace zeyo::platform::windows
