#!/usr/bin/env python3
"""How long a room dialog takes to appear while the room's video plays: a real press (through the driver, as a
mouse press reaches the page) on the header's «Выйти» and on the chat's «Запустить голосование», until the
dialog is drawn — present, its opening animations finished, and two frames later on screen.

    bench/room-dialog.py [rounds per dialog, default 10]

Measures the real shell, then (after the shell has closed, so the two never share the CPU) a bare WebKitGTK view
(bench/bare_view.cpp) showing the same room page from the stand-in, drawn with layers as the shell draws once its
player asked for them. Both are Аня, the room's host, alone in the room, with the 120 s clip playing. Prints
p50/p95/max of press → drawn per dialog and view, with the times until the press reached the page, the
dialog was in it and its opening animations ended, and the video's frame rate meanwhile where the engine reports
frames (a frozen video shows none).

Needs a display, a session bus and the built shell, as the shell's tests run:
    dbus-run-session -- xvfb-run -a -s '-screen 0 1600x1000x24' bench/room-dialog.py
Goal: press → drawn p95 ≤ 150 ms in the shell on this machine with nothing else heavy running.
"""

import importlib.util
import os
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.dirname(__file__))
from shell_driver import wait_until  # noqa: E402
from test_room_media import call, media_folder, sign_in_as  # noqa: E402

_spec = importlib.util.spec_from_file_location("room_memory", os.path.join(os.path.dirname(__file__), "room-memory.py"))
room_memory = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(room_memory)

ROOM = room_memory.ROOM
CLIP = "/zeyo-media/clip-120s.webm"
PLAYING = ("(() => { const v = document.querySelector('.room-screen video');"
           " return !!v && !v.paused && v.currentTime > 2 && !document.querySelector('.zeyo-overlay'); })()")

# What each press opens, and how the bench closes it again.
DIALOGS = {
    "leave question": ('.room-screen button[title="Выйти из комнаты"]', "Остаться"),
    "poll composer": ('.room-screen button[aria-label="Запустить голосование"]', "Закрыть"),
}

# Installed before each press: when the overlay appears, waits for its animations, then two frames.
WATCH = """
window.__drawn = null;
const now = () => performance.timeOrigin + performance.now();
const video = document.querySelector('.room-screen video');
// Frames the video showed from the press until the dialog was drawn, where the engine tells.
let frames = 0;
let counting = !!(video && video.requestVideoFrameCallback);
const count = () => { if (!counting) return; frames++; video.requestVideoFrameCallback(count); };
if (counting) video.requestVideoFrameCallback(count);
const stamps = {};
document.addEventListener('mousedown', () => { stamps.down ??= now(); }, {capture: true, once: true});
const done = (overlay) => {
  stamps.shown = now();
  const anims = overlay.getAnimations ? overlay.getAnimations({subtree: true}) : [];
  Promise.all(anims.map((a) => a.finished.catch(() => null))).then(() => {
    stamps.settled = now();
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const rvfc = counting;
      counting = false;
      window.__drawn = {at: now(), frames: rvfc ? frames : null, ...stamps};
    }));
  });
};
const seen = document.querySelector('.zeyo-overlay');
if (seen) throw new Error('a dialog is open already');
const watch = new MutationObserver(() => {
  const overlay = document.querySelector('.zeyo-overlay');
  if (!overlay) return;
  watch.disconnect();
  done(overlay);
});
watch.observe(document.body, {childList: true, subtree: true});
"""

CLOSE = """
const b = [...document.querySelectorAll('.zeyo-overlay button')].find((x) =>
  x.textContent.trim() === arguments[0] || x.getAttribute('aria-label') === arguments[0]);
if (b) b.click();
return !!b;
"""


def press(view, selector):
    found = view._request("POST", f"/session/{view.session}/element", {"using": "css selector", "value": selector})
    element = next(iter(found.values()))
    view._request("POST", f"/session/{view.session}/element/{element}/click", {})


def measure(view, rounds):
    """Per dialog: press → drawn (ms) and the video's advance over the same time (ms) for each round."""
    results = {}
    for name, (selector, close) in DIALOGS.items():
        times, frames, parts = [], [], {"down": [], "shown": [], "settled": []}
        for _ in range(rounds):
            room_memory.patient(view, PLAYING, 60)
            time.sleep(1.0)
            view.js(WATCH)
            pressed = time.time() * 1000
            press(view, selector)
            drawn = wait_until(lambda: view.js("return window.__drawn"), 20, what=f"the {name} is drawn")
            times.append(drawn["at"] - pressed)
            if drawn.get("frames") is not None:
                frames.append(drawn["frames"] * 1000 / max(1.0, drawn["at"] - pressed))
            for part in parts:
                if part in drawn:
                    parts[part].append(drawn[part] - pressed)
            wait_until(lambda: view.js(CLOSE, close), 10, what=f"the {name} closes")
            wait_until(lambda: not view.js("return !!document.querySelector('.zeyo-overlay')"), 10)
        results[name] = (times, frames, parts)
    return results


def summary(values):
    if not values:
        return "no samples"
    s = sorted(values)
    q = lambda p: s[min(len(s) - 1, int(p * len(s)))]  # noqa: E731
    return f"p50 {q(0.5):6.0f}  p95 {q(0.95):6.0f}  max {s[-1]:6.0f}  (n={len(s)})"


def show(view, results):
    print(f"{view}: room dialog press → drawn while the video plays (ms; load {os.getloadavg()[0]:.2f}):", flush=True)
    for name, (times, frames, parts) in results.items():
        print(f"  {name:14}  {summary(times)}")
        for part, label in [("down", "press in page"), ("shown", "in the page"), ("settled", "animated")]:
            print(f"    {label:12}  {summary(parts[part])}")
        if frames:
            print(f"    {'video fps':12}  {summary(frames)}   (frames the video showed meanwhile)", flush=True)


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    os.environ["ZEYO_TEST_MEDIA"] = media_folder()
    service = room_memory.StandIn()
    report = {}
    print(f"{rounds} presses per dialog", flush=True)
    try:
        call(service.origin, "/zeyo-api/__test/rooms",
             {"code": ROOM, "name": "Вечер с замером", "host_id": "demo-anya",
              "video": {"source_value": CLIP, "title": "Ролик"}}, secret=service.secret)
        token = sign_in_as(service.origin, "demo-anya")["access_token"]
        host = room_memory.Host(service.origin, token, 0, 100)
        host.rewind()  # the room plays; rewound before the clip ends
        host.start()

        shell, bus_pid = room_memory.open_in_shell(service.origin, token)
        try:
            room_memory.patient(shell, PLAYING, 90)
            report["shell"] = measure(shell, rounds)
            show("shell", report["shell"])
        finally:
            shell.close()
            os.kill(bus_pid, 15)

        bare = room_memory.open_in_bare_view(service.origin, token)
        try:
            try:
                bare.wait_for("!!document.querySelector('.room-screen video') && !document.querySelector('.start-splash')"
                              " && !document.getElementById('boot-splash')", 90)
            except AssertionError:
                shown = bare.js("return location.href + '\\n' + document.body.innerText.slice(0, 600)")
                raise AssertionError("the bare view shows no room:\n" + shown) from None
            room_memory.press_player(bare)  # no autoplay policy: audible video waits for a press, as in a browser
            room_memory.patient(bare, PLAYING, 90)
            report["bare view"] = measure(bare, rounds)
            show("bare view", report["bare view"])
        finally:
            bare.close()
        host.stop()
    finally:
        service.close()


if __name__ == "__main__":
    main()
