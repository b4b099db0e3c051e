"""Voice in the real shell: WebKitGTK on Debian has no RTCPeerConnection, so the voice bar of a joined room
must fail at once with the connection failure sentence and no retry (one cannot help), never sit on
"Подключаем голос…"."""

import os
import unittest

from shell_driver import Shell, StandIn
from sign_in import call, private_keyring, sign_in_as

FAILED = "Не удалось подключить голос. Здесь голос недоступен — откройте Кинолад в браузере."

# Every text the bar shows, with when it first showed, until it fails or 20 s pass.
WATCH_BAR = """
const start = performance.now();
const seen = [];
let failed = false;
while (performance.now() - start < 20000 && !failed) {
  const status = document.querySelector('.voice-bar [role=status]');
  const text = status && status.textContent;
  if (text && (!seen.length || seen[seen.length - 1].text !== text))
    seen.push({text, ms: Math.round(performance.now() - start)});
  failed = !!text && text.startsWith('Не удалось подключить голос.');
  await new Promise((r) => setTimeout(r, 20));
}
const retry = [...document.querySelectorAll('.voice-bar button')].find((b) => b.textContent.trim() === 'Повторить');
return {seen, retry: !!retry, rtc: typeof RTCPeerConnection, media: typeof navigator.mediaDevices};
"""


class VoiceInShell(unittest.TestCase):
    def test_the_voice_bar_fails_at_once_with_the_sentence_and_no_retry(self):
        service = StandIn()
        self.addCleanup(service.close)
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = service.origin
        _, bus_pid = private_keyring(shell)
        self.addCleanup(os.kill, bus_pid, 15)
        call(service.origin, "/zeyo-api/__test/rooms",
             {"code": "VOICE1", "name": "Голос в оболочке", "host_id": "demo-anya"}, secret=service.secret)
        session = sign_in_as(service.origin, "demo-anya")
        with shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 30)
            shell.invoke("secure_set", {"key": "auth_token", "value": session["access_token"]})
            shell.js("location.reload()")
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.body.innerText.includes('Войти с Яндекс ID')", 30)

            code, _, output = shell.second_copy("zeyo://join?code=voice1")
            self.assertEqual(code, 0, output)
            shell.wait_for("!!document.querySelector('.room-screen .voice-bar')", 40)
            seen = shell.js_async(WATCH_BAR, timeout=40)
            self.assertEqual(seen["rtc"], "undefined", "this test is about a web view without WebRTC")
            self.assertEqual(seen["seen"][-1]["text"], FAILED, seen)
            # At once: well inside a second of the bar being there, whatever the token request does.
            self.assertLess(seen["seen"][-1]["ms"], 1000, seen)
            # Another try would fail the same way here: none is offered.
            self.assertFalse(seen["retry"], seen)


if __name__ == "__main__":
    unittest.main()
