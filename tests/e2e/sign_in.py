"""Signing in against the stand-in: from the page through the stand-in browser and the identity page, or
over HTTP alone; and a keyring of each shell's own, so no test sees another's token."""

import base64
import hashlib
import html
import json
import os
import re
import subprocess
import urllib.parse
import urllib.request

from shell_driver import ELEMENT, opened, wait_until


def private_keyring(shell):
    """A session bus with an unlocked keyring of its own for this shell, so no other test sees its token."""
    # A daemon of its own with its own files: not the outer keyring's control socket, nor the keyring files
    # of the data folder that every test of the run shares.
    outer = ("GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK")
    env = {k: v for k, v in os.environ.items() if k not in outer}
    env.update(HOME=shell.home, XDG_RUNTIME_DIR=shell.env["XDG_RUNTIME_DIR"], XDG_DATA_HOME=shell.env["XDG_DATA_HOME"])
    out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"], env=env,
                         stdout=subprocess.PIPE, check=True, timeout=10).stdout.decode().split()
    env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
    subprocess.run(["gnome-keyring-daemon", "--unlock", "--components=secrets"], input=b"pw", env=env,
                   stdout=subprocess.DEVNULL, check=True, timeout=10)
    shell.env["DBUS_SESSION_BUS_ADDRESS"] = out[0]
    return env, int(out[1])


def keyring_token(env):
    """What another program finds in the keyring for the interface's token."""
    out = subprocess.run(["secret-tool", "lookup", "application", "ru.tarnwell.zeyo", "key", "auth_token"], env=env,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    return out.stdout.decode() if out.returncode == 0 else None


def start_sign_in_from_page(shell, log, origin):
    """Ticks both consents, presses "Войти с Яндекс ID" and answers the identity page the system browser got."""
    shell.js("document.querySelectorAll('input[type=checkbox], [role=checkbox]')"
             ".forEach((c) => { if (!(c.checked || c.getAttribute('aria-checked') === 'true')) c.click(); })")
    shell.wait_for("[...document.querySelectorAll('button')]"
                   ".some((b) => b.textContent.includes('Войти с Яндекс ID') && !b.disabled)")
    button = shell._request("POST", f"/session/{shell.session}/element",
                            {"using": "xpath", "value": "//button[contains(., 'Войти с Яндекс ID')]"})[ELEMENT]
    shell._request("POST", f"/session/{shell.session}/element/{button}/click", {})
    if not wait_until(lambda: any(u.startswith(origin) for u in opened(log)), 15):
        raise AssertionError(f"the identity page was not opened: {opened(log)}")
    return next(u for u in opened(log) if u.startswith(origin))


def choose_demo_account(identity_url, name):
    """Acts as the user's browser on the identity page: presses "Войти как {name}"."""
    with urllib.request.urlopen(identity_url, timeout=10) as page:
        body = page.read().decode()
    form = next(f for f in re.findall(r"<form[^>]*>.*?</form>", body, re.S) if f"Войти как {name}<" in f)
    action = html.unescape(re.search(r'action="([^"]+)"', form).group(1))
    fields = {html.unescape(k): html.unescape(v)
              for k, v in re.findall(r'<input type="hidden" name="([^"]+)" value="([^"]*)"', form)}
    request = urllib.request.Request(urllib.parse.urljoin(identity_url, action),
                                     data=urllib.parse.urlencode(fields).encode(), method="POST")
    with urllib.request.urlopen(request, timeout=10) as done:
        finished = done.read().decode()
    return html.unescape(re.search(r'href="(zeyo://auth\?ticket=[^"]+)"', finished).group(1))


def call(origin, path, body=None, *, form=False, token=None, secret=None, method=None):
    """One request to the stand-in; answers the decoded JSON, or the text when it is not JSON."""
    headers = {}
    data = None
    if form:
        data = urllib.parse.urlencode(body).encode()
        headers["Content-Type"] = "application/x-www-form-urlencoded"
    elif body is not None:
        data = json.dumps(body).encode()
        headers["Content-Type"] = "application/json"
    if token:
        headers["Authorization"] = "Bearer " + token
    if secret:
        headers["x-zeyo-test-secret"] = secret
    request = urllib.request.Request(origin + path, data=data, headers=headers, method=method)
    with urllib.request.urlopen(request, timeout=20) as answer:
        text = answer.read().decode()
    try:
        return json.loads(text)
    except ValueError:
        return text


def sign_in_as(origin, user_id):
    """The desktop sign-in done over HTTP (start, the identity page's choice, redeem): a session."""
    verifier = base64.urlsafe_b64encode(os.urandom(48)).rstrip(b"=").decode()
    challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
    start = call(origin, "/zeyo-api/auth/oauth/yandex/start", {"app_challenge": challenge})
    flow = urllib.parse.parse_qs(urllib.parse.urlparse(start["url"]).query)["flow"][0]
    page = call(origin, "/zeyo-auth/local/choose", {"flow": flow, "user_id": user_id}, form=True)
    ticket = urllib.parse.unquote(re.search(r'href="zeyo://auth\?ticket=([^"&]+)"', page).group(1))
    return call(origin, "/zeyo-api/auth/oauth/redeem",
                {"ticket": ticket, "app_verifier": verifier, "dissemination_consent": True})
