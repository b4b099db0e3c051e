/*
 * Keeps the page's theme choice in a one-word file so the next start can paint the window in the
 * matching colour. add_command loads the file once and holds its path and the last known choice in
 * a shared object owned by the command's closure. Each set_first_paint_theme call validates the
 * word, writes through store only when the choice changed, and updates the cached choice after a
 * successful write. background maps a choice to one of two colours.
 */
#include "lib/first_paint.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

namespace zeyo::first_paint {

std::optional<Choice> parse(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text == "dark") return Choice::kDark;
  if (text == "light") return Choice::kLight;
  if (text == "system") return Choice::kSystem;
  return std::nullopt;
}

std::string_view name(Choice choice) {
  switch (choice) {
    case Choice::kLight:
      return "light";
    case Choice::kSystem:
      return "system";
    case Choice::kDark:
      break;
  }
  return "dark";
}

std::optional<Choice> load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  // The file holds one short word; a large file is not ours.
  std::string text(16, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount gives how much was actually read, so a short file yields just its word, while a longer
  // file is judged only by its first 16 bytes.
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse(text);
}

Status store(const std::filesystem::path& file, Choice choice) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return error("Could not create " + file.parent_path().string() + ": " + ec.message());
  auto temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << name(choice) << '\n';
    // A failed open or write shows up here, and the function returns before the rename, so the
    // kept file is untouched.
    if (!out.flush()) return error("Could not write " + temporary.string());
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    return error("Could not keep the theme in " + file.string());
  }
  return Status::success();
}

platform::Rgb background(std::optional<Choice> choice, const std::function<bool()>& system_dark) {
  if (choice == Choice::kLight) return kLight;
  // Without a system_dark callback, "system" falls back to dark, as does having no choice at all.
  if (choice == Choice::kSystem && system_dark && !system_dark()) return kLight;
  return kDark;
}

void add_command(bridge::Dispatcher& d, std::filesystem::path file) {
  struct Kept {
    std::filesystem::path file;
    std::optional<Choice> choice;
  };
  auto kept = std::make_shared<Kept>(Kept{file, load(file)});
  d.add_command("set_first_paint_theme",
                [kept](const bridge::Sender&, bridge::Json& args, bridge::Reply reply) {
                  std::string text;
                  if (auto err = bridge::read_string(args, "theme", "set_first_paint_theme", text))
                    return reply(error(*err));
                  const auto choice = parse(text);
                  // The round trip through name rejects text that parse accepted only after
                  // trimming, such as "light\n".
                  if (!choice || text != name(*choice))
                    return reply(error(bridge::invalid_args("theme", "set_first_paint_theme",
                                                            "expected \"dark\", \"light\" or \"system\"")));
                  // On a failed store the cached choice stays as it was, so the next identical
                  // request tries the write again.
                  if (kept->choice != choice) {
                    if (auto stored = store(kept->file, *choice); !stored)
                      return reply(error(stored.error()));
                    kept->choice = choice;
                  }
                  reply(bridge::Json());
                });
}

}  // namespace zeyo::first_paint
