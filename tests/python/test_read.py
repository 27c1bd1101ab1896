"""velmira.read over each kind of source it takes, its options and its failures. Every
expected text is the text given to qrencode."""

import io
import os
import pathlib
import re
import subprocess

import numpy
import PIL.Image
import pytest

import velmira
from conftest import MODULE_PIXELS, QUIET_ZONE, symbol_image, symbol_pixels, symbol_png

TEXT = "VELMIRA READS FROM PYTHON"
JAPANESE = "ようこそ　Ｖｅｌｍｉｒａへ"
MENDED = "MENDED TEXT"


def texts(symbols):
    return [symbol.text for symbol in symbols]


def grey():
    return symbol_pixels(TEXT.encode())


@pytest.mark.parametrize("make", [
    pytest.param(grey, id="grey"),
    pytest.param(lambda: numpy.stack([grey()] * 3, axis=2), id="rgb"),
    pytest.param(lambda: numpy.dstack([grey()] * 3 + [numpy.full(grey().shape, 255, numpy.uint8)]),
                 id="rgba"),
    # Dark modules in red on a light blue ground: the channels are not all alike.
    pytest.param(lambda: numpy.stack([numpy.where(grey() < 128, 160, 200),
                                      numpy.where(grey() < 128, 0, 220),
                                      numpy.where(grey() < 128, 0, 255)],
                                     axis=2).astype(numpy.uint8), id="rgb-colours"),
])
def test_reads_numpy_pixels(make):
    assert texts(velmira.read(make())) == [TEXT]


@pytest.mark.parametrize("view", [
    # Rows wider than the picture: a window of a larger array.
    pytest.param(lambda a: numpy.pad(a, 7, constant_values=255)[7:-7, 7:-7], id="window"),
    # Every second pixel of a picture drawn twice as large.
    pytest.param(lambda a: numpy.kron(a, numpy.ones((2, 2), numpy.uint8))[::2, ::2], id="step"),
    pytest.param(numpy.asfortranarray, id="column-major"),
    # Turned half a turn through negative strides.
    pytest.param(lambda a: a[::-1, ::-1], id="reversed"),
    pytest.param(lambda a: numpy.stack([a] * 3, axis=2)[:, :, ::-1], id="rgb-channels-reversed"),
])
def test_reads_strided_pixels(view):
    pixels = view(grey())
    assert not pixels.flags.c_contiguous or pixels.base is not None
    assert texts(velmira.read(pixels)) == [TEXT]


@pytest.mark.parametrize("mode", ["L", "RGB", "RGBA", "P", "1", "LA", "CMYK"])
def test_reads_pil_images(mode):
    image = symbol_image(TEXT.encode()).convert(mode)
    assert image.mode == mode
    assert texts(velmira.read(image)) == [TEXT]


class BytesPath:
    """An os.PathLike whose path is bytes: plain bytes are a file's contents, not a path."""

    def __init__(self, path):
        self.path = os.fsencode(path)

    def __fspath__(self):
        return self.path


@pytest.mark.parametrize("as_path", [str, pathlib.Path, BytesPath], ids=["str", "pathlib", "bytes"])
def test_reads_a_path(write_file, as_path):
    path = write_file("symbol.png", symbol_png(TEXT.encode()))
    assert texts(velmira.read(as_path(path))) == [TEXT]


def test_reads_a_path_that_is_not_utf8(tmp_path):
    # The name's byte 0xff is no UTF-8: Python spells it as a surrogate escape.
    name = os.fsdecode(b"symbol-\xff.png")
    (tmp_path / name).write_bytes(symbol_png(TEXT.encode()))
    assert texts(velmira.read(str(tmp_path / name))) == [TEXT]


@pytest.mark.parametrize("wrap", [bytes, bytearray, memoryview])
def test_reads_the_bytes_of_a_file(wrap):
    assert texts(velmira.read(wrap(symbol_png(TEXT.encode())))) == [TEXT]


def test_gives_the_symbols_place_page_and_integrity():
    # qrencode -s 4 -m 4 of version 1 (21 modules): the symbol spans pixels 16 to 100.
    (symbol,) = velmira.read(symbol_png(b"PLACE", version=1))
    start = QUIET_ZONE * MODULE_PIXELS
    end = start + 21 * MODULE_PIXELS
    expected = [(start, start), (end, start), (end, end), (start, end)]
    assert len(symbol.position) == 4
    for (x, y), (ex, ey) in zip(symbol.position, expected):
        assert abs(x - ex) <= MODULE_PIXELS and abs(y - ey) <= MODULE_PIXELS
    assert symbol.page == 0
    assert symbol.bytes == b"PLACE"
    assert symbol.version == 1 and symbol.level == "M"
    assert symbol.intact and symbol.integrity.intact
    # Version 1-M: 16 data and 10 error correction codewords (ISO/IEC 18004, Table 9).
    assert symbol.integrity.codewords == 26
    assert symbol.integrity.damaged == 0 and symbol.integrity.corrected == 0


def test_designed_profile_reads_byte_data_as_shift_jis():
    (symbol,) = velmira.read(symbol_png(JAPANESE.encode("shift_jis")), profile="designed")
    assert symbol.text == JAPANESE
    assert symbol.bytes == JAPANESE.encode("shift_jis")


def test_byte_encoding_utf8_reads_byte_data_as_utf8():
    png = symbol_png(JAPANESE.encode("utf-8"))
    (symbol,) = velmira.read(png, profile="designed", byte_encoding="utf-8")
    assert symbol.text == JAPANESE
    # As designed, the same bytes are Shift-JIS, so some other text.
    assert texts(velmira.read(png, profile="designed")) != [JAPANESE]


def damaged_symbol():
    """Version 2-H with the four modules of its first codeword at the bottom right turned
    over: the codeword no longer matches its block."""
    pixels = symbol_pixels(MENDED.encode(), version=2, level="H")
    size = pixels.shape[0] // MODULE_PIXELS - 2 * QUIET_ZONE
    assert size == 25
    for row, column in [(size - 1, size - 1), (size - 1, size - 2), (size - 2, size - 1),
                        (size - 2, size - 2)]:
        top = (QUIET_ZONE + row) * MODULE_PIXELS
        left = (QUIET_ZONE + column) * MODULE_PIXELS
        block = pixels[top:top + MODULE_PIXELS, left:left + MODULE_PIXELS]
        block[...] = 255 - block
    return pixels


def test_correct_mends_damaged_modules():
    # The bottom-right 2 x 2 modules are the first four bits of the first codeword, where
    # ISO/IEC 18004's placement starts: one codeword damaged, one corrected.
    (symbol,) = velmira.read(damaged_symbol(), correct=True)
    assert symbol.text == MENDED
    assert not symbol.intact
    assert (symbol.integrity.damaged, symbol.integrity.corrected) == (1, 1)
    assert symbol.verification == "corrected"
    # The full profile corrects by default.
    (by_default,) = velmira.read(damaged_symbol())
    assert (by_default.text, by_default.verification) == (MENDED, "corrected")
    # Without correction it verifies all the same: nothing is listed, unless asked for the
    # unverified read, which says what it is.
    assert velmira.read(damaged_symbol(), correct=False) == []
    (as_read,) = velmira.read(damaged_symbol(), correct=False, unverified=True)
    assert as_read.verification == "damaged"
    assert not as_read.intact
    assert (as_read.integrity.damaged, as_read.integrity.corrected) == (1, 0)
    # As designed, the symbol is listed as it stands, not verified.
    (designed,) = velmira.read(damaged_symbol(), profile="designed")
    assert designed.verification == "damaged"
    assert designed.text == as_read.text


@pytest.mark.parametrize("picture", [
    pytest.param(lambda: numpy.full((120, 160), 255, numpy.uint8), id="white"),
    pytest.param(lambda: (numpy.indices((120, 160)).sum(axis=0) % 2 * 255).astype(numpy.uint8),
                 id="checkerboard"),
    pytest.param(lambda: PIL.Image.new("RGB", (64, 48), "navy"), id="pil"),
])
def test_a_picture_without_a_symbol_gives_an_empty_list(picture):
    assert velmira.read(picture()) == []


def test_a_damaged_file_raises_error(write_file):
    truncated = symbol_png(TEXT.encode())[:60]
    with pytest.raises(velmira.Error):
        velmira.read(truncated)
    with pytest.raises(velmira.Error):
        velmira.read(write_file("truncated.png", truncated))
    with pytest.raises(velmira.Error):
        velmira.read(b"not a picture at all")


def test_a_missing_file_raises_error(tmp_path):
    with pytest.raises(velmira.Error):
        velmira.read(tmp_path / "missing.png")


@pytest.mark.parametrize("pixels, error", [
    (numpy.zeros((40, 40), numpy.uint16), TypeError),
    (numpy.zeros((40, 40), numpy.float32), TypeError),
    (numpy.zeros((40, 40), numpy.int8), TypeError),
    (numpy.zeros((40, 40, 2), numpy.uint8), ValueError),
    (numpy.zeros((40, 40, 1), numpy.uint8), ValueError),
    (numpy.zeros(1600, numpy.uint8), ValueError),
    (numpy.zeros((2, 40, 40, 3), numpy.uint8), ValueError),
], ids=["uint16", "float32", "int8", "two-channels", "one-channel", "flat", "four-dimensions"])
def test_refuses_pixels_it_does_not_take(pixels, error):
    with pytest.raises(error):
        velmira.read(pixels)


@pytest.mark.parametrize("source, options, error", [
    (42, {}, TypeError),
    (None, {}, TypeError),
    (b"", {"profile": "careful"}, ValueError),
    (b"", {"byte_encoding": "ebcdic"}, ValueError),
])
def test_refuses_sources_and_options_it_does_not_take(source, options, error):
    with pytest.raises(error):
        velmira.read(source, **options)


def structured_append_png(tmp_path, index: int, count: int, parity: int, text: str):
    """Part index of count of a message under parity, as zint writes it."""
    path = tmp_path / f"part{index}-{parity}.png"
    subprocess.run([os.environ.get("VELMIRA_ZINT", "zint"), "-b", "58",
                    f"--structapp={index},{count},{parity}", "--quietzones", "--scale=2",
                    "--filetype=png", "-o", str(path), "-d", text], check=True, timeout=30)
    return path


def xor_of(data: bytes) -> int:
    """The parity of a Structured Append message: the XOR of its data bytes."""
    parity = 0
    for b in data:
        parity ^= b
    return parity


def test_structured_append_parts_join_into_their_message(tmp_path):
    parts = ["Velmira ", "reads ", "QR Code"]
    parity = xor_of("".join(parts).encode())
    symbols = []
    for index in [2, 3, 1]:
        read = velmira.read(structured_append_png(tmp_path, index, 3, parity, parts[index - 1]))
        assert [s.text for s in read] == [parts[index - 1]]
        sequence = read[0].structured_append
        assert (sequence.index, sequence.count, sequence.parity) == (index, 3, parity)
        symbols += read
    [message] = velmira.join(symbols)
    assert message.whole and message.parity_holds
    assert message.text == "Velmira reads QR Code"
    assert message.parts == [2, 0, 1]

    [short] = velmira.join(symbols[:2])
    assert not short.whole
    assert short.missing == [1]
    assert short.text == ""

    foreign = velmira.read(structured_append_png(tmp_path, 2, 3, parity, "writes "))
    [wrong] = velmira.join([symbols[2], foreign[0], symbols[1]])
    assert wrong.missing == [] and not wrong.parity_holds and not wrong.whole

    plain = velmira.read(symbol_png(b"no header"))
    assert plain[0].structured_append is None
    assert velmira.join(plain) == []


@pytest.mark.parametrize("text, mode, encoding", [
    ("こんにちは世界、これはＱＲコードを分けたメッセージです。" * 3, "kanji", None),
    ("Ünïcödé façade café naïve résumé " * 6, "byte", "utf-8"),
])
def test_a_sequence_segno_splits_joins_whole(tmp_path, text, mode, encoding):
    # segno splits the message and computes the parity itself: over Kanji as Shift-JIS, and
    # over UTF-8 byte data as its bytes.
    segno = pytest.importorskip("segno")
    sequence = segno.make_sequence(text, symbol_count=3, error="L", mode=mode, encoding=encoding)
    symbols = []
    for k, qr in enumerate(sequence):
        path = tmp_path / f"part{k}.png"
        qr.save(str(path), scale=4)
        symbols += velmira.read(path)
    assert [s.structured_append.index for s in symbols] == [1, 2, 3]
    [message] = velmira.join(list(reversed(symbols)))
    assert message.whole
    assert message.text == text


def cut_symbol():
    """A version 4-H symbol whose right two modules lie past the picture's edge."""
    pixels = symbol_pixels(b"https://example.org/cut/4H", version=4, level="H")
    return pixels[:, :pixels.shape[1] - (QUIET_ZONE + 2) * MODULE_PIXELS].copy()


def micro_symbol():
    """An M2 symbol as segno writes it."""
    segno = pytest.importorskip("segno")
    qr = segno.make("0123456789", micro=True, version="M2")
    out = io.BytesIO()
    qr.save(out, kind="png", scale=4)
    return PIL.Image.open(io.BytesIO(out.getvalue())).convert("L")


@pytest.mark.parametrize("make, text, symbol_type, version_name, cut", [
    pytest.param(lambda: symbol_pixels(b"QR CODE, WHOLE", version=3), "QR CODE, WHOLE", "QR", "3",
                 False, id="qr"),
    pytest.param(cut_symbol, "https://example.org/cut/4H", "QR", "4", True, id="cut-by-edge"),
    pytest.param(micro_symbol, "0123456789", "MicroQR", "M2", False, id="micro-qr"),
])
def test_each_symbol_names_its_type_version_and_cut(make, text, symbol_type, version_name, cut):
    [symbol] = velmira.read(make())
    assert symbol.text == text
    assert (symbol.symbol_type, symbol.version_name, symbol.cut_by_edge) == (
        symbol_type, version_name, cut)
    assert symbol.verification == ("corrected" if cut else "intact")


def test_a_character_split_between_two_symbols_joins_whole(tmp_path):
    # zint writes each part's bytes as they are: é (C3 A9) runs on from the first into the second.
    data = "café au lait".encode()
    parity = xor_of(data)
    symbols = []
    for index, part in [(2, data[4:]), (1, data[:4])]:
        path = tmp_path / f"part{index}.png"
        subprocess.run([os.environ.get("VELMIRA_ZINT", "zint"), "-b", "58", "--binary",
                        "--esc", f"--structapp={index},2,{parity}", "--quietzones", "--scale=2",
                        "--filetype=png", "-o", str(path),
                        "-d", "".join(f"\\x{b:02X}" for b in part)], check=True, timeout=30)
        symbols += velmira.read(path)
    [message] = velmira.join(symbols)
    assert message.whole
    assert message.text == "café au lait"


def test_everything_has_a_docstring():
    for thing in [velmira, velmira.read, velmira.join, velmira.Error, velmira.Symbol,
                  velmira.Integrity, velmira.StructuredAppend, velmira.JoinedMessage]:
        assert thing.__doc__
    for cls, names in [(velmira.Symbol, ["text", "bytes", "position", "page", "intact",
                                         "integrity", "structured_append", "symbol_type",
                                         "version_name", "cut_by_edge"]),
                       (velmira.Integrity, ["intact", "codewords", "damaged", "corrected"]),
                       (velmira.StructuredAppend, ["index", "count", "parity"]),
                       (velmira.JoinedMessage, ["count", "parity", "parts", "missing",
                                                "conflicting", "parity_holds", "whole", "text",
                                                "bytes"])]:
        for name in names:
            assert getattr(cls, name).__doc__, f"{cls.__name__}.{name}"


def test_the_type_hints_name_every_attribute():
    stubs = pathlib.Path(velmira.__file__).with_name("velmira.pyi").read_text()
    for name in ["text", "bytes", "position", "page", "intact", "integrity", "codewords",
                 "damaged", "corrected", "structured_append", "index", "count", "parity",
                 "parts", "missing", "conflicting", "parity_holds", "whole", "symbol_type",
                 "version_name", "cut_by_edge"]:
        assert re.search(rf"def {name}\(self\)", stubs), name
    assert re.search(r"^def read\(", stubs, re.M)
    assert re.search(r"^def join\(", stubs, re.M)
    assert re.search(r"^class Error\(Exception\)", stubs, re.M)
    assert issubclass(velmira.Error, Exception)
