// One copy per user on Linux: the first copy holds an flock on <dir>/<id>-sim.lock for its lifetime (the
// kernel drops it when the process ends, so a crash leaves nothing stale) and listens on the Unix socket
// <dir>/<id>-sic.sock. A second copy connects, writes the hand-over payload, closes its side and waits
// for a one-byte acknowledgement. <dir> is $XDG_RUNTIME_DIR (private to the user).
#pragma once

#include <glib.h>

#include <map>
#include <memory>
#include <string>

#include "platform/single_instance.h"

namespace zeyo::linux_platform {

class LinuxSingleInstance : public platform::SingleInstance {
 public:
  // `directory` defaults to the user's runtime directory; `name` to the application identifier.
  explicit LinuxSingleInstance(std::string directory = {}, std::string name = {});
  ~LinuxSingleInstance() override;

  Result<Role> claim(Receiver receiver) override;
  bool hand_over(const std::string& payload) override;

  const std::string& socket_path() const { return socket_path_; }

 private:
  struct Connection;
  static gboolean on_accept(gint fd, GIOCondition, gpointer self);
  static gboolean on_readable(gint fd, GIOCondition, gpointer connection);
  void finish(Connection* connection, bool complete);

  std::string directory_, lock_path_, socket_path_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  guint listen_source_ = 0;
  Receiver receiver_;
  std::map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace zeyo::linux_platform
