"""Updates end to end: the page asks the real shell, the shell fetches the feed's Linux entry and the package from the
stand-in over loopback, reports progress on the page's channel, checks the minisign signature and hands the verified
package to the desktop's package installer (a stand-in registered for Debian packages that logs what it gets)."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest
import urllib.request

from shell_driver import (APP_VERSION, Shell, StandIn, WebDriverError, install_test_browser, shell_pids,
                          wait_until)
import sign_in

# Only the start of a Debian package matters here: the shell recognises it, the installer is a stand-in.
SETUP = b"!<arch>\ndebian-binary   1702000000  0     0     100644  4         `\n2.0\n" + bytes(range(256)) * 800


def install_test_installer(shell):
    """Registers, in the shell's own home, a default program for Debian packages that logs the files it is
    given; returns the log's path. Call it before the shell starts (after install_test_browser, if used)."""
    data, config = os.path.join(shell.home, "data"), os.path.join(shell.home, "config")
    os.makedirs(os.path.join(data, "applications"), exist_ok=True)
    os.makedirs(config, exist_ok=True)
    log = os.path.join(shell.home, "installed.log")
    script = os.path.join(shell.home, "installer.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
    os.chmod(script, 0o700)
    with open(os.path.join(data, "applications", "zeyo-e2e-installer.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test installer\nNoDisplay=true\n"
                f"Exec={script} %f\nMimeType=application/vnd.debian.binary-package;\n")
    mimeapps = os.path.join(config, "mimeapps.list")
    text = "[Default Applications]\n"
    if os.path.exists(mimeapps):
        with open(mimeapps) as f:
            text = f.read()
    with open(mimeapps, "w") as f:
        f.write(text + "application/vnd.debian.binary-package=zeyo-e2e-installer.desktop\n")
    return log


def lines(path):
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def newer(steps):
    """A version `steps` patch releases after the running one."""
    major, minor, patch = APP_VERSION.split(".")[:3]
    return f"{major}.{minor}.{int(patch) + steps}"


class Keys:
    """A minisign key pair made by the real tool."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="zeyo-e2e-minisign-")
        subprocess.run(["minisign", "-G", "-W", "-p", "k.pub", "-s", "k.sec"], cwd=self.dir, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=30)
        with open(os.path.join(self.dir, "k.pub"), "rb") as f:
            self.public = base64.b64encode(f.read()).decode()

    def sign(self, data):
        path = os.path.join(self.dir, "f.bin")
        with open(path, "wb") as f:
            f.write(data)
        subprocess.run(["minisign", "-S", "-s", "k.sec", "-m", "f.bin"], cwd=self.dir, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=30)
        with open(path + ".minisig", "rb") as f:
            return base64.b64encode(f.read()).decode()


class Updates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()
        cls.origin, cls.secret = cls.service.origin, cls.service.secret
        cls.keys = Keys()

    @classmethod
    def tearDownClass(cls):
        cls.service.close()
        shutil.rmtree(cls.keys.dir, ignore_errors=True)

    def release(self, version, file_name, body, signature):
        feed = {"version": version, "notes": "Новое", "platforms": {"linux-x86_64": {
            "url": f"{self.origin}/zeyo-win/files/{file_name}", "signature": signature}}}
        files = {file_name: {"body_base64": base64.b64encode(body).decode(), "omit_length": False}}
        request = urllib.request.Request(self.origin + "/zeyo-api/__test/update-release", method="PUT",
                                         data=json.dumps({"feed": feed, "files": files}).encode(),
                                         headers={"content-type": "application/json",
                                                  "x-zeyo-test-secret": self.secret})
        with urllib.request.urlopen(request, timeout=10) as answer:
            self.assertEqual(answer.status, 204)

    def shell(self):
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.origin
        shell.env["ZEYO_DEV_UPDATE_PUBLIC_KEY"] = self.keys.public
        return shell

    DOWNLOAD = """
        const b = window.__ZEYO_BRIDGE__;
        const update = await b.invoke('updater_check');
        if (!update) return null;
        const events = [];
        const stop = b.listen('updater-progress-e2e', (m) => events.push(m));
        try {
          const bytesRid = await b.invoke('updater_download', {rid: update.rid, channel: 'updater-progress-e2e'});
          return {update, events, bytesRid};
        } finally { stop(); }
    """

    def test_a_signed_package_is_downloaded_verified_and_handed_to_the_installer_once(self):
        version = newer(1)
        name = f"zeyo-desktop_{version}_amd64.deb"
        self.release(version, name, SETUP, self.keys.sign(SETUP))
        home = tempfile.mkdtemp(prefix="zeyo-e2e-")  # kept for the second start
        self.addCleanup(shutil.rmtree, home, True)
        shell = self.shell_in(home)
        installed = install_test_installer(shell)
        with shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__", 30)
            got = shell.js_async(self.DOWNLOAD)
            self.assertEqual(got["update"]["version"], version)
            self.assertEqual(got["update"]["currentVersion"], APP_VERSION)
            events = got["events"]
            self.assertEqual(events[0], {"event": "Started", "data": {"contentLength": len(SETUP)}})
            self.assertEqual(events[-1], {"event": "Finished"})
            self.assertEqual(sum(e["data"]["chunkLength"] for e in events if e["event"] == "Progress"), len(SETUP))

            saved = shell.invoke("updater_install", {"rid": got["update"]["rid"], "bytesRid": got["bytesRid"]})
            folder = os.path.join(shell.home, "cache", "ru.tarnwell.zeyo", "updates")
            path = os.path.join(folder, name)
            self.assertEqual(saved, {"path": path, "kind": "deb", "handedOver": True})
            with open(saved["path"], "rb") as f:
                self.assertEqual(f.read(), SETUP)
            wait_until(lambda: lines(installed) == [path], 10, what="the installer gets the package")
            # Until the running version changes, the version handed over is not offered again.
            self.assertIsNone(shell.invoke("updater_check"))
        with self.shell_in(home) as again:
            again.wait_for("!!window.__ZEYO_BRIDGE__", 30)
            self.assertIsNone(again.invoke("updater_check"))

    def shell_in(self, home):
        shell = Shell(home=home)
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.origin
        shell.env["ZEYO_DEV_UPDATE_PUBLIC_KEY"] = self.keys.public
        return shell

    def test_a_tampered_installer_is_refused_and_nothing_is_kept(self):
        tampered = SETUP[:-1] + b"!"
        self.release(newer(2), "zeyo.deb", tampered, self.keys.sign(SETUP))
        with self.shell() as shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__", 30)
            with self.assertRaises(WebDriverError) as refused:
                shell.js_async(self.DOWNLOAD)
            self.assertIn("signature", str(refused.exception))
            folder = os.path.join(shell.home, "cache", "ru.tarnwell.zeyo", "updates")
            self.assertEqual(os.listdir(folder) if os.path.exists(folder) else [], [])

    def sign_in(self, shell, log):
        """Signs Аня in the way a user does: the page, the system browser at the identity page, the link back."""
        shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.querySelector('.start-splash')"
                       " && document.body.innerText.includes('Войти с Яндекс ID')", 30)
        identity_url = sign_in.start_sign_in_from_page(shell, log, self.origin)
        code, _, output = shell.second_copy(sign_in.choose_demo_account(identity_url, "Аня"))
        self.assertEqual(code, 0, output)
        shell.wait_for("!!document.querySelector('nav')", 20)

    def test_the_page_downloads_at_start_and_hands_the_package_over_without_a_restart(self):
        version = newer(3)
        name = f"zeyo-desktop_{version}_amd64.deb"
        self.release(version, name, SETUP, self.keys.sign(SETUP))
        shell = self.shell()
        log = install_test_browser(shell)
        installed = install_test_installer(shell)
        _, bus_pid = sign_in.private_keyring(shell)
        self.addCleanup(os.kill, bus_pid, 15)
        with shell:
            self.sign_in(shell, log)
            # The silent check at start found the update and downloaded it in the background.
            self.assertEqual(shell.wait_for("document.querySelector('.check-updates--ready')?.textContent", 20),
                             f"Обновление {version}")
            card = shell.wait_for("document.querySelector('aside.update-card[role=status]')?.innerText", 10)
            self.assertIn("Обновление готово", card)
            self.assertIn(f"Zeyo {version}", card)
            self.assertIn("Новое", card)
            if os.environ.get("ZEYO_SCREENSHOTS"):  # for looking at the screen, not for the test
                shell.wait_for("!document.querySelector('.start-splash')", 20)
                time.sleep(3)  # let the sign-in transition finish
                picture = shell._request("GET", f"/session/{shell.session}/screenshot")
                with open(os.path.join(os.environ["ZEYO_SCREENSHOTS"], "update-card.png"), "wb") as f:
                    f.write(base64.b64decode(picture))
            (running,) = shell_pids(shell.home)
            self.assertEqual(shell.js("const b = document.querySelector('.update-card button:not(.zeyo-btn--ghost)');"
                                      "b.click(); return b.textContent"), "Перезапустить")
            saved = os.path.join(shell.home, "cache", "ru.tarnwell.zeyo", "updates", name)
            wait_until(lambda: lines(installed) == [saved], 20, what="the installer gets the verified package")
            with open(saved, "rb") as f:
                self.assertEqual(f.read(), SETUP)
            # Restarting would only bring the same version back: the running copy stays.
            time.sleep(2)
            self.assertEqual(shell_pids(shell.home), [running])


if __name__ == "__main__":
    unittest.main()
