#!/usr/bin/env python3
"""Writes the pictures of the end-to-end rows (bench/endtoend.py) into DIR, each row in a
folder of its own with texts.tsv beside its files (a file and the text of one of its symbols
a line, a file of several symbols on several lines):

- screens/: 112 screenshots (RGB, 1280 x 720, 1920 x 1080 and 2560 x 1440) with one to three
  symbols of versions 2 to 10 among boxes of text-like strokes and colour panels, and 56
  document pages (grey, 1240 x 1754 and 2480 x 3508, A4 at 150 and 300 dpi) with one to
  three symbols among lines of text-like strokes;
- singles/: 1,000 single symbols exactly as `qrencode -o FILE TEXT` writes them (a 1-bit
  palette with an all-opaque tRNS chunk), versions 1 to 20, 3 to 6 pixels a module;
- a4/: one A4 page at 300 dpi (2480 x 3508 grey) with three symbols among text lines.

    bench/endtoend_corpus.py DIR

The symbols are libqrencode's (the qrencode command), level M; the pictures are drawn with
PIL. A run of the same version writes the same files.
"""

import argparse
import io
import os
import random
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

SCREEN_SIZES = ((1280, 720), (1920, 1080), (2560, 1440))
PAGE_SIZES = ((1240, 1754), (2480, 3508))
SCREENS = 112
PAGES = 56
SINGLES = 1000
QUIET_ZONE = 4
# The soft edges of rendered text and of a scan; the symbols are pasted sharp after it.
SMOOTHING = ImageFilter.BoxBlur(1)


def symbol_picture(text, version, module):
    """The symbol of `text` at `version` (or the least larger one that holds it), level M,
    `module` pixels a module, in a white quiet zone of 4 modules, as a greyscale picture."""
    done = subprocess.run(["qrencode", "-o", "-", "-t", "PNG", "-s", "1", "-m", str(QUIET_ZONE),
                           "-l", "M", "-v", str(version), text], capture_output=True, check=True)
    modules = Image.open(io.BytesIO(done.stdout)).convert("RGBA").convert("L")
    return modules.resize((modules.width * module, modules.height * module), Image.NEAREST)


def symbol_text(rng, name, index):
    """A text of its own for the symbol `index` of picture `name`, short enough for version 2."""
    letters = "".join(rng.choice("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789") for _ in range(6))
    return "%s/%d %s" % (name, index, letters)


def text_lines(draw, rng, box, ink, height, gap):
    """Lines of word-like strokes filling `box` (left, top, right, bottom)."""
    left, top, right, bottom = box
    y = top
    while y + height <= bottom:
        x = left
        end = right - rng.randrange(0, max(1, (right - left) // 3))
        while True:
            word = rng.randrange(height, height * 5)
            if x + word > end:
                break
            draw.rectangle((x, y, x + word - 1, y + height - 1), fill=ink)
            x += word + max(2, height // 2)
        y += height + gap


def place_symbols(picture, rng, name, count, versions, modules):
    """Pastes `count` symbols into `picture` where they do not overlap; their texts."""
    texts = []
    taken = []
    for index in range(count):
        text = symbol_text(rng, name, index)
        symbol = symbol_picture(text, rng.choice(versions), rng.choice(modules))
        for _ in range(200):
            x = rng.randrange(0, picture.width - symbol.width)
            y = rng.randrange(0, picture.height - symbol.height)
            box = (x, y, x + symbol.width, y + symbol.height)
            if all(box[2] <= t[0] or t[2] <= box[0] or box[3] <= t[1] or t[3] <= box[1]
                   for t in taken):
                break
        else:
            continue
        taken.append(box)
        picture.paste(symbol if picture.mode == "L" else symbol.convert(picture.mode), box[:2])
        texts.append(text)
    return texts


def screenshot(rng, name, size):
    """A screenshot: a side bar, a title bar, cards of text and colour panels, and symbols."""
    width, height = size
    picture = Image.new("RGB", size, (246, 247, 249))
    draw = ImageDraw.Draw(picture)
    bar = width // 6
    draw.rectangle((0, 0, bar, height), fill=(40, 44, 52))
    text_lines(draw, rng, (16, 60, bar - 16, height - 20), (200, 204, 210), 10, 14)
    draw.rectangle((bar, 0, width, 48), fill=(52, 101, 164))
    text_lines(draw, rng, (bar + 20, 18, bar + width // 3, 30), (255, 255, 255), 12, 0)
    y = 70
    while y < height - 60:
        x = bar + 20
        card_height = rng.randrange(120, 320)
        while x < width - 60:
            card_width = rng.randrange(200, 520)
            card = (x, y, min(x + card_width, width - 20), min(y + card_height, height - 20))
            if rng.random() < 0.3:
                colour = tuple(rng.randrange(60, 240) for _ in range(3))
                draw.rectangle(card, fill=colour)
            else:
                draw.rectangle(card, fill=(255, 255, 255), outline=(210, 214, 220))
                text_lines(draw, rng, (card[0] + 12, card[1] + 12, card[2] - 12, card[3] - 12),
                           (60, 64, 72), rng.choice((8, 10, 12)), 8)
            x += card_width + 20
        y += card_height + 20
    picture = picture.filter(SMOOTHING)
    count = rng.randrange(1, 4)
    return picture, place_symbols(picture, rng, name, count, range(2, 11), (3, 4, 5, 6))


def page(rng, name, size, count=None):
    """A document page: margins, a heading, lines of text, and symbols."""
    width, height = size
    scale = width / 1240
    picture = Image.new("L", size, 255)
    draw = ImageDraw.Draw(picture)
    margin = int(110 * scale)
    text_lines(draw, rng, (margin, margin, width - margin, margin + int(40 * scale)), 20,
               int(24 * scale), 0)
    text_lines(draw, rng, (margin, margin + int(90 * scale), width - margin, height - margin), 40,
               int(8 * scale), int(12 * scale))
    picture = picture.filter(SMOOTHING)
    count = count or rng.randrange(1, 4)
    modules = (3, 4) if width < 2000 else (6, 8, 10)
    return picture, place_symbols(picture, rng, name, count, range(2, 11), modules)


def write_row(folder, pictures):
    """Writes `pictures` (name, picture or PNG bytes, texts) and their texts.tsv."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "texts.tsv.part"), "w", encoding="utf-8") as listing:
        for name, picture, texts in pictures:
            path = os.path.join(folder, name)
            if isinstance(picture, bytes):
                with open(path + ".part", "wb") as f:
                    f.write(picture)
            else:
                picture.save(path + ".part", format="PNG")
            os.replace(path + ".part", path)
            for text in texts:
                listing.write("%s\t%s\n" % (name, text))
    os.replace(os.path.join(folder, "texts.tsv.part"), os.path.join(folder, "texts.tsv"))


def screens_row(folder):
    rng = random.Random(26)
    pictures = []
    for i in range(SCREENS):
        name = "screen%03d.png" % i
        picture, texts = screenshot(rng, name[:-4], SCREEN_SIZES[i % len(SCREEN_SIZES)])
        pictures.append((name, picture, texts))
    for i in range(PAGES):
        name = "page%03d.png" % i
        picture, texts = page(rng, name[:-4], PAGE_SIZES[i % len(PAGE_SIZES)])
        pictures.append((name, picture, texts))
    write_row(folder, pictures)


def singles_row(folder):
    rng = random.Random(1000)
    pictures = []
    for i in range(SINGLES):
        version = 1 + i % 20
        module = 3 + i // 20 % 4
        text = "Single %04d %s" % (i, "".join(rng.choice("abcdefghijklmnopqrstuvwxyz")
                                               for _ in range(rng.randrange(4, 12))))
        done = subprocess.run(["qrencode", "-o", "-", "-s", str(module), "-v", str(version), text],
                              capture_output=True, check=True)
        pictures.append(("single%04d.png" % i, done.stdout, [text]))
    write_row(folder, pictures)


def a4_row(folder):
    rng = random.Random(300)
    picture, texts = page(rng, "a4", (2480, 3508), count=3)
    write_row(folder, [("a4-300dpi.png", picture, texts)])


ROWS = {"screens": screens_row, "singles": singles_row, "a4": a4_row}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dir")
    parser.add_argument("--rows", default=",".join(ROWS), help="which rows, comma-separated")
    args = parser.parse_args()
    for row in args.rows.split(","):
        ROWS[row](os.path.join(args.dir, row))
    return 0


if __name__ == "__main__":
    sys.exit(main())
