"""What the room tests in the shell share: the test clips, a player address that shows one of them, and
pressing the player bar's play button."""

import hashlib
import os
import pwd
import subprocess

from shell_driver import ROOT

# Presses the player bar's "Играть"; true as well when the room already plays ("Пауза" shown).
PRESS_PLAY = """
const buttons = [...document.querySelectorAll('.room-screen button')];
const play = buttons.find((b) => b.textContent.trim() === 'Играть' && !b.disabled);
if (play) play.click();
return !!play || buttons.some((b) => b.textContent.trim() === 'Пауза');
"""


def media_folder():
    """The clips of scripts/make-test-media.sh. The shell's test run hides the user's home, so the cache is
    looked up under the account's real home unless ZEYO_TEST_MEDIA names it."""
    folder = os.environ.get("ZEYO_TEST_MEDIA") or os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".cache",
                                                               "zeyo-test-media")
    subprocess.run(["bash", os.path.join(ROOT, "scripts/make-test-media.sh")], check=True, timeout=170,
                   env={**os.environ, "ZEYO_TEST_MEDIA": folder}, stdout=subprocess.DEVNULL)
    return folder


def embed_playing(extension):
    """A YouTube player address whose video the player page shows as the clip with this extension
    (the page picks the clip by the first byte of the SHA-256 of `provider:id`)."""
    clips = ["webm", "mp4"]
    for n in range(100):
        video = f"clip{n}"
        if clips[hashlib.sha256(f"youtube:{video}".encode()).digest()[0] % 2] == extension:
            return "youtube", f"https://www.youtube.com/embed/{video}?playsinline=1&rel=0&enablejsapi=1"
    raise AssertionError("no video id maps to " + extension)
