"""Desktop sign-in end to end: the page starts it, the system browser finishes it at the local identity page,
and the zeyo://auth link handed to the running copy signs the user in with the token in the keyring."""

import json
import os
import unittest
import urllib.request

from shell_driver import Shell, StandIn, install_test_browser, wait_until
from sign_in import choose_demo_account, keyring_token, private_keyring, start_sign_in_from_page


class DesktopSignIn(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = StandIn()
        cls.origin = cls.service.origin

    @classmethod
    def tearDownClass(cls):
        cls.service.close()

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
            link = choose_demo_account(identity_url, "Аня")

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
