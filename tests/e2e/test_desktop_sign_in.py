"""Desktop sign-in end to end: the page starts it, the system browser finishes it at the local identity page,
and the zeyo://auth link handed to the running copy signs the user in with the token in the keyring."""

import html
import json
import os
import re
import subprocess
import unittest
import urllib.parse
import urllib.request

from shell_driver import ELEMENT, Shell, StandIn, install_test_browser, opened, wait_until


def private_keyring(shell):
    """A session bus with an unlocked keyring of its own for this shell, so no other test sees its token."""
    # A daemon of its own with its own files: not the outer keyring's control socket, nor the keyring files
    # of the data folder that every test of the run shares.
    outer = ("GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK")
    env = {k: v for k, v in os.environ.items() if k not in outer}
    env.update(HOME=shell.home, XDG_RUNTIME_DIR=shell.env["XDG_RUNTIME_DIR"], XDG_DATA_HOME=shell.env["XDG_DATA_HOME"])
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"], env=env,
                         stdout=subprocess.PIPE, check=True, timeout=10).stdout.decode().split()
    env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"pw", env=env,
                   stdout=subprocess.DEVNULL, check=True, timeout=10)
    shell.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
    return env, int(out[1])


def keyring_token(env):
    """What another program finds in the keyring for the interface's token."""
    out = subprocess.run(["secret-tool", "lookup", "application", "ru.tarnwell.zeyo", "key", "auth_token"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    return out.stdout.decode() if out.returncode == 0 else None


def start_sign_in_from_page(shell, log, origin):
    """Ticks both consents, presses "Войти с Яндекс ID" and answers the identity page the system browser got."""
    shell.js("document.querySelectorAll('input[type=checkbox], [role=checkbox]')"
             ".forEach((c) => { if (!(c.checked || c.getAttribute('aria-checked') === 'true')) c.click(); })")
    shell.wait_for("[...document.querySelectorAll('button')]"
                   ".some((b) => b.textContent.includes('Войти с Яндекс ID') && !b.disabled)")
    button = shell._request("POST", f"/session/{shell.session}/element",
                            {"using": "xpath", "value": "//button[contains(., 'Войти с Яндекс ID')]"})[ELEMENT]
    shell._request("POST", f"/session/{shell.session}/element/{button}/click", {})
    if not wait_until(lambda: any(u.startswith(origin) for u in opened(log)), 15):
        raise AssertionError(f"the identity page was not opened: {opened(log)}")
    return next(u for u in opened(log) if u.startswith(origin))


class DesktopSignIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()
        cls.origin = cls.service.origin

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

    def choose_demo_account(self, identity_url, name):
        """Acts as the user's browser on the identity page: presses "Войти как {name}"."""
        with urllib.request.urlopen(identity_url, timeout=10) as page:
            body = page.read().decode()
        form = next(f for f in re.findall(r"<form[^>]*>.*?</form>", body, re.S) if f"Войти как {name}<" in f)
        action = html.unescape(re.search(r'action="([^"]+)"', form).group(1))
        fields = {html.unescape(k): html.unescape(v)
                  for k, v in re.findall(r'<input type="hidden" name="([^"]+)" value="([^"]*)"', form)}
        request = urllib.request.Request(urllib.parse.urljoin(identity_url, action),
                                         data=urllib.parse.urlencode(fields).encode(), method="POST")
        with urllib.request.urlopen(request, timeout=10) as done:
            finished = done.read().decode()
        return html.unescape(re.search(r'href="(zeyo://auth\?ticket=[^"]+)"', finished).group(1))

    def test_auth_link_to_the_running_copy_signs_in_with_the_token_in_the_keyring(self):
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = self.origin
        log = install_test_browser(shell)
        keyring, bus_pid = private_keyring(shell)
        self.addCleanup(os.kill, bus_pid, 15)  # the keyring daemon leaves with its bus
        with shell:
            # The start splash keeps the page inert until it lets go.
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.querySelector('.start-splash')"
                           " && document.body.innerText.includes('Войти с Яндекс ID')", 30)
            self.assertIsNone(keyring_token(keyring))
            identity_url = start_sign_in_from_page(shell, log, self.origin)
            link = self.choose_demo_account(identity_url, "Аня")

            code, _, output = shell.second_copy(link)
            self.assertEqual(code, 0, output)
            token = wait_until(lambda: keyring_token(keyring), 20)
            self.assertTrue(token, "the token must reach the keyring")
            shell.wait_for("!document.body.innerText.includes('Войти с Яндекс ID')", 20)

            storage = shell.js("return Object.entries(localStorage)")
            self.assertFalse([k for k, v in storage if token in v or k.startswith("zeyo.secure.")], storage)
            self.assertEqual(shell.invoke("secure_get", {"key": "auth_token"}), token)
            with urllib.request.urlopen(urllib.request.Request(
                    self.origin + "/zeyo-api/auth/me", headers={"Authorization": "Bearer " + token}), timeout=10) as me:
                self.assertEqual(json.loads(me.read())["id"], "demo-anya")


if __name__ == "__main__":
    unittest.main()
