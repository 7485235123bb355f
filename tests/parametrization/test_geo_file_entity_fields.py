"""Geographic, file and entity selection fields: constructors, entries, evaluation, validation and
the converters between stored JSON and typed values."""

import copy

import pytest

import tarnel.core
import tarnel.parametrization as p
from tarnel.geometry import GeoPoint, GeoPolygon, GeoPolyline
from tarnel.quenlo import Entity, FileResource, _API

API = _API("token", "http://127.0.0.1:9/")  # sends nothing until a handle is read
P1, P2, P3 = GeoPoint(52, 4.5), GeoPoint(53, 5), GeoPoint(52.5, 6)
J1, J2, J3 = ({"lat": q.lat, "lon": q.lon} for q in (P1, P2, P3))
FAR = {"lat": 91, "lon": 0}

GEO_SINGLE = [p.GeoPointField, p.GeoPolylineField, p.GeoPolygonField]
GEO_MULTI = [p._GeoMultiPointField, p._GeoMultiPolylineField, p._GeoMultiPolygonField]
ENTITY_GENERIC = [p.EntityOptionField, p.EntityMultiSelectField]
ENTITY_SCOPED = [p.ChildEntityOptionField, p.SiblingEntityOptionField,
                 p.ChildEntityMultiSelectField, p.SiblingEntityMultiSelectField]


def entry(field, name="tab.section.field"):
    return field._generate_entity_type(name)


def visible(**kwargs):
    return kwargs["params"].get("show", True)


# Definitions -----------------------------------------------------------------------------------

HEAD = {"name": "tab.section.field", "description": None, "parametrization_path": "tab.section.field"}


@pytest.mark.parametrize("field, tail", [
    (p.GeoPointField("G"), {"type": "geo_point", "ui_name": "G", "default": None}),
    (p.GeoPolylineField("G"), {"type": "geo_polyline", "ui_name": "G", "default": None}),
    (p.GeoPolygonField("G"), {"type": "geo_polygon", "ui_name": "G", "default": None}),
    (p._GeoMultiPointField("G"), {"type": "geo_multi_point", "ui_name": "G", "default": []}),
    (p._GeoMultiPolylineField("G", default=None), {"type": "geo_multi_polyline", "ui_name": "G", "default": []}),
    (p._GeoMultiPolygonField("G", default=[]), {"type": "geo_multi_polygon", "ui_name": "G", "default": []}),
    (p.FileField("F"), {"ui_name": "F", "flex": None, "type": "file", "allowed_file_extensions": None, "max_size_bytes": None}),
    (p.MultiFileField("F", (".png", ".JPG"), max_size=10_000_000, flex=50),
     {"ui_name": "F", "flex": 50, "type": "multi_file", "allowed_file_extensions": [".png", ".JPG"], "max_size_bytes": 10000000}),
    (p.EntityOptionField("E", ["Part"]), {"ui_name": "E", "flex": None, "type": "generic_entity", "allowed_types": ["Part"]}),
    (p.EntityMultiSelectField("E", ["Part"], flex=3), {"ui_name": "E", "flex": 3, "type": "multi_generic_entity", "allowed_types": ["Part"]}),
    (p.ChildEntityOptionField("E"), {"ui_name": "E", "flex": None, "type": "child_entity", "allowed_types": None}),
    (p.SiblingEntityOptionField("E", entity_type_names=[]), {"ui_name": "E", "flex": None, "type": "sibling_entity", "allowed_types": []}),
    (p.ChildEntityMultiSelectField("E"), {"ui_name": "E", "flex": None, "type": "multi_child_entity", "allowed_types": None}),
    (p.SiblingEntityMultiSelectField("E", None, True, 2, entity_type_names=["A"]), {"ui_name": "E", "flex": 2, "type": "multi_sibling_entity", "allowed_types": ["A"]}),
], ids=lambda v: type(v).__name__ if isinstance(v, p.Field) else "")  # fmt: skip
def test_definitions(field, tail):
    expected = {**HEAD, **tail, "visible": None, "callback_exceptions": []}
    if isinstance(field, (p.EntityOptionField, p.EntityMultiSelectField)):
        expected["common_ancestor_type"] = None
    elif isinstance(field, (p._EntityOptionField, p._EntityMultiSelectField)):
        expected["allow_all_types"] = field._entity_type_names is None
    got = entry(field)
    assert list(got.items()) == list(expected.items())
    assert entry(field)["callback_exceptions"] is not got["callback_exceptions"]


@pytest.mark.parametrize("make", [
    lambda **kw: p.GeoPointField("G", **kw), lambda **kw: p._GeoMultiPointField("G", **kw),
    lambda **kw: p.FileField("F", **kw), lambda **kw: p.EntityOptionField("E", ["A"], **kw),
    lambda **kw: p.ChildEntityMultiSelectField("E", **kw),
])  # fmt: skip
def test_name_and_path(make):
    assert (entry(make(name="target"))["name"], entry(make(name="target"))["parametrization_path"]) == ("target", "tab.section.field")
    assert entry(make(name=""))["name"] == "tab.section.field"
    assert entry(make(description="help"))["description"] == "help"


def test_instance_state():
    field = p.GeoPolygonField("G", name="n", default=GeoPolygon(P1, P2, P3), visible=False, description="d")
    assert list(vars(field).items()) == [
        ("_ui_name", "G"), ("_name", "n"), ("_description", "d"), ("_prefix", None), ("_suffix", None),
        ("_default", GeoPolygon(P1, P2, P3)), ("_flex", None), ("_visible", False)]  # fmt: skip
    names = ["Part"]
    field = p.EntityMultiSelectField("E", names, flex=2)
    assert list(vars(field)) == ["_ui_name", "_name", "_description", "_prefix", "_suffix", "_default",
                                 "_flex", "_visible", "_entity_type_names", "_common_ancestor_type"]
    names.append("Note")
    assert entry(field)["allowed_types"] == ["Part", "Note"]
    assert list(vars(p.ChildEntityOptionField("E")))[-1] == "_entity_type_names"
    types = [".png"]
    files = p.FileField("F", types, max_size="big")
    types.append(".jpg")
    assert (files._file_types, files._max_size, files._default) == ([".png"], "big", None)
    assert p.FileField("F", iter([".a"]))._file_types == [".a"]


def test_geographic_defaults():
    assert entry(p.GeoPointField("G", default=P1))["default"] == J1
    assert entry(p.GeoPolylineField("G", default=GeoPolyline(P1, P2)))["default"] == [J1, J2]
    assert entry(p.GeoPolygonField("G", default=GeoPolygon(P1, P2, P3)))["default"] == [J1, J2, J3, J1]
    assert entry(p._GeoMultiPolygonField("G", default=[GeoPolygon(P1, P2, P3)]))["default"] == [[J1, J2, J3, J1]]
    a, b = p._GeoMultiPolylineField("A"), p._GeoMultiPolylineField("B", default=[])
    assert a._default == [] and a._default is not b._default
    given = [P1]
    assert p._GeoMultiPointField("G", default=given)._default is given
    for field, error in [(p.GeoPointField("G", default="x"), AttributeError), (p._GeoMultiPointField("G", default=3), TypeError)]:
        with pytest.raises(error):
            entry(field)


@pytest.mark.parametrize("call, error, text", [
    (lambda: p.EntityOptionField("Project", []), ValueError, "EntityOptionField 'Project' should specify at least 1 'entity_type_names'."),
    (lambda: p.EntityMultiSelectField(None, ()), ValueError, "EntityMultiSelectField 'None' should specify at least 1 'entity_type_names'."),
    (lambda: p.EntityOptionField("E", None), TypeError, "object of type 'NoneType' has no len()"),
    (lambda: p.EntityOptionField("E", ["A"], description="x" * 201), ValueError, "The 'description' in field 'E' exceeds the maximum number of characters (201 / 200)"),
    (lambda: p.GeoPointField("G", visible=lambda params: True), TypeError, "Signature of callback function '<lambda>' in field 'G' should be of format func(..., **kwargs)"),
    (lambda: p.FileField("F", description="x" * 201), ValueError, "The 'description' in field 'F' exceeds the maximum number of characters (201 / 200)"),
    (lambda: p.FileField(3), TypeError, "Argument 'ui_name' has incorrect type (expected str, got int)"),
    (lambda: p._GeoMultiPolygonField("G", name=1), TypeError, "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: p.ChildEntityOptionField("E", "n", True, 1, None), TypeError, "__init__() takes at most 5 positional arguments (6 given)"),
    (lambda: p.FileField("F", None, 10), TypeError, "__init__() takes at most 3 positional arguments (4 given)"),
    (lambda: p._GeoField("G"), TypeError, None),
    (lambda: p._GeoMultiField("G"), TypeError, None),
    (lambda: p._FileField("F"), TypeError, None),
    (lambda: p._EntityField(ui_name="E"), TypeError, None),
])  # fmt: skip
def test_constructor_failures(call, error, text):
    with pytest.raises(error) as info:
        call()
    if text:
        assert str(info.value) == text


# Evaluation and validation ---------------------------------------------------------------------

FIELDS = [
    p.GeoPointField("G", visible=visible), p._GeoMultiPolygonField("G", visible=visible),
    p.FileField("F", visible=visible), p.MultiFileField("F", visible=visible),
    p.EntityOptionField("E", ["A"], visible=visible), p.SiblingEntityMultiSelectField("E", visible=visible),
]  # fmt: skip


@pytest.mark.parametrize("field", FIELDS, ids=lambda f: type(f).__name__)
def test_generate(field):
    result = field._generate("a.f", {"show": False}, entity_id=3, entity_name="e")
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    assert result["parametrization"] == {**entry(field, "a.f"), "visible": False}
    assert result["callback_exceptions"] == result["constraint_violations"] == []


@pytest.mark.parametrize("field", FIELDS, ids=lambda f: type(f).__name__)
def test_generate_reports_a_failing_visibility_callback(field):
    def fails(**kwargs):
        raise tarnel.errors.UserError("no view")

    field = copy.copy(field)
    field._visible = fails
    result = field._generate("a.f", {}, entity_id=1, entity_name="e")
    assert result["parametrization"]["visible"] is None
    assert result["parametrization"]["callback_exceptions"] == [{"origin": "visible", "message": "no view"}]
    assert result["callback_exceptions"] == [{"label": field._ui_name, "parametrization_path": "a.f", "message": "no view"}]


class Form(p.Parametrization):
    point = p.GeoPointField("Point")
    shapes = p._GeoMultiPolylineField("Shapes", visible=False)
    file = p.FileField("File")
    files = p.MultiFileField("Files")
    entity = p.ChildEntityOptionField("Entity")
    entities = p.EntityMultiSelectField("Entities", ["Part"], name="chosen")


def test_validation_copies_the_stored_values():
    params = {"point": {"lat": "not a number"}, "shapes": "ignored", "file": True, "files": [1, 2],
              "entity": None, "chosen": [True, 5], "name": "n"}
    valid = Form()._create_valid_params(params)
    assert valid == {"point": {"lat": "not a number"}, "file": True, "files": [1, 2], "entity": None,
                     "chosen": [True, 5], "name": "n"}
    assert valid["point"] is params["point"]


VALIDATION = [
    (p.FileField, [None, 0, 17, True], [("17", "FileField value (17) is of type '<class 'str'>', but should be of type 'integer' or None."),
                                         (17.0, "FileField value (17.0) is of type '<class 'float'>', but should be of type 'integer' or None.")]),
    (p.MultiFileField, [[], [3, True]], [(None, "MultiFileField value (None) is of type '<class 'NoneType'>', but should be of type 'list'."),
                                          ((3, 4), "MultiFileField value ((3, 4)) is of type '<class 'tuple'>', but should be of type 'list'."),
                                          ("34", "MultiFileField value (34) is of type '<class 'str'>', but should be of type 'list'."),
                                          ([3, None], "MultiFileField list value (None) is of type '<class 'NoneType'>', but should be of type 'integer'.")]),
    (p.EntityOptionField, [None, 7, True], [("7", "EntityOptionField value (7) is of type '<class 'str'>', but should be of type 'integer' or None.")]),
    (p.SiblingEntityOptionField, [None], [(2.5, "EntityOptionField value (2.5) is of type '<class 'float'>', but should be of type 'integer' or None.")]),
    (p.EntityMultiSelectField, [[], [1, False]], [(None, "EntityMultiSelectField value (None) is of type '<class 'NoneType'>', but should be of type 'list'."),
                                                   ((1,), "EntityMultiSelectField value ((1,)) is of type '<class 'tuple'>', but should be of type 'list'."),
                                                   ([1, 2.5, "x"], "EntityMultiSelectField list value (2.5) is of type '<class 'float'>', but should be of type 'integer'.")]),
    (p.ChildEntityMultiSelectField, [[2]], [("x", "EntityMultiSelectField value (x) is of type '<class 'str'>', but should be of type 'list'.")]),
]  # fmt: skip


@pytest.mark.parametrize("cls, accepted, refused", VALIDATION, ids=[v[0].__name__ for v in VALIDATION])
def test_specific_validation(cls, accepted, refused):
    field = cls.__new__(cls)
    for value in accepted:
        assert field._specific_validation(value, {}) is None
    for value, text in refused:
        with pytest.raises(ValueError) as info:
            field._specific_validation(value, {})
        assert str(info.value) == text


@pytest.mark.parametrize("cls", [p._EntityField, p._FileField])
def test_abstract_validation_raises_not_implemented(cls):
    with pytest.raises(NotImplementedError) as info:
        cls._specific_validation(None, 1, {})
    assert info.value.args == ()


@pytest.mark.parametrize("cls", GEO_SINGLE + GEO_MULTI)
def test_geographic_validation_tests_nothing(cls):
    assert cls._specific_validation(None, object(), {}) is None


# Geographic converters -------------------------------------------------------------------------

READ = [
    (p.GeoPointField, None, None),
    (p.GeoPointField, {"lat": 52, "lon": 4.5, "alt": 3}, P1),
    (p.GeoPointField, {"lat": True, "lon": 4.5}, None),
    (p.GeoPointField, {"lat": "52", "lon": 4.5}, None),
    (p.GeoPointField, {"lat": 52, "lon": None}, None),
    (p.GeoPointField, {"lat": 91, "lon": 4.5}, None),
    (p.GeoPointField, {"lat": 52, "lon": -181}, None),
    (p.GeoPointField, {"lat": "x"}, None),
    (p.GeoPolylineField, None, None),
    (p.GeoPolylineField, [], None),
    (p.GeoPolylineField, [J1], None),
    (p.GeoPolylineField, [J1, J2], GeoPolyline(P1, P2)),
    (p.GeoPolylineField, (J1, J2), GeoPolyline(P1, P2)),
    (p.GeoPolylineField, [J1, FAR, {}], None),
    (p.GeoPolygonField, None, None),
    (p.GeoPolygonField, [J1, J2, J3, J1], GeoPolygon(P1, P2, P3)),
    (p.GeoPolygonField, [J1, J2, J3], None),
    (p.GeoPolygonField, [J1, J2, J3, "anything"], GeoPolygon(P1, P2, P3)),
    (p.GeoPolygonField, [J1, FAR, J3, J1], None),
    (p._GeoMultiPointField, [], []),
    (p._GeoMultiPointField, [J1, J2], [P1, P2]),
    (p._GeoMultiPointField, [J1, J2, FAR], []),
    (p._GeoMultiPointField, [J1, None], []),
    (p._GeoMultiPolylineField, [[J1, J2], [J2, J3]], [GeoPolyline(P1, P2), GeoPolyline(P2, P3)]),
    (p._GeoMultiPolylineField, [[J1, J2], [J1]], []),
    (p._GeoMultiPolygonField, [[J1, J2, J3, J1]], [GeoPolygon(P1, P2, P3)]),
    (p._GeoMultiPolygonField, [[J1, J2, J3, J1], [J1, J2, J3]], []),
]  # fmt: skip


@pytest.mark.parametrize("cls, value, expected", READ)
def test_geographic_reading(cls, value, expected):
    got = cls._deserialize_param(value)
    assert got == expected and type(got) is type(expected)
    assert cls._deserialize_param(value, API) == expected
    if isinstance(expected, GeoPoint):
        assert (type(got.lat), type(got.lon)) == (float, float)


def ring_refusal(value, text):
    """Reading `value` as a ring: the TypeError `text` where value[:-1] raises TypeError, the
    failure of value[:-1] itself otherwise (a dict's KeyError since slices hash, 3.12)."""
    try:
        value[:-1]
    except TypeError:
        return TypeError, text
    except LookupError as exc:
        return type(exc), str(exc)
    raise AssertionError(f"{value!r} can be cut")


@pytest.mark.parametrize("cls, value, error, text", [
    (p.GeoPointField, {"lon": 1}, KeyError, None),
    (p.GeoPointField, [1, 2], TypeError, None),
    (p.GeoPolylineField, 5, TypeError, "GeoPolyline must be constructed from a sequence of GeoPoints."),
    (p.GeoPolylineField, J1, TypeError, "string indices must be integers, not 'str'"),
    (p.GeoPolylineField, [J1, {"lat": 1}], KeyError, None),
    (p.GeoPolygonField, 5, TypeError, "GeoPolygon must be constructed from a sequence of GeoPoints."),
    (p.GeoPolygonField, {"a": 1}, *ring_refusal({"a": 1}, "GeoPolygon must be constructed from a sequence of GeoPoints.")),
    (p._GeoMultiPointField, None, TypeError, "Could not create a list of GeoPoint objects: value is not a sequence."),
    (p._GeoMultiPolylineField, 1, TypeError, "Could not create a list of GeoPolyline objects: value is not a sequence."),
    (p._GeoMultiPolygonField, None, TypeError, "Could not create a list of GeoPolygon objects: value is not a sequence."),
    (p._GeoMultiPointField, [J1, {"lat": 1}], KeyError, None),
    (p._GeoMultiPolygonField, [5], TypeError, "GeoPolygon must be constructed from a sequence of GeoPoints."),
])  # fmt: skip
def test_geographic_reading_failures(cls, value, error, text):
    with pytest.raises(error) as info:
        cls._deserialize_param(value)
    if text:
        assert str(info.value) == text
    if text and "sequence" in text:
        assert info.value.__cause__ is None and info.value.__suppress_context__
        assert type(info.value.__context__) is TypeError


def test_geographic_writing():
    assert p.GeoPointField._serialize_param(P1) == J1
    assert list(p.GeoPointField._serialize_param(P1)) == ["lat", "lon"]
    assert p.GeoPolylineField._serialize_param(GeoPolyline(P1, P2)) == [J1, J2]
    ring = p.GeoPolygonField._serialize_param(GeoPolygon(P1, P2, P3))
    assert ring == [J1, J2, J3, J1] and ring[0] is not ring[3]
    assert p.GeoPolygonField._deserialize_param(ring) == GeoPolygon(P1, P2, P3)
    assert p._GeoMultiPointField._serialize_param((P1, P2)) == [J1, J2]
    assert p._GeoMultiPolylineField._serialize_param([GeoPolyline(P1, P2)]) == [[J1, J2]]
    assert p._GeoMultiPolygonField._serialize_param([GeoPolygon(P1, P2, P3)] * 2) == [[J1, J2, J3, J1]] * 2
    assert p._GeoMultiPolygonField._serialize_param([]) == []
    for convert, value, error in [(p.GeoPointField._serialize_param, object(), AttributeError),
                                  (p.GeoPolylineField._serialize_param, P1, AttributeError),
                                  (p._GeoMultiPointField._serialize_param, P1, TypeError)]:
        with pytest.raises(error):
            convert(value)


@pytest.mark.parametrize("cls", [p._GeoField, p._GeoMultiField])
def test_abstract_geographic_converters(cls):
    for call in (lambda: cls._serialize_param(P1), lambda: cls._deserialize_param(J1, API)):
        with pytest.raises(NotImplementedError) as info:
            call()
        assert info.value.args == ()


def test_single_readers_are_reached_through_the_module(monkeypatch):
    class Points(p.GeoPointField):
        @staticmethod
        def _deserialize_param(value, api=None):
            return GeoPoint(value[0], value[1])

        @staticmethod
        def _serialize_param(value):
            return (value.lat,)

    monkeypatch.setattr(p, "GeoPointField", Points)
    assert p.GeoPolylineField._deserialize_param([(1, 2), (3, 4)]) == GeoPolyline(GeoPoint(1, 2), GeoPoint(3, 4))
    assert p._GeoMultiPointField._deserialize_param([(1, 2)]) == [GeoPoint(1, 2)]
    assert p.GeoPolygonField._serialize_param(GeoPolygon(P1, P2, P3)) == [(52.0,), (53.0,), (52.5,), (52.0,)]


# File and entity converters --------------------------------------------------------------------


def test_file_conversion():
    assert p.FileField._deserialize_param(None, API) is None
    resource = p.FileField._deserialize_param(17, API)
    assert (type(resource), resource._source_id, resource._api) == (FileResource, 17, API)
    assert p.FileField._serialize_param(resource) == 17
    assert p.FileField._deserialize_param(17)._api is None
    assert p.MultiFileField._deserialize_param([], API) == []
    two = p.MultiFileField._deserialize_param((3, 4), API)
    assert [(r._source_id, r._api) for r in two] == [(3, API), (4, API)]
    assert p.MultiFileField._serialize_param(two) == [3, 4]
    with pytest.raises(AttributeError):
        p.FileField._serialize_param(object())


@pytest.mark.parametrize("cls, value, text", [
    (p.FileField, "17", "FileResource cannot be instantiated from a non-integer source id."),
    (p.FileField, 17.0, "FileResource cannot be instantiated from a non-integer source id."),
    (p.FileField, True, "FileResource cannot be instantiated from a non-integer source id."),
    (p.MultiFileField, None, "Could not create a list of FileResource objects: value is not a sequence."),
    (p.MultiFileField, 5, "Could not create a list of FileResource objects: value is not a sequence."),
    (p.MultiFileField, [3, None], "Could not create a list of FileResource objects: array value cannot be None."),
    (p.MultiFileField, [3, "x"], "FileResource cannot be instantiated from a non-integer source id."),
    (p.MultiFileField, "34", "FileResource cannot be instantiated from a non-integer source id."),
    (p.EntityOptionField, True, "Entity cannot be instantiated from a non-integer entity_id."),
    (p.ChildEntityOptionField, 12.0, "Entity cannot be instantiated from a non-integer entity_id."),
    (p.SiblingEntityOptionField, "12", "Entity cannot be instantiated from a non-integer entity_id."),
    (p.EntityMultiSelectField, None, "Could not create a list of Entity objects: value is not a sequence."),
    (p.ChildEntityMultiSelectField, [3, None], "Could not create a list of Entity objects: array value cannot be None."),
    (p.SiblingEntityMultiSelectField, "12", "Entity cannot be instantiated from a non-integer entity_id."),
])  # fmt: skip
def test_reference_conversion_failures(cls, value, text):
    with pytest.raises(TypeError) as info:
        cls._deserialize_param(value, API)
    assert str(info.value) == text
    if "sequence" in text:
        assert info.value.__cause__ is None and info.value.__suppress_context__


def test_entity_conversion(platform, monkeypatch):
    for cls in (p.EntityOptionField, p.ChildEntityOptionField, p.SiblingEntityOptionField):
        assert cls._deserialize_param(None, API) is None
        handle = cls._deserialize_param(12, API)
        assert (type(handle), handle.id, handle._api) == (Entity, 12, API)
    handles = p.EntityMultiSelectField._deserialize_param([3, 4], API)
    assert [(h.id, h._api) for h in handles] == [(3, API), (4, API)]
    assert p.SiblingEntityMultiSelectField._deserialize_param([], API) == []
    assert p.EntityMultiSelectField._serialize_param(handles) == [3, 4]
    assert p.ChildEntityOptionField._serialize_param(handles[1]) == 4
    assert platform.requests == []
    # Without a (true) client each handle gets a client of the running job of its own.
    own = p.ChildEntityMultiSelectField._deserialize_param([5, 6], None)
    assert [type(h._api) for h in own] == [tarnel.quenlo.API] * 2 and own[0]._api is not own[1]._api
    assert type(p.EntityOptionField._deserialize_param(7, 0)._api) is tarnel.quenlo.API
    monkeypatch.setattr(tarnel.core._Context, "job_token", None)
    with pytest.raises(OSError, match="^Job token is not set$"):
        p.EntityOptionField._deserialize_param(7)
    assert p.EntityOptionField._deserialize_param(None) is None


def test_entity_reader_uses_the_module_client(monkeypatch):
    class Client:
        def get_entity(self, id_):
            return ("handle", id_)

    monkeypatch.setattr(p, "API", Client)
    assert p.EntityMultiSelectField._deserialize_param([1, 2]) == [("handle", 1), ("handle", 2)]


def test_rows_of_a_dynamic_array():
    rows = {"arr": [{"f": 1, "e": [2]}, {"f": None, "e": []}]}
    assert p.FileField("F")._validate("arr.f", rows, {}, dynamic_array_name="arr") == [{"f": 1}, {"f": None}]
    assert p.EntityMultiSelectField("E", ["A"])._validate("arr.e", rows, {}, "arr") == [{"e": [2]}, {"e": []}]
    with pytest.raises(ValueError, match=r"^FileField value \(x\) is of type"):
        p.FileField("F")._validate("arr.f", {"arr": [{"f": "x"}]}, {}, dynamic_array_name="arr")
    result = p.GeoPointField("G")._generate("arr.g", rows, entity_id=1, entity_name="e", dynamic_array_name="arr")
    assert result["parametrization"]["visible"] == [True, True] and result["callback_exceptions"] == []
