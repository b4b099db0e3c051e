// How the windows that show the video sites (the VK login window, the media picker) report a refusal to
// their commands, and the page's words for it.
#pragma once

#include <string>

namespace zeyo::vk {

// Why a site window could not do what a page asked: one of the shell's own refusals, or the system's text.
struct SiteError {
  enum class Kind { kNoWindow, kBadAddress, kPickerClosed, kSystem };
  Kind kind = Kind::kSystem;
  std::string message;  // the system's own text, for kSystem
};

// The page's text for a refusal.
inline std::string site_error_text(const SiteError& e) {
  switch (e.kind) {
    case SiteError::Kind::kNoWindow:
      return "нет окна";
    case SiteError::Kind::kBadAddress:
      return "неверный адрес";
    case SiteError::Kind::kPickerClosed:
      return "окно выбора закрыто";
    case SiteError::Kind::kSystem:
      break;
  }
  return e.message;
}

}  // namespace zeyo::vk
