/*
 * Picks how WebKit draws the shell's pages. Where a DRM node exists, the default policy stays.
 * Otherwise hardware acceleration is turned off and Skia is asked to rasterise on the CPU.
 * choose() keeps a reference to the settings so that draw_for_video() can later switch those same
 * pages to layers.
 */
#include "platform/linux/drawing_mode.h"

namespace zeyo::linux_platform {

// A folder that cannot be opened counts as no GPU; any entry whose name starts with "renderD" or
// "card" counts as one.
bool has_gpu_device(const std::string& dri_folder) {
  GDir* dir = g_dir_open(dri_folder.c_str(), 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const gchar* name = g_dir_read_name(dir))
    if (g_str_has_prefix(name, "renderD") || g_str_has_prefix(name, "card")) found = true;
  g_dir_close(dir);
  return found;
}

void DrawingMode::choose(WebKitSettings* settings) {
  settings_ = retain(settings);
  if (has_gpu_device(dri_folder_)) return;
  // A value the user set stays.
  g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

void DrawingMode::draw_for_video() {
  // After the policy becomes ALWAYS, draws_with_layers() is true, so any later call does nothing.
  if (!draws_with_layers())
    webkit_settings_set_hardware_acceleration_policy(settings_.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
}

bool DrawingMode::draws_with_layers() const {
  return !settings_ || webkit_settings_get_hardware_acceleration_policy(settings_.get()) !=
                           WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace zeyo::linux_platform
