"""VK session commands and the VK login window in the real shell, against stand-in VK sites on loopback."""

import unittest

from shell_driver import Shell, wait_until
from video_sites import Sites

LOGIN_TITLE = "Вход в VK"


class VkLogin(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sites = Sites()
        cls.shell = Shell()
        cls.shell.env.update(cls.sites.env())
        cls.shell.start()
        cls.shell.wait_for("document.readyState === 'complete' && !!window.__ZEYO_BRIDGE__")
        cls.shell.js("window.__vk = []; window.__ZEYO_BRIDGE__.listen('vk-session-changed', (p) => __vk.push(p));")

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()
        cls.sites.close()

    def login_windows(self):
        return self.shell.x_windows(LOGIN_TITLE)

    def test_sign_in_through_vk_id_then_sign_out(self):
        self.assertIs(self.shell.invoke("vk_session_status"), False)
        self.assertIsNone(self.shell.invoke("vk_open_login"))
        self.assertIsNone(self.shell.invoke("vk_open_login"))  # focuses the one window
        wait_until(lambda: self.sites.has_loaded("http://id.vk.com/auth"), what="the VK ID page has loaded")
        self.assertFalse(self.sites.report()["bridge"], "a VK page must not reach the shell")
        # That load finished before any sign-in: the status, read through the login window, says no, and the
        # window stays (the status read queues behind the check's own read).
        self.assertIs(self.shell.invoke("vk_session_status"), False)
        windows = self.login_windows()
        self.assertEqual(len(windows), 1)
        self.assertEqual((windows[0]["width"], windows[0]["height"]), (900, 720))
        self.assertEqual(self.shell.js("return __vk"), [])

        # The user signs in on VK ID; the window clears VK Video's blocker, goes to VK Video's root page,
        # which picks the sign-in up, and closes itself.
        self.sites.step(go="/auth?submit=1")
        wait_until(lambda: self.shell.js("return __vk.length") > 0, what="the sign-in is announced")
        self.assertEqual(self.shell.js("return __vk"), [True])
        self.assertTrue(self.sites.has_loaded("http://vkvideo.ru/"), "VK Video's root page was shown")
        wait_until(lambda: not self.login_windows(), what="the login window has closed")
        self.assertIs(self.shell.invoke("vk_session_status"), True)

        # Already signed in on VK Video: the first finished load ends the flow.
        self.assertIsNone(self.shell.invoke("vk_open_login"))
        wait_until(lambda: self.shell.js("return __vk.length") > 1, what="the second sign-in is announced")
        wait_until(lambda: not self.login_windows(), what="the login window has closed again")

        self.assertIsNone(self.shell.invoke("vk_sign_out"))
        self.assertEqual(self.shell.js("return __vk"), [True, True, False])
        self.assertIs(self.shell.invoke("vk_session_status"), False)


if __name__ == "__main__":
    unittest.main()
