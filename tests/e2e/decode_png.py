#!/usr/bin/python3
"""Decodes an 8-bit RGBA PNG with zlib alone and compares it with the expected
size and bytes. Usage: decode_png.py <file.png> <width> <height> <b0,b1,...>"""
import struct
import sys
import zlib


def decode(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, header, idat = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise ValueError("bad CRC in " + kind.decode())
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("not 8-bit RGBA without interlacing: %r" % (header,))
    raw, stride, out = zlib.decompress(idat), width * 4, bytearray()
    for y in range(height):
        kind, line = raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        prev = out[(y - 1) * stride:y * stride] if y else bytes(stride)
        row = bytearray(stride)
        for x in range(stride):
            a = row[x - 4] if x >= 4 else 0
            b = prev[x]
            c = prev[x - 4] if x >= 4 else 0
            if kind == 0:
                p = 0
            elif kind == 1:
                p = a
            elif kind == 2:
                p = b
            elif kind == 3:
                p = (a + b) // 2
            else:
                q = a + b - c
                pa, pb, pc = abs(q - a), abs(q - b), abs(q - c)
                p = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
            row[x] = (line[x] + p) & 0xFF
        out += row
    return width, height, bytes(out)


if __name__ == "__main__":
    path, width, height, expected = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    got = decode(open(path, "rb").read())
    want = (width, height, bytes(int(v) for v in expected.split(",")))
    if got != want:
        print("decoded %r, expected %r" % (got, want))
        sys.exit(1)
