#!/usr/bin/python3
"""Writes palette files the way other programs do, for the import tests:
outside.pal as Paint Shop Pro writes JASC-PAL (CR LF line ends) and
outside.txt as Paint.NET writes its palettes (comment header, AARRGGBB lines,
one colour half transparent). Usage: write-outside-palettes.py [folder]"""
import os
import sys

EGA = [
    (0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170),
    (170, 0, 0), (170, 0, 170), (170, 85, 0), (170, 170, 170),
    (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255),
    (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255),
]


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(folder, "outside.pal"), "wb") as out:
        lines = ["JASC-PAL", "0100", str(len(EGA))] + ["%d %d %d" % rgb for rgb in EGA]
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))
    with open(os.path.join(folder, "outside.txt"), "wb") as out:
        lines = [
            ";paint.net Palette File",
            ";Downloaded from an outside script",
            ";Palette Name: EGA",
            ";Colors: %d" % len(EGA),
        ]
        for index, (r, g, b) in enumerate(EGA):
            alpha = 0x80 if index == 3 else 0xFF
            lines.append("%02X%02X%02X%02X" % (alpha, r, g, b))
        out.write(("\r\n".join(lines) + "\r\n").encode("ascii"))


if __name__ == "__main__":
    main()
