"""Stand-ins for VK, VK Video and Rutube on loopback, reached by the shell as an HTTP proxy so the pages keep
the sites' own names (and their cookies the sites' domains).

Each page runs a small remote control: the test queues steps (`go`, `push`, `title`, `click`, `report`) that
the page currently shown performs, and pages report their address and size back. The sign-in flow behaves
as the shell relies on: the login page sets VK Video's auto-sign-in blocker and sends the user to VK ID; a
sign-in there sets `remixsid` on vk.com; VK Video's root page without the blocker picks up a VK ID session by
redirecting through VK ID and sets its own `remixnsid`.
"""

import http.server
import json
import queue
import threading
import urllib.parse

VK_VIDEO = "http://vkvideo.ru"
RUTUBE = "http://rutube.ru"

# VK Video's start page carries two links a test can press with the pointer: away from the sites at the page's
# (100, 50), and to another VK Video page in a new window at (100, 250).
LINK_BOX = "position:fixed;left:0;width:200px;height:100px;display:block;"

REMOTE = """<script>
window.addEventListener('load', () => {
  const step = (s) => {
    if (s.go) location.href = s.go;
    if (s.push) history.pushState({}, '', s.push);
    if (s.title) document.title = s.title;
    if (s.click) document.querySelector(s.click).click();
    if (s.report) fetch('/__report', {method: 'POST', body: JSON.stringify(
      {url: location.href, width: innerWidth, height: innerHeight, bridge: !!window.__ZEYO_BRIDGE__ ||
       !!(window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zeyo)})});
  };
  const poll = () => fetch('/__remote?at=' + encodeURIComponent(location.href))
    .then((r) => r.json()).then((s) => { if (s) step(s); }, () => {}).finally(() => setTimeout(poll, 50));
  poll();
});
</script>"""


def page(title, body=""):
    return f"<!doctype html><meta charset=utf-8><title>{title}</title><body>{body}{REMOTE}</body>"


class Sites:
    def __init__(self):
        self.steps = queue.Queue()
        self.reports = queue.Queue()
        self.polled = set()  # addresses whose page has asked for steps, i.e. has loaded
        self.lock = threading.Lock()
        sites = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                sites._answer(self)

            def do_POST(self):
                sites._answer(self)

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.proxy = f"http://127.0.0.1:{self.server.server_address[1]}"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def env(self):
        return {"ZEYO_DEV_VK_VIDEO_ORIGIN": VK_VIDEO, "ZEYO_DEV_RUTUBE_ORIGIN": RUTUBE,
                "ZEYO_DEV_SITE_PROXY": self.proxy}

    def close(self):
        self.server.shutdown()

    def step(self, **s):
        self.steps.put(s)

    def report(self, timeout=20):
        """Asks the page shown to report itself; returns {url, width, height, bridge}, or None when no answer
        came: a page that took the step just as it was being left cannot send its answer, so callers that
        wait for a page ask again instead of failing on the lost one."""
        # Answers to earlier asks that arrived late belong to a page that may be gone.
        while not self.reports.empty():
            self.reports.get_nowait()
        self.step(report=True)
        try:
            return self.reports.get(timeout=timeout)
        except queue.Empty:
            return None

    def has_loaded(self, address):
        with self.lock:
            return address in self.polled

    # ---- the sites -----------------------------------------------------------------------------------------
    def _answer(self, h):
        target = urllib.parse.urlsplit(h.path)
        host = (target.hostname or h.headers.get("Host", "")).lower()
        path, query = target.path or "/", urllib.parse.parse_qs(target.query)
        cookies = h.headers.get("Cookie", "")
        if path == "/__remote":
            with self.lock:
                self.polled.add(query.get("at", [""])[0])
            try:
                s = self.steps.get_nowait()
            except queue.Empty:
                s = None
            return self._send(h, 200, json.dumps(s), "application/json")
        if path == "/__report":
            body = h.rfile.read(int(h.headers.get("Content-Length", "0")))
            self.reports.put(json.loads(body))
            return self._send(h, 204, "")

        if host == "vkvideo.ru":
            if path == "/login":
                return self._send(h, 302, "", cookie="_ignoreAutoLogin=1; Domain=vkvideo.ru; Path=/",
                                  location="http://id.vk.com/auth")
            if path == "/sso-done":
                return self._send(h, 302, "", cookie="remixnsid=v1; Domain=vkvideo.ru; Path=/",
                                  location=VK_VIDEO + "/")
            if path == "/" and "_ignoreAutoLogin" not in cookies and "remixnsid" not in cookies \
                    and "anon" not in query:
                return self._send(h, 302, "", location="http://id.vk.com/sso")
            if path.startswith("/video"):
                return self._send(h, 200, page(f"Ролик {path} | VK Видео"))
            return self._send(h, 200, page(
                "VK Видео", f'<a id="elsewhere" style="{LINK_BOX}top:0" href="http://example.org/page">away</a>'
                            f'<a id="popup" style="{LINK_BOX}top:200px" target="_blank" '
                            'href="http://vkvideo.ru/video-1_2">popup</a>'))
        if host == "id.vk.com":
            if path == "/sso":
                done = VK_VIDEO + ("/sso-done" if "remixsid" in cookies else "/?anon=1")
                return self._send(h, 302, "", location=done)
            if path == "/auth" and "submit" in query:
                return self._send(h, 200, page("Вы вошли | ВКонтакте"),
                                  cookie="remixsid=s1; Domain=vk.com; Path=/")
            return self._send(h, 200, page("Вход | ВКонтакте"))
        if host == "rutube.ru":
            return self._send(h, 200, page("RUTUBE"))
        return self._send(h, 404, page("Нет такой страницы"))

    @staticmethod
    def _send(h, status, body, content_type="text/html; charset=utf-8", cookie=None, location=None):
        data = body.encode()
        h.send_response(status)
        h.send_header("Content-Type", content_type)
        h.send_header("Content-Length", str(len(data)))
        h.send_header("Cache-Control", "no-store")
        if cookie:
            h.send_header("Set-Cookie", cookie)
        if location:
            h.send_header("Location", location)
        h.end_headers()
        try:
            h.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass  # a page torn down with its window while it was asking
