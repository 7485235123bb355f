"""Model's load structure: load groups, load cases, combinations and result classes."""

import inspect
import typing

import pytest

import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo

from .helpers import ARG_TYPE, registries

Model = mm.Model
LG, LC = mo.LoadGroup, mo.LoadCase
Option, Relation, Category = LG.LoadOption, LG.RelationOption, LG.LoadTypeOption


class Loads:
    """A model with a permanent group, a permanent and a variable case, a combination of each
    kind; the same kinds made by another model."""

    def __init__(self):
        self.model = m = Model()
        self.group = m.create_load_group("G", Option.PERMANENT)
        self.permanent = m.create_permanent_load_case("P", "p", self.group,
                                                      LC.PermanentLoadType.SELF_WEIGHT,
                                                      LC.Direction.NEG_Z)
        self.variable = m.create_variable_load_case("V", "v", self.group,
                                                    LC.VariableLoadType.STATIC,
                                                    LC.Specification.SNOW)
        self.combination = m.create_load_combination("C", mo.LoadCombination.Type.EN_ULS_SET_B,
                                                     {self.permanent: 1.35})
        self.nonlinear = m.create_nonlinear_load_combination(
            mo.NonLinearLoadCombination.Type.ULTIMATE, {self.variable: 1.5})
        other = Model()
        self.far_group = other.create_load_group("G", Option.PERMANENT)
        self.far_case = other.create_permanent_load_case("P", "p", self.far_group,
                                                         LC.PermanentLoadType.STANDARD)
        self.far_combination = other.create_load_combination("C", 0, {})
        self.far_nonlinear = other.create_nonlinear_load_combination(0, {})


@pytest.fixture
def f():
    return Loads()


def plain_signature(fn):
    sig = inspect.signature(fn)
    params = [p.replace(annotation=inspect.Parameter.empty) for p in sig.parameters.values()]
    return str(sig.replace(parameters=params, return_annotation=inspect.Signature.empty))


SIGNATURES = [
    ("create_load_group", "(self, name, load_option, relation=None, load_type=None)",
     {"name": "unicode", "load_option": Option, "relation": Relation, "load_type": Category,
      "return": LG}),
    ("create_permanent_load_case", "(self, name, description, load_group, load_type, "
                                   "direction=None, primary_effect=None)",
     {"name": "unicode", "description": "unicode", "load_group": LG,
      "load_type": LC.PermanentLoadType, "direction": LC.Direction, "primary_effect": LC,
      "return": mo.PermanentLoadCase}),
    ("create_variable_load_case", "(self, name, description, load_group, load_type, "
                                  "specification=None, duration=None, primary_effect=None)",
     {"name": "unicode", "description": "unicode", "load_group": LG,
      "load_type": LC.VariableLoadType, "specification": LC.Specification,
      "duration": LC.Duration, "primary_effect": LC, "return": mo.VariableLoadCase}),
    ("create_load_combination", "(self, name, load_type, load_cases, *, description=None)",
     {"name": "unicode", "load_type": mo.LoadCombination.Type,
      "load_cases": typing.Dict[LC, float], "description": "unicode",
      "return": mo.LoadCombination}),
    ("create_nonlinear_load_combination", "(self, load_type, load_cases, *, name=None, "
                                          "description=None)",
     {"load_type": mo.NonLinearLoadCombination.Type, "load_cases": typing.Dict[LC, float],
      "name": "unicode", "description": "unicode", "return": mo.NonLinearLoadCombination}),
    ("create_result_class", "(self, name, combinations=None, nonlinear_combinations=None)",
     {"name": "unicode", "combinations": typing.List[mo.LoadCombination],
      "nonlinear_combinations": typing.List[mo.NonLinearLoadCombination],
      "return": mo.ResultClass}),
]


@pytest.mark.parametrize("method, signature, annotations", SIGNATURES,
                         ids=[row[0] for row in SIGNATURES])
def test_signatures(method, signature, annotations):
    fn = getattr(Model, method)
    assert plain_signature(fn) == signature
    assert fn.__annotations__ == annotations


# Load groups ----------------------------------------------------------------------------------

def test_load_groups():
    model = Model()
    permanent = model.create_load_group(None, Option.PERMANENT, Relation.TOGETHER, Category.SNOW)
    assert (permanent.object_id, permanent.name) == (1, None)
    assert permanent._relation is None and permanent._load_type is None
    variable = model.create_load_group("V", Option.VARIABLE, Relation.STANDARD, Category.CAT_B)
    assert (variable.object_id, variable._relation, variable._load_type) == (
        2, Relation.STANDARD, Category.CAT_B)
    assert model.load_groups == (permanent, variable)


@pytest.mark.parametrize("args", [
    ("V", Option.VARIABLE),
    ("V", Option.VARIABLE, Relation.STANDARD, "CAT_A"),
    ("S", Option.SEISMIC, Relation.STANDARD),
    ("X", 7),
], ids=["variable without options", "variable with a text", "seismic standard",
        "unknown option"])
def test_load_group_refused_by_its_class(args):
    model = Model()
    with pytest.raises(ValueError):
        model.create_load_group(*args)
    assert model.load_groups == ()
    assert model.create_load_group("G", Option.ACCIDENTAL).object_id == 1


# Load cases -----------------------------------------------------------------------------------

def test_load_cases_share_one_numbering(f):
    m = f.model
    third = m.create_permanent_load_case(None, None, f.group, LC.PermanentLoadType.STANDARD)
    assert [c.object_id for c in m.load_cases] == [1, 2, 3]
    assert m.load_cases == (f.permanent, f.variable, third)
    assert (third.name, third.description) == (None, None)
    assert type(f.permanent) is mo.PermanentLoadCase and type(f.variable) is mo.VariableLoadCase


def test_variable_case_created_first_gets_id_one():
    model = Model()
    group = model.create_load_group("G", Option.PERMANENT)
    variable = model.create_variable_load_case("V", "", group, LC.VariableLoadType.STATIC,
                                               LC.Specification.STANDARD, LC.Duration.LONG)
    permanent = model.create_permanent_load_case("P", "", group, LC.PermanentLoadType.STANDARD)
    assert (variable.object_id, permanent.object_id) == (1, 2)


def test_load_case_values(f):
    assert f.permanent._direction is LC.Direction.NEG_Z and f.permanent.load_group is f.group
    effect = f.model.create_variable_load_case("E", "e", f.group,
                                               LC.VariableLoadType.PRIMARY_EFFECT,
                                               primary_effect=f.permanent)
    assert effect._primary_effect is f.permanent
    assert effect._specification is LC.Specification.STANDARD
    effect2 = f.model.create_permanent_load_case("F", "f", f.group,
                                                 LC.PermanentLoadType.PRIMARY_EFFECT, None,
                                                 effect)
    assert effect2._primary_effect is effect


def test_load_case_state_order(f):
    assert list(vars(f.permanent)) == ["_object_id", "_name", "description", "_load_group",
                                       "action_type", "_load_type", "_direction",
                                       "_primary_effect"]
    assert list(vars(f.variable))[:6] == ["_object_id", "_name", "description", "_load_group",
                                          "action_type", "_load_type"]
    # the wire order stays
    assert list(f.permanent._serialize()["PermanentLoadCase"])[2:5] == [
        "action_type", "description", "load_group"]


# method, arguments (foreign objects where the row says), message
REFUSED = [
    ("create_permanent_load_case",
     lambda f: ("P", "p", f.far_group, LC.PermanentLoadType.PRIMARY_EFFECT, None, f.far_case),
     "Load group not defined in current model"),
    ("create_permanent_load_case",
     lambda f: ("P", "p", f.group, LC.PermanentLoadType.PRIMARY_EFFECT, None, f.far_case),
     "Primary effect load case not defined in current model"),
    ("create_variable_load_case",
     lambda f: ("V", "v", f.far_group, LC.VariableLoadType.STATIC, None, None, f.far_case),
     "Load group not defined in current model"),
    ("create_variable_load_case",
     lambda f: ("V", "v", f.group, LC.VariableLoadType.STATIC, LC.Specification.SNOW, None,
                f.far_case), "Primary effect load case not defined in current model"),
    ("create_load_combination",
     lambda f: ("C", 0, {f.permanent: 1, f.far_case: 2}),
     "One or more load cases not defined in current model"),
    ("create_nonlinear_load_combination",
     lambda f: (0, {f.far_case: 1, f.permanent: 2}),
     "One or more load cases not defined in current model"),
    ("create_result_class", lambda f: ("R", [f.combination, f.far_combination], [f.far_nonlinear]),
     "One or more load combinations not defined in current model"),
    ("create_result_class", lambda f: ("R", [f.combination], [f.nonlinear, f.far_nonlinear]),
     "One or more nonlinear load combinations not defined in current model"),
    ("create_result_class", lambda f: ("R", None, [f.combination]),
     "One or more nonlinear load combinations not defined in current model"),
    ("create_result_class", lambda f: ("R", [f.nonlinear]),
     "One or more load combinations not defined in current model"),
    ("create_result_class", lambda f: ("R", iter([f.far_combination])),
     "One or more load combinations not defined in current model"),
    # the classes' own refusals
    ("create_permanent_load_case",
     lambda f: ("P", "p", f.group, LC.PermanentLoadType.PRIMARY_EFFECT),
     "Primary effect must be a valid load case'"),
    ("create_variable_load_case", lambda f: ("V", "v", f.group, LC.VariableLoadType.STATIC),
     "Specification 'None' is not a valid option'"),
    ("create_variable_load_case",
     lambda f: ("V", "v", f.group, LC.VariableLoadType.STATIC, LC.Specification.STANDARD),
     "Duration 'None' is not a valid option'"),
    ("create_result_class", lambda f: ("R",),
     "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."),
    ("create_result_class", lambda f: ("R", [], ()),
     "A result class should at least consist of 'combinations' or 'nonlinear_combinations'."),
    ("create_result_class", lambda f: ("R", [f.combination, f.combination]),
     "A result class can only consist of a unique set of load combinations."),
    ("create_result_class", lambda f: ("R", None, [f.nonlinear, f.nonlinear]),
     "A result class can only consist of a unique set of nonlinear load combinations."),
]


@pytest.mark.parametrize("method, arguments, message", REFUSED,
                         ids=[f"{row[0]}: {row[2]}" for row in REFUSED])
def test_refused(f, method, arguments, message):
    before = registries(f.model)
    with pytest.raises(ValueError) as info:
        getattr(f.model, method)(*arguments(f))
    assert str(info.value) == message
    assert registries(f.model) == before


def test_primary_effect_is_looked_up_only_when_true(f):
    f.model._load_cases.clear()
    case = f.model.create_permanent_load_case("P", "p", f.group, LC.PermanentLoadType.STANDARD,
                                              primary_effect=0)
    assert case.object_id == 1


@pytest.mark.parametrize("call, param, got", [
    (lambda m, g: m.create_load_group(1, Option.PERMANENT), "name", "int"),
    (lambda m, g: m.create_permanent_load_case(1, 2, g, 0), "name", "int"),
    (lambda m, g: m.create_variable_load_case("V", b"", g, 0), "description", "bytes"),
    (lambda m, g: m.create_load_combination("C", 0, {}, description=1), "description", "int"),
    (lambda m, g: m.create_nonlinear_load_combination(0, {}, name=1, description=2), "name",
     "int"),
    (lambda m, g: m.create_result_class(1.5), "name", "float"),
])
def test_text_arguments(f, call, param, got):
    before = registries(f.model)
    with pytest.raises(TypeError) as info:
        call(f.model, f.far_group)
    assert str(info.value) == ARG_TYPE.format(param, got)
    assert registries(f.model) == before


# Combinations and result classes --------------------------------------------------------------

def test_load_combinations(f):
    cases = {f.permanent: 1, f.variable: "any factor"}
    combination = f.model.create_load_combination(None, mo.LoadCombination.Type.EN_SLS_CHAR,
                                                  cases, description="d")
    assert combination._load_cases is cases and combination.name is None
    assert (combination.object_id, combination._description) == (2, "d")
    empty = f.model.create_load_combination("E", 0, {})
    assert empty.object_id == 3 and empty._load_cases == {}


def test_load_combination_of_an_iterator_keeps_the_cases_read(f):
    combination = f.model.create_load_combination("C", 0, iter([f.permanent, f.variable]))
    assert combination._load_cases == [f.permanent, f.variable]


@pytest.mark.parametrize("name, expected", [(None, "NC2"), ("", "NC2"), ("mine", "mine")])
def test_nonlinear_combination_names(f, name, expected):
    assert f.nonlinear.name == "NC1"
    combination = f.model.create_nonlinear_load_combination(0, {}, name=name, description="d")
    assert (combination.name, combination.object_id, combination._description) == (
        expected, 2, "d")


def test_result_classes(f):
    combinations = [f.combination]
    result = f.model.create_result_class("R", combinations)
    assert result._combinations is combinations
    assert result._nonlinear_combinations == [] and result.object_id == 1
    both = f.model.create_result_class(None, None, (f.nonlinear,))
    assert both._combinations == [] and both._nonlinear_combinations == (f.nonlinear,)
    assert both.name is None and both.object_id == 2
    empty = []
    replaced = f.model.create_result_class("E", empty, [f.nonlinear])
    assert replaced._combinations == [] and replaced._combinations is not empty
    assert f.model.result_classes == (result, both, replaced)


def test_result_class_of_iterators(f):
    result = f.model.create_result_class("R", iter([f.combination]), iter([f.nonlinear]))
    assert result._combinations == [f.combination]
    assert result._nonlinear_combinations == [f.nonlinear]
