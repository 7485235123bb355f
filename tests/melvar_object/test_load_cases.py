"""Load groups and load cases: declarations, the option and load-type rules, stored state and
the exact wire forms."""

from typing import Optional, Union

import pytest

import tarnel.external.melvar.object as mo

LG, LC, PLC, VLC = mo.LoadGroup, mo.LoadCase, mo.PermanentLoadCase, mo.VariableLoadCase
Opt, Rel, Cat = LG.LoadOption, LG.RelationOption, LG.LoadTypeOption
PT, VT, Spec, Dur, Dir = (LC.PermanentLoadType, LC.VariableLoadType, LC.Specification,
                          LC.Duration, LC.Direction)
GROUP = LG(4, "g", Opt.PERMANENT)
OTHER = PLC(9, "other", "d", GROUP, PT.STANDARD)
BASE = {"object_id": "int", "name": "unicode"}
CASE = {**BASE, "description": "unicode", "load_group": LG}


def create_doc(method):
    return (f"\n        Do not use this __init__ directly, but create the object by "
            f":meth:`~.melvar.Model.{method}`\n        ")


# class, annotations, __defaults__, docstring
SIGNATURES = [
    (LG, {**BASE, "load_option": Opt, "relation": Rel, "load_type": Cat}, (None, None),
     create_doc("create_load_group")),
    (LC, {**BASE, "description": "unicode", "action_type": LC.ActionType, "load_group": LG},
     None, None),
    (PLC, {**CASE, "load_type": PT, "direction": Dir, "primary_effect": LC}, (None, None),
     create_doc("create_permanent_load_case")),
    (VLC, {**CASE, "load_type": VT, "specification": Spec, "duration": Dur,
           "primary_effect": LC, "master": "unicode"}, (None,) * 4,
     create_doc("create_variable_load_case")),
]


@pytest.mark.parametrize("cls, annotations, defaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, None, doc)


NAMESPACES = [
    (LG, ["LoadOption", "RelationOption", "LoadTypeOption", "__init__", "relation", "load_type",
          "_serialize_properties"]),
    (LC, ["ActionType", "PermanentLoadType", "VariableLoadType", "Specification", "Duration",
          "Direction", "__init__", "load_group", "load_type", "direction", "specification",
          "duration", "master", "primary_effect"]),
    (PLC, ["__init__", "load_type", "direction", "specification", "duration", "master",
           "primary_effect", "_serialize_properties"]),
    (VLC, ["__init__", "load_type", "master", "specification", "duration", "direction",
           "primary_effect", "_serialize_properties"]),
]


@pytest.mark.parametrize("cls, names", NAMESPACES, ids=[row[0].__name__ for row in NAMESPACES])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names


def test_abstract_load_case():
    assert LC.__doc__ == " Abstract base class of all load cases. "
    assert LC.__abstractmethods__ == {"__init__", "load_type", "direction", "specification",
                                      "duration", "master", "primary_effect",
                                      "_serialize_properties"}
    assert PLC.__abstractmethods__ == VLC.__abstractmethods__ == frozenset()
    assert LG.__doc__ is PLC.__doc__ is VLC.__doc__ is None
    with pytest.raises(TypeError, match="abstract"):
        LC(1, "c", "d", LC.ActionType.PERMANENT, GROUP)
    for prop in ("load_type", "direction", "specification", "duration", "master",
                 "primary_effect"):
        assert vars(LC)[prop].fget(OTHER) is None


def test_property_annotations():
    def ret(cls, prop):
        return vars(cls)[prop].fget.__annotations__["return"]

    assert ret(LG, "relation") == Optional["LoadGroup.RelationOption"]
    assert ret(LG, "load_type") == Optional["LoadGroup.LoadTypeOption"]
    assert ret(LC, "load_group") is LG
    assert ret(LC, "load_type") == Union["LoadCase.PermanentLoadType",
                                         "LoadCase.VariableLoadType"]
    assert ret(LC, "master") == Optional[str]
    assert ret(LC, "primary_effect") == Optional["LoadCase"]
    assert ret(PLC, "load_type") is PT and ret(VLC, "load_type") is VT
    assert ret(PLC, "direction") == Optional[Dir]
    assert ret(VLC, "specification") == Optional[Spec]
    assert ret(VLC, "duration") == Optional[Dur]
    for cls, prop in [(PLC, "specification"), (PLC, "duration"), (PLC, "master"),
                      (VLC, "direction")]:
        assert ret(cls, prop) is None
    assert all(p.__doc__ is None for p in (LG.relation, LC.load_group, PLC.direction))


LOAD_TYPE_DOC = "".join(f"\n        - **{n}** - {label}" for n, label in [
    ("CAT_A", "Domestic"), ("CAT_B", "Offices"), ("CAT_C", "Congregation"),
    ("CAT_D", "Shopping"), ("CAT_E", "Storage"), ("CAT_F", "Vehicle <30kN"),
    ("CAT_G", "Vehicle >30kN"), ("CAT_H", "Roofs"), ("SNOW", "Snow"), ("WIND", "Wind"),
    ("TEMPERATURE", "Temperature"), ("RAIN_WATER", "Rain water"),
    ("CONSTRUCTION_LOADS", "Construction loads")]) + "\n        "
DIRECTION_DOC = "".join(f"\n        - **{n}** - {label}" for n, label in [
    ("NEG_Z", "-Z"), ("POS_Z", "+Z"), ("NEG_Y", "-Y"), ("POS_Y", "+Y"), ("NEG_X", "-X"),
    ("POS_X", "+X")]) + "\n        "
# enumeration, members, docstring
ENUMS = [
    (Opt, [("PERMANENT", 0), ("VARIABLE", 1), ("ACCIDENTAL", 2), ("SEISMIC", 3)], None),
    (Rel, [("STANDARD", 0), ("EXCLUSIVE", 1), ("TOGETHER", 2)], None),
    (Cat, [("CAT_A", 0), ("CAT_B", 1), ("CAT_C", 2), ("CAT_D", 3), ("CAT_E", 4), ("CAT_F", 5),
           ("CAT_G", 6), ("CAT_H", 7), ("SNOW", 8), ("WIND", 11), ("TEMPERATURE", 12),
           ("RAIN_WATER", 20), ("CONSTRUCTION_LOADS", 21)], LOAD_TYPE_DOC),
    (LC.ActionType, [("PERMANENT", 0), ("VARIABLE", 1)], None),
    (PT, [("SELF_WEIGHT", 0), ("STANDARD", 1), ("PRIMARY_EFFECT", 2)], None),
    (VT, [("STATIC", 0), ("PRIMARY_EFFECT", 1)], None),
    (Spec, [("STANDARD", 100), ("TEMPERATURE", 101), ("STATIC_WIND", 102), ("EARTHQUAKE", 103),
            ("SNOW", 104)], None),
    (Dur, [("LONG", 0), ("MEDIUM", 1), ("SHORT", 2), ("INSTANTANEOUS", 3)], None),
    (Dir, [("NEG_Z", 0), ("POS_Z", 1), ("NEG_Y", 2), ("POS_Y", 3), ("NEG_X", 4), ("POS_X", 5)],
     DIRECTION_DOC),
]


@pytest.mark.parametrize("enum, members, doc", ENUMS, ids=[row[0].__qualname__ for row in ENUMS])
def test_enumerations(enum, members, doc):
    assert [(m.name, m.value) for m in enum] == members
    assert enum.__doc__ == doc
    assert enum.__qualname__.split(".")[0] in vars(mo)
    assert enum.__name__ not in vars(mo)


def test_shared_and_look_alike_enumerations():
    assert PLC.Direction is VLC.Direction is Dir and VLC.Specification is Spec
    assert LC.ActionType.PERMANENT != Opt.PERMANENT
    assert Rel.STANDARD != PT.STANDARD != Spec.STANDARD


def group_wire(relation, option, load_type):
    return {"relation": relation, "load_option": option, "load_type": load_type}


def case_wire(action, lt, **extra):
    return {"action_type": action, "description": "d", "load_group": 4, "load_type": lt,
            **extra}


# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (LG(1, "g", Opt.PERMANENT, Rel.EXCLUSIVE, Cat.SNOW), group_wire(None, 0, None)),
    (LG(1, "g", Opt.ACCIDENTAL, Rel.TOGETHER, Cat.SNOW), group_wire(1, 2, None)),
    (LG(1, "g", Opt.SEISMIC, Rel.TOGETHER, Cat.WIND), group_wire(2, 3, None)),
    (LG(1, "g", Opt.SEISMIC, Rel.EXCLUSIVE), group_wire(1, 3, None)),
    (LG(1, "g", Opt.VARIABLE, Rel.STANDARD, Cat.RAIN_WATER), group_wire(0, 1, 20)),
    (PLC(1, "c", "d", GROUP, PT.STANDARD, Dir.POS_X, OTHER), case_wire(0, 1)),
    (PLC(1, "c", "d", GROUP, PT.SELF_WEIGHT), case_wire(0, 0)),
    (PLC(1, "c", "d", GROUP, PT.SELF_WEIGHT, Dir.NEG_Z, OTHER), case_wire(0, 0, direction=0)),
    (PLC(1, "c", "d", GROUP, PT.PRIMARY_EFFECT, Dir.NEG_Z, OTHER),
     case_wire(0, 2, primary_effect=9)),
    (VLC(1, "c", "d", GROUP, VT.STATIC, Spec.SNOW, Dur.LONG), case_wire(1, 0, specification=104)),
    (VLC(1, "c", "d", GROUP, VT.STATIC, Spec.STANDARD, Dur.SHORT),
     case_wire(1, 0, specification=100, duration=2)),
    (VLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT, None, Dur.LONG, OTHER),
     case_wire(1, 1, specification=100, primary_effect=9)),
    (VLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT, Spec.SNOW, None, OTHER),
     case_wire(1, 1, specification=100, primary_effect=9)),
    (VLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT, Spec.STANDARD, Dur.MEDIUM, OTHER, "m"),
     case_wire(1, 1, specification=100, duration=1, master="m", primary_effect=9)),
    (VLC(1, "c", "d", GROUP, VT.STATIC, Spec.TEMPERATURE, master=""),
     case_wire(1, 0, specification=101, master="")),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 1), ("name", obj.name), *wire.items()]


# object, instance attributes in store order
STATE = [
    (LG(1, "g", Opt.ACCIDENTAL), ["_object_id", "_name", "load_option", "_relation",
                                  "_load_type"]),
    (PLC(1, "c", "d", GROUP, PT.STANDARD), ["_object_id", "_name", "description", "_load_group",
                                            "action_type", "_load_type", "_direction",
                                            "_primary_effect"]),
    (VLC(1, "c", "d", GROUP, VT.STATIC, Spec.STANDARD, Dur.LONG),
     ["_object_id", "_name", "description", "_load_group", "action_type", "_load_type",
      "_master", "_primary_effect", "_duration", "_specification"]),
]


@pytest.mark.parametrize("obj, names", STATE, ids=[type(row[0]).__name__ for row in STATE])
def test_store_order(obj, names):
    assert list(vars(obj)) == names


def test_properties():
    group = LG(1, "g", Opt.VARIABLE, Rel.TOGETHER, Cat.WIND)
    assert (group.load_option, group.relation, group.load_type) == (
        Opt.VARIABLE, Rel.TOGETHER, Cat.WIND)
    case = PLC(2, "c", "d", group, PT.SELF_WEIGHT, Dir.POS_Y, OTHER)
    assert case.load_group is group and case.action_type is LC.ActionType.PERMANENT
    assert (case.load_type, case.direction, case.primary_effect) == (
        PT.SELF_WEIGHT, Dir.POS_Y, None)
    assert (case.specification, case.duration, case.master) == (None, None, None)
    var = VLC(3, "v", None, group, VT.STATIC, Spec.SNOW, Dur.LONG, master="m")
    assert var.action_type is LC.ActionType.VARIABLE and var.description is None
    assert (var.load_type, var.specification, var.duration, var.master, var.direction,
            var.primary_effect) == (VT.STATIC, Spec.SNOW, None, "m", None, None)
    with pytest.raises(AttributeError):
        var.master = "x"


REL_BAD = "' is not a valid option'"
SEISMIC_BAD = "' is not valid in combination with load type 'seismic'"


@pytest.mark.parametrize("make, message", [
    (lambda: LG(1, "g", Opt.SEISMIC), "Relation type 'None" + SEISMIC_BAD),
    (lambda: LG(1, "g", Opt.SEISMIC, Rel.STANDARD),
     "Relation type 'RelationOption.STANDARD" + SEISMIC_BAD),
    (lambda: LG(1, "g", Opt.VARIABLE, Opt.SEISMIC), "Relation type 'LoadOption.SEISMIC" + REL_BAD),
    (lambda: LG(1, "g", Opt.VARIABLE, Rel.STANDARD, Rel.TOGETHER),
     "Load type 'RelationOption.TOGETHER" + REL_BAD),
    (lambda: LG(1, "g", Opt.VARIABLE), "Relation type 'None" + REL_BAD),
    (lambda: LG(1, "g", Opt.VARIABLE, Rel.STANDARD), "Load type 'None" + REL_BAD),
    (lambda: LG(1, "g", None), "Load option 'None' is currently not implemented"),
    (lambda: LG(1, "g", 1), "Load option '1' is currently not implemented"),
    (lambda: PLC(1, "c", "d", GROUP, PT.PRIMARY_EFFECT),
     "Primary effect must be a valid load case'"),
    (lambda: VLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT, Spec.SNOW, Dur.LONG),
     "Primary effect must be a valid load case'"),
    (lambda: VLC(1, "c", "d", GROUP, VT.STATIC), "Specification 'None" + REL_BAD),
    (lambda: VLC(1, "c", "d", GROUP, VT.STATIC, Spec.STANDARD), "Duration 'None" + REL_BAD),
    (lambda: VLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT, Spec.STANDARD, None, OTHER),
     "Duration 'None" + REL_BAD),
    (lambda: VLC(1, "c", "d", GROUP, None, Spec.STANDARD), "Duration 'None" + REL_BAD),
])
def test_refusals(make, message):
    with pytest.raises(ValueError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make, message", [
    (lambda: PLC(1, "c", 5, GROUP, PT.STANDARD),
     "Argument 'description' has incorrect type (expected str, got int)"),
    (lambda: VLC(1, "c", "d", GROUP, VT.STATIC, Spec.SNOW, master=b"m"),
     "Argument 'master' has incorrect type (expected str, got bytes)"),
    (lambda: PLC(1, "c", "d", GROUP, PT.STANDARD, None, None, 1),
     "__init__() takes at most 8 positional arguments (9 given)"),
    (lambda: LG(1, "g"), "__init__() takes at least 4 positional arguments (3 given)"),
])
def test_argument_refusals(make, message):
    with pytest.raises(TypeError) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("make, error", [
    (lambda: PLC(1, "c", "d", GROUP, "x"), AttributeError),
    (lambda: VLC(1, "c", "d", GROUP, VT.STATIC, "spec"), AttributeError),
    (lambda: PLC(1, "c", "d", GROUP, PT.SELF_WEIGHT, "down"), AttributeError),
    (lambda: PLC(1, "c", "d", GROUP, PT.PRIMARY_EFFECT, None, object()), AttributeError),
    (lambda: PLC(1, "c", "d", object(), PT.STANDARD), AttributeError),
])
def test_values_that_fail_only_when_serialised(make, error):
    obj = make()
    with pytest.raises(error):
        obj._serialize()


def test_member_of_another_enumeration_is_written():
    case = PLC(1, "c", "d", GROUP, VT.PRIMARY_EFFECT)
    assert case._serialize_properties()["load_type"] == 1 and case.primary_effect is None


def test_subclass_hooks_and_rules_through_self():
    class Case(PLC):
        def _serialize_properties(self):
            return {"own": self.load_type.name}

    assert Case(1, "c", "d", GROUP, PT.STANDARD)._serialize() == {
        "Case": {"object_id": 1, "name": "c", "own": "STANDARD"}}


@pytest.mark.parametrize("target, name, value", [
    (LG, "RelationOption", Opt),  # the enumeration the group names
    (type(LG), "RelationOption", property(lambda cls: Opt)),  # the metaclass's comes first
    (mo, "LoadGroup", type("LoadGroup", (), {"LoadOption": Opt, "RelationOption": Opt,
                                             "LoadTypeOption": Cat})),
])
def test_the_group_rules_look_up_a_changed_enumeration(target, name, value, monkeypatch):
    for _ in range(2):  # the first lookups are remembered
        assert LG(1, "g", Opt.VARIABLE, Rel.STANDARD, Cat.CAT_A)._relation is Rel.STANDARD
    with monkeypatch.context() as patch:
        patch.setattr(target, name, value, raising=False)
        with pytest.raises(ValueError, match="^Relation type 'RelationOption.STANDARD' is not "):
            LG(1, "g", Opt.VARIABLE, Rel.STANDARD, Cat.CAT_A)
        assert LG(1, "g", Opt.VARIABLE, Opt.SEISMIC, Cat.CAT_A)._relation is Opt.SEISMIC
    assert LG(1, "g", Opt.VARIABLE, Rel.STANDARD, Cat.CAT_A)._relation is Rel.STANDARD
