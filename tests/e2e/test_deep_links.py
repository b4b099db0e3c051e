"""Links of the zeyo: scheme reaching the real shell: at start, from a second start, and not at all."""

import unittest

from shell_driver import Shell

LINK = "zeyo://join?code=ABC123"
EVENT = "deep-link://new-url"

# Collects the payloads of one shell event in window.__received, through the page's bridge.
LISTEN = """
window.__received = [];
window.__ZEYO_BRIDGE__.listen(arguments[0], (payload) => window.__received.push(payload));
return true;
"""


def main_windows(shell):
    """Map state of each main window the X server has (its frame is 1280 × 800)."""
    return [w["mapped"] for w in shell.x_windows("Кинолад") if (w["width"], w["height"]) == (1280, 800)]


def wait_ready(shell):
    shell.wait_for("document.readyState === 'complete' && window.__ZEYO_BRIDGE__ !== undefined")


class DeepLinks(unittest.TestCase):
    def test_second_start_hands_its_link_to_the_running_copy(self):
        with Shell() as shell:
            wait_ready(shell)
            shell.js(LISTEN, EVENT)
            code, seconds, output = shell.second_copy(LINK)
            self.assertEqual(code, 0, output)
            self.assertLess(seconds, 5)
            self.assertEqual(shell.wait_for("window.__received.length && window.__received"), [[LINK]])
            # Still one copy, whose current link is now the handed-over one.
            self.assertEqual(shell.invoke("deep_link_get_current"), [LINK])

    def test_link_that_started_the_shell_is_the_current_link(self):
        with Shell(LINK) as shell:
            wait_ready(shell)
            self.assertEqual(shell.invoke("deep_link_get_current"), [LINK])

    def test_two_extra_arguments_deliver_nothing(self):
        with Shell(LINK, "--verbose") as shell:
            wait_ready(shell)
            self.assertIsNone(shell.invoke("deep_link_get_current"))
            shell.js(LISTEN, EVENT)
            code, _, output = shell.second_copy(LINK, "zeyo://join?code=OTHER")
            self.assertEqual(code, 0, output)
            # Hand-overs reach the page in order: once a later link has arrived, the earlier start is known
            # to have delivered nothing.
            shell.second_copy("zeyo://join?code=LAST")
            self.assertEqual(shell.wait_for("window.__received.length && window.__received"),
                             [["zeyo://join?code=LAST"]])


class Autostart(unittest.TestCase):
    def test_autostart_argument_hides_the_main_window_after_creation(self):
        with Shell("--autostart") as shell:
            shell.wait_for("document.readyState === 'complete'")
            self.assertEqual(shell.js("return document.title"), "Кинолад")
            self.assertEqual(shell.wait_for("document.visibilityState === 'hidden' && document.visibilityState"),
                             "hidden")
            self.assertEqual(main_windows(shell), [False])  # exists, not mapped
            # A second start brings it back.
            code, _, output = shell.second_copy()
            self.assertEqual(code, 0, output)
            shell.wait_for("document.visibilityState === 'visible'")
            self.assertEqual(main_windows(shell), [True])


if __name__ == "__main__":
    unittest.main()
