// Views for the video sites' own pages (the VK login window, the picker's site view): the shared profile
// and cookies, but a content manager of their own with no scripts and no message handler.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/linux/window_system.h"

namespace zeyo::linux_platform {

// `dev_proxy` (development and test builds only) routes the whole profile through an HTTP proxy, so a test
// can stand in for the sites on loopback under their own names; empty for none. Needs the first window to
// exist (the web context).
WebKitWebView* new_site_view(LinuxWindowSystem& windows, WebKitUserContentManager* content,
                             const std::string& dev_proxy);

}  // namespace zeyo::linux_platform
