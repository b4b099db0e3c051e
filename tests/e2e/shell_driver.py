"""Drives the real shell binary through WebKitWebDriver (W3C WebDriver over HTTP, Python stdlib only).

    with Shell("zeyo://join?code=ABC123") as shell:
        shell.wait_for("document.readyState === 'complete'")
        shell.js("return window.__ZEYO_BRIDGE__.windowLabel")
        shell.invoke("app_version")               # a bridge command, as the page calls it
        shell.second_copy("zeyo://join?code=X")   # another start of the same binary, same user

Every Shell gets a fresh home (HOME, XDG_* directories) so profiles, single-instance sockets and
desktop entries of one test never meet another's. The binary comes from $ZEYO_BINARY. Beside it: the
one wait_until every test polls with, a stand-in default browser, and the shell processes of a home.
"""

import json
import os
import re
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "../.."))
BINARY = os.environ.get("ZEYO_BINARY", os.path.join(ROOT, "build/zeyo-desktop"))
# The version the binary was built with: the repository's one version number.
with open(os.path.join(ROOT, "config/version.json")) as _f:
    APP_VERSION = json.load(_f)["version"]
# The W3C WebDriver key of an element reference.
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def wait_until(check, timeout=20, what=None):
    """Polls `check` until it gives something truthy and returns that. On time out it returns the last
    (falsy) value, or, given `what`, fails with an AssertionError that names what never happened."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            if what:
                raise AssertionError(f"timed out waiting until {what}")
            return value
        time.sleep(0.05)


def install_test_browser(shell):
    """Registers, in the shell's own home, a default program for web and mail addresses that logs them;
    returns the log's path (see `opened`). Call it before the shell starts."""
    data, config = os.path.join(shell.home, "data"), os.path.join(shell.home, "config")
    os.makedirs(os.path.join(data, "applications"), exist_ok=True)
    os.makedirs(config, exist_ok=True)
    log = os.path.join(shell.home, "opened.log")
    script = os.path.join(shell.home, "browser.sh")
    with open(script, "w") as f:
        f.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{log}'\n")
    os.chmod(script, 0o700)
    with open(os.path.join(data, "applications", "zeyo-e2e-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test browser\nNoDisplay=true\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/http=zeyo-e2e-browser.desktop\n"
                "x-scheme-handler/https=zeyo-e2e-browser.desktop\n")
    return log


def opened(log):
    """The addresses the stand-in browser was given, oldest first."""
    try:
        with open(log) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def shell_pids(home):
    """Running copies of the shell binary started for this home."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                env = f.read().split(b"\0")
            with open(f"/proc/{pid}/stat") as f:
                zombie = f.read().rsplit(")", 1)[1].split()[0] == "Z"
            exe = os.readlink(f"/proc/{pid}/exe")
        except OSError:
            continue
        if not zombie and exe == os.path.realpath(BINARY) and f"HOME={home}".encode() in env:
            found.append(int(pid))
    return found


def _free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebDriverError(Exception):
    pass


class StandIn:
    """A throw-away local stand-in service on a free loopback port, with its test switches' secret."""

    def __init__(self):
        self.process = subprocess.Popen(["npm", "run", "-s", "start:test"], cwd=os.path.join(ROOT, "localservice"),
                                        env={**os.environ, "ZEYO_PORT": "0"}, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        line = self.process.stdout.readline().decode()
        try:
            info = json.loads(line)
            self.origin, self.secret = info["origin"], info.get("secret")
        except (ValueError, KeyError):
            self.process.kill()
            raise AssertionError("the stand-in did not start: " + line + self.process.stdout.read().decode()) from None

    def close(self):
        os.killpg(self.process.pid, 15)
        self.process.wait(10)


class Shell:
    def __init__(self, *args, home=None, binary=None):
        self.args = list(args)
        self.binary = os.path.abspath(binary or BINARY)
        self._own_home = home is None
        self.home = home or tempfile.mkdtemp(prefix="zeyo-e2e-")
        self.env = dict(os.environ)
        run = os.path.join(self.home, "run")
        os.makedirs(run, mode=0o700, exist_ok=True)
        self.env.update(
            HOME=self.home,
            XDG_RUNTIME_DIR=run,
            XDG_DATA_HOME=os.path.join(self.home, "data"),
            XDG_CONFIG_HOME=os.path.join(self.home, "config"),
            XDG_CACHE_HOME=os.path.join(self.home, "cache"),
        )
        self.driver = None
        self.session = None
        self.base = None

    # ---- life cycle --------------------------------------------------------------------------------------
    def start(self, timeout=30):
        port = _free_port()
        self.base = f"http://127.0.0.1:{port}"
        self._driver_log = open(os.path.join(self.home, "webdriver.log"), "wb")
        self.driver = subprocess.Popen(
            ["WebKitWebDriver", f"--port={port}"], env=self.env, stdout=self._driver_log, stderr=subprocess.STDOUT
        )
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._request("GET", "/status")
                break
            except (urllib.error.URLError, ConnectionError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": self.binary, "args": ["--automation", *self.args]},
        }}}
        self.session = self._request("POST", "/session", caps, timeout=timeout)["sessionId"]
        return self

    def close(self):
        try:
            if self.session:
                self._request("DELETE", f"/session/{self.session}", timeout=15)
        except Exception:  # noqa: BLE001 - closing is best effort; the driver is stopped below anyway
            pass
        self.session = None
        if self.driver:
            self.driver.terminate()
            try:
                self.driver.wait(10)
            except subprocess.TimeoutExpired:
                self.driver.kill()
            self._driver_log.close()
            self.driver = None
        if self._own_home:
            shutil.rmtree(self.home, ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.close()

    # ---- the page ----------------------------------------------------------------------------------------
    def js(self, script, *args):
        """Runs `script` as a function body in the page and returns its JSON result."""
        return self._request("POST", f"/session/{self.session}/execute/sync", {"script": script, "args": list(args)})

    def js_async(self, script, *args, timeout=20):
        """Runs an async function body; `return await …` gives its result."""
        wrapped = "const done = arguments[arguments.length - 1];" \
                  f"(async () => {{ {script} }})().then(v => done({{ok: v}}), e => done({{error: String(e && e.message || e)}}));"
        result = self._request("POST", f"/session/{self.session}/execute/async",
                               {"script": wrapped, "args": list(args)}, timeout=timeout)
        if "error" in result:
            raise WebDriverError(result["error"])
        return result.get("ok")

    def invoke(self, command, args=None, timeout=20):
        """Calls a bridge command as the page does; its answer, or WebDriverError with the command's error."""
        return self.js_async("return await window.__ZEYO_BRIDGE__.invoke(arguments[0], arguments[1])",
                             command, args or {}, timeout=timeout)

    def wait_for(self, expression, timeout=15):
        """Polls a JS expression until it is truthy; returns its value."""
        return wait_until(lambda: self.js(f"return ({expression});"), timeout, what=f"{expression!r} holds")

    def url(self):
        return self._request("GET", f"/session/{self.session}/url")

    # ---- other processes of the same user ----------------------------------------------------------------
    def second_copy(self, *args, timeout=10):
        """Starts the binary again for this user, as the desktop would; returns (exit code, seconds)."""
        start = time.monotonic()
        proc = subprocess.run([self.binary, *args], env=self.env, timeout=timeout,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        return proc.returncode, time.monotonic() - start, proc.stdout.decode(errors="replace")

    # ---- the X server's view of the windows ---------------------------------------------------------------
    def shell_pid(self):
        """Process id of the shell the driver started."""
        children = subprocess.run(["pgrep", "-P", str(self.driver.pid)], capture_output=True, text=True).stdout
        binary = os.path.realpath(self.binary)
        for pid in children.split():
            try:
                if os.path.realpath(f"/proc/{pid}/exe") == binary:
                    return int(pid)
            except OSError:
                continue
        raise AssertionError("the shell process is not running")

    def web_process_envs(self):
        """The environments of this shell's web processes, each a set of `NAME=value` byte strings."""
        children = subprocess.run(["pgrep", "-P", str(self.shell_pid())], capture_output=True, text=True).stdout
        envs = []
        for pid in children.split():
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if not f.read().startswith("WebKitWebProces"):
                        continue
                with open(f"/proc/{pid}/environ", "rb") as f:
                    envs.append(set(f.read().split(b"\0")))
            except OSError:
                continue  # ended since the listing
        return envs

    def x_windows(self, title):
        """This shell's top-level X windows named `title`: a list of {id, width, height, mapped}."""
        pid = self.shell_pid()
        tree = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True, check=True).stdout
        found = []
        for m in re.finditer(r'^\s+(0x[0-9a-f]+) "(.*)": \(.*\)\s+(\d+)x(\d+)', tree, re.M):
            if m.group(2) != title:
                continue
            owner = subprocess.run(["xprop", "-id", m.group(1), "_NET_WM_PID"], capture_output=True, text=True).stdout
            if owner.strip().rsplit(" ", 1)[-1] != str(pid):
                continue
            info = subprocess.run(["xwininfo", "-id", m.group(1)], capture_output=True, text=True)
            if info.returncode != 0:
                continue  # closed since the listing
            info = info.stdout
            found.append({"id": m.group(1), "width": int(m.group(3)), "height": int(m.group(4)),
                          "mapped": "Map State: IsViewable" in info})
        return found

    # ---- HTTP --------------------------------------------------------------------------------------------
    def _request(self, method, path, body=None, timeout=30):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=timeout) as resp:
                return json.loads(resp.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            try:
                value = json.loads(e.read()).get("value", {})
            except ValueError:
                value = {}
            raise WebDriverError(f"{method} {path}: {value.get('error')}: {value.get('message')}") from None
