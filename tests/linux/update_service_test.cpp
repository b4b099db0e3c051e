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
  StandIn() {
    const auto dir = fs::path(__FILE__).parent_path() / "../../localservice";
    const char* argv[] = {"node", "--import", "tsx", "test-support/cli.ts", nullptr};
    gint out = -1;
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
    const auto info = Json::parse(line, nullptr, false);
    if (info.is_object()) {
      origin = info.value("origin", "");
      secret = info.value("secret", "");
    }
  }
  ~StandIn() {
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
  return test::MinisignKeys::base64({b.begin(), b.end()});
}

class UpdateServiceOverHttp : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { stand_in_ = new StandIn(); }
  static void TearDownTestSuite() { delete stand_in_; }
  void SetUp() override {
    ASSERT_FALSE(stand_in_->origin.empty()) << "the stand-in did not start";
    ASSERT_TRUE(keys_.ok());
    folder_ = fs::path(g_get_tmp_dir()) / ("zeyo-update-test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  UpdateService service() const {
    return UpdateService({stand_in_->origin + "/zeyo-win/latest.json", "0.1.51", keys_.public_key()});
  }
  Json feed(const std::string& version, const std::string& file, const std::string& signature) const {
    return {{"version", version},
            {"notes", "Новое"},
            {"pub_date", "2026-12-10T12:00:00+03:00"},
            {"platforms",
             {{"windows-x86_64",
               {{"url", stand_in_->origin + "/zeyo-win/files/" + file}, {"signature", signature}}}}}};
  }

  static StandIn* stand_in_;
  test::MinisignKeys keys_;
  fs::path folder_;
};
StandIn* UpdateServiceOverHttp::stand_in_ = nullptr;

const std::vector<unsigned char> kSetup =
    bytes(std::string("MZ\x90\0\3\0\0\0", 8) + std::string(300000, 'z'));

TEST_F(UpdateServiceOverHttp, OfferedUpdateDownloadsWithProgressVerifiesAndIsSaved) {
  const auto sig = keys_.sign(kSetup);
  for (bool omit_length : {false, true}) {
    ASSERT_EQ(stand_in_->release(feed("0.1.52", "Zeyo_0.1.52_x64-setup.exe", sig),
                                 {{"Zeyo_0.1.52_x64-setup.exe",
                                   {{"body_base64", b64(kSetup)}, {"omit_length", omit_length}}}}),
              204);
    auto svc = service();
    auto offer = svc.check();
    ASSERT_TRUE(offer) << offer.error();
    ASSERT_TRUE(offer->is_object());
    EXPECT_EQ((*offer)["version"], "0.1.52");
    EXPECT_EQ((*offer)["currentVersion"], "0.1.51");
    EXPECT_EQ((*offer)["body"], "Новое");
    EXPECT_EQ((*offer)["date"], "2026-12-10T12:00:00+03:00");

    std::vector<std::optional<std::uint64_t>> started;
    std::size_t received = 0;
    auto handle = svc.download((*offer)["rid"], {[&](auto length) { started.push_back(length); },
                                                 [&](std::size_t n) { received += n; }});
    ASSERT_TRUE(handle) << handle.error();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], omit_length ? std::nullopt : std::optional<std::uint64_t>(kSetup.size()));
    EXPECT_EQ(received, kSetup.size());

    auto saved = svc.save_installer((*offer)["rid"], *handle, folder_);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->first, folder_ / "Zeyo_0.1.52_x64-setup.exe");
    std::ifstream in(saved->first, std::ios::binary);
    EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), kSetup);
    EXPECT_EQ(fs::status(folder_).permissions() & fs::perms::all, fs::perms::owner_all);
  }
}

TEST_F(UpdateServiceOverHttp, NothingUnverifiedOrMissingIsKept) {
  auto tampered = kSetup;
  tampered[5000] ^= 1;
  struct Case {
    const char* what;
    Json files;
    std::string error_part;
  };
  const Case cases[] = {
      {"tampered", {{"s.exe", {{"body_base64", b64(tampered)}}}}, "signature"},
      {"missing", Json::object(), "Download request failed with status: 404"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(stand_in_->release(feed("0.2.0", "s.exe", keys_.sign(kSetup)), c.files), 204);
    auto svc = service();
    auto offer = svc.check();
    ASSERT_TRUE(offer && offer->is_object()) << c.what;
    auto handle = svc.download((*offer)["rid"], {});
    ASSERT_FALSE(handle) << c.what;
    EXPECT_NE(handle.error().find(c.error_part), std::string::npos) << c.what << ": " << handle.error();
    EXPECT_FALSE(svc.save_installer((*offer)["rid"], 1, folder_)) << c.what;
    EXPECT_FALSE(fs::exists(folder_)) << c.what;
  }
}

TEST_F(UpdateServiceOverHttp, AClosedUpdateCanNoLongerBeDownloadedOrInstalled) {
  ASSERT_EQ(stand_in_->release(feed("0.1.52", "s.exe", keys_.sign(kSetup)),
                               {{"s.exe", {{"body_base64", b64(kSetup)}}}}),
            204);
  auto svc = service();
  auto offer = svc.check();
  ASSERT_TRUE(offer && offer->is_object());
  const int rid = (*offer)["rid"];
  auto handle = svc.download(rid, {});
  ASSERT_TRUE(handle) << handle.error();
  svc.close(rid);
  EXPECT_FALSE(svc.download(rid, {}));
  EXPECT_FALSE(svc.save_installer(rid, *handle, folder_));
  EXPECT_FALSE(fs::exists(folder_));
}

TEST_F(UpdateServiceOverHttp, TheRunningVersionOrAnOlderOneIsNotOffered) {
  for (const char* version : {"0.1.51", "0.1.9"}) {
    ASSERT_EQ(stand_in_->release(feed(version, "s.exe", "c2ln"), Json::object()), 204);
    auto svc = service();
    auto offer = svc.check();
    ASSERT_TRUE(offer) << offer.error();
    EXPECT_TRUE(offer->is_null()) << version;
  }
}

TEST_F(UpdateServiceOverHttp, ABuildWithoutAPublicKeyDownloadsNothing) {
  ASSERT_EQ(stand_in_->release(feed("0.1.52", "s.exe", keys_.sign(kSetup)),
                               {{"s.exe", {{"body_base64", b64(kSetup)}}}}),
            204);
  UpdateService svc({stand_in_->origin + "/zeyo-win/latest.json", "0.1.51", ""});
  auto offer = svc.check();
  ASSERT_TRUE(offer && offer->is_object());
  auto handle = svc.download((*offer)["rid"], {});
  ASSERT_FALSE(handle);
  EXPECT_NE(handle.error().find("signature"), std::string::npos) << handle.error();
}

}  // namespace
}  // namespace zeyo::updates
