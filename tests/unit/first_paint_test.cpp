// The theme the main window opens in: the kept choice, its file, the command that keeps it, and the colour
// the window gets at the next start.
#include "lib/first_paint.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fakes/fake_platform.h"
#include "lib/app.h"
#include "unit/page_call.h"

namespace zeyo {
namespace {

namespace fp = first_paint;
using bridge::Json;

// Compares the three channels so the main window's background can be checked against an expected
// colour.
bool operator==(platform::Rgb a, platform::Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// Each test gets its own folder, named from the run's random seed and the test name, and emptied
// before and after. A leftover file from an earlier run therefore cannot feed a load.
struct TempFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("zeyo-first-paint-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempFolder() { std::filesystem::remove_all(path); }
  ~TempFolder() { std::filesystem::remove_all(path); }
  // The choice file sits inside "app". Tests turn that folder into a plain file to make folder
  // creation fail.
  std::filesystem::path file() const { return path / "app" / "first-paint"; }
};

// Creates the parent folders first and writes in binary, so "\r\n" and zero bytes reach the file
// unchanged.
void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Only the lowercase word is taken, optionally followed by one "\n" or "\r\n". Leading blanks,
// other letter case, extra letters or a digit give no choice.
TEST(FirstPaint, ReadsOnlyItsThreeWords) {
  const std::vector<std::pair<std::string, std::optional<fp::Choice>>> cases = {
      {"dark", fp::Choice::kDark},
      {"light\n", fp::Choice::kLight},
      {"system\r\n", fp::Choice::kSystem},
      {"Light", std::nullopt},
      {" light", std::nullopt},
      {"", std::nullopt},
      {"lightness", std::nullopt},
      {"2", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(fp::parse(text), want) << text;
}

TEST(FirstPaint, KeptChoiceSurvivesARoundTripAndForeignFilesReadAsNone) {
  TempFolder tmp;
  EXPECT_EQ(fp::load(tmp.file()), std::nullopt);  // nothing kept yet
  for (auto choice : {fp::Choice::kLight, fp::Choice::kSystem, fp::Choice::kDark}) {
    ASSERT_TRUE(fp::store(tmp.file(), choice));
    EXPECT_EQ(fp::load(tmp.file()), choice);
  }
  // Whatever store does to write, it must leave no ".tmp" file beside the choice file.
  EXPECT_FALSE(std::filesystem::exists(tmp.file().string() + ".tmp"));
  // Trailing spaces and an embedded zero both make the file read as no choice, not as light.
  write(tmp.file(), "light" + std::string(100, ' '));
  EXPECT_EQ(fp::load(tmp.file()), std::nullopt);
  write(tmp.file(), std::string("li\0ght", 6));
  EXPECT_EQ(fp::load(tmp.file()), std::nullopt);
}

// The error text must contain the test folder's path, so the message points at the place that
// could not be written.
TEST(FirstPaint, StoringWhereNoFileCanBeMadeSaysSo) {
  TempFolder tmp;
  write(tmp.path / "app", "a file where the folder should be");
  const auto stored = fp::store(tmp.file(), fp::Choice::kLight);
  EXPECT_FALSE(stored);
  EXPECT_NE(stored.error().find(tmp.path.string()), std::string::npos) << stored.error();
}

// No kept choice or an unknown word opens dark, as does "system" when the platform cannot be
// asked. "system" otherwise follows the platform's answer. A kept word beats the platform, so
// "light" stays light on a dark system.
TEST(FirstPaint, TheMainWindowOpensInTheKeptThemesColour) {
  struct Case {
    std::optional<std::string> kept;
    std::optional<bool> system_dark;  // none: no way to ask
    platform::Rgb want;
  };
  const std::vector<Case> cases = {
      {std::nullopt, false, fp::kDark}, {"dark", false, fp::kDark},  {"light", true, fp::kLight},
      {"system", false, fp::kLight},    {"system", true, fp::kDark}, {"system", std::nullopt, fp::kDark},
      {"sepia", false, fp::kDark},
  };
  for (const auto& c : cases) {
    TempFolder tmp;
    if (c.kept) write(tmp.file(), *c.kept);
    fakes::FakePlatform f;
    f.platform.first_paint_file = tmp.file().string();
    // Leaving system_prefers_dark unset models a platform with no way to ask.
    if (c.system_dark) f.platform.system_prefers_dark = [dark = *c.system_dark] { return dark; };
    App app(f.platform);
    ASSERT_EQ(app.run({"/opt/zeyo/zeyo-desktop"}), 0);
    ASSERT_NE(f.windows.main(), nullptr);
    EXPECT_TRUE(f.windows.main()->options.background == c.want) << c.kept.value_or("(none)");
  }
}

// The command refuses other letter case, a number, a missing field and even "light\n", which parse
// would accept from the file. Each refusal mentions "theme" and writes nothing.
TEST(FirstPaint, TheCommandKeepsAValidChoiceAndRefusesAnythingElse) {
  TempFolder tmp;
  bridge::Dispatcher d("0123456789abcdefghij");
  fp::add_command(d, tmp.file());

  for (const Json& bad :
       {Json{{"theme", "Light"}}, Json{{"theme", 2}}, Json::object(), Json{{"theme", "light\n"}}}) {
    const auto answer = page_call(d, "main", "set_first_paint_theme", bad);
    EXPECT_FALSE(answer) << bad.dump();
    EXPECT_NE(answer.error().find("theme"), std::string::npos) << answer.error();
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.file()));

  for (const char* theme : {"light", "system", "dark"}) {
    const auto answer = page_call(d, "main", "set_first_paint_theme", {{"theme", theme}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(fp::load(tmp.file()), fp::parse(theme));
  }
}

// A failed write returns an error answer and leaves nothing that blocks the next attempt; once the
// blocking file is removed, the same call stores the choice.
TEST(FirstPaint, AFailedWriteIsReportedAndTriedAgainNextTime) {
  TempFolder tmp;
  bridge::Dispatcher d("0123456789abcdefghij");
  fp::add_command(d, tmp.file());
  write(tmp.path / "app", "a file where the folder should be");
  EXPECT_FALSE(page_call(d, "main", "set_first_paint_theme", {{"theme", "light"}}));
  std::filesystem::remove(tmp.path / "app");
  ASSERT_TRUE(page_call(d, "main", "set_first_paint_theme", {{"theme", "light"}}));
  EXPECT_EQ(fp::load(tmp.file()), fp::Choice::kLight);
}

}  // namespace
}  // namespace zeyo
