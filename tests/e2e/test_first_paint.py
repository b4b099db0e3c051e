"""The main window's first frames follow the theme the user chose: the page tells the shell its choice, and
the next start paints that colour from the first frame on, before the page has drawn anything."""

import os
import shutil
import subprocess
import tempfile
import time
import unittest

from shell_driver import Shell, StandIn, wait_until

APP_ID = "ru.tarnwell.zeyo"
DARK = (11, 10, 26)
SCREEN = (1600, 1000)  # the display the shell tests run on
# Points inside the centred 1280 × 800 main window, near its corners and edges, away from the splash.
POINTS = [(180, 120), (1420, 120), (180, 880), (1420, 880), (800, 130), (200, 500)]


def kept_theme(shell):
    path = os.path.join(shell.env["XDG_CONFIG_HOME"], APP_ID, "first-paint")
    try:
        with open(path) as f:
            return f.read().strip()
    except OSError:
        return None


SHRINK = 4  # frames are kept at a quarter of the screen's size (nearest pixel), enough for flat colours


def record_start(shell, seconds=6.0, fps=25):
    """Starts the shell binary itself (as the desktop would) while the screen is recorded; returns each
    frame's colours at POINTS."""
    display = os.environ["DISPLAY"]
    frames_dir = tempfile.mkdtemp(prefix="zeyo-first-paint-")
    raw = os.path.join(frames_dir, "frames.rgb")
    recorder = subprocess.Popen(
        ["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-framerate", str(fps),
         "-video_size", f"{SCREEN[0]}x{SCREEN[1]}", "-i", display, "-t", str(seconds),
         "-vf", f"scale={SCREEN[0] // SHRINK}:{SCREEN[1] // SHRINK}:flags=neighbor",
         "-pix_fmt", "rgb24", "-f", "rawvideo", raw])
    time.sleep(0.5)  # a few frames of the empty screen first
    app = subprocess.Popen([shell.binary], env=shell.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        recorder.wait(seconds + 30)
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    width, height = SCREEN[0] // SHRINK, SCREEN[1] // SHRINK
    frame_size = width * height * 3
    at = [((y // SHRINK) * width + x // SHRINK) * 3 for x, y in POINTS]
    samples = []
    with open(raw, "rb") as f:
        while frame := f.read(frame_size):
            if len(frame) < frame_size:
                break
            samples.append([tuple(frame[i:i + 3]) for i in at])
    os.remove(raw)
    os.rmdir(frames_dir)
    return samples


def settle_storage():
    # The web view writes local storage to disk a moment after the page sets it; the next start must find
    # the page's choice there too, or the page itself would rightly turn dark.
    time.sleep(2)


def close_to(colour, target, slack=3):
    return all(abs(a - b) <= slack for a, b in zip(colour, target))


def luma(colour):
    r, g, b = colour
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


class FirstPaint(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def shell(self):
        # A home of the test's own: the driven shell's would go with it, and the next start needs what it kept.
        home = tempfile.mkdtemp(prefix="zeyo-e2e-")
        self.addCleanup(shutil.rmtree, home, True)
        shell = Shell(home=home)
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.service.origin
        return shell

    def test_a_light_choice_opens_the_next_start_light_from_its_first_frame(self):
        shell = self.shell()
        # Nothing kept yet: the window opens in the dark colour, and the recording sees it.
        frames = record_start(shell)
        self.assertTrue(any(close_to(c, DARK) for frame in frames for c in frame),
                        "the recorder sees the dark first paint of a start with nothing kept")

        with shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.querySelector('.start-splash')", 30)
            self.assertEqual(kept_theme(shell), "dark")
            shell.js("localStorage.setItem('zeyo.themeChoiceIndex', '2'); location.reload();")
            self.assertTrue(wait_until(lambda: kept_theme(shell) == "light", 20), kept_theme(shell))
            settle_storage()

        frames = record_start(shell)
        background = frames[0][0]
        shown = [frame for frame in frames if any(c != background for c in frame)]
        self.assertGreater(len(shown), 10, "the window appeared in the recording")
        dark = [c for frame in shown for c in frame if luma(c) < 128]
        self.assertEqual(dark, [], "no dark frame before the light page")

    def test_a_system_choice_follows_the_desktop_at_the_next_start(self):
        shell = self.shell()
        with shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.querySelector('.start-splash')", 30)
            shell.js("localStorage.setItem('zeyo.themeChoiceIndex', '0'); location.reload();")
            self.assertTrue(wait_until(lambda: kept_theme(shell) == "system", 20), kept_theme(shell))
            settle_storage()
        # This display's desktop has no dark preference, so "system" opens light too.
        frames = record_start(shell)
        shown = [frame for frame in frames if any(c != frames[0][0] for c in frame)]
        self.assertGreater(len(shown), 10)
        self.assertEqual([c for frame in shown for c in frame if luma(c) < 128], [])

    def test_without_a_gpu_the_web_view_draws_on_the_cpu(self):
        nodes = os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []
        if any(n.startswith(("renderD", "card")) for n in nodes):
            self.skipTest("this machine has a GPU")
        with self.shell() as shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__", 30)
            envs = shell.web_process_envs()
            self.assertTrue(envs, "a web process runs the page")
            for env in envs:
                self.assertTrue(b"WEBKIT_SKIA_ENABLE_CPU_RENDERING=1" in env, "a web process runs without WEBKIT_SKIA_ENABLE_CPU_RENDERING=1")


if __name__ == "__main__":
    unittest.main()
