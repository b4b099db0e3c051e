// How WebKit draws the shell's pages. Without a GPU, compositing layers are drawn by a software GL
// rasteriser on top of CPU painting: a backing store per layer and a GL context per process for nothing.
// Painting the page straight into one buffer looks the same and costs about 100 MB and two thirds of the
// idle CPU less — until a video is to play, which plays reliably only through layers.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/gobject_ptr.h"

namespace zeyo::linux_platform {

// Whether the machine has a GPU the web view could draw with: a DRM device node in `dri_folder`. Without
// one, GL is a software rasteriser, and drawing on the CPU directly costs far less memory there.
bool has_gpu_device(const std::string& dri_folder = "/dev/dri");

class DrawingMode {
 public:
  explicit DrawingMode(std::string dri_folder = "/dev/dri") : dri_folder_(std::move(dri_folder)) {}

  // Once, before the first web process starts (the environment is read when they start): picks how the
  // pages using `settings` are drawn.
  void choose(WebKitSettings* settings);
  // A page about to show a video asks for layers. Nothing to do where pages have them already, and
  // nothing after the first time: there is no way back that a playing video would survive.
  void draw_for_video();
  // True before choose(): nothing has turned layers off yet.
  bool draws_with_layers() const;

 private:
  std::string dri_folder_;
  GObjectPtr<WebKitSettings> settings_;
};

}  // namespace zeyo::linux_platform
