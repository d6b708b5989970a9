#!/usr/bin/python3
"""Prints what the X server shows as the pointer, through the XFixes cursor image: "blank"
when every pixel is transparent, else "visible WIDTHxHEIGHT"."""
import sys

from Xlib import display
from Xlib.ext import xfixes  # noqa: F401 (registers the extension's requests)


def main():
    d = display.Display()
    if not d.has_extension("XFIXES"):
        print("no XFIXES", file=sys.stderr)
        return 3
    d.xfixes_query_version()
    image = d.xfixes_get_cursor_image(d.screen().root)
    # Each pixel is ARGB in 32 bits; the top byte is its alpha.
    opaque = any((p >> 24) & 0xFF for p in image.cursor_image)
    print(f"visible {image.width}x{image.height}" if opaque else "blank")
    return 0


if __name__ == "__main__":
    sys.exit(main())
