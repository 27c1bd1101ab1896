#!/usr/bin/env python3
"""Writes the JPEG pictures the JPEG loader's tests read, each by Pillow's writer (libjpeg's
compressor), of QR Code symbols made by segno.

Usage: jpeg_pictures.py OUT_DIR

OUT_DIR/<name>.jpg for each case and OUT_DIR/pictures.tsv, one line a picture: name, the
text of its symbols joined by '|', and for each symbol its left, top and module in pixels
and its modules across (upright, quiet zone not counted). For the pictures read shrunk,
OUT_DIR/<name>.<n>.png is Pillow's own decoding of the JPEG at 1/n (libjpeg's DCT scaling,
through Image.draft).
"""

import os
import random
import sys

import segno
from PIL import Image, ImageDraw

NAVY, CREAM = (20, 30, 110), (250, 240, 215)


def draw(canvas, text, left, top, module, dark, version=None):
    qr = segno.make(text, error="m", micro=False, version=version, boost_error=False)
    pen = ImageDraw.Draw(canvas)
    for y, row in enumerate(qr.matrix):
        for x, bit in enumerate(row):
            if bit:
                pen.rectangle([left + x * module, top + y * module,
                               left + (x + 1) * module - 1, top + (y + 1) * module - 1], fill=dark)
    return (text, left, top, module, len(qr.matrix))


def colourful(width, height):
    """A light picture whose hue runs across it, so that its chroma is not flat."""
    picture = Image.new("RGB", (width, height))
    picture.putdata([(200 + (x * 55) // width, 190 + (y * 60) // height, 255 - (x * 40) // width)
                     for y in range(height) for x in range(width)])
    return picture


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    lines = []

    def save(name, picture, symbols, shrinks=(), **options):
        picture.save(os.path.join(out, name + ".jpg"), "JPEG", **options)
        for n in shrinks:
            decoded = Image.open(os.path.join(out, name + ".jpg"))
            decoded.draft(decoded.mode, (picture.width // n, picture.height // n))
            decoded.load()
            decoded.save(os.path.join(out, "%s.%d.png" % (name, n)))
        lines.append("\t".join([name, "|".join(s[0] for s in symbols)] +
                               ["%d %d %d %d" % s[1:] for s in symbols]))

    grey = Image.new("L", (173, 131), 255)
    save("grey-odd-size", grey, [draw(grey, "Velmira grey JPEG", 11, 9, 4, 0)], quality=90)
    grey = Image.new("L", (250, 190), 235)
    save("grey-progressive", grey, [draw(grey, "progressive grey", 40, 20, 5, 30)],
         quality=85, progressive=True)
    for name, subsampling in (("colour-444", 0), ("colour-422", 1), ("colour-420", 2)):
        picture = colourful(203, 151)
        symbol = draw(picture, "chroma " + name, 17, 13, 4, NAVY)
        save(name, picture, [symbol], quality=92, subsampling=subsampling)
    picture = Image.new("RGB", (301, 257), CREAM)
    save("colour-progressive-optimised", picture,
         [draw(picture, "https://example.org/progressive", 33, 29, 6, NAVY)],
         quality=80, progressive=True, optimize=True)
    # EXIF says the picture is to be shown turned a quarter; neither reader turns it.
    turned = Image.new("L", (180, 120), 250)
    exif = Image.Exif()
    exif[0x0112] = 6
    save("grey-exif-turned", turned, [draw(turned, "EXIF orientation 6", 30, 12, 4, 0)],
         quality=90, exif=exif.tobytes())
    picture = colourful(97, 89)
    save("colour-small", picture, [draw(picture, "small", 7, 5, 3, (0, 0, 0))], quality=95)

    # Large enough to be read shrunk first: one symbol of wide modules.
    big = Image.new("L", (4000, 3000), 240)
    save("big-grey", big, [draw(big, "https://example.org/velmira/shrunk", 1250, 700, 24, 20)],
         shrinks=(2, 4, 8), quality=85)
    big = Image.new("RGB", (4016, 3016), CREAM)
    save("big-colour", big, [draw(big, "colour read shrunk", 410, 1290, 20, NAVY)],
         shrinks=(2, 4), quality=85)
    # A symbol of two-pixel modules beside one of wide modules: the shrunk read cannot read
    # the small one, which only a full-size read gives.
    both = Image.new("L", (4000, 3000), 240)
    save("big-and-small", both,
         [draw(both, "https://example.org/velmira/wide-modules", 300, 300, 24, 20),
          draw(both, "only at full size", 2200, 1800, 2, 20)], quality=92)
    alone = Image.new("L", (4000, 3000), 240)
    save("small-alone", alone, [draw(alone, "a small symbol alone", 1700, 1100, 2, 20)],
         quality=92)

    # Beside a symbol that reads, a version 5 symbol at (2000, 1200), 24 px a module, whose
    # data modules are scribbled over beyond correction: a candidate of wide modules dropped.
    damaged = Image.new("L", (4000, 3000), 240)
    good = draw(damaged, "https://example.org/velmira/beside-a-damaged-one", 300, 300, 24, 20)
    draw(damaged, "damaged beyond correction", 2000, 1200, 24, 20, version=5)
    scribble = random.Random(26)
    pen = ImageDraw.Draw(damaged)
    for y in range(10, 27):
        for x in range(10, 27):
            pen.rectangle([2000 + x * 24, 1200 + y * 24, 2000 + x * 24 + 23, 1200 + y * 24 + 23],
                          fill=20 if scribble.random() < 0.5 else 240)
    save("big-and-damaged", damaged, [good], quality=92)

    cmyk = Image.new("CMYK", (64, 48), (0, 0, 0, 0))
    cmyk.save(os.path.join(out, "cmyk.jpg"), "JPEG")

    with open(os.path.join(out, "pictures.tsv.tmp"), "w", encoding="utf-8") as tsv:
        tsv.write("\n".join(lines) + "\n")
    os.replace(os.path.join(out, "pictures.tsv.tmp"), os.path.join(out, "pictures.tsv"))


if __name__ == "__main__":
    main()
