/*
 * Exercises the dispatcher as the shell assembles it: its own commands, the event operations and a
 * single registered built-in, called through page_call from pages named by window label. Secure
 * jobs run at once on an in-memory backend, so every answer and store change is visible when a
 * call returns. The cases cover which labels may use which built-ins, the exact refusal texts, the
 * key every message must carry, and argument checks that must not touch the store. They also cover
 * the secure commands end to end and events delivered to listeners by window label.
 */
#include <gtest/gtest.h>

#include "fakes/memory_backend.h"
#include "lib/bridge/commands.h"
#include "lib/bridge/dispatcher.h"
#include "lib/bridge/events.h"
#include "lib/bridge/permissions.h"
#include "unit/page_call.h"

using namespace zeyo::bridge;
namespace zs = zeyo::secure;

namespace {

const std::string kKey = "0123456789abcdefghij";

using zeyo::fakes::MemoryBackend;

struct BridgeDispatch : ::testing::Test {
  Dispatcher d{kKey};
  EventRouter router;
  // Starts true, so the validation test can show that refused values leave it set and only a valid
  // false clears it.
  std::atomic<bool> close_to_tray{true};
  MemoryBackend backend;

  void SetUp() override {
    // The runner runs each secure job on the memory backend and calls done immediately. The
    // refusal tests check that backend.calls stays at zero, showing that no job ran.
    add_shell_commands(d, close_to_tray, [this](SecureJob job, auto done) { done(job(backend)); });
    add_event_operations(d, router);
    // app_version is the one built-in registered here; it answers from inside dispatch.
    d.add_builtin("app_version", [](const Sender&, Json&, Reply r) { r(Json("0.1.51")); });
  }

  Answer call(const std::string& window, const std::string& cmd, Json args = Json::object(),
              const std::string& key = kKey, int view_id = 0) {
    return page_call(d, window, cmd, std::move(args), view_id, &key);
  }
};

}  // namespace

// builtin_allowed is a lookup by window label. "main" may use every built-in listed,
// "media-picker" only the event operations, and "vk-login" and the empty label none of them.
TEST_F(BridgeDispatch, PermissionTableByWindowLabel) {
  struct Case {
    std::string window, op;
    bool allowed;
  } cases[] = {
      {"main", "app_version", true},
      {"main", "event_listen", true},
      {"main", "webview_set_zoom", true},
      {"main", "updater_install", true},
      {"media-picker", "event_listen", true},
      {"media-picker", "event_emit", true},
      {"media-picker", "event_emit_to", true},
      {"media-picker", "app_version", false},
      {"media-picker", "opener_open_url", false},
      {"vk-login", "event_listen", false},
      {"vk-login", "app_version", false},
      {"", "event_emit", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(builtin_allowed(c.window, c.op), c.allowed) << c.window << " " << c.op;
  // The shell's own command names are not built-ins at all, so the label table does not govern
  // them.
  EXPECT_FALSE(is_builtin("secure_get"));  // the shell's own commands are not in the table
}

TEST_F(BridgeDispatch, RefusalTexts) {
  struct Case {
    std::string window, cmd;
    std::string error;
  } cases[] = {
      {"media-picker", "app_version", "Command app_version not allowed by ACL"},
      {"vk-login", "event_listen", "Command event_listen not allowed by ACL"},
      {"main", "no_such_thing", "Command no_such_thing not found"},
      {"main", "Secure_get", "Command Secure_get not found"},
      {"main", "vk_open_login", "Command vk_open_login is not available yet"},
  };
  // A built-in called from a label without access answers "not allowed by ACL", and an unknown
  // name answers "not found". Names match case-sensitively, so "Secure_get" is unknown.
  // "vk_open_login" answers "not available yet".
  for (const auto& c : cases) EXPECT_EQ(call(c.window, c.cmd).error(), c.error) << c.cmd;
  EXPECT_EQ(*call("main", "app_version"), "0.1.51");
  // The shell's own commands serve any page that has the bridge.
  EXPECT_TRUE(call("media-picker", "set_close_to_tray", {{"enabled", false}}).ok());
}

TEST_F(BridgeDispatch, KeyIsRequired) {
  // The refused keys are empty, one character long, and the same length as kKey but not equal to
  // it. All get kRefused.
  for (const std::string& key : {std::string(), std::string("x"), kKey.substr(1) + "k"}) {
    const auto r = call("main", "secure_get", {{"key", "auth_token"}}, key);
    EXPECT_EQ(r.error(), kRefused);
  }
  std::string no_key = R"({"cmd":"app_version","args":{}})";
  std::string garbage = "{not json";
  // A message without a key field and one that is not JSON are both answered with an error.
  for (std::string* msg : {&no_key, &garbage}) {
    // Starts as a success value, so only an error reply makes the check pass.
    Answer out = Json("no reply");
    d.dispatch(Sender{"main", "main", 0}, *msg, [&](Answer a) { out = a; });
    EXPECT_FALSE(out.ok());
  }
  // None of the refused messages ran a secure job.
  EXPECT_EQ(backend.calls, 0);
}

TEST_F(BridgeDispatch, ArgumentValidation) {
  struct Case {
    std::string cmd;
    Json args;
    std::string error;
  } cases[] = {
      {"set_close_to_tray",
       {{"enabled", "true"}},
       "invalid args `enabled` for command `set_close_to_tray`: expected a boolean, got a string"},
      {"set_close_to_tray", Json::object(),
       "invalid args `enabled` for command `set_close_to_tray`: the argument is missing"},
      {"secure_get",
       {{"key", 5}},
       "invalid args `key` for command `secure_get`: expected a string, got a number"},
      {"secure_set",
       {{"key", "k"}},
       "invalid args `value` for command `secure_set`: the argument is missing"},
      {"secure_set",
       {{"key", "k"}, {"value", nullptr}},
       "invalid args `value` for command `secure_set`: the argument is missing"},
      {"secure_delete", Json::array(),
       "invalid args `args` for command `secure_delete`: expected an object, got an array"},
      {"event_listen",
       {{"event", "bad name!"}},
       "invalid args `event` for command `event_listen`: event names use letters, digits and - / : _ only"},
  };
  // A null value counts as missing. Args sent as an array are refused as a whole, under the name
  // `args`. Event names are limited to a fixed set of characters.
  for (const auto& c : cases) EXPECT_EQ(call("main", c.cmd, c.args).error(), c.error) << c.cmd;
  EXPECT_TRUE(close_to_tray.load()) << "a refused value must leave the flag alone";
  EXPECT_EQ(backend.calls, 0) << "argument errors never touch the store";
  EXPECT_TRUE(call("main", "set_close_to_tray", {{"enabled", false}}).ok());
  EXPECT_FALSE(close_to_tray.load());
}

TEST_F(BridgeDispatch, SecureCommandsThroughTheTable) {
  // Getting a key that was never set answers null, not an error.
  EXPECT_TRUE(call("main", "secure_get", {{"key", "auth_token"}})->is_null());
  EXPECT_TRUE(call("main", "secure_set", {{"key", "auth_token"}, {"value", "тест 🎬"}}).ok());
  // The backend stores the value under the key with a suffix appended, not under the bare key.
  EXPECT_EQ(backend.items.at("auth_token.ru.tarnwell.zeyo"), "тест 🎬");
  EXPECT_EQ(*call("main", "secure_get", {{"key", "auth_token"}}), "тест 🎬");
  EXPECT_TRUE(call("main", "secure_delete", {{"key", "auth_token"}})->is_null());
  // Deleting an already deleted key still succeeds.
  EXPECT_TRUE(call("main", "secure_delete", {{"key", "auth_token"}}).ok());
  // A 1281-character value is answered with the store's length-limit text, passed through
  // unchanged.
  EXPECT_EQ(call("main", "secure_set", {{"key", "k"}, {"value", std::string(1281, 'x')}}).error(),
            "Attribute 'password encoded as UTF-16' is longer than platform limit of 1280 chars");
}

TEST_F(BridgeDispatch, EventsReachListenersByLabel) {
  std::vector<std::string> got;
  auto sink = [&](std::string who) {
    return
        [&got, who](const std::string& e, const Json& p) { got.push_back(who + ":" + e + ":" + p.dump()); };
  };
  // add_view returns the view id that page calls then pass, which ties each listener to its view.
  const int main_view = router.add_view("main", "main", sink("main"));
  const int bar = router.add_view("media-picker", "media-picker-bar", sink("bar"));
  router.add_view("vk-login", "vk-login", sink("vk"));  // listens to nothing

  EXPECT_TRUE(call("main", "event_listen", {{"event", "media-picked"}}, kKey, main_view).ok());
  EXPECT_TRUE(call("media-picker", "event_listen", {{"event", "media-picked"}}, kKey, bar).ok());
  // emit_to with target "main" reaches only the listener in window "main", although the bar
  // listens to the same event.
  EXPECT_TRUE(call("media-picker", "event_emit_to",
                   {{"event", "media-picked"}, {"target", "main"}, {"payload", {{"url", "u"}}}}, kKey, bar)
                  .ok());
  EXPECT_EQ(got, std::vector<std::string>{R"(main:media-picked:{"url":"u"})"});

  got.clear();
  // A broadcast reaches every listener of the event and returns how many it reached: here main and
  // the bar.
  EXPECT_EQ(router.emit("media-picked", nullptr), 2);
  EXPECT_TRUE(call("media-picker", "event_unlisten", {{"event", "media-picked"}}, kKey, bar).ok());
  // After the bar unlistens, reset_view drops main's listeners, so the next broadcast reaches no
  // one.
  router.reset_view(main_view);
  EXPECT_EQ(router.emit("media-picked", nullptr), 0);
  // Only the two deliveries from the first broadcast were recorded since the clear.
  EXPECT_EQ(got.size(), 2u);
}
