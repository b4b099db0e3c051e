"""The whole room screen in the real shell: the room's video through the service's player page and back,
chat with a second person who uses the service's API, and the voice bar, which cannot connect in WebKitGTK
(no RTCPeerConnection) and says so."""

import os
import time
import unittest

from shell_driver import Shell, StandIn, wait_until
from room_helpers import PRESS_PLAY, embed_playing, media_folder
from sign_in import call, private_keyring, sign_in_as

ROOM = "SCREEN"

# The player bar of the room screen: its play/pause button and its time line ("0:30 / 2:00 · пауза").
BAR = """
const screen = document.querySelector('.room-screen');
if (!screen) return null;
const buttons = [...screen.querySelectorAll('button')].map((b) => b.textContent.trim());
const time = (screen.querySelector('.room-screen__stage')?.innerText.match(/\\d+:\\d\\d \\/ \\d+:\\d\\d[^\\n]*/) || [''])[0];
return {playing: buttons.includes('Пауза'), paused: buttons.includes('Играть'), time,
        frame: screen.querySelector('iframe')?.src || null};
"""


def seconds(time_text):
    """The first m:ss of the bar's time line, in seconds."""
    minutes, secs = time_text.split(" ")[0].split(":")
    return int(minutes) * 60 + int(secs)


class RoomScreenInShell(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.environ["ZEYO_TEST_MEDIA"] = media_folder()
        cls.service = StandIn()
        cls.addClassCleanup(cls.service.close)
        _, link = embed_playing("webm")
        control = lambda path, body, method=None: call(cls.service.origin, "/zeyo-api/__test/" + path, body,
                                                      secret=cls.service.secret, method=method)
        control("rooms", {"code": ROOM, "name": "Вечер в оболочке", "host_id": "demo-anya",
                          "participant_ids": ["demo-mark"], "video": {"source_value": link, "title": "Клип"}})
        cls.mark = sign_in_as(cls.service.origin, "demo-mark")["access_token"]
        session = sign_in_as(cls.service.origin, "demo-anya")
        cls.shell = shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = cls.service.origin
        _, bus_pid = private_keyring(shell)
        cls.addClassCleanup(os.kill, bus_pid, 15)
        shell.start(timeout=90)  # a busy machine is slow to open the first session
        cls.addClassCleanup(shell.close)
        shell._request("POST", f"/session/{shell.session}/timeouts", {"script": 90000})
        shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 90)
        shell.invoke("secure_set", {"key": "auth_token", "value": session["access_token"]})
        shell.js("location.reload()")
        shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.body.innerText.includes('Войти с Яндекс ID')", 90)
        code, _, output = shell.second_copy(f"zeyo://join?code={ROOM.lower()}")
        assert code == 0, output
        shell.wait_for("!!document.querySelector('.room-screen iframe')", 60)

    def control(self, path, body):
        return call(self.service.origin, "/zeyo-api/__test/" + path, body, secret=self.service.secret)

    def as_mark(self, method, path, body=None):
        return call(self.service.origin, "/zeyo-api/" + path, body, token=self.mark, method=method)

    def waiting(self, check, timeout, what):
        """wait_until, with what the room screen showed when time ran out."""
        try:
            return wait_until(check, timeout, what=what)
        except AssertionError:
            shown = self.shell.js("return (document.querySelector('.room-screen') || document.body).innerText"
                                  " + '\\nvoice: ' + document.querySelector('.voice-bar')?.textContent")
            raise AssertionError(f"timed out waiting until {what}; the screen shows:\n{shown}") from None

    def bar(self):
        return self.shell.js(BAR)

    def room_playback(self):
        return self.as_mark("GET", f"rooms/{ROOM}/playback")

    def test_the_page_video_reports_keep_pace_with_the_room(self):
        # The room's own video element: its reports are what the bar shows and the drift correction reads.
        # WebKitGTK can keep the element's ready state below "data ahead" for a whole playback; the reports must
        # go on all the same, and the shell must stay where another person's room is.
        shell = self.shell
        self.control("rooms", {"code": ROOM, "name": "Вечер в оболочке", "host_id": "demo-anya",
                               "participant_ids": ["demo-mark"],
                               "video": {"source_value": "/zeyo-media/clip-120s.webm", "title": "Клип"}})
        self.addCleanup(self.back_to_the_player_page)
        self.waiting(lambda: shell.js("return !!document.querySelector('.room-screen video')"), 40,
                     "the room shows its own video element")
        wait_until(lambda: shell.js(PRESS_PLAY), 60, what="the player bar offers Играть")
        wait_until(lambda: self.room_playback()["is_playing"], 20, what="the room plays")

        seen = []
        for _ in range(10):
            time.sleep(0.8)
            page = shell.js("const v = document.querySelector('.room-screen video');"
                            "return {t: v.currentTime, readyState: v.readyState, paused: v.paused,"
                            " bar: document.querySelector('.player-bar__text').textContent};")
            state = self.room_playback()
            room_t = state["anchor_position_ms"] / 1000
            if state["is_playing"]:
                room_t += max(0, time.time() * 1000 - state["anchor_updated_at_ms"]) / 1000
            seen.append({**page, "room": room_t})
        self.assertTrue(all(not s["paused"] for s in seen), seen)
        # The bar (last report, whole seconds) advances with the video, never more than a report behind it.
        shown = [seconds(s["bar"]) for s in seen]
        self.assertGreaterEqual(shown[-1] - shown[0], 5, seen)
        for s in seen:
            self.assertLessEqual(abs(seconds(s["bar"]) - s["t"]), 1.5, s)
        # And the video is where the room is, as another person's client computes it.
        for s in seen[3:]:
            self.assertLess(abs(s["t"] - s["room"]), 1.0, s)

    def back_to_the_player_page(self):
        _, link = embed_playing("webm")
        self.control("rooms", {"code": ROOM, "name": "Вечер в оболочке", "host_id": "demo-anya",
                               "participant_ids": ["demo-mark"], "video": {"source_value": link, "title": "Клип"}})
        wait_until(lambda: self.shell.js("return !!document.querySelector('.room-screen iframe')"), 40,
                   what="the room is back on the player page")

    def test_the_video_goes_through_the_player_page_and_back(self):
        shell = self.shell
        self.assertIn("/zeyo-embed/player.html", self.bar()["frame"])
        # The shell's press reaches the service through the player page's report.
        wait_until(lambda: shell.js("""
            const play = [...document.querySelectorAll('.room-screen button')]
              .find((b) => b.textContent.trim() === 'Играть' && !b.disabled);
            if (play) play.click();
            return !!play;"""), 60, what="the player bar offers Играть")
        wait_until(lambda: self.room_playback()["is_playing"], 20, what="the room plays")
        wait_until(lambda: self.bar()["playing"] and seconds(self.bar()["time"]) >= 2, 30,
                   what="the bar follows the playing player page")

        # Another person pauses at 0:30: the player page in the shell goes there and stays.
        state = self.room_playback()
        self.as_mark("POST", f"rooms/{ROOM}/playback", {"op": "seek", "is_playing": False, "position_seconds": 30,
                                                      "base_seq": state["seq"], "media_epoch": state["media_epoch"]})
        wait_until(lambda: self.bar()["paused"] and seconds(self.bar()["time"]) == 30, 20,
                   what="the shell paused at 0:30")
        time.sleep(2)
        held = self.bar()
        self.assertTrue(held["paused"], held)
        self.assertEqual(seconds(held["time"]), 30, held)

        # And plays on from there when they press play.
        state = self.room_playback()
        self.as_mark("POST", f"rooms/{ROOM}/playback", {"op": "play", "is_playing": True, "position_seconds": 30,
                                                      "base_seq": state["seq"], "media_epoch": state["media_epoch"]})
        wait_until(lambda: self.bar()["playing"] and seconds(self.bar()["time"]) >= 32, 20,
                   what="the shell plays on from 0:30")
        self.assertTrue(self.room_playback()["is_playing"])

    def test_chat_between_the_shell_and_another_person(self):
        shell = self.shell
        theirs = "Привет из браузера 👋"
        posted = self.as_mark("POST", f"rooms/{ROOM}/messages", {"text": theirs})
        self.assertEqual([m["text"] for m in posted], [theirs], posted)
        self.waiting(lambda: shell.js(f"return [...document.querySelectorAll('.room-screen .msg__bubble')]"
                                      f".some((b) => b.textContent.includes({theirs!r}))"), 30,
                     "their message shows in the shell")

        # Typed into the composer as a person types, sent with Enter; the text arrives as typed.
        mine = "Привет из оболочки: 100% 'кино'"
        found = shell._request("POST", f"/session/{shell.session}/element",
                               {"using": "css selector", "value": ".room-screen .chat-composer__box"})
        box = next(iter(found.values()))
        shell._request("POST", f"/session/{shell.session}/element/{box}/value", {"text": mine + "\ue007"})

        def arrived():
            messages = self.as_mark("GET", f"rooms/{ROOM}/messages")
            listed = messages if isinstance(messages, list) else messages.get("messages", messages.get("items", []))
            return [m for m in listed if m.get("text") == mine]

        sent = wait_until(arrived, 20, what="the shell's message reaches the service")
        self.assertEqual([m["user_id"] for m in sent], ["demo-anya"])
        self.assertEqual(shell.js("return document.querySelector('.room-screen .chat-composer__box').value"), "")

    def test_the_voice_bar_says_voice_cannot_connect(self):
        bar = self.waiting(lambda: self.shell.js("""
            const status = document.querySelector('.room-screen .voice-bar .voice-bar__status');
            return status && status.textContent.startsWith('Не удалось подключить голос.') && {
              status: status.textContent, role: status.getAttribute('role'),
              buttons: [...document.querySelectorAll('.room-screen .voice-bar button')].map((b) => b.textContent.trim())};
            """), 30, "the voice bar's failure")
        self.assertEqual(bar["role"], "status", bar)
        # Without WebRTC another try cannot help, so none is offered.
        self.assertNotIn("Повторить", bar["buttons"], bar)


if __name__ == "__main__":
    unittest.main()
