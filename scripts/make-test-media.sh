#!/usr/bin/env bash
# Test video clips for the stand-in's /zeyo-media/ route and the browser tests.
# Only the recipe is committed: the clips go to a cache outside the repository and are made again
# only when one is missing or this file changed (its hash is stamped beside them).
set -euo pipefail

script="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
out="${ZEYO_TEST_MEDIA:-${XDG_CACHE_HOME:-$HOME/.cache}/zeyo-test-media}"
out="${out%/}"
recipe="$(sha256sum "$script" | cut -c1-64)"

# Keep in step with the catalogue in localservice/src/media/clips.ts (a test compares them).
expected=(
  clip-120s.mp4 clip-120s.webm clip-6s.mp4 clip-0.5s.mp4
  hls-ts/index.m3u8 hls-ts/long-10h.m3u8 hls-fmp4/index.m3u8 hls-fmp4/init.mp4
  broken-truncated.mp4 broken-garbage.mp4
)

up_to_date() {
  [[ -f "$out/.recipe" && "$(cat "$out/.recipe")" == "$recipe" ]] || return 1
  local f
  for f in "${expected[@]}"; do [[ -s "$out/$f" ]] || return 1; done
}

up_to_date && exit 0
command -v ffmpeg >/dev/null || { echo "make-test-media: ffmpeg is missing; run bash scripts/setup.sh" >&2; exit 1; }

# The folder is replaced as a whole, so never take over one this script did not make.
if [[ -e "$out" && ! -f "$out/.recipe" ]] && [[ ! -d "$out" || -n "$(ls -A "$out")" ]]; then
  echo "make-test-media: $out exists and was not made by this script; choose another ZEYO_TEST_MEDIA" >&2
  exit 1
fi

mkdir -p "$(dirname "$out")"
# Test runs of several people may start this at once: one generates, the others wait for it.
exec 9>"$out.lock"
flock 9
up_to_date && exit 0

echo "make-test-media: generating test clips in $out"
tmp="$(mktemp -d "$out.new.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }

# A moving picture with the playing position burnt in (seeks can be checked on a screenshot) and a
# 440 Hz tone that beeps every second. Without a working drawtext, testsrc's own counter shows the time.
timecode="drawtext=font=monospace:text='%{pts\:hms}':x=(w-tw)/2:y=h-th-10:fontsize=26"
timecode+=":fontcolor=white:box=1:boxcolor=black@0.65:boxborderw=5"
if ff -f lavfi -i "testsrc2=size=64x36:duration=0.04,$timecode" -f null - 2>/dev/null; then
  picture() { echo "testsrc2=size=320x180:rate=25:duration=$1,$timecode"; }
else
  picture() { echo "testsrc=size=320x180:rate=25:duration=$1"; }
fi
tone() { echo "sine=frequency=440:beep_factor=4:sample_rate=48000:duration=$1"; }

# H.264/AAC with the index at the front, a key frame every 2 s (clean 4 s HLS segments, quick seeks).
mp4() {
  ff -f lavfi -i "$(picture "$1")" -f lavfi -i "$(tone "$1")" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 50 -keyint_min 50 -sc_threshold 0 \
    -b:v 150k -maxrate 200k -bufsize 400k -c:a aac -b:a 64k -ac 2 -movflags +faststart "$2"
}
mp4 120 clip-120s.mp4
mp4 6 clip-6s.mp4
mp4 0.5 clip-0.5s.mp4

ff -f lavfi -i "$(picture 120)" -f lavfi -i "$(tone 120)" \
  -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -row-mt 1 -b:v 150k -g 50 \
  -c:a libopus -b:a 48k clip-120s.webm

mkdir hls-ts hls-fmp4
ff -i clip-120s.mp4 -c copy -f hls -hls_time 4 -hls_playlist_type vod \
  -hls_segment_filename hls-ts/seg-%03d.ts hls-ts/index.m3u8
ff -i clip-120s.mp4 -c copy -f hls -hls_time 4 -hls_playlist_type vod \
  -hls_segment_type fmp4 -hls_fmp4_init_filename init.mp4 \
  -hls_segment_filename hls-fmp4/seg-%03d.m4s hls-fmp4/index.m3u8
# ffmpeg writes the init segment beside the working directory in some versions.
[[ -f init.mp4 ]] && mv init.mp4 hls-fmp4/init.mp4

# A ten-hour film for long-timeline cases: the same 120 s of segments 300 times over, each pass
# marked as a discontinuity because its timestamps start again. Written, not encoded.
awk -v loops=300 '
  /^#EXTINF:/ { n++; inf[n] = $0; getline; uri[n] = $0; next }
  /^#EXT-X-TARGETDURATION:/ { target = $0 }
  END {
    print "#EXTM3U"; print "#EXT-X-VERSION:3"; print target
    print "#EXT-X-MEDIA-SEQUENCE:0"; print "#EXT-X-PLAYLIST-TYPE:VOD"
    for (l = 0; l < loops; l++) {
      if (l > 0) print "#EXT-X-DISCONTINUITY"
      for (i = 1; i <= n; i++) { print inf[i]; print uri[i] }
    }
    print "#EXT-X-ENDLIST"
  }' hls-ts/index.m3u8 >hls-ts/long-10h.m3u8

# Two kinds of broken file: an MP4 cut off halfway through its media data, and bytes that are no
# video at all behind a video name.
size=$(stat -c %s clip-6s.mp4)
head -c $((size / 2)) clip-6s.mp4 >broken-truncated.mp4
head -c 65536 /dev/urandom >broken-garbage.mp4

echo "$recipe" >.recipe
cd /
rm -rf "$out"
mv "$tmp" "$out"
chmod 755 "$out"
trap - EXIT
