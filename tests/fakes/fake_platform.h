// In-process fakes of the platform interfaces: record what the shell asked for, answer as scripted.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zeyo::fakes {

// Starts visible or hidden as its options say; show and hide flip `visible` even when `fail_steps`
// makes them report an error.
class FakeWindow : public platform::Window {
 public:
  explicit FakeWindow(platform::WindowOptions options)
      : options(std::move(options)), visible(this->options.visible) {}
  const std::string& label() const override { return options.label; }
  Status unminimize() override { return step("unminimize"); }
  Status show() override {
    visible = true;
    return step("show");
  }
  Status hide() override {
    visible = false;
    return step("hide");
  }
  Status focus() override { return step("focus"); }
  bool is_visible() const override { return visible; }

  platform::WindowOptions options;
  bool visible;
  bool fail_steps = false;  // every step reports an error (the shell must carry on)
  std::vector<std::string> steps;
  std::vector<std::pair<std::string, std::string>> events;  // what its page heard: name, JSON text

 private:
  Status step(const char* name) {
    // The step is recorded before the scripted failure, so `steps` lists failed calls too.
    steps.emplace_back(name);
    return fail_steps ? Status(error(std::string(name) + " failed")) : Status::success();
  }
};

class FakeWindowSystem : public platform::WindowSystem {
 public:
  Result<platform::Window*> create_window(const platform::WindowOptions& options) override {
    if (fail_create) return error("no display");
    // The map owns the fakes and is keyed by label, so the returned pointer stays valid while that
    // entry stays in `windows`.
    auto& w = windows[options.label] = std::make_unique<FakeWindow>(options);
    return static_cast<platform::Window*>(w.get());
  }
  platform::Window* find_window(std::string_view label) override {
    auto it = windows.find(std::string(label));
    return it == windows.end() ? nullptr : it->second.get();
  }
  int run() override {
    // Runs `during_run` once, synchronously, in place of an event loop, then returns whatever code
    // `quit` set during it (0 if none).
    ++runs;
    if (during_run) during_run();
    return exit_code;
  }
  void quit(int code) override { exit_code = code; }
  // Runs the task at once on the caller's stack rather than queueing it.
  void post(std::function<void()> task) override { task(); }
  void set_close_request_handler(std::function<bool(platform::Window&)> h) override {
    close_handler = std::move(h);
  }

  FakeWindow* main() { return static_cast<FakeWindow*>(find_window("main")); }

  std::map<std::string, std::unique_ptr<FakeWindow>> windows;
  std::function<void()> during_run;  // what happens while the loop runs
  std::function<bool(platform::Window&)> close_handler;
  bool fail_create = false;
  int exit_code = 0;
  int runs = 0;
};

class FakeSingleInstance : public platform::SingleInstance {
 public:
  Result<Role> claim(Receiver r) override {
    // A non-empty `claim_error` fails the claim before the receiver is stored, so `receiver` stays
    // empty.
    if (!claim_error.empty()) return error(claim_error);
    receiver = std::move(r);
    return role;
  }
  bool hand_over(const std::string& payload) override {
    handed_over.push_back(payload);
    // Every payload is recorded; `first_answers` scripts whether the first instance took it.
    return first_answers;
  }

  Role role = Role::kFirst;
  std::string claim_error;
  bool first_answers = true;
  Receiver receiver;
  std::vector<std::string> handed_over;
};

class FakeUrlSchemeRegistrar : public platform::UrlSchemeRegistrar {
 public:
  Status register_scheme(std::string_view scheme, const std::string& executable) override {
    calls.emplace_back(std::string(scheme), executable);
    return fail ? Status(error("registry refused")) : Status::success();
  }
  bool fail = false;
  std::vector<std::pair<std::string, std::string>> calls;
};

class FakeAutostart : public platform::Autostart {
 public:
  Status enable(const std::string& exe) override {
    // Enabled-ness is derived from `command`: enable stores e.g. "/opt/app --autostart" and
    // disable clears it, which is what is_enabled reads.
    command = exe + " --autostart";
    return Status::success();
  }
  Status disable() override {
    command.clear();
    return Status::success();
  }
  Result<bool> is_enabled() override { return !command.empty(); }
  std::string command;
};

// What the host's command bridge does with ShellContext::emit, reduced to one listening page: the main
// window's hears every shell event.
inline std::function<void(std::string_view, const nlohmann::json&)> emit_to_main_page(
    FakeWindowSystem& windows) {
  return [&windows](std::string_view event, const nlohmann::json& payload) {
    // Events are recorded only while a "main" window exists; before it is created they are
    // dropped.
    if (auto* main = windows.main()) main->events.emplace_back(std::string(event), payload.dump());
  };
}

// All fakes wired into one Platform.
struct FakePlatform {
  FakeWindowSystem windows;
  FakeSingleInstance single_instance;
  FakeUrlSchemeRegistrar url_scheme;
  FakeAutostart autostart;
  // Built from the fakes declared above, which are initialised first because members initialise in
  // declaration order.
  platform::Platform platform{windows,   single_instance,          url_scheme,
                              autostart, "/opt/zeyo/zeyo-desktop", "/home/u"};
};

}  // namespace zeyo::fakes
