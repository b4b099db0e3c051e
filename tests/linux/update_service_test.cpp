// The update service against the real stand-in over loopback HTTP, with packages signed by real minisign.
#include <curl/curl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "unit/update_test_keys.h"
#include "updates/service.h"

namespace zeyo::updates {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A throw-away stand-in process for the whole suite.
class StandIn {
 public:
  // Spawns node with tsx on the test-support CLI from the localservice folder, with the port
  // variable set to 0. It then reads the first output line as JSON and takes origin and secret
  // from it. If spawning fails or the line is not an object, origin stays empty, and `SetUp`
  // reports that.
  StandIn() {
    const auto dir = fs::path(__FILE__).parent_path() / "../../localservice";
    const char* argv[] = {"node", "--import", "tsx", "test-support/cli.ts", nullptr};
    gint out = -1;
    // `g_environ_setenv` takes over the array from `g_get_environ` and returns the changed one,
    // which is freed with `g_strfreev` on both the failure and the success path.
    gchar** env = g_environ_setenv(g_get_environ(), "ZEYO_PORT", "0", TRUE);
    if (!g_spawn_async_with_pipes(dir.c_str(), const_cast<gchar**>(argv), env, G_SPAWN_SEARCH_PATH, nullptr,
                                  nullptr, &pid_, nullptr, &out, nullptr, nullptr)) {
      g_strfreev(env);
      return;
    }
    g_strfreev(env);
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    // Passing false disables exceptions, so a malformed line yields a discarded value, which fails
    // `is_object` and leaves origin empty.
    const auto info = Json::parse(line, nullptr, false);
    if (info.is_object()) {
      origin = info.value("origin", "");
      secret = info.value("secret", "");
    }
  }
  ~StandIn() {
    // Only a process that was actually spawned is signalled; `pid_` stays 0 when spawning failed.
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  // Puts a release in place: the feed and the files it may point at.
  long release(const Json& feed, const Json& files) const {
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    const std::string body = Json{{"feed", feed}, {"files", files}}.dump();
    const std::string url = origin + "/zeyo-api/__test/update-release";
    const std::string key = "x-zeyo-test-secret: " + secret;
    curl_slist* headers =
        curl_slist_append(curl_slist_append(nullptr, key.c_str()), "content-type: application/json");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, "PUT");
    // `body` must outlive `curl_easy_perform`, which it does as a local; curl takes the length
    // from the string's terminating NUL.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    long status = 0;
    if (curl_easy_perform(curl.get()) == CURLE_OK)
      curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    return status;
  }
  std::string origin, secret;

 private:
  GPid pid_ = 0;
};

std::vector<unsigned char> bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string b64(const std::vector<unsigned char>& b) {
  // Turns the bytes into a string and encodes them with the key helper's base64.
  return test::MinisignKeys::base64({b.begin(), b.end()});
}

class UpdateServiceOverHttp : public ::testing::Test {
 protected:
  // One spawned process serves the whole suite: it is created before the first test and deleted,
  // which signals it, after the last.
  static void SetUpTestSuite() { stand_in_ = new StandIn(); }
  static void TearDownTestSuite() { delete stand_in_; }
  void SetUp() override {
    ASSERT_FALSE(stand_in_->origin.empty()) << "the stand-in did not start";
    ASSERT_TRUE(keys_.ok());
    // Including the process id in the folder names keeps concurrent runs apart. Both folders are
    // cleared before and after every test.
    folder_ = fs::path(g_get_tmp_dir()) / ("zeyo-update-test-" + std::to_string(getpid()));
    downloads_ = folder_.string() + "-downloads";
    fs::remove_all(folder_);
    fs::remove_all(downloads_);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    fs::remove_all(downloads_);
  }
  // What the downloads folder holds: nothing unverified may stay there.
  std::vector<std::string> downloaded() const {
    std::vector<std::string> names;
    if (fs::exists(downloads_))
      for (const auto& e : fs::directory_iterator(downloads_)) names.push_back(e.path().filename().string());
    return names;
  }

  // The service reads the feed from the spawned process, claims running version 0.1.51, verifies
  // with the generated public key, and downloads into `downloads_`.
  UpdateService::Config config() const {
    return {.feed_url = stand_in_->origin + "/zeyo-win/latest.json",
            .current_version = "0.1.51",
            .public_key = keys_.public_key(),
            .folder = downloads_};
  }
  // Builds a feed with a single platform entry keyed by `kTarget`; its URL points at the named
  // file on the same origin and carries the given signature.
  Json feed(const std::string& version, const std::string& file, const std::string& signature) const {
    return {{"version", version},
            {"notes", "Новое"},
            {"pub_date", "2026-12-10T12:00:00+03:00"},
            {"platforms",
             {{std::string(kTarget),
               {{"url", stand_in_->origin + "/zeyo-win/files/" + file}, {"signature", signature}}}}}};
  }

  static StandIn* stand_in_;
  test::MinisignKeys keys_;
  fs::path folder_, downloads_;
};
StandIn* UpdateServiceOverHttp::stand_in_ = nullptr;

// The 8-byte header is built with an explicit length so its embedded NULs are kept, and 300000
// filler bytes follow, giving 300008 bytes in all.
const std::vector<unsigned char> kSetup =
    bytes(std::string("MZ\x90\0\3\0\0\0", 8) + std::string(300000, 'z'));

TEST_F(UpdateServiceOverHttp, OfferedUpdateDownloadsWithProgressVerifiesAndIsSaved) {
  const auto sig = keys_.sign(kSetup);
  // Runs once with a Content-Length and once without, so the start callback must receive either
  // the length or `nullopt`.
  for (bool omit_length : {false, true}) {
    ASSERT_EQ(stand_in_->release(feed("0.1.52", "Zeyo_0.1.52_x64-setup.exe", sig),
                                 {{"Zeyo_0.1.52_x64-setup.exe",
                                   {{"body_base64", b64(kSetup)}, {"omit_length", omit_length}}}}),
              204);
    UpdateService svc(config());
    auto offer = svc.check();
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE(offer->is_object());
    EXPECT_EQ((*offer)["version"], "0.1.52");
    EXPECT_EQ((*offer)["currentVersion"], "0.1.51");
    EXPECT_EQ((*offer)["body"], "Новое");
    EXPECT_EQ((*offer)["date"], "2026-12-10T12:00:00+03:00");

    std::vector<std::optional<std::uint64_t>> started;
    std::size_t received = 0;
    // The first callback gets the announced length once; the second gets chunk sizes, which must
    // add up to the whole file.
    auto handle = svc.download((*offer)["rid"], {[&](auto length) { started.push_back(length); },
                                                 [&](std::size_t n) { received += n; }});
    ASSERT_TRUE(handle) << handle.error();
    ASSERT_EQ(started.size(), 1u);
    // With the length omitted, `nullopt` is expected; otherwise 300008, the full package size.
    EXPECT_EQ(started[0], omit_length ? std::nullopt : std::optional<std::uint64_t>(kSetup.size()));
    EXPECT_EQ(received, kSetup.size());

    // Saving places the downloaded file in `folder_` under the file name taken from the feed URL.
    auto saved = svc.save_installer((*offer)["rid"], *handle, folder_);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->first, folder_ / "Zeyo_0.1.52_x64-setup.exe");
    std::ifstream in(saved->first, std::ios::binary);
    EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), kSetup);
    // The folder created by saving must carry owner permissions only, with no group or other bits.
    EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

TEST_F(UpdateServiceOverHttp, NothingUnverifiedOrMissingIsKept) {
  auto tampered = kSetup;
  // Flipping one bit at offset 5000, inside the filler, makes the bytes no longer match the
  // signature made over the original.
  tampered[5000] ^= 1;
  struct Case {
    const char* what;
    Json files;
    std::string error_part;
  };
  // Two failing downloads: bytes that do not match the signature, and a file the server does not
  // have (404).
  const Case cases[] = {
      {"tampered", {{"s.exe", {{"body_base64", b64(tampered)}}}}, "signature"},
      {"missing", Json::object(), "Download request failed with status: 404"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(stand_in_->release(feed("0.2.0", "s.exe", keys_.sign(kSetup)), c.files), 204);
    UpdateService svc(config());
    auto offer = svc.check();
    ASSERT_TRUE(offer && offer->is_object()) << c.what;
    auto handle = svc.download((*offer)["rid"], {});
    ASSERT_FALSE(handle) << c.what;
    EXPECT_NE(handle.error().find(c.error_part), std::string::npos) << c.what << ": " << handle.error();
    // With no successful download, saving fails, and `folder_` is never created.
    EXPECT_FALSE(svc.save_installer((*offer)["rid"], 1, folder_)) << c.what;
    EXPECT_FALSE(fs::exists(folder_)) << c.what;
    // A failed download leaves nothing at all in the download folder.
    EXPECT_EQ(downloaded(), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(UpdateServiceOverHttp, DownloadsAreBoundedInSizeTimeAndSilence) {
  struct Case {
    const char* what;
    Json file;
    std::optional<std::uint64_t> declared_size;
    std::string error;
  };
  // These cases run under the limits set below: 3000000 bytes, 4 s in total and 2 s without data.
  // An endless body with no declared size hits the 3000000 cap, while a declared 100000 or 1000
  // becomes the cap instead; 300008 real bytes exceed 1000. Data every 300 ms never stays silent
  // for 2 s but outlasts 4 s. An interval of 600000 ms means nothing arrives, so the 2 s silence
  // limit trips.
  const Case cases[] = {
      {"endless, no size declared",
       {{"body_base64", ""}, {"serve", "endless"}},
       {},
       "Download request failed: the file is larger than the 3000000 bytes expected"},
      {"endless, size declared",
       {{"body_base64", ""}, {"serve", "endless"}},
       100000,
       "Download request failed: the file is larger than the 100000 bytes expected"},
      {"declared smaller than sent",
       {{"body_base64", b64(kSetup)}},
       1000,
       "Download request failed: the file is larger than the 1000 bytes expected"},
      {"trickling",
       {{"body_base64", ""}, {"serve", "trickle"}, {"interval_ms", 300}},
       {},
       "Download request failed: the download did not finish within 4 s"},
      {"stalled",
       {{"body_base64", ""}, {"serve", "trickle"}, {"interval_ms", 600000}},
       {},
       "Download request failed: nothing arrived for 2 s"},
  };
  for (const auto& c : cases) {
    Json f = feed("0.1.52", "s.deb", keys_.sign(kSetup));
    // The declared size is written into the feed's platform entry as "size".
    if (c.declared_size) f["platforms"][std::string(kTarget)]["size"] = *c.declared_size;
    ASSERT_EQ(stand_in_->release(f, {{"s.deb", c.file}}), 204) << c.what;
    auto bounded = config();
    // Judging by the expected messages, the positional fields are the byte limit, the total time
    // and the silence time, in that order.
    bounded.limits = {3000000, std::chrono::seconds(4), std::chrono::seconds(2)};
    UpdateService svc(bounded);
    auto offer = svc.check();
    ASSERT_TRUE(offer && offer->is_object()) << c.what;
    const auto started = std::chrono::steady_clock::now();
    auto handle = svc.download((*offer)["rid"], {});
    ASSERT_FALSE(handle) << c.what;
    EXPECT_EQ(handle.error(), c.error) << c.what;
    // Every case must end well under 8 s, which shows the limits cut the transfer off instead of
    // waiting on the server.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8)) << c.what;
    // Nothing of it stays, and the service answers the next check.
    EXPECT_EQ(downloaded(), std::vector<std::string>{}) << c.what;
    // After a failed download the same service must still answer a check with an offer.
    auto again = svc.check();
    EXPECT_TRUE(again && again->is_object()) << c.what;
  }
}

TEST_F(UpdateServiceOverHttp, AVersionHandedOverIsNotOfferedAgainUntilTheRunningVersionChanges) {
  ASSERT_EQ(stand_in_->release(feed("0.1.52", "s.exe", keys_.sign(kSetup)),
                               {{"s.exe", {{"body_base64", b64(kSetup)}}}}),
            204);
  {
    UpdateService svc(config());
    auto offer = svc.check();
    ASSERT_TRUE(offer && offer->is_object());
    // Remembering a hand-over makes the next check from the same service return null, meaning no
    // offer.
    ASSERT_TRUE(svc.remember_handed_over((*offer)["rid"]));
    auto later = svc.check();
    ASSERT_TRUE(later) << later.error();
    EXPECT_TRUE(later->is_null());
  }
  // The next start of the same version: still nothing.
  UpdateService restarted(config());
  auto offer = restarted.check();
  ASSERT_TRUE(offer) << offer.error();
  EXPECT_TRUE(offer->is_null());
  // Another running version (the package was not installed, or another one was): offered again.
  auto other = config();
  // Once the running version differs, the remembered hand-over no longer suppresses the offer.
  other.current_version = "0.1.50";
  UpdateService older(other);
  auto again = older.check();
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(again->is_object());
  // A newer release than the one handed over is offered too.
  ASSERT_EQ(stand_in_->release(feed("0.1.53", "s.exe", keys_.sign(kSetup)), Json::object()), 204);
  // The restarted service sees 0.1.53, which is newer than the handed-over 0.1.52, and gets an
  // offer.
  auto newer = restarted.check();
  ASSERT_TRUE(newer) << newer.error();
  EXPECT_TRUE(newer->is_object());
}

TEST_F(UpdateServiceOverHttp, AClosedUpdateCanNoLongerBeDownloadedOrInstalled) {
  ASSERT_EQ(stand_in_->release(feed("0.1.52", "s.exe", keys_.sign(kSetup)),
                               {{"s.exe", {{"body_base64", b64(kSetup)}}}}),
            204);
  UpdateService svc(config());
  auto offer = svc.check();
  ASSERT_TRUE(offer && offer->is_object());
  const int rid = (*offer)["rid"];
  auto handle = svc.download(rid, {});
  ASSERT_TRUE(handle) << handle.error();
  // After `close`, the rid is refused both by `download` and by `save_installer`, even when the
  // handle was obtained before the close.
  svc.close(rid);
  EXPECT_FALSE(svc.download(rid, {}));
  EXPECT_FALSE(svc.save_installer(rid, *handle, folder_));
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(UpdateServiceOverHttp, TheRunningVersionOrAnOlderOneIsNotOffered) {
  // Covers the equal version and an older one. "0.1.9" is older than "0.1.51" only when the parts
  // compare as numbers (9 < 51), not as text.
  for (const char* version : {"0.1.51", "0.1.9"}) {
    // No files are served, because the test stops at `check`.
    ASSERT_EQ(stand_in_->release(feed(version, "s.exe", "c2ln"), Json::object()), 204);
    UpdateService svc(config());
    auto offer = svc.check();
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_TRUE(offer->is_null()) << version;
  }
}

TEST_F(UpdateServiceOverHttp, ABuildWithoutAPublicKeyDownloadsNothing) {
  ASSERT_EQ(stand_in_->release(feed("0.1.52", "s.exe", keys_.sign(kSetup)),
                               {{"s.exe", {{"body_base64", b64(kSetup)}}}}),
            204);
  auto keyless = config();
  // With an empty public key, `check` still offers, but `download` must fail with an error that
  // mentions the signature.
  keyless.public_key = "";
  UpdateService svc(keyless);
  auto offer = svc.check();
  ASSERT_TRUE(offer && offer->is_object());
  auto handle = svc.download((*offer)["rid"], {});
  ASSERT_FALSE(handle);
  EXPECT_NE(handle.error().find("signature"), std::string::npos) << handle.error();
}

}  // namespace
}  // namespace zeyo::updates
