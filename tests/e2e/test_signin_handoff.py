"""The desktop sign-in hand-off as a newcomer meets it: with no browser on the machine the page offers the
address to open by hand, and the link back from the browser reaches the running shell through xdg-open and
the desktop entry the shell wrote for itself."""

import os
import shutil
import subprocess
import tempfile
import unittest

from shell_driver import Shell, StandIn, install_test_browser, wait_until
from sign_in import choose_demo_account, keyring_token, private_keyring, start_sign_in_from_page


def data_dirs_without_programs():
    """The system's shared data (schemas, icons, types) with no desktop entries: no browser is registered."""
    root = tempfile.mkdtemp(prefix="zeyo-e2e-share-")
    for name in os.listdir("/usr/share"):
        if name != "applications":
            os.symlink(os.path.join("/usr/share", name), os.path.join(root, name))
    return root


def ready_for_sign_in(shell):
    shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.querySelector('.start-splash')"
                   " && document.body.innerText.includes('Войти с Яндекс ID')", 30)


class SignInHandoff(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()
        cls.origin = cls.service.origin

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def test_with_no_browser_the_page_shows_the_address_to_copy_and_why(self):
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.origin
        share = data_dirs_without_programs()
        self.addCleanup(shutil.rmtree, share, True)
        shell.env["XDG_DATA_DIRS"] = share
        with shell:
            ready_for_sign_in(shell)
            shell.js("document.querySelectorAll('input[type=checkbox]').forEach((c) => c.checked || c.click())")
            shell.wait_for("[...document.querySelectorAll('button')]"
                           ".some((b) => b.textContent.includes('Войти с Яндекс ID') && !b.disabled)")
            shell.js("[...document.querySelectorAll('button')]"
                     ".find((b) => b.textContent.includes('Войти с Яндекс ID')).click()")
            shell.wait_for("document.body.innerText.includes('Продолжите вход в браузере')", 20)
            shell.wait_for("document.body.innerText.includes('Браузер не открылся.')", 20)
            address = shell.js("return document.getElementById('auth-handoff-url').value")
            self.assertTrue(address.startswith(self.origin + "/"), address)
            # The address is the identity page itself: opened by hand, it answers.
            out = subprocess.run(["curl", "-fsS", "-o", "/dev/null", "-w", "%{http_code}", address],
                                 capture_output=True, text=True, timeout=10)
            self.assertEqual(out.stdout, "200", out.stderr)
            reason = shell.js("return document.querySelector('.auth-handoff__reason').textContent")
            self.assertIn("Could not open the address", reason)

    def test_the_link_back_through_xdg_open_reaches_the_running_shell(self):
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.origin
        log = install_test_browser(shell)
        keyring, bus_pid = private_keyring(shell)
        self.addCleanup(os.kill, bus_pid, 15)
        with shell:
            ready_for_sign_in(shell)
            entry = os.path.join(shell.env["XDG_DATA_HOME"], "applications", "ru.tarnwell.zeyo.desktop")
            self.assertTrue(wait_until(lambda: os.path.exists(entry), 10), "the shell registers its link handler")
            with open(entry) as f:
                exec_line = next(line for line in f if line.startswith("Exec="))
            self.assertEqual(exec_line.strip(), f"Exec={os.path.realpath(shell.binary)} %u")

            identity_url = start_sign_in_from_page(shell, log, self.origin)
            shell.wait_for("document.getElementById('auth-handoff-url')"
                           f" && document.getElementById('auth-handoff-url').value === {identity_url!r}", 10)
            # Acting as the browser on the identity page, as the desktop sign-in test does.
            link = choose_demo_account(identity_url, "Лиза")

            env = dict(shell.env, XDG_CURRENT_DESKTOP="", DE="")
            opened = subprocess.run(["xdg-open", link], env=env, capture_output=True, text=True, timeout=30)
            self.assertEqual(opened.returncode, 0, opened.stdout + opened.stderr)
            token = wait_until(lambda: keyring_token(keyring), 20)
            self.assertTrue(token, "the sign-in must finish in the running shell")
            shell.wait_for("!document.body.innerText.includes('Продолжите вход в браузере')"
                           " && !document.body.innerText.includes('Войти с Яндекс ID')", 20)


if __name__ == "__main__":
    unittest.main()
