#!/usr/bin/env python3
"""Writes the scenes corpus: pictures that stand for the symbols people meet in the world.

Every symbol comes from an independent encoder (qrencode for QR Code, segno for Micro QR,
zint for rMQR and Structured Append); every distortion is one of those below, made here with
NumPy, SciPy and PIL from a seed, so that the same command writes the same files. Each class
is a table of cases: the small corpus (the test's) takes each row of the table once, the full
one (--full, for measuring) several times with other texts, versions and jitter.

    make_scenes.py OUT_DIR [--full] [--jobs N]

writes OUT_DIR/<class>/<case>.<png|jpg> (<case>.<n>.png for a case of several pictures, a
Structured Append message over a batch) and OUT_DIR/manifest.json, whose "pictures" list
holds for every picture its file (relative to OUT_DIR), class, case (CLASS-ROW-REPETITION),
the symbols it holds (type, version, level, text), the texts a reader may rightly give
("texts", and "joinedTexts" for a Structured Append message put together), and the
distortion's parameters.
"""

import argparse
import functools
import io
import json
import math
import operator
import os
import subprocess
import sys
import zlib
from concurrent.futures import ProcessPoolExecutor

import numpy as np
from PIL import Image, ImageDraw
from scipy import ndimage

# ---------------------------------------------------------------------------------------------
# Symbols from the independent encoders, as boolean module matrices (True for dark), without
# their quiet zones.


def png_modules(png_bytes):
    picture = Image.open(io.BytesIO(png_bytes)).convert("RGBA")
    white = Image.new("RGBA", picture.size, (255, 255, 255, 255))
    grey = np.asarray(Image.alpha_composite(white, picture).convert("L"))
    return grey < 128


def qrencode_modules(text, level="M", version=None):
    cmd = ["qrencode", "-s", "1", "-m", "0", "-l", level, "-o", "-"]
    if version:
        cmd += ["-v", str(version)]
    png = subprocess.run(cmd + [text], check=True, capture_output=True).stdout
    modules = png_modules(png)
    return modules, str((modules.shape[0] - 17) // 4)


def segno_micro_modules(text, version, level=None):
    import segno

    symbol = segno.make(text, version=version, error=level, micro=True, boost_error=False)
    return np.array(symbol.matrix, dtype=bool), symbol.version, symbol.error or "-"


# rMQR's sizes (ISO/IEC 23941 Table 1), in zint's order of --vers=1..32.
RMQR_SIZES = [
    (h, w)
    for h, widths in [
        (7, (43, 59, 77, 99, 139)),
        (9, (43, 59, 77, 99, 139)),
        (11, (27, 43, 59, 77, 99, 139)),
        (13, (27, 43, 59, 77, 99, 139)),
        (15, (43, 59, 77, 99, 139)),
        (17, (43, 59, 77, 99, 139)),
    ]
    for w in widths
]


def zint_modules(barcode, text, extra=()):
    cmd = ["zint", "-b", str(barcode), "--scale=0.5", "--direct", "--filetype=PNG"]
    cmd += list(extra) + ["-d", text]
    png = subprocess.run(cmd, check=True, capture_output=True).stdout
    return png_modules(png)


def zint_rmqr_modules(text, size_index, level="M"):
    modules = zint_modules(145, text, ["--vers=%d" % (size_index + 1), "--secure=%d" % (
        2 if level == "M" else 4)])
    h, w = modules.shape
    return modules, "R%dx%d" % (h, w)


def zint_append_modules(text, index, count, ident):
    modules = zint_modules(58, text, ["--structapp=%d,%d,%d" % (index, count, ident)])
    return modules, str((modules.shape[0] - 17) // 4)


# ---------------------------------------------------------------------------------------------
# Drawing: a module matrix drawn at a whole number of pixels a module, as luminance in 0..1
# (float32), optionally in colour (H x W x 3).


def with_quiet_zone(modules, quiet):
    return np.pad(modules, quiet, constant_values=False)


def draw_square(modules, px):
    return np.where(np.kron(modules, np.ones((px, px), dtype=bool)), 0.0, 1.0).astype(np.float32)


def finder_mask(modules, kind):
    """Modules of the finder patterns and their separators: three for QR Code, one for Micro
    QR, the finder and the corner finder sub-pattern for rMQR."""
    h, w = modules.shape
    mask = np.zeros((h, w), dtype=bool)
    mask[:8, :8] = True
    if kind == "QR":
        mask[:8, w - 8:] = True
        mask[h - 8:, :8] = True
    elif kind == "rMQR":
        mask[h - 5:, w - 5:] = True
    return mask


def draw_styled(modules, px, style, kind="QR", quiet=4, colours=None):
    """Rounded or dotted modules (the finder patterns kept square or drawn alike), and
    coloured finder patterns. Returns RGB in 0..1."""
    padded = with_quiet_zone(modules, quiet)
    finders = with_quiet_zone(finder_mask(modules, kind), quiet)
    h, w = padded.shape
    light = (colours or {}).get("light", (255, 255, 255))
    dark = (colours or {}).get("dark", (0, 0, 0))
    finder_colour = (colours or {}).get("finder", dark)
    image = Image.new("RGB", (w * px, h * px), light)
    draw = ImageDraw.Draw(image)
    for y, x in zip(*np.nonzero(padded)):
        box = [x * px, y * px, (x + 1) * px - 1, (y + 1) * px - 1]
        in_finder = finders[y, x]
        colour = finder_colour if in_finder else dark
        shape = style if not (in_finder and style != "dots-all") else "square"
        if shape == "rounded":
            draw.rounded_rectangle(box, radius=max(1, int(px * 0.25)), fill=colour)
        elif shape in ("dots", "dots-all"):
            inset = px * 0.1
            draw.ellipse([box[0] + inset, box[1] + inset, box[2] - inset, box[3] - inset],
                         fill=colour)
        else:
            draw.rectangle(box, fill=colour)
    return np.asarray(image, dtype=np.float32) / 255.0


def draw_logo(rgb, fraction, rng):
    """A logo over the centre: a white plate with a coloured disc and a bar, `fraction` of the
    symbol's side."""
    h, w = rgb.shape[:2]
    size = int(min(h, w) * fraction)
    image = Image.fromarray((rgb * 255).astype(np.uint8))
    draw = ImageDraw.Draw(image)
    x0, y0 = (w - size) // 2, (h - size) // 2
    draw.rounded_rectangle([x0, y0, x0 + size, y0 + size], radius=size // 6,
                           fill=(255, 255, 255))
    hue = tuple(int(c) for c in rng.integers(30, 220, 3))
    m = size // 8
    draw.ellipse([x0 + m, y0 + m, x0 + size - m, y0 + size - m], fill=hue)
    middle = y0 + size // 2
    draw.rectangle([x0 + 2 * m, middle - m // 2, x0 + size - 2 * m, middle + m // 2],
                   fill=(255, 255, 255))
    return np.asarray(image, dtype=np.float32) / 255.0


def text_clutter(page, rng, keep_out, line_height, ink=0.25):
    """Lines of word-like dark bars over a page (grey, 0..1), sparing the boxes in
    `keep_out` (x0, y0, x1, y1)."""
    h, w = page.shape[:2]
    y = int(line_height * 1.5)
    while y + line_height < h - line_height:
        if rng.random() < 0.25:  # a paragraph's end
            y += int(line_height * 1.7)
            continue
        x = int(line_height * 2)
        while x < w - line_height * 2:
            word = int(rng.integers(2, 9)) * line_height // 2
            box = (x, y, min(x + word, w - line_height * 2), y + line_height // 2)
            if not any(box[0] < k[2] and box[2] > k[0] and box[1] < k[3] and box[3] > k[1]
                       for k in keep_out):
                page[box[1]:box[3], box[0]:box[2]] = ink
            x += word + line_height // 2
        y += int(line_height * 1.7)
    return page


# ---------------------------------------------------------------------------------------------
# The camera: a page seen under a perspective (a plane turned about two axes and in its own
# plane, through a pinhole), a slight barrel distortion of the lens, then blur, shading,
# noise and JPEG.


def homography(src, dst):
    """The 3x3 projective transform taking the four points `src` to `dst`."""
    rows = []
    for (x, y), (u, v) in zip(src, dst):
        rows.append([x, y, 1, 0, 0, 0, -u * x, -u * y, -u])
        rows.append([0, 0, 0, x, y, 1, -v * x, -v * y, -v])
    _, _, vt = np.linalg.svd(np.array(rows, dtype=np.float64))
    return (vt[-1] / vt[-1, -1]).reshape(3, 3)


def camera_view(center, module_px, page_module_px, tilt_x, tilt_y, turn, out_size):
    """Where the page's points go in the picture: the page is a plane around `center` (page
    pixels), turned by `turn` degrees in its plane, tilted by tilt_x and tilt_y degrees away
    from the camera, seen at `module_px` picture pixels a module at the centre."""
    ax, ay, az = (math.radians(a) for a in (tilt_x, tilt_y, turn))
    rz = np.array([[math.cos(az), -math.sin(az), 0], [math.sin(az), math.cos(az), 0], [0, 0, 1]])
    rx = np.array([[1, 0, 0], [0, math.cos(ax), -math.sin(ax)], [0, math.sin(ax), math.cos(ax)]])
    ry = np.array([[math.cos(ay), 0, math.sin(ay)], [0, 1, 0], [-math.sin(ay), 0, math.cos(ay)]])
    rotation = ry @ rx @ rz
    distance = 3.0  # in units of the page's half-size: a phone held at arm's length
    half = 1000.0
    src = [(center[0] + dx * half, center[1] + dy * half) for dx, dy in
           ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    dst = []
    for dx, dy in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        p = rotation @ np.array([dx, dy, 0.0]) + np.array([0, 0, distance])
        dst.append((p[0] / p[2] * distance, p[1] / p[2] * distance))
    h = homography(src, dst)
    # Scale so that one page module at the centre spans module_px picture pixels.
    c = h @ np.array([center[0], center[1], 1.0])
    e = h @ np.array([center[0] + page_module_px, center[1], 1.0])
    f = h @ np.array([center[0], center[1] + page_module_px, 1.0])
    c2, e2, f2 = c[:2] / c[2], e[:2] / e[2], f[:2] / f[2]
    scale = module_px / math.sqrt(abs(np.cross(e2 - c2, f2 - c2)))
    shift = np.array([[scale, 0, out_size[0] / 2 - scale * c2[0]],
                      [0, scale, out_size[1] / 2 - scale * c2[1]], [0, 0, 1]])
    return shift @ h


def photograph(page, page_to_picture, out_size, barrel, background, rng):
    """Samples `page` (grey or RGB, 0..1) as the camera sees it, in strips of rows so that a
    48-megapixel frame stays within memory. Outside the page lies `background`."""
    w, h = out_size
    inverse = np.linalg.inv(page_to_picture)
    scale = abs(np.linalg.det(page_to_picture[:2, :2])) ** 0.5
    # Filter the page before shrinking it, as the lens and the sensor do.
    if scale < 1:
        sigma = 0.45 / scale
        page = ndimage.gaussian_filter(page, (sigma, sigma, 0) if page.ndim == 3 else sigma)
    channels = page.shape[2] if page.ndim == 3 else 1
    out = np.empty((h, w, channels), dtype=np.float32)
    half_diagonal = math.hypot(w, h) / 2
    strip = max(1, 4_000_000 // w)
    for y0 in range(0, h, strip):
        ys, xs = np.mgrid[y0:min(h, y0 + strip), 0:w].astype(np.float64)
        # Barrel distortion: a picture point at radius r shows the ideal point at r(1 + k r^2).
        dx, dy = xs - w / 2, ys - h / 2
        r2 = (dx * dx + dy * dy) / (half_diagonal * half_diagonal)
        xs, ys = w / 2 + dx * (1 + barrel * r2), h / 2 + dy * (1 + barrel * r2)
        pw = inverse[2, 0] * xs + inverse[2, 1] * ys + inverse[2, 2]
        px = (inverse[0, 0] * xs + inverse[0, 1] * ys + inverse[0, 2]) / pw
        py = (inverse[1, 0] * xs + inverse[1, 1] * ys + inverse[1, 2]) / pw
        for c in range(channels):
            plane = page[:, :, c] if page.ndim == 3 else page
            out[y0:y0 + px.shape[0], :, c] = ndimage.map_coordinates(
                plane, [py, px], order=1, mode="constant", cval=background)
    return out if channels > 1 else out[:, :, 0]


def motion_kernel(length, angle):
    size = int(math.ceil(length)) | 1
    kernel = np.zeros((size, size), dtype=np.float32)
    c = size // 2
    for t in np.linspace(-length / 2, length / 2, size * 4):
        kernel[int(round(c + t * math.sin(math.radians(angle)))),
               int(round(c + t * math.cos(math.radians(angle))))] += 1
    return kernel / kernel.sum()


def per_channel(image, f):
    if image.ndim == 2:
        return f(image)
    return np.stack([f(image[:, :, c]) for c in range(image.shape[2])], axis=2)


def blur(image, kind, amount):
    if kind == "gauss" and amount > 0:
        return per_channel(image, lambda p: ndimage.gaussian_filter(p, amount))
    if kind == "motion" and amount > 0:
        kernel = motion_kernel(amount, 30.0)
        return per_channel(image, lambda p: ndimage.convolve(p, kernel, mode="nearest"))
    return image


def shade(image, kind, rng):
    """Uneven light: a gradient across the picture, a shadow's soft edge across the symbol, or
    a glare spot over it."""
    h, w = image.shape[:2]
    ys, xs = np.mgrid[0:h, 0:w].astype(np.float32)
    if kind == "gradient":
        angle = rng.uniform(0, 2 * math.pi)
        t = ((xs - w / 2) * math.cos(angle) + (ys - h / 2) * math.sin(angle)) / max(w, h) + 0.5
        light = 1.0 - 0.55 * np.clip(t, 0, 1)
    elif kind == "shadow":
        angle = rng.uniform(0, 2 * math.pi)
        d = (xs - w / 2) * math.cos(angle) + (ys - h / 2) * math.sin(angle)
        light = 1.0 - 0.55 / (1 + np.exp(-d / (0.01 * max(w, h))))
    elif kind == "glare":
        cx, cy = w * rng.uniform(0.4, 0.6), h * rng.uniform(0.4, 0.6)
        r = min(w, h) * rng.uniform(0.06, 0.12)
        spot = 0.7 * np.exp(-((xs - cx) ** 2 + (ys - cy) ** 2) / (2 * r * r))
        if image.ndim == 3:
            spot = spot[:, :, None]
        return np.clip(image + spot, 0, 1)
    else:
        return image
    if image.ndim == 3:
        light = light[:, :, None]
    return image * light


def sensor_noise(image, sigma, rng):
    if sigma <= 0:
        return image
    return np.clip(image + rng.normal(0, sigma / 255.0, image.shape).astype(np.float32), 0, 1)


# ---------------------------------------------------------------------------------------------
# Writing: each picture to a temporary name, then renamed.


def save(image, path, quality=None):
    data = np.clip(np.round(image * 255), 0, 255).astype(np.uint8)
    picture = Image.fromarray(data)
    tmp = path + ".part"
    if quality:
        picture.save(tmp, "JPEG", quality=int(quality))
    else:
        picture.save(tmp, "PNG")
    os.replace(tmp, path)


def seeded(*key):
    return np.random.default_rng(zlib.crc32("/".join(str(k) for k in key).encode()))


def case_key(row, rep):
    """A case's name within its class: its table row and its repetition of that row."""
    return "%02d-%d" % (row, rep)


def case_number(row, rep):
    """A number that differs from case to case of one class, for the texts of small symbols."""
    return row * 10 + rep


def text_for(rng, kind, case, length):
    """A text of about `length` characters that no other case holds."""
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
    stem = "https://velmira.example/%s/%s/" % (kind, case)
    tail = "".join(alphabet[i] for i in rng.integers(0, len(alphabet), max(4, length - len(stem))))
    return stem + tail


def qr_symbol(text, level, version=None):
    modules, v = qrencode_modules(text, level, version)
    return modules, {"type": "QR", "version": v, "level": level, "text": text}


# ---------------------------------------------------------------------------------------------
# The classes. Each is a table of rows; a case is a row with its seed's text, version and
# jitter. A case function returns the picture and its manifest entry.

def printed_page(modules, px, margin, paper, ink, text_ink, line_height, rng):
    """A page of `paper` grey with the symbol at `px` pixels a module, `margin` pixels from
    each edge, among lines of text that spare its quiet zone; and the symbol's centre."""
    n = modules.shape[0]
    page = np.full((n * px + 2 * margin, n * px + 2 * margin), paper, np.float32)
    quiet = (margin - 4 * px, margin - 4 * px, margin + (n + 4) * px, margin + (n + 4) * px)
    text_clutter(page, rng, [quiet], line_height, ink=text_ink)
    page[margin:margin + n * px, margin:margin + n * px] = np.where(
        np.kron(modules, np.ones((px, px), dtype=bool)), ink, paper)
    return page, (margin + n * px / 2, margin + n * px / 2)


def take_photograph(page, centre, page_px, out_size, view, lens, rng):
    """The camera over a printed page: `view` (tilt x, tilt y, turn in degrees, picture
    pixels a module at the centre) and `lens` (barrel, the wall's grey behind the page, blur
    kind and amount, shading, noise)."""
    tilt_x, tilt_y, turn, module_px = view
    barrel, background, blur_kind, blur_amount, shading, noise = lens
    transform = camera_view(centre, module_px, page_px, tilt_x, tilt_y, turn, out_size)
    picture = photograph(page, transform, out_size, barrel, background, rng)
    picture = blur(picture, blur_kind, blur_amount)
    picture = shade(picture, shading, rng)
    return sensor_noise(picture, noise, rng)


PHOTO_TABLE = [
    # tilt x, tilt y, turn, px a module, barrel, blur, blur amount, noise, jpeg, shading
    (0, 0, 0, 4.0, 0.0, "gauss", 0.6, 2, 90, "none"),
    (15, 0, 5, 4.0, 0.01, "gauss", 0.8, 3, 80, "none"),
    (0, 20, -8, 3.0, 0.02, "gauss", 0.7, 4, 70, "gradient"),
    (25, 15, 12, 5.0, 0.02, "gauss", 1.0, 4, 60, "shadow"),
    (-30, 10, 30, 6.0, 0.03, "motion", 4.0, 3, 75, "none"),
    (10, -35, 45, 4.0, 0.02, "gauss", 0.9, 6, 50, "glare"),
    (40, 0, 0, 5.0, 0.02, "gauss", 0.8, 3, 85, "gradient"),
    (0, -40, 20, 5.0, 0.03, "gauss", 0.8, 3, 85, "none"),
    (30, 30, -30, 6.0, 0.04, "gauss", 1.2, 5, 60, "shadow"),
    (-20, -20, 90, 3.0, 0.01, "motion", 2.5, 4, 70, "none"),
    (5, 5, 3, 2.0, 0.0, "gauss", 0.5, 3, 80, "none"),
    (10, 10, -15, 1.5, 0.0, "gauss", 0.4, 2, 90, "none"),
    (20, -10, 60, 8.0, 0.05, "gauss", 1.5, 6, 40, "glare"),
    (-35, 25, -60, 7.0, 0.03, "motion", 6.0, 5, 50, "gradient"),
    (15, 35, 170, 4.0, 0.02, "gauss", 1.0, 8, 30, "shadow"),
    (0, 0, 10, 2.5, 0.01, "gauss", 0.6, 10, 40, "none"),
]


def photo_case(row, rep, rng):
    tx, ty, turn, mpx, barrel, blur_kind, blur_amount, noise, quality, shading = PHOTO_TABLE[row]
    jitter = 0 if rep == 0 else 1
    tx += jitter * rng.uniform(-4, 4)
    ty += jitter * rng.uniform(-4, 4)
    turn += jitter * rng.uniform(-10, 10)
    level = ["L", "M", "Q", "H"][int(rng.integers(0, 4))]
    version = int(rng.integers(1, 11))
    text = text_for(rng, "photo", case_key(row, rep), int(rng.integers(20, 60)))
    modules, symbol = qr_symbol(text, level, version)
    # The page holds the symbol among lines of text, at a whole number of page pixels a
    # module that is finer than the picture's, or as fine when the picture's is small.
    page_px = max(3, int(math.ceil(mpx * 1.5)))
    n = modules.shape[0]
    margin = int(n * page_px * rng.uniform(0.6, 1.2)) + 4 * page_px
    page, centre = printed_page(modules, page_px, margin, 0.93, 0.08, 0.25, max(4, page_px * 2),
                                rng)
    side = int(min(1600, max(480, n * mpx * 2.6)))
    out_size = (side * 4 // 3, side)
    picture = take_photograph(page, centre, page_px, out_size, (tx, ty, turn, mpx),
                              (barrel, 0.3, blur_kind, blur_amount, shading, noise), rng)
    distortion = {"tiltX": round(tx, 2), "tiltY": round(ty, 2), "turn": round(turn, 2),
                  "modulePx": mpx, "barrel": barrel, "blur": blur_kind,
                  "blurAmount": blur_amount, "noise": noise, "jpegQuality": quality,
                  "shading": shading, "size": list(out_size)}
    return picture, "jpg", quality, [symbol], distortion


PHONE_TABLE = [
    # megapixels, tilt x, tilt y, turn, blur, noise, jpeg, shading
    (12, 20, -10, 8, 1.2, 3, 85, "gradient"),
    (12, -30, 25, -20, 1.8, 4, 75, "shadow"),
    (48, 15, 20, 5, 2.0, 3, 85, "none"),
    (48, -25, -30, 40, 2.5, 5, 70, "glare"),
]


def phone_case(row, rep, rng):
    mp, tx, ty, turn, blur_amount, noise, quality, shading = PHONE_TABLE[row]
    out_size = (4000, 3000) if mp == 12 else (8000, 6000)
    version = int(rng.integers(2, 8))
    text = text_for(rng, "phone", case_key(row, rep), int(rng.integers(20, 80)))
    modules, symbol = qr_symbol(text, "M", version)
    n = modules.shape[0]
    mpx = out_size[1] * rng.uniform(0.2, 0.35) / n
    page_px = 12
    page, centre = printed_page(modules, page_px, n * page_px, 0.92, 0.08, 0.25, page_px * 2, rng)
    picture = take_photograph(page, centre, page_px, out_size, (tx, ty, turn, mpx),
                              (0.02, 0.35, "gauss", blur_amount, shading, noise), rng)
    distortion = {"megapixels": mp, "tiltX": tx, "tiltY": ty, "turn": turn,
                  "modulePx": round(mpx, 2), "barrel": 0.02, "blur": "gauss",
                  "blurAmount": blur_amount, "noise": noise, "jpegQuality": quality,
                  "shading": shading, "size": list(out_size)}
    return picture, "jpg", quality, [symbol], distortion


TILTED_TABLE = [
    # degrees, px a module, noise
    (2, 4, 0), (3, 3, 2), (4, 5, 0), (5, 4, 3), (6, 3, 0), (7, 6, 2), (8, 4, 0), (10, 5, 3),
    (-2, 5, 2), (-4, 4, 0), (-6, 6, 3), (-8, 3, 2), (-10, 4, 0), (9, 2, 0),
]


def tilted_case(row, rep, rng):
    degrees, px, noise = TILTED_TABLE[row]
    if rep > 0:
        degrees += rng.uniform(-0.5, 0.5)
    level = ["L", "M", "Q", "H"][int(rng.integers(0, 4))]
    text = text_for(rng, "tilted", case_key(row, rep), int(rng.integers(15, 90)))
    modules, symbol = qr_symbol(text, level, int(rng.integers(1, 9)))
    n = modules.shape[0]
    page, _ = printed_page(modules, px, n * px // 2 + 4 * px, 1.0, 0.0, 0.0, max(6, px * 3), rng)
    scan = Image.fromarray((page * 255).astype(np.uint8)).rotate(
        degrees, resample=Image.BICUBIC, expand=True, fillcolor=255)
    picture = np.asarray(scan, dtype=np.float32) / 255.0
    picture = sensor_noise(picture, noise, rng)
    return picture, "png", None, [symbol], {"turn": round(degrees, 2), "modulePx": px,
                                            "noise": noise}


STYLED_TABLE = [
    # style, px a module, logo fraction of the side, colours, dark screen
    ("rounded", 8, 0, None, False),
    ("dots", 8, 0, None, False),
    ("dots-all", 10, 0, None, False),
    ("square", 8, 0, {"finder": (200, 30, 40)}, False),
    ("rounded", 8, 0, {"finder": (20, 60, 160), "dark": (30, 30, 90)}, False),
    ("square", 8, 0, {"dark": (10, 70, 40), "light": (250, 240, 200)}, False),
    ("square", 8, 0.2, None, False),
    ("square", 8, 0.28, None, False),
    ("rounded", 8, 0.22, {"finder": (220, 120, 0)}, False),
    ("dots", 10, 0.2, None, False),
    ("square", 6, 0, None, True),
    ("rounded", 6, 0, None, True),
]


def styled_case(row, rep, rng):
    style, px, logo, colours, dark_screen = STYLED_TABLE[row]
    level = "H" if logo else ["M", "Q"][int(rng.integers(0, 2))]
    text = text_for(rng, "styled", case_key(row, rep), int(rng.integers(15, 70)))
    modules, symbol = qr_symbol(text, level, int(rng.integers(2, 8)))
    if dark_screen:
        # A light symbol on a dark screen's picture, photographed: the screen glows a little,
        # its pixel grid shows, and the camera looks at it slightly from the side.
        colours = {"dark": (235, 235, 235), "light": (18, 20, 26), "finder": (235, 235, 235)}
    rgb = draw_styled(modules, px, style, colours=colours)
    if logo:
        rgb = draw_logo(rgb, logo, rng)
    distortion = {"style": style, "modulePx": px, "logo": logo, "colours": colours,
                  "darkScreen": dark_screen}
    if not dark_screen:
        return rgb, "png", None, [symbol], distortion
    frame = np.pad(rgb, ((px * 6, px * 6), (px * 6, px * 6), (0, 0)), constant_values=0.07)
    ys, xs = np.mgrid[0:frame.shape[0], 0:frame.shape[1]]
    frame = frame * (0.9 + 0.1 * np.cos(xs * 2.1)[:, :, None] * np.cos(ys * 2.1)[:, :, None])
    n = frame.shape[0]
    out_size = (int(n * 0.9 * 4 / 3), int(n * 0.9))
    view = (rng.uniform(-15, 15), rng.uniform(-15, 15), rng.uniform(-5, 5), px * 0.7)
    picture = take_photograph(frame.astype(np.float32), (frame.shape[1] / 2, frame.shape[0] / 2),
                              px, out_size, view, (0.01, 0.05, "gauss", 0.8, "glare", 4), rng)
    return picture, "jpg", 80, [symbol], distortion


LABEL_TABLE = [
    # rows, columns, gap in modules, px a module, versions mixed, labels turned by quarters
    (3, 4, 1, 3, False, False), (3, 4, 2, 3, False, False), (4, 5, 1, 2, False, False),
    (4, 5, 2, 4, False, False), (2, 6, 1, 5, False, False), (5, 4, 2, 3, False, False),
    (3, 4, 1, 3, True, False), (4, 4, 2, 3, True, False), (3, 4, 1, 3, False, True),
    (4, 5, 1, 3, True, True),
]


def label_case(row, rep, rng):
    rows, cols, gap, px, mixed, turned = LABEL_TABLE[row]
    version = int(rng.integers(1, 4))
    symbols, tiles = [], []
    for i in range(rows * cols):
        text = "LBL-%s-%02d-%s" % (case_key(row, rep), i, "".join(
            "0123456789ABCDEF"[d] for d in rng.integers(0, 16, 6)))
        modules, symbol = qr_symbol(text, "M", int(rng.integers(1, 4)) if mixed else version)
        if turned:
            modules = np.rot90(modules, int(rng.integers(0, 4)))
        symbols.append(symbol)
        tiles.append(modules)
    n = max(t.shape[0] for t in tiles)
    pitch = n + gap
    border = 4
    sheet = np.zeros((rows * pitch - gap + 2 * border, cols * pitch - gap + 2 * border), bool)
    for i, modules in enumerate(tiles):
        r, c = divmod(i, cols)
        y, x = border + r * pitch, border + c * pitch
        sheet[y:y + modules.shape[0], x:x + modules.shape[1]] = modules
    picture = draw_square(sheet, px)
    return picture, "png", None, symbols, {"rows": rows, "columns": cols, "gapModules": gap,
                                           "modulePx": px, "mixedVersions": mixed,
                                           "quarterTurns": turned}


def place(modules, px, quiet, turn, scale, rng, resample=Image.BICUBIC):
    """A symbol drawn at px a module on white, turned by `turn` degrees, and resized by
    `scale`."""
    picture = draw_square(with_quiet_zone(modules, quiet), px)
    image = Image.fromarray((picture * 255).astype(np.uint8))
    if scale != 1:
        image = image.resize((int(round(image.width * scale)), int(round(image.height * scale))),
                             resample)
    if turn:
        image = image.rotate(turn, resample=Image.BICUBIC, expand=True, fillcolor=255)
    return np.asarray(image, dtype=np.float32) / 255.0


SMALL_TABLE = [
    # transform, px a module, turn, scale
    ("upright", 4, 0, 1), ("upright", 2, 0, 1), ("quarter", 4, 90, 1), ("quarter", 4, 180, 1),
    ("quarter", 3, 270, 1), ("turned", 5, 7, 1), ("turned", 4, -25, 1), ("scaled", 2, 0, 1.33),
    ("scaled", 3, 0, 1.5), ("scaled", 1, 0, 2.6),
]

# Micro QR's versions and levels, each with a text that fits it (ISO/IEC 18004 Table 7).
MICRO_VERSIONS = [("M1", None, "%05d"), ("M2", "L", "M2L%03d"), ("M2", "M", "%08d"),
                  ("M3", "L", "MICRO QR %04d"), ("M3", "M", "mq3-%03d"),
                  ("M4", "L", "Micro M4 L %03d"), ("M4", "M", "micro-qr4-%03d"),
                  ("M4", "Q", "M4Q-%06d")]


def micro_case(row, rep, rng):
    transform, px, turn, scale = SMALL_TABLE[row]
    version, level, pattern = MICRO_VERSIONS[(row * 3 + rep) % len(MICRO_VERSIONS)]
    text = pattern % (case_number(row, rep) % 1000)
    modules, v, l = segno_micro_modules(text, version, level)
    symbol = {"type": "MicroQR", "version": v, "level": l, "text": text}
    picture = place(modules, px, 2, turn, scale, rng)
    return picture, "png", None, [symbol], {"transform": transform, "modulePx": px,
                                            "turn": turn, "scale": scale}


def rmqr_case(row, rep, rng):
    transform, px, turn, scale = SMALL_TABLE[row]
    size_index = (row * 7 + rep * 5 + 3) % len(RMQR_SIZES)
    letters = "".join("ABCDEFGHJK"[d] for d in rng.integers(0, 10, 4))
    text = "RMQR-%s-%s" % (case_key(row, rep), letters)
    modules, v = None, None
    # A size too small for the text is skipped for the next that holds it.
    for k in range(len(RMQR_SIZES)):
        try:
            modules, v = zint_rmqr_modules(text, (size_index + k) % len(RMQR_SIZES))
            break
        except subprocess.CalledProcessError:
            continue
    symbol = {"type": "rMQR", "version": v, "level": "M", "text": text}
    picture = place(modules, px, 2, turn, scale, rng)
    return picture, "png", None, [symbol], {"transform": transform, "modulePx": px,
                                            "turn": turn, "scale": scale}


APPEND_TABLE = [
    # symbols in the message, px a module, layout (in one picture as a row or a grid, or
    # apart: each symbol a picture of its own, the message whole only over the batch)
    (2, 4, "row"), (3, 3, "row"), (4, 3, "grid"), (5, 2, "row"), (8, 2, "grid"), (16, 2, "grid"),
    (3, 4, "apart"), (6, 3, "apart"),
]


def append_case(row, rep, rng):
    count, px, layout = APPEND_TABLE[row]
    pieces = ["Message %s, symbol %d: %s." % (case_key(row, rep), i + 1, "".join(
        "abcdefghij"[d] for d in rng.integers(0, 10, 8))) for i in range(count)]
    # The parity byte (ISO/IEC 18004, 8.3): every byte of the whole message XORed. zint writes
    # what it is given as the ID, so it is given the parity.
    ident = functools.reduce(operator.xor, "".join(pieces).encode(), 0)
    tiles, symbols = [], []
    for i, piece in enumerate(pieces):
        modules, v = zint_append_modules(piece, i + 1, count, ident)
        tiles.append(modules)
        symbols.append({"type": "QR", "version": v, "level": "M", "text": piece,
                        "sequence": [i + 1, count], "appendId": ident})
    distortion = {"count": count, "modulePx": px, "layout": layout, "joined": "".join(pieces)}
    if layout == "apart":
        return [(draw_square(with_quiet_zone(t, 4), px), "png", None, [symbol], distortion)
                for t, symbol in zip(tiles, symbols)]
    n = max(t.shape[0] for t in tiles)
    cols = count if layout == "row" else int(math.ceil(math.sqrt(count)))
    rows = int(math.ceil(count / cols))
    pitch = n + 6
    sheet = np.zeros((rows * pitch + 6, cols * pitch + 6), bool)
    order = rng.permutation(count)  # the symbols lie in no particular order
    for slot, i in enumerate(order):
        r, c = divmod(slot, cols)
        sheet[6 + r * pitch:6 + r * pitch + tiles[i].shape[0],
              6 + c * pitch:6 + c * pitch + tiles[i].shape[1]] = tiles[i]
    distortion["order"] = [int(i) for i in order]
    return draw_square(sheet, px), "png", None, symbols, distortion


EDGE_TABLE = [
    # side cut, modules of the symbol lost, level, px a module
    ("right", 0, "H", 4), ("bottom", 0, "Q", 4), ("right", 1, "H", 5), ("bottom", 1, "H", 4),
    ("right", 2, "H", 4), ("bottom", 2, "Q", 5), ("left", 1, "H", 4), ("top", 1, "H", 4),
    ("right", 3, "H", 6), ("bottom", 4, "H", 4),
]


def edge_case(row, rep, rng):
    side, lost, level, px = EDGE_TABLE[row]
    text = text_for(rng, "edge", case_key(row, rep), int(rng.integers(10, 40)))
    modules, symbol = qr_symbol(text, level, int(rng.integers(2, 7)))
    picture = draw_square(with_quiet_zone(modules, 4), px)
    cut = (4 + lost) * px
    if side == "right":
        picture = picture[:, :picture.shape[1] - cut]
    elif side == "left":
        picture = picture[:, cut:]
    elif side == "bottom":
        picture = picture[:picture.shape[0] - cut]
    else:
        picture = picture[cut:]
    return picture, "png", None, [symbol], {"side": side, "modulesLost": lost, "modulePx": px}


SCALED_TABLE = [
    # factor, resampling
    (1.25, "bilinear"), (1.25, "bicubic"), (1.25, "nearest"), (1.33, "bilinear"),
    (1.33, "lanczos"), (1.4, "bicubic"), (1.4, "nearest"), (1.5, "bilinear"), (1.5, "bicubic"),
    (1.5, "lanczos"),
]
RESAMPLING = {"bilinear": Image.BILINEAR, "bicubic": Image.BICUBIC, "nearest": Image.NEAREST,
              "lanczos": Image.LANCZOS}


def scaled_case(row, rep, rng):
    factor, resampling = SCALED_TABLE[row]
    level = ["L", "M", "Q", "H"][int(rng.integers(0, 4))]
    text = text_for(rng, "scaled", case_key(row, rep), int(rng.integers(15, 120)))
    modules, symbol = qr_symbol(text, level, int(rng.integers(1, 12)))
    picture = place(modules, 1, 4, 0, factor, rng, RESAMPLING[resampling])
    return picture, "png", None, [symbol], {"factor": factor, "resampling": resampling}


DAMAGED_TABLE = [
    # symbol, version, level, damage, amount (share of the modules flipped, or of the side
    # that a blot or a scratch covers)
    ("QR", 3, "L", "flips", 0.01), ("QR", 2, "H", "flips", 0.04), ("QR", 5, "Q", "blot", 0.2),
    ("QR", 1, "L", "flips", 0.06), ("QR", 1, "L", "flips", 0.15), ("QR", 2, "L", "flips", 0.25),
    ("QR", 1, "L", "blot", 0.35), ("QR", 2, "L", "blot", 0.5), ("QR", 3, "L", "scratch", 0.2),
    ("QR", 1, "M", "flips", 0.2), ("QR", 4, "L", "flips", 0.35), ("QR", 2, "M", "scratch", 0.35),
    ("MicroQR", "M2", "L", "flips", 0.1), ("MicroQR", "M3", "L", "flips", 0.2),
    ("MicroQR", "M4", "L", "blot", 0.4), ("MicroQR", "M1", None, "flips", 0.1),
]


def damaged_case(row, rep, rng):
    """Symbols whose miscorrection would be easy, few error correction codewords against heavy
    damage outside the finder patterns: what reads must read right, the rest not at all."""
    kind, version, level, damage, amount = DAMAGED_TABLE[row]
    if kind == "QR":
        text = text_for(rng, "damaged", case_key(row, rep), 12)
        modules, symbol = qr_symbol(text, level, version)
        quiet = 4
    else:
        pattern = next(p for v, l, p in MICRO_VERSIONS if v == version and l == level)
        text = pattern % (case_number(row, rep) % 1000)
        modules, v, l = segno_micro_modules(text, version, level)
        symbol = {"type": "MicroQR", "version": v, "level": l, "text": text}
        quiet = 2
    spared = finder_mask(modules, "QR" if kind == "QR" else "MicroQR")
    n = modules.shape[0]
    damaged = modules.copy()
    if damage == "flips":
        flips = (rng.random(modules.shape) < amount) & ~spared
        damaged ^= flips
    else:
        ys, xs = np.mgrid[0:n, 0:n]
        if damage == "blot":
            cx, cy = rng.uniform(0.4, 0.75, 2) * n
            hit = (xs - cx) ** 2 + (ys - cy) ** 2 < (amount * n / 2) ** 2
        else:
            angle = rng.uniform(0, math.pi)
            d = (xs - n / 2) * math.sin(angle) - (ys - n / 2) * math.cos(angle)
            hit = np.abs(d) < amount * n / 2
        damaged[hit & ~spared] = bool(rng.integers(0, 2))
    picture = draw_square(with_quiet_zone(damaged, quiet), 4)
    return picture, "png", None, [symbol], {"damage": damage, "amount": amount,
                                            "modulesChanged": int((damaged ^ modules).sum())}


# class: (case function, its table, repetitions of each row in the small corpus and in the
# full one). A case is named CLASS-ROW-REPETITION (photo-03-1), so that a row added at the end of
# a table leaves every other case as it was.
CLASSES = {
    "photo": (photo_case, PHOTO_TABLE, 2, 8),
    "phone": (phone_case, PHONE_TABLE, None, 1),
    "tilted": (tilted_case, TILTED_TABLE, 2, 4),
    "styled": (styled_case, STYLED_TABLE, 2, 5),
    "labels": (label_case, LABEL_TABLE, 1, 3),
    "micro": (micro_case, SMALL_TABLE, 2, 5),
    "rmqr": (rmqr_case, SMALL_TABLE, 2, 5),
    "append": (append_case, APPEND_TABLE, 1, 3),
    "edge": (edge_case, EDGE_TABLE, 2, 4),
    "scaled": (scaled_case, SCALED_TABLE, 3, 9),
    "damaged": (damaged_case, DAMAGED_TABLE, 3, 8),
}
# The small corpus holds the first 12-megapixel phone frame alone: the others take most of the
# time the corpus takes to write.
SMALL_PHONE_ROWS = 1


def cases(cls, full):
    _, table, small, large = CLASSES[cls]
    rows = range(len(table)) if full or small else range(SMALL_PHONE_ROWS)
    reps = large if full else (small or 1)
    return [(row, rep) for row in rows for rep in range(reps)]


def make_case(job):
    out_dir, cls, row, rep = job
    function = CLASSES[cls][0]
    rng = seeded(cls, row, rep)
    made = function(row, rep, rng)
    case = "%s-%s" % (cls, case_key(row, rep))
    # A case of several pictures (a Structured Append message over a batch) numbers them.
    pictures = made if isinstance(made, list) else [made]
    entries = []
    for number, (picture, ext, quality, symbols, distortion) in enumerate(pictures, 1):
        name = case if len(pictures) == 1 else "%s.%d" % (case, number)
        relative = "%s/%s.%s" % (cls, name, ext)
        save(picture, os.path.join(out_dir, relative), quality)
        entry = {"file": relative, "class": cls, "case": case,
                 "symbols": symbols, "texts": [s["text"] for s in symbols],
                 "distortion": distortion}
        if cls == "append":
            entry["joinedTexts"] = [distortion["joined"]]
        entries.append(entry)
    return entries


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("out_dir")
    parser.add_argument("--full", action="store_true", help="the larger corpus, for measuring")
    parser.add_argument("--classes", default=",".join(CLASSES),
                        help="comma-separated classes to write (default: all)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    args = parser.parse_args()
    classes = [c for c in args.classes.split(",") if c]
    for c in classes:
        if c not in CLASSES:
            parser.error("unknown class %s" % c)
        os.makedirs(os.path.join(args.out_dir, c), exist_ok=True)
    jobs = [(args.out_dir, c, row, rep) for c in classes for row, rep in cases(c, args.full)]
    # The large frames first, so that they do not finish last on one worker.
    jobs.sort(key=lambda j: j[1] != "phone")
    with ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        entries = [e for made in pool.map(make_case, jobs, chunksize=1) for e in made]
    entries.sort(key=lambda e: (classes.index(e["class"]), e["file"]))
    manifest = {"corpus": "full" if args.full else "small", "pictures": entries}
    path = os.path.join(args.out_dir, "manifest.json")
    with open(path + ".part", "w", encoding="utf-8") as f:
        json.dump(manifest, f, indent=1, ensure_ascii=False)
    os.replace(path + ".part", path)
    print("%d pictures, %d symbols in %s" % (len(entries), sum(len(e["symbols"]) for e in entries),
                                             args.out_dir))
    return 0


if __name__ == "__main__":
    sys.exit(main())
