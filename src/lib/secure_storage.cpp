/*
 * Holds the shared rules of the credential store: the identity a key is stored under, UTF-8/UTF-16
 * measuring and conversion as the platform limits count it, error texts, and wiping. get, set and
 * remove check the identity, and for set also the value, before calling the Backend. They then map
 * the backend's StoreReport to a MaybeSecret, and get also rejects stored bytes that are not valid
 * UTF-8. Buffers that held secret text are wiped when discarded on failure paths.
 */
#include "lib/secure_storage.h"

#include <cstring>

namespace zeyo::secure {
namespace {

// Decodes one code point; returns false on malformed, overlong or surrogate sequences.
bool next_code_point(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t min = 0;
  // The lead byte gives the sequence length and the smallest code point that length may encode.
  if (b0 < 0x80) {
    cp = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return false;
  }
  if (i + len > s.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (b & 0x3F);
  }
  // This rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum of 0x80. It also
  // rejects values above U+10FFFF and UTF-16 surrogate values.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Invalid UTF-8 counts as SIZE_MAX, so check_identity reports such a key or target as too long
// rather than as invalid.
std::size_t units_or_max(std::string_view s) { return utf16_length(s).value_or(SIZE_MAX); }

}  // namespace

Identity make_identity(std::string_view key) {
  Identity id;
  id.service = std::string(kAppId);
  id.user = std::string(key);
  // For key "token" the target is "token." followed by the application identifier.
  id.target = std::string(key) + "." + std::string(kAppId);
  return id;
}

std::optional<std::size_t> utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    if (!next_code_point(utf8, i, cp)) return std::nullopt;
    // Code points above U+FFFF take a surrogate pair, so a 4-byte emoji counts as 2 units.
    units += cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::u16string to_utf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    // Each undecodable lead byte becomes U+FFFD and decoding resumes at the next byte.
    if (!next_code_point(utf8, i, cp)) {
      cp = 0xFFFD;
      ++i;
    }
    if (cp >= 0x10000) {
      // e.g. for U+1F600, 0xF600 is left, giving high unit 0xD83D (0xD800 + 0x3D) and low unit
      // 0xDE00 (0xDC00 + 0x200).
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::optional<std::string> from_utf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
        // The partial output may already hold secret text, so it is wiped before giving up.
        wipe(out);
        return std::nullopt;
      }
      u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      wipe(out);
      return std::nullopt;
    }
    append_utf8(out, u);
  }
  return out;
}

std::optional<std::string> from_utf16le_bytes(const unsigned char* data, std::size_t size) {
  if (size % 2 != 0) return std::nullopt;
  std::u16string units(size / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  auto text = from_utf16(units);
  // The intermediate units held the secret too.
  wipe(units);
  return text;
}

std::string too_long(std::string_view field, std::size_t limit) {
  return "Attribute '" + std::string(field) + "' is longer than platform limit of " + std::to_string(limit) +
         " chars";
}

std::string invalid(std::string_view field, std::string_view reason) {
  return "Attribute " + std::string(field) + " is invalid: " + std::string(reason);
}

std::string no_access(std::string_view reason) {
  return "Couldn't access platform secure storage: " + std::string(reason);
}

std::string failure(std::string_view reason) {
  return "Platform secure storage failure: " + std::string(reason);
}

std::optional<std::string> check_identity(const Identity& id) {
  // Checks run in order and the first failure wins: empty key, zero character, then the user,
  // target and comment lengths.
  if (id.user.empty()) return invalid("user", "the key is empty");
  if (id.user.find('\0') != std::string::npos) return invalid("user", "the key holds a zero character");
  if (units_or_max(id.user) > kMaxUserName) return too_long("user", kMaxUserName);
  if (units_or_max(id.target) > kMaxTargetName) return too_long("target", kMaxTargetName);
  if (units_or_max(kComment) > kMaxComment) return too_long("comment", kMaxComment);
  return std::nullopt;
}

std::optional<std::string> check_value(std::string_view value) {
  const auto units = utf16_length(value);
  if (!units) return invalid("password", "not valid UTF-8");
  // e.g. 1,281 ASCII characters exceed the 1,280-unit limit.
  if (*units > kMaxValueUnits) return too_long("password encoded as UTF-16", kMaxValueUnits);
  return std::nullopt;
}

std::string windows_error_text(unsigned long code) {
  switch (code) {
    case 87:
      return "Windows ERROR_INVALID_PARAMETER";
    case 1004:
      return "Windows ERROR_INVALID_FLAGS";
    case 1168:
      return "Windows ERROR_NOT_FOUND";
    case 1312:
      return "Windows ERROR_NO_SUCH_LOGON_SESSION";
    case 2202:
      return "Windows ERROR_BAD_USERNAME";
    default:
      return "Windows error code " + std::to_string(code);
  }
}

void wipe(void* data, std::size_t size) {
  auto* p = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) p[i] = 0;
}

void wipe(std::string& s) {
  // The whole capacity: shrinking leaves earlier characters behind the terminator.
  wipe(s.data(), s.capacity());
  s.clear();
}

void wipe(std::u16string& s) {
  wipe(s.data(), s.capacity() * sizeof(char16_t));
  s.clear();
}

namespace {

MaybeSecret from_report(const StoreReport& r) {
  switch (r.kind) {
    case StoreReport::Kind::ok:
    case StoreReport::Kind::not_found:
      // ok also answers set and remove, which carry no text. get handles ok itself first, so for
      // get only not_found becomes "nothing stored" here.
      return std::optional<std::string>();
    case StoreReport::Kind::no_access:
      return error(no_access(r.reason));
    case StoreReport::Kind::bad_data:
      return error(std::string(kNotUtf8));
    case StoreReport::Kind::failure:
      break;
  }
  return error(failure(r.reason));
}

}  // namespace

MaybeSecret get(Backend& backend, std::string_view key) {
  const Identity id = make_identity(key);
  if (auto err = check_identity(id)) return error(*err);
  std::string value;
  const StoreReport r = backend.read(id, value);
  // Whatever the backend put into value before failing is wiped before returning.
  if (r.kind != StoreReport::Kind::ok) {
    wipe(value);
    return from_report(r);
  }
  // Stored bytes need not be UTF-8; they get the same text a backend's bad_data report gets.
  if (!utf16_length(value)) {
    wipe(value);
    return error(std::string(kNotUtf8));
  }
  return std::optional<std::string>(std::move(value));
}

MaybeSecret set(Backend& backend, std::string_view key, std::string_view value) {
  const Identity id = make_identity(key);
  if (auto err = check_identity(id)) return error(*err);
  // Both checks run before any store call, so an oversized or malformed value never reaches the
  // backend.
  if (auto err = check_value(value)) return error(*err);
  return from_report(backend.write(id, value));
}

MaybeSecret remove(Backend& backend, std::string_view key) {
  const Identity id = make_identity(key);
  if (auto err = check_identity(id)) return error(*err);
  return from_report(backend.erase(id));
}

void wipe(MaybeSecret& answer) {
  // Only a success that carries text is wiped; errors and empty answers are left alone.
  if (answer && *answer) wipe(**answer);
}

}  // namespace zeyo::secure
