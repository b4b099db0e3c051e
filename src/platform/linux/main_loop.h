// The GLib main loop as a place to send work back to from other threads.
#pragma once

#include <functional>

namespace zeyo::linux_platform {

// Runs `task` on the default main context's thread at its next turn; callable from any thread. A task
// still queued when the process ends is dropped without running.
void post_to_main_loop(std::function<void()> task);

}  // namespace zeyo::linux_platform
