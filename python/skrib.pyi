"""Stroked vector font files (.skf): read, convert, check and draw them."""

import os
from typing import ItemsView, Iterable, Iterator, KeysView, Literal, NamedTuple, Optional, Protocol, TypeVar, Union, ValuesView, overload

__version__: str

END: int
DO_SCAN: int
MOVE_TO: int
LINE_TO: int

_Code = Union[int, str]
_T = TypeVar("_T")
_Point = tuple[int, int]
_Polyline = tuple[_Point, ...]

_Length = Union[float, str]
_Pair = Union[tuple[_Length, _Length], str]

def plot(
    font: Union[Font, str, bytes, os.PathLike[str]],
    text: str,
    format: Literal["svg", "gcode", "hpgl", "dxf"] = "svg",
    *,
    height: _Length = 10.0,
    width: Union[_Length, None] = None,
    align: Literal["left", "center", "right"] = "left",
    letter_spacing: _Length = 0.0,
    line_spacing: float = 1.5,
    order: Literal["optimized", "nearest", "as-drawn"] = "optimized",
    at: Union[_Pair, None] = None,
    encoding: Union[str, None] = None,
    machine: Union[str, None] = None,
    pen_up: Union[str, None] = None,
    pen_down: Union[str, None] = None,
    dwell: Union[float, None] = None,
    power: Union[float, None] = None,
    feed: Union[float, None] = None,
    travel_feed: Union[float, None] = None,
    preamble: Union[str, None] = None,
    postamble: Union[str, None] = None,
    inch: Union[bool, None] = None,
    page: Union[str, tuple[_Length, _Length], None] = None,
    landscape: bool = False,
    margin: Union[_Length, None] = None,
    pen_width: Union[_Length, None] = None,
    dxf: Literal["2000", "r12"] = "2000",
    layer: str = "TEXT",
    circle: Union[_Length, None] = None,
    angle: float = 90.0,
    inside: bool = False,
    mirror: bool = False,
    rotate: float = 0.0,
    copies: tuple[int, int] = (1, 1),
    gap: _Length = 5.0,
    fallback: Optional[Iterable[Font]] = None,
    along: Union[str, bytes, os.PathLike[str], None] = None,
) -> bytes: ...
def plot_runs(
    font: Union[Font, str, bytes, os.PathLike[str]],
    text: str,
    *,
    height: _Length = 10.0,
    width: Union[_Length, None] = None,
    align: Literal["left", "center", "right"] = "left",
    letter_spacing: _Length = 0.0,
    line_spacing: float = 1.5,
    order: Literal["optimized", "nearest", "as-drawn"] = "optimized",
    at: Union[_Pair, None] = None,
    encoding: Union[str, None] = None,
    circle: Union[_Length, None] = None,
    angle: float = 90.0,
    inside: bool = False,
    mirror: bool = False,
    rotate: float = 0.0,
    copies: tuple[int, int] = (1, 1),
    gap: _Length = 5.0,
    fallback: Optional[Iterable[Font]] = None,
    along: Union[str, bytes, os.PathLike[str], None] = None,
) -> list[list[tuple[float, float]]]: ...
def code_of_char(character: str, encoding: str = "latin1") -> Union[int, None]: ...
def char_of_code(code: int, encoding: str = "latin1") -> Union[str, None]: ...

class FontWarning(UserWarning):
    """What strokefont says as a warning and still does."""

class Finding(NamedTuple):
    """One finding of Font.check(), as strokefont check --json gives it."""

    position: int
    severity: str
    text: str

class Prefix:
    """The prefix record's fields, as the JSON form writes them."""

    @property
    def name(self) -> str: ...
    @property
    def header_size(self) -> int: ...
    @property
    def font_size(self) -> int: ...
    @property
    def revision(self) -> str: ...
    @property
    def vrx(self) -> str: ...
    def to_dict(self) -> dict[str, object]: ...

class Header:
    """The header record's fields, as the JSON form writes them."""

    @property
    def signature(self) -> str: ...
    @property
    def name(self) -> str: ...
    @property
    def scan(self) -> Union[bool, int]: ...
    @property
    def cap(self) -> int: ...
    @property
    def base(self) -> int: ...
    @property
    def dec(self) -> int: ...
    @property
    def first(self) -> int: ...
    @property
    def nchrs(self) -> int: ...
    @property
    def cdefs(self) -> int: ...
    @property
    def mystery(self) -> int: ...
    @property
    def unused(self) -> int: ...
    def to_dict(self) -> dict[str, object]: ...

class _Pen(Protocol):
    """A pen in the manner of fontTools: the calls Glyph.draw makes."""

    def moveTo(self, pt: _Point) -> None: ...
    def lineTo(self, pt: _Point) -> None: ...
    def endPath(self) -> None: ...

class Glyph:
    """One defined code of a font: its width and its strokes, in grid units, Y upward."""

    @property
    def code(self) -> int: ...
    @property
    def width(self) -> int: ...
    @property
    def name(self) -> str: ...
    @property
    def strokes(self) -> list[tuple[int, int, int]]: ...
    @property
    def lines(self) -> list[_Polyline]: ...
    def draw(self, pen: _Pen) -> None: ...

class Font:
    """A font: its file's bytes as loaded, read only; a mapping of codes to glyphs."""

    @staticmethod
    def load(path: Union[str, bytes, os.PathLike[str]]) -> Font: ...
    @staticmethod
    def from_bytes(data: Union[bytes, bytearray]) -> Font: ...
    @staticmethod
    def from_json(text: str) -> Font: ...
    @staticmethod
    def import_hershey(text: str, name: str = "") -> Font: ...
    @staticmethod
    def import_svg(
        text: str,
        cap: Union[int, Literal["auto"], None] = None,
        *,
        first: Union[_Code, None] = None,
        last: Union[_Code, None] = None,
        codes: Union[str, Iterable[_Code], None] = None,
        encoding: Union[str, None] = None,
        name: str = "",
        skip_unfit: bool = False,
    ) -> Font: ...
    @staticmethod
    def import_lff(
        text: str,
        cap: Union[int, Literal["auto"]] = 21,
        *,
        first: Union[_Code, None] = None,
        last: Union[_Code, None] = None,
        codes: Union[str, Iterable[_Code], None] = None,
        encoding: str = "latin1",
        name: str = "",
        skip_unfit: bool = False,
    ) -> Font: ...
    @staticmethod
    def import_cxf(
        text: str,
        cap: Union[int, Literal["auto"]] = 21,
        *,
        first: Union[_Code, None] = None,
        last: Union[_Code, None] = None,
        codes: Union[str, Iterable[_Code], None] = None,
        encoding: str = "latin1",
        name: str = "",
        skip_unfit: bool = False,
    ) -> Font: ...
    @staticmethod
    def import_otf(
        data: Union[bytes, bytearray],
        cap: Union[int, Literal["auto"]] = 21,
        *,
        strokes: Literal["single", "outline", "centerline"] = "single",
        face: int = 0,
        first: Union[_Code, None] = None,
        last: Union[_Code, None] = None,
        codes: Union[str, Iterable[_Code], None] = None,
        encoding: str = "latin1",
        name: str = "",
        skip_unfit: bool = False,
    ) -> Font: ...
    def to_bytes(self) -> bytes: ...
    def save(self, path: Union[str, bytes, os.PathLike[str]]) -> None: ...
    def to_json(self) -> str: ...
    def export_svg(self, units: Union[int, None] = None, encoding: Union[str, None] = None) -> str: ...
    def export_otf(
        self,
        format: Literal["ttf", "woff2"] = "ttf",
        *,
        weight: Union[float, None] = None,
        units_per_em: int = 1000,
        family: str = "",
        style: str = "",
        encoding: Union[str, None] = None,
        single_line: bool = False,
        created: Union[int, None] = None,
    ) -> bytes: ...
    @property
    def prefix(self) -> Prefix: ...
    @property
    def header(self) -> Header: ...
    @property
    def text(self) -> str: ...
    @property
    def codes(self) -> list[int]: ...
    @property
    def within_limits(self) -> bool: ...
    def check(self) -> list[Finding]: ...
    def layout(
        self, text: str, encoding: Union[str, None] = None, *, fallback: Optional[Iterable[Font]] = None
    ) -> list[_Polyline]: ...
    def render(
        self,
        text: str,
        size: float = 64,
        format: str = "png",
        guides: bool = False,
        weight: float = 1.0,
        fg: str = "black",
        bg: Union[str, None] = "white",
        encoding: Union[str, None] = None,
        width: float = 0.0,
        align: Literal["left", "center", "right"] = "left",
        letter_spacing: float = 0.0,
        *,
        fallback: Optional[Iterable[Font]] = None,
    ) -> bytes: ...
    def sheet(
        self,
        format: str = "png",
        weight: float = 1.0,
        fg: str = "black",
        bg: Union[str, None] = "white",
        encoding: Union[str, None] = None,
    ) -> bytes: ...
    def keys(self) -> KeysView[int]: ...
    def values(self) -> ValuesView[Glyph]: ...
    def items(self) -> ItemsView[int, Glyph]: ...
    @overload
    def get(self, code: _Code) -> Union[Glyph, None]: ...
    @overload
    def get(self, code: _Code, default: _T) -> Union[Glyph, _T]: ...
    def __len__(self) -> int: ...
    def __iter__(self) -> Iterator[int]: ...
    def __contains__(self, code: object) -> bool: ...
    def __getitem__(self, code: _Code) -> Glyph: ...
