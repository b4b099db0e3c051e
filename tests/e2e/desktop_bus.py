"""A private session bus for one test, a notification server on it, and a recorder of what it is sent.

    with DesktopBus() as bus:
        shell.env.update(bus.env)           # the shell talks to this bus only
        bus.start_notification_server()     # the desktop's own notification daemon
        bus.notifications()                 # every Notify call so far: [app, icon, title, body]
        bus.call(name, path, "iface.Method", *gdbus_args)
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading

from shell_driver import wait_until


class DesktopBus:
    def __init__(self):
        self.daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.daemon.stdout.readline().strip()
        self.env = {"DBUS_SESSION_BUS_ADDRESS": self.address}
        self._procs = []
        self._calls = []
        self._lock = threading.Lock()
        # Every Notify method call on the bus, as the bus saw it.
        monitor = subprocess.Popen(
            ["dbus-monitor", "--address", self.address,
             "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self._procs.append(monitor)
        threading.Thread(target=self._record, args=(monitor.stdout,), daemon=True).start()
        # An unlocked keyring of its own, so the page's session restore answers at once.
        self._keyring_home = tempfile.mkdtemp(prefix="zeyo-e2e-keyring-")
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                                   env=dict(os.environ, HOME=self._keyring_home,
                                            XDG_DATA_HOME=os.path.join(self._keyring_home, "data"),
                                            XDG_RUNTIME_DIR=self._keyring_home, **self.env),
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        keyring.stdin.write(b"pw")
        keyring.stdin.close()
        self._procs.append(keyring)
        wait_until(lambda: "org.freedesktop.secrets" in self.names(), 15, what="the keyring comes up")

    def _record(self, out):
        current = None
        for line in out:
            if line.startswith("method call") and "member=Notify" in line:
                current = []
                with self._lock:
                    self._calls.append(current)
            elif current is not None and line.startswith("   string "):
                current.append(re.match(r'   string "(.*)"$', line.rstrip("\n")).group(1))

    def notifications(self):
        """Notify calls so far, each [app name, icon, title, body]."""
        with self._lock:
            return [c[:4] for c in self._calls if len(c) >= 4]

    def start_notification_server(self):
        env = dict(os.environ, **self.env)
        self._procs.append(subprocess.Popen(["/usr/lib/notification-daemon/notification-daemon"], env=env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_until(lambda: "org.freedesktop.Notifications" in self.names(), 15,
                   what="the notification server comes up")

    def call(self, dest, path, method, *args, timeout=10):
        """Calls a method; returns gdbus' text of the answer, raises RuntimeError on a D-Bus error."""
        # Some connections of a process never answer (no main loop behind them): give up on those.
        out = subprocess.run(["gdbus", "call", "--address", self.address, "--timeout", str(timeout), "--dest", dest,
                              "--object-path", path, "--method", method, "--", *args],
                             capture_output=True, text=True)
        if out.returncode != 0:
            raise RuntimeError(out.stderr.strip())
        return out.stdout.strip()

    def names(self):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames")

    def connections_of(self, pid):
        """Unique names of the connections process `pid` holds on this bus."""
        found = []
        for name in re.findall(r"'(:[0-9.]+)'", self.names()):
            try:
                owner = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus.GetConnectionUnixProcessID", name)
            except RuntimeError:
                continue
            if owner == f"(uint32 {pid},)":
                found.append(name)
        return found

    def close(self):
        for p in self._procs + [self.daemon]:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        shutil.rmtree(self._keyring_home, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
