// The video sites' addresses, fixed at build time (CMake ZEYO_VK_VIDEO_ORIGIN, ZEYO_RUTUBE_ORIGIN).
#pragma once

#include <string>

namespace zeyo::vk {

struct SiteOrigins {
  std::string vk_video = ZEYO_VK_VIDEO_ORIGIN;
  std::string rutube = ZEYO_RUTUBE_ORIGIN;
  // Development and test builds only: an HTTP proxy the site windows go through, so a test can stand in
  // for the sites on loopback under their own names.
  std::string dev_proxy;
};

}  // namespace zeyo::vk
