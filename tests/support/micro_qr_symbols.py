"""Micro QR symbols made by segno (python3-segno), the independent encoder the Micro QR tests
trust: every version and level, all four masks, each mode at short and full lengths.

Writes one symbol a line, tab-separated: designator (M1, M2-L ... M4-Q), mask reference,
mode, the text as UTF-8 in hexadecimal, the module rows (1 dark, 0 light, top row first).
With --png DIR, also writes a few of them as segno's own PNG pictures at several scales."""

import argparse
import os
import sys

import segno
from segno import DataOverflowError

SYMBOLS = [('M1', None), ('M2', 'L'), ('M2', 'M'), ('M3', 'L'), ('M3', 'M'),
           ('M4', 'L'), ('M4', 'M'), ('M4', 'Q')]

# Repeated to the length wanted; each alphabet only holds characters of its mode.
ALPHABETS = {
    'numeric': '31415926535897932384626433832795028841971',
    'alphanumeric': 'AZ09 $%*+-./:QRCODE',
    'byte': 'velmira micro qr, bytes!',
    'kanji': '点茗漢字日本語読取',
}


def make(text, version, error, mask, mode):
    try:
        return segno.make(text, version=version, error=error, mask=mask, mode=mode,
                          micro=True, boost_error=False)
    except (DataOverflowError, ValueError):
        return None


def longest(version, error, mode):
    """The longest text of the mode that the symbol holds, found by trying."""
    alphabet = ALPHABETS[mode]
    best = None
    for n in range(1, 64):
        text = (alphabet * 4)[:n]
        if make(text, version, error, 0, mode) is None:
            break
        best = text
    return best


def cases():
    for version, error in SYMBOLS:
        for mode in ALPHABETS:
            full = longest(version, error, mode)
            if full is None:
                continue
            texts = sorted({full[:1], full[:max(1, len(full) // 2)], full}, key=len)
            for k, text in enumerate(texts):
                # Every mask on the full text, one mask each on the shorter ones.
                masks = range(4) if text == full else [(k + len(text)) % 4]
                for mask in masks:
                    symbol = make(text, version, error, mask, mode)
                    if symbol is not None:
                        yield mode, text, symbol


def rows(symbol):
    return ''.join(''.join('1' if bit else '0' for bit in row) for row in symbol.matrix)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('output')
    parser.add_argument('--png')
    args = parser.parse_args()
    lines = []
    for mode, text, symbol in cases():
        lines.append('\t'.join([symbol.designator, str(symbol.mask), mode,
                                text.encode('utf-8').hex(), rows(symbol)]))
    temporary = args.output + '.part'
    with open(temporary, 'w', encoding='ascii') as out:
        out.write('\n'.join(lines) + '\n')
    os.replace(temporary, args.output)
    if args.png:
        os.makedirs(args.png, exist_ok=True)
        for name, text, version, error, scale in [
                ('m2-scale2', '0123456789', 'M2', 'L', 2),
                ('m3-scale3', 'MICRO QR 42', 'M3', 'L', 3),
                ('m4-scale5', 'velmira micro', 'M4', 'L', 5),
                ('m1-scale4', '12345', 'M1', None, 4)]:
            symbol = make(text, version, error, None, None)
            temporary = os.path.join(args.png, name + '.part.png')
            symbol.save(temporary, scale=scale, border=2)
            os.replace(temporary, os.path.join(args.png, name + '.png'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
