/*
 * Turns a request path into the response body for the app scheme. serve decodes the path into
 * valid UTF-8, then resolves it against the asset table with fallbacks that end at "/index.html".
 * It then decompresses the body and takes the content type from the body's leading bytes or else
 * from the key's extension. The helpers in the unnamed namespace keep no state.
 */
#include "assets/app_protocol.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace zeyo::assets {
namespace {

// Gives the value of one hexadecimal digit in either case, or -1, which makes the caller keep the
// "%" as text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-8 sequence at the start of `s`: its length and whether it is valid. An invalid one is the
// longest prefix that could have begun a valid sequence (at least one byte), replaced by one U+FFFD.
std::pair<std::size_t, bool> next_sequence(std::string_view s) {
  // s must not be empty; replace_invalid_utf8 only calls this while bytes remain.
  const auto c = static_cast<unsigned char>(s[0]);
  if (c < 0x80) return {1, true};
  std::size_t len;
  unsigned char lo = 0x80, hi = 0xbf;  // allowed range of the second byte
  if (c >= 0xc2 && c <= 0xdf) {
    len = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    len = 3;
    if (c == 0xe0) lo = 0xa0;  // no overlong forms
    if (c == 0xed) hi = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    len = 4;
    if (c == 0xf0) lo = 0x90;
    if (c == 0xf4) hi = 0x8f;  // nothing above U+10FFFF
  } else {
    return {1, false};
  }
  for (std::size_t i = 1; i < len; ++i) {
    // A sequence cut off by the end of the input is invalid and spans the bytes seen so far, e.g.
    // a trailing E2 82 gives {2, false}.
    if (i >= s.size()) return {i, false};
    const auto x = static_cast<unsigned char>(s[i]);
    // A bad continuation byte ends the sequence just before itself, so it is read again as the
    // next lead: E2 28 gives {1, false}, then "(" is kept.
    if (x < (i == 1 ? lo : 0x80) || x > (i == 1 ? hi : 0xbf)) return {i, false};
  }
  return {len, true};
}

// Each invalid sequence from next_sequence becomes one U+FFFD (the three bytes appended below);
// valid sequences are copied unchanged.
std::string replace_invalid_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    const auto [len, valid] = next_sequence(s);
    if (valid) {
      out.append(s.substr(0, len));
    } else {
      out += "\xef\xbf\xbd";
    }
    s.remove_prefix(len);
  }
  return out;
}

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
};

// Leading bytes of binary formats. Offsets of RIFF/ISO formats point at their sub-type.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1a\n", "image/png"},
    Signature{0, "\xff\xd8\xff", "image/jpeg"},
    Signature{0, "GIF87a", "image/gif"},
    Signature{0, "GIF89a", "image/gif"},
    Signature{8, "WEBP", "image/webp"},  // after "RIFF" + size
    Signature{0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    Signature{4, "ftypavif", "image/avif"},
    Signature{4, "ftypheic", "image/heic"},
    Signature{4, "ftypqt  ", "video/quicktime"},
    Signature{4, "ftyp", "video/mp4"},
    Signature{0, "\x1a\x45\xdf\xa3", "video/webm"},
    Signature{0, "wOF2", "application/font-woff"},
    Signature{0, "wOFF", "application/font-woff"},
    Signature{0, std::string_view("\x00\x01\x00\x00\x00", 5), "application/font-sfnt"},
    Signature{0, "OTTO", "application/font-sfnt"},
    Signature{0, "ID3", "audio/mpeg"},
    Signature{0, "OggS", "audio/ogg"},
    Signature{0, "fLaC", "audio/x-flac"},
    Signature{8, "WAVE", "audio/x-wav"},
    Signature{0, "%PDF-", "application/pdf"},
    Signature{0, "PK\x03\x04", "application/zip"},
    Signature{0, "\x1f\x8b", "application/gzip"},
};

// The first entry that matches at its offset wins, so the specific "ftyp" subtypes must stay ahead
// of the bare "ftyp". Returns an empty view when nothing matches.
std::string_view sniff(std::string_view body) {
  for (const auto& s : kSignatures) {
    // The offset-8 entries are RIFF subtypes, checked only when the body starts with "RIFF".
    if (s.offset == 8 && !body.starts_with("RIFF")) continue;
    if (body.size() >= s.offset + s.bytes.size() && body.substr(s.offset, s.bytes.size()) == s.bytes)
      return s.type;
  }
  return {};
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Each char goes through unsigned char, because std::tolower on a negative char is undefined.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

// Example: "/a%20b/" loses its trailing slash and becomes "/a b"; "%zz" and a "%4" at the end stay
// as written.
std::string decode_request_path(std::string_view path) {
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string bytes;
  bytes.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The condition i + 2 < size keeps both hex digits inside the path, as with a "%41" at the
    // very end.
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2])));
      i += 2;
    } else {
      bytes.push_back(path[i]);
    }
  }
  return replace_invalid_utf8(bytes);
}

std::string resolve_key(const AssetTable& table, std::string_view request_path) {
  const std::string decoded = decode_request_path(request_path);
  std::string_view name = decoded;
  // The name is empty for both "" and "/", because decoding drops the trailing slash.
  if (name.empty()) {
    name = "index.html";
  } else if (name.starts_with('/')) {
    name.remove_prefix(1);
  }
  const std::string base = "/" + std::string(name);
  // E.g. "/docs" tries "/docs", "/docs.html" and "/docs/index.html"; the first one the table holds
  // is served.
  for (std::string candidate : {base, base + ".html", base + "/index.html"}) {
    if (table.find(candidate)) return candidate;
  }
  // An unknown path falls back to the main page even when the table has no "/index.html"; serve
  // then reports the missing key.
  return "/index.html";
}

std::string content_type(std::string_view key, std::string_view body) {
  // Takes the part after the last "/"; with no "/", npos + 1 wraps to 0 and the whole key is used.
  // So "/v1.2/readme" has no extension.
  const std::string_view file = key.substr(key.rfind('/') + 1);
  const auto dot = file.rfind('.');
  const std::string ext = dot == std::string_view::npos ? std::string() : lower(file.substr(dot + 1));
  // An "svg" extension, in any case, wins even over a matching signature.
  if (dot != std::string_view::npos && ext == "svg") return "image/svg+xml";
  if (const auto sniffed = sniff(body); !sniffed.empty()) return std::string(sniffed);
  if (dot == std::string_view::npos) return "application/octet-stream";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kByExtension{{
      {"html", "text/html"},
      {"js", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"txt", "text/plain"},
      {"csv", "text/csv"},
      {"ico", "image/vnd.microsoft.icon"},
      {"mp4", "video/mp4"},
      {"rtf", "application/rtf"},
  }};
  for (const auto& [e, type] : kByExtension) {
    if (ext == e) return std::string(type);
  }
  // Any extension missing from the list, e.g. ".md", is sent as "text/html".
  return "text/html";
}

Result<AssetResponse> serve(const AssetTable& table, std::string_view request_path) {
  std::string key = resolve_key(table, request_path);
  const auto asset = table.find(key);
  // This happens only when the table lacks "/index.html" too, since resolve_key returns either a
  // key the table holds or that one.
  if (!asset) return error("the asset table has no " + key);
  auto body = decompress(*asset);
  if (!body) return error(body.error());
  std::string type = content_type(key, *body);
  // The key is the resolved one, e.g. "/docs/index.html" for a request of "/docs".
  return AssetResponse{std::move(key), std::move(type), std::move(*body)};
}

}  // namespace zeyo::assets
