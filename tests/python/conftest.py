"""Symbol pictures for the module's tests, drawn by qrencode from the text they hold."""

import io
import os
import subprocess

import numpy
import PIL.Image
import pytest

MODULE_PIXELS = 4
QUIET_ZONE = 4


def symbol_png(data: bytes, *, version: int = 0, level: str = "M") -> bytes:
    """A PNG of one symbol holding data in byte mode, MODULE_PIXELS to the module."""
    command = [os.environ.get("VELMIRA_QRENCODE", "qrencode"), "-8", "-o", "-",
               "-s", str(MODULE_PIXELS), "-m", str(QUIET_ZONE), "-l", level]
    if version:
        command += ["-v", str(version)]
    return subprocess.run(command, input=data, stdout=subprocess.PIPE, check=True,
                          timeout=30).stdout


def symbol_pixels(data: bytes, **kwargs) -> numpy.ndarray:
    """The symbol of symbol_png as an H x W array of grey pixels, 0 dark and 255 light."""
    return numpy.array(symbol_image(data, **kwargs).convert("L"))


def symbol_image(data: bytes, **kwargs) -> PIL.Image.Image:
    """The symbol of symbol_png as an RGBA PIL image (qrencode's palette, opaque)."""
    with PIL.Image.open(io.BytesIO(symbol_png(data, **kwargs))) as image:
        return image.convert("RGBA")


@pytest.fixture
def write_file(tmp_path):
    """Writes bytes to a file of the test's own directory and gives its path."""
    def write(name: str, data: bytes):
        path = tmp_path / name
        path.write_bytes(data)
        return path
    return write
