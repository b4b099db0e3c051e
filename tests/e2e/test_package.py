"""The Debian package: `make package` (scripts/package-deb.sh) builds the Release shell and packs it; the package is unpacked into a
throw-away folder, its files and metadata read, and the unpacked program started. Beside a development build
started the same way, it shows that the package ignores the development override of the service origin."""

import http.server
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time
import unittest

from shell_driver import APP_VERSION, BINARY, ROOT, wait_until

ENTRY = "usr/share/applications/ru.tarnwell.zeyo.desktop"


class Listener:
    """A loopback HTTP server that only notes the paths it is asked for."""

    def __init__(self):
        self.paths = []
        paths = self.paths

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):  # noqa: N802 - the server's own name
                paths.append(self.path)
                self.send_response(404)
                self.end_headers()

            do_POST = do_OPTIONS = do_GET  # noqa: N815

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start(binary, home, origin):
    """Starts `binary` as a user would, in its own home, with the override variables pointing at `origin`."""
    run = os.path.join(home, "run")
    os.makedirs(run, mode=0o700, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               ZEYO_DEV_SERVICE_ORIGIN=origin, ZEYO_DEV_SITE_PROXY=origin)
    log = open(os.path.join(home, "stderr.log"), "wb")
    proc = subprocess.Popen([binary], env=env, stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
    log.close()
    return proc


def main_window_of(pid):
    """Whether an X window named as the main window belongs to `pid`."""
    tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True).stdout
    for wid in re.findall(r'^\s+(0x[0-9a-f]+) "Кинолад":', tree, re.M):
        owner = subprocess.run(["xprop", "-id", wid, "_NET_WM_PID"], capture_output=True, text=True).stdout
        if owner.strip().endswith(f" {pid}"):
            return True
    return False


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # What `make package` runs, without the set-up step the test run has done already.
        built = subprocess.run(["bash", "scripts/package-deb.sh"], cwd=ROOT, capture_output=True, text=True,
                               timeout=1800)
        if built.returncode != 0:
            raise AssertionError(f"packaging failed:\n{built.stdout[-3000:]}\n{built.stderr[-3000:]}")
        cls.deb = built.stdout.strip().splitlines()[-1]
        cls.dir = tempfile.mkdtemp(prefix="zeyo-package-")
        cls.root = os.path.join(cls.dir, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir, ignore_errors=True)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_contents_and_metadata(self):
        self.assertEqual(os.path.basename(self.deb), f"zeyo-desktop_{APP_VERSION}_amd64.deb")
        self.assertEqual(self.field("Package"), "zeyo-desktop")
        self.assertEqual(self.field("Version"), APP_VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")
        depends = self.field("Depends")
        for library in ("libwebkit2gtk-4.1-0", "libgtk-3-0", "libsecret-1-0", "libcurl4", "libsodium23",
                        "gstreamer1.0-libav", "fonts-noto-color-emoji"):
            self.assertRegex(depends, rf"(^|, ){re.escape(library)}( \(|,|$)")

        binary = os.path.join(self.root, "usr/bin/zeyo-desktop")
        self.assertTrue(os.access(binary, os.X_OK))
        with open(binary, "rb") as f:
            self.assertNotIn(b"ZEYO_DEV_", f.read(), "a release build must not read development overrides")

        with open(os.path.join(self.root, ENTRY)) as f:
            entry = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        self.assertEqual(entry["Exec"], "/usr/bin/zeyo-desktop %u")
        self.assertIn("x-scheme-handler/zeyo", entry["MimeType"].split(";"))
        self.assertEqual(entry["Icon"], "ru.tarnwell.zeyo")
        self.assertEqual(entry["StartupWMClass"], "ru.tarnwell.zeyo")
        for size in (48, 128, 256):
            icon = os.path.join(self.root, f"usr/share/icons/hicolor/{size}x{size}/apps/ru.tarnwell.zeyo.png")
            described = subprocess.run(["file", icon], capture_output=True, text=True, check=True).stdout
            self.assertIn(f"PNG image data, {size} x {size}", described)
        self.assertTrue(os.path.isfile(os.path.join(self.root, "usr/share/icons/hicolor/scalable/apps/ru.tarnwell.zeyo.svg")))

    def test_the_unpacked_program_starts_and_ignores_the_override(self):
        listener = Listener()
        self.addCleanup(listener.close)
        homes = tempfile.mkdtemp(prefix="zeyo-package-run-")
        self.addCleanup(shutil.rmtree, homes, True)

        def run(binary, name):
            proc = start(binary, os.path.join(homes, name), listener.origin)
            self.addCleanup(lambda: proc.poll() is None and os.killpg(proc.pid, 15))
            wait_until(lambda: proc.poll() is not None or main_window_of(proc.pid), 60,
                       what=f"the {name} program shows its window")
            if proc.poll() is not None:
                # Once seen in a full run only ("cannot open the display"): say how full the display was then.
                clients = subprocess.run(["xlsclients", "-a"], capture_output=True, text=True).stdout.count("\n")
                with open(os.path.join(homes, name, "stderr.log"), errors="replace") as f:
                    self.fail(f"the {name} program ended with {proc.returncode}: {f.read()[-2000:]}"
                              f" (DISPLAY={os.environ.get('DISPLAY')}, {clients} X clients)")
            return proc

        # The development build follows the variable: its start-up update check reaches the listener.
        dev = run(BINARY, "dev")
        shown = time.monotonic()
        wait_until(lambda: listener.paths, 30, what="the development build asks the overriding origin")
        needed = time.monotonic() - shown
        os.killpg(dev.pid, 15)
        dev.wait(10)
        asked_by_dev = list(listener.paths)

        packaged = run(os.path.join(self.root, "usr/bin/zeyo-desktop"), "package")
        time.sleep(max(3.0, 3 * needed))  # well past the moment the development build asked
        self.assertIsNone(packaged.poll())
        self.assertEqual(listener.paths, asked_by_dev, "the packaged program must not follow the override")


if __name__ == "__main__":
    unittest.main()
