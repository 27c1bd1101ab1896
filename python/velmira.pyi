"""Velmira's QR Code reader (ISO/IEC 18004, Model 2, versions 1 to 40)."""

import os
from typing import Literal, Optional, Protocol, Union

__version__: str

class _Image(Protocol):
    """A PIL image: its mode, size, pixels and conversion are what the reader uses."""

    mode: str
    size: tuple[int, int]
    def tobytes(self) -> bytes: ...
    def convert(self, mode: str) -> "_Image": ...

class _Pixels(Protocol):
    """A NumPy array, or any other uint8 pixels behind the buffer protocol."""

    @property
    def __array_interface__(self) -> dict[str, object]: ...

class Error(Exception):
    """A file or picture that could not be read; the message says why."""

class Integrity:
    """What the symbol's own error correction says of the read."""

    @property
    def intact(self) -> bool:
        """Every codeword and the format information as stored."""
    @property
    def codewords(self) -> int:
        """The data and error correction codewords of the symbol."""
    @property
    def damaged(self) -> int:
        """Codewords that differ from a codeword of their block; -1 when some block is beyond
        correction."""
    @property
    def corrected(self) -> int:
        """Codewords changed by correction."""

class StructuredAppend:
    """A symbol's Structured Append header: one part of a message over up to 16 symbols."""

    @property
    def index(self) -> int:
        """Its place in the message, from 1."""
    @property
    def count(self) -> int:
        """The symbols of the message."""
    @property
    def parity(self) -> int:
        """The XOR of every data byte of the whole message, 0 to 255."""

class JoinedMessage:
    """A Structured Append message put together from its parts."""

    @property
    def count(self) -> int:
        """The symbols its parts' headers say it has."""
    @property
    def parity(self) -> int:
        """The parity those headers give."""
    @property
    def parts(self) -> list[int]:
        """For each place, the index in join's list of its symbol; -1 where none was read."""
    @property
    def missing(self) -> list[int]:
        """The places, from 1, no symbol was read for."""
    @property
    def conflicting(self) -> list[int]:
        """The places, from 1, two symbols of different data were read for."""
    @property
    def parity_holds(self) -> bool:
        """The parts' data bytes, XORed, give the parity."""
    @property
    def whole(self) -> bool:
        """Every part read, one symbol each, and the parity holds."""
    @property
    def text(self) -> str:
        """The message's text; empty unless whole."""
    @property
    def bytes(self) -> bytes:
        """The message's data bytes as stored; empty unless whole."""

class Symbol:
    """One QR Code symbol read."""

    @property
    def text(self) -> str:
        """The symbol's text."""
    @property
    def bytes(self) -> bytes:
        """Every segment's bytes as the symbol stores them, joined (Kanji as Shift-JIS)."""
    @property
    def position(self) -> list[tuple[float, float]]:
        """The top-left, top-right, bottom-right and bottom-left corners, as (x, y)."""
    @property
    def page(self) -> int:
        """The page of a document or frame of a picture, from 1; else 0."""
    @property
    def intact(self) -> bool:
        """Every codeword and the format information read as stored."""
    @property
    def integrity(self) -> Integrity:
        """What the symbol's own error correction says of the read."""
    @property
    def verification(self) -> Literal["intact", "corrected", "damaged"]:
        """Intact, corrected (integrity.corrected codewords mended) or damaged beyond correction."""
    @property
    def version(self) -> int:
        """The version: 1 to 40 for QR Code, 1 to 4 for Micro QR; see version_name."""
    @property
    def symbol_type(self) -> Literal["QR", "MicroQR", "rMQR"]:
        """QR Code, Micro QR or rMQR (rectangular Micro QR)."""
    @property
    def version_name(self) -> str:
        """The version as the symbol's standard writes it: "7", "M3" or "R13x77"."""
    @property
    def cut_by_edge(self) -> bool:
        """Part of the symbol lies past the picture's edge; correction restored it."""
    @property
    def level(self) -> Literal["L", "M", "Q", "H"]:
        """The error correction level."""
    @property
    def mask(self) -> int:
        """The data mask, 0 to 7."""
    @property
    def orientation(self) -> Literal[0, 90, 180, 270]:
        """How far the symbol is turned clockwise."""
    @property
    def mirrored(self) -> bool:
        """The symbol is mirrored."""
    @property
    def complete(self) -> bool:
        """False where decoding stopped at a mode it does not read."""
    @property
    def structured_append(self) -> Optional[StructuredAppend]:
        """Its Structured Append header, when it is one part of a message; else None."""

# A path, the bytes of a file, a uint8 NumPy array (H x W, H x W x 3, H x W x 4) or a PIL image.
Source = Union[
    str, os.PathLike[str], os.PathLike[bytes], bytes, bytearray, memoryview, _Pixels, _Image
]

def join(symbols: list[Symbol]) -> list[JoinedMessage]:
    """Puts the parts of each Structured Append message among symbols together."""

def read(
    source: Source,
    *,
    profile: Literal["full", "designed"] = "full",
    correct: Optional[bool] = None,
    byte_encoding: Optional[Literal["shift-jis", "utf-8", "iso-8859-1", "auto"]] = None,
    unverified: bool = False,
) -> list[Symbol]:
    """Reads the QR Code symbols of source (see Source); an empty list where none is read.

    correct: None corrects as the profile does (full: on, designed: off); False never
    corrects, every read still verified. unverified=True: where nothing verified, the list
    holds the symbol damaged beyond correction whose codewords as sampled decode, its
    verification "damaged".

    Raises Error for a file or pixels that cannot be read, TypeError for a source of another
    kind or pixels that are not uint8, ValueError for an array of another shape.
    """
