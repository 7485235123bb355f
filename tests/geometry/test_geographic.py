"""GeoPoint, GeoPolyline and GeoPolygon: validation, equality, text forms and RD conversion."""

import warnings

import pytest

import tarnel.geometry as g
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline, RDWGSConverter

LAT_TEXT = "GeoPoint latitude should be between -90 and 90 degrees"
LON_TEXT = "GeoPoint longitude should be between -180 and 180 degrees"
RD_LAT_WARNING = "The given latitude lies outside of the RD coordinate system bounds."
RD_LON_WARNING = "The given longitude lies outside of the RD coordinate system bounds."

A, B, C = GeoPoint(52, 4), GeoPoint(53, 5), GeoPoint(51, 6)


@pytest.mark.parametrize("lat, lon", [(90, -180), (-90, 180), (0, 0), (float("nan"), 0)])
def test_point_accepts_the_closed_ranges(lat, lon):
    point = GeoPoint(lat, lon)
    assert type(point.lat) is float and type(point.lon) is float
    assert (point.lat, point.lon) == pytest.approx((lat, lon), nan_ok=True)


@pytest.mark.parametrize("lat, lon, text", [
    (90.0001, 0, LAT_TEXT),
    (-91, 0, LAT_TEXT),
    (91, 181, LAT_TEXT),
    (0, 180.5, LON_TEXT),
    (0, -181, LON_TEXT),
])
def test_point_refuses_out_of_range(lat, lon, text):
    with pytest.raises(ValueError, match=f"^{text}$"):
        GeoPoint(lat, lon)


def test_point_converts_before_testing_the_range():
    with pytest.raises(TypeError, match="^must be real number, not str$"):
        GeoPoint(100, "x")
    point = GeoPoint(lon=4, lat=True)
    assert (point.lat, point.lon) == (1.0, 4.0)


@pytest.mark.parametrize("other, equal", [
    (GeoPoint(52 + 1e-12, 4), True),
    (GeoPoint(52, 4 + 1e-12), True),
    (GeoPoint(52.001, 4), False),
    (GeoPoint(52, 4.001), False),
    ((52, 4), False),
    (None, False),
])
def test_point_equality(other, equal):
    assert (A == other) is equal
    assert (A != other) is not equal


def test_point_equality_keeps_the_standard_relative_tolerance(monkeypatch):
    monkeypatch.setattr(g, "ISCLOSE_ATOL", 0.0)
    assert GeoPoint(52, 4) == GeoPoint(52 + 1e-12, 4)
    monkeypatch.setattr(g, "ISCLOSE_ATOL", 0.5)
    assert GeoPoint(0, 0) == GeoPoint(0.4, 0.4)
    monkeypatch.setattr(g, "ISCLOSE_ATOL", -1.0)
    with pytest.raises(ValueError, match="tolerances must be non-negative"):
        GeoPoint(0, 0) == GeoPoint(0, 0)


def test_point_subclasses_compare_and_convert_as_their_class():
    class Place(GeoPoint):
        pass

    assert Place(52, 4) == A and A == Place(52, 4)
    assert type(Place.from_rd((155000, 463000))) is Place


@pytest.mark.parametrize("cls", [GeoPoint, GeoPolyline, GeoPolygon])
def test_classes_are_unhashable(cls):
    with pytest.raises(TypeError, match="unhashable"):
        {cls(A, B, C) if cls is not GeoPoint else A}


@pytest.mark.parametrize("obj, text", [
    (GeoPoint(52.0, 4.0), "GeoPoint(lat=5.200e+01, lon=4.000e+00)"),
    (GeoPoint(-0.000123456, 179.99999), "GeoPoint(lat=-1.235e-04, lon=1.800e+02)"),
    (GeoPolyline(A, B),
     "GeoPolyline(GeoPoint(lat=5.200e+01, lon=4.000e+00), GeoPoint(lat=5.300e+01, lon=5.000e+00))"),
    (GeoPolygon(A, B, C),
     "GeoPolygon(GeoPoint(lat=5.200e+01, lon=4.000e+00), GeoPoint(lat=5.300e+01, lon=5.000e+00), "
     "GeoPoint(lat=5.100e+01, lon=6.000e+00))"),
])
def test_text_forms(obj, text):
    assert repr(obj) == text


@pytest.mark.parametrize("make, text", [
    (lambda: GeoPolyline(A), "GeoPolyline should have at least two points."),
    (lambda: GeoPolyline(), "GeoPolyline should have at least two points."),
    (lambda: GeoPolygon(A, B), "GeoPolygon should have at least three points."),
    (lambda: GeoPolygon(), "GeoPolygon should have at least three points."),
])
def test_shapes_refuse_too_few_points(make, text):
    with pytest.raises(ValueError, match=f"^{text}$"):
        make()


@pytest.mark.parametrize("cls", [GeoPolyline, GeoPolygon])
def test_shapes_refuse_keywords(cls):
    with pytest.raises(TypeError, match="unexpected keyword argument 'points'"):
        cls(A, B, C, points=[A])


@pytest.mark.parametrize("cls", [GeoPolyline, GeoPolygon])
def test_shapes_store_the_points_as_given(cls):
    shape = cls(A, B, C, A, 7)
    assert shape._points == (A, B, C, A, 7) and type(shape._points) is tuple
    first, second = shape.points, shape.points
    assert first == [A, B, C, A, 7] and first is not second
    first.clear()
    assert shape.points == [A, B, C, A, 7]


@pytest.mark.parametrize("left, right, equal", [
    (GeoPolygon(A, B, C), GeoPolygon(A, B, C), True),
    (GeoPolygon(A, B, C), GeoPolygon(GeoPoint(52 + 1e-12, 4), B, C), True),
    (GeoPolygon(A, B, C), GeoPolygon(B, C, A), False),
    (GeoPolygon(A, B, C), GeoPolygon(C, B, A), False),
    (GeoPolygon(A, B, C), GeoPolygon(A, B, C, A), False),
    (GeoPolyline(A, B, C), GeoPolyline(A, B, C), True),
    (GeoPolyline(A, B), GeoPolyline(B, A), False),
    (GeoPolyline(A, B, C), GeoPolygon(A, B, C), False),
    (GeoPolygon(A, B, C), GeoPolyline(A, B, C), False),
    (GeoPolyline(A, B), [A, B], False),
])
def test_shape_equality(left, right, equal):
    assert (left == right) is equal
    assert (left != right) is not equal


def test_shape_equality_compares_items_with_their_own_equality():
    class Always:
        def __eq__(self, other):
            return True

    nan = float("nan")
    assert GeoPolyline(Always(), Always()) == GeoPolyline(A, B)
    assert GeoPolyline(nan, nan) != GeoPolyline(nan, nan)


def test_from_rd_at_the_reference_point():
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        point = GeoPoint.from_rd((155000, 463000))
        assert (point.lat, point.lon) == (52.1551744, 5.38720621)
        rd = point.rd
    assert type(rd) is tuple and rd == (155000.0, 463000.0)
    assert all(type(value) is float for value in rd)


def test_rd_matches_the_converter():
    point = GeoPoint(51.58622, 4.59360)
    assert point.rd == tuple(RDWGSConverter.from_wgs_to_rd((51.58622, 4.59360)))
    back = GeoPoint.from_rd(point.rd)
    assert back == point


def test_rd_outside_the_domain_warns_in_order():
    with pytest.warns(UserWarning) as record:
        rd = GeoPoint(0, 0).rd
    assert [str(w.message) for w in record] == [RD_LAT_WARNING, RD_LON_WARNING]
    assert all(type(value) is float for value in rd)


def test_from_rd_refuses_a_converted_point_out_of_range(monkeypatch):
    class Converter:
        @staticmethod
        def from_rd_to_wgs(coords):
            return [95.0, 0.0]

    monkeypatch.setattr(g, "RDWGSConverter", Converter)
    with pytest.raises(ValueError, match=f"^{LAT_TEXT}$"):
        GeoPoint.from_rd((0, 0))
