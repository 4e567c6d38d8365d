# Reads X11 PCF bitmap fonts (plain or gzipped) into glyph bitmaps, for the font converters.
"""Minimal reader of the X11 Portable Compiled Format.

Only what the converters need: per-glyph metrics, bitmaps, the encoding table and the
font-wide ascent and descent. Every offset and count read from the file is checked against
the file's size, so a broken font gives a clear error.
"""

import gzip
import struct

PCF_PROPERTIES = 1 << 0
PCF_ACCELERATORS = 1 << 1
PCF_METRICS = 1 << 2
PCF_BITMAPS = 1 << 3
PCF_BDF_ENCODINGS = 1 << 5
PCF_BDF_ACCELERATORS = 1 << 8

PCF_COMPRESSED_METRICS = 0x100


class PcfError(Exception):
    pass


class Glyph:
    """One glyph: its box relative to the origin and its rows of pixels (lists of bools)."""

    def __init__(self, lsb, rsb, advance, ascent, descent, rows):
        self.lsb = lsb          # left edge of the ink box, from the origin
        self.rsb = rsb          # right edge (exclusive)
        self.advance = advance  # pen movement in pixels
        self.ascent = ascent    # rows above the baseline
        self.descent = descent  # rows below the baseline
        self.rows = rows        # ascent + descent rows of (rsb - lsb) pixels

    def pixel(self, x, y):
        """Ink at pen-relative column x and row y counted from the top (y = 0 is ascent rows above the baseline)."""
        col = x - self.lsb
        row = y
        if row < 0 or row >= len(self.rows) or col < 0 or col >= self.rsb - self.lsb:
            return False
        return self.rows[row][col]


class _Table:
    def __init__(self, data, offset, size, name):
        # The last table's size may count padding past the end of the file.
        if offset < 0 or size < 4 or offset + 4 > len(data):
            raise PcfError("%s table at %d (+%d) lies outside the file (%d bytes)" % (name, offset, size, len(data)))
        self.data = data
        self.end = min(offset + size, len(data))
        self.pos = offset
        self.name = name
        self.format = struct.unpack_from("<I", data, offset)[0]
        self.pos += 4
        self.big = bool(self.format & (1 << 2))

    def need(self, n):
        if self.pos + n > self.end:
            raise PcfError("%s table truncated at %d" % (self.name, self.pos))

    def unpack(self, fmt):
        fmt = (">" if self.big else "<") + fmt
        n = struct.calcsize(fmt)
        self.need(n)
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += n
        return values

    def bytes(self, n):
        self.need(n)
        b = self.data[self.pos:self.pos + n]
        self.pos += n
        return b


class PcfFont:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if data[:2] == b"\x1f\x8b":
            data = gzip.decompress(data)
        if len(data) < 8 or data[:4] != b"\x01fcp":
            raise PcfError("%s: not a PCF font" % path)
        count = struct.unpack_from("<I", data, 4)[0]
        if count > (len(data) - 8) // 16:
            raise PcfError("%s: %d tables do not fit the file" % (path, count))
        self.tables = {}
        for i in range(count):
            ttype, _fmt, size, offset = struct.unpack_from("<IIII", data, 8 + 16 * i)
            self.tables[ttype] = (offset, size)
        self.data = data
        self.path = path
        self._read_properties()
        self._read_metrics()
        self._read_bitmaps()
        self._read_encodings()
        self._read_accelerators()

    def _table(self, ttype, name):
        if ttype not in self.tables:
            raise PcfError("%s: no %s table" % (self.path, name))
        offset, size = self.tables[ttype]
        return _Table(self.data, offset, size, name)

    def _read_properties(self):
        self.properties = {}
        if PCF_PROPERTIES not in self.tables:
            return
        t = self._table(PCF_PROPERTIES, "properties")
        (n,) = t.unpack("i")
        if n < 0 or n > 10000:
            raise PcfError("%s: bad property count %d" % (self.path, n))
        props = [t.unpack("ibi") for _ in range(n)]
        if n & 3:
            t.bytes(4 - (n & 3))
        (strsize,) = t.unpack("i")
        strings = t.bytes(strsize)

        def string_at(off):
            if off < 0 or off >= len(strings):
                raise PcfError("%s: property string offset %d out of range" % (self.path, off))
            return strings[off:strings.index(b"\0", off)].decode("latin-1")

        for name_off, is_string, value in props:
            self.properties[string_at(name_off)] = string_at(value) if is_string else value

    def _read_metrics(self):
        t = self._table(PCF_METRICS, "metrics")
        self.metrics = []
        if t.format & PCF_COMPRESSED_METRICS:
            (n,) = t.unpack("h")
            for _ in range(n):
                lsb, rsb, adv, asc, desc = t.unpack("BBBBB")
                self.metrics.append((lsb - 0x80, rsb - 0x80, adv - 0x80, asc - 0x80, desc - 0x80))
        else:
            (n,) = t.unpack("i")
            for _ in range(n):
                lsb, rsb, adv, asc, desc, _attr = t.unpack("hhhhhH")
                self.metrics.append((lsb, rsb, adv, asc, desc))

    def _read_bitmaps(self):
        t = self._table(PCF_BITMAPS, "bitmaps")
        (n,) = t.unpack("i")
        if n != len(self.metrics):
            raise PcfError("%s: %d bitmaps for %d metrics" % (self.path, n, len(self.metrics)))
        offsets = t.unpack("%di" % n)
        sizes = t.unpack("4i")
        pad = 1 << (t.format & 3)
        unit = 1 << ((t.format >> 4) & 3)
        msbit = bool(t.format & (1 << 3))
        msbyte = t.big
        blob = t.bytes(sizes[t.format & 3])
        self.glyphs = []
        for i, (lsb, rsb, adv, asc, desc) in enumerate(self.metrics):
            width = max(rsb - lsb, 0)
            height = max(asc + desc, 0)
            stride = ((width + 7) // 8 + pad - 1) // pad * pad
            start = offsets[i]
            if start < 0 or start + stride * height > len(blob):
                raise PcfError("%s: glyph %d bitmap out of range" % (self.path, i))
            raw = bytearray(blob[start:start + stride * height])
            if unit > 1 and msbyte != msbit:
                for k in range(0, len(raw) - unit + 1, unit):
                    raw[k:k + unit] = raw[k:k + unit][::-1]
            rows = []
            for r in range(height):
                row = raw[r * stride:(r + 1) * stride]
                bits = []
                for c in range(width):
                    b = row[c >> 3]
                    bit = (b >> (7 - (c & 7))) & 1 if msbit else (b >> (c & 7)) & 1
                    bits.append(bool(bit))
                rows.append(bits)
            self.glyphs.append(Glyph(lsb, rsb, adv, asc, desc, rows))

    def _read_encodings(self):
        t = self._table(PCF_BDF_ENCODINGS, "encodings")
        min2, max2, min1, max1, default = t.unpack("hhhhh")
        self.min_byte2, self.max_byte2, self.min_byte1, self.max_byte1 = min2, max2, min1, max1
        self.default_char = default
        count = (max2 - min2 + 1) * (max1 - min1 + 1)
        if count < 0 or count > 65536:
            raise PcfError("%s: bad encoding range" % self.path)
        self.encoding = t.unpack("%dH" % count)

    def _read_accelerators(self):
        ttype = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in self.tables else PCF_ACCELERATORS
        t = self._table(ttype, "accelerators")
        t.unpack("8B")
        self.font_ascent, self.font_descent = t.unpack("ii")

    def glyph(self, code):
        """The glyph of a code (byte1 << 8 | byte2 for two-byte fonts), or None."""
        b1, b2 = code >> 8, code & 0xFF
        if not (self.min_byte1 <= b1 <= self.max_byte1 and self.min_byte2 <= b2 <= self.max_byte2):
            return None
        index = self.encoding[(b1 - self.min_byte1) * (self.max_byte2 - self.min_byte2 + 1) + (b2 - self.min_byte2)]
        if index == 0xFFFF or index >= len(self.glyphs):
            return None
        return self.glyphs[index]
