#!/usr/bin/env python3
"""Draws Sealdesk's mode icons and its tree/list image strip.

Run once by hand when the artwork changes; the generated files are kept in the repository.
    python3 tools/make_sealdesk_art.py sealdesk/res
Icons: encrypt.ico (closed padlock, mode /C), decrypt.ico (open padlock, mode /D),
selfdecrypt.ico (padlock on a program window, mode /E). images.bmp: sixteen 17x16 images
side by side, 24-bit, white is the mask colour.
"""
import struct
import sys
from pathlib import Path

from make_icons import canvas, disc, fill, ico

WHITE = (255, 255, 255, 255)


def lock(img, s, x, y, shackle_open, body_rgb):
    """A padlock with its body's top left corner at (x, y) in 32-pixel units."""
    dark = (60, 60, 70, 255)
    sx = x + (4 if shackle_open else 0)
    disc(img, (sx + 7) * s, (y - 1) * s, 6 * s, 3.6 * s, dark)
    fill(img, int(x * s), int(y * s), int((x + 16) * s), int((y + 13) * s), dark)
    fill(img, int((x + 1) * s), int((y + 1) * s), int((x + 15) * s), int((y + 12) * s), body_rgb)
    fill(img, int((x + 7) * s), int((y + 4) * s), int((x + 9) * s) + 1, int((y + 9) * s), dark)


def encrypt_icon(size):
    s = size / 32
    img = canvas(size)
    fill(img, int(3 * s), int(2 * s), int(21 * s), int(29 * s), (30, 90, 60, 255))
    fill(img, int(4 * s), int(3 * s), int(20 * s), int(28 * s), (232, 246, 236, 255))
    lock(img, s, 13, 17, False, (40, 150, 80, 255))
    return img


def decrypt_icon(size):
    s = size / 32
    img = canvas(size)
    fill(img, int(3 * s), int(2 * s), int(21 * s), int(29 * s), (150, 70, 20, 255))
    fill(img, int(4 * s), int(3 * s), int(20 * s), int(28 * s), (252, 240, 226, 255))
    lock(img, s, 13, 17, True, (230, 120, 40, 255))
    return img


def selfdecrypt_icon(size):
    s = size / 32
    img = canvas(size)
    fill(img, int(1 * s), int(3 * s), int(27 * s), int(24 * s), (40, 50, 120, 255))
    fill(img, int(2 * s), int(7 * s), int(26 * s), int(23 * s), (236, 238, 250, 255))
    fill(img, int(2 * s), int(4 * s), int(26 * s), int(6 * s), (110, 130, 220, 255))
    lock(img, s, 14, 18, False, (120, 90, 200, 255))
    return img


def strip_images():
    """Sixteen 17x16 images: drives, folders, files, network (colours on white)."""
    images = []

    def new():
        return [[WHITE] * 17 for _ in range(16)]

    def box(img, x0, y0, x1, y1, rgba):
        for y in range(y0, y1):
            for x in range(x0, x1):
                img[y][x] = rgba

    palette = [(40, 110, 200), (200, 150, 30), (60, 160, 80), (180, 60, 60),
               (120, 80, 170), (30, 150, 160), (150, 150, 150), (200, 100, 30)]
    for index in range(16):
        img = new()
        r, g, b = palette[index % len(palette)]
        colour, dark = (r, g, b, 255), (r // 2, g // 2, b // 2, 255)
        if index < 4:      # drives: a flat box with a light
            box(img, 1, 5, 16, 12, dark)
            box(img, 2, 6, 15, 11, colour)
            box(img, 12, 8, 14, 10, (40, 220, 40, 255))
        elif index < 8:    # folders, closed and open
            box(img, 1, 3, 7, 5, dark)
            box(img, 1, 5, 16, 14, dark)
            box(img, 2, 6, 15, 13, colour)
            if index % 2:
                box(img, 4, 8, 16, 13, (250, 220, 120, 255))
        elif index < 14:   # files: a sheet with a folded corner and lines
            box(img, 3, 1, 14, 15, dark)
            box(img, 4, 2, 13, 14, (250, 250, 245, 255))
            for row in range(5, 13, 2):
                box(img, 5, row, 12, row + 1, colour)
        else:              # network: two linked screens
            box(img, 1, 2, 8, 8, dark)
            box(img, 9, 8, 16, 14, dark)
            box(img, 2, 3, 7, 7, colour)
            box(img, 10, 9, 15, 13, colour)
            box(img, 7, 8, 10, 9, (0, 0, 0, 255))
        images.append(img)
    return images


def bmp(images):
    width, height = 17 * len(images), 16
    row_bytes = (width * 3 + 3) // 4 * 4
    rows = []
    for y in reversed(range(height)):
        row = b"".join(struct.pack("BBB", b, g, r) for img in images for (r, g, b, _a) in img[y])
        rows.append(row + bytes(row_bytes - len(row)))
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return header + info + pixels


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "sealdesk/res")
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "encrypt.ico").write_bytes(ico([encrypt_icon(32), encrypt_icon(16)]))
    (folder / "decrypt.ico").write_bytes(ico([decrypt_icon(32), decrypt_icon(16)]))
    (folder / "selfdecrypt.ico").write_bytes(ico([selfdecrypt_icon(32), selfdecrypt_icon(16)]))
    (folder / "images.bmp").write_bytes(bmp(strip_images()))


if __name__ == "__main__":
    main()
