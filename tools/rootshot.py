#!/usr/bin/env python3
"""Writes the X screen as a PPM image to standard output: rootshot.py [DISPLAY]

One GetImage of the root window: the pixels as the screen shows them. Not
xwd -root: with Wine's windows on the screen (each with a colormap of its
own, which xwd reads window by window) it showed a window lying wholly inside
another one, a message box over its dialog, as a black rectangle, while
Xvfb's framebuffer and a plain GetImage of the root showed it drawn."""
import ctypes
import ctypes.util
import os
import sys


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


ALL_PLANES = ctypes.c_ulong(-1 & 0xFFFFFFFFFFFFFFFF)
Z_PIXMAP = 2


def channel(pixel, mask):
    shift = (mask & -mask).bit_length() - 1
    value = (pixel & mask) >> shift
    width = (mask >> shift).bit_length()
    return value * 255 // ((1 << width) - 1)


def main():
    name = sys.argv[1] if len(sys.argv) > 1 else os.environ.get("DISPLAY", "")
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x11.XRootWindow.restype = ctypes.c_ulong
    x11.XRootWindow.argtypes = [ctypes.c_void_p, ctypes.c_int]
    for f in ("XDisplayWidth", "XDisplayHeight"):
        getattr(x11, f).argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    display = x11.XOpenDisplay(name.encode())
    if not display:
        sys.exit(f"rootshot: cannot open display {name!r}")
    screen = x11.XDefaultScreen(display)
    width, height = x11.XDisplayWidth(display, screen), x11.XDisplayHeight(display, screen)
    image = x11.XGetImage(display, x11.XRootWindow(display, screen), 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("rootshot: GetImage failed")
    img = image.contents
    if img.bits_per_pixel != 32 or img.byte_order != 0:
        sys.exit(f"rootshot: {img.bits_per_pixel}-bit pixels in byte order {img.byte_order} are not supported")
    raw = ctypes.string_at(img.data, img.bytes_per_line * height)
    masks = (img.red_mask, img.green_mask, img.blue_mask)
    out = bytearray()
    for y in range(height):
        row = raw[y * img.bytes_per_line:y * img.bytes_per_line + width * 4]
        if masks == (0xFF0000, 0xFF00, 0xFF):
            out += bytes(b for i in range(0, len(row), 4) for b in (row[i + 2], row[i + 1], row[i]))
        else:
            for i in range(0, len(row), 4):
                pixel = int.from_bytes(row[i:i + 4], "little")
                out += bytes(channel(pixel, m) for m in masks)
    sys.stdout.buffer.write(b"P6\n%d %d\n255\n" % (width, height) + out)


if __name__ == "__main__":
    main()
