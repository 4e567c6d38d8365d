#!/usr/bin/env python3
# Makes the Korean GUI font file korean_g.fnt from a free Korean X11 bitmap font.
"""Converts the 2,350 Hangul syllables of KS X 1001 from a PCF bitmap font into the
program's Korean GUI font file:

  offset 0  2 bytes  unused (zero)
  offset 2  1 byte   glyph width W in pixels
  offset 3  1 byte   glyph height H in pixels
  offset 4  2350 glyphs in KS X 1001 order (lead 0xB0-0xC8, trail 0xA1-0xFE), each H rows
            of (W + 7) / 8 bytes, the leftmost pixel in the top bit of the first byte

The default source is Baekmuk Gulim 10 of the Debian package xfonts-baekmuk. Fonts in the
KS C 5601 encoding and Unicode (ISO 10646) fonts both work.

  tools/fonts/make_korean_font.py [--font FILE.pcf.gz] OUTPUT
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pcf  # noqa: E402

DEFAULT_FONTS = [
    "/usr/share/fonts/X11/75dpi/gulim10.pcf.gz",
    "/usr/share/fonts/X11/75dpi/dotum10.pcf.gz",
    "/usr/share/fonts/X11/misc/18x18ko.pcf.gz",
]
GLYPHS = 2350


def syllables():
    """(lead, trail) of every Hangul syllable in glyph-number order."""
    for n in range(GLYPHS):
        yield 0xB0 + n // 94, 0xA1 + n % 94


def source_code(font, lead, trail):
    registry = str(font.properties.get("CHARSET_REGISTRY", "")).upper()
    if registry.startswith("ISO10646"):
        return ord(bytes([lead, trail]).decode("euc_kr"))
    # KS C 5601 fonts use either the 7-bit (0x21-0x7E) or the 8-bit form of the codes.
    if font.max_byte1 < 0x80:
        return ((lead & 0x7F) << 8) | (trail & 0x7F)
    return (lead << 8) | trail


def convert(font):
    glyphs = [font.glyph(source_code(font, lead, trail)) for lead, trail in syllables()]
    missing = sum(1 for g in glyphs if g is None)
    if missing == GLYPHS:
        raise pcf.PcfError("%s has no Hangul syllables" % font.path)
    width = max(g.advance for g in glyphs if g is not None)
    height = font.font_ascent + font.font_descent
    if not (0 < width < 256 and 0 < height < 256):
        raise pcf.PcfError("%s: glyph size %dx%d does not fit the file" % (font.path, width, height))
    stride = (width + 7) // 8
    out = bytearray(b"\0\0" + bytes([width, height]))
    for g in glyphs:
        for row in range(height):
            line = bytearray(stride)
            if g is not None:
                gy = row - (font.font_ascent - g.ascent)
                for x in range(width):
                    if g.pixel(x, gy):
                        line[x >> 3] |= 0x80 >> (x & 7)
            out += line
    return bytes(out), width, height, missing


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--font", help="PCF font to convert (default: the first of %s that exists)" % ", ".join(DEFAULT_FONTS))
    ap.add_argument("output")
    args = ap.parse_args()
    path = args.font
    if not path:
        path = next((p for p in DEFAULT_FONTS if os.path.exists(p)), None)
        if not path:
            sys.exit("make_korean_font: no Korean bitmap font found; install xfonts-baekmuk")
    try:
        data, width, height, missing = convert(pcf.PcfFont(path))
    except (OSError, pcf.PcfError) as e:
        sys.exit("make_korean_font: %s" % e)
    directory = os.path.dirname(args.output)
    if directory:
        os.makedirs(directory, exist_ok=True)
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.output)
    note = " (%d syllables missing, left blank)" % missing if missing else ""
    print("make_korean_font: %s: %dx%d glyphs from %s%s" % (args.output, width, height, path, note))


if __name__ == "__main__":
    main()
