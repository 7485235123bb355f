"""Load combinations and result classes: declarations, result-class checks in their order,
copies and the exact wire forms."""

from typing import Dict, List

import pytest

import tarnel.external.melvar.object as mo

LCo, NLC, RC = mo.LoadCombination, mo.NonLinearLoadCombination, mo.ResultClass
GROUP = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
CASES = [mo.PermanentLoadCase(i, f"c{i}", "d", GROUP, mo.LoadCase.PermanentLoadType.STANDARD)
         for i in (2, 3)]
COMBO = LCo(1, "k", LCo.Type.ENVELOPE_ULTIMATE, {CASES[1]: 1.35, CASES[0]: 1.5})
OTHER = LCo(2, "k2", LCo.Type.EN_ULS_SET_C, {})
NONLINEAR = [NLC(i, f"n{i}", NLC.Type.ULTIMATE, {}) for i in (5, 6)]
BASE = {"object_id": "int", "name": "unicode"}
CASES_ANN = Dict[mo.LoadCase, float]


def create_doc(method, own_line=False):
    gap = "\n        " if own_line else " "
    return (f"\n        Do not use this __init__ directly, but create the object by{gap}"
            f":meth:`~.melvar.Model.{method}`\n        ")


# class, annotations, __defaults__, __kwdefaults__, docstring
SIGNATURES = [
    (LCo, {**BASE, "combination_type": LCo.Type, "load_cases": CASES_ANN,
           "description": "unicode"}, None, {"description": None},
     create_doc("create_load_combination")),
    (NLC, {**BASE, "combination_type": NLC.Type, "load_cases": CASES_ANN,
           "description": "unicode"}, None, {"description": None},
     create_doc("create_nonlinear_load_combination", True)),
    (RC, {**BASE, "combinations": List[LCo], "nonlinear_combinations": List[NLC]}, None, None,
     create_doc("create_result_class")),
]


@pytest.mark.parametrize("cls, annotations, defaults, kwdefaults, doc", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, kwdefaults, doc):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__, init.__doc__) == (defaults, kwdefaults, doc)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()


@pytest.mark.parametrize("cls, names", [
    (LCo, ["Type", "__init__", "load_cases", "_serialize_properties"]),
    (NLC, ["Type", "__init__", "load_cases", "_serialize_properties"]),
    (RC, ["__init__", "combinations", "nonlinear_combinations", "_serialize_properties"]),
])
def test_class_namespaces(cls, names):
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == names


LABELS = ["Envelope - ultimate", "Envelope - serviceability", "Linear - ultimate",
          "Linear - serviceability", "EN-ULS (STR/GEO) Set B", "EN-Accidental 1",
          "EN-Accidental 2", "EN-Seismic", "EN-SLS Characteristic", "EN-SLS Frequent",
          "EN-SLS Quasi-permanent", "EN-ULS (STR/GEO) Set C"]
NAMES = ["ENVELOPE_ULTIMATE", "ENVELOPE_SERVICEABILITY", "LINEAR_ULTIMATE",
         "LINEAR_SERVICEABILITY", "EN_ULS_SET_B", "EN_ACC_ONE", "EN_ACC_TWO", "EN_SEISMIC",
         "EN_SLS_CHAR", "EN_SLS_FREQ", "EN_SLS_QUASI", "EN_ULS_SET_C"]


def test_enumerations():
    assert [(m.name, m.value) for m in LCo.Type] == list(zip(NAMES, range(12)))
    assert LCo.Type.__doc__ == "".join(
        f"\n        - **{n}** - {label}" for n, label in zip(NAMES, LABELS)) + "\n        "
    assert [(m.name, m.value) for m in NLC.Type] == [("ULTIMATE", 0), ("SERVICEABILITY", 1)]
    assert NLC.Type.__doc__ is None
    assert NLC.Type is not LCo.Type and NLC.Type.ULTIMATE != LCo.Type.ENVELOPE_ULTIMATE
    assert LCo.Type is not mo.NonLinearFunction.Type and "Type" not in vars(mo)
    for cls in (LCo, NLC):
        assert cls.load_cases.fget.__annotations__ == {"return": CASES_ANN}
    assert RC.combinations.fget.__annotations__ == {"return": List[LCo]}
    assert RC.nonlinear_combinations.fget.__annotations__ == {"return": List[NLC]}


# object, inner mapping of the wire form without "object_id" and "name"
WIRES = [
    (COMBO, {"combination_type": 0, "load_cases": [(3, 1.35), (2, 1.5)]}),
    (LCo(1, "k", LCo.Type.EN_SLS_QUASI, {CASES[0]: 1}, description=""),
     {"combination_type": 10, "load_cases": [(2, 1)], "description": ""}),
    (LCo(1, "k", LCo.Type.EN_ULS_SET_C, {}, description="d"),
     {"combination_type": 11, "load_cases": [], "description": "d"}),
    (NLC(1, "n", NLC.Type.SERVICEABILITY, {CASES[1]: 0.5}),
     {"combination_type": 1, "load_cases": [(3, 0.5)]}),
    (RC(1, "r", [COMBO, OTHER], []), {"combinations": [1, 2]}),
    (RC(1, "r", [], NONLINEAR), {"nonlinear_combinations": [5, 6]}),
    (RC(1, "r", [OTHER], NONLINEAR[::-1]),
     {"combinations": [2], "nonlinear_combinations": [6, 5]}),
]


@pytest.mark.parametrize("obj, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, wire):
    inner = obj._serialize()[type(obj).__name__]
    assert list(inner.items()) == [("object_id", 1), ("name", obj.name), *wire.items()]
    for pair in inner.get("load_cases", []):
        assert type(pair) is tuple
        assert type(pair[1]) is type(obj.load_cases[CASES[pair[0] - 2]])


def test_stored_state_and_copies():
    cases = {CASES[0]: 1}
    combo = NLC(1, "n", NLC.Type.ULTIMATE, cases, description="d")
    assert list(vars(combo)) == ["_object_id", "_name", "combination_type", "_load_cases",
                                 "_description"]
    assert combo._load_cases is cases
    copy = combo.load_cases
    assert copy == cases and copy is not cases and combo.load_cases is not copy
    copy[CASES[1]] = 2
    assert combo._serialize_properties()["load_cases"] == [(2, 1)]
    cases[CASES[1]] = 3  # held, not copied: the next wire form shows it
    assert combo._serialize_properties()["load_cases"] == [(2, 1), (3, 3)]
    combos = [COMBO]
    rc = RC(1, "r", combos, [])
    assert list(vars(rc)) == ["_object_id", "_name", "_combinations", "_nonlinear_combinations"]
    listed = rc.combinations
    assert listed == combos and listed is not combos and rc.combinations is not listed
    listed.append(OTHER)
    assert rc._serialize_properties() == {"combinations": [1]}
    assert rc.nonlinear_combinations == [] and rc.nonlinear_combinations is not rc._nonlinear_combinations


EMPTY = "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."
REPEATED = "A result class can only consist of a unique set of load combinations."
REPEATED_NL = "A result class can only consist of a unique set of nonlinear load combinations."


@pytest.mark.parametrize("make, error, message", [
    (lambda: RC(1, "r", [], []), ValueError, EMPTY),
    (lambda: RC(1, "r", None, None), ValueError, EMPTY),
    (lambda: RC(1, "r", [COMBO, COMBO], []), ValueError, REPEATED),
    (lambda: RC(1, "r", [COMBO], NONLINEAR[:1] * 2), ValueError, REPEATED_NL),
    (lambda: RC(1, "r", [COMBO, COMBO], NONLINEAR[:1] * 2), ValueError, REPEATED),
    (lambda: RC(1, "r", None, NONLINEAR), TypeError, "object of type 'NoneType' has no len()"),
    (lambda: RC(1, "r", [COMBO], None), TypeError, "object of type 'NoneType' has no len()"),
    (lambda: LCo(1, "k", LCo.Type.EN_SEISMIC, {}, "d"), TypeError,
     "__init__() takes exactly 5 positional arguments (6 given)"),
    (lambda: NLC(1, "k", NLC.Type.ULTIMATE, {}, description=3), TypeError,
     "Argument 'description' has incorrect type (expected str, got int)"),
    (lambda: RC(1, "r", [COMBO]), TypeError,
     "__init__() takes exactly 5 positional arguments (4 given)"),
])
def test_refusals(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


@pytest.mark.parametrize("obj", [
    LCo(1, "k", LCo.Type.ENVELOPE_ULTIMATE, None),
    LCo(1, "k", LCo.Type.ENVELOPE_ULTIMATE, {object(): 1.0}),
    LCo(1, "k", "type", {}),
])
def test_values_that_fail_only_when_serialised(obj):
    with pytest.raises(AttributeError):
        obj._serialize()


def test_equal_but_distinct_combinations_are_unique():
    twin = LCo(1, "k", LCo.Type.ENVELOPE_ULTIMATE, {CASES[1]: 1.35, CASES[0]: 1.5})
    assert RC(1, "r", [COMBO, twin], [])._serialize_properties() == {"combinations": [1, 1]}
