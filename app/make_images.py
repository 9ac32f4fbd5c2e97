#!/usr/bin/env python3
"""Writes the program's pictures: the banner's background (a 24-bit BMP) and the icon."""
import struct
import sys
from pathlib import Path

BANNER_SIZE = (614, 110)


def lerp(a, b, t):
    return round(a + (b - a) * t)


def banner_pixel(x, y, width, height):
    # Deep blue on the left to light blue on the right, a touch lighter towards the top.
    t = x / (width - 1)
    lift = (height - 1 - y) / (height - 1) * 0.15
    r, g, b = lerp(0, 10, t), lerp(58, 116, t), lerp(140, 222, t)
    return (lerp(r, 255, lift), lerp(g, 255, lift), lerp(b, 255, lift))


def write_banner(path):
    width, height = BANNER_SIZE
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in reversed(range(height)):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b = banner_pixel(x, y, width, height)
            row += bytes((b, g, r))
        row += b"\0" * (stride - width * 3)
        rows.append(bytes(row))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    path.write_bytes(header + info + pixels)


def icon_pixel(x, y, size):
    # A rounded blue square with a white "D" stroke.
    inside = min(x, y, size - 1 - x, size - 1 - y) >= 1
    if not inside:
        return (0, 0, 0, 0)
    cx, cy = x - size * 0.42, y - size / 2
    ring = (cx * cx + cy * cy) ** 0.5
    stroke = (size * 0.25 <= ring <= size * 0.36 and x >= size * 0.42) or (
        size * 0.26 <= x <= size * 0.36 and size * 0.14 <= y <= size * 0.86)
    return (255, 255, 255, 255) if stroke else (10, 116, 222, 255)


def write_icon(path, size=32):
    xor = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = icon_pixel(x, y, size)
            xor += bytes((b, g, r, a))
    mask = b"\0" * (((size + 31) // 32) * 4 * size)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + bytes(xor) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), 22)
    path.write_bytes(directory + image)


if __name__ == "__main__":
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    write_banner(out / "banner.bmp")
    write_icon(out / "DovaniShopSetup.ico")
