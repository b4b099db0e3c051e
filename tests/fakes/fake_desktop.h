// In-process fakes of the desktop services the built-in commands work on: windows the page may ask about,
// the taskbar, notifications, the opener, restarting and the tray. Each records what it was asked and
// answers as scripted; asynchronous ones answer at once.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/notifier.h"
#include "platform/opener.h"
#include "platform/relauncher.h"
#include "platform/taskbar.h"
#include "platform/tray.h"
#include "platform/window_operations.h"

namespace zeyo::fakes {

// What one fake window reports; tests set these fields directly and read back what the commands
// changed.
struct FakeWindowState {
  std::string title;
  bool visible = true, minimized = false, maximized = false, focused = false;
  int scale = 1;
  platform::PixelSize inner, outer;
  std::optional<platform::PixelPosition> inner_at, outer_at;
  std::optional<platform::Monitor> monitor;
  double fractional_scale = 0;  // 0: the whole-number scale
};

// Keeps each window's state in `windows`, keyed by label. `find` hands out a wrapper that reads
// and writes that map entry.
class FakeWindowOperations : public platform::WindowOperations {
 public:
  std::unique_ptr<platform::OperableWindow> find(std::string_view label) override {
    auto it = windows.find(std::string(label));
    if (it == windows.end()) return nullptr;
    // The wrapper holds a reference to the map's value, so a test's later edits to
    // `windows[label]` show through it, and toggle_maximize writes back into the map.
    return std::make_unique<Window>(it->second);
  }
  platform::Theme theme() override { return theme_now; }
  std::vector<platform::Monitor> available_monitors() override { return monitors; }
  // The primary monitor is simply the first in `monitors`; an empty list means none.
  std::optional<platform::Monitor> primary_monitor() override {
    if (monitors.empty()) return std::nullopt;
    return monitors.front();
  }
  std::optional<platform::PixelPosition> cursor_position() override { return cursor; }
  // Only view ids a test has put into `views` beforehand can be zoomed; any other id is refused
  // and nothing is stored.
  bool set_zoom(int view_id, double factor) override {
    if (!views.count(view_id)) return false;
    views[view_id] = factor;
    return true;
  }
  void prepare_video_drawing() override { ++video_drawing_prepared; }

  std::map<std::string, FakeWindowState> windows;  // by label
  std::map<int, double> views;                     // view id → zoom factor
  platform::Theme theme_now = platform::Theme::kLight;
  std::vector<platform::Monitor> monitors;  // the first is the primary one
  std::optional<platform::PixelPosition> cursor;
  // Counts prepare_video_drawing calls, so a test can check it ran once, or not at all.
  int video_drawing_prepared = 0;

 private:
  class Window : public platform::OperableWindow {
   public:
    explicit Window(FakeWindowState& s) : s_(s) {}
    std::string title() const override { return s_.title; }
    bool is_visible() const override { return s_.visible; }
    bool is_minimized() const override { return s_.minimized; }
    bool is_maximized() const override { return s_.maximized; }
    bool is_focused() const override { return s_.focused; }
    int scale_factor() const override { return s_.scale; }
    platform::PixelSize inner_size() const override { return s_.inner; }
    platform::PixelSize outer_size() const override { return s_.outer; }
    void toggle_maximize() override { s_.maximized = !s_.maximized; }
    std::optional<platform::PixelPosition> inner_position() const override { return s_.inner_at; }
    std::optional<platform::PixelPosition> outer_position() const override { return s_.outer_at; }
    std::optional<platform::Monitor> current_monitor() const override { return s_.monitor; }
    double fractional_scale_factor() const override {
      // A fractional scale of 0 falls back to the whole-number one, e.g. scale 2 with fractional 0
      // gives 2.0, while fractional 1.5 gives 1.5.
      return s_.fractional_scale ? s_.fractional_scale : s_.scale;
    }

   private:
    FakeWindowState& s_;
  };
};

// Records every badge, overlay and attention request in call order, and answers with the scripted
// failures.
class FakeTaskbar : public platform::Taskbar {
 public:
  std::optional<platform::ServiceError> set_badge_count(std::optional<std::int64_t> count) override {
    // A null count is stored as an empty optional, so a cleared badge is still recorded as a call.
    badges.push_back(count);
    return badge_failure;
  }
  void request_attention(std::string_view label, std::optional<platform::AttentionLevel> level) override {
    attention.emplace_back(std::string(label), level);
  }

  std::optional<platform::ServiceError> set_overlay_icon(
      std::string_view label, std::optional<std::vector<unsigned char>> png) override {
    overlays.emplace_back(std::string(label), std::move(png));
    return overlay_failure;
  }

  std::vector<std::optional<std::int64_t>> badges;
  std::optional<platform::ServiceError> badge_failure;
  std::vector<std::pair<std::string, std::optional<std::vector<unsigned char>>>> overlays;
  // Overlay icons report kUnsupported by default; a test must clear this to see them succeed.
  std::optional<platform::ServiceError> overlay_failure =
      platform::ServiceError{platform::ServiceError::Kind::kUnsupported, ""};
  std::vector<std::pair<std::string, std::optional<platform::AttentionLevel>>> attention;
};

class FakeNotifier : public platform::Notifier {
 public:
  // `done` runs before notify returns, so the caller's callback fires synchronously with the
  // scripted failure, or with none.
  void notify(const platform::Notification& n, Done done) override {
    shown.push_back(n);
    done(failure);
  }
  std::vector<platform::Notification> shown;
  std::optional<platform::ServiceError> failure;
};

class FakeOpener : public platform::Opener {
 public:
  void open_url(const std::string& url, Done done) override {
    opened.push_back(url);
    done(answer());
  }
  void reveal(const std::string& path, Done done) override {
    revealed.push_back(path);
    done(answer());
  }
  std::vector<std::string> opened, revealed;
  // An empty string means success; the same text fails both open_url and reveal.
  std::string failure;  // non-empty: every call fails with this system text

 private:
  Status answer() const { return failure.empty() ? Status::success() : Status(error(failure)); }
};

class FakeRelauncher : public platform::Relauncher {
 public:
  Status start_after_exit(const std::string& executable, const std::vector<std::string>& args) override {
    started.push_back(executable);
    // `started` is flat: for "app" with {"--a", "--b"} it becomes {"app", "--a", "--b"}, and a
    // second call appends after those.
    started.insert(started.end(), args.begin(), args.end());
    return failure.empty() ? Status::success() : Status(error(failure));
  }
  std::vector<std::string> started;  // the executable, then its arguments
  std::string failure;
};

class FakeTray : public platform::Tray {
 public:
  // Each call replaces the stored menu and callback, so `choose` always acts on the most recently
  // shown menu.
  Status show(const platform::TrayMenu& shown_menu, std::function<void(std::size_t)> on_choice) override {
    ++shown;
    menu = shown_menu;
    on_choice_ = std::move(on_choice);
    return Status::success();
  }
  // A click on the menu item with this text; false when the menu has none.
  bool choose(std::string_view text) {
    const auto it = std::find(menu.items.begin(), menu.items.end(), text);
    if (it == menu.items.end() || !on_choice_) return false;
    // Passes the index of the first item equal to `text`, as a click on the real tray menu would
    // report it.
    on_choice_(static_cast<std::size_t>(it - menu.items.begin()));
    return true;
  }
  int shown = 0;
  platform::TrayMenu menu;

 private:
  std::function<void(std::size_t)> on_choice_;
};

}  // namespace zeyo::fakes
