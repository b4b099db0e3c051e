#!/usr/bin/env bash
# Builds the Release shell and packs it as a Debian package: build-release/zeyo-desktop_<version>_amd64.deb.
# Release builds compile no development overrides in: the environment cannot move the service origin, the
# update key or the site proxy. Prints the package's path as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
out=build-release
bash scripts/build-web.sh >/dev/null

if [[ ! -f $out/CMakeCache.txt ]]; then
  cmake -S . -B $out -G Ninja -DCMAKE_BUILD_TYPE=Release -DZEYO_BUILD_TESTS=OFF -DZEYO_DEV_OVERRIDES=OFF \
    ${ZEYO_UPDATE_PUBLIC_KEY:+-DZEYO_UPDATE_PUBLIC_KEY=$ZEYO_UPDATE_PUBLIC_KEY} >/dev/null
fi
cmake --build $out -j2 --target zeyo-desktop
binary=$out/zeyo-desktop
# A package must never honour the test switches; their names are compiled out with them.
if grep -qa 'ZEYO_DEV_' "$binary"; then
  echo "package-deb: $binary reads development overrides; configure it with -DZEYO_DEV_OVERRIDES=OFF" >&2
  exit 1
fi

version=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["version"])' config/version.json)
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg=$stage/root
install -Dm755 "$binary" "$pkg/usr/bin/zeyo-desktop"
strip --strip-unneeded "$pkg/usr/bin/zeyo-desktop"

# The link handler and the menu entry. The program's path has no blanks, so Exec needs no quoting.
install -d "$pkg/usr/share/applications"
cat >"$pkg/usr/share/applications/ru.tarnwell.zeyo.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Version=1.5
Name=Кинолад
GenericName=Совместный просмотр
Comment=Смотреть видео вместе с друзьями
Exec=/usr/bin/zeyo-desktop %u
Icon=ru.tarnwell.zeyo
Terminal=false
Categories=AudioVideo;Video;Network;
MimeType=x-scheme-handler/zeyo;
StartupWMClass=ru.tarnwell.zeyo
ENTRY

# Each size drawn from the drawing itself, so small icons stay sharp.
for size in 48 128 256; do
  install -d "$pkg/usr/share/icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w $size -h $size web/public/zeyo-icon.svg -o "$pkg/usr/share/icons/hicolor/${size}x${size}/apps/ru.tarnwell.zeyo.png"
done
install -Dm644 web/public/zeyo-icon.svg "$pkg/usr/share/icons/hicolor/scalable/apps/ru.tarnwell.zeyo.svg"

# Depends from the libraries the program links, as Debian's own packages compute it.
mkdir -p "$stage/debian"
printf 'Source: zeyo-desktop\n\nPackage: zeyo-desktop\nArchitecture: any\n' >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O "root/usr/bin/zeyo-desktop" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n $depends ]] || { echo "package-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# Not linked, but needed: H.264/AAC in the web view, and colour emoji in chat and reactions.
depends="$depends, gstreamer1.0-libav, fonts-noto-color-emoji"

size=$(du -sk --exclude=DEBIAN "$pkg" | cut -f1)
install -d "$pkg/DEBIAN"
cat >"$pkg/DEBIAN/control" <<CONTROL
Package: zeyo-desktop
Version: $version
Architecture: $arch
Maintainer: Кинолад <support@zeyo.ru>
Installed-Size: $size
Depends: $depends
Section: video
Priority: optional
Homepage: https://zeyo.ru
Description: Zeyo — watch videos together with friends
 The Кинолад desktop client: rooms that play one video in step for everyone,
 with chat, reactions, polls and voice beside it.
CONTROL

deb="$root/$out/zeyo-desktop_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
echo "$deb"
