#!/usr/bin/python3
"""Projects for the export case, and the checks of what the program wrote,
made with tools other than ours: Pillow, ImageMagick, gifsicle, unzip, gcc.

Usage: exports.py make    (in the case's folder: writes the projects)
       exports.py check   (in the same folder afterwards: checks every file)
"""
import io
import json
import math
import os
import subprocess
import sys
import zipfile

from PIL import Image

CONVERT = "/usr/bin/convert"


def pixel(r, g, b, a):
    return (r << 24) | (g << 16) | (b << 8) | a


def rgba(value):
    return (value >> 24 & 255, value >> 16 & 255, value >> 8 & 255, value & 255)


def project(name, width, height, layers, frames):
    """layers: [(name, opacity)], frames: [(duration, [cel per layer])]."""
    return {
        "format": "kadro", "version": 5, "name": name, "width": width, "height": height,
        "layers": [{"id": "L%d" % i, "name": n, "visible": True, "locked": False, "opacity": o}
                   for i, (n, o) in enumerate(layers)],
        "frames": [{"id": "F%d" % i, "durationMs": d, "cels": cels} for i, (d, cels) in enumerate(frames)],
    }


# Hero: 6x4, an opaque bottom layer and a top layer with a few opaque pixels.
HERO_W, HERO_H = 6, 4


def hero_cels(f):
    bottom = [pixel(40 * x + 10 * f, 50 * y + 5, 100 + 50 * f, 255) for y in range(HERO_H) for x in range(HERO_W)]
    top = [0] * (HERO_W * HERO_H)
    top[f * HERO_W + f] = pixel(255, 0, 255, 255)
    top[(3 - f) * HERO_W + 5] = pixel(0, 255, 0, 255)
    return [bottom, top]


def hero():
    return project("Hero 像素", HERO_W, HERO_H, [("底层", 1), ("Top 层", 1)],
                   [(d, hero_cels(f)) for f, d in enumerate([100, 150, 200])])


def composite(cels):
    """Normal blending of layers whose pixels are fully opaque or fully transparent."""
    out = list(cels[0])
    for cel in cels[1:]:
        out = [p if p & 255 else o for o, p in zip(out, cel)]
    return out


# Anim: 8x4, one layer, the GIF timing and alpha cases.
ANIM_W, ANIM_H = 8, 4
ANIM_DURATIONS = [10, 104, 105, 10000]


def anim_cel(f):
    cel = []
    for y in range(ANIM_H):
        for x in range(ANIM_W):
            colour = (30 * x + f, 60 * y + 3 * f, 200 - 20 * x)
            alpha = {0: 127, 1: 128, 2: 0}.get(x, 255)
            cel.append(pixel(*colour, alpha))
    return cel


def anim():
    return project("Anim", ANIM_W, ANIM_H, [("", 1)], [(d, [anim_cel(f)]) for f, d in enumerate(ANIM_DURATIONS)])


# Grad: 512x512 gradient with a transparent disc and an opaque dark band.
GRAD = 512


def grad_cel():
    cel = []
    for y in range(GRAD):
        for x in range(GRAD):
            if (x - 256) ** 2 + (y - 256) ** 2 < 90 ** 2:
                cel.append(pixel(x // 2, y // 2, 7, (x + y) % 128))
            elif 40 <= y < 64:
                cel.append(pixel(x % 6, 0, y % 5, 255))
            else:
                cel.append(pixel(x // 2, y // 2, (x + y) // 4, 255))
    return cel


def make():
    for name, doc in [("hero", hero()), ("anim", anim()), ("grad", project("Grad", GRAD, GRAD, [("", 1)], [(100, [grad_cel()])]))]:
        with open(name + ".vintra", "w", encoding="utf-8") as out:
            json.dump(doc, out, ensure_ascii=False, separators=(",", ":"))


failures = []


def expect(what, ok, detail=""):
    if not ok:
        failures.append("%s %s" % (what, detail))


def image_rgba(data):
    image = Image.open(io.BytesIO(data) if isinstance(data, bytes) else data)
    expect("8-bit RGBA PNG", image.mode == "RGBA", image.mode)
    return list(image.convert("RGBA").getdata())


def scaled(cel, width, height, scale):
    return [cel[(y // scale) * width + x // scale] for y in range(height * scale) for x in range(width * scale)]


def check_png_exports():
    frames = [composite(hero_cels(f)) for f in range(3)]
    expect("current frame PNG", image_rgba("current.png") == [rgba(p) for p in frames[0]])
    # Sheet: two columns, frames 0 1 / 2 and an empty cell.
    sheet = image_rgba("sheet.png")
    expect("sheet size", Image.open("sheet.png").size == (2 * HERO_W, 2 * HERO_H))
    for f, cel in enumerate(frames):
        left, top = (f % 2) * HERO_W, (f // 2) * HERO_H
        got = [sheet[(top + y) * 2 * HERO_W + left + x] for y in range(HERO_H) for x in range(HERO_W)]
        expect("sheet cell %d" % f, got == [rgba(p) for p in cel])


def check_c():
    main = r'''
#include <stdio.h>
#include "hero.c"
int main(void) {
  printf("%d %d %d\n", KADRO_HERO_FRAME_COUNT, KADRO_HERO_FRAME_WIDTH, KADRO_HERO_FRAME_HEIGHT);
  for (int f = 0; f < KADRO_HERO_FRAME_COUNT; ++f) {
    printf("%u", kadro_hero_duration_ms[f]);
    for (int i = 0; i < KADRO_HERO_FRAME_WIDTH * KADRO_HERO_FRAME_HEIGHT; ++i) printf(" %u", kadro_hero_data[f][i]);
    printf("\n");
  }
  return 0;
}
'''
    with open("print_c.c", "w") as out:
        out.write(main)
    build = subprocess.run(["gcc", "-std=c99", "-Wall", "-Werror", "-o", "print_c", "print_c.c"], capture_output=True, text=True)
    expect("C source compiles", build.returncode == 0, build.stderr)
    if build.returncode:
        return
    lines = subprocess.run(["./print_c"], capture_output=True, text=True, check=True).stdout.split("\n")
    expect("C macros", lines[0] == "3 %d %d" % (HERO_W, HERO_H), lines[0])
    for f, duration in enumerate([100, 150, 200]):
        values = [int(v) for v in lines[1 + f].split()]
        abgr = [(p & 255) << 24 | (p >> 8 & 255) << 16 | (p >> 16 & 255) << 8 | p >> 24 for p in composite(hero_cels(f))]
        expect("C frame %d" % f, values == [duration] + abgr)


def stored_entries(path):
    listing = subprocess.run(["unzip", "-Z1", path], capture_output=True)
    expect("unzip lists " + path, listing.returncode == 0, listing.stderr)
    names = listing.stdout.decode("utf-8").split("\n")[:-1]
    with zipfile.ZipFile(path) as archive:
        infos = archive.infolist()
        expect(path + " names agree with unzip", [i.filename for i in infos] == names, names)
        for info in infos:
            expect(path + " stored", info.compress_type == zipfile.ZIP_STORED, info.filename)
            expect(path + " dated 1980-01-01", info.date_time == (1980, 1, 1, 0, 0, 0), info.date_time)
            expect(path + " mode 0644", info.external_attr >> 16 == 0o100644, oct(info.external_attr >> 16))
            expect(path + " UTF-8 flag", info.flag_bits & 0x800, info.filename)
        test = subprocess.run(["unzip", "-tq", path], capture_output=True)
        expect("unzip tests " + path, test.returncode == 0, test.stdout)
        return {info.filename: archive.read(info) for info in infos}


def check_frame_zips():
    # Split layers with their names, scale 2, prefix "帧_", all three frames.
    entries = stored_entries("frames.zip")
    layers = ["底层", "Top 层"]
    expected = ["%s_帧_%d.png" % (layer, n) for layer in layers for n in (1, 2, 3)]
    expect("split entry names", list(entries) == expected, list(entries))
    for l, layer in enumerate(layers):
        for f in range(3):
            got = image_rgba(entries.get("%s_帧_%d.png" % (layer, f + 1), b""))
            want = [rgba(p) for p in scaled(hero_cels(f)[l], HERO_W, HERO_H, 2)]
            expect("split PNG %s %d" % (layer, f), got == want)
    os.makedirs("extracted", exist_ok=True)
    unzip = subprocess.run(["unzip", "-o", "-q", "frames.zip", "-d", "extracted"], capture_output=True)
    expect("unzip extracts", unzip.returncode == 0, unzip.stderr)
    expect("extracted names intact", sorted(os.listdir("extracted")) == sorted(expected), os.listdir("extracted"))
    # Flattened, ping-pong 0 1 2 1, scale 1.
    flat = stored_entries("flat.zip")
    expect("flat entry names", list(flat) == ["sprite_0.png", "sprite_1.png", "sprite_2.png", "sprite_3.png"], list(flat))
    for position, f in enumerate([0, 1, 2, 1]):
        got = image_rgba(flat.get("sprite_%d.png" % position, b""))
        expect("flat PNG %d" % position, got == [rgba(p) for p in composite(hero_cels(f))])


def check_atlas():
    entries = stored_entries("atlas.zip")
    expect("atlas entries in order", list(entries) == ["spritesheet.png", "spritesheet.json"], list(entries))
    scale, padding, spacing, columns = 2, 1, 2, 2
    cell_w, cell_h = HERO_W * scale, HERO_H * scale
    width = 2 * padding + columns * cell_w + (columns - 1) * spacing
    height = 2 * padding + 2 * cell_h + spacing
    frames = []
    sheet = [(0, 0, 0, 0)] * (width * height)
    for i, f in enumerate([0, 1, 2]):
        x, y = padding + (i % columns) * (cell_w + spacing), padding + (i // columns) * (cell_h + spacing)
        frames.append({"duration": [100, 150, 200][f], "frame": {"h": cell_h, "w": cell_w, "x": x, "y": y},
                       "sourceFrameIndex": f, "sourceSize": {"h": HERO_H, "w": HERO_W}})
        big = scaled(composite(hero_cels(f)), HERO_W, HERO_H, scale)
        for yy in range(cell_h):
            for xx in range(cell_w):
                sheet[(y + yy) * width + x + xx] = rgba(big[yy * cell_w + xx])
    meta = {"app": "Kadro", "format": "RGBA8888", "image": "spritesheet.png", "scale": scale, "schemaVersion": 2,
            "size": {"h": height, "w": width}, "version": "0.64.0"}
    want = json.dumps({"frames": frames, "meta": meta}, indent=2, sort_keys=True).encode()
    expect("atlas JSON byte for byte", entries.get("spritesheet.json") == want, entries.get("spritesheet.json"))
    expect("atlas sheet pixels", image_rgba(entries.get("spritesheet.png", b"")) == sheet)


def check_piskel():
    text = open("hero.piskel", encoding="utf-8").read()
    doc = json.loads(text)
    compact = lambda value: json.dumps(value, ensure_ascii=False, separators=(",", ":"), sort_keys=True)
    expect("piskel compact with sorted keys", compact(doc) == text)
    piskel = doc["piskel"]
    expect("piskel header", doc["modelVersion"] == 2 and piskel["name"] == "Hero 像素" and piskel["width"] == HERO_W
           and piskel["height"] == HERO_H and piskel["description"] == "" and piskel["hiddenFrames"] == [], piskel.keys())
    expect("piskel fps", piskel["fps"] == 10.0 and '"fps":10.0' in text, piskel["fps"])
    for l, layer_text in enumerate(piskel["layers"]):
        layer = json.loads(layer_text)
        expect("layer text compact", compact(layer) == layer_text)
        expect("layer fields", layer["name"] == ["底层", "Top 层"][l] and layer["frameCount"] == 3 and layer["opacity"] == 1.0)
        for f, chunk in enumerate(layer["chunks"]):
            expect("chunk layout", chunk["layout"] == [[f]], chunk["layout"])
            prefix = "data:image/png;base64,"
            expect("data URL", chunk["base64PNG"].startswith(prefix))
            import base64
            png = base64.b64decode(chunk["base64PNG"][len(prefix):], validate=True)
            expect("chunk pixels %d %d" % (l, f), image_rgba(png) == [rgba(p) for p in hero_cels(f)[l]])


def gif_frames_with_imagemagick(path, width, height):
    raw = subprocess.run([CONVERT, path, "-coalesce", "-depth", "8", "rgba:-"], capture_output=True, check=True).stdout
    size = width * height * 4
    return [[tuple(raw[i + k * 4:i + k * 4 + 4]) for k in range(width * height)] for i in range(0, len(raw), size)]


def expected_gif_pixel(p):
    r, g, b, a = rgba(p)
    return (r, g, b, 255) if a >= 128 else (0, 0, 0, 0)


def check_gifs():
    info = subprocess.run(["gifsicle", "--info", "anim.gif"], capture_output=True, text=True)
    expect("gifsicle reads anim.gif", info.returncode == 0 and info.stderr == "", info.stderr)
    expect("gifsicle: loops forever", "loop forever" in info.stdout, info.stdout)
    for delay in ["0.01s", "0.10s", "0.11s", "10.00s"]:
        expect("gifsicle delay " + delay, "delay " + delay in info.stdout, info.stdout)
    image = Image.open("anim.gif")
    expect("four frames", image.n_frames == 4, image.n_frames)
    expect("loop 0", image.info.get("loop") == 0, image.info)
    durations = []
    want = [[expected_gif_pixel(p) for p in anim_cel(f)] for f in range(4)]
    for f in range(4):
        image.seek(f)
        durations.append(image.info.get("duration"))
        got = [(r, g, b, a) if a else (0, 0, 0, 0) for r, g, b, a in image.convert("RGBA").getdata()]
        expect("Pillow frame %d exact" % f, got == want[f])
    expect("durations in hundredths", durations == [10, 100, 110, 10000], durations)
    magick = gif_frames_with_imagemagick("anim.gif", ANIM_W, ANIM_H)
    for f in range(4):
        got = [p if p[3] else (0, 0, 0, 0) for p in magick[f]]
        expect("ImageMagick frame %d exact" % f, got == want[f])

    info = subprocess.run(["gifsicle", "--info", "grad.gif"], capture_output=True, text=True)
    expect("gifsicle reads grad.gif", info.returncode == 0 and info.stderr == "", info.stderr)
    source = grad_cel()
    for name, pixels in [("Pillow", list(Image.open("grad.gif").convert("RGBA").getdata())),
                         ("ImageMagick", gif_frames_with_imagemagick("grad.gif", GRAD, GRAD)[0])]:
        holes = sum(1 for s, p in zip(source, pixels) if (s & 255 >= 128) != (p[3] == 255))
        expect(name + ": transparent set kept exactly", holes == 0, holes)
        squared = n = 0
        for s, p in zip(source, pixels):
            if s & 255 >= 128:
                squared += sum((c - d) ** 2 for c, d in zip(rgba(s)[:3], p[:3]))
                n += 3
        psnr = 10 * math.log10(255 ** 2 / (squared / n))
        expect(name + ": PSNR at least 30 dB", psnr >= 30, psnr)
        print("%s: gradient PSNR %.2f dB" % (name, psnr))


def check():
    check_png_exports()
    check_c()
    check_frame_zips()
    check_atlas()
    check_piskel()
    check_gifs()
    copy = json.load(open("copy.vintra", encoding="utf-8"))
    expect("project copy", copy["name"] == "Hero 像素" and len(copy["frames"]) == 3)
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make()
    else:
        sys.exit(check())
