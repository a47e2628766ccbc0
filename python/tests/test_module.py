"""The module as an editor and help() see it: a docstring for everything, and a stub that
names what the module has."""

import ast
import os
import pathlib

import pytest
import skrib


def _public(obj):
    return {n for n in dir(obj) if not n.startswith("_")}


def test_every_class_and_function_has_a_docstring():
    assert "Font.load" in skrib.__doc__
    for cls in (skrib.Font, skrib.Glyph, skrib.Header, skrib.Prefix, skrib.Finding, skrib.FontWarning):
        assert cls.__doc__ and len(cls.__doc__) > 40, cls
    for cls in (skrib.Font, skrib.Glyph, skrib.Header, skrib.Prefix):
        for name in _public(cls):
            assert getattr(cls, name).__doc__, f"{cls.__name__}.{name}"
    for function in (skrib.code_of_char, skrib.char_of_code):
        assert "encoding" in function.__doc__
    assert "size: float = 64.0" in skrib.Font.render.__doc__
    with pytest.raises(TypeError, match="Font.load"):
        skrib.Font()


def test_the_stub_beside_the_module_names_what_it_has():
    module_dir = pathlib.Path(os.environ.get("SKRIB_MODULE_DIR", pathlib.Path(skrib.__file__).parent))
    assert pathlib.Path(skrib.__file__).parent == module_dir
    stub = ast.parse((module_dir / "skrib.pyi").read_text())
    classes = {n.name: n for n in stub.body if isinstance(n, ast.ClassDef)}
    for name in ("Font", "Glyph", "Header", "Prefix"):
        cls = getattr(skrib, name)
        stubbed = {n.name for n in classes[name].body if isinstance(n, ast.FunctionDef)}
        assert {n for n in stubbed if not n.startswith("_")} == _public(cls), name
    assert {"Finding", "FontWarning"} <= set(classes)
    functions = {n.name for n in stub.body if isinstance(n, ast.FunctionDef)}
    assert functions == {n for n in _public(skrib) if callable(getattr(skrib, n))} - set(classes)
    names = {t.id for n in stub.body if isinstance(n, ast.AnnAssign) for t in [n.target]}
    assert {"END", "DO_SCAN", "MOVE_TO", "LINE_TO", "__version__"} <= names
