/*
 * Registers the three VK session bridge commands, each forwarding to the SessionWindows held by
 * reference. Status answers a bool. Sign-out and open-login answer an empty Json on success, or an
 * error carrying the SiteError's text.
 */
#include "vk_session/commands.h"

namespace zeyo::vk {
namespace {

using bridge::Answer;
using bridge::Json;
using bridge::Reply;
using bridge::Sender;

Answer answer_of(const std::optional<SiteError>& outcome) {
  return outcome ? Answer(error(site_error_text(*outcome))) : Answer(Json());
}

}  // namespace

void add_vk_session_commands(bridge::Dispatcher& d, SessionWindows& windows) {
  d.add_command("vk_session_status", [&windows](const Sender&, Json&, Reply reply) {
    windows.status([reply](bool signed_in) { reply(Json(signed_in)); });
  });
  d.add_command("vk_sign_out", [&windows](const Sender&, Json&, Reply reply) {
    windows.sign_out([reply](std::optional<SiteError> outcome) { reply(answer_of(outcome)); });
  });
  d.add_command("vk_open_login",
                [&windows](const Sender&, Json&, Reply reply) { reply(answer_of(windows.open_login())); });
}

}  // namespace zeyo::vk
