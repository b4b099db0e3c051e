// Hands a file to the system to run: written into a fresh folder of its own under the user's temporary
// folder, then started with ShellExecuteW ("open"). What runs and with which command line is the caller's.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "lib/result.h"

namespace zeyo::platform::windows {

// The arguments this process was started with, without the program.
std::vector<std::string> current_arguments();

struct ShellStart {
  std::string program;     // what ShellExecuteW opens
  std::string parameters;  // one Windows command line
};

// `start` is given the written file's full path and the system folder. On success the file is running.
Status run_written_file(
    const std::string& file_name, std::span<const unsigned char> bytes,
    const std::function<ShellStart(const std::string& path, const std::string& system_dir)>& start);

}  // namespace zeyo::platform::windows
