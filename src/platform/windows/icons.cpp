/*
 * Turns pixels into Windows icons by two routes that end in icon_from_pixels: icon_from_png
 * decodes PNG bytes with WIC into straight BGRA, and badge_icon renders the count with GDI and
 * paints a red disc itself. icon_from_pixels wraps the pixels in a 32-bit DIB section and builds
 * an HICON that UniqueIcon owns. hresult_text formats the HRESULTs of the WIC steps for the error
 * texts.
 */
#include "platform/windows/icons.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/windows/text.h"

namespace zeyo::platform::windows {
namespace {

using Microsoft::WRL::ComPtr;

// COM for the length of one call; a thread that already has it keeps its own.
class ComScope {
 public:
  // S_FALSE, returned when the thread already had COM in this mode, also counts as success and
  // needs its own CoUninitialize; a failure such as a different apartment mode leaves nothing to
  // undo.
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

// Straight (not premultiplied) BGRA, top row first, into an icon with an empty mask.
Result<UniqueIcon> icon_from_pixels(const std::vector<std::uint32_t>& pixels, int width, int height) {
  BITMAPV5HEADER h{};
  h.bV5Size = sizeof h;
  h.bV5Width = width;
  // Negative height makes the DIB top-down, matching the row order of `pixels`; the caller must
  // pass exactly width × height values for the copy below.
  h.bV5Height = -height;
  h.bV5Planes = 1;
  h.bV5BitCount = 32;
  h.bV5Compression = BI_BITFIELDS;
  // Read as 32-bit little-endian words, these masks lay each pixel out as 0xAARRGGBB, the layout
  // badge_icon builds.
  h.bV5RedMask = 0x00FF0000;
  h.bV5GreenMask = 0x0000FF00;
  h.bV5BlueMask = 0x000000FF;
  h.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color =
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return error("cannot make the icon's bitmap");
  std::copy(pixels.begin(), pixels.end(), static_cast<std::uint32_t*>(bits));
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies both bitmaps, so they are freed here whether or not the icon was
  // made.
  DeleteObject(color);
  DeleteObject(mask);
  if (!icon) return error("cannot make the icon");
  return UniqueIcon(icon);
}

}  // namespace

std::string hresult_text(long hr) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = text ? text : L"";
  if (text) LocalFree(text);
  // FormatMessage ends its text with a line break; trimming it lets the code follow in brackets,
  // e.g. "… (0x80070002)", or stand alone when the system has no text.
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return message.empty() ? std::string(code) : narrow(message) + " (" + code + ")";
}

Result<UniqueIcon> icon_from_png(std::span<const unsigned char> png) {
  const ComScope com;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr =
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  if (FAILED(hr)) return error("no image decoder: " + hresult_text(hr));
  ComPtr<IWICStream> stream;
  hr = factory->CreateStream(&stream);
  if (SUCCEEDED(hr))
    hr = stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()));
  ComPtr<IWICBitmapDecoder> decoder;
  // Only PNG: the page promises PNG bytes, and other decoders need not see what it sends.
  if (SUCCEEDED(hr)) hr = factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder);
  if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
  if (FAILED(hr)) return error("not a PNG picture: " + hresult_text(hr));
  UINT width = 0, height = 0;
  frame->GetSize(&width, &height);
  if (width == 0 || height == 0 || width > 256 || height > 256)
    return error("the picture must be 1 to 256 pixels square");
  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(&converter);
  if (SUCCEEDED(hr))
    hr = converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                               0.0, WICBitmapPaletteTypeCustom);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  if (SUCCEEDED(hr))
    hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size() * 4),
                               reinterpret_cast<BYTE*>(pixels.data()));
  if (FAILED(hr)) return error("cannot read the picture: " + hresult_text(hr));
  return icon_from_pixels(pixels, static_cast<int>(width), static_cast<int>(height));
}

std::wstring badge_text(std::int64_t count) { return count > 9 ? L"9+" : std::to_wstring(count); }

Result<UniqueIcon> badge_icon(std::int64_t count, int size) {
  // badge_text would give "0" or a minus sign for such counts, so they never reach the drawing.
  if (count < 1) return error("a badge needs a count of at least 1");
  // The digits: GDI draws them white on black, and their brightness becomes their coverage.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = size;
  bi.bmiHeader.biHeight = -size;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP canvas = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dc || !canvas) {
    if (canvas) DeleteObject(canvas);
    if (dc) DeleteDC(dc);
    return error("cannot draw the badge");
  }
  HGDIOBJ old_bitmap = SelectObject(dc, canvas);
  // A negative height asks for the character height in pixels: three quarters of the badge, 12 for
  // a 16-pixel badge.
  HFONT font =
      CreateFontW(-size * 3 / 4, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(255, 255, 255));
  RECT r{0, 0, size, size};
  const std::wstring text = badge_text(count);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Finishes the batched GDI drawing so the loop below reads complete pixels from the DIB.
  GdiFlush();
  const auto* drawn = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
  const double centre = (size - 1) / 2.0, radius = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size + x;
      // Disc coverage with a one-pixel soft edge.
      const double d = std::hypot(x - centre, y - centre);
      // For size 16: centre 7.5 and radius 8, so corner (0,0) at distance 10.6 gets alpha 0, and
      // edge pixel (0,7) at distance 7.52 gets about 0.48, alpha 123.
      const double disc = std::clamp(radius - d, 0.0, 1.0);
      // Only the red byte is read: white text with greyscale antialiasing gives equal channels, 0
      // away from the digits and 255 inside them.
      const double ink = (drawn[i] >> 16 & 0xFF) / 255.0;
      const auto mix = [&](double base, double over) { return base + (over - base) * ink; };
      const auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v)); };
      // #E5484D under white digits.
      const std::uint32_t red = channel(mix(0xE5, 0xFF)), green = channel(mix(0x48, 0xFF)),
                          blue = channel(mix(0x4D, 0xFF)), alpha = channel(disc * 255);
      pixels[i] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  // The original objects go back into the DC first, because a GDI object still selected into a DC
  // must not be deleted.
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(font);
  DeleteObject(canvas);
  DeleteDC(dc);
  return icon_from_pixels(pixels, size, size);
}

}  // namespace zeyo::platform::windows
