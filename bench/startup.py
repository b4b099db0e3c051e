#!/usr/bin/env python3
"""Shell start-up benchmark: time from process start to the page's first contentful paint, and resident
memory (RSS and PSS summed over the process and its WebKit children) once the page has settled; the
same for a bare WebKitGTK view showing the same built interface; then the ratios.

    bench/startup.py [runs]          (needs a display: xvfb-run -a bench/startup.py)

Build first (scripts/build-shell.sh); the bare view is built here on demand.
"""

import os
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from shell_driver import Shell  # noqa: E402

CLK_TCK = os.sysconf("SC_CLK_TCK")
with open("/proc/stat") as f:
    BOOT = next(int(line.split()[1]) for line in f if line.startswith("btime"))

FIRST_PAINT = """
const entry = performance.getEntriesByType('paint').find(e => e.name === 'first-contentful-paint');
return entry ? performance.timeOrigin + entry.startTime : null;
"""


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


def measure(binary, args):
    with Shell(*args, binary=binary) as shell:
        pid = shell.shell_pid()
        painted = shell.wait_for("(() => {" + FIRST_PAINT + "})()", timeout=30)
        startup = painted / 1000 - process_start(pid)
        time.sleep(2)  # let the web process settle before counting memory
        rss, pss = memory_kb(pid)
        return startup, rss, pss


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    build = os.path.join(ROOT, "build")
    subprocess.run(["cmake", "--build", build, "--target", "zeyo_bench_bare_view"], check=True,
                   stdout=subprocess.DEVNULL)
    candidates = {
        "shell": (os.path.join(build, "zeyo-desktop"), []),
        "bare view": (os.path.join(build, "zeyo_bench_bare_view"), [os.path.join(ROOT, "web", "dist")]),
    }
    # Interleaved, so a busy moment of the machine weighs on both alike.
    samples = {name: [] for name in candidates}
    for _ in range(runs):
        for name, (binary, args) in candidates.items():
            samples[name].append(measure(binary, args))
    results = {}
    for name, runs_of in samples.items():
        results[name] = tuple(statistics.median(s[i] for s in runs_of) for i in range(3))
        start, rss, pss = results[name]
        fastest = min(s[0] for s in runs_of)
        print(f"{name:10}  first paint {start * 1000:6.0f} ms (fastest {fastest * 1000:4.0f})   "
              f"RSS {rss / 1024:6.1f} MB   PSS {pss / 1024:6.1f} MB   (median of {runs})")
    (s1, r1, p1), (s2, r2, p2) = results["shell"], results["bare view"]
    print(f"{'ratio':10}  first paint {s1 / s2:6.2f} x    RSS {r1 / r2:6.2f} x    PSS {p1 / p2:6.2f} x   (shell / bare)")


if __name__ == "__main__":
    main()
