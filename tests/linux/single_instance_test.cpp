// The per-user single-instance endpoint with real locks and sockets, both roles in one process.
#include "platform/linux/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "linux/gtk_test_util.h"

namespace zeyo::linux_platform {
namespace {

using gtk_test::spin_until;

using Role = platform::SingleInstance::Role;
using namespace std::string_literals;

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = g_dir_make_tmp("zeyo-si-XXXXXX", nullptr); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string dir_;
};

// The first copy's receiver stores whatever arrives, so `received` stays empty until a hand-over
// is delivered, and that is what `spin_until` waits for.
TEST_F(SingleInstanceTest, SecondCopyHandsItsPayloadToTheFirst) {
  LinuxSingleInstance first(dir_);
  std::optional<std::string> received;
  ASSERT_EQ(*first.claim([&](std::string p) { received = std::move(p); }), Role::kFirst);

  LinuxSingleInstance second(dir_);
  ASSERT_EQ(*second.claim([](std::string) { FAIL() << "a second copy never receives"; }), Role::kSecond);
  // The `""s` literal keeps the embedded NUL bytes, and 200000 filler characters follow them, so
  // the hand-over has to carry a large payload containing NULs without cutting it short.
  const std::string payload =
      "/home/u\0/usr/bin/zeyo-desktop\0zeyo://join?code=ABC123"s + std::string(200000, 'x');
  // `hand_over` runs on another thread so this thread stays free to spin the loop that delivers
  // the payload to the first copy's receiver.
  auto delivered = std::async(std::launch::async, [&] { return second.hand_over(payload); });
  spin_until([&] { return received.has_value(); });
  ASSERT_TRUE(received);
  EXPECT_EQ(*received, payload);
  EXPECT_TRUE(delivered.get());

  // Later copies keep reaching it.
  received.reset();
  LinuxSingleInstance third(dir_);
  // An empty receiver is enough here because a copy in the second role never receives.
  ASSERT_EQ(*third.claim({}), Role::kSecond);
  auto again = std::async(std::launch::async, [&] { return third.hand_over(""); });
  spin_until([&] { return received.has_value(); });
  // An empty payload must still arrive as an empty string, which is distinct from no delivery at
  // all (`nullopt`).
  EXPECT_EQ(received, "");
  EXPECT_TRUE(again.get());
}

TEST_F(SingleInstanceTest, SecondCopyGivesUpWhenTheFirstNeverOpensItsEndpoint) {
  // A first copy that took the lock but hangs before listening.
  const int lock = open((dir_ + "/ru.tarnwell.zeyo-sim.lock").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  LinuxSingleInstance second(dir_);
  ASSERT_EQ(*second.claim({}), Role::kSecond);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(second.hand_over("x"));
  // Failing only after at least 900 ms shows that `hand_over` kept retrying instead of giving up
  // on the first refused connection.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));  // it did retry
  close(lock);
}

TEST_F(SingleInstanceTest, EndpointLeftByACrashedCopyIsTakenOver) {
  {
    // A stale socket file with nobody listening and no lock held.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = dir_ + "/ru.tarnwell.zeyo-sic.sock";
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Binding creates the socket file on disk, and closing without unlinking leaves it behind with
    // nobody listening and no lock held.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  LinuxSingleInstance first(dir_);
  // The leftover socket file does not stop the new copy from taking the first role.
  EXPECT_EQ(*first.claim({}), Role::kFirst);

  // When the first copy goes, the next start is a first copy again.
  std::optional<LinuxSingleInstance> gone(std::in_place, dir_ + "/other");
  ASSERT_EQ(*gone->claim({}), Role::kFirst);
  gone.reset();
  LinuxSingleInstance next(dir_ + "/other");
  // A copy started after the earlier one was destroyed takes the first role again.
  EXPECT_EQ(*next.claim({}), Role::kFirst);
}

TEST_F(SingleInstanceTest, EndpointIsPrivateToTheUser) {
  LinuxSingleInstance first(dir_ + "/fresh");
  ASSERT_EQ(*first.claim({}), Role::kFirst);
  struct stat st {};
  ASSERT_EQ(stat((dir_ + "/fresh").c_str(), &st), 0);
  // The folder the instance creates must carry exactly 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(first.socket_path().c_str(), &st), 0);
  // The socket file must have no group or other permission bits; the owner bits are not checked.
  EXPECT_EQ(st.st_mode & 0077, 0u);
}

}  // namespace
}  // namespace zeyo::linux_platform
