/*
 * Keeps one running copy per user and passes a later copy's payload to the first. claim takes an
 * exclusive non-blocking flock; if the lock is held elsewhere, the caller is the second copy.
 * Otherwise claim replaces any old socket file, listens on the Unix socket and watches it from the
 * GLib main loop. on_accept checks the peer's user id and tracks each client as a Connection with
 * a read watch and a timeout; on_readable gathers bytes until end of stream, and finish
 * acknowledges and calls the receiver only for a complete payload. hand_over is the second copy's
 * side: it connects with retries, sends everything, shuts down writing and waits for the
 * acknowledgement.
 */
#include "platform/linux/single_instance.h"

#include <errno.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include "lib/handover.h"
#include "lib/identity.h"

namespace zeyo::linux_platform {
namespace {

constexpr int kAnswerTimeoutMs = 10000;       // as long as the Windows hand-over may wait
constexpr std::size_t kMaxPayload = 1 << 20;  // far above any real argument list
// An accepted client has this long to send its whole payload before it is dropped without an
// acknowledgement.
constexpr guint kReadTimeoutMs = 10000;

std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

bool fill_address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path needs room for the terminating zero, so a path of sizeof sun_path bytes or more is
  // refused; the memcpy copies that zero as well.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

// One accepted client: its socket, the bytes read so far, and two GLib source ids, each set to
// zero once its source is gone, so finish never removes a source twice.
struct LinuxSingleInstance::Connection {
  int fd;
  std::string data;
  guint read_source = 0;
  guint timeout_source = 0;
  LinuxSingleInstance* owner;
};

LinuxSingleInstance::LinuxSingleInstance(std::string directory, std::string name)
    : directory_(directory.empty() ? g_get_user_runtime_dir() : std::move(directory)) {
  if (name.empty()) name = identity::kAppId;
  lock_path_ = directory_ + "/" + name + "-sim.lock";
  socket_path_ = directory_ + "/" + name + "-sic.sock";
}

LinuxSingleInstance::~LinuxSingleInstance() {
  while (!connections_.empty()) finish(connections_.begin()->second.get(), false);
  if (listen_source_) g_source_remove(listen_source_);
  if (listen_fd_ >= 0) {
    close(listen_fd_);
    // The socket file is removed only by the copy that bound it.
    unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) close(lock_fd_);
}

Result<platform::SingleInstance::Role> LinuxSingleInstance::claim(Receiver receiver) {
  if (g_mkdir_with_parents(directory_.c_str(), 0700) != 0)
    return error(system_error("cannot create " + directory_));
  // The lock file stays open for the object's lifetime; closing lock_fd_ in the destructor
  // releases the flock.
  lock_fd_ = open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ < 0) return error(system_error("cannot open " + lock_path_));
  if (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock, so this one is the second copy.
    if (errno == EWOULDBLOCK) return Role::kSecond;
    return error(system_error("cannot lock " + lock_path_));
  }

  sockaddr_un address;
  if (!fill_address(socket_path_, address)) return error("socket path too long: " + socket_path_);
  unlink(socket_path_.c_str());  // left by a copy that crashed; we hold the lock, so it is not in use
  listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listen_fd_ < 0) return error(system_error("socket"));
  // A umask of 0077 during bind makes the socket file owner-only; the old mask is restored
  // straight after.
  const mode_t old_mask = umask(0077);
  const int bound = bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(old_mask);
  if (bound != 0 || listen(listen_fd_, 8) != 0)
    return error(system_error("cannot listen on " + socket_path_));
  receiver_ = std::move(receiver);
  // receiver_ is set before the watch is added, so every accepted payload has a receiver.
  listen_source_ = g_unix_fd_add(listen_fd_, G_IO_IN, on_accept, this);
  return Role::kFirst;
}

gboolean LinuxSingleInstance::on_accept(gint fd, GIOCondition, gpointer self) {
  auto* owner = static_cast<LinuxSingleInstance*>(self);
  const int client = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  // A failed accept leaves the listener running for the next client.
  if (client < 0) return G_SOURCE_CONTINUE;
  // Only our own user may hand over (the directory is private already; this also covers odd setups).
  ucred peer{};
  socklen_t peer_size = sizeof peer;
  // SO_PEERCRED gives the credentials the kernel recorded for the connecting process.
  if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &peer_size) != 0 || peer.uid != getuid()) {
    close(client);
    return G_SOURCE_CONTINUE;
  }
  auto connection = std::make_unique<Connection>(Connection{client, {}, 0, 0, owner});
  connection->read_source =
      g_unix_fd_add(client, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, connection.get());
  connection->timeout_source = g_timeout_add(
      kReadTimeoutMs,
      [](gpointer c) -> gboolean {
        auto* conn = static_cast<Connection*>(c);
        // Cleared before finish, so finish does not remove the source that is already ending by
        // returning G_SOURCE_REMOVE.
        conn->timeout_source = 0;
        conn->owner->finish(conn, false);
        return G_SOURCE_REMOVE;
      },
      connection.get());
  // Keyed by fd, which is the key finish uses to erase the entry.
  owner->connections_.emplace(client, std::move(connection));
  return G_SOURCE_CONTINUE;
}

gboolean LinuxSingleInstance::on_readable(gint fd, GIOCondition, gpointer c) {
  auto* connection = static_cast<Connection*>(c);
  char buffer[4096];
  // Reads until the socket would block, so one wakeup drains everything already available.
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      connection->data.append(buffer, static_cast<std::size_t>(n));
      // More than kMaxPayload bytes ends the connection without an acknowledgement.
      if (connection->data.size() > kMaxPayload) break;
      continue;
    }
    // EAGAIN and EINTR wait for the next wakeup; n == 0 is the sender's shutdown and completes the
    // payload, and any other error finishes it as incomplete.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return G_SOURCE_CONTINUE;
    connection->read_source = 0;
    connection->owner->finish(connection, n == 0);  // end of the payload, or an error
    return G_SOURCE_REMOVE;
  }
  connection->read_source = 0;
  connection->owner->finish(connection, false);
  return G_SOURCE_REMOVE;
}

void LinuxSingleInstance::finish(Connection* connection, bool complete) {
  if (connection->read_source) g_source_remove(connection->read_source);
  if (connection->timeout_source) g_source_remove(connection->timeout_source);
  // The payload and fd are taken out first, because erase destroys the Connection that holds them.
  std::string payload = std::move(connection->data);
  const int fd = connection->fd;
  // The acknowledgement is written before the receiver runs, so the second copy is not kept
  // waiting on the receiver.
  if (complete) (void)!write(fd, "1", 1);
  close(fd);
  connections_.erase(fd);
  // The receiver runs only after the connection has been closed and erased.
  if (complete && receiver_) receiver_(std::move(payload));
}

bool LinuxSingleInstance::hand_over(const std::string& payload) {
  sockaddr_un address;
  if (!fill_address(socket_path_, address)) return false;
  int fd = -1;
  // retry_handover decides how often and how long to retry; each attempt uses a fresh socket,
  // which is closed again on failure.
  const bool connected = retry_handover(
      [&] {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
        if (fd >= 0) close(fd);  // not listening yet (or gone): try again
        fd = -1;
        return false;
      },
      [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); });
  if (!connected) return false;
  // Both directions time out after 10 s, so a first copy that stops answering cannot hold this one
  // forever.
  timeval timeout{kAnswerTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::size_t sent = 0;
  while (sent < payload.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE.
    const ssize_t n = send(fd, payload.data() + sent, payload.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  // Shutting down writing lets the first copy's read see end of stream, and that is what marks the
  // payload complete.
  shutdown(fd, SHUT_WR);
  char answer = 0;
  // The hand-over counts only if every byte was sent and the single answer byte is '1'.
  const bool taken = sent == payload.size() && read(fd, &answer, 1) == 1 && answer == '1';
  close(fd);
  return taken;
}

}  // namespace zeyo::linux_platform
