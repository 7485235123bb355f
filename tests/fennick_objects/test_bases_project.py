"""Open-object bases and references; project data, code settings, check members and
thermal state."""

import datetime
import inspect

import pytest
from hypothesis import given
from hypothesis import strategies as st

import tarnel.external.fennick.objects as fo

STR_REFUSAL = "Argument '{}' has incorrect type (expected str, got {})"


class Text(str):
    pass


SIGNATURES = [
    (fo._OpenObject.__init__, "(self) -> None", None, None),
    (fo._OpenElementId.__init__, "(self, id_: int)", None, None),
    (fo._ReferenceElement.__init__, "(self, id_: int, type_name: str)", None, None),
    (fo.ProjectData.__init__,
     "(self, *, national_annex: tarnel.external.fennick.objects.NationalAnnex = None, "
     "fatigue_check: bool = False, name: str = None, number: str = None, "
     "description: str = None, author: str = None, date: datetime.date = None, "
     "design_working_life: Literal[50, 75, 100] = None)",
     None, {"national_annex": None, "fatigue_check": False, "name": None, "number": None,
            "description": None, "author": None, "date": None, "design_working_life": None}),
    (fo.CodeSettings.__init__,
     "(self, *, evaluation_interaction_diagram: "
     "tarnel.external.fennick.objects.EvaluationInteractionDiagram = None, "
     "theta: float = None, theta_min: float = None, theta_max: float = None, "
     "n_cycles_fatigue: float = None, no_resistance_concrete_tension_1d: "
     "tarnel.external.fennick.objects.NoResistanceConcreteTension1d = None, "
     "type_sls_calculation: tarnel.external.fennick.objects.TypeSLSCalculation = None)",
     None, dict.fromkeys(["evaluation_interaction_diagram", "theta", "theta_min", "theta_max",
                          "n_cycles_fatigue", "no_resistance_concrete_tension_1d",
                          "type_sls_calculation"])),
    (fo.CheckMember.__init__, "(self, id_: int)", None, None),
    (fo.CheckMember1D.__init__, "(self, id_: int, name: str)", None, None),
    (fo.ThermalState.__init__,
     "(self, expansion: tarnel.external.fennick.objects.ThermalStateType = "
     "<ThermalStateType.NONE: 0>, conductivity: tarnel.external.fennick.objects.ThermalStateType"
     " = <ThermalStateType.NONE: 0>, specific_heat: "
     "tarnel.external.fennick.objects.ThermalStateType = <ThermalStateType.NONE: 0>, "
     "stress_strain: tarnel.external.fennick.objects.ThermalStateType = "
     "<ThermalStateType.NONE: 0>, strain: tarnel.external.fennick.objects.ThermalStateType = "
     "<ThermalStateType.NONE: 0>)",
     (fo.ThermalStateType.NONE,) * 5, None),
]


@pytest.mark.parametrize("fn, text, defaults, kwdefaults", SIGNATURES,
                         ids=[s[0].__qualname__ for s in SIGNATURES])
def test_signatures(fn, text, defaults, kwdefaults):
    assert str(inspect.signature(fn)) == text
    assert fn.__defaults__ == defaults
    assert fn.__kwdefaults__ == kwdefaults


def test_namespaces_and_annotations():
    assert [k for k in vars(fo._OpenObject) if not k.startswith("_abc")][:3] == [
        "__module__", "__doc__", "__init__"] or "__init__" in vars(fo._OpenObject)
    for cls, members in [(fo._OpenObject, ["__init__", "_serialize"]),
                         (fo._OpenElementId, ["__init__", "id", "_serialize"]),
                         (fo._ReferenceElement, ["__init__", "id", "_serialize"]),
                         (fo.ProjectData, ["__init__", "_serialize"]),
                         (fo.CodeSettings, ["__init__", "_serialize"]),
                         (fo.CheckMember, ["__init__"]),
                         (fo.CheckMember1D, ["__init__", "_serialize"]),
                         (fo.ThermalState, ["__init__", "_serialize"])]:
        own = [k for k in vars(cls) if not k.startswith("__") or k == "__init__"]
        assert [k for k in own if not k.startswith("_abc")] == members, cls
        assert cls._serialize.__annotations__ == {"return": dict}
    assert fo._OpenElementId.id.fget.__annotations__ == {"return": int}
    assert fo._ReferenceElement.id.fget.__annotations__ == {"return": int}
    assert fo.ProjectData.__init__.__annotations__["date"] is datetime.date
    assert fo.CheckMember1D.__init__.__doc__ == (
        "\n        Do not use this __init__ directly, but create the object by "
        ":meth:`~.fennick.OpenModel.create_check_member1d`\n        ")


def test_reference_element():
    ref = fo._ReferenceElement(3, "MatConcrete")
    assert vars(ref) == {"_id": 3, "_type_name": "MatConcrete"}
    assert list(ref._serialize()) == ["type_name", "id"] and ref.id == 3
    assert ref._serialize() == {"type_name": "MatConcrete", "id": 3}
    assert fo._ReferenceElement(3, None)._serialize() == {"type_name": None, "id": 3}
    assert fo._ReferenceElement(id_="x", type_name="T")._serialize() == {"type_name": "T", "id": "x"}
    assert not hasattr(fo._ReferenceElement, "type_name")


@pytest.mark.parametrize("value, shown", [(5, "int"), (Text("MatConcrete"), "Text"),
                                          (b"x", "bytes"), (["x"], "list")])
def test_reference_element_refuses_a_type_name_not_a_text(value, shown):
    with pytest.raises(TypeError) as info:
        fo._ReferenceElement(3, value)
    assert str(info.value) == STR_REFUSAL.format("type_name", shown)


def test_element_id():
    for id_ in (7, "seven", None, 2.5):
        element = fo._OpenElementId(id_)
        assert (element.id, element._serialize(), vars(element)) == (id_, {"id": id_}, {"_id": id_})
    element = fo._OpenElementId(7)
    first, second = element._serialize(), element._serialize()
    assert first == second and first is not second
    first["id"] = 8
    assert element._serialize() == {"id": 7} and element.id == 7
    with pytest.raises(AttributeError):
        element.id = 3


@pytest.mark.parametrize("call", [lambda: fo._ReferenceElement(1),
                                  lambda: fo._ReferenceElement(1, "a", 2),
                                  lambda: fo._OpenElementId(),
                                  lambda: fo._OpenElementId(id=1),
                                  lambda: fo.CheckMember1D(2),
                                  lambda: fo.ThermalState(1, 2, 3, 4, 5, 6)])
def test_wrong_calls(call):
    with pytest.raises(TypeError):
        call()


def test_open_object_base_serialises_empty():
    class Thing(fo._OpenObject):
        def __init__(self):
            super().__init__()

        def _serialize(self):
            return super()._serialize()

    thing = Thing()
    assert thing._serialize() == {} and thing._serialize() is not thing._serialize()
    assert fo._OpenObject.__init__(thing) is None and vars(thing) == {}


PROJECT = [
    ({}, {"fatigue_check": False}),
    ({"fatigue_check": None}, {}),
    ({"name": "P", "date": datetime.date(2024, 3, 5), "national_annex": fo.NationalAnnex.DUTCH},
     {"name": "P", "date": "2024-03-05", "national_annex": fo.NationalAnnex.DUTCH,
      "fatigue_check": False}),
    ({"design_working_life": 100, "author": "A", "description": "D", "number": "7", "name": "N",
      "fatigue_check": True, "national_annex": fo.NationalAnnex.BELGIUM,
      "date": datetime.datetime(2023, 12, 31, 23, 59)},
     {"name": "N", "number": "7", "description": "D", "author": "A", "date": "2023-12-31",
      "national_annex": fo.NationalAnnex.BELGIUM, "fatigue_check": True,
      "design_working_life": 100}),
    ({"fatigue_check": 0, "design_working_life": "any"},
     {"fatigue_check": 0, "design_working_life": "any"}),
]


@pytest.mark.parametrize("kwargs, wire", PROJECT)
def test_project_data(kwargs, wire):
    data = fo.ProjectData(**kwargs)
    out = data._serialize()
    assert out == wire and list(out) == list(wire)
    assert list(vars(data)) == ["national_annex", "fatigue_check", "name", "number",
                                "description", "author", "date", "design_working_life"]
    assert data._serialize() is not out and bool(data)


def test_project_data_json_and_attributes(encode):
    data = fo.ProjectData(name="P", date=datetime.date(2024, 3, 5),
                          national_annex=fo.NationalAnnex.DUTCH)
    assert encode(data) == {"name": "P", "date": "2024-03-05", "national_annex": "Dutch",
                            "fatigue_check": False}
    data.name = None
    data.date = "no strftime"
    with pytest.raises(AttributeError):
        data._serialize()
    data.date = None
    assert data._serialize() == {"national_annex": fo.NationalAnnex.DUTCH, "fatigue_check": False}


@pytest.mark.parametrize("kwargs, refused", [
    ({"name": 5}, ("name", "int")),
    ({"number": 7}, ("number", "int")),
    ({"description": Text("d")}, ("description", "Text")),
    ({"author": 1.5}, ("author", "float")),
    ({"author": 1, "name": 2, "description": 3}, ("name", "int")),
    ({"author": 1, "description": 3}, ("description", "int")),
])
def test_project_data_refuses_texts_that_are_not_str(kwargs, refused):
    with pytest.raises(TypeError) as info:
        fo.ProjectData(**kwargs)
    assert str(info.value) == STR_REFUSAL.format(*refused)


@pytest.mark.parametrize("cls", [fo.ProjectData, fo.CodeSettings])
def test_keyword_only(cls):
    with pytest.raises(TypeError) as info:
        cls(None)
    assert str(info.value) == "__init__() takes exactly 1 positional argument (2 given)"
    with pytest.raises(TypeError):
        cls(unknown=1)


CODE = [
    ({}, {}),
    ({"theta": 0}, {"theta": 0.0}),
    ({"theta": 45, "theta_min": 21.8, "n_cycles_fatigue": 2},
     {"theta": 0.7853981633974483, "theta_min": 0.38048177693476387, "n_cycles_fatigue": 2}),
    ({"theta": 3}, {"theta": 0.05235987755982989}),
    ({"type_sls_calculation": fo.TypeSLSCalculation.LONG_TERM, "theta_max": True,
      "no_resistance_concrete_tension_1d": fo.NoResistanceConcreteTension1d.ALWAYS,
      "n_cycles_fatigue": 1.5,
      "evaluation_interaction_diagram": fo.EvaluationInteractionDiagram.N_MU_MU},
     {"evaluation_interaction_diagram": fo.EvaluationInteractionDiagram.N_MU_MU,
      "theta_max": 0.017453292519943295, "n_cycles_fatigue": 1.5,
      "no_resistance_concrete_tension_1d": fo.NoResistanceConcreteTension1d.ALWAYS,
      "type_sls_calculation": fo.TypeSLSCalculation.LONG_TERM}),
]


@pytest.mark.parametrize("kwargs, wire", CODE)
def test_code_settings(kwargs, wire):
    settings = fo.CodeSettings(**kwargs)
    out = settings._serialize()
    assert out == wire and list(out) == list(wire)
    assert all(type(out[k]) is float for k in ("theta", "theta_min", "theta_max") if k in out)
    assert list(vars(settings)) == ["evaluation_interaction_diagram", "theta", "theta_min",
                                    "theta_max", "n_cycles_fatigue",
                                    "no_resistance_concrete_tension_1d", "type_sls_calculation"]
    assert settings.theta == kwargs.get("theta") and bool(settings)


@pytest.mark.parametrize("degrees", [0, 1, 3, 7.5, 21.8, 45, 89.99, -30, 1e300, 360])
def test_code_settings_radians_are_one_multiplication(degrees):
    out = fo.CodeSettings(theta=degrees)._serialize()["theta"]
    assert out == float(degrees) * 0.017453292519943295


def test_code_settings_angle_errors_show_when_serialising():
    settings = fo.CodeSettings(theta="45")
    with pytest.raises(TypeError) as info:
        settings._serialize()
    assert str(info.value) == "must be real number, not str"
    settings.theta = 90
    assert settings._serialize() == {"theta": 1.5707963267948966}


def test_check_members():
    member = fo.CheckMember1D(4, "M1")
    out = member._serialize()
    assert list(out) == ["id", "name"] and out == {"id": 4, "name": "M1"}
    assert fo.CheckMember1D(2, None)._serialize() == {"id": 2, "name": None}
    assert vars(member) == {"_id": 4, "name": "M1"} and member.id == 4
    with pytest.raises(TypeError) as info:
        fo.CheckMember1D(2, Text("x"))
    assert str(info.value) == STR_REFUSAL.format("name", "Text")

    class Member(fo.CheckMember):
        def __init__(self, id_):
            super().__init__(id_)

    assert Member(9)._serialize() == {"id": 9}


def test_thermal_state(encode):
    keys = ["expansion", "conductivity", "specific_heat", "stress_strain", "strain"]
    none = fo.ThermalStateType.NONE
    assert fo.ThermalState()._serialize() == dict.fromkeys(keys, none)
    assert list(fo.ThermalState()._serialize()) == keys
    assert fo.ThermalState(fo.ThermalStateType.CODE)._serialize() == {
        **dict.fromkeys(keys, none), "expansion": fo.ThermalStateType.CODE}
    assert encode(fo.ThermalState(strain=fo.ThermalStateType.USER))["strain"] == 5
    assert fo.ThermalState(None)._serialize()["expansion"] is None
    assert list(vars(fo.ThermalState())) == ["_" + k for k in keys]
    assert not any(isinstance(v, property) for v in vars(fo.ThermalState).values())


def test_open_object_needs_both_overrides(abstract_refusal):
    class OnlyInit(fo._OpenObject):
        def __init__(self):
            super().__init__()

    class OnlySerialize(fo._OpenObject):
        def _serialize(self):
            return {}

    with pytest.raises(TypeError) as info:
        OnlyInit()
    assert str(info.value) == abstract_refusal("OnlyInit", "_serialize")
    with pytest.raises(TypeError) as info:
        OnlySerialize()
    assert str(info.value) == abstract_refusal("OnlySerialize", "__init__")
    with pytest.raises(TypeError) as info:
        fo._OpenObject()
    assert str(info.value) == abstract_refusal("_OpenObject", "__init__", "_serialize")


class Day(datetime.date):
    def strftime(self, fmt):
        return "own " + fmt


@given(st.one_of(st.dates(), st.datetimes(), st.datetimes(timezones=st.timezones())))
def test_project_date_text_is_strftime(date):
    assert fo.ProjectData(date=date)._serialize()["date"] == date.strftime("%Y-%m-%d")


@pytest.mark.parametrize("date, text", [
    (datetime.date(999, 12, 31), datetime.date(999, 12, 31).strftime("%Y-%m-%d")),
    (datetime.date(1, 1, 1), datetime.date(1, 1, 1).strftime("%Y-%m-%d")),
    (datetime.date(1000, 1, 2), "1000-01-02"),
    (datetime.datetime(9999, 12, 31, 23, 59, 59), "9999-12-31"),
    (Day(2024, 3, 5), "own %Y-%m-%d"),
])
def test_project_date_text_edges(date, text):
    assert fo.ProjectData(date=date)._serialize()["date"] == text
