"""The media picker in the real shell: its two views, the site view's rules, the bar page and the choose flow,
against stand-in VK Video and Rutube sites on loopback."""

import re
import subprocess
import unittest

from shell_driver import Shell, install_test_browser, opened, wait_until
from video_sites import Sites

TITLE = "Выбрать видео — Zeyo"


class Picker(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sites = Sites()
        cls.shell = Shell()
        cls.shell.env.update(cls.sites.env())
        cls.browser_log = install_test_browser(cls.shell)
        cls.shell.start()
        cls.shell.wait_for("document.readyState === 'complete' && !!window.__ZEYO_BRIDGE__")
        cls.shell.js("window.__picked = [];"
                     "window.__ZEYO_BRIDGE__.listen('media-picked', (p) => __picked.push(p));")

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()
        cls.sites.close()

    def setUp(self):
        self.shell.js("window.__picked.length = 0;")

    def tearDown(self):
        self.shell.invoke("media_picker_close")

    def picker(self):
        return wait_until(lambda: [w for w in self.shell.x_windows(TITLE) if w["mapped"]],
                          what="the picker window is shown")

    def press(self, window, x, y):
        pressed = subprocess.run(["xdotool", "mousemove", "--window", window["id"], str(x), str(y), "click", "1"],
                                 capture_output=True, text=True)
        # A window that closed just before the press (an earlier press chose) is not a failure.
        if pressed.returncode != 0 and any(w["id"] == window["id"] for w in self.shell.x_windows(TITLE)):
            raise AssertionError(f"xdotool could not press the picker: {pressed.stderr}")

    def min_size(self, window):
        """The smallest size the window asks the window manager for (WM_NORMAL_HINTS)."""
        hints = subprocess.run(["xprop", "-id", window["id"], "WM_NORMAL_HINTS"], capture_output=True, text=True,
                               check=True).stdout
        m = re.search(r"minimum size: (\d+) by (\d+)", hints)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def report_at(self, url):
        """Reports of the site view until it shows `url`."""
        return wait_until(lambda: (r := self.sites.report(timeout=5)) and r["url"] == url and r, timeout=40,
                          what=f"the site shows {url}")

    def test_choose_a_video_found_by_browsing(self):
        self.assertIsNone(self.shell.invoke("media_picker_open", {"site": "vk"}))
        [window] = self.picker()
        self.assertEqual((window["width"], window["height"]), (1100, 780))
        first = self.report_at("http://vkvideo.ru/?anon=1")
        self.assertEqual((first["width"], first["height"]), (1100, 724))
        self.assertFalse(first["bridge"], "a site page must not reach the shell")

        # A single-page site moves to a video without a new load; the bar learns of it and the user chooses.
        self.sites.step(push="/video-5_6", title="Закат над морем | VK Видео")
        self.report_at("http://vkvideo.ru/video-5_6")
        x, y = window["width"] - 165, 28  # "Выбрать это видео" sits left of the close button
        # The button is disabled until the bar has heard of the page; a press on it then does nothing.
        def press():
            if self.shell.x_windows(TITLE):
                self.press(window, x, y)
            return self.shell.js("return __picked.length")
        wait_until(press, what="the choice reaches the main window")
        wait_until(lambda: not self.shell.x_windows(TITLE), what="the picker has closed")
        self.assertEqual(self.shell.js("return __picked"),
                         [{"url": "http://vkvideo.ru/video-5_6", "title": "Закат над морем"}])
        with self.assertRaisesRegex(Exception, "окно выбора закрыто"):
            self.shell.invoke("media_picker_back")

    def test_site_view_stays_on_the_sites(self):
        self.assertIsNone(self.shell.invoke("media_picker_open", {"site": "vk"}))
        [window] = self.picker()
        self.report_at("http://vkvideo.ru/?anon=1")

        # A link to an unrelated host goes to the browser; the picker stays where it was.
        self.press(window, 100, 56 + 50)
        wait_until(lambda: "http://example.org/page" in opened(self.browser_log), what="the browser gets the link")
        self.assertEqual(self.sites.report()["url"], "http://vkvideo.ru/?anon=1")
        # A link asking for a new window to another VK page opens in the picker itself.
        self.press(window, 100, 56 + 250)
        self.report_at("http://vkvideo.ru/video-1_2")
        self.assertEqual(len(self.shell.x_windows(TITLE)), 1)

        # Opening again, for Rutube, keeps the one window and moves its site view.
        self.assertIsNone(self.shell.invoke("media_picker_open", {"site": "rutube"}))
        self.report_at("http://rutube.ru/")
        self.assertEqual([w["id"] for w in self.shell.x_windows(TITLE)], [window["id"]])

        # Xvfb has no window manager to enforce the hints, so read them: enlarging must not raise the minimum.
        self.assertEqual(self.min_size(window), (640, 480))
        subprocess.run(["xdotool", "windowsize", window["id"], "1300", "900"], check=True)
        wait_until(lambda: (r := self.sites.report()) and (r["width"], r["height"]) == (1300, 844),
                   what="the site view follows the larger window")
        self.assertEqual(self.min_size(window), (640, 480))
        subprocess.run(["xdotool", "windowsize", window["id"], "640", "480"], check=True)
        wait_until(lambda: (r := self.sites.report()) and (r["width"], r["height"]) == (640, 424),
                   what="the site view fills the window below the bar")

        self.assertIsNone(self.shell.invoke("media_picker_close"))
        wait_until(lambda: not self.shell.x_windows(TITLE), what="the picker has closed")
        self.assertEqual(self.shell.js("return __picked"), [])


if __name__ == "__main__":
    unittest.main()
