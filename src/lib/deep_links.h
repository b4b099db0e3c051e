// Links of the application's own URL scheme ("zeyo://join?code=ABC123").
//
// Delivery rule, for the process's own arguments at start and for every later second start: only an
// argument list of exactly two entries (the program path and one more) counts; its second entry is
// parsed as an absolute URL, and when the scheme is ours it becomes the current link list (one element).
// Anything else is ignored.
#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeyo {

// Parses `text` as an absolute URL and returns it (scheme lower-cased, surrounding blanks and control
// characters dropped, tabs and line breaks removed) when its scheme is `scheme`; nullopt otherwise.
std::optional<std::string> parse_link(std::string_view text, std::string_view scheme);

// The delivery rule over a full argument list (program path first).
std::optional<std::string> link_from_args(const std::vector<std::string>& args, std::string_view scheme);

// Holds the current link list; get_current may be called from the bridge's thread.
class DeepLinks {
 public:
  explicit DeepLinks(std::string scheme) : scheme_(std::move(scheme)) {}

  // Applies the delivery rule; on a match the current list becomes that one link and is returned (a
  // running copy emits it to the page).
  std::optional<std::vector<std::string>> offer(const std::vector<std::string>& args);

  // The links that started this process (or arrived since), or nullopt when none did.
  std::optional<std::vector<std::string>> get_current() const;

  const std::string& scheme() const { return scheme_; }

 private:
  std::string scheme_;
  mutable std::mutex mutex_;
  std::optional<std::vector<std::string>> current_;
};

// A link list as the payload of the new-url event: ["zeyo://..."].
nlohmann::json links_json(const std::vector<std::string>& links);

}  // namespace zeyo
