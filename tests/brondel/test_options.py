"""The calculation options: declarations, the checks by calculation type, the trajectory, the main
calculation type and the serialised options."""

import inspect
import typing

import pytest

import tarnel.external.brondel as br
from tarnel.errors import ModelError

from tests.interpreter import too_many

C = br.CalculationType
Bearing, Tension = br.BearingPilesCalculationOptions, br.TensionPilesCalculationOptions

OPTIONS = ["unit_weight_water", "surcharge", "max_allowed_settlement_str_geo",
           "max_allowed_relative_rotation_str_geo", "max_allowed_settlement_sls",
           "max_allowed_relative_rotation_sls", "xi3", "xi4", "gamma_b", "gamma_s", "gamma_fnk",
           "gamma_m_var_qc", "gamma_st", "gamma_gamma", "area", "e_ea_gem",
           "write_intermediate_results", "use_pile_group", "overrule_excavation",
           "suppress_qciii_reduction", "use_almere_rules", "use_extra_almere_rules",
           "use_compaction", "overrule_excess_pore_pressure", "trajectory_begin_end_interval",
           "net_bearing_capacity", "cpt_test_level"]
SWITCHES = {"write_intermediate_results": False, "use_pile_group": True,
            "overrule_excavation": False, "suppress_qciii_reduction": False,
            "use_almere_rules": False, "use_extra_almere_rules": False, "use_compaction": False,
            "overrule_excess_pore_pressure": True}
TRAJECTORY = {"trajectory_begin_end_interval": (0, -20, -0.5)}


def params(cls):
    return inspect.signature(cls).parameters.values()


def test_declarations():
    base = list(params(br._CalculationOptions))
    assert [p.name for p in base] == ["calculation_type", "rigid", *OPTIONS]
    assert [p.kind for p in base[:3]] == [inspect.Parameter.POSITIONAL_OR_KEYWORD] * 2 + [
        inspect.Parameter.KEYWORD_ONLY]
    assert {p.name: p.default for p in base[2:]} == {
        **{o: None for o in OPTIONS}, **SWITCHES}
    assert [p.name for p in params(Bearing)] == [
        "calculation_type", "rigid", "max_allowed_settlement_str_geo", "max_allowed_settlement_sls",
        "max_allowed_relative_rotation_str_geo", "max_allowed_relative_rotation_sls", "xi3", "xi4",
        "gamma_b", "gamma_s", "gamma_fnk", "area", "e_ea_gem", "write_intermediate_results",
        "use_pile_group", "overrule_excavation", "suppress_qciii_reduction", "use_almere_rules",
        "use_extra_almere_rules", "trajectory_begin_end_interval", "net_bearing_capacity",
        "cpt_test_level"]
    assert Bearing.__init__.__defaults__ == (150, 150, 100, 300)
    assert [p.name for p in params(Tension)] == [
        "calculation_type", "rigid", "unit_weight_water", "surcharge", "xi3", "xi4",
        "gamma_m_var_qc", "gamma_st", "gamma_gamma", "use_compaction", "overrule_excavation",
        "overrule_excess_pore_pressure", "trajectory_begin_end_interval", "net_bearing_capacity"]
    assert Tension.__init__.__defaults__ == (9.81, 0.0)
    assert type(Tension.__init__.__defaults__[1]) is float
    ann = br._CalculationOptions.__init__.__annotations__
    assert (ann["calculation_type"], ann["rigid"], ann["max_allowed_settlement_sls"],
            ann["xi3"], ann["trajectory_begin_end_interval"]) == (
        C, bool, int, float, typing.Tuple[float, float, float])
    assert [k for k in vars(br._CalculationOptions) if not k.startswith("__")] == [
        "_main_calculation_type", "calculation_type", "_serialize"]
    assert br._CalculationOptions._main_calculation_type.fget.__annotations__ == {
        "return": br._MainCalculationType}
    assert Tension._VALID_CALCULATION_TYPES == (
        C.INDICATION_BEARING_CAPACITY, C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL,
        C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY)
    assert Bearing.__bases__ == Tension.__bases__ == (br._CalculationOptions,)
    assert [k for k in vars(Tension) if not k.startswith("__") or k == "__init__"] == [
        "_VALID_CALCULATION_TYPES", "__init__"]


def test_bearing_defaults_serialised():
    o = Bearing(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True)
    assert list(vars(o)) == ["_calculation_type", "_rigid", *["_" + k for k in OPTIONS]]
    wire = o._serialize()
    assert list(wire) == ["main_calculation_type", "calculation_type", "rigid", *OPTIONS]
    assert wire == {"main_calculation_type": 0, "calculation_type": 3, "rigid": True,
                    "unit_weight_water": 9.81, "surcharge": 0.0,
                    "max_allowed_settlement_str_geo": 150,
                    "max_allowed_relative_rotation_str_geo": 100,
                    "max_allowed_settlement_sls": 150, "max_allowed_relative_rotation_sls": 300,
                    **{k: None for k in OPTIONS[6:16]}, **SWITCHES,
                    "trajectory_begin_end_interval": None, "net_bearing_capacity": 0,
                    "cpt_test_level": None}
    assert (o._unit_weight_water, o._surcharge) == (None, None)


def test_bearing_positional_limits_reach_their_attributes():
    o = Bearing(C.INDICATION_BEARING_CAPACITY, False, 120, 130, **TRAJECTORY)
    wire = o._serialize()
    assert [wire[k] for k in OPTIONS[2:6]] == [120, 100, 130, 300]
    with pytest.raises(TypeError):
        Bearing(C.INDICATION_BEARING_CAPACITY, False, 1, 2, 3, 4, 5)


def test_tension_defaults_and_conversions():
    o = Tension(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True)
    wire = o._serialize()
    assert (wire["unit_weight_water"], wire["surcharge"], wire["cpt_test_level"]) == (9.81, 0.0,
                                                                                      None)
    assert [wire[k] for k in OPTIONS[2:6]] == [150, 100, 150, 300]
    assert o._main_calculation_type is br._MainCalculationType.PRELIMINARY_DESIGN
    t = Tension(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 10, True)
    assert (type(t._unit_weight_water), t._unit_weight_water, t._surcharge) == (float, 10.0, 1.0)
    with pytest.raises(TypeError, match="must be real number, not NoneType"):
        Tension(C.COMPLETE_CALCULATION, True, None)  # before the membership test
    with pytest.raises(TypeError):
        Tension(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 1, 2, 3)
    with pytest.raises(TypeError):
        br._CalculationOptions(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True, 9.81)


VALID = ("(<CalculationType.INDICATION_BEARING_CAPACITY: 2>, "
         "<CalculationType.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL: 3>, "
         "<CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY: 4>)")
ITERATIONS = ("The number of iterations to be performed with the given trajectory is too large "
              "(max. 151). Please increase the interval")


@pytest.mark.parametrize("cls, args, kwargs, message", [
    (Bearing, (C.DESIGN_CALCULATION, False), {},
     "'trajectory_begin_end_interval' must be set for calculation type "
     "CalculationType.DESIGN_CALCULATION"),
    (Bearing, (C.DESIGN_CALCULATION, False), TRAJECTORY,
     "'cpt_test_level' must be set for calculation type CalculationType.DESIGN_CALCULATION"),
    (Bearing, (C.COMPLETE_CALCULATION, False), {},
     "'cpt_test_level' must be set for calculation type CalculationType.COMPLETE_CALCULATION"),
    (Bearing, (C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY, False), {},
     "'trajectory_begin_end_interval' must be set for calculation type "
     "CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
    (Bearing, (C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY, False), TRAJECTORY,
     "'net_bearing_capacity' must be set for calculation type "
     "CalculationType.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
    (Bearing, (C.INDICATION_BEARING_CAPACITY, False),
     {"trajectory_begin_end_interval": (0, 151, 1), "net_bearing_capacity": None}, ITERATIONS),
    # the span and the interval's sign do not matter: the ratio's size is compared
    (Bearing, (C.INDICATION_BEARING_CAPACITY, False),
     {"trajectory_begin_end_interval": (0, -20, 0.1)}, ITERATIONS),
    (Bearing, (C.INDICATION_BEARING_CAPACITY, False),
     {"trajectory_begin_end_interval": (0, -20, -0.1)}, ITERATIONS),
    (Bearing, (C.INDICATION_BEARING_CAPACITY, False),
     {"trajectory_begin_end_interval": (0, 10, 0)}, ITERATIONS),
    (Bearing, (C.INDICATION_BEARING_CAPACITY, False),
     {"trajectory_begin_end_interval": [0, 10, 0.0]}, ITERATIONS),
    (Tension, (C.COMPLETE_CALCULATION, True), {},
     f"Calculation type for Tension Piles (EC7-NL) model must be one of {VALID} "
     "(current: CalculationType.COMPLETE_CALCULATION)"),
    (Tension, (7, True), {},
     f"Calculation type for Tension Piles (EC7-NL) model must be one of {VALID} (current: 7)"),
    (Tension, (C.INDICATION_BEARING_CAPACITY, True), {},
     "'trajectory_begin_end_interval' must be set for calculation type "
     "CalculationType.INDICATION_BEARING_CAPACITY"),
])
def test_refusals(cls, args, kwargs, message):
    with pytest.raises(ModelError) as info:
        cls(*args, **kwargs)
    assert str(info.value) == message


@pytest.mark.parametrize("trajectory, error, message", [
    ((0, 1), ValueError, "not enough values to unpack (expected 3, got 2)"),
    ([0, 1, 2, 3], ValueError, too_many([0, 1, 2, 3], 3)),
    (iter([0, 1]), ValueError, "not enough values to unpack (expected 3, got 2)"),
    (5, TypeError, "cannot unpack non-iterable int object"),
    ((0, "10", 1), TypeError, "unsupported operand type(s) for -: 'str' and 'int'"),
])
def test_trajectories_that_cannot_be_read(trajectory, error, message):
    with pytest.raises(error) as info:
        Bearing(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True,
                trajectory_begin_end_interval=trajectory)
    assert str(info.value) == message


def test_trajectories_stored():
    for given in [(0, 150, 1), [10, -140, 1], (0, -20, -0.134)]:
        o = Bearing(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, True,
                    trajectory_begin_end_interval=given)
        assert o._trajectory_begin_end_interval is given
        assert o._serialize()["trajectory_begin_end_interval"] is given
    # an iterator is read once, and kept as the tuple of its values
    o = Tension(C.INDICATION_BEARING_CAPACITY, True,
                trajectory_begin_end_interval=(v for v in (0.0, -10.0, -0.5)))
    assert o._trajectory_begin_end_interval == (0.0, -10.0, -0.5)
    assert type(o._trajectory_begin_end_interval) is tuple


@pytest.mark.parametrize("calculation_type, kwargs, main", [
    (C.DESIGN_CALCULATION, {**TRAJECTORY, "cpt_test_level": -1}, "VERIFICATION"),
    (C.COMPLETE_CALCULATION, {"cpt_test_level": -1}, "VERIFICATION"),
    (C.INDICATION_BEARING_CAPACITY, TRAJECTORY, "PRELIMINARY_DESIGN"),
    (C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, {}, "PRELIMINARY_DESIGN"),
    (C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY, {**TRAJECTORY, "net_bearing_capacity": 5},
     "PRELIMINARY_DESIGN"),
])
def test_main_calculation_type(calculation_type, kwargs, main):
    o = Bearing(calculation_type, False, **kwargs)
    assert o._main_calculation_type is br._MainCalculationType[main]
    assert o.calculation_type is calculation_type
    wire = o._serialize()
    assert (wire["main_calculation_type"], wire["calculation_type"]) == (
        br._MainCalculationType[main].value, calculation_type.value)


def test_plain_int_calculation_type_fails_when_serialised():
    o = Bearing(3, True)
    assert o._main_calculation_type is br._MainCalculationType.PRELIMINARY_DESIGN
    with pytest.raises(AttributeError, match="'int' object has no attribute 'value'"):
        o._serialize()


def test_given_values_are_written_as_given():
    o = Bearing(C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL, 0, 1, 2, 3, 4, xi3=1.5, area=2,
                use_pile_group=0, net_bearing_capacity=12, cpt_test_level=-3)
    wire = o._serialize()
    assert [wire[k] for k in ["rigid", *OPTIONS[2:6], "xi3", "area", "use_pile_group",
                              "net_bearing_capacity", "cpt_test_level"]] == [
        0, 1, 3, 2, 4, 1.5, 2, 0, 12, -3]
