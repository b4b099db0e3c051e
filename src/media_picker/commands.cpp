/*
 * Registers the four media picker commands on the dispatcher. Each one calls the matching
 * PickerWindow method and turns its optional SiteError into the reply: the site error's text as an
 * error, or a null Json on success.
 */
#include "media_picker/commands.h"

namespace zeyo::picker {
namespace {

using bridge::Answer;
using bridge::Json;
using bridge::Reply;
using bridge::Sender;

Answer answer_of(const std::optional<vk::SiteError>& outcome) {
  return outcome ? Answer(error(vk::site_error_text(*outcome))) : Answer(Json());
}

}  // namespace

void add_media_picker_commands(bridge::Dispatcher& d, PickerWindow& picker) {
  d.add_command("media_picker_open", [&picker](const Sender&, Json& args, Reply reply) {
    // A missing or odd site means VK, as any other value does.
    const auto it = args.find("site");
    reply(answer_of(
        picker.open(parse_site(it != args.end() && it->is_string() ? it->get<std::string>() : ""))));
  });
  d.add_command("media_picker_back",
                [&picker](const Sender&, Json&, Reply reply) { reply(answer_of(picker.back())); });
  d.add_command("media_picker_choose", [&picker](const Sender&, Json& args, Reply reply) {
    std::string url, title;
    // read_string yields an error text on failure. The title is read only after the url succeeded,
    // so the reply carries the first failure and choose is never reached.
    auto err = bridge::read_string(args, "url", "media_picker_choose", url);
    if (!err) err = bridge::read_string(args, "title", "media_picker_choose", title);
    if (err) return reply(error(*err));
    reply(answer_of(picker.choose(url, title)));
  });
  // Close always answers success, even when no picker is open.
  d.add_command("media_picker_close", [&picker](const Sender&, Json&, Reply reply) {
    picker.close();
    reply(Json());
  });
}

}  // namespace zeyo::picker
