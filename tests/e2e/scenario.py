#!/usr/bin/python3
"""The sprite sheet a new user imports in the first-session case, and the
checks of every file that session wrote, made with tools other than ours:
Pillow, gifsicle, unzip and Python's own JSON and ZIP readers.

Usage: scenario.py make    (in the case's folder: writes sheet.png)
       scenario.py check   (in the same folder afterwards: checks every file)
"""
import json
import subprocess
import sys
import zipfile
import io

from PIL import Image

CELL = 16
CELLS = 4
failures = []


def expect(name, ok, detail=""):
    if not ok:
        failures.append("%s: %s" % (name, str(detail)[:300]))


def cell_pixels(n):
    """Cell n of the sheet: a bar whose colour and height depend on n, on transparency."""
    pixels = [(0, 0, 0, 0)] * (CELL * CELL)
    for y in range(2 + n, 14):
        for x in range(3, 3 + 3 * (n + 1)):
            pixels[y * CELL + x] = (60 * n + 20, 200 - 40 * n, 90, 255)
    return pixels


def make():
    sheet = Image.new("RGBA", (CELL * CELLS, CELL))
    for n in range(CELLS):
        cell = Image.new("RGBA", (CELL, CELL))
        cell.putdata(cell_pixels(n))
        sheet.paste(cell, (n * CELL, 0))
    sheet.save("sheet.png")


def image_rgba(data):
    return list(Image.open(io.BytesIO(data)).convert("RGBA").getdata())


def crop(pixels, width, x, y, w, h):
    return [pixels[(y + yy) * width + x + xx] for yy in range(h) for xx in range(w)]


def check_project():
    doc = json.load(open("walker.vintra", encoding="utf-8"))
    expect("project name", doc.get("name") == "walker", doc.get("name"))
    expect("project size", (doc.get("width"), doc.get("height")) == (16, 16))
    expect("two layers", len(doc.get("layers", [])) == 2, doc.get("layers"))
    frames = doc.get("frames", [])
    expect("three frames", len(frames) == 3, len(frames))
    painted = lambda f, l: sorted({p for p in frames[f]["cels"][l] if p & 255})
    if len(frames) == 3 and len(doc.get("layers", [])) == 2:
        expect("frame 1 drawn on both layers, in two colours", painted(0, 0) and painted(0, 1) and painted(0, 0) != painted(0, 1),
               (painted(0, 0), painted(0, 1)))
        expect("frames 2 and 3 drawn on layer 2, each in its colour", painted(1, 1) and painted(2, 1) and painted(1, 1) != painted(2, 1),
               (painted(1, 1), painted(2, 1)))
    tags = doc.get("tags", [])
    expect("one tag over frames 2 and 3", len(tags) == 1 and tags[0].get("name") == "walk"
           and tags[0].get("frameIds") == [f.get("id") for f in frames[1:]], tags)


def check_gif():
    info = subprocess.run(["gifsicle", "--info", "sheet.gif"], capture_output=True, text=True)
    expect("gifsicle reads the GIF", info.returncode == 0 and info.stderr == "", info.stderr)
    expect("gifsicle: 4 images", "4 images" in info.stdout, info.stdout)
    image = Image.open("sheet.gif")
    expect("Pillow: four frames of 16 x 16", image.n_frames == CELLS and image.size == (CELL, CELL), (image.n_frames, image.size))
    for n in range(min(image.n_frames, CELLS)):
        image.seek(n)
        got = list(image.convert("RGBA").getdata())
        want = cell_pixels(n)
        same = all((g[3] == 0 and w[3] == 0) or g == w for g, w in zip(got, want))
        expect("GIF frame %d is sheet cell %d" % (n, n), same)


def check_atlas():
    test = subprocess.run(["unzip", "-tq", "sheet-atlas.zip"], capture_output=True)
    expect("unzip tests the atlas", test.returncode == 0, test.stdout)
    with zipfile.ZipFile("sheet-atlas.zip") as archive:
        names = archive.namelist()
        expect("atlas entries", names == ["spritesheet.png", "spritesheet.json"], names)
        if names != ["spritesheet.png", "spritesheet.json"]:
            return
        atlas = json.loads(archive.read("spritesheet.json"))
        sheet = Image.open(io.BytesIO(archive.read("spritesheet.png"))).convert("RGBA")
    pixels = list(sheet.getdata())
    frames = atlas.get("frames", [])
    expect("four atlas frames", [f.get("sourceFrameIndex") for f in frames] == list(range(CELLS)), frames)
    for n, frame in enumerate(frames[:CELLS]):
        rect = frame["frame"]
        expect("atlas frame %d unscaled" % n, (rect["w"], rect["h"]) == (CELL, CELL), rect)
        got = crop(pixels, sheet.width, rect["x"], rect["y"], rect["w"], rect["h"])
        expect("atlas frame %d is sheet cell %d" % (n, n), got == cell_pixels(n))


def check_clipboard():
    got = list(Image.open("clipboard.png").convert("RGBA").getdata())
    expect("the clipboard holds frame 1 as another program reads it", got == cell_pixels(0))


def check():
    check_project()
    check_gif()
    check_atlas()
    check_clipboard()
    if failures:
        print("\n".join(failures))
        sys.exit(1)


if __name__ == "__main__":
    {"make": make, "check": check}[sys.argv[1]]()
