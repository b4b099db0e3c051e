// The shell's assembly: the start-up order, the second-instance handler and the run loop, written once
// against the platform interfaces so every OS (and the tests' fakes) runs the same sequence.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/result.h"
#include "lib/shell_context.h"
#include "platform/platform.h"

namespace zeyo {

class App {
 public:
  explicit App(platform::Platform& platform) : context_(platform) {}

  // Start-up, then the run loop. Returns the process exit code: 0 for a second copy that handed over (or
  // found no first copy), the run loop's code otherwise, non-zero when start-up itself failed (the
  // reason goes to stderr). `args` are the launch arguments, program path first.
  int run(const std::vector<std::string>& args);

  // Un-minimises, shows and focuses the main window; each step's failure is ignored.
  void show_main_window();

  // A second copy's hand-over payload, as the single-instance endpoint received it.
  void on_second_instance(const std::string& payload);

  ShellContext& context() { return context_; }

  // Runs in the first copy only, after the single-instance check and before the main window exists (e.g. to
  // install the command bridge, which must see the main view being created). An error aborts start-up.
  void on_first_copy(std::function<Status()> hook) { first_copy_hooks_.push_back(std::move(hook)); }

  // Runs in the set-up hook, after the main window exists and before the URL scheme is registered (the
  // tray is built here). An error aborts start-up.
  void on_setup(std::function<Status()> hook) { setup_hooks_.push_back(std::move(hook)); }

 private:
  Result<platform::Window*> create_main_window();
  Status setup_hook(const std::vector<std::string>& args);

  ShellContext context_;
  std::vector<std::function<Status()>> first_copy_hooks_;
  std::vector<std::function<Status()>> setup_hooks_;
};

// The main window's attributes.
platform::WindowOptions main_window_options();

}  // namespace zeyo
