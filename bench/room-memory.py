#!/usr/bin/env python3
"""Memory of the real shell left alone in a room: a clip playing, a chat line every 2 s.

    bench/room-memory.py [seconds] [--chat-every S] [--rewind-every S]
                                       600 s, a chat line every 2 s, a rewind every 100 s (0: none);
                                       the two options tell the chat's share from the video's

Prints PSS (and RSS) summed over the process and its WebKit children at the start and the end of the
idle time, for the shell and for a bare WebKitGTK view (bench/bare_view.cpp) showing the same room page,
the growth of each, and the ratio shell / bare view. Both watch one room side by side as two people
(Аня in the shell, Лиза in the bare view, which shows the browser version the stand-in serves); a third
person, the host Марк, writes in the chat over HTTP and rewinds the clip before it ends, so it never stops.

Needs a display and the built shell: xvfb-run -a -s '-screen 0 1600x1000x24' bench/room-memory.py
Goals: growth within 5 % over the whole time; the shell within 1.15 x of the bare view.
"""

import argparse
import os
import sys
import threading
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.dirname(__file__))
from shell_driver import Shell, StandIn, wait_until  # noqa: E402
from startup import bare_args, build_bare_view, memory_kb  # noqa: E402
from test_desktop_sign_in import private_keyring  # noqa: E402
from test_room_media import call, media_folder, sign_in_as  # noqa: E402

ROOM = "BENCHM"
CLIP = "/zeyo-media/clip-120s.webm"
CHAT_EVERY_S = 2
REWIND_EVERY_S = 100  # the clip is 120 s long
SETTLE_S = 30  # after the room plays, before the first count

# The room screen plays the room's clip past 1 s, and the chat shows.
ROOM_PLAYING = ("(() => { const v = document.querySelector('.room-screen video');"
                " return !!v && !v.paused && v.currentTime > 1; })()")
PAGE_STATE = """
const v = document.querySelector('.room-screen video');
const rows = document.querySelectorAll('.room-screen [data-message-id], .room-screen .chat-row, .room-screen li');
return {playing: !!v && !v.paused, t: v && v.currentTime, rows: rows.length,
        text: (document.querySelector('.room-screen') || document.body).innerText.slice(-400)};
"""


class Host:
    """Марк, the room's host: a chat line every 2 s and a rewind before the clip ends."""

    def __init__(self, origin, token, chat_every, rewind_every):
        self.origin, self.token = origin, token
        self.chat_every, self.rewind_every = chat_every, rewind_every
        self.sent = 0
        self.failures = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def api(self, method, path, body=None):
        return call(self.origin, "/zeyo-api/" + path, body, token=self.token, method=method)

    def rewind(self):
        state = self.api("GET", f"rooms/{ROOM}/playback")
        self.api("POST", f"rooms/{ROOM}/playback", {"op": "seek", "is_playing": True, "position_seconds": 0,
                                                   "base_seq": state["seq"], "media_epoch": state["media_epoch"]})

    def _run(self):
        last_rewind = time.monotonic()
        while not self._stop.wait(self.chat_every or 1):
            try:
                if self.chat_every:
                    self.sent += 1
                    self.api("POST", f"rooms/{ROOM}/messages", {"text": f"Сообщение {self.sent}: как вам эта сцена?"})
                if self.rewind_every and time.monotonic() - last_rewind >= self.rewind_every:
                    self.rewind()
                    last_rewind = time.monotonic()
            except Exception:  # noqa: BLE001 - counted and reported; one lost line must not end the run
                self.failures += 1

    def start(self):
        self._thread.start()

    def stop(self):
        self._stop.set()
        self._thread.join(10)


def patient(view, expression, timeout):
    """wait_for that outlasts a page too busy (reloading, on a loaded machine) to answer the driver in time."""
    def check():
        try:
            return view.js(f"return ({expression});")
        except (TimeoutError, OSError):
            return False
    return wait_until(check, timeout, what=expression)


def open_in_shell(origin, token):
    shell = Shell()
    shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = origin
    _, bus_pid = private_keyring(shell)
    shell.start(timeout=90)
    shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 90)
    shell.invoke("secure_set", {"key": "auth_token", "value": token})
    shell.js("location.reload()")
    patient(shell, "!!window.__ZEYO_BRIDGE__ && !document.body.innerText.includes('Войти с Яндекс ID')", 120)
    code, _, output = shell.second_copy(f"zeyo://join?code={ROOM.lower()}")
    if code != 0:
        raise AssertionError("the link did not reach the shell: " + output)
    return shell, bus_pid


def open_in_bare_view(origin, token):
    # With layers, as the shell draws once its player area has asked for them (the bare view has no shell to ask).
    bare = Shell(*bare_args(os.path.join(ROOT, "web", "dist"), default_drawing=True), binary=build_bare_view())
    bare.start(timeout=90)
    # The stand-in serves the same built interface; the browser version keeps its token in local storage.
    bare._request("POST", f"/session/{bare.session}/url", {"url": origin + "/app"})
    bare.js("localStorage.setItem('zeyo.secure.auth_token', arguments[0])", token)
    bare._request("POST", f"/session/{bare.session}/url", {"url": f"{origin}/join?code={ROOM}"})
    return bare


def press_player(view):
    """A real press (through the driver) on the room's video, which counts as the user's gesture."""
    found = view._request("POST", f"/session/{view.session}/element",
                          {"using": "css selector", "value": ".room-screen video"})
    element = next(iter(found.values()))
    view._request("POST", f"/session/{view.session}/element/{element}/click", {})


def main():
    parser = argparse.ArgumentParser(description="Memory of the shell idle in a room.")
    parser.add_argument("seconds", nargs="?", type=int, default=600)
    parser.add_argument("--chat-every", type=float, default=CHAT_EVERY_S)
    parser.add_argument("--rewind-every", type=float, default=REWIND_EVERY_S)
    options = parser.parse_args()
    seconds = options.seconds
    os.environ["ZEYO_TEST_MEDIA"] = media_folder()
    service = StandIn()
    opened = []
    try:
        call(service.origin, "/zeyo-api/__test/rooms",
             {"code": ROOM, "name": "Вечер с замером", "host_id": "demo-mark",
              "participant_ids": ["demo-anya", "demo-liza"], "video": {"source_value": CLIP, "title": "Ролик"}},
             secret=service.secret)
        host = Host(service.origin, sign_in_as(service.origin, "demo-mark")["access_token"], options.chat_every,
                    options.rewind_every)
        host.rewind()  # playing from the start, kept going while the views open
        host.start()
        shell, bus_pid = open_in_shell(service.origin, sign_in_as(service.origin, "demo-anya")["access_token"])
        opened.append(shell.close)
        opened.append(lambda: os.kill(bus_pid, 15))
        bare = open_in_bare_view(service.origin, sign_in_as(service.origin, "demo-liza")["access_token"])
        opened.append(bare.close)
        views = {"shell": shell, "bare view": bare}
        # The press must land on the player, not on the start splash still covering it.
        bare.wait_for("!!document.querySelector('.room-screen video') && !document.querySelector('.start-splash')"
                      " && !document.getElementById('boot-splash')", 90)
        # A bare view has no autoplay policy: audible video waits for a press on the player, as in a browser.
        press_player(bare)
        for name, view in views.items():
            try:
                view.wait_for(ROOM_PLAYING, 90)
            except AssertionError:
                raise AssertionError(f"the {name} does not play the room: {view.js(PAGE_STATE)}") from None
        time.sleep(SETTLE_S)
        pids = {name: view.shell_pid() for name, view in views.items()}
        start = {name: memory_kb(pid) for name, pid in pids.items()}
        print(f"idle in the room for {seconds} s (chat line every {options.chat_every or '-'} s, "
              f"rewind every {options.rewind_every or '-'} s)", flush=True)
        began = time.monotonic()
        while time.monotonic() - began < seconds:
            time.sleep(min(60, seconds - (time.monotonic() - began)))
            now = {name: memory_kb(pid) for name, pid in pids.items()}
            print(f"  {time.monotonic() - began:5.0f} s  " + "   ".join(
                f"{name} PSS {pss / 1024:6.1f} MB" for name, (_, pss) in now.items()), flush=True)
        end = {name: memory_kb(pid) for name, pid in pids.items()}
        host.stop()
        states = {name: view.js(PAGE_STATE) for name, view in views.items()}
        for name in views:
            (rss0, pss0), (rss1, pss1) = start[name], end[name]
            print(f"{name:9}  PSS start {pss0 / 1024:6.1f} MB  end {pss1 / 1024:6.1f} MB  "
                  f"growth {(pss1 - pss0) / pss0 * 100:+5.1f} %   RSS start {rss0 / 1024:6.1f} MB  end {rss1 / 1024:6.1f} MB"
                  f"   still playing: {states[name]['playing']}")
        ratio0 = start["shell"][1] / start["bare view"][1]
        ratio1 = end["shell"][1] / end["bare view"][1]
        print(f"ratio      PSS start {ratio0:5.2f} x  end {ratio1:5.2f} x   (shell / bare view)")
        print(f"chat lines sent {host.sent}, failed calls {host.failures}")
    finally:
        for close in reversed(opened):
            try:
                close()
            except Exception:  # noqa: BLE001 - best effort on the way out
                pass
        service.close()


if __name__ == "__main__":
    main()
