// The media picker's commands on the bridge: media_picker_open {site}, media_picker_back,
// media_picker_choose {url, title} and media_picker_close, over the picker window only the OS layer can make.
#pragma once

#include <string>

#include "lib/bridge/dispatcher.h"
#include "media_picker/picker_rules.h"
#include "vk_session/site_error.h"

namespace zeyo::picker {

// The picker window: the app's bar page above the video site. Every call is on the UI thread.
class PickerWindow {
 public:
  virtual ~PickerWindow() = default;
  // Opens the window on the site's start page, or moves the open one there and brings it forward.
  virtual std::optional<vk::SiteError> open(Site site) = 0;
  // The site view goes one page back.
  virtual std::optional<vk::SiteError> back() = 0;
  // Hands the chosen video to the main window's page ("media-picked" {url, title}), brings that window
  // forward and closes the picker.
  virtual std::optional<vk::SiteError> choose(const std::string& url, const std::string& title) = 0;
  virtual void close() = 0;
};

// Replaces the plain answers of lib/bridge/commands.cpp with the real commands. `picker` must outlive the
// dispatcher's use of them.
void add_media_picker_commands(bridge::Dispatcher& d, PickerWindow& picker);

}  // namespace zeyo::picker
