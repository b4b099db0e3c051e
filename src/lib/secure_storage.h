// Rules of the credential store shared by every platform: identity, limits, messages, wiping.
// Portable on purpose: no window system or keyring headers here.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "lib/identity.h"
#include "lib/result.h"

namespace zeyo::secure {

using identity::kAppId;

// Platform limits, in UTF-16 code units (what the credential store counts).
inline constexpr std::size_t kMaxUserName = 513;
inline constexpr std::size_t kMaxTargetName = 32767;
inline constexpr std::size_t kMaxComment = 256;
inline constexpr std::size_t kMaxValueUnits = 1280;  // 2,560 bytes of UTF-16

inline constexpr std::string_view kComment = "zeyo secure storage v1";
inline constexpr std::string_view kNotUtf8 = "Data is not UTF-8 encoded";

struct Identity {
  std::string service;  // the application identifier
  std::string user;     // the key
  std::string target;   // key + "." + application identifier
};

Identity make_identity(std::string_view key);

// Number of UTF-16 code units of a UTF-8 text; nullopt when the text is not valid UTF-8.
std::optional<std::size_t> utf16_length(std::string_view utf8);

std::u16string to_utf16(std::string_view utf8);                    // input must be valid UTF-8
std::optional<std::string> from_utf16(std::u16string_view units);  // nullopt on lone surrogates
// Little-endian byte blob → text; nullopt for an odd length or invalid UTF-16.
std::optional<std::string> from_utf16le_bytes(const unsigned char* data, std::size_t size);

// Limit and validity checks; each returns the error text, or nullopt when the input passes.
std::optional<std::string> check_identity(const Identity& id);
std::optional<std::string> check_value(std::string_view value);

std::string too_long(std::string_view field, std::size_t limit);
std::string invalid(std::string_view field, std::string_view reason);
std::string no_access(std::string_view reason);  // the store refused access (locked, unreachable)
std::string failure(std::string_view reason);    // any other failure of the store

// The text of a Windows error code as the storage messages quote it.
std::string windows_error_text(unsigned long code);

// Overwrites memory so secrets do not linger after use; the compiler may not drop it.
void wipe(void* data, std::size_t size);
void wipe(std::string& s);
void wipe(std::u16string& s);

// What a credential backend reports, in its own kinds (a missing item is not an error there); get, set
// and remove below turn it into a Result with the page's text.
struct StoreReport {
  enum class Kind { ok, not_found, no_access, failure, bad_data };
  Kind kind = Kind::ok;
  std::string reason;  // platform text for no_access / failure
  static StoreReport ok() { return {}; }
};

// One platform's credential store. Calls may block; callers decide on which thread they run.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual StoreReport read(const Identity& id, std::string& value_out) = 0;
  virtual StoreReport write(const Identity& id, std::string_view value) = 0;
  virtual StoreReport erase(const Identity& id) = 0;
};

// The answer of a secure command: the stored text, none when nothing is stored (and after set and remove),
// or an error text.
using MaybeSecret = Result<std::optional<std::string>>;

// Full command behaviour over a backend, with the checks made before any store call.
MaybeSecret get(Backend& backend, std::string_view key);
MaybeSecret set(Backend& backend, std::string_view key, std::string_view value);
MaybeSecret remove(Backend& backend, std::string_view key);

// Wipes the stored text an answer carries, if any.
void wipe(MaybeSecret& answer);

}  // namespace zeyo::secure
