#!/usr/bin/env python3
"""Joins PNG pictures side by side, scaled by a whole factor, into one small PNG.

    png_join.py [--below] [--crop X,Y,W,H] OUT.png SCALE IN.png [IN.png ...]

The inputs (8-bit grey, RGB or RGBA, or palette PNGs, not interlaced: what the
game's screenshot and sheet tools write) are scaled by SCALE with square
pixels, placed left to right (with --below: top to bottom) with a gap of 4
black pixels, and written as a
palette PNG when they hold at most 256 colours, so the pictures in docs/ stay
small. --crop takes the same rectangle out of every input first. Only the
standard library is used.
"""
import struct
import sys
import zlib


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    idat, palette = b"", None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
    if interlace or (colour != 3 and depth != 8):
        sys.exit(f"{path}: only 8-bit or palette, non-interlaced PNGs")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    step = max(1, bits // 8)
    raw = zlib.decompress(idat)
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = prev[i], prev[i - step] if i >= step else 0
            line[i] = (line[i] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 255
        prev = line
        if colour == 3:
            per = 8 // depth
            idx = [(line[x // per] >> (8 - depth * (x % per + 1))) & ((1 << depth) - 1) for x in range(width)]
            rows.append([palette[i] for i in idx])
        elif colour in (0, 4):
            rows.append([(line[x * channels],) * 3 for x in range(width)])
        else:
            rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    colours = sorted({p for row in rows for p in row})
    if len(colours) <= 256:
        index = {p: i for i, p in enumerate(colours)}
        raw = b"".join(b"\0" + bytes(index[p] for p in row) for row in rows)
        header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
        extra = [(b"PLTE", b"".join(bytes(p) for p in colours))]
    else:
        raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)
        header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
        extra = []
    out = [b"\x89PNG\r\n\x1a\n"]
    for kind, body in [(b"IHDR", header)] + extra + [(b"IDAT", zlib.compress(raw, 9)), (b"IEND", b"")]:
        out.append(struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body)))
    open(path, "wb").write(b"".join(out))


def scaled(picture, scale):
    return [[p for p in row for _ in range(scale)] for row in picture for _ in range(scale)]


def main():
    args = sys.argv[1:]
    below = bool(args) and args[0] == "--below"
    if below:
        args = args[1:]
    crop = None
    if len(args) > 1 and args[0] == "--crop":
        crop = [int(v) for v in args[1].split(",")]
        args = args[2:]
    if len(args) < 3:
        sys.exit(__doc__)
    out, scale, inputs = args[0], int(args[1]), [read_png(p) for p in args[2:]]
    if crop:
        x, y, w, h = crop
        inputs = [[row[x:x + w] for row in picture[y:y + h]] for picture in inputs]
    if below:
        width = max(len(p[0]) for p in inputs) * scale
        rows = []
        for n, picture in enumerate(inputs):
            if n:
                rows.extend([[(0, 0, 0)] * width for _ in range(4)])
            rows.extend(row + [(0, 0, 0)] * (width - len(row)) for row in scaled(picture, scale))
        write_png(out, rows)
        return
    height = max(len(r) for r in inputs) * scale
    rows = [[] for _ in range(height)]
    for n, picture in enumerate(inputs):
        if n:
            for row in rows:
                row.extend([(0, 0, 0)] * 4)
        width = len(picture[0]) * scale
        for y in range(height):
            src = picture[y // scale] if y // scale < len(picture) else None
            rows[y].extend([p for p in src for _ in range(scale)] if src else [(0, 0, 0)] * width)
    write_png(out, rows)


if __name__ == "__main__":
    main()
