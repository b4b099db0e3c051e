"""The real shell plays the room's kinds of video: WebM, and MP4 (H.264/AAC), which needs the GStreamer
libav plugins, both as the page's own video element and through the service's player page in a frame, and
in a room it has joined."""

import os
import unittest
import urllib.parse

from shell_driver import Shell, StandIn, wait_until
from room_helpers import PRESS_PLAY, embed_playing, media_folder
from sign_in import call, private_keyring, sign_in_as

# A video element of the app page, playing a clip of the stand-in; resolves when it has played past 1 s.
# The waits are generous: a fresh profile scans the GStreamer plugins on its first video.
PLAY_DIRECT = """
const video = document.createElement('video');
video.controls = true;
video.playsInline = true;
video.preload = 'auto';
video.style.cssText = 'position:fixed;left:0;top:0;width:320px;height:180px;z-index:99999';
document.body.append(video);
const errors = [];
video.addEventListener('error', () => errors.push(video.error && video.error.code));
video.src = arguments[0];
await video.play();
const start = Date.now();
while (!(video.currentTime > 1 && !video.paused) && Date.now() - start < 40000 && errors.length === 0) {
  await new Promise((r) => setTimeout(r, 100));
}
const seen = {t: video.currentTime, paused: video.paused, duration: video.duration, errors,
  readyState: video.readyState, networkState: video.networkState};
video.remove();
return seen;
"""

# The service's player page framed by the app page, driven by the player protocol: play once it is
# ready, then wait for a state report past 1 s.
PLAY_FRAMED = """
const [address, origin] = arguments;
const frame = document.createElement('iframe');
frame.allow = 'autoplay; encrypted-media; fullscreen; picture-in-picture';
frame.style.cssText = 'position:fixed;left:0;top:200px;width:320px;height:180px;z-index:99999';
const heard = [];
const done = new Promise((resolve) => {
  window.addEventListener('message', (msg) => {
    if (msg.source !== frame.contentWindow || msg.origin !== origin) return;
    const e = msg.data && msg.data.__zeyoEmbed;
    if (!e) return;
    heard.push(e.event + ':' + e.origin);
    if (e.event === 'bridge_ready') frame.contentWindow.postMessage({__zeyoCmd: {cmd: 'play'}}, origin);
    if (e.event === 'provider_error' || e.event === 'bridge_error') resolve({failed: e.detail});
    if (e.type === 'state' && e.playing && e.t > 1) resolve({t: e.t, duration: e.duration});
  });
  setTimeout(() => resolve({timedOut: true}), 40000);
});
frame.src = address;
document.body.append(frame);
const seen = await done;
frame.remove();
return {...seen, heard: heard.filter((n, i) => heard.indexOf(n) === i)};
"""


class RoomMedia(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.environ["ZEYO_TEST_MEDIA"] = media_folder()
        cls.service = StandIn()
        cls.shell = Shell()
        cls.shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = cls.service.origin
        cls.shell.start()
        # Page scripts here wait for playback, which outlasts the driver's default 30 s on a busy machine.
        cls.shell._request("POST", f"/session/{cls.shell.session}/timeouts", {"script": 90000})
        cls.shell.wait_for("document.readyState === 'complete'")
        # The scripts below put players on the page directly; the room's player area asks for the drawing
        # videos need before it mounts one, so they do the same.
        cls.shell.wait_for("!!window.__ZEYO_BRIDGE__", 30)
        cls.shell.invoke("prepare_video_drawing")

    @classmethod
    def tearDownClass(cls):
        cls.shell.close()
        cls.service.close()

    def test_the_page_video_element_plays_webm_and_mp4(self):
        for clip in ["clip-120s.webm", "clip-120s.mp4"]:
            with self.subTest(clip=clip):
                seen = self.shell.js_async(PLAY_DIRECT, f"{self.service.origin}/zeyo-media/{clip}", timeout=100)
                self.assertEqual(seen["errors"], [], clip)
                self.assertGreater(seen["t"], 1, seen)
                self.assertFalse(seen["paused"], clip)
                self.assertAlmostEqual(seen["duration"], 120, delta=1)

    def test_videos_play_through_the_pipeline_without_on_disk_buffering_stalls(self):
        # The legacy pipeline can stay paused "for buffering" after a file has fully downloaded; about one
        # first video in four stalled that way on a busy machine before the shell chose the newer one.
        envs = self.shell.web_process_envs()
        self.assertTrue(envs, "a web process runs the page")
        for env in envs:
            self.assertTrue(b"WEBKIT_GST_USE_PLAYBIN3=1" in env, "a web process runs without WEBKIT_GST_USE_PLAYBIN3=1")

    def test_the_player_page_plays_in_a_frame_of_the_app(self):
        for extension in ["webm", "mp4"]:
            with self.subTest(clip=extension):
                provider, src = embed_playing(extension)
                address = (f"{self.service.origin}/zeyo-embed/player.html?provider={provider}"
                           f"&src={urllib.parse.quote(src, safe='')}")
                seen = self.shell.js_async(PLAY_FRAMED, address, self.service.origin, timeout=100)
                self.assertNotIn("timedOut", seen, seen)
                self.assertNotIn("failed", seen, seen)
                self.assertGreater(seen["t"], 1)
                # A state report may overtake the play event; both come only after readiness.
                self.assertEqual(seen["heard"][0], "bridge_ready:auto", seen)
                self.assertIn("play:remote", seen["heard"], seen)


# The room's own video element once it has played past 1 s, or what it looked like when time ran out.
ROOM_VIDEO = """
const start = Date.now();
let video = null;
while (Date.now() - start < 60000) {
  video = document.querySelector('.room-screen video');
  if (video && video.currentSrc.endsWith(arguments[0]) && video.currentTime > 1 && !video.paused) break;
  await new Promise((r) => setTimeout(r, 200));
}
const stage = document.querySelector('.room-screen__stage');
return video && {src: video.currentSrc, t: video.currentTime, paused: video.paused, duration: video.duration,
  error: video.error && video.error.code, stage: stage && stage.innerText};
"""



class RoomInShell(unittest.TestCase):
    """Signed in, the shell joins a room through an invitation link and its room screen plays the room's video:
    first a WebM clip, then, when the host switches the room to it, the MP4 one."""

    def test_a_joined_room_plays_webm_then_mp4(self):
        os.environ["ZEYO_TEST_MEDIA"] = media_folder()
        service = StandIn()
        self.addCleanup(service.close)
        shell = Shell()
        shell.env["ZEYO_DEV_SERVICE_ORIGIN"] = service.origin
        _, bus_pid = private_keyring(shell)
        self.addCleanup(os.kill, bus_pid, 15)
        room = {"code": "SHELL1", "name": "Кино в оболочке", "host_id": "demo-anya"}
        control = lambda body: call(service.origin, "/zeyo-api/__test/rooms", body, secret=service.secret)
        control({**room, "video": {"source_value": "/zeyo-media/clip-120s.webm", "title": "WebM"}})
        session = sign_in_as(service.origin, "demo-anya")
        with shell:
            shell._request("POST", f"/session/{shell.session}/timeouts", {"script": 90000})
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && document.body.innerText.includes('Войти с Яндекс ID')", 30)
            # What a finished sign-in leaves in the keyring; the page reads it on its next start.
            shell.invoke("secure_set", {"key": "auth_token", "value": session["access_token"]})
            shell.js("location.reload()")
            shell.wait_for("!!window.__ZEYO_BRIDGE__ && !document.body.innerText.includes('Войти с Яндекс ID')", 30)

            code, _, output = shell.second_copy("zeyo://join?code=shell1")
            self.assertEqual(code, 0, output)
            shell.wait_for("!!document.querySelector('.room-screen video')", 40)
            for clip in ["clip-120s.webm", "clip-120s.mp4"]:
                with self.subTest(clip=clip):
                    if clip.endswith(".mp4"):
                        control({**room, "video": {"source_value": f"/zeyo-media/{clip}", "title": "MP4"}})
                        shell.wait_for(f"document.querySelector('.room-screen video')?.currentSrc.endsWith('{clip}')",
                                       40)
                    self.assertTrue(wait_play(shell), "the room's play button")
                    seen = shell.js_async(ROOM_VIDEO, clip, timeout=100)
                    self.assertIsNotNone(seen, clip)
                    self.assertIsNone(seen["error"], seen)
                    self.assertTrue(seen["src"].endswith(clip), seen)
                    self.assertGreater(seen["t"], 1, seen)
                    self.assertFalse(seen["paused"], seen)
                    self.assertAlmostEqual(seen["duration"], 120, delta=1)


def wait_play(shell):
    """Presses the player bar's "Играть" once it is there (the player reports ready first)."""
    return wait_until(lambda: shell.js(PRESS_PLAY), 40, what="the player bar offers Играть")


if __name__ == "__main__":
    unittest.main()
