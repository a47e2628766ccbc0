"""DXF read back with ezdxf: nothing for its audit to find, millimetres, true extents, and one
open polyline for each run the SVG draws, equal within 0.001 mm."""

import ezdxf
import pytest
from conftest import same_runs, svg_runs


def polylines(doc):
    runs = []
    for e in doc.modelspace():
        if e.dxftype() == "LWPOLYLINE":
            assert not e.closed
            runs.append([(x, y) for x, y in e.get_points("xy")])
        else:
            assert e.dxftype() == "POLYLINE" and not e.is_closed
            runs.append([(v.dxf.location.x, v.dxf.location.y) for v in e.vertices])
    return runs


@pytest.mark.parametrize("version, dxftype, acad", [("2000", "LWPOLYLINE", "AC1015"),
                                                     ("r12", "POLYLINE", "AC1009")])
def test_the_dxf_is_the_svgs_runs(plot, tmp_path, version, dxftype, acad):
    svg = svg_runs(plot("t.svg", "--margin", 0))
    plot("t.dxf", "--dxf", version)
    doc = ezdxf.readfile(tmp_path / "t.dxf")
    audit = doc.audit()
    assert (audit.errors, audit.fixes) == ([], [])
    assert doc.dxfversion == acad
    assert doc.header["$INSUNITS"] == 4 and doc.header["$MEASUREMENT"] == 1
    assert {e.dxftype() for e in doc.modelspace()} == {dxftype}
    assert {e.dxf.layer for e in doc.modelspace()} == {"TEXT"}
    assert doc.layers.get("TEXT").dxf.linetype.upper() == "CONTINUOUS"
    runs = polylines(doc)
    # A dot is a run of two equal points in both.
    same_runs(runs, [r if len(r) > 1 else r * 2 for r in svg])
    xs = [x for r in runs for x, _ in r]
    ys = [y for r in runs for _, y in r]
    assert doc.header["$EXTMIN"][:2] == pytest.approx((min(xs), min(ys)), abs=1e-9)
    assert doc.header["$EXTMAX"][:2] == pytest.approx((max(xs), max(ys)), abs=1e-9)


def test_layer_and_at_move_it_and_a_bad_layer_is_refused(plot, tmp_path):
    plot("a.dxf", "--layer", "ENGRAVE", "--at", "10,20")
    doc = ezdxf.readfile(tmp_path / "a.dxf")
    assert {e.dxf.layer for e in doc.modelspace()} == {"ENGRAVE"}
    assert doc.header["$EXTMIN"][:2] == pytest.approx((10, 20))
    message = plot("b.dxf", "--layer", "A/B", status=1)
    assert "strokefont plot: --layer: a layer's name is printable ASCII" in message
    assert not (tmp_path / "b.dxf").exists()
