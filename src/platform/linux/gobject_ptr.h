// Owning handles for GLib, GObject and GIO pointers, so every release happens in one place:
//   GObjectPtr<T> unrefs, GCharPtr and GStrvPtr free, GErrorPtr, GVariantPtr, GBytesPtr, GKeyFilePtr and
//   GUriPtr release with their own functions. out(ptr) hands a T** to a C call and adopts what it sets.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace zeyo::linux_platform {

// Calls `release` on a non-null pointer: the deleter of every handle below.
template <typename T, void (*release)(T*)>
struct Release {
  void operator()(T* p) const {
    if (p) release(p);
  }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, Release<void, g_object_unref>>;

// Takes ownership of a newly created (or already referenced) object.
template <typename T>
GObjectPtr<T> adopt(T* p) {
  return GObjectPtr<T>(p);
}
// Adds a reference; for objects we only borrow.
template <typename T>
GObjectPtr<T> retain(T* p) {
  return GObjectPtr<T>(p ? static_cast<T*>(g_object_ref(p)) : nullptr);
}

using GCharPtr = std::unique_ptr<gchar, Release<void, g_free>>;
using GStrvPtr = std::unique_ptr<gchar*, Release<gchar*, g_strfreev>>;
using GErrorPtr = std::unique_ptr<GError, Release<GError, g_error_free>>;
using GVariantPtr = std::unique_ptr<GVariant, Release<GVariant, g_variant_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, Release<GBytes, g_bytes_unref>>;
using GKeyFilePtr = std::unique_ptr<GKeyFile, Release<GKeyFile, g_key_file_free>>;
using GUriPtr = std::unique_ptr<GUri, Release<GUri, g_uri_unref>>;

// For C out-parameters: call(..., out(owner)) passes a fresh T**; at the end of the full expression the
// owner takes what the call stored there (nothing stays unowned, even on an early return). Read the owner
// in a later statement: within the same expression it is still empty.
template <typename Ptr>
class OutParam {
 public:
  explicit OutParam(Ptr& owner) : owner_(owner) {}
  OutParam(const OutParam&) = delete;
  OutParam& operator=(const OutParam&) = delete;
  ~OutParam() { owner_.reset(raw_); }
  operator typename Ptr::pointer *() { return &raw_; }  // NOLINT: converts on purpose

 private:
  Ptr& owner_;
  typename Ptr::pointer raw_ = nullptr;
};

template <typename Ptr>
OutParam<Ptr> out(Ptr& owner) {
  return OutParam<Ptr>(owner);
}

// The message of an error a GLib call reported, or a fallback when it reported none.
inline std::string message_of(const GErrorPtr& err, const char* fallback = "unknown error") {
  return err && err->message ? err->message : fallback;
}

}  // namespace zeyo::linux_platform
