// Addresses the shell hands to the user's own programs: from a page's request, a link that leaves an app
// page, or a site the picker does not keep.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zeyo {

// The scheme of an absolute address as written ("HTTP" stays upper case); none when it has none.
std::optional<std::string_view> url_scheme(std::string_view url);

// http, https, mailto and tel: other schemes could start arbitrary local handlers.
bool may_open_outside(std::string_view url);

// What the page or the log reads when the system could not open an address.
std::string open_failure(std::string_view reason);

}  // namespace zeyo
