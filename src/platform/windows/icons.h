// Icons made at run time: a PNG decoded with WIC (the page's overlay picture), and the taskbar badge
// with its count.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "lib/result.h"

namespace zeyo::platform::windows {

struct IconDeleter {
  void operator()(HICON icon) const { DestroyIcon(icon); }
};
using UniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

// A 32-bit icon with the PNG's own size and transparency. Errors carry the decoder's text.
Result<UniqueIcon> icon_from_png(std::span<const unsigned char> png);

// The count on a red disc, `size` pixels square: "1"…"9", then "9+".
Result<UniqueIcon> badge_icon(std::int64_t count, int size);
std::wstring badge_text(std::int64_t count);

// "<what failed>: <the system's text> (0x…)".
std::string hresult_text(long hr);

}  // namespace zeyo::platform::windows
