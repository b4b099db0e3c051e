#!/usr/bin/env python3
"""Start-up and memory of the shell against the floor: a bare WebKitGTK view of a one-line page.

    bench/startup.py [runs]          sign-in screen: first contentful paint, RSS and PSS once settled, for
                                     the shell, a bare view of the same built interface, and the floor
    bench/startup.py idle [runs]     the signed-in frame left alone for 60 s: PSS at the start and the end,
                                     against the floor over the same minute

Needs a display (xvfb-run -a bench/startup.py). Build first (scripts/build-shell.sh); the bare view is
built here on demand. The idle mode starts the stand-in and a private keyring of its own, like the shell
tests. Memory is summed over the process and its WebKit children; figures are medians of the runs.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from shell_driver import Shell, StandIn  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")

# Where the machine has no GPU (GL there is a software rasteriser) the shell draws on the CPU, without
# compositing layers; the bare views are drawn the same way, so the ratios compare pages, not drawing modes.
# The sign-in benchmark also shows a floor drawn WebKit's default way, for what the drawing mode saves.
NO_GPU = not any(n.startswith(("renderD", "card")) for n in (os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else []))
if NO_GPU:
    os.environ.setdefault("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1")

with open("/proc/stat") as f:
    BOOT = next(int(line.split()[1]) for line in f if line.startswith("btime"))

FIRST_PAINT = """
const entry = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');
return entry ? performance.timeOrigin + entry.startTime : null;
"""
# The sign-in screen is up and the splash has gone.
SIGN_IN_SHOWN = "document.body.innerText.includes('Войти с Яндекс ID') && !document.querySelector('.start-splash')"
FRAME_SHOWN = "!!document.querySelector('.frame') && !document.querySelector('.start-splash')"
SETTLE_S = 3  # after the screen is up, before memory is counted
IDLE_S = 60

# The floor: what any page costs in a bare view.
FLOOR_PAGE = '<!doctype html><html lang="ru"><meta charset="utf-8"><title>Кинолад</title><p>Кинолад</p>\n'


def process_start(pid):
    """Start of a process in seconds since the epoch (clock-tick resolution)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return BOOT + int(fields[19]) / CLK_TCK


def descendants(pid):
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def memory_kb(pid):
    rss = pss = 0
    for p in descendants(pid):
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Rss:"):
                        rss += int(line.split()[1])
                    elif line.startswith("Pss:"):
                        pss += int(line.split()[1])
        except OSError:
            pass
    return rss, pss


def first_paint(shell, pid):
    painted = shell.wait_for("(() => {" + FIRST_PAINT + "})()", timeout=30)
    return painted / 1000 - process_start(pid)


def measure(binary, args, shown=None):
    """(first paint s, RSS kB, PSS kB) of one start, memory counted once `shown` holds and SETTLE_S more."""
    with Shell(*args, binary=binary) as shell:
        pid = shell.shell_pid()
        startup = first_paint(shell, pid)
        if shown:
            shell.wait_for(shown, 30)
        time.sleep(SETTLE_S)
        rss, pss = memory_kb(pid)
        return startup, rss, pss


def bare_args(folder, default_drawing=False):
    """Arguments of a bare view of `folder`, drawn as the shell draws on this machine unless asked otherwise."""
    return [folder] + (["--no-acceleration"] if NO_GPU and not default_drawing else [])


def build_bare_view():
    build = os.path.join(ROOT, "build")
    subprocess.run(["cmake", "--build", build, "--target", "zeyo_bench_bare_view"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "zeyo_bench_bare_view")


def floor_folder():
    folder = tempfile.mkdtemp(prefix="zeyo-floor-")
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(FLOOR_PAGE)
    return folder


def sign_in_screen(runs):
    bare = build_bare_view()
    floor = floor_folder()
    candidates = {
        "shell": (os.path.join(ROOT, "build", "zeyo-desktop"), [], SIGN_IN_SHOWN),
        "bare view": (bare, bare_args(os.path.join(ROOT, "web", "dist")), SIGN_IN_SHOWN),
        "floor": (bare, bare_args(floor), None),
    }
    if NO_GPU:
        candidates["floor, WebKit's default drawing"] = (bare, bare_args(floor, default_drawing=True), None)
    # Interleaved, so a busy moment of the machine weighs on all alike.
    samples = {name: [] for name in candidates}
    for _ in range(runs):
        for name, (binary, args, shown) in candidates.items():
            samples[name].append(measure(binary, args, shown))
    results = {}
    for name, runs_of in samples.items():
        results[name] = tuple(statistics.median(s[i] for s in runs_of) for i in range(3))
        start, rss, pss = results[name]
        fastest = min(s[0] for s in runs_of)
        print(f"{name}\n{'':10}  first paint {start * 1000:6.0f} ms (fastest {fastest * 1000:4.0f})   "
              f"RSS {rss / 1024:6.1f} MB   PSS {pss / 1024:6.1f} MB   (median of {runs})")
    for against in [a for a in results if a != "shell"]:
        (s1, r1, p1), (s2, r2, p2) = results["shell"], results[against]
        print(f"{'ratio':10}  first paint {s1 / s2:6.2f} x    RSS {r1 / r2:6.2f} x    PSS {p1 / p2:6.2f} x   "
              f"(shell / {against})")


def idle_frame_once(binary, origin, token):
    from test_desktop_sign_in import private_keyring

    shell = Shell(binary=binary)
    shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = origin
    _, bus_pid = private_keyring(shell)
    try:
        with shell:
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 30)
            # What a finished sign-in leaves in the keyring; the page reads it on its next start.
            shell.invoke("secure_set", {"key": "auth_token", "value": token})
            shell.js("location.reload()")
            shell.wait_for(FRAME_SHOWN, 30)
            time.sleep(SETTLE_S)
            pid = shell.shell_pid()
            start = memory_kb(pid)
            time.sleep(IDLE_S)
            end = memory_kb(pid)
            if not shell.js(f"return ({FRAME_SHOWN});"):
                raise AssertionError("the frame went away while idle")
            return start, end
    finally:
        os.kill(bus_pid, 15)


def floor_idle_once(bare, folder):
    with Shell(*bare_args(folder), binary=bare) as shell:
        pid = shell.shell_pid()
        first_paint(shell, pid)
        time.sleep(SETTLE_S)
        start = memory_kb(pid)
        time.sleep(IDLE_S)
        return start, memory_kb(pid)


def idle_frame(runs):
    from test_room_media import sign_in_as

    bare, folder = build_bare_view(), floor_folder()
    service = StandIn()
    try:
        samples = {"frame": [], "floor": []}
        for _ in range(runs):
            token = sign_in_as(service.origin, "demo-anya")["access_token"]
            samples["frame"].append(idle_frame_once(os.path.join(ROOT, "build", "zeyo-desktop"), service.origin, token))
            samples["floor"].append(floor_idle_once(bare, folder))
    finally:
        service.close()
    med = {}
    for name, runs_of in samples.items():
        pss0 = statistics.median(s[0][1] for s in runs_of)
        pss1 = statistics.median(s[1][1] for s in runs_of)
        rss0 = statistics.median(s[0][0] for s in runs_of)
        growth = [(s[1][1] - s[0][1]) / 1024 for s in runs_of]
        med[name] = (pss0, pss1)
        print(f"{name:6}  PSS start {pss0 / 1024:6.1f} MB   end {pss1 / 1024:6.1f} MB   RSS start {rss0 / 1024:6.1f} MB"
              f"   growth over {IDLE_S} s: {', '.join(f'{g:+.1f}' for g in growth)} MB   (median of {runs})")
    (f0, f1), (b0, b1) = med["frame"], med["floor"]
    print(f"ratio   PSS start {f0 / b0:6.2f} x    end {f1 / b1:6.2f} x   (frame / floor)")


def main():
    print("drawing: " + ("CPU, no compositing layers (no GPU on this machine)" if NO_GPU else "WebKit's default"))
    args = sys.argv[1:]
    if args and args[0] == "idle":
        idle_frame(int(args[1]) if len(args) > 1 else 3)
    else:
        sign_in_screen(int(args[0]) if args else 5)


if __name__ == "__main__":
    main()
