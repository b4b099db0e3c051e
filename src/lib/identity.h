// Who the application is. Fixed for every build; single-instance names, the credential service name, the
// URL scheme and the app origin derive from these and must never change between versions.
#pragma once

#include <string_view>

namespace zeyo::identity {

inline constexpr std::string_view kProductName = "Zeyo";
inline constexpr std::string_view kAppId = "ru.tarnwell.zeyo";
inline constexpr std::string_view kDescription = "Zeyo для Windows";
inline constexpr std::string_view kPackageName = "zeyo-desktop";
inline constexpr std::string_view kDeepLinkScheme = "zeyo";

// The interface is served from this origin (scheme + private host); its local storage belongs to it.
inline constexpr std::string_view kAppScheme = "zeyo-app";
inline constexpr std::string_view kAppHost = "localhost";
inline constexpr std::string_view kAppOrigin = "zeyo-app://localhost";

inline constexpr std::string_view kMainWindowTitle = "Кинолад";

// Window and view labels. The bridge's rights follow the window's label, so these never change.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kPickerWindowLabel = "media-picker";
inline constexpr std::string_view kPickerBarLabel = "media-picker-bar";
inline constexpr std::string_view kPickerSiteLabel = "media-picker-site";
inline constexpr std::string_view kVkLoginWindowLabel = "vk-login";

// Launch arguments.
inline constexpr std::string_view kAutostartArg = "--autostart";
// Development and test only: lets WebKitWebDriver drive the shell. Removed before any other rule sees
// the arguments.
inline constexpr std::string_view kAutomationArg = "--automation";

// Events the shell emits to pages.
inline constexpr std::string_view kDeepLinkEvent = "deep-link://new-url";

}  // namespace zeyo::identity
