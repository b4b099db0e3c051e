#!/usr/bin/env python3
"""Wraps one PNG (at most 256 px square) into an .ico file: the icon format may carry PNG data as is."""
import struct
import sys

png_path, ico_path = sys.argv[1], sys.argv[2]
png = open(png_path, "rb").read()
if png[:8] != b"\x89PNG\r\n\x1a\n":
    sys.exit(f"{png_path} is not a PNG")
width, height = struct.unpack(">II", png[16:24])
if not (0 < width <= 256 and 0 < height <= 256):
    sys.exit(f"{png_path} is {width}x{height}; an icon is at most 256x256")
header = struct.pack("<HHH", 0, 1, 1)
entry = struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
with open(ico_path, "wb") as out:
    out.write(header + entry + png)
