#!/usr/bin/env python3
"""Draws the icons of the configuration and about windows as resource parts.

Each icon holds five 32-bit images (128, 96, 64, 48 and 32 pixels square) with an alpha
channel, drawn with 4 x 4 supersampling. Every image is written as its own RT_ICON part
(NAME-SIZE.dib) and the icon's directory as an RT_GROUP_ICON part (NAME.grp) naming the
images by resource id. The .rc files bind these with ids of our own: with plain ICON
statements every .rc file would number its images from 1 and the linker would reject the
duplicates. Run from anywhere; the files land beside this script:
    python3 app/resources/make_icons.py
"""
import math
import os
import struct

SIZES = (128, 96, 64, 48, 32)
SAMPLES = 4


def rounded_square(x, y, inset, radius):
    """True inside a square of the unit tile inset on every side, corners rounded."""
    lo, hi = inset, 1.0 - inset
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def gear(x, y, outer, root, hole, teeth):
    """True on the body of a gear centred on the tile."""
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy)
    if r <= hole or r > outer:
        return False
    if r <= root:
        return True
    # Teeth narrow towards their tips.
    pitch = 2 * math.pi / teeth
    phase = (math.atan2(dy, dx) + pitch / 2) % pitch - pitch / 2
    t = (r - root) / (outer - root)
    half_width = pitch * (0.27 - 0.09 * t)
    return abs(phase) <= half_width


def gear_tile(x, y):
    """A grey gear on a light-grey tile; (r, g, b, a) with 0..255."""
    if gear(x, y, outer=0.43, root=0.33, hole=0.13, teeth=8):
        return (96, 96, 96, 255)
    if rounded_square(x, y, 0.02, 0.16):
        if rounded_square(x, y, 0.05, 0.13):
            return (222, 222, 222, 255)
        return (170, 170, 170, 255)
    return (0, 0, 0, 0)


def information_sign(x, y):
    """A white lower-case i in a black disc on a transparent ground."""
    dx, dy = x - 0.5, y - 0.5
    if dx * dx + dy * dy > 0.47 ** 2:
        return (0, 0, 0, 0)
    dot = (x - 0.5) ** 2 + (y - 0.28) ** 2 <= 0.075 ** 2
    stem = 0.445 <= x <= 0.555 and 0.41 <= y <= 0.76
    top_serif = 0.385 <= x <= 0.555 and 0.41 <= y <= 0.46
    foot = 0.385 <= x <= 0.615 and 0.71 <= y <= 0.76
    if dot or stem or top_serif or foot:
        return (255, 255, 255, 255)
    return (0, 0, 0, 255)


def render(shade, size):
    """Rows top to bottom of (b, g, r, a) tuples, colours averaged by their alpha."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cr, cg, cb, ca = shade((px + (sx + 0.5) / SAMPLES) / size,
                                           (py + (sy + 0.5) / SAMPLES) / size)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(b / a), round(g / a), round(r / a),
                            round(a / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def dib(rows):
    """One icon image: header, bottom-up BGRA pixels, then the 1-bit AND mask."""
    size = len(rows)
    pixels = b"".join(bytes(p) for row in reversed(rows) for p in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for px, p in enumerate(row):
            if p[3] == 0:
                line[px // 8] |= 0x80 >> (px % 8)
        mask += line
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + bytes(mask)


def write_icon(folder, name, shade, first_image_id):
    """NAME.grp and NAME-SIZE.dib; the images take ids from first_image_id on."""
    directory = bytearray(struct.pack("<HHH", 0, 1, len(SIZES)))
    for n, size in enumerate(SIZES):
        image = dib(render(shade, size))
        with open(os.path.join(folder, "%s-%d.dib" % (name, size)), "wb") as f:
            f.write(image)
        directory += struct.pack("<BBBBHHIH", size, size, 0, 0, 1, 32, len(image),
                                 first_image_id + n)
    with open(os.path.join(folder, name + ".grp"), "wb") as f:
        f.write(directory)


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    # Image ids as in app/config_window.rc and app/about_window.rc.
    write_icon(here, "config_window", gear_tile, 210)
    write_icon(here, "about_window", information_sign, 220)
