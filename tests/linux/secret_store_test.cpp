// Against the real Secret Service: run inside dbus-run-session with an unlocked gnome-keyring.
#include "platform/linux/secret_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "lib/secure_storage.h"
#include "linux/gtk_test_util.h"

namespace zs = zeyo::secure;
using zeyo::linux_platform::SecretStore;
using zeyo::linux_platform::SecureWorker;
using zeyo::linux_platform::gtk_test::spin_until;

namespace {

// Runs one job through the worker and spins the main context until its answer arrives.
zs::MaybeSecret through_worker(SecureWorker& w, zeyo::bridge::SecureJob job) {
  // The worker answers through the callback on the main context, so the test spins until an answer
  // arrives. If none comes within spin_until's default 20 seconds, an error result is returned
  // instead.
  std::optional<zs::MaybeSecret> got;
  w.run(std::move(job), [&](zs::MaybeSecret a) { got = std::move(a); });
  spin_until([&] { return got.has_value(); });
  return got ? *got : zeyo::error("no answer within 20 s");
}

// The stored text, or `fallback` when there is none or the call failed.
std::string text_or(const zs::MaybeSecret& r, const std::string& fallback) {
  // The outer check is for a failed call and the inner one is for an absent value; either gives
  // fallback.
  return r.ok() && *r ? **r : fallback;
}

std::string repeat(std::string_view unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Under dbus-run-session this is the session bus that hosts the keyring daemon.
GDBusConnection* session_bus() { return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); }

// Asks the Secret Service for the collection behind the "default" alias. On a failed call it
// returns an empty string, which the locked test asserts against.
std::string default_collection_path() {
  GVariant* r = g_dbus_connection_call_sync(
      session_bus(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, nullptr);
  if (!r) return {};
  const gchar* path = nullptr;
  g_variant_get(r, "(&o)", &path);
  std::string out = path;
  g_variant_unref(r);
  return out;
}

// Sends the Secret Service Lock call with a one-element array holding the collection path; only a
// non-null reply is checked.
void lock(const std::string& collection) {
  GVariant* r = g_dbus_connection_call_sync(session_bus(), "org.freedesktop.secrets",
                                            "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
                                            "Lock", g_variant_new_parsed("([%o],)", collection.c_str()),
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  ASSERT_NE(r, nullptr);
  g_variant_unref(r);
}

// gnome-keyring's own unlock-with-password call: a headless run has no prompter to do it.
void unlock(const std::string& collection, const char* password) {
  GDBusConnection* bus = session_bus();
  GError* err = nullptr;
  // Opens a "plain" session with an empty input, because its object path is needed to build the
  // secret struct below.
  GVariant* s = g_dbus_connection_call_sync(
      bus, "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.Secret.Service",
      "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")), G_VARIANT_TYPE("(vo)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
  ASSERT_NE(s, nullptr) << err->message;
  GVariant* out = nullptr;
  const gchar* session = nullptr;
  g_variant_get(s, "(v&o)", &out, &session);
  // The secret struct is (session, parameters, value, content type): empty parameters, the
  // password bytes without their terminating NUL, and "text/plain".
  GVariant* secret = g_variant_new(
      "(o@ay@ays)", session, g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, strlen(password), 1), "text/plain");
  GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                            "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                                            "UnlockWithMasterPassword",
                                            g_variant_new("(o@(oayays))", collection.c_str(), secret),
                                            nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
  // out is OpenSession's unused output value; it is freed together with that reply.
  g_variant_unref(out);
  g_variant_unref(s);
  ASSERT_NE(r, nullptr) << err->message;
  g_variant_unref(r);
}

class SecretStoreTest : public ::testing::Test {
 protected:
  // The key is removed before and after each test, and the result is ignored because the key is
  // usually not there.
  void SetUp() override { (void)zs::remove(store, "zeyo_test_key"); }
  void TearDown() override { (void)zs::remove(store, "zeyo_test_key"); }
  SecretStore store;
};

}  // namespace

TEST_F(SecretStoreTest, RoundTripOffTheUiThreadWithTheRecordedIdentity) {
  SecureWorker worker(std::make_shared<SecretStore>());
  // Recorded so the job's thread can be compared against the test's own thread.
  GThread* ui = g_thread_self();
  GThread* ran_on = nullptr;
  // Cyrillic, emoji and accented Latin together cover multi-byte UTF-8 and UTF-16 surrogate pairs
  // in the round trip.
  const std::string text = "Токен: привет, мир 🎬🍿 ünïcödé";

  auto a = through_worker(worker, [&](zs::Backend& b) {
    ran_on = g_thread_self();
    return zs::set(b, "zeyo_test_key", text);
  });
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_NE(ran_on, ui) << "keyring calls must not run on the UI thread";

  a = through_worker(worker, [](zs::Backend& b) { return zs::get(b, "zeyo_test_key"); });
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(text_or(a, "<null>"), text);

  // What another program sees in the keyring: the item's label and its attributes.
  GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attrs, (gpointer) "key", (gpointer) "zeyo_test_key");
  g_hash_table_insert(attrs, (gpointer) "application", (gpointer) "ru.tarnwell.zeyo");
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
  GList* items = secret_service_search_sync(service, nullptr, attrs, SECRET_SEARCH_ALL, nullptr, nullptr);
  ASSERT_EQ(g_list_length(items), 1u);
  gchar* label = secret_item_get_label(SECRET_ITEM(items->data));
  EXPECT_STREQ(label, "zeyo_test_key.ru.tarnwell.zeyo");
  g_free(label);
  g_list_free_full(items, g_object_unref);
  g_object_unref(service);
  g_hash_table_unref(attrs);
}

TEST_F(SecretStoreTest, ValueLimitAndMissingKeys) {
  // A missing key is not an error: get succeeds with no value, and remove succeeds and returns no
  // value.
  const auto missing = zs::get(store, "zeyo_test_key");
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_FALSE(missing->has_value());
  auto del = zs::remove(store, "zeyo_test_key");
  ASSERT_TRUE(del.ok()) << del.error();
  EXPECT_FALSE(del->has_value());

  // Each "я" is one UTF-16 unit and each emoji is two, so 1270 + 5 × 2 = 1280, exactly the limit.
  const std::string longest = repeat("я", 1270) + repeat("😀", 5);  // 1,280 UTF-16 units
  ASSERT_TRUE(zs::set(store, "zeyo_test_key", longest).ok());
  EXPECT_EQ(text_or(zs::get(store, "zeyo_test_key"), ""), longest);

  // One more character makes 1281 units, which set refuses with this error text.
  const auto refused = zs::set(store, "zeyo_test_key", longest + "x");
  EXPECT_EQ(refused.error(),
            "Attribute 'password encoded as UTF-16' is longer than platform limit of 1280 chars");
  EXPECT_EQ(text_or(zs::get(store, "zeyo_test_key"), ""), longest) << "a refused write keeps the old value";
}

// Locking is visible to every client of the keyring, so this runs in a child with a keyring of its own
// (its own bus, runtime directory and home) and never disturbs tests running beside it.
TEST(SecretStoreLocked, LockedKeyringIsAnErrorNotAnEmptyAnswer) {
  // Parent branch: runs this same binary under dbus-run-session with a new keyring daemon unlocked
  // with "pw", filtered to this test. ZEYO_LOCKED_CHILD makes the child take the branch below
  // instead.
  if (!std::getenv("ZEYO_LOCKED_CHILD")) {
    gchar* dir = g_dir_make_tmp("zeyo-locked-XXXXXX", nullptr);
    const std::string home = dir;
    g_free(dir);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // eval exports the variables the daemon prints into the shell before exec, and "$0" is the
    // path of this binary, passed as the argument after the script.
    const std::string script =
        "eval \"$(printf pw | gnome-keyring-daemon --unlock --components=secrets)\" && exec \"$0\" "
        "--gtest_filter=SecretStoreLocked.*";
    const gchar* argv[] = {"dbus-run-session", "--", "sh", "-c", script.c_str(), self.c_str(), nullptr};
    gchar** env = g_get_environ();
    env = g_environ_setenv(env, "ZEYO_LOCKED_CHILD", "1", TRUE);
    env = g_environ_setenv(env, "HOME", home.c_str(), TRUE);
    env = g_environ_setenv(env, "XDG_RUNTIME_DIR", home.c_str(), TRUE);
    // Unset so the child uses the new bus that dbus-run-session provides instead of the parent's.
    env = g_environ_unsetenv(env, "DBUS_SESSION_BUS_ADDRESS");
    gchar* out = nullptr;
    gint status = -1;
    GError* err = nullptr;
    const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), env, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &out, nullptr, &status, &err);
    g_strfreev(env);
    ASSERT_TRUE(ran) << err->message;
    EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr)) << out;
    // The child must exit cleanly and report exactly one passed test in its output.
    EXPECT_NE(std::string(out).find("[  PASSED  ] 1 test"), std::string::npos) << out;
    g_free(out);
    std::error_code ignored;  // the child's keyring daemon may still be leaving files behind
    std::filesystem::remove_all(home, ignored);
    return;
  }
  // Child branch: stores a value while unlocked, then locks the default collection. get, set and
  // remove must each fail with the locked message rather than give an empty answer. After
  // unlocking with the daemon's password, the value must still be "kept".
  SecretStore store;
  ASSERT_TRUE(zs::set(store, "zeyo_test_key", "kept").ok());
  const std::string collection = default_collection_path();
  ASSERT_FALSE(collection.empty());

  lock(collection);
  const std::string locked = "Couldn't access platform secure storage: the keyring is locked";
  EXPECT_EQ(zs::get(store, "zeyo_test_key").error(), locked);
  EXPECT_EQ(zs::set(store, "zeyo_test_key", "new").error(), locked);
  EXPECT_EQ(zs::remove(store, "zeyo_test_key").error(), locked);
  unlock(collection, "pw");

  EXPECT_EQ(text_or(zs::get(store, "zeyo_test_key"), ""), "kept");
}
