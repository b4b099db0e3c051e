"""The command bridge, the link rule and the main window's settings in the real shell."""

import functools
import http.server
import math
import os
import struct
import tempfile
import threading
import time
import unittest
import wave

from shell_driver import (APP_VERSION, ELEMENT, Shell, WebDriverError, install_test_browser, opened, shell_pids,
                          wait_until)

REFUSED = "Request refused: missing or wrong bridge key"


class Files(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Bridge(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A small web server on loopback: a foreign origin for frames and navigations, and a clip.
        cls.root = tempfile.mkdtemp(prefix="zeyo-e2e-www-")
        with open(os.path.join(cls.root, "frame.html"), "w") as f:
            f.write("<!doctype html><script>"
                    "const h = window.webkit && window.webkit.messageHandlers.zeyo;"
                    "const report = (r) => parent.postMessage({bridge: typeof window.__ZEYO_BRIDGE__, ...r}, '*');"
                    "if (!h) report({handler: 'none'});"
                    "else h.postMessage({cmd: 'app_version', args: {}}).then((v) => report({answer: v}),"
                    "  (e) => report({refused: String(e && e.message || e)}));</script>")
        with open(os.path.join(cls.root, "page.html"), "w") as f:
            f.write("<!doctype html><title>elsewhere</title>")
        with wave.open(os.path.join(cls.root, "tone.wav"), "wb") as w:  # 3 s of an audible 440 Hz tone
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(16000)
            w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / 16000)))
                                   for i in range(48000)))
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Files, directory=cls.root))
        cls.www = f"http://127.0.0.1:{cls.server.server_address[1]}"
        threading.Thread(target=cls.server.serve_forever, daemon=True).start()

        cls.shell = Shell()
        cls.log = install_test_browser(cls.shell)
        cls.shell.start()
        cls.shell.wait_for("document.readyState === 'complete' && !!window.__ZEYO_BRIDGE__")

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()
        cls.server.shutdown()

    def click(self, selector, modifier=None):
        """A real pointer click through the driver, optionally with a modifier key held."""
        sid = self.shell.session
        element = self.shell._request("POST", f"/session/{sid}/element",
                                      {"using": "css selector", "value": selector})[ELEMENT]
        pointer = {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
            {"type": "pointerMove", "origin": {ELEMENT: element}, "x": 0, "y": 0},
            {"type": "pause", "duration": 0}, {"type": "pointerDown", "button": 0},
            {"type": "pointerUp", "button": 0}, {"type": "pause", "duration": 0}]}
        keys = {"type": "key", "id": "keys", "actions": [{"type": "pause", "duration": 0}] * 5}
        if modifier:
            keys["actions"] = [{"type": "keyDown", "value": modifier}, {"type": "pause", "duration": 0},
                               {"type": "pause", "duration": 0}, {"type": "pause", "duration": 0},
                               {"type": "keyUp", "value": modifier}]
        pointer["actions"].insert(0, {"type": "pause", "duration": 0})
        keys["actions"].insert(4, {"type": "pause", "duration": 0})
        self.shell._request("POST", f"/session/{sid}/actions", {"actions": [keys, pointer]})
        self.shell._request("DELETE", f"/session/{sid}/actions")

    def test_page_invokes_commands_through_the_bridge(self):
        self.assertEqual(self.shell.js("const b = window.__ZEYO_BRIDGE__; return [b.windowLabel, b.serviceOrigin]"),
                         ["main", "http://127.0.0.1:8787"])
        self.assertEqual(self.shell.invoke("app_version"), APP_VERSION)
        self.assertEqual(self.shell.invoke("window_title"), "Кинолад")
        self.assertIsNone(self.shell.invoke("deep_link_get_current"))
        self.assertIsNone(self.shell.invoke("secure_set", {"key": "e2e_token", "value": "токен 🎟️"}))
        self.assertEqual(self.shell.invoke("secure_get", {"key": "e2e_token"}), "токен 🎟️")
        self.assertIsNone(self.shell.invoke("secure_delete", {"key": "e2e_token"}))
        self.assertIsNone(self.shell.invoke("secure_get", {"key": "e2e_token"}))
        self.assertIsNone(self.shell.invoke("autostart_enable"))
        self.assertTrue(self.shell.invoke("autostart_is_enabled"))
        self.assertIsNone(self.shell.invoke("autostart_disable"))
        self.assertFalse(self.shell.invoke("autostart_is_enabled"))
        with self.assertRaisesRegex(Exception, "invalid args `enabled` for command `set_close_to_tray`"):
            self.shell.invoke("set_close_to_tray", {"enabled": "true"})
        with self.assertRaisesRegex(Exception, "Command nope not found"):
            self.shell.invoke("nope")

    def test_a_request_without_the_key_is_refused(self):
        for message in ["{cmd: 'app_version', args: {}}", "{key: 'x'.repeat(20), cmd: 'app_version', args: {}}"]:
            got = self.shell.js_async(f"try {{ return await window.webkit.messageHandlers.zeyo.postMessage({message});"
                                      "} catch (e) { return 'refused: ' + (e.message || e); }")
            self.assertEqual(got, "refused: " + REFUSED, message)

    def test_a_page_of_another_origin_cannot_reach_the_bridge(self):
        report = self.shell.js_async(
            "const got = new Promise((r) => window.addEventListener('message', (e) => r(e.data), {once: true}));"
            "const f = document.createElement('iframe'); f.src = arguments[0]; document.body.appendChild(f);"
            "const r = await got; f.remove(); return r;", self.www + "/frame.html")
        self.assertEqual(report, {"bridge": "undefined", "refused": REFUSED})

        # A top-level navigation elsewhere leaves the app view where it was and goes to the browser instead.
        before = self.shell.url()
        self.shell.js("location.href = arguments[0]", self.www + "/page.html")
        self.assertTrue(wait_until(lambda: self.www + "/page.html" in opened(self.log)), opened(self.log))
        self.assertEqual(self.shell.url(), before)
        self.assertTrue(self.shell.js("return !!window.__ZEYO_BRIDGE__"))

    def test_external_link_rule(self):
        self.shell.js(
            "for (const [id, attrs] of [['e2e-blank', {target: '_blank', href: 'https://example.test/new'}],"
            "                           ['e2e-same', {href: '#alt-followed'}]]) {"
            "  const a = Object.assign(document.createElement('a'), {id, textContent: id, ...attrs});"
            "  a.style.cssText = 'position:fixed;left:20px;z-index:99999;font-size:30px;background:#fff;'"
            "    + 'top:' + (id === 'e2e-blank' ? 20 : 80) + 'px';"
            "  document.body.appendChild(a);"
            "}"
            "window.e2eClicks = [];"
            "window.addEventListener('click', (e) => window.e2eClicks.push(e.defaultPrevented));")
        before = self.shell.url()
        self.click("#e2e-blank")
        self.assertTrue(wait_until(lambda: "https://example.test/new" in opened(self.log)), opened(self.log))
        self.assertEqual(self.shell.url(), before, "the page stays where it was")
        self.assertEqual(self.shell.js("return window.e2eClicks"), [True])

        # With Alt held the rule stays out of the way and the link behaves as the web view would have it.
        self.click("#e2e-blank", modifier="\ue00a")
        self.assertEqual(self.shell.js("return window.e2eClicks"), [True, False])
        self.click("#e2e-same", modifier="\ue00a")
        self.assertTrue(wait_until(lambda: self.shell.js("return location.hash") == "#alt-followed"))

    def test_the_window_refuses_to_shrink_below_800_by_540(self):
        sid = self.shell.session
        self.shell._request("POST", f"/session/{sid}/window/rect", {"width": 400, "height": 300})
        time.sleep(0.3)
        self.assertGreaterEqual(self.shell.js("return [innerWidth, innerHeight]"), [800, 540])
        inner = self.shell.invoke("window_inner_size")
        self.assertGreaterEqual((inner["width"], inner["height"]), (800, 540))
        self.assertEqual(self.shell.js("return [innerWidth >= 800, innerHeight >= 540]"), [True, True])
        self.shell._request("POST", f"/session/{sid}/window/rect", {"width": 1280, "height": 800})

    def test_a_clip_set_to_autoplay_plays_with_sound_without_a_click(self):
        state = self.shell.js_async(
            "const v = document.createElement('video'); v.autoplay = true; v.src = arguments[0];"
            "document.body.appendChild(v);"
            "await new Promise((r, j) => { v.onplaying = r; v.onerror = () => j(new Error('media error '"
            "  + (v.error && v.error.code))); setTimeout(() => j(new Error('never played')), 10000); });"
            "const s = {paused: v.paused, muted: v.muted, volume: v.volume}; v.remove(); return s;",
            self.www + "/tone.wav")
        self.assertEqual(state, {"paused": False, "muted": False, "volume": 1})


class Restart(unittest.TestCase):
    def test_process_restart_starts_a_new_copy_after_this_one_ends(self):
        with Shell() as shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__")
            (old,) = shell_pids(shell.home)
            try:
                self.assertIsNone(shell.invoke("process_restart"))
            except WebDriverError:
                pass  # the driver may lose the page as the process ends
            self.assertTrue(wait_until(lambda: shell_pids(shell.home) not in ([], [old]), 20), shell_pids(shell.home))
            (new,) = shell_pids(shell.home)
            self.assertNotEqual(new, old)
            os.kill(new, 15)
            self.assertTrue(wait_until(lambda: not shell_pids(shell.home), 10))


if __name__ == "__main__":
    unittest.main()
