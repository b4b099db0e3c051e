// The VK session and media picker commands over fake site windows: argument checks, which site opens, and
// how the windows' refusals read on the page.
#include <gtest/gtest.h>

#include "lib/bridge/commands.h"
#include "media_picker/commands.h"
#include "unit/page_call.h"
#include "vk_session/commands.h"

namespace zeyo {
namespace {

using bridge::Answer;
using bridge::Json;
using vk::SiteError;

// The same key builds the dispatcher, and page_call sends the dispatcher's key by default, so
// every call passes the key check.
const std::string kKey = "0123456789abcdefghij";

// Each method counts its call and reports the shared refusal field, so one assignment drives the
// error path of every session command.
struct FakeSessionWindows : vk::SessionWindows {
  void status(std::function<void(bool)> done) override { done(signed_in); }
  void sign_out(std::function<void(std::optional<SiteError>)> done) override {
    ++sign_outs;
    done(refusal);
  }
  std::optional<SiteError> open_login() override {
    ++logins;
    return refusal;
  }
  bool signed_in = false;
  int sign_outs = 0, logins = 0;
  std::optional<SiteError> refusal;
};

// Logs each call as text, so a test can compare order and arguments in one vector.
struct FakePicker : picker::PickerWindow {
  std::optional<SiteError> open(picker::Site site) override {
    calls.push_back(std::string("open ") + std::string(picker::site_key(site)));
    return refusal;
  }
  std::optional<SiteError> back() override {
    calls.push_back("back");
    return refusal;
  }
  std::optional<SiteError> choose(const std::string& url, const std::string& title) override {
    calls.push_back("choose " + url + " " + title);
    return refusal;
  }
  void close() override { calls.push_back("close"); }
  std::vector<std::string> calls;
  std::optional<SiteError> refusal;
};

// plug_in is kept apart from construction so a test can call commands before the windows are
// attached.
struct SiteCommands : ::testing::Test {
  bridge::Dispatcher d{kKey};
  FakeSessionWindows session;
  FakePicker picker;
  std::atomic<bool> close_to_tray{true};

  void plug_in() {
    vk::add_vk_session_commands(d, session);
    picker::add_media_picker_commands(d, picker);
  }
  Answer call(const std::string& window, const std::string& cmd, Json args = Json::object()) {
    return bridge::page_call(d, window, cmd, std::move(args));
  }
};

}  // namespace

// With only the shell commands present, media_picker_open answers a plain "not available yet"
// error. After plug_in, the same name reaches the picker and opens the default site.
TEST_F(SiteCommands, AnsweredPlainlyUntilTheWindowsPlugIn) {
  bridge::add_shell_commands(d, close_to_tray, [](bridge::SecureJob, auto) {});
  EXPECT_EQ(call("main", "media_picker_open").error(), "Command media_picker_open is not available yet");
  plug_in();
  EXPECT_TRUE(call("main", "media_picker_open").ok());
  EXPECT_EQ(picker.calls, std::vector<std::string>{"open vk"});
}

// The session commands are called from the main page, and vk_session_status answers with the
// fake's signed_in flag.
TEST_F(SiteCommands, EachCommandReachesItsWindowFromAnyBridgedPage) {
  plug_in();
  session.signed_in = true;
  EXPECT_EQ(*call("main", "vk_session_status"), true);
  EXPECT_TRUE(call("main", "vk_open_login").ok());
  EXPECT_TRUE(call("main", "vk_sign_out").ok());
  EXPECT_EQ(session.logins + session.sign_outs, 2);

  // A site that is missing, not a string, or unknown opens the default site rather than failing.
  struct Case {
    Json args;
    const char* opened;
  } sites[] = {{{{"site", "rutube"}}, "open rutube"},
               {{{"site", "vk"}}, "open vk"},
               {Json::object(), "open vk"},
               {{{"site", 7}}, "open vk"},  // an odd site means VK, as a missing one does
               {{{"site", "youtube"}}, "open vk"}};
  for (const auto& c : sites) {
    picker.calls.clear();
    EXPECT_TRUE(call("main", "media_picker_open", c.args).ok()) << c.args.dump();
    EXPECT_EQ(picker.calls, std::vector<std::string>{c.opened}) << c.args.dump();
  }
  // The bar of the picker window drives it too.
  picker.calls.clear();
  EXPECT_TRUE(call("media-picker", "media_picker_back").ok());
  EXPECT_TRUE(call("media-picker", "media_picker_choose",
                   {{"url", "https://vkvideo.ru/video-1_2"}, {"title", "Фильм"}})
                  .ok());
  EXPECT_TRUE(call("media-picker", "media_picker_close").ok());
  EXPECT_EQ(picker.calls,
            (std::vector<std::string>{"back", "choose https://vkvideo.ru/video-1_2 Фильм", "close"}));
}

// A missing title and a null title give the same "missing" text. Argument errors stop before the
// window, so the picker records nothing.
TEST_F(SiteCommands, ArgumentErrorsAndRefusalsInThePagesWords) {
  plug_in();
  struct Case {
    Json args;
    std::string error;
  } choose[] = {
      {{{"title", "Фильм"}}, "invalid args `url` for command `media_picker_choose`: the argument is missing"},
      {{{"url", 5}, {"title", "Фильм"}},
       "invalid args `url` for command `media_picker_choose`: expected a string, got a number"},
      {{{"url", "https://vkvideo.ru/v"}},
       "invalid args `title` for command `media_picker_choose`: the argument is missing"},
      {{{"url", "https://vkvideo.ru/v"}, {"title", nullptr}},
       "invalid args `title` for command `media_picker_choose`: the argument is missing"},
  };
  for (const auto& c : choose)
    EXPECT_EQ(call("media-picker", "media_picker_choose", c.args).error(), c.error);
  EXPECT_TRUE(picker.calls.empty());

  // Kinds without their own text map to fixed Russian phrases, while a system refusal passes its
  // message through unchanged.
  struct Refusal {
    SiteError error;
    std::string text;
  } refusals[] = {
      {{SiteError::Kind::kNoWindow, {}}, "нет окна"},
      {{SiteError::Kind::kBadAddress, {}}, "неверный адрес"},
      {{SiteError::Kind::kPickerClosed, {}}, "окно выбора закрыто"},
      {{SiteError::Kind::kSystem, "Cookie store unavailable"}, "Cookie store unavailable"},
  };
  for (const auto& r : refusals) {
    // One assignment sets the refusal on both fakes, so all five commands below report it.
    session.refusal = picker.refusal = r.error;
    EXPECT_EQ(call("main", "vk_open_login").error(), r.text);
    EXPECT_EQ(call("main", "vk_sign_out").error(), r.text);
    EXPECT_EQ(call("main", "media_picker_open").error(), r.text);
    EXPECT_EQ(call("media-picker", "media_picker_back").error(), r.text);
    EXPECT_EQ(call("media-picker", "media_picker_choose", {{"url", "u"}, {"title", "t"}}).error(), r.text);
  }
}

}  // namespace zeyo
