// The taskbar under Wine: PNG bytes become an icon through the real WIC decoder, the badge is drawn with
// GDI, attention reaches FlashWindowEx for the right window with the system's parameters. Wine's taskbar
// list accepts an overlay but draws nothing, so the overlay's rules are tested over a recording sink.
#include "platform/windows/taskbar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zeyo::platform::windows {
namespace {

// 3 × 2 RGBA: red, green, blue / transparent white, (16, 32, 48) at half alpha, black.
const std::vector<unsigned char> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66, 0x1a, 0x00,
    0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x19,
    0xfe, 0x03, 0x49, 0x20, 0x16, 0x50, 0x30, 0x68, 0x60, 0x00, 0xf2, 0x00, 0x98, 0x86, 0x0a, 0xd7, 0xdb,
    0xd3, 0x4d, 0xa3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

struct IconPixels {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;  // top row first
};

IconPixels pixels_of(HICON icon) {
  IconPixels out;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return out;
  BITMAP bm{};
  GetObjectW(info.hbmColor, sizeof bm, &bm);
  out.width = bm.bmWidth;
  out.height = bm.bmHeight;
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bm.bmWidth;
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  out.argb.resize(static_cast<std::size_t>(bm.bmWidth) * bm.bmHeight);
  HDC dc = GetDC(nullptr);
  GetDIBits(dc, info.hbmColor, 0, bm.bmHeight, out.argb.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return out;
}

// The icon decoded from kPng has to keep the PNG's exact size and pixel values. Input that is not
// a PNG has to fail with a fixed message prefix.
TEST(PngIcon, DecodesThroughWicWithItsSizeColoursAndTransparency) {
  const auto icon = icon_from_png(kPng);
  ASSERT_TRUE(icon) << icon.error();
  const IconPixels p = pixels_of(icon->get());
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  // Row 0 is red, green and blue, all opaque. Row 1 is transparent white, then (16, 32, 48) at
  // alpha 0x80, then opaque black. The half-alpha pixel keeps its straight colour values, not
  // values scaled by alpha, and the transparent pixel keeps its white colour bits.
  EXPECT_EQ(p.argb, (std::vector<std::uint32_t>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF, 0x80102030,
                                                0xFF000000}));

  // One input is the real picture cut short at 40 bytes and the other is a different format's
  // header. Both must be refused with the same prefix.
  std::vector<unsigned char> truncated(kPng.begin(), kPng.begin() + 40);
  const std::vector<unsigned char> not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
  for (const auto& bad : {truncated, not_png}) {
    const auto refused = icon_from_png(bad);
    ASSERT_FALSE(refused);
    // rfind(prefix, 0) == 0 is a starts-with check: the search may only match at position 0.
    EXPECT_EQ(refused.error().rfind("not a PNG picture: ", 0), 0u) << refused.error();
  }
}

// The badge text is capped: counts from 1 to 9 show as the digit and anything above shows "9+". A
// count of 0 yields no icon at all.
TEST(BadgeIcon, ARedDiscWithTheCountInLightInk) {
  EXPECT_EQ(badge_text(1), L"1");
  EXPECT_EQ(badge_text(9), L"9");
  EXPECT_EQ(badge_text(10), L"9+");
  EXPECT_EQ(badge_text(12345), L"9+");
  EXPECT_FALSE(badge_icon(0, 16));

  const auto icon = badge_icon(8, 16);
  ASSERT_TRUE(icon) << icon.error();
  const IconPixels p = pixels_of(icon->get());
  ASSERT_EQ(p.width, 16);
  ASSERT_EQ(p.argb.size(), 256u);
  // Index 0 is the top-left corner. Its alpha byte (bits 24 to 31) must be zero.
  EXPECT_EQ(p.argb[0] >> 24, 0u) << "corners are outside the disc";
  // Index 8 * 16 + 1 is row 8, column 1, which is the left rim of the disc at mid height.
  EXPECT_EQ(p.argb[8 * 16 + 1], 0xFFE5484D) << "the disc's left edge is plain red";
  int ink = 0;
  // Only opaque pixels whose low (blue) byte is above 0xC0 count as ink. The red fill's blue byte
  // is 0x4D, so the fill itself never counts and only light digit strokes do.
  for (const auto px : p.argb) ink += (px >> 24) == 0xFF && (px & 0xFF) > 0xC0;
  EXPECT_GT(ink, 5) << "the digit is drawn";
}

// Each Overlay is one recorded sink call. It keeps whether an icon came and its width, not the
// handle itself.
struct Overlay {
  HWND window;
  bool has_icon;
  int icon_width;
  std::wstring description;
};

class RecordingSink final : public OverlaySink {
 public:
  // The icon's width is read during the call, so later checks need no live handle. set_overlay
  // returns `answer`, which lets a test make the taskbar call fail.
  HRESULT set_overlay(HWND window, HICON icon, const std::wstring& description) override {
    calls.push_back({window, icon != nullptr, icon ? pixels_of(icon).width : 0, description});
    return answer;
  }
  std::vector<Overlay> calls;
  HRESULT answer = S_OK;
};

// Any top-level window stands for the main one here.
struct TaskbarTest : ::testing::Test {
  // An invisible STATIC window is enough to stand in for the main window: the code under test only
  // needs its handle.
  TaskbarTest() {
    main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  }
  ~TaskbarTest() override { DestroyWindow(main); }
  HWND main;
  RecordingSink sink;
  std::vector<FLASHWINFO> flashes;
  // The label resolver knows only "main" and resolves any other label to null. The flash hook
  // stores a copy of each FLASHWINFO and then still calls the real FlashWindowEx.
  WindowsTaskbar taskbar{[this](std::string_view label) { return label == "main" ? main : nullptr; }, sink,
                         [this](FLASHWINFO* f) {
                           flashes.push_back(*f);
                           return FlashWindowEx(f);
                         }};
};

TEST_F(TaskbarTest, TheBadgeIsAnOverlayOnTheMainWindowClearedAtZero) {
  // The expected badge width is the system small-icon width. If the metric reports 0, the test
  // falls back to 16.
  const int small = GetSystemMetrics(SM_CXSMICON) > 0 ? GetSystemMetrics(SM_CXSMICON) : 16;
  // Each setter returns an optional error, so false means the call succeeded. A count of 42 must
  // still produce an overlay, with the text "9+".
  EXPECT_FALSE(taskbar.set_badge_count(3));
  EXPECT_FALSE(taskbar.set_badge_count(42));
  EXPECT_FALSE(taskbar.set_badge_count(0));
  EXPECT_FALSE(taskbar.set_badge_count(std::nullopt));
  ASSERT_EQ(sink.calls.size(), 4u);
  const struct {
    bool has_icon;
    std::wstring description;
  } expected[] = {{true, L"3"}, {true, L"9+"}, {false, L""}, {false, L""}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(sink.calls[i].window, main);
    EXPECT_EQ(sink.calls[i].has_icon, expected[i].has_icon) << i;
    EXPECT_EQ(sink.calls[i].description, expected[i].description) << i;
    if (expected[i].has_icon) {
      EXPECT_EQ(sink.calls[i].icon_width, small);
    }
  }

  // When the sink answers E_ACCESSDENIED, the result is a kFailed error. Its message carries the
  // HRESULT written as eight hex digits.
  sink.answer = E_ACCESSDENIED;
  const auto failed = taskbar.set_badge_count(1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->kind, ServiceError::Kind::kFailed);
  EXPECT_NE(failed->message.find("0x80070005"), std::string::npos) << failed->message;
}

TEST_F(TaskbarTest, ThePagesPictureBecomesTheOverlayOfItsWindow) {
  // An overlay made from a page's picture keeps the PNG's own 3-pixel width; it is not rescaled to
  // the small-icon size.
  EXPECT_FALSE(taskbar.set_overlay_icon("main", kPng));
  EXPECT_FALSE(taskbar.set_overlay_icon("main", std::nullopt));
  ASSERT_EQ(sink.calls.size(), 2u);
  EXPECT_TRUE(sink.calls[0].has_icon);
  EXPECT_EQ(sink.calls[0].icon_width, 3);
  EXPECT_FALSE(sink.calls[1].has_icon);

  const auto bad = taskbar.set_overlay_icon("main", std::vector<unsigned char>{1, 2, 3});
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->message.rfind("not a PNG picture", 0), 0u) << bad->message;
  // An unknown label and undecodable bytes both return an error before anything reaches the sink,
  // so the call count stays at 2.
  EXPECT_TRUE(taskbar.set_overlay_icon("vk-login", kPng)) << "no such window";
  EXPECT_EQ(sink.calls.size(), 2u) << "nothing reached the taskbar";
}

// Wine's taskbar list takes the call (and draws nothing): only its answer can be checked.
TEST_F(TaskbarTest, TheShellsTaskbarListAcceptsTheOverlay) {
  // TaskbarListOverlay needs a COM apartment on this thread. The inner scope destroys `real`
  // before CoUninitialize runs.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    TaskbarListOverlay real;
    const auto icon = badge_icon(2, 16);
    ASSERT_TRUE(icon);
    EXPECT_EQ(real.set_overlay(main, icon->get(), L"2"), S_OK);
    EXPECT_EQ(real.set_overlay(main, nullptr, L""), S_OK);
  }
  CoUninitialize();
}

// With the null graphics driver FlashWindowEx changes nothing visible; the call and its parameters are
// what can be checked.
TEST_F(TaskbarTest, AttentionFlashesTheWindowsTaskbarButton) {
  // The calls map as follows. Informational flashes only the taskbar button 4 times. Critical
  // flashes caption and button until the window comes to the foreground, with count 0. No level
  // stops flashing. A label with no window never reaches the hook, which is why there are 3
  // flashes, not 4.
  taskbar.request_attention("main", AttentionLevel::kInformational);
  taskbar.request_attention("main", AttentionLevel::kCritical);
  taskbar.request_attention("main", std::nullopt);
  taskbar.request_attention("media-picker", AttentionLevel::kCritical);  // not open: nothing
  ASSERT_EQ(flashes.size(), 3u);
  const struct {
    DWORD flags;
    UINT count;
  } expected[] = {{FLASHW_TRAY, 4}, {FLASHW_ALL | FLASHW_TIMERNOFG, 0}, {FLASHW_STOP, 0}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(flashes[i].cbSize, sizeof(FLASHWINFO));
    EXPECT_EQ(flashes[i].hwnd, main);
    EXPECT_EQ(flashes[i].dwFlags, expected[i].flags) << i;
    EXPECT_EQ(flashes[i].uCount, expected[i].count) << i;
    // A dwTimeout of 0 makes FlashWindowEx use the default cursor blink rate.
    EXPECT_EQ(flashes[i].dwTimeout, 0u) << "the system's own rate";
  }
}

}  // namespace
}  // namespace zeyo::platform::windows
