"""Pictures of a QR Code symbol on a page of colours and greys, written by writers independent
of the reader: PIL (python3-pil) for GIF, WebP, TIFF and BMP, ImageMagick's convert for the
TIFF forms PIL does not write. The picture tests compare what the reader's own loaders make
of each with what Qt's readers make of it.

A few forms no writer at hand makes are made by rearranging a PIL file's bytes without
touching its pixel data: a GIF whose colour table is the frame's own, a GIF whose frame lies
inside a larger picture, a top-down BMP.

Usage: format_pictures.py DIR [CONVERT]
(writes DIR/<name>.<ext>, and their names to DIR/pictures.txt; CONVERT is ImageMagick's
convert, by default the one on the PATH)"""

import os
import struct
import subprocess
import sys

import segno
from PIL import Image, ImageDraw

TEXT = 'https://example.org/velmira/formats'


def page(grey):
    """A symbol at 4 px a module on a page with colour blocks, a gradient and a few greys."""
    symbol = segno.make(TEXT, error='m', micro=False)
    rows = list(symbol.matrix_iter(scale=4, border=4))
    size = len(rows)
    width, height = size + 90, size + 40
    picture = Image.new('RGB', (width, height), (250, 246, 232))
    draw = ImageDraw.Draw(picture)
    for y, row in enumerate(rows):
        for x, dark in enumerate(row):
            if dark:
                picture.putpixel((x + 20, y + 20), (20, 30, 90))
    for k in range(12):
        draw.rectangle([size + 30, 10 + 12 * k, size + 80, 18 + 12 * k],
                       fill=(21 * k, 255 - 19 * k, (97 * k) % 256))
    for x in range(width):
        draw.point((x, height - 4), fill=(x % 256, 128, 255 - x % 256))
    return picture.convert('L') if grey else picture


def gif_parts(data):
    """The header, the screen descriptor and the rest of a PIL GIF with a global table."""
    flags = data[10]
    assert flags & 0x80, 'PIL wrote no global colour table'
    table = 3 * (2 << (flags & 7))
    return data[:13], data[13:13 + table], data[13 + table:]


def local_table(data):
    """The same GIF with its colour table moved from the screen to the frame."""
    head, table, rest = gif_parts(data)
    flags = head[10]
    at = rest.index(b',')  # the image descriptor, after any extension
    descriptor = bytearray(rest[at:at + 10])
    descriptor[9] = (descriptor[9] & 0x40) | 0x80 | (flags & 7)
    screen = bytearray(head)
    screen[10] = flags & 0x70
    return bytes(screen) + rest[:at] + bytes(descriptor) + table + rest[at + 10:]


def inside(data, left, top, grow):
    """The same GIF with its frame at (left, top) of a picture `grow` pixels wider and
    taller, whose background is colour index 1."""
    head, table, rest = gif_parts(data)
    screen = bytearray(head)
    width, height = struct.unpack('<HH', head[6:10])
    screen[6:10] = struct.pack('<HH', width + grow, height + grow)
    screen[11] = 1
    at = rest.index(b',')
    descriptor = bytearray(rest[at:at + 10])
    descriptor[1:5] = struct.pack('<HH', left, top)
    return bytes(screen) + table + rest[:at] + bytes(descriptor) + rest[at + 10:]


def top_down(data):
    """A 24-bit bottom-up BMP of PIL's as the same picture stored top row first."""
    offset, = struct.unpack('<I', data[10:14])
    width, height = struct.unpack('<ii', data[18:26])
    stride = (3 * width + 3) // 4 * 4
    rows = [data[offset + k * stride:offset + (k + 1) * stride] for k in range(height)]
    header = bytearray(data[:offset])
    header[22:26] = struct.pack('<i', -height)
    return bytes(header) + b''.join(reversed(rows))


def short_palette(data, entries):
    """An 8-bit BMP of PIL's whose palette keeps only its first `entries` colours: the
    pixels of the others index past its end."""
    offset, = struct.unpack('<I', data[10:14])
    header = bytearray(data[:54 + 4 * entries])
    header[10:14] = struct.pack('<I', len(header))
    header[46:54] = struct.pack('<II', entries, entries)
    header[2:6] = struct.pack('<I', len(header) + len(data) - offset)
    return bytes(header) + data[offset:]


def main():
    out = sys.argv[1]
    convert = sys.argv[2] if len(sys.argv) > 2 else 'convert'
    os.makedirs(out, exist_ok=True)
    colour, grey = page(False), page(True)
    alpha = colour.convert('RGBA')
    alpha.putalpha(Image.linear_gradient('L').resize(colour.size).point(lambda v: 64 + v * 3 // 4))
    alpha.putpixel((3, 3), (255, 0, 0, 0))
    pictures = []

    def save(name, picture, **options):
        path = os.path.join(out, name)
        picture.save(path, **options)
        pictures.append(name)
        return path

    def rewrite(name, source, change):
        with open(os.path.join(out, source), 'rb') as f:
            data = change(f.read())
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)
        pictures.append(name)

    palette = colour.quantize(64)
    save('plain.gif', palette, interlace=False)
    save('interlaced.gif', palette, interlace=True)
    save('grey.gif', grey, interlace=False)
    save('transparent.gif', palette, interlace=False, transparency=3)
    rewrite('local-table.gif', 'plain.gif', local_table)
    rewrite('inside.gif', 'plain.gif', lambda d: inside(d, 7, 5, 20))
    rewrite('inside-transparent.gif', 'transparent.gif', lambda d: inside(d, 7, 5, 20))
    save('lossless.webp', colour, lossless=True)
    save('lossy.webp', colour, quality=80)
    save('lossless-alpha.webp', alpha, lossless=True)
    save('lossy-alpha.webp', alpha, quality=80)
    save('grey-lossless.webp', grey, lossless=True)
    save('grey.tif', grey, compression=None)
    save('grey-lzw.tif', grey, compression='tiff_lzw')
    save('grey-deflate.tif', grey, compression='tiff_adobe_deflate')
    save('grey-packbits.tif', grey, compression='packbits')
    save('rgb-lzw.tif', colour, compression='tiff_lzw')
    save('rgb.tif', colour, compression=None)
    save('palette.tif', palette, compression=None)
    save('bits-group4.tif', grey.point(lambda v: 255 if v >= 128 else 0).convert('1'),
         compression='group4')
    save('bits.tif', grey.point(lambda v: 255 if v >= 128 else 0).convert('1'), compression=None)
    for name, options in [('white-is-zero.tif', ['-define', 'quantum:polarity=min-is-white']),
                          ('rgb-strips.tif', ['-define', 'tiff:rows-per-strip=7'])]:
        subprocess.run([convert, os.path.join(out, 'rgb.tif' if 'rgb' in name else 'grey.tif'),
                        '-compress', 'zip'] + options + [os.path.join(out, name)], check=True)
        pictures.append(name)
    save('bottom-up.bmp', colour)
    rewrite('top-down.bmp', 'bottom-up.bmp', top_down)
    save('odd-width.bmp', colour.crop((0, 0, colour.width - 3, colour.height)))
    save('palette.bmp', palette)
    save('grey.bmp', grey)
    save('bits.bmp', grey.point(lambda v: 255 if v >= 128 else 0).convert('1'))
    subprocess.run([convert, os.path.join(out, 'plain.gif'), '-colors', '16',
                    'BMP3:' + os.path.join(out, 'sixteen.bmp')], check=True)
    pictures.append('sixteen.bmp')
    rewrite('short-palette.bmp', 'palette.bmp', lambda d: short_palette(d, 40))
    # Files of several pictures, counted without Qt.
    frames = [palette, grey.convert('P'), colour.quantize(16)]
    save('three-frames.gif', frames[0], save_all=True, append_images=frames[1:], loop=0)
    save('three-pages.tif', grey, save_all=True, append_images=[colour, grey])
    # Wider than any picture the decoder reads.
    save('wide.webp', Image.new('RGB', (12000, 2), (200, 10, 10)), lossless=True)
    save('wide.tif', Image.new('L', (12000, 2), 90), compression='tiff_lzw')
    # Forms left to Qt.
    subprocess.run([convert, os.path.join(out, 'rgb.tif'), '-define', 'tiff:tile-geometry=64x64',
                    os.path.join(out, 'tiled.tif')], check=True)
    pictures.append('tiled.tif')
    save('animated.webp', frames[0].convert('RGB'), save_all=True,
         append_images=[f.convert('RGB') for f in frames[1:]], lossless=True)
    with open(os.path.join(out, 'pictures.txt'), 'w') as f:
        f.write(''.join(name + '\n' for name in pictures))


if __name__ == '__main__':
    main()
