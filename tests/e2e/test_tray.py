"""The tray, closing to the tray and system notifications in the real shell, on a private session bus."""

import ctypes
import ctypes.util
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from desktop_bus import DesktopBus
from shell_driver import BINARY, Shell, wait_until

HINT_TITLE = "«Кинолад» работает в трее"
HINT_BODY = "Уведомления продолжат приходить. Выйти совсем — правой кнопкой по значку возле часов."
ITEM = "/org/ayatana/NotificationItem/zeyo"


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_request(window_id):
    """Asks an X window to close, exactly as a window manager's close button does (WM_DELETE_WINDOW)."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_XEvent)]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    assert display, "no X display"
    event = _XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window_id, 16)
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, event.xclient.window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


def windows_of(pid, title="Кинолад"):
    """Top-level X windows of process `pid` with that title: {id: mapped}."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
    found = {}
    for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)": ', tree, re.M):
        if m.group(2) != title:
            continue
        props = subprocess.run(["xprop", "-id", m.group(1), "_NET_WM_PID", "WM_CLIENT_LEADER"],
                               capture_output=True, text=True).stdout
        owner = re.search(r"_NET_WM_PID\(CARDINAL\) = (\d+)", props)
        leader = re.search(r"WM_CLIENT_LEADER\(WINDOW\): window id # (0x[0-9a-f]+)", props)
        # GTK's client leader is an unmapped helper window with the same title: not the user's window.
        if owner and owner.group(1) == str(pid) and not (leader and int(leader.group(1), 16) == int(m.group(1), 16)):
            info = subprocess.run(["xwininfo", "-id", m.group(1)], capture_output=True, text=True).stdout
            # The leader property can still be missing just after start; the helper is also tiny (10 × 10).
            width = re.search(r"^\s*Width: (\d+)$", info, re.M)
            if width and int(width.group(1)) < 100:
                continue
            found[m.group(1)] = "Map State: IsViewable" in info
    return found


def running(pid):
    """False once the process has ended (gone, or a zombie its parent has not reaped yet)."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


class ClosingToTheTray(unittest.TestCase):
    def setUp(self):
        self.bus = DesktopBus()
        self.bus.start_notification_server()
        self.home = tempfile.mkdtemp(prefix="zeyo-e2e-tray-")

    def tearDown(self):
        self.bus.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def shell(self):
        shell = Shell(home=self.home)
        shell.env.update(self.bus.env)
        return shell

    def ready(self, shell):
        # The interface has started (its hidden-to-tray handling is installed before the root draws).
        shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.getElementById('root').childElementCount > 0", 30)
        shell.js("window.__hidden = []; window.__ZEYO_BRIDGE__.listen('zeyo-hidden-to-tray',"
                 " (p) => window.__hidden.push(p));")

    def close_main_window(self, shell, times_hidden):
        pid = shell.shell_pid()
        ((window, mapped),) = windows_of(pid).items()
        self.assertTrue(mapped)
        close_request(window)
        shell.wait_for(f"window.__hidden.length === {times_hidden}")
        self.assertEqual(shell.js("return window.__hidden"), [None] * times_hidden)
        self.assertTrue(wait_until(lambda: list(windows_of(pid).values()) == [False]))

    def hints(self):
        return [n for n in self.bus.notifications() if n[2] == HINT_TITLE]

    def settle_notifications(self, shell, marker):
        """Sends a marker after anything the page's own handling could still send, and waits for it."""
        shell.js_async("const b = window.__ZEYO_BRIDGE__; await b.invoke('app_name'); await b.invoke('app_name');"
                       f"new Notification({marker!r}); return true")
        self.assertTrue(wait_until(lambda: any(n[2] == marker for n in self.bus.notifications())))

    def test_closing_hides_the_window_and_shows_the_hint_once(self):
        with self.shell() as shell:
            self.ready(shell)
            self.close_main_window(shell, 1)
            self.assertTrue(wait_until(lambda: self.hints()))
            app, icon, title, body = self.hints()[0]
            self.assertEqual((app, title, body), ("Zeyo", HINT_TITLE, HINT_BODY))
            self.assertTrue(icon.endswith("/ru.tarnwell.zeyo/zeyo-icon.png") and os.path.isfile(icon), icon)
            self.assertEqual(shell.js("return localStorage.getItem('zeyo.trayHintShown')"), "1")
            self.assertEqual(shell.js("return document.visibilityState"), "hidden")

            # A second start brings the window back; closing it again hides it without a hint.
            code, _, _ = shell.second_copy()
            self.assertEqual(code, 0)
            self.assertTrue(wait_until(lambda: list(windows_of(shell.shell_pid()).values()) == [True]))
            self.close_main_window(shell, 2)
            self.settle_notifications(shell, "marker-1")
            self.assertEqual(len(self.hints()), 1)

        # After a restart the profile remembers the hint.
        with self.shell() as shell:
            self.ready(shell)
            self.close_main_window(shell, 1)
            self.settle_notifications(shell, "marker-2")
            self.assertEqual(len(self.hints()), 1)

    def test_with_the_preference_off_closing_ends_the_application(self):
        with self.shell() as shell:
            pid = shell.shell_pid()
            # The page sends its saved preference at start, before it draws anything.
            shell.js("window.__before = true; localStorage.setItem('zeyo.prefs', JSON.stringify({closeToTray: false}));"
                     " location.reload()")
            shell.wait_for("!window.__before && !!window.__ZEYO_BRIDGE__"
                           " && document.getElementById('root').childElementCount > 0", 30)
            (window,) = windows_of(pid)
            close_request(window)
            self.assertTrue(wait_until(lambda: not running(pid)))

    def test_start_with_the_system_from_the_page(self):
        with self.shell() as shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__")
            entry = os.path.join(self.home, "config", "autostart", "ru.tarnwell.zeyo.desktop")
            self.assertFalse(shell.invoke("autostart_is_enabled"))
            shell.invoke("autostart_enable")
            self.assertTrue(shell.invoke("autostart_is_enabled"))
            with open(entry) as f:
                # A path with no reserved character goes in bare: the entry format quotes only when needed.
                self.assertIn(f'Exec={os.path.realpath(BINARY)} --autostart\n', f.read())
            shell.invoke("autostart_disable")
            self.assertFalse(shell.invoke("autostart_is_enabled"))
            self.assertFalse(os.path.exists(entry))


class TrayIcon(unittest.TestCase):
    """The shell started as the desktop's autostart entry does, its tray driven the way a panel drives it."""

    def setUp(self):
        self.bus = DesktopBus()
        self.home = tempfile.mkdtemp(prefix="zeyo-e2e-tray-")
        run = os.path.join(self.home, "run")
        os.makedirs(run, mode=0o700)
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=run, XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"), XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   **self.bus.env)
        self.log = open(os.path.join(self.home, "shell.log"), "w+")
        self.proc = subprocess.Popen([BINARY, "--autostart"], env=env, stdout=self.log, stderr=subprocess.STDOUT)

    def tearDown(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()
        self.bus.close()
        shutil.rmtree(self.home, ignore_errors=True)

    def item(self):
        """The connection that carries the shell's tray item."""
        for name in self.bus.connections_of(self.proc.pid):
            try:
                self.bus.call(name, ITEM, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", "Id",
                              timeout=2)
                return name
            except RuntimeError:
                continue
        return None

    def menu(self, name):
        """The menu's items as {label: id}, from the menu's own D-Bus layout."""
        layout = self.bus.call(name, ITEM + "/Menu", "com.canonical.dbusmenu.GetLayout", "0", "-1", "[]")
        return {label: int(i) for i, label in re.findall(r"<\((\d+), \{'label': <'([^']*)'>", layout)}

    def click(self, name, item_id):
        self.bus.call(name, ITEM + "/Menu", "com.canonical.dbusmenu.Event", str(item_id), "clicked", "<int32 0>", "0")

    def test_the_menu_opens_the_window_and_quits_with_zero_while_hidden(self):
        self.assertTrue(wait_until(lambda: self.item() is not None, 30), self.log.read())
        name = self.item()
        props = {p: self.bus.call(name, ITEM, "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", p)
                 for p in ("Id", "Title", "Status", "IconName")}
        self.assertEqual(props["Id"], "(<'zeyo'>,)")
        self.assertEqual(props["Title"], "(<'Zeyo'>,)")
        self.assertEqual(props["Status"], "(<'Active'>,)")
        icon = re.match(r"\(<'(.*)'>,\)", props["IconName"]).group(1)
        self.assertTrue(os.path.isfile(icon), icon)
        self.assertEqual(list(self.menu(name)), ["Открыть Zeyo", "Выйти из Zeyo"])

        # Started for the autostart entry: the window exists but is hidden; the left click shows it.
        self.assertTrue(wait_until(lambda: list(windows_of(self.proc.pid).values()) == [False]))
        self.bus.call(name, ITEM, "org.kde.StatusNotifierItem.SecondaryActivate", "0", "0")
        self.assertTrue(wait_until(lambda: list(windows_of(self.proc.pid).values()) == [True]))

        (window,) = windows_of(self.proc.pid)
        close_request(window)
        self.assertTrue(wait_until(lambda: list(windows_of(self.proc.pid).values()) == [False]))
        self.click(name, self.menu(name)["Открыть Zeyo"])
        self.assertTrue(wait_until(lambda: list(windows_of(self.proc.pid).values()) == [True]))

        close_request(window)
        self.assertTrue(wait_until(lambda: list(windows_of(self.proc.pid).values()) == [False]))
        self.click(name, self.menu(name)["Выйти из Zeyo"])
        self.assertEqual(self.proc.wait(20), 0)
        self.assertNotIn(name, self.bus.names())  # the item left the bus with the process


if __name__ == "__main__":
    unittest.main()
