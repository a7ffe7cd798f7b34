#!/usr/bin/env python3
"""Draws the programs' icons (32x32 and 16x16) and writes them as .ico files.

Each drawing has a handful of colours and fully transparent or opaque pixels,
so it is stored with a 16-colour palette and a transparency mask: the same
pixels as 32-bit colour in a fifth of the bytes (every self-decrypting file
carries Unsealer's icons).

Run once by hand when the artwork changes; the .ico files are kept in the repository.
    python3 tools/make_icons.py unsealer/res
"""
import struct
import sys
from pathlib import Path


def canvas(size):
    return [[(0, 0, 0, 0)] * size for _ in range(size)]


def fill(img, x0, y0, x1, y1, rgba):
    for y in range(max(0, y0), min(len(img), y1)):
        for x in range(max(0, x0), min(len(img), x1)):
            img[y][x] = rgba


def disc(img, cx, cy, r_out, r_in, rgba):
    for y in range(len(img)):
        for x in range(len(img)):
            d = (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2
            if r_in ** 2 <= d <= r_out ** 2:
                img[y][x] = rgba


def padlock(size):
    """Icon 128: a golden padlock over a blue sheet of paper."""
    s = size / 32
    img = canvas(size)
    paper, edge = (236, 242, 250, 255), (40, 80, 150, 255)
    fill(img, int(4 * s), int(1 * s), int(24 * s), int(31 * s), edge)
    fill(img, int(5 * s), int(2 * s), int(23 * s), int(30 * s), paper)
    for row in range(4, 14, 3):
        fill(img, int(8 * s), int(row * s), int(20 * s), int(row * s) + 1, (150, 170, 200, 255))
    disc(img, 20 * s, 17 * s, 7 * s, 4.3 * s, (90, 90, 100, 255))
    fill(img, int(11 * s), int(17 * s), int(30 * s), int(31 * s), (120, 80, 10, 255))
    fill(img, int(12 * s), int(18 * s), int(29 * s), int(30 * s), (236, 184, 40, 255))
    disc(img, 20.5 * s, 22.5 * s, 2 * s, 0, (70, 50, 10, 255))
    fill(img, int(20 * s), int(23 * s), int(21 * s) + 1, int(27 * s), (70, 50, 10, 255))
    return img


def key(size):
    """Icon 137: a brass key."""
    s = size / 32
    img = canvas(size)
    brass, dark = (222, 170, 40, 255), (110, 70, 10, 255)
    disc(img, 10 * s, 11 * s, 8 * s, 0, dark)
    disc(img, 10 * s, 11 * s, 7 * s, 3 * s, brass)
    for i in range(int(14 * s), int(29 * s)):
        fill(img, i, i - int(1 * s), i + max(1, int(3 * s)), i + max(1, int(3 * s)) - int(1 * s), brass)
    fill(img, int(21 * s), int(25 * s), int(24 * s), int(29 * s), brass)
    fill(img, int(25 * s), int(28 * s), int(28 * s), int(31 * s), brass)
    return img


def dib(img):
    """A 4-bit DIB: palette index 0 (black) under the mask's transparent pixels."""
    size = len(img)
    opaque = sorted({pixel[:3] for row in img for pixel in row if pixel[3] == 255})
    if len(opaque) > 15 or any(pixel[3] not in (0, 255) for row in img for pixel in row):
        sys.exit("make_icons.py: a drawing needs at most 15 colours and no partial transparency")
    palette = [(0, 0, 0)] + opaque
    index = {rgb: i for i, rgb in enumerate(palette)}
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for (r, g, b) in palette + [(0, 0, 0)] * (16 - len(palette)))
    row_bytes = ((size * 4 + 31) // 32) * 4
    mask_row_bytes = ((size + 31) // 32) * 4
    pixels = mask = b""
    for row in reversed(img):
        nibbles = [index[pixel[:3]] if pixel[3] == 255 else 0 for pixel in row]
        packed = bytes((nibbles[x] << 4) | nibbles[x + 1] for x in range(0, size, 2))
        pixels += packed.ljust(row_bytes, b"\0")
        bits = 0
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits |= 1 << (mask_row_bytes * 8 - 1 - x)
        mask += bits.to_bytes(mask_row_bytes, "big")
    return header + colours + pixels + mask


def ico(images):
    blobs = [dib(img) for img in images]
    out = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    for img, blob in zip(images, blobs):
        out += struct.pack("<BBBBHHII", len(img), len(img), 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "unsealer/res")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "app.ico").write_bytes(ico([padlock(32), padlock(16)]))
    (folder / "key.ico").write_bytes(ico([key(32), key(16)]))


if __name__ == "__main__":
    main()
