#!/usr/bin/env python3
"""Draws all of KorvelQuillbox's own artwork into res/pictures/.

Usage: tools/make-pictures.py [output folder]   (default: res/pictures next to tools/)

Shapes are drawn here with signed distance functions (one sample per pixel,
anti-aliased by distance), Chinese captions come from the 12/14/16 px bitmap
strikes of WenQuanYi Zen Hei Sharp (read straight from the font file, so the
glyphs are as crisp as on a Chinese Windows), and large Latin text is drawn by
Debian's ImageMagick. PNG and ICO files are written by this script itself, so
they carry no time stamps or other metadata: every run gives the same bytes.
The GIF is assembled by ImageMagick from frames made here.

After writing, every file is read back (decoded by ImageMagick, not by this
script) and checked; any mismatch stops the script with a non-zero exit.
"""

import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

CONVERT = "/usr/bin/convert"  # Debian's ImageMagick; never whatever is first on PATH
WQY = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"

BLUE = (26, 155, 249)       # brand colour
BLUE_DARK = (26, 145, 239)  # the same under the pointer
GREY = (128, 128, 128)      # "not supported on this machine"
RED = (232, 17, 35)
WHITE = (255, 255, 255)


# ---------------------------------------------------------------- PNG / ICO out

def _png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows, bpp, adaptive):
    """Filters scanlines; adaptive picks per row the filter with the smallest
    sum of absolute values (the usual heuristic), otherwise filter 0."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        if not adaptive:
            out += b"\0" + row
            prev = row
            continue
        cands = []
        n = len(row)
        left = bytes(bpp) + row[:-bpp] if n > bpp else bytes(n)
        upleft = bytes(bpp) + prev[:-bpp] if n > bpp else bytes(n)
        cands.append(bytes(row))
        cands.append(bytes((row[i] - left[i]) & 255 for i in range(n)))
        cands.append(bytes((row[i] - prev[i]) & 255 for i in range(n)))
        cands.append(bytes((row[i] - ((left[i] + prev[i]) >> 1)) & 255 for i in range(n)))
        cands.append(bytes((row[i] - _paeth(left[i], prev[i], upleft[i])) & 255 for i in range(n)))
        best = min(range(5), key=lambda k: (sum(b if b < 128 else 256 - b for b in cands[k]), k))
        out += bytes([best]) + cands[best]
        prev = row
    return bytes(out)


def encode_png(w, h, px, force_rgba=False):
    """px: list of (r, g, b, a) ints, row-major. Picks the smallest of palette,
    RGB and RGBA encodings unless RGBA is required."""
    opaque = all(p[3] == 255 for p in px)
    options = []
    if not force_rgba:
        colours = sorted(set(px), key=lambda p: (p[3], p))  # translucent entries first
        if len(colours) <= 256:
            index = {c: i for i, c in enumerate(colours)}
            depth = 8
            for d in (1, 2, 4):
                if len(colours) <= (1 << d):
                    depth = d
                    break
            rows = []
            for y in range(h):
                idx = [index[p] for p in px[y * w:(y + 1) * w]]
                if depth == 8:
                    rows.append(bytes(idx))
                else:
                    per = 8 // depth
                    row = bytearray()
                    for i in range(0, w, per):
                        b = 0
                        for j in range(per):
                            v = idx[i + j] if i + j < w else 0
                            b = (b << depth) | v
                        row.append(b)
                    rows.append(bytes(row))
            extra = _png_chunk(b"PLTE", b"".join(bytes(c[:3]) for c in colours))
            alphas = bytes(c[3] for c in colours if c[3] < 255)
            if alphas:
                extra += _png_chunk(b"tRNS", alphas)
            options.append((3, depth, rows, 1, extra))
        if opaque:
            options.append((2, 8, [bytes(v for p in px[y * w:(y + 1) * w] for v in p[:3])
                                   for y in range(h)], 3, b""))
    if force_rgba or not opaque:
        options.append((6, 8, [bytes(v for p in px[y * w:(y + 1) * w] for v in p)
                               for y in range(h)], 4, b""))
    best = None
    for ctype, depth, rows, bpp, extra in options:
        for adaptive in ((False,) if ctype == 3 else (False, True)):
            data = zlib.compress(_filter_rows(rows, bpp, adaptive), 9)
            png = (b"\x89PNG\r\n\x1a\n"
                   + _png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0))
                   + extra + _png_chunk(b"IDAT", data) + _png_chunk(b"IEND", b""))
            if best is None or len(png) < len(best):
                best = png
    return best


def encode_ico(images):
    """images: list of (size, px). 32-bit DIB entries with an AND mask, the form
    every Windows from XP on reads."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for size, px in images:
        dib = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        for y in range(size - 1, -1, -1):
            for r, g, b, a in px[y * size:(y + 1) * size]:
                dib += bytes((b, g, r, a))
        mask_stride = ((size + 31) // 32) * 4
        for y in range(size - 1, -1, -1):
            row = bytearray(mask_stride)
            for x in range(size):
                if px[y * size + x][3] == 0:
                    row[x // 8] |= 0x80 >> (x % 8)
            dib += bytes(row)
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32,
                                   len(dib), offset))
        blobs.append(dib)
        offset += len(dib)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


# ------------------------------------------------------------------ drawing

def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class Canvas:
    """Straight-alpha RGBA floats. Shapes are signed distance functions in
    design units (negative inside); `unit` is design units per pixel, so one
    design can be drawn at several sizes (the application icon)."""

    def __init__(self, w, h, bg=(255, 255, 255, 0), unit=1.0):
        self.w, self.h, self.unit = w, h, unit
        self.px = [list(map(float, bg)) for _ in range(w * h)]

    def paint(self, sdf, colour, bbox=None, alpha=1.0):
        r, g, b = colour[:3]
        a_src = alpha * (colour[3] / 255.0 if len(colour) > 3 else 1.0)
        u = self.unit
        x0, y0, x1, y1 = (0, 0, self.w, self.h)
        if bbox:
            x0 = max(0, int(math.floor(bbox[0] / u)) - 1)
            y0 = max(0, int(math.floor(bbox[1] / u)) - 1)
            x1 = min(self.w, int(math.ceil(bbox[2] / u)) + 1)
            y1 = min(self.h, int(math.ceil(bbox[3] / u)) + 1)
        for y in range(y0, y1):
            cy = (y + 0.5) * u
            for x in range(x0, x1):
                d = sdf((x + 0.5) * u, cy) / u
                if d >= 0.5:
                    continue
                cov = a_src * clamp01(0.5 - d)
                self.blend(x, y, (r, g, b), cov)

    def blend(self, x, y, rgb, cov):
        if cov <= 0.0:
            return
        p = self.px[y * self.w + x]
        da = p[3] / 255.0
        oa = cov + da * (1.0 - cov)
        if oa <= 0.0:
            return
        for i in range(3):
            p[i] = (rgb[i] * cov + p[i] * da * (1.0 - cov)) / oa
        p[3] = oa * 255.0

    def mask(self, x, y, w, h, cov, rgb):
        """Paints a coverage mask (list of 0..1 floats, w*h) at (x, y)."""
        for j in range(h):
            for i in range(w):
                c = cov[j * w + i]
                if c > 0.0 and 0 <= x + i < self.w and 0 <= y + j < self.h:
                    self.blend(x + i, y + j, rgb, c)

    def pixels(self):
        out = []
        for p in self.px:
            a = int(round(p[3]))
            if a == 0:
                out.append((0, 0, 0, 0))
            else:
                out.append(tuple(int(round(v)) for v in p[:3]) + (a,))
        return out


# signed distance functions ------------------------------------------------

def sd_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def sd_rect(x0, y0, x1, y1, r=0.0):
    """Axis-aligned box from (x0, y0) to (x1, y1) with corner radius r."""
    cx, cy = (x0 + x1) / 2.0, (y0 + y1) / 2.0
    hx, hy = (x1 - x0) / 2.0 - r, (y1 - y0) / 2.0 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return (math.hypot(max(qx, 0.0), max(qy, 0.0))
                + min(max(qx, qy), 0.0) - r)
    return f


def sd_segment(ax, ay, bx, by, r):
    """Capsule of radius r around the segment a-b (a stroke with round ends)."""
    ex, ey = bx - ax, by - ay
    ee = ex * ex + ey * ey

    def f(x, y):
        t = clamp01(((x - ax) * ex + (y - ay) * ey) / ee) if ee else 0.0
        return math.hypot(x - ax - ex * t, y - ay - ey * t) - r
    return f


def sd_polygon(pts):
    n = len(pts)

    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ee = ex * ex + ey * ey
            t = clamp01((wx * ex + wy * ey) / ee) if ee else 0.0
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < yj, ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, r):
    return lambda x, y: f(x, y) - r


def ring(f, width):
    """Outline of thickness `width` centred on the edge of f."""
    return lambda x, y: abs(f(x, y)) - width / 2.0


def bbox_of(points, pad=0.0):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return (min(xs) - pad, min(ys) - pad, max(xs) + pad, max(ys) + pad)


# ------------------------------------------------------------- bitmap text

class BitmapFont:
    """Reads the embedded bitmap strikes (EBLC/EBDT) of the face of a TrueType
    collection that has them: WenQuanYi Zen Hei Sharp in wqy-zenhei.ttc."""

    def __init__(self, path):
        with open(path, "rb") as fh:
            self.d = d = fh.read()
        if d[:4] == b"ttcf":
            n = struct.unpack(">I", d[8:12])[0]
            faces = struct.unpack(">%dI" % n, d[12:12 + 4 * n])
        else:
            faces = (0,)
        for off in faces:
            ntab = struct.unpack(">H", d[off + 4:off + 6])[0]
            tabs = {}
            for i in range(ntab):
                tag, _, toff, tlen = struct.unpack(">4sIII", d[off + 12 + 16 * i:off + 28 + 16 * i])
                tabs[tag] = toff
            if b"EBLC" in tabs and b"EBDT" in tabs:
                self.tabs = tabs
                break
        else:
            raise SystemExit("no bitmap strikes in " + path)
        self.cmap = self._read_cmap(tabs[b"cmap"])

    def _read_cmap(self, off):
        d = self.d
        n = struct.unpack(">H", d[off + 2:off + 4])[0]
        for i in range(n):
            pid, eid, sub = struct.unpack(">HHI", d[off + 4 + 8 * i:off + 12 + 8 * i])
            if (pid, eid) != (3, 1):
                continue
            s = off + sub
            if struct.unpack(">H", d[s:s + 2])[0] != 4:
                continue
            segx2 = struct.unpack(">H", d[s + 6:s + 8])[0]
            seg = segx2 // 2
            ends = struct.unpack(">%dH" % seg, d[s + 14:s + 14 + segx2])
            p = s + 16 + segx2
            starts = struct.unpack(">%dH" % seg, d[p:p + segx2])
            deltas = struct.unpack(">%dh" % seg, d[p + segx2:p + 2 * segx2])
            ro_at = p + 2 * segx2
            ranges = struct.unpack(">%dH" % seg, d[ro_at:ro_at + segx2])
            table = {}
            for k in range(seg):
                for c in range(starts[k], ends[k] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[k] == 0:
                        g = (c + deltas[k]) & 0xFFFF
                    else:
                        a = ro_at + 2 * k + ranges[k] + 2 * (c - starts[k])
                        g = struct.unpack(">H", d[a:a + 2])[0]
                        if g:
                            g = (g + deltas[k]) & 0xFFFF
                    if g:
                        table[c] = g
            return table
        raise SystemExit("no Unicode cmap in the bitmap face")

    def glyph(self, ch, ppem):
        """-> (width, height, bearingX, bearingY, advance, rows of 0/1)."""
        d = self.d
        eblc, ebdt = self.tabs[b"EBLC"], self.tabs[b"EBDT"]
        gid = self.cmap.get(ord(ch))
        if gid is None:
            raise SystemExit("glyph %r missing from the bitmap face" % ch)
        nsizes = struct.unpack(">I", d[eblc + 4:eblc + 8])[0]
        for i in range(nsizes):
            o = eblc + 8 + 48 * i
            arr, _, nsub, _ = struct.unpack(">IIII", d[o:o + 16])
            if d[o + 45] != ppem or d[o + 46] != 1:
                continue
            for j in range(nsub):
                a = eblc + arr + 8 * j
                first, last, add = struct.unpack(">HHI", d[a:a + 8])
                if not first <= gid <= last:
                    continue
                h0 = eblc + arr + add
                ifmt, imgfmt, imgoff = struct.unpack(">HHI", d[h0:h0 + 8])
                if ifmt == 1:
                    k = h0 + 8 + 4 * (gid - first)
                    start = struct.unpack(">I", d[k:k + 4])[0]
                    data = ebdt + imgoff + start
                    metrics = None
                elif ifmt == 2:
                    size = struct.unpack(">I", d[h0 + 8:h0 + 12])[0]
                    metrics = d[h0 + 12:h0 + 20]
                    data = ebdt + imgoff + size * (gid - first)
                else:
                    raise SystemExit("index format %d not handled" % ifmt)
                if imgfmt == 7:
                    metrics = d[data:data + 8]
                    data += 8
                elif imgfmt != 5 or metrics is None:
                    raise SystemExit("image format %d not handled" % imgfmt)
                h, w, bx, by, adv = struct.unpack(">BBbbB", metrics[:5])
                rows = []
                for y in range(h):
                    row = []
                    for x in range(w):
                        bit = y * w + x
                        row.append((d[data + bit // 8] >> (7 - bit % 8)) & 1)
                    rows.append(row)
                return w, h, bx, by, adv, rows
            raise SystemExit("glyph %r has no %d px bitmap" % (ch, ppem))
        raise SystemExit("no %d px strike" % ppem)


def bitmap_text(font, text, ppem, space=None):
    """Lays out `text` on one baseline. -> (ink left, ink top, w, h, coverage)
    with ink coordinates relative to pen origin 0 and baseline 0."""
    pen = 0
    dots = []
    for ch in text:
        if ch == " ":
            pen += space if space is not None else ppem // 2
            continue
        w, h, bx, by, adv, rows = font.glyph(ch, ppem)
        for y in range(h):
            for x in range(w):
                if rows[y][x]:
                    dots.append((pen + bx + x, y - by))
        pen += adv
    x0 = min(p[0] for p in dots)
    y0 = min(p[1] for p in dots)
    w = max(p[0] for p in dots) - x0 + 1
    h = max(p[1] for p in dots) - y0 + 1
    cov = [0.0] * (w * h)
    for x, y in dots:
        cov[(y - y0) * w + (x - x0)] = 1.0
    return x0, y0, w, h, cov


def outline_text(text, size, stroke=0.0, font=WQY):
    """Anti-aliased text by ImageMagick, cropped to its ink. -> (w, h, coverage)."""
    cw, ch = int(size * len(text) * 1.2) + 20, int(size * 2) + 20
    cmd = [CONVERT, "-size", "%dx%d" % (cw, ch), "xc:black", "-font", font,
           "-pointsize", str(size), "-fill", "white", "-antialias"]
    if stroke:
        cmd += ["-stroke", "white", "-strokewidth", str(stroke)]
    cmd += ["-annotate", "+10+%d" % (size + 10), text, "-depth", "8", "gray:-"]
    raw = subprocess.run(cmd, check=True, stdout=subprocess.PIPE).stdout
    assert len(raw) == cw * ch
    xs = [i % cw for i, v in enumerate(raw) if v]
    ys = [i // cw for i, v in enumerate(raw) if v]
    x0, x1, y0, y1 = min(xs), max(xs), min(ys), max(ys)
    w, h = x1 - x0 + 1, y1 - y0 + 1
    cov = [raw[(y0 + j) * cw + x0 + i] / 255.0 for j in range(h) for i in range(w)]
    return w, h, cov


# ------------------------------------------------------------ the artwork

# Item row buttons. Icons live in x 10..25, y 8..22; captions in y 9..20.
def icon_cloud_arrow():
    cloud = union(sd_circle(19.0, 12.7, 4.7), sd_circle(13.8, 14.3, 2.9),
                  sd_circle(23.0, 14.2, 2.9), sd_rect(13.8, 12.5, 23.0, 17.2))
    arrow = union(sd_rect(17.0, 12.5, 19.0, 18.0),
                  sd_polygon([(13.5, 17.0), (22.5, 17.0), (18.0, 21.8)]))
    # the arrow is cut into the cloud with a clear gap so both read at 16 px
    return union(minus(cloud, grow(arrow, 1.4)), arrow)


def icon_tray_arrow():
    tray = union(sd_rect(10.0, 19.0, 26.0, 22.0, 0.0),
                 sd_rect(10.0, 15.0, 12.0, 22.0), sd_rect(24.0, 15.0, 26.0, 22.0))
    arrow = union(sd_rect(17.0, 8.0, 19.0, 14.0),
                  sd_polygon([(13.5, 13.0), (22.5, 13.0), (18.0, 17.5)]))
    return union(tray, arrow)


def icon_panes():
    return union(sd_rect(12, 9, 17, 14), sd_rect(19, 9, 24, 14),
                 sd_rect(12, 16, 17, 21), sd_rect(19, 16, 24, 21))


# (fill, icon, caption, first caption column, space width)
BUTTONS = {
    "a": (BLUE, icon_cloud_arrow, "安装此系统", 33),
    "b": (BLUE_DARK, icon_cloud_arrow, "安装此系统", 33),
    "c": (BLUE, icon_tray_arrow, "下载此PE", 39),
    "d": (BLUE_DARK, icon_tray_arrow, "下载此PE", 39),
    "e": (GREY, icon_cloud_arrow, "不支持本机", 33),
    "f": (BLUE, icon_panes, "安装此系统", 33),
    "g": (BLUE_DARK, icon_panes, "安装此系统", 33),
    "h": (BLUE, icon_tray_arrow, "下 载", 48),
    "i": (BLUE_DARK, icon_tray_arrow, "下 载", 48),
}
ICON_BOX = {"f": (12, 8, 23, 22)}  # x0, y0, x1, y1 inclusive; the rest 10..25
CAPTION_TOP, CAPTION_BOTTOM = 9, 20


def make_button(font, key):
    fill, icon, caption, start = BUTTONS[key]
    c = Canvas(100, 30, fill + (255,))
    c.paint(icon(), WHITE, (9, 7, 27, 24))
    # Ink of the 12 px strike's CJK glyphs reaches 10 rows above the baseline and
    # Latin letters 1 below it: baseline 19 keeps every caption on rows 9..20.
    # The ink is placed so that its first column is exactly `start`.
    x0, y0, w, h, cov = bitmap_text(font, caption, 12, space=6)
    c.mask(start, 19 + y0, w, h, cov, WHITE)
    px = c.pixels()
    for x, y in ((0, 0), (99, 0), (0, 29), (99, 29)):
        px[y * 100 + x] = (255, 255, 255, 255)
    return px


def make_spinner_frames():
    frames = []
    n = 12
    for k in range(n):
        c = Canvas(80, 80, (255, 255, 255, 255))
        for i in range(n):
            age = (k - i) % n  # 0 = the head of the sweep
            t = age / (n - 1.0)
            col = tuple(int(round(b + (240 - b) * t ** 0.8)) for b in BLUE[:2]) + (
                int(round(BLUE[2] + (254 - BLUE[2]) * t ** 0.8)),)
            ang = 2 * math.pi * i / n - math.pi / 2
            cx, cy = 40 + 26 * math.cos(ang), 40 + 26 * math.sin(ang)
            r = 5.0 - 1.6 * t
            c.paint(sd_circle(cx, cy, r), col, (cx - r, cy - r, cx + r, cy + r))
        frames.append(c.pixels())
    return frames


def cloud_shape(cx, cy, s):
    """A cloud centred near (cx, cy), s = 1 for about 180 x 100 pixels."""
    return union(sd_circle(cx - 38 * s, cy + 6 * s, 30 * s),
                 sd_circle(cx + 5 * s, cy - 14 * s, 44 * s),
                 sd_circle(cx + 48 * s, cy + 10 * s, 26 * s),
                 sd_rect(cx - 68 * s, cy + 6 * s, cx + 74 * s, cy + 36 * s, 30 * s))


def make_notice():
    c = Canvas(300, 155, (255, 255, 255, 255))
    c.paint(lambda x, y: math.hypot((x - 150) / 95.0, (y - 143) / 6.0) * 6.0 - 6.0,
            (234, 238, 243), (50, 134, 250, 152))
    c.paint(cloud_shape(146, 78, 1.0), (221, 239, 254), (70, 18, 225, 118))
    # little sparkles keep the picture from looking empty
    for x, y, r in ((52, 40, 4), (246, 30, 3), (262, 92, 5), (40, 100, 3)):
        c.paint(sd_circle(x, y, r), (199, 228, 253), (x - r, y - r, x + r, y + r))
    c.paint(sd_circle(150, 84, 30), BLUE, (118, 52, 182, 116))
    c.paint(sd_rect(145, 62, 155, 92, 5), WHITE, (143, 60, 157, 94))
    c.paint(sd_circle(150, 103, 5.5), WHITE, (143, 96, 157, 110))
    return c.pixels()


def make_withdrawn():
    c = Canvas(150, 150, (255, 255, 255, 255))
    c.paint(lambda x, y: math.hypot((x - 75) / 60.0, (y - 128) / 7.0) * 7.0 - 7.0,
            (234, 238, 243), (10, 118, 140, 138))
    back = [(40, 56), (110, 56), (120, 72), (30, 72)]
    c.paint(sd_polygon(back), (150, 203, 246), bbox_of(back))      # inside of the box
    lflap = [(40, 56), (30, 72), (12, 58), (24, 44)]
    rflap = [(110, 56), (120, 72), (138, 58), (126, 44)]
    c.paint(sd_polygon(lflap), (120, 190, 250), bbox_of(lflap))
    c.paint(sd_polygon(rflap), (120, 190, 250), bbox_of(rflap))
    front = sd_rect(30, 72, 120, 126, 3)
    c.paint(front, BLUE, (30, 72, 120, 126))
    lip = [(30, 72), (120, 72), (110, 56), (40, 56)]
    c.paint(ring(sd_polygon(lip), 1.5), (26, 125, 210), bbox_of(lip, 2))
    c.paint(sd_rect(62, 84, 88, 92, 4), (120, 190, 250), (62, 84, 88, 92))
    # a few dashes rising from the empty box: nothing left in it
    for x0, y0, x1, y1 in ((75, 44, 75, 30), (58, 46, 52, 36), (92, 46, 98, 36)):
        c.paint(sd_segment(x0, y0, x1, y1, 1.6), (170, 214, 250),
                (min(x0, x1) - 2, min(y0, y1) - 2, max(x0, x1) + 2, max(y0, y1) + 2))
    return c.pixels()


def make_badge(text, colour, size=48):
    c = Canvas(size, size)
    c.paint(sd_rect(1, 1, size - 1, size - 1, 9), colour)
    tsize = 28 if len(text) == 1 else 24
    w, h, cov = outline_text(text, tsize, stroke=0.9)
    c.mask((size - w) // 2, (size - h) // 2, w, h, cov, WHITE)
    return c.pixels()


def make_info():
    c = Canvas(50, 50)
    c.paint(sd_circle(25, 25, 23.5), BLUE)
    c.paint(sd_circle(25, 14.5, 3.6), WHITE, (20, 10, 30, 19))
    c.paint(sd_rect(21.5, 21, 28.5, 38, 2.5), WHITE, (20, 20, 30, 39))
    return c.pixels()


def make_default_icon():
    # Axis-aligned flat shapes only: a handful of colours keeps the file tiny.
    c = Canvas(70, 70)
    c.paint(sd_rect(14, 26, 56, 60), BLUE)                 # body
    c.paint(sd_rect(10, 14, 60, 27), BLUE_DARK)            # lid
    c.paint(sd_rect(31, 14, 39, 27), (160, 212, 252))      # tape over the lid
    c.paint(sd_rect(31, 27, 39, 38), (160, 212, 252))      # tape down the front
    c.paint(sd_rect(14, 27, 56, 29), (22, 128, 214))       # shadow under the lid
    return c.pixels()


def make_title_button(kind, size, bg):
    c = Canvas(size, size, bg + (255,))
    if kind == "menu":
        for y in (3, 7, 11):
            c.paint(sd_rect(2, y, 14, y + 2), WHITE)
    elif kind == "minimize":
        c.paint(sd_rect(4, 8, 14, 10), WHITE)
    else:
        a, b = 4.8, size - 4.8
        c.paint(union(sd_segment(a, a, b, b, 0.85), sd_segment(a, b, b, a, 0.85)), WHITE)
    return c.pixels()


def make_text_button(font, w, h, radius, caption, ppem):
    c = Canvas(w, h)
    c.paint(sd_rect(0, 0, w, h, radius), BLUE)
    x0, y0, tw, th, cov = bitmap_text(font, caption, ppem)
    # centre the ink; glyph cells keep CJK ink in a steady band
    c.mask((w - tw) // 2, (h - th) // 2, tw, th, cov, WHITE)
    return c.pixels()


def quill_outline(tip, base, width, bend, vane_end=0.78, steps=24):
    """Feather vane along the axis tip -> base: a curved leaf, widest a third of
    the way down, ending at `vane_end` of the axis where the bare shaft starts."""
    (tx, ty), (bx, by) = tip, base
    ax, ay = bx - tx, by - ty
    length = math.hypot(ax, ay)
    nx, ny = -ay / length, ax / length

    def axis(t):
        off = bend * math.sin(math.pi * t)
        return tx + ax * t + nx * off, ty + ay * t + ny * off

    left, right = [], []
    for i in range(steps + 1):
        t = vane_end * i / steps
        u = t / vane_end
        half = width * math.sin(math.pi * u ** 0.75) * (1.0 - 0.35 * u)
        x, y = axis(t)
        left.append((x + nx * half * 1.15, y + ny * half * 1.15))
        right.append((x - nx * half * 0.85, y - ny * half * 0.85))
    return left + right[::-1], axis


def make_logo(size):
    """The app logo in a 48-unit design square, drawn at `size` pixels: a white
    box with a quill dipped into it, on a brand-blue tile."""
    c = Canvas(size, size, unit=48.0 / size)
    c.paint(sd_rect(1, 1, 47, 47, 10), BLUE)
    c.paint(sd_rect(9, 22, 39, 27, 1.5), (190, 226, 254), (8, 21, 40, 28))   # open top
    vane, axis = quill_outline((41.5, 4.0), (21.0, 31.0), 6.2, -1.8)
    c.paint(sd_polygon(vane), WHITE, bbox_of(vane, 1))
    shaft = [axis(t / 10.0) for t in range(11)]
    for (x0, y0), (x1, y1) in zip(shaft, shaft[1:]):
        c.paint(sd_segment(x0, y0, x1, y1, 0.75), (120, 190, 250),
                (min(x0, x1) - 1, min(y0, y1) - 1, max(x0, x1) + 1, max(y0, y1) + 1))
    c.paint(sd_rect(11, 27, 37, 41, 2), WHITE, (10, 26, 38, 42))             # box front
    c.paint(sd_rect(19, 31, 29, 34, 1.5), (160, 212, 252), (18, 30, 30, 35))  # hand hold
    return c.pixels()


# ------------------------------------------------------------- checking

def png_header(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    w, h, depth, ctype = struct.unpack(">IIBB", data[16:26])
    return w, h, depth, ctype


def decode_rgba(path, w, h):
    """Decodes with ImageMagick, so the check does not trust this script's writer."""
    raw = subprocess.run([CONVERT, path, "-depth", "8", "rgba:-"], check=True,
                         stdout=subprocess.PIPE).stdout
    assert len(raw) == w * h * 4, "%s: decoded %d bytes" % (path, len(raw))
    return [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]


def check_button(path, key):
    fill, _, caption, start = BUTTONS[key]
    with open(path, "rb") as fh:
        data = fh.read()
    assert png_header(data) == (100, 30, 8, 6), "%s: want 100x30 RGBA 8-bit" % path
    px = decode_rgba(path, 100, 30)
    assert all(p[3] == 255 for p in px), "%s: not fully opaque" % path
    corners = {(0, 0), (99, 0), (0, 29), (99, 29)}
    for x, y in corners:
        assert px[y * 100 + x] == (255, 255, 255, 255), "%s: corner %d,%d" % (path, x, y)
    ix0, iy0, ix1, iy1 = ICON_BOX.get(key, (10, 8, 25, 22))
    fill4 = fill + (255,)
    # caption: the first non-fill column right of the icon must be `start`
    cols = [x for x in range(26, 100) for y in range(30)
            if (x, y) not in corners and px[y * 100 + x] != fill4]
    assert cols and min(cols) == start, "%s: caption starts at %s, want %d" % (
        path, min(cols) if cols else None, start)
    cx1 = max(cols)
    icon_seen = False
    for y in range(30):
        for x in range(100):
            p = px[y * 100 + x]
            if (x, y) in corners or p == fill4:
                continue
            in_icon = ix0 <= x <= ix1 and iy0 <= y <= iy1
            in_caption = start <= x <= cx1 and CAPTION_TOP <= y <= CAPTION_BOTTOM
            assert in_icon or in_caption, "%s: stray pixel at %d,%d" % (path, x, y)
            icon_seen |= in_icon
            # white on the fill: every mark lies between the fill and white
            assert all(f <= v <= 255 for f, v in zip(fill, p[:3])), \
                "%s: pixel %d,%d is not white on the fill" % (path, x, y)
    assert icon_seen, "%s: no icon" % path
    # the caption must really be white somewhere, not just a faint smear
    assert sum(1 for x in range(start, cx1 + 1) for y in range(9, 21)
               if px[y * 100 + x] == (255, 255, 255, 255)) >= 20, path


def gif_facts(data):
    """-> (width, height, frames, loops) from the GIF's own blocks."""
    assert data[:6] in (b"GIF87a", b"GIF89a"), "not a GIF"
    w, h, flags = struct.unpack("<HHB", data[6:11])
    pos = 13 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
    frames, loops = 0, False
    while True:
        b = data[pos]
        if b == 0x3B:
            break
        if b == 0x21:
            label = data[pos + 1]
            pos += 2
            first = True
            while data[pos]:
                n = data[pos]
                if label == 0xFF and first and data[pos + 1:pos + 12] == b"NETSCAPE2.0":
                    loops = True
                first = False
                pos += n + 1
            pos += 1
        elif b == 0x2C:
            frames += 1
            lflags = data[pos + 9]
            pos += 10
            if lflags & 0x80:
                pos += 3 << ((lflags & 7) + 1)
            pos += 1  # LZW minimum code size
            while data[pos]:
                pos += data[pos] + 1
            pos += 1
        else:
            raise AssertionError("GIF block 0x%02x" % b)
    return w, h, frames, loops


def check_all(out):
    for key in BUTTONS:
        check_button(os.path.join(out, "button_%s.png" % key), key)
    for name, (w, h) in PNG_SIZES.items():
        with open(os.path.join(out, name), "rb") as fh:
            data = fh.read()
        pw, ph, depth, ctype = png_header(data)
        assert (pw, ph) == (w, h), "%s: %dx%d, want %dx%d" % (name, pw, ph, w, h)
        assert len(data) <= 12000, "%s: %d bytes is too big" % (name, len(data))
        decode_rgba(os.path.join(out, name), w, h)  # ImageMagick must read it
    with open(os.path.join(out, "icon_default.png"), "rb") as fh:
        assert len(fh.read()) <= 600, "icon_default.png should stay tiny"
    # title-bar glyphs sit on the stated blue and are drawn in white
    for name, bg in (("menu.png", BLUE), ("minimize.png", BLUE), ("close.png", BLUE),
                     ("about_close.png", BLUE), ("menu_hot.png", BLUE_DARK),
                     ("minimize_hot.png", BLUE_DARK), ("close_hot.png", RED)):
        w, h = PNG_SIZES[name]
        px = decode_rgba(os.path.join(out, name), w, h)
        assert px[0] == bg + (255,) and all(p[3] == 255 for p in px), name
        assert (255, 255, 255, 255) in px, name
    with open(os.path.join(out, "loading.gif"), "rb") as fh:
        w, h, frames, loops = gif_facts(fh.read())
    assert (w, h) == (80, 80) and 8 <= frames <= 12 and loops, \
        "loading.gif: %dx%d, %d frames, loops %s" % (w, h, frames, loops)
    with open(os.path.join(out, "app.ico"), "rb") as fh:
        ico = fh.read()
    _, kind, count = struct.unpack("<HHH", ico[:6])
    sizes = sorted(ico[6 + 16 * i] for i in range(count))
    assert kind == 1 and sizes == [16, 32, 48], "app.ico sizes %s" % sizes


PNG_SIZES = {
    "notice.png": (300, 155), "withdrawn.png": (150, 150),
    "icon_7.png": (48, 48), "icon_xp.png": (48, 48), "icon_10.png": (48, 48),
    "icon_11.png": (48, 48), "icon_info.png": (50, 50), "icon_default.png": (70, 70),
    "menu.png": (16, 16), "menu_hot.png": (16, 16),
    "minimize.png": (18, 18), "minimize_hot.png": (18, 18),
    "close.png": (18, 18), "close_hot.png": (18, 18), "about_close.png": (18, 18),
    "retry.png": (137, 32), "download_all.png": (192, 40), "logo.png": (48, 48),
}

README = """\
# Pictures

Every file here is drawn by `tools/make-pictures.py`; change that script and run
it again instead of editing a file by hand (it gives the same bytes every run).

- `button_a.png`: item button, brand blue, cloud with arrow, "安装此系统". Made by tools/make-pictures.py.
- `button_b.png`: as button_a under the pointer (darker blue). Made by tools/make-pictures.py.
- `button_c.png`: item button, brand blue, tray with arrow, "下载此PE". Made by tools/make-pictures.py.
- `button_d.png`: as button_c under the pointer (darker blue). Made by tools/make-pictures.py.
- `button_e.png`: item button, grey, cloud with arrow, "不支持本机". Made by tools/make-pictures.py.
- `button_f.png`: item button, brand blue, four-pane window, "安装此系统". Made by tools/make-pictures.py.
- `button_g.png`: as button_f under the pointer (darker blue). Made by tools/make-pictures.py.
- `button_h.png`: item button, brand blue, tray with arrow, "下 载". Made by tools/make-pictures.py.
- `button_i.png`: as button_h under the pointer (darker blue). Made by tools/make-pictures.py.
- `loading.gif`: spinner shown while the catalog loads (80 x 80, looping). Made by tools/make-pictures.py.
- `notice.png`: cloud with an exclamation mark for notices and failed loads (300 x 155). Made by tools/make-pictures.py.
- `withdrawn.png`: empty open box for withdrawn content (150 x 150). Made by tools/make-pictures.py.
- `icon_7.png`: item badge "7" on a teal tile (48 x 48). Made by tools/make-pictures.py.
- `icon_xp.png`: item badge "XP" on an amber tile (48 x 48). Made by tools/make-pictures.py.
- `icon_10.png`: item badge "10" on a blue tile (48 x 48). Made by tools/make-pictures.py.
- `icon_11.png`: item badge "11" on a purple tile (48 x 48). Made by tools/make-pictures.py.
- `icon_info.png`: "i" information badge (50 x 50). Made by tools/make-pictures.py.
- `icon_default.png`: generic package box for items without a picture (70 x 70). Made by tools/make-pictures.py.
- `menu.png`: title-bar menu button, three lines on brand blue (16 x 16). Made by tools/make-pictures.py.
- `menu_hot.png`: menu button under the pointer (darker blue). Made by tools/make-pictures.py.
- `minimize.png`: title-bar minimise button on brand blue (18 x 18). Made by tools/make-pictures.py.
- `minimize_hot.png`: minimise button under the pointer (darker blue). Made by tools/make-pictures.py.
- `close.png`: title-bar close button on brand blue (18 x 18). Made by tools/make-pictures.py.
- `close_hot.png`: close button under the pointer (red). Made by tools/make-pictures.py.
- `retry.png`: rounded "重新获取" retry button (137 x 32). Made by tools/make-pictures.py.
- `download_all.png`: "下载选中软件" button of the multi-task list (192 x 40). Made by tools/make-pictures.py.
- `about_close.png`: close button of the about window, white × on brand blue (18 x 18). Made by tools/make-pictures.py.
- `logo.png`: application logo, a quill over a box on a brand-blue tile (48 x 48). Made by tools/make-pictures.py.
- `app.ico`: the executable's icon, the logo at 16, 32 and 48 pixels. Made by tools/make-pictures.py.
"""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "res", "pictures")
    out = os.path.abspath(out)
    os.makedirs(out, exist_ok=True)
    for tool in (CONVERT, WQY):
        if not os.path.exists(tool):
            raise SystemExit("missing %s (Debian packages imagemagick, fonts-wqy-zenhei)" % tool)
    font = BitmapFont(WQY)

    def save(name, data):
        with open(os.path.join(out, name), "wb") as fh:
            fh.write(data)

    def save_png(name, w, h, px, force_rgba=False):
        save(name, encode_png(w, h, px, force_rgba))

    for key in BUTTONS:
        save_png("button_%s.png" % key, 100, 30, make_button(font, key), force_rgba=True)

    with tempfile.TemporaryDirectory() as tmp:
        names = []
        for i, frame in enumerate(make_spinner_frames()):
            names.append(os.path.join(tmp, "f%02d.png" % i))
            with open(names[-1], "wb") as fh:
                fh.write(encode_png(80, 80, frame))
        subprocess.run([CONVERT, "-delay", "8", "-loop", "0", "-dispose", "none"] + names
                       + ["-strip", os.path.join(out, "loading.gif")], check=True)

    save_png("notice.png", 300, 155, make_notice())
    save_png("withdrawn.png", 150, 150, make_withdrawn())
    for name, text, colour in (("icon_7.png", "7", (0, 150, 136)),
                               ("icon_xp.png", "XP", (245, 130, 0)),
                               ("icon_10.png", "10", BLUE),
                               ("icon_11.png", "11", (103, 80, 200))):
        save_png(name, 48, 48, make_badge(text, colour))
    save_png("icon_info.png", 50, 50, make_info())
    save_png("icon_default.png", 70, 70, make_default_icon())
    for kind, size in (("menu", 16), ("minimize", 18), ("close", 18)):
        save_png(kind + ".png", size, size, make_title_button(kind, size, BLUE))
        hot = RED if kind == "close" else BLUE_DARK
        save_png(kind + "_hot.png", size, size, make_title_button(kind, size, hot))
    save_png("about_close.png", 18, 18, make_title_button("close", 18, BLUE))
    save_png("retry.png", 137, 32, make_text_button(font, 137, 32, 4, "重新获取", 14))
    save_png("download_all.png", 192, 40, make_text_button(font, 192, 40, 5, "下载选中软件", 16))
    save_png("logo.png", 48, 48, make_logo(48))
    save("app.ico", encode_ico([(s, make_logo(s)) for s in (16, 32, 48)]))
    save("README.md", README.encode("utf-8"))

    check_all(out)
    print("pictures written to %s and checked" % out)


if __name__ == "__main__":
    main()
