#!/usr/bin/env python3
"""Draws Sealdesk's mode icons and its tree/list image strip.

Run once by hand when the artwork changes; the generated files are kept in the repository.
    python3 tools/make_sealdesk_art.py sealdesk/res
Icons: encrypt.ico (closed padlock, mode /C), decrypt.ico (open padlock, mode /D),
selfdecrypt.ico (padlock on a program window, mode /E), progress.ico (the key of the
progress dialog, as Unsealer's). images.bmp: sixteen 17x16 images
side by side, 24-bit, white is the mask colour.
"""
import struct
import sys
from pathlib import Path

from make_icons import canvas, disc, fill, ico, key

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
    """Sixteen 17x16 images on white, in the order of their indices: 0 an open
    folder (a selected tree folder), 1 a folder, 2-6 drives by type (removable,
    fixed, remote, CD-ROM, RAM disk), 7 the network, 8 a domain, 9 a server,
    10 a share, 11 a plain file, 12 a self-decrypting program, 13 a network
    provider, 14 a top-level network entry, 15 a sealed file."""

    def new():
        return [[WHITE] * 17 for _ in range(16)]

    def box(img, x0, y0, x1, y1, rgba):
        for y in range(y0, y1):
            for x in range(x0, x1):
                img[y][x] = rgba

    black, grey, light = (0, 0, 0, 255), (110, 110, 110, 255), (235, 235, 235, 255)
    yellow, dark_yellow = (250, 210, 90, 255), (150, 110, 20, 255)
    green = (40, 200, 40, 255)

    def folder(img, open_=False):
        box(img, 1, 3, 7, 5, dark_yellow)
        box(img, 1, 4, 16, 14, dark_yellow)
        box(img, 2, 5, 15, 13, yellow)
        if open_:
            box(img, 4, 8, 17, 14, dark_yellow)
            box(img, 5, 9, 16, 13, (255, 240, 170, 255))

    def drive(img, body, mark):
        box(img, 1, 5, 16, 12, grey)
        box(img, 2, 6, 15, 11, body)
        box(img, 12, 8, 14, 10, mark)

    def screen(img, x, y, rgba):
        box(img, x, y, x + 7, y + 6, black)
        box(img, x + 1, y + 1, x + 6, y + 5, rgba)
        box(img, x + 2, y + 6, x + 5, y + 7, black)

    def globe(img, rgba):
        for y in range(16):
            for x in range(17):
                if (x - 8) ** 2 + (y - 8) ** 2 <= 42:
                    img[y][x] = rgba
        for x in range(2, 15):
            img[8][x] = black
        for y in range(2, 15):
            img[y][8] = black

    def sheet(img, line_rgba):
        box(img, 3, 1, 14, 15, grey)
        box(img, 4, 2, 13, 14, (252, 252, 248, 255))
        for row in range(4, 13, 2):
            box(img, 5, row, 12, row + 1, line_rgba)

    def padlock(img, x, y, rgba):
        box(img, x + 1, y, x + 5, y + 1, black)
        box(img, x + 1, y, x + 2, y + 3, black)
        box(img, x + 4, y, x + 5, y + 3, black)
        box(img, x, y + 3, x + 6, y + 8, black)
        box(img, x + 1, y + 4, x + 5, y + 7, rgba)

    def open_folder(img):
        folder(img, open_=True)

    def removable(img):
        drive(img, (200, 200, 210, 255), (60, 60, 60, 255))
        box(img, 4, 7, 10, 8, black)

    def fixed(img):
        drive(img, (180, 180, 190, 255), green)

    def remote(img):
        drive(img, (180, 180, 190, 255), green)
        box(img, 7, 12, 9, 15, black)
        box(img, 3, 14, 14, 15, black)

    def cdrom(img):
        for y in range(16):
            for x in range(17):
                d = (x - 8) ** 2 + (y - 8) ** 2
                if 4 < d <= 49:
                    img[y][x] = (150, 190, 230, 255) if d > 30 else (200, 220, 245, 255)
                elif d <= 4 and d > 0:
                    img[y][x] = grey

    def ramdisk(img):
        box(img, 1, 5, 16, 11, (30, 110, 60, 255))
        for x in range(2, 16, 2):
            box(img, x, 11, x + 1, 13, (200, 170, 40, 255))
        box(img, 3, 6, 7, 9, black)
        box(img, 9, 6, 13, 9, black)

    def network(img):
        screen(img, 1, 1, (90, 150, 230, 255))
        screen(img, 9, 8, (90, 150, 230, 255))
        box(img, 5, 9, 10, 10, black)

    def domain(img):
        globe(img, (90, 170, 110, 255))

    def server(img):
        box(img, 4, 1, 13, 15, black)
        box(img, 5, 2, 12, 14, (200, 200, 210, 255))
        for row in (4, 7, 10):
            box(img, 6, row, 11, row + 1, grey)
        box(img, 10, 12, 11, 13, green)

    def share(img):
        folder(img)
        box(img, 7, 13, 9, 16, black)
        box(img, 3, 15, 14, 16, black)

    def plain_file(img):
        sheet(img, (150, 150, 150, 255))

    def program(img):
        box(img, 1, 2, 15, 14, (40, 50, 120, 255))
        box(img, 2, 5, 14, 13, (236, 238, 250, 255))
        box(img, 2, 3, 14, 4, (110, 130, 220, 255))
        padlock(img, 10, 7, (120, 90, 200, 255))

    def provider(img):
        globe(img, (200, 150, 60, 255))

    def network_top(img):
        globe(img, (90, 150, 230, 255))

    def sealed_file(img):
        sheet(img, (120, 180, 140, 255))
        padlock(img, 9, 7, (40, 150, 80, 255))

    drawings = [open_folder, folder, removable, fixed, remote, cdrom, ramdisk, network,
                domain, server, share, plain_file, program, provider, network_top, sealed_file]
    images = []
    for draw in drawings:
        img = new()
        draw(img)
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
    (folder / "progress.ico").write_bytes(ico([key(32), key(16)]))
    (folder / "images.bmp").write_bytes(bmp(strip_images()))


if __name__ == "__main__":
    main()
