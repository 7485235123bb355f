"""Benchmark of the brondel record classes against the same classes written plainly in Python.

Each record class (the file header, the calculation options, the soil material, the CPT record,
the profile layer and the profile, the twelve pile shapes, the two pile type configurations, the
pile type, the pile, the bearing model with its default materials or a measured profile, the
tension model with its default materials, and the test record of a parsed GEF file) is
constructed many times, then serialised, beside a twin below with the same conversions, checks
and wire forms; both must give the same serialised records. The twins use the module's
enumerations and naming tables, which are data.

Then the document text of a large bearing model and of the same as a tension model (the default
materials and 20 own ones, 350 profiles of 30 layers and 300 CPT rows, 100 pile types over every
shape the model allows, 200 piles: about 4 MB of text): the kit's text, as generate_input_file
hands it to the platform client (a stand-in here), against the twin's json.dumps of its own
document; the goal is at least 3x. The texts are checked equal first; the two halves of the work
(the document, then its text) are timed apart as well.

Run:  python bench/brondel_bench.py [--count 20000] [--repeat 5]
"""

import argparse
import datetime
import io
import json
import math
import sys

import tarnel.external.brondel as br
from tarnel.core import Color
from tarnel.errors import ModelError
from tarnel.geo import GEFData
from timing import in_turns, without_gc

C, P, Clay, M, S = (br.CalculationType, br.PileType, br.PileTypeClayLoamPeat, br.PileMaterial,
                    br.PileSlipLayer)

# --- The reference: the same behaviour written plainly in Python -----------------------------


def _text(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class Metadata:
    def __init__(self, file_name="-", company="-", title_1="-", title_2="-",
                 geotechnical_consultant="", design_engineer="", principal="", project_id="",
                 location="", current_date=False, current_time=False):
        for n, v in (("file_name", file_name), ("company", company), ("title_1", title_1),
                     ("title_2", title_2), ("geotechnical_consultant", geotechnical_consultant),
                     ("design_engineer", design_engineer), ("principal", principal),
                     ("project_id", project_id), ("location", location)):
            _text(n, v)
        if len(title_1) > 50:
            raise ModelError(f"Maximum amount of characters for title is 50 ({len(title_1)}).")
        if len(title_2) > 50:
            raise ModelError(f"Maximum amount of characters for title is 50 ({len(title_2)}).")
        if len(project_id) > 20:
            raise ModelError(
                f"Maximum amount of characters for project_id is 20 ({len(project_id)}).")
        self._file_name = file_name
        self._company = company
        self._title_1 = title_1
        self._title_2 = title_2
        self._project_id = project_id
        self._geotechnical_consultant = geotechnical_consultant
        self._design_engineer = design_engineer
        self._principal = principal
        self._location = location
        self._current_date = current_date
        self._current_time = current_time

    def _serialize(self):
        now = datetime.datetime.now()
        return {"date": now.strftime("%d/%m/%Y") if self._current_date else "01/01/1900",
                "time": now.strftime("%H:%M:%S") if self._current_time else "00:00:00",
                "file_name": self._file_name, "company": self._company,
                "title_1": self._title_1, "title_2": self._title_2,
                "project_id": self._project_id,
                "geotechnical_consultant": self._geotechnical_consultant,
                "design_engineer": self._design_engineer, "principal": self._principal,
                "location": self._location}


class _CalculationOptions:
    def __init__(self, calculation_type, rigid, *, unit_weight_water=None, surcharge=None,
                 max_allowed_settlement_str_geo=None, max_allowed_relative_rotation_str_geo=None,
                 max_allowed_settlement_sls=None, max_allowed_relative_rotation_sls=None,
                 xi3=None, xi4=None, gamma_b=None, gamma_s=None, gamma_fnk=None,
                 gamma_m_var_qc=None, gamma_st=None, gamma_gamma=None, area=None, e_ea_gem=None,
                 write_intermediate_results=False, use_pile_group=True,
                 overrule_excavation=False, suppress_qciii_reduction=False,
                 use_almere_rules=False, use_extra_almere_rules=False, use_compaction=False,
                 overrule_excess_pore_pressure=True, trajectory_begin_end_interval=None,
                 net_bearing_capacity=None, cpt_test_level=None):
        t = trajectory_begin_end_interval
        if t is not None and not isinstance(t, (tuple, list)):
            t = tuple(t)
            if len(t) != 3:
                raise ValueError("trajectory")
        if t is None and calculation_type in (C.DESIGN_CALCULATION, C.INDICATION_BEARING_CAPACITY,
                                              C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY):
            raise ModelError("'trajectory_begin_end_interval' must be set for calculation type "
                             f"{calculation_type}")
        if t is not None:
            begin, end, interval = t
            try:
                ratio = (end - begin) / interval
            except ZeroDivisionError:
                ratio = math.inf
            if abs(ratio) > 150:
                raise ModelError("The number of iterations to be performed with the given "
                                 "trajectory is too large (max. 151). Please increase the "
                                 "interval")
        if net_bearing_capacity is None and \
                calculation_type == C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY:
            raise ModelError("'net_bearing_capacity' must be set for calculation type "
                             f"{calculation_type}")
        if cpt_test_level is None and calculation_type in (C.DESIGN_CALCULATION,
                                                           C.COMPLETE_CALCULATION):
            raise ModelError(f"'cpt_test_level' must be set for calculation type "
                             f"{calculation_type}")
        self._calculation_type = calculation_type
        self._rigid = rigid
        self._unit_weight_water = unit_weight_water
        self._surcharge = surcharge
        self._max_allowed_settlement_str_geo = max_allowed_settlement_str_geo
        self._max_allowed_relative_rotation_str_geo = max_allowed_relative_rotation_str_geo
        self._max_allowed_settlement_sls = max_allowed_settlement_sls
        self._max_allowed_relative_rotation_sls = max_allowed_relative_rotation_sls
        self._xi3 = xi3
        self._xi4 = xi4
        self._gamma_b = gamma_b
        self._gamma_s = gamma_s
        self._gamma_fnk = gamma_fnk
        self._gamma_m_var_qc = gamma_m_var_qc
        self._gamma_st = gamma_st
        self._gamma_gamma = gamma_gamma
        self._area = area
        self._e_ea_gem = e_ea_gem
        self._write_intermediate_results = write_intermediate_results
        self._use_pile_group = use_pile_group
        self._overrule_excavation = overrule_excavation
        self._suppress_qciii_reduction = suppress_qciii_reduction
        self._use_almere_rules = use_almere_rules
        self._use_extra_almere_rules = use_extra_almere_rules
        self._use_compaction = use_compaction
        self._overrule_excess_pore_pressure = overrule_excess_pore_pressure
        self._trajectory_begin_end_interval = t
        self._net_bearing_capacity = net_bearing_capacity
        self._cpt_test_level = cpt_test_level

    @property
    def _main_calculation_type(self):
        if self._calculation_type in (C.DESIGN_CALCULATION, C.COMPLETE_CALCULATION):
            return br._MainCalculationType.VERIFICATION
        return br._MainCalculationType.PRELIMINARY_DESIGN

    def _serialize(self):
        def sub(v, s):
            return s if v is None else v

        return {
            "main_calculation_type": self._main_calculation_type.value,
            "calculation_type": self._calculation_type.value, "rigid": self._rigid,
            "unit_weight_water": sub(self._unit_weight_water, 9.81),
            "surcharge": sub(self._surcharge, 0.0),
            "max_allowed_settlement_str_geo": sub(self._max_allowed_settlement_str_geo, 150),
            "max_allowed_relative_rotation_str_geo": sub(
                self._max_allowed_relative_rotation_str_geo, 100),
            "max_allowed_settlement_sls": sub(self._max_allowed_settlement_sls, 150),
            "max_allowed_relative_rotation_sls": sub(self._max_allowed_relative_rotation_sls,
                                                     300),
            "xi3": self._xi3, "xi4": self._xi4, "gamma_b": self._gamma_b,
            "gamma_s": self._gamma_s, "gamma_fnk": self._gamma_fnk,
            "gamma_m_var_qc": self._gamma_m_var_qc, "gamma_st": self._gamma_st,
            "gamma_gamma": self._gamma_gamma, "area": self._area, "e_ea_gem": self._e_ea_gem,
            "write_intermediate_results": self._write_intermediate_results,
            "use_pile_group": self._use_pile_group,
            "overrule_excavation": self._overrule_excavation,
            "suppress_qciii_reduction": self._suppress_qciii_reduction,
            "use_almere_rules": self._use_almere_rules,
            "use_extra_almere_rules": self._use_extra_almere_rules,
            "use_compaction": self._use_compaction,
            "overrule_excess_pore_pressure": self._overrule_excess_pore_pressure,
            "trajectory_begin_end_interval": self._trajectory_begin_end_interval,
            "net_bearing_capacity": sub(self._net_bearing_capacity, 0),
            "cpt_test_level": self._cpt_test_level}


class BearingPilesCalculationOptions(_CalculationOptions):
    def __init__(self, calculation_type, rigid, max_allowed_settlement_str_geo=150,
                 max_allowed_settlement_sls=150, max_allowed_relative_rotation_str_geo=100,
                 max_allowed_relative_rotation_sls=300, *, xi3=None, xi4=None, gamma_b=None,
                 gamma_s=None, gamma_fnk=None, area=None, e_ea_gem=None,
                 write_intermediate_results=False, use_pile_group=True,
                 overrule_excavation=False, suppress_qciii_reduction=False,
                 use_almere_rules=False, use_extra_almere_rules=False,
                 trajectory_begin_end_interval=None, net_bearing_capacity=None,
                 cpt_test_level=None):
        super().__init__(
            calculation_type, rigid, max_allowed_settlement_str_geo=max_allowed_settlement_str_geo,
            max_allowed_settlement_sls=max_allowed_settlement_sls,
            max_allowed_relative_rotation_str_geo=max_allowed_relative_rotation_str_geo,
            max_allowed_relative_rotation_sls=max_allowed_relative_rotation_sls, xi3=xi3,
            xi4=xi4, gamma_b=gamma_b, gamma_s=gamma_s, gamma_fnk=gamma_fnk, area=area,
            e_ea_gem=e_ea_gem, write_intermediate_results=write_intermediate_results,
            use_pile_group=use_pile_group, overrule_excavation=overrule_excavation,
            suppress_qciii_reduction=suppress_qciii_reduction, use_almere_rules=use_almere_rules,
            use_extra_almere_rules=use_extra_almere_rules,
            trajectory_begin_end_interval=trajectory_begin_end_interval,
            net_bearing_capacity=net_bearing_capacity, cpt_test_level=cpt_test_level)


class TensionPilesCalculationOptions(_CalculationOptions):
    _VALID_CALCULATION_TYPES = (C.INDICATION_BEARING_CAPACITY,
                                C.BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL,
                                C.PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY)

    def __init__(self, calculation_type, rigid, unit_weight_water=9.81, surcharge=0.0, *,
                 xi3=None, xi4=None, gamma_m_var_qc=None, gamma_st=None, gamma_gamma=None,
                 use_compaction=False, overrule_excavation=False,
                 overrule_excess_pore_pressure=True, trajectory_begin_end_interval=None,
                 net_bearing_capacity=None):
        unit_weight_water, surcharge = float(unit_weight_water), float(surcharge)
        if calculation_type not in self._VALID_CALCULATION_TYPES:
            raise ModelError("Calculation type for Tension Piles (EC7-NL) model must be one of "
                             f"{self._VALID_CALCULATION_TYPES} (current: {calculation_type})")
        super().__init__(
            calculation_type, rigid, unit_weight_water=unit_weight_water, surcharge=surcharge,
            xi3=xi3, xi4=xi4, gamma_m_var_qc=gamma_m_var_qc, gamma_st=gamma_st,
            gamma_gamma=gamma_gamma, use_compaction=use_compaction,
            overrule_excavation=overrule_excavation,
            overrule_excess_pore_pressure=overrule_excess_pore_pressure,
            trajectory_begin_end_interval=trajectory_begin_end_interval,
            net_bearing_capacity=net_bearing_capacity)


class _Material:
    def __init__(self, soil_type, gam_dry, gam_wet, color=None, *, e0=0.001001,
                 diameter_d50=0.2, min_void_ratio=0.4, max_void_ratio=0.8, cohesion=0.0,
                 phi=20.0, cu=0.0, max_cone_resist_type=br.MaxConeResistType.STANDARD,
                 max_cone_resist=0.0, use_tension=True, ca=1.0, cc=1.0):
        self._soil_type = soil_type
        self._gam_dry = float(gam_dry)
        self._gam_wet = float(gam_wet)
        self._color = color if color else Color.white()
        self._e0 = float(e0)
        self._diameter_d50 = float(diameter_d50)
        self._min_void_ratio = float(min_void_ratio)
        self._max_void_ratio = float(max_void_ratio)
        self._cohesion = float(cohesion)
        self._phi = float(phi)
        self._cu = float(cu)
        self._max_cone_resist_type = max_cone_resist_type
        self._max_cone_resist = float(max_cone_resist)
        self._use_tension = use_tension
        self._ca = float(ca)
        self._cc = float(cc)

    @property
    def color(self):
        return self._color

    def serialize(self):
        return {"color": self._color.hollant, "soil_type": self._soil_type.value,
                "gam_dry": self._gam_dry, "gam_wet": self._gam_wet, "e0": self._e0,
                "diameter_d50": self._diameter_d50, "min_void_ratio": self._min_void_ratio,
                "max_void_ratio": self._max_void_ratio, "cohesion": self._cohesion,
                "phi": self._phi, "cu": self._cu,
                "max_cone_resist_type": self._max_cone_resist_type.value,
                "max_cone_resist": self._max_cone_resist, "use_tension": self._use_tension,
                "ca": self._ca, "cc": self._cc}


class _CPT:
    def __init__(self, measurements, ground_level, rule=br.CPTRule.NEN, min_layer_thickness=0.1,
                 *, imported, project_name="Unknown", project_id="", client_name="Unknown",
                 file_date=None, gef_version="Unknown", x=987000000.0, y=987000000.0,
                 excavation_depth=0.0):
        ground_level, min_layer_thickness = float(ground_level), float(min_layer_thickness)
        x, y, excavation_depth = float(x), float(y), float(excavation_depth)
        for n, v in (("project_name", project_name), ("project_id", project_id),
                     ("client_name", client_name), ("gef_version", gef_version)):
            _text(n, v)
        if len(measurements) > 5000:
            raise ModelError("Maximum number of rows in measurement data is 5000 "
                             f"({len(measurements)})")
        self._measurements = measurements
        self._ground_level = ground_level
        self._rule = rule
        self._min_layer_thickness = min_layer_thickness
        self._imported = imported
        self._project_name = project_name
        self._project_id = project_id
        self._client_name = client_name
        self._file_date = file_date if file_date else datetime.datetime(1900, 1, 1)
        self._gef_version = gef_version
        self._x = x
        self._y = y
        self._excavation_depth = excavation_depth

    def serialize(self):
        return {"measurements": self._measurements, "ground_level": self._ground_level,
                "rule": self._rule.value, "min_layer_thickness": self._min_layer_thickness,
                "imported": self._imported, "project_name": self._project_name,
                "project_id": self._project_id, "client_name": self._client_name,
                "file_date": self._file_date.strftime("%Y-%m-%d"),
                "gef_version": self._gef_version, "x": self._x, "y": self._y,
                "excavation_depth": self._excavation_depth}


class ProfileLayer:
    def __init__(self, top_level, material, ad_pore_pressure_at_top=0.0,
                 ad_pore_pressure_at_bottom=0.0, ocr=1.0):
        top_level, ad_pore_pressure_at_top = float(top_level), float(ad_pore_pressure_at_top)
        ad_pore_pressure_at_bottom, ocr = float(ad_pore_pressure_at_bottom), float(ocr)
        _text("material", material)
        self._top_level = top_level
        self._material = material
        self._ad_pore_pressure_at_top = ad_pore_pressure_at_top
        self._ad_pore_pressure_at_bottom = ad_pore_pressure_at_bottom
        self._ocr = ocr

    @property
    def material(self):
        return self._material

    def _serialize(self):
        return {"top_level": self._top_level, "material": self._material,
                "ad_pore_pressure_at_top": self._ad_pore_pressure_at_top,
                "ad_pore_pressure_at_bottom": self._ad_pore_pressure_at_bottom, "ocr": self._ocr}


class _Profile:
    def __init__(self, cpt, layers, x, y, phreatic_level, *, pile_tip_level=None,
                 overconsolidation_ratio=None, top_positive_skin_friction=None,
                 bottom_negative_skin_friction=None, expected_ground_level_settlement=None,
                 top_tension_zone=None):
        x, y, phreatic_level = float(x), float(y), float(phreatic_level)
        if len(layers) > 100:
            raise ModelError(f"Maximum number of layers in profile is 100 ({len(layers)})")
        self._cpt = cpt
        self._layers = layers
        self._x = x
        self._y = y
        self._phreatic_level = phreatic_level
        self._pile_tip_level = pile_tip_level
        self._overconsolidation_ratio = overconsolidation_ratio
        self._top_positive_skin_friction = top_positive_skin_friction
        self._bottom_negative_skin_friction = bottom_negative_skin_friction
        self._expected_ground_level_settlement = expected_ground_level_settlement
        self._top_tension_zone = top_tension_zone

    @property
    def layers(self):
        return self._layers

    def serialize(self, name):
        _text("name", name)

        def sub(v, s):
            return s if v is None else v

        return {"name": name, "cpt": self._cpt.serialize(),
                "layers": [layer._serialize() for layer in self._layers], "x": self._x,
                "y": self._y, "phreatic_level": self._phreatic_level,
                "pile_tip_level": sub(self._pile_tip_level, 0.0),
                "overconsolidation_ratio": sub(self._overconsolidation_ratio, 1.0),
                "top_positive_skin_friction": sub(self._top_positive_skin_friction, 0.0),
                "bottom_negative_skin_friction": sub(self._bottom_negative_skin_friction, 0.0),
                "expected_ground_level_settlement": sub(self._expected_ground_level_settlement,
                                                        0.11),
                "top_tension_zone": sub(self._top_tension_zone, 0.0)}


Shape = br._PileShape._Shape


class _PileShape:
    def _serialize(self):
        num, name = self._shape.value
        return {"num": num, "name": name, "data": self._data}


def _smaller(first, second, prefix):
    if first >= second:
        raise ModelError(f"{prefix}{first} >= {second})")


class RoundPile(_PileShape):
    def __init__(self, diameter):
        self.diameter = float(diameter)

    @property
    def _shape(self):
        return Shape.ROUND

    @property
    def _data(self):
        return [(self.diameter, "Diameter [m)")]


class HollowPile(_PileShape):
    def __init__(self, external_diameter, wall_thickness):
        external_diameter, wall_thickness = float(external_diameter), float(wall_thickness)
        _smaller(wall_thickness / 1000, 0.5 * external_diameter,
                 "'wall_thickness' must be smaller than half of 'external_diameter' (currently ")
        self.external_diameter = external_diameter
        self.wall_thickness = wall_thickness

    @property
    def _shape(self):
        return Shape.HOLLOW

    @property
    def internal_diameter(self):
        return self.external_diameter - (2 * self.wall_thickness) / 1000

    @property
    def _data(self):
        return [(self.external_diameter, "External diameter [m)"),
                (self.internal_diameter, "Internal diameter [m)")]


class HShapedPile(_PileShape):
    def __init__(self, height, width, thickness_web, thickness_flange):
        height, width = float(height), float(width)
        thickness_web, thickness_flange = float(thickness_web), float(thickness_flange)
        _smaller(thickness_web / 1000, width,
                 "'thickness_web' must be smaller than 'width' (currently ")
        _smaller(thickness_flange / 1000, 0.5 * height,
                 "'thickness_flange' must be smaller than half of 'height' (currently ")
        self.height = height
        self.width = width
        self.thickness_web = thickness_web
        self.thickness_flange = thickness_flange

    @property
    def _shape(self):
        return Shape.H

    @property
    def _data(self):
        return [(self.height, "Height H-shape [m)"), (self.width, "Width H-shape [m)"),
                (self.thickness_web / 1000, "Thickness web [m)"),
                (self.thickness_flange / 1000, "Thickness flange [m)")]


class LostTipPile(_PileShape):
    def __init__(self, base_diameter, pile_diameter):
        base_diameter, pile_diameter = float(base_diameter), float(pile_diameter)
        _smaller(pile_diameter, base_diameter,
                 "'pile_diameter' must be smaller than 'base_diameter' (currently ")
        self.base_diameter = base_diameter
        self.pile_diameter = pile_diameter

    @property
    def _shape(self):
        return Shape.LOST_TIP

    @property
    def _data(self):
        return [(self.base_diameter, "Base diameter [m)"), (self.pile_diameter, "Pile diameter [m)")]


class RoundEnlPile(LostTipPile):
    def __init__(self, base_diameter, pile_diameter, base_height):
        base_diameter, pile_diameter = float(base_diameter), float(pile_diameter)
        base_height = float(base_height)
        super().__init__(base_diameter, pile_diameter)
        self.base_height = base_height

    @property
    def _shape(self):
        return Shape.ROUND_ENL

    @property
    def _data(self):
        return [*super()._data, (self.base_height, "Base height [m)")]


class DrivenBasePile(RoundEnlPile):
    @property
    def _shape(self):
        return Shape.DRIVEN


_USER_TYPES = (P.USER_DEFINED_VIBRATING, P.USER_DEFINED_LOW_VIBRATING, P.USER_DEFINED)
_PAIR = (P.USER_DEFINED_VIBRATING, P.USER_DEFINED_LOW_VIBRATING)


class RectPile(_PileShape):
    def __init__(self, width, length):
        self.width = float(width)
        self.length = float(length)

    @property
    def _shape(self):
        return Shape.RECT

    @property
    def _data(self):
        return [(self.width, "Width [m)"), (self.length, "Length [m)")]


class RectEnlPile(_PileShape):
    def __init__(self, base_width, base_length, base_height, shaft_width, shaft_length):
        base_width, base_length, base_height = float(base_width), float(base_length), float(
            base_height)
        shaft_width, shaft_length = float(shaft_width), float(shaft_length)
        _smaller(shaft_width, base_width,
                 "'shaft_width' must be smaller than 'base_width' (currently ")
        _smaller(shaft_length, base_length,
                 "'shaft_length' must be smaller than 'base_length' (currently ")
        self.base_width = base_width
        self.base_length = base_length
        self.base_height = base_height
        self.shaft_width = shaft_width
        self.shaft_length = shaft_length

    @property
    def _shape(self):
        return Shape.RECT_ENL

    @property
    def _data(self):
        return [(self.base_width, "Base width [m)"), (self.base_length, "Base length [m)"),
                (self.base_height, "Base height [m)"), (self.shaft_width, "Shaft width [m)"),
                (self.shaft_length, "Shaft length [m)")]


class SectionPile(RectPile):
    @property
    def _shape(self):
        return Shape.SECTION


class UserPile(_PileShape):
    def __init__(self, circumference, cross_section):
        self.circumference = float(circumference)
        self.cross_section = float(cross_section)

    @property
    def _shape(self):
        return Shape.USER_DEFINED

    @property
    def _data(self):
        return [(self.circumference, "Circumference of pile [m)"),
                (self.cross_section, "Pile area [m)")]


class TaperPile(_PileShape):
    def __init__(self, diameter_tip, increase):
        self.diameter_tip = float(diameter_tip)
        self.increase = float(increase)

    @property
    def _shape(self):
        return Shape.TAPER

    @property
    def _data(self):
        return [(self.diameter_tip, "Diameter [m)"), (self.increase, "Increase in diameter [m/m)")]


class HollowOpenPile(HollowPile):
    @property
    def _shape(self):
        return Shape.HOL_OPEN


class _PileTypeConfig:
    def __init__(self, type_sand_gravel=None, type_clay_loam_peat=None, material=None,
                 factor_sand_gravel=None, factor_clay_loam_peat=None, material_property=None):
        if type_sand_gravel in _USER_TYPES:
            if factor_sand_gravel is None:
                raise ModelError("'factor_sand_gravel' must be set if 'type_sand_gravel' is one "
                                 f"of {_USER_TYPES}")
            if not 0 <= factor_sand_gravel <= 9:
                raise ModelError("'factor_sand_gravel' must be between 0 and 9 (currently "
                                 f"{factor_sand_gravel})")
        if type_clay_loam_peat == Clay.USER_DEFINED:
            if factor_clay_loam_peat is None:
                raise ModelError("'factor_clay_loam_peat' must be set if 'type_clay_loam_peat' "
                                 "is PileTypeClayLoamPeat.USER_DEFINED")
            if not 0 <= factor_clay_loam_peat <= 9:
                raise ModelError("'factor_clay_loam_peat' must be between 0 and 9 (currently "
                                 f"{factor_clay_loam_peat})")
        if material == M.USER_DEFINED and material_property is None:
            raise ModelError("'unit_weight_material/e_modulus_material' must be set if "
                             "'material' is PileMaterial.USER_DEFINED")
        self._type_sand_gravel = type_sand_gravel
        self._type_clay_loam_peat = type_clay_loam_peat
        self._material = material
        self._factor_sand_gravel = factor_sand_gravel
        self._factor_clay_loam_peat = factor_clay_loam_peat
        self._material_property = material_property

    def serialize(self):
        t, c, m = self._type_sand_gravel, self._type_clay_loam_peat, self._material
        return {"type_sand_gravel": None if t is None else (t.value, br._TYPE_NAMING[t]),
                "factor_sand_gravel": self._factor_sand_gravel,
                "type_clay_loam_peat": None if c is None else (c.value,
                                                               self._type_clay_naming[c]),
                "factor_clay_loam_peat": self._factor_clay_loam_peat,
                "material": None if m is None else (m.value, br._MATERIAL_NAMING[m]),
                "material_property": self._material_property}


class _BearingPileTypeConfig(_PileTypeConfig):
    def __init__(self, pile_type, slip_layer, type_sand_gravel=None, type_clay_loam_peat=None,
                 type_p=None, load_settlement_curve=None, material=None,
                 factor_sand_gravel=None, factor_clay_loam_peat=None, factor_pile_class=None,
                 e_modulus_material=None, slip_layer_adhesion=None, use_pre_2016=False,
                 as_prefab=False, qciii_reduction=None, overrule_tip_section_factor=None,
                 overrule_tip_shape_factor=None):
        super().__init__(type_sand_gravel, type_clay_loam_peat, material, factor_sand_gravel,
                         factor_clay_loam_peat, e_modulus_material)
        for n, v in (("type_sand_gravel", type_sand_gravel), ("type_p", type_p)):
            if v in _PAIR:
                raise ModelError(f"'{v}' is not a valid '{n}' option for Bearing Piles (EC7-NL) "
                                 "model")
        if pile_type in _PAIR:
            for n, v in (("type_sand_gravel", type_sand_gravel),
                         ("type_clay_loam_peat", type_clay_loam_peat), ("material", material),
                         ("type_p", type_p), ("load_settlement_curve", load_settlement_curve)):
                if v is None:
                    raise ModelError(f"'{n}' must be set if 'pile_type' is one of {_PAIR}")
        if type_p == P.USER_DEFINED:
            if factor_pile_class is None:
                raise ModelError("'factor_pile_class' must be set if 'type_p' is "
                                 "PileType.USER_DEFINED")
            if not 0 <= factor_pile_class <= 9:
                raise ModelError("'factor_pile_class' must be between 0 and 9 (currently "
                                 f"{factor_pile_class})")
        if slip_layer == S.USER_DEFINED and slip_layer_adhesion is None:
            raise ModelError("'slip_layer_adhesion' must be set if 'slip_layer' is "
                             "PileSlipLayer.USER_DEFINED")
        for n, v in (("overrule_tip_section_factor", overrule_tip_section_factor),
                     ("overrule_tip_shape_factor", overrule_tip_shape_factor)):
            if v is not None and not 0 <= v <= 10:
                raise ModelError(f"'{n}' must be between 0 and 10 (currently {v})")
        self._pile_type = pile_type
        self._slip_layer = slip_layer
        self._slip_layer_adhesion = slip_layer_adhesion
        self._type_p = type_p
        self._factor_pile_class = factor_pile_class
        self._load_settlement_curve = load_settlement_curve
        self._use_pre_2016 = use_pre_2016
        self._as_prefab = as_prefab
        self._qciii_reduction = qciii_reduction
        self._overrule_tip_section_factor = overrule_tip_section_factor
        self._overrule_tip_shape_factor = overrule_tip_shape_factor

    @property
    def _type_clay_naming(self):
        return {Clay.ACCORDING_TO_STANDARD: "alpha_s clay/loam/peat according to table 7.f, "
                                            "art. 7.6.2.3 NEN 9997-1:2016 (i)",
                Clay.USER_DEFINED: "User defined"}

    def validate(self, shape):
        if shape is UserPile:
            raise ModelError(f"Shape '{shape.__name__}' is not a valid option for Bearing Piles "
                             "(EC7-NL) model")
        allowed = _VALID_TYPES[shape] + list(_PAIR)
        if self._pile_type not in allowed:
            raise ModelError(f"'pile_type' for Bearing Piles (EC7-NL) model must be one of "
                             f"{allowed} (currently: {self._pile_type})")

    def serialize(self):
        t, c = self._type_p, self._load_settlement_curve
        return {"pile_type": (self._pile_type.value, br._TYPE_NAMING[self._pile_type]),
                "slip_layer": (self._slip_layer.value, br._SLIP_LAYER_NAMING[self._slip_layer]),
                "slip_layer_adhesion": self._slip_layer_adhesion,
                "type_p": None if t is None else (t.value, br._TYPE_NAMING[t]),
                "factor_pile_class": self._factor_pile_class,
                "load_settlement_curve": None if c is None else c.value,
                "use_pre_2016": self._use_pre_2016, "as_prefab": self._as_prefab,
                "qciii_reduction": self._qciii_reduction,
                "overrule_tip_section_factor": self._overrule_tip_section_factor,
                "overrule_tip_shape_factor": self._overrule_tip_shape_factor,
                **super().serialize()}


class _TensionPileTypeConfig(_PileTypeConfig):
    def __init__(self, type_sand_gravel, type_clay_loam_peat, material, factor_sand_gravel=None,
                 factor_clay_loam_peat=None, unit_weight_material=None):
        super().__init__(type_sand_gravel, type_clay_loam_peat, material, factor_sand_gravel,
                         factor_clay_loam_peat, unit_weight_material)

    @property
    def _type_clay_naming(self):
        return {Clay.ACCORDING_TO_STANDARD: "According to standard",
                Clay.USER_DEFINED: "User defined"}

    def validate(self, shape):
        if shape is SectionPile:
            raise ModelError(f"Shape '{shape.__name__}' is not a valid option for Tension Piles "
                             "(EC7-NL) model")
        allowed = _VALID_TYPES[shape] + list(_PAIR)
        if self._type_sand_gravel not in allowed:
            raise ModelError(f"'type_sand_gravel' for Tension Piles (EC7-NL) model must be one "
                             f"of {allowed} (currently: {self._type_sand_gravel})")


_VALID_TYPES = {RectPile: [P.PREFAB_CONCRETE, P.BORED_DRILLING], RectEnlPile: [P.PREFAB_CONCRETE],
                UserPile: [P.STEEL, P.MV], SectionPile: [P.STEEL],
                TaperPile: [P.TAPERED_TIMBER], HollowOpenPile: [P.OPEN_STEEL],
                RoundPile: [P.DRIVEN_TUBE_BACK_DRIVING, P.DRIVEN_TUBE_BACK_VIBRATION,
                           P.STRAIGHT_TIMBER, P.SCREW_WITH_GROUT, P.CONTINUOUS_FLIGHT_AUGER,
                           P.BORED_DRILLING, P.BORED_SHELLING, P.MICRO_DOUBLE_EXTORTED,
                           P.MICRO_DOUBLE_NOT_EXTORTED, P.MICRO_SINGLE_EXTORTED,
                           P.MICRO_SINGLE_NOT_EXTORTED, P.MICRO_ANCHOR_BORED,
                           P.MICRO_ANCHOR_SCREWED, P.MICRO_VIBRATED],
                HollowPile: [P.CLOSED_STEEL, P.PREFAB_WITH_GROUT, P.PREFAB_WITHOUT_GROUT,
                             P.GROUTED_STEEL_PROFILE, P.GROUTED_STEEL_PIPE],
                LostTipPile: [P.SCREW_LOST_TIP], RoundEnlPile: [P.PREFAB_CONCRETE],
                DrivenBasePile: [P.DRIVEN_TUBE_BACK_DRIVING, P.DRIVEN_TUBE_BACK_VIBRATION],
                HShapedPile: [P.STEEL]}


class _PileType:
    def __init__(self, shape, config):
        config.validate(type(shape))
        self._shape = shape
        self._config = config

    def serialize(self, name):
        _text("name", name)
        return {"name": name, "shape": self._shape._serialize(),
                "config": self._config.serialize()}


class _Pile:
    def __init__(self, x, y, *, pile_head_level=0.0, surcharge=0.0, limit_state_str_geo=0.0,
                 serviceability_limit_state=0.0, load_max_min=None):
        self._x = float(x)
        self._y = float(y)
        self._pile_head_level = float(pile_head_level)
        self._surcharge = float(surcharge)
        self._limit_state_str_geo = float(limit_state_str_geo)
        self._serviceability_limit_state = float(serviceability_limit_state)
        self._load_max_min = load_max_min

    def serialize(self, name):
        _text("name", name)
        return {"name": name, "x": self._x, "y": self._y, "pile_head_level": self._pile_head_level,
                "surcharge": self._surcharge, "limit_state_str_geo": self._limit_state_str_geo,
                "serviceability_limit_state": self._serviceability_limit_state,
                "load_max_min": self._load_max_min}


# The default rows as data: (the ten leading values, the colour code).
_DEFAULT_ROWS = [(r[:10], r[10].hollant) for r in br.BearingPilesModel(
    br.ConstructionSequence.CPT_EXCAVATION_INSTALL, None, 0,
    create_default_materials=False)._default_materials]
_DEFAULT_TENSION_ROWS = [(r[:10], r[10].hollant) for r in br.TensionPilesModel(
    br.ConstructionSequence.CPT_EXCAVATION_INSTALL, None, 0,
    create_default_materials=False)._default_materials]


class _Model:
    def __init__(self, construction_sequence, calculation_options, excavation_level,
                 reduction_cone_resistance=None, *, create_default_materials=True):
        self._construction_sequence = construction_sequence
        self._calculation_options = calculation_options
        self._excavation_level = float(excavation_level)
        self._reduction_cone_resistance = reduction_cone_resistance
        self._materials = {}
        self._profiles = {}
        self._pile_types = {}
        self._piles = {}
        if create_default_materials:
            self._create_default_materials()

    @property
    def _cone_resistance_reduction_type(self):
        r = self._reduction_cone_resistance
        if r is None:
            return br._ReductionConeResistance.SAFE
        if isinstance(r, (int, float)):
            return br._ReductionConeResistance.BEGEMANN
        return br._ReductionConeResistance.MANUAL

    def _generate_input(self, metadata=None):
        if not metadata:
            metadata = Metadata()
        return {**self._serialize(), "metadata": metadata._serialize()}

    def _validate(self):
        if not self._profiles:
            raise ModelError("Invalid model: create or import at least 1 profile.")
        if not self._pile_types:
            raise ModelError("Invalid model: create at least 1 pile type.")
        if not self._piles:
            raise ModelError("Invalid model: create at least 1 pile.")

    def document_text(self, metadata=None):
        """The text that generate_input_file uploads, as the stream it hands to the client."""
        self._validate()
        return io.BytesIO(json.dumps(self._generate_input(metadata)).encode())

    def _create_material(self, name, material):
        _text("name", name)
        if name in self._materials:
            raise ModelError(f"Material with name '{name}' already exists")
        if len(name) > 25:
            raise ModelError("Name of material can be max. 25 characters long")
        self._materials[name] = material

    def _create_default_materials(self):
        for name, soil, dry, wet, phi, cohesion, cu, cc, ca, e0, color in (
                self._default_materials):
            self._create_material(name, _Material(soil, dry, wet, phi=phi, cohesion=cohesion,
                                                  e0=e0, cu=cu, cc=cc, ca=ca, color=color))

    def _create_profile(self, name, profile):
        _text("name", name)
        if len(self._profiles) >= 350:
            raise ModelError(f"Maximum number of profiles is 350 (currently: "
                             f"{len(self._profiles)})")
        if name in self._profiles:
            raise ModelError(f"Profile with name '{name}' already exists")
        for i, layer in enumerate(profile.layers, 1):
            if layer._material not in self._materials:
                raise ModelError(f"Material with name '{layer._material}' does not exist "
                                 f"(layer {i}).")
        self._profiles[name] = profile

    def _create_pile_type(self, name, pile_type):
        _text("name", name)
        if name in self._pile_types:
            raise ModelError(f"Pile type with name '{name}' already exists")
        self._pile_types[name] = pile_type

    def _create_pile(self, name, pile):
        _text("name", name)
        if name in self._piles:
            raise ModelError(f"Pile with name '{name}' already exists")
        if len(name) > 10:
            raise ModelError("Name of pile can be max. 10 characters long")
        if len(self._piles) >= 200:
            raise ModelError("Maximum number of piles reached (200)")
        self._piles[name] = pile

    def _serialize(self):
        r = self._reduction_cone_resistance
        return {"construction_sequence": self._construction_sequence.value,
                "calculation_options": self._calculation_options._serialize(),
                "excavation_level": self._excavation_level,
                "cone_resistance_reduction_type": self._cone_resistance_reduction_type.value,
                "reduction_cone_resistance": 0 if r is None else r,
                "soil_names": sorted(self._materials), "soils": self._serialize_materials(),
                "profiles": self._serialize_profiles(),
                "pile_types": self._serialize_pile_types(), "piles": self._serialize_piles()}

    @staticmethod
    def _cpt_from_gef_data(gef_data, manual_ground_level=None, *, cpt_rule=br.CPTRule.NEN,
                           min_layer_thickness=0.1):
        min_layer_thickness = float(min_layer_thickness)
        fs = getattr(gef_data, "fs", [])
        rf = getattr(gef_data, "Rf", [])
        rows = []
        for i, (level, qc) in enumerate(zip(gef_data.elevation, gef_data.qc)):
            row = [level / 1000, qc]
            if fs:
                row.append(fs[i])
            if rf:
                ratio = rf[i]
                row += [987000000.0, None if ratio is None else ratio * 100]
            if None not in row:
                rows.append(row)
        if manual_ground_level is not None:
            ground_level = manual_ground_level
        else:
            level = gef_data.ground_level_wrt_reference
            if not isinstance(level, (int, float)):
                raise ModelError("Could not read ground level from cpt. Please provide a manual "
                                 "ground level.")
            ground_level = level / 1000
        meta = {}
        for attr, key in (("project_name", "project_name"), ("project_id", "project_id"),
                          ("client", "client_name")):
            v = getattr(gef_data, attr, None)
            if v:
                meta[key] = v
        xy = getattr(gef_data, "x_y_coordinates", None)
        if xy:
            meta["x"], meta["y"] = xy[0], xy[1]
        depth = getattr(gef_data, "excavation_depth", None)
        if depth:
            meta["excavation_depth"] = depth
        version = getattr(gef_data, "gef_version_number", None)
        if version:
            meta["gef_version"] = version
        date = getattr(gef_data, "gef_file_date", None)
        if date:
            try:
                meta["file_date"] = datetime.datetime.strptime(date, "%Y-%m-%d")
            except ValueError:
                pass
        return gef_data.name, _CPT(rows, ground_level, cpt_rule, min_layer_thickness,
                                   imported=True, **meta)

    def _serialize_materials(self):
        return {name: m.serialize() for name, m in self._materials.items()}

    def _serialize_profiles(self):
        return [p.serialize(name) for name, p in self._profiles.items()]

    def _serialize_pile_types(self):
        return [t.serialize(name) for name, t in self._pile_types.items()]

    def _serialize_piles(self):
        return [p.serialize(name) for name, p in self._piles.items()]


class BearingPilesModel(_Model):
    def create_material(self, name, soil_type, gamma_unsat, gamma_sat, friction_angle,
                        diameter_d50=0.2, color=None):
        gamma_unsat, gamma_sat = float(gamma_unsat), float(gamma_sat)
        friction_angle, diameter_d50 = float(friction_angle), float(diameter_d50)
        self._create_material(name, _Material(soil_type, gamma_unsat, gamma_sat, color,
                                              phi=friction_angle, diameter_d50=diameter_d50))

    def create_profile(self, name, layers, x, y, measurements, phreatic_level, pile_tip_level,
                       overconsolidation_ratio, top_positive_skin_friction,
                       bottom_negative_skin_friction, expected_ground_level_settlement, *,
                       cpt_rule=br.CPTRule.NEN, min_layer_thickness=0.1):
        x, y, phreatic_level, pile_tip_level = float(x), float(y), float(phreatic_level), float(
            pile_tip_level)
        overconsolidation_ratio = float(overconsolidation_ratio)
        top_positive_skin_friction = float(top_positive_skin_friction)
        bottom_negative_skin_friction = float(bottom_negative_skin_friction)
        expected_ground_level_settlement = float(expected_ground_level_settlement)
        min_layer_thickness = float(min_layer_thickness)
        _text("name", name)
        ground = measurements[0][0]
        rows = [list(row) for row in measurements]
        cpt = _CPT(rows, ground, cpt_rule, min_layer_thickness, imported=False)
        profile = _Profile(cpt, layers, x, y, phreatic_level, pile_tip_level=pile_tip_level,
                           overconsolidation_ratio=overconsolidation_ratio,
                           top_positive_skin_friction=top_positive_skin_friction,
                           bottom_negative_skin_friction=bottom_negative_skin_friction,
                           expected_ground_level_settlement=expected_ground_level_settlement)
        self._create_profile(name, profile)

    def _create_pile_type(self, name, pile_type):
        if (self._calculation_options._main_calculation_type
                == br._MainCalculationType.VERIFICATION and len(self._pile_types) >= 1):
            raise ModelError("Cannot create more than 1 pile type in combination with "
                             "calculation of type 'Verification'")
        super()._create_pile_type(name, pile_type)

    def create_pile_type(self, name, shape, pile_type, slip_layer, type_sand_gravel=None,
                         type_clay_loam_peat=None, type_p=None, load_settlement_curve=None,
                         material=None, factor_sand_gravel=None, factor_clay_loam_peat=None,
                         factor_pile_class=None, e_modulus=None, slip_layer_adhesion=None, *,
                         use_pre_2016=False, as_prefab=False, qciii_reduction=None,
                         overrule_tip_section_factor=None, overrule_tip_shape_factor=None):
        _text("name", name)
        config = _BearingPileTypeConfig(
            pile_type, slip_layer, type_sand_gravel, type_clay_loam_peat, type_p,
            load_settlement_curve, material, factor_sand_gravel, factor_clay_loam_peat,
            factor_pile_class, e_modulus, slip_layer_adhesion, use_pre_2016, as_prefab,
            qciii_reduction, overrule_tip_section_factor, overrule_tip_shape_factor)
        self._create_pile_type(name, _PileType(shape, config))

    def create_pile(self, name, x, y, pile_head_level, surcharge, limit_state_str_geo,
                    serviceability_limit_state):
        pile = _Pile(float(x), float(y), pile_head_level=float(pile_head_level),
                     surcharge=float(surcharge), limit_state_str_geo=float(limit_state_str_geo),
                     serviceability_limit_state=float(serviceability_limit_state))
        self._create_pile(name, pile)

    @property
    def _default_materials(self):
        return [(*row, Color.from_hollant(code)) for row, code in _DEFAULT_ROWS]

    def _serialize(self):
        return {"model_type": 0, **super()._serialize()}


class TensionPilesModel(_Model):
    def create_material(self, name, soil_type, gamma_unsat, gamma_sat, friction_angle,
                        diameter_d50=0.2, max_cone_resist_type=br.MaxConeResistType.STANDARD,
                        max_cone_resist=0.0, apply_tension=True, min_void_ratio=0.4,
                        max_void_ratio=0.8, color=None):
        gamma_unsat, gamma_sat = float(gamma_unsat), float(gamma_sat)
        friction_angle, diameter_d50 = float(friction_angle), float(diameter_d50)
        max_cone_resist = float(max_cone_resist)
        min_void_ratio, max_void_ratio = float(min_void_ratio), float(max_void_ratio)
        _text("name", name)
        self._create_material(name, _Material(
            soil_type, gamma_unsat, gamma_sat, color, phi=friction_angle,
            diameter_d50=diameter_d50, max_cone_resist_type=max_cone_resist_type,
            max_cone_resist=max_cone_resist, min_void_ratio=min_void_ratio,
            max_void_ratio=max_void_ratio, use_tension=apply_tension))

    def create_profile(self, name, layers, x, y, measurements, phreatic_level, pile_tip_level,
                       top_tension_zone, *, cpt_rule=br.CPTRule.NEN, min_layer_thickness=0.1):
        x, y, phreatic_level, pile_tip_level = float(x), float(y), float(phreatic_level), float(
            pile_tip_level)
        top_tension_zone, min_layer_thickness = float(top_tension_zone), float(
            min_layer_thickness)
        _text("name", name)
        ground = measurements[0][0]
        rows = [list(row) for row in measurements]
        cpt = _CPT(rows, ground, cpt_rule, min_layer_thickness, imported=False)
        profile = _Profile(cpt, layers, x, y, phreatic_level, pile_tip_level=pile_tip_level,
                           top_tension_zone=top_tension_zone)
        self._create_profile(name, profile)

    def create_pile_type(self, name, shape, type_sand_gravel, type_clay_loam_peat, material,
                         factor_sand_gravel=None, factor_clay_loam_peat=None,
                         unit_weight_material=None):
        _text("name", name)
        config = _TensionPileTypeConfig(type_sand_gravel, type_clay_loam_peat, material,
                                        factor_sand_gravel, factor_clay_loam_peat,
                                        unit_weight_material)
        self._create_pile_type(name, _PileType(shape, config))

    def create_pile(self, name, x, y, pile_head_level, load_max_min=None):
        pile = _Pile(float(x), float(y), pile_head_level=float(pile_head_level),
                     load_max_min=load_max_min)
        self._create_pile(name, pile)

    @property
    def _default_materials(self):
        return [(*row, Color.from_hollant(code)) for row, code in _DEFAULT_TENSION_ROWS]

    def _serialize(self):
        return {"model_type": 1, **super()._serialize()}


# --- The cases: how each side builds one object, and what serialises it ----------------------

ROWS = [[-0.1 * i, 1.0 + i % 7] for i in range(30)]
WHEN = datetime.datetime(2024, 3, 5)


MEASURED = [(-0.01 * i, 1.0 + i % 11) for i in range(300)]
GEF = GEFData({"name": "CPT-1", "elevation": [-10 * i for i in range(5000)],
               "qc": [1.0 + i % 13 * 0.25 for i in range(5000)],
               "fs": [0.01 + i % 7 * 0.001 for i in range(5000)],
               "Rf": [0.005 + i % 5 * 0.001 for i in range(5000)],
               "ground_level_wrt_reference": 1250, "project_name": "P", "client": "C",
               "x_y_coordinates": (10.0, 20.0), "gef_file_date": "2021-03-12"})


def profiled(ns):
    """A model without default materials, one material, and a profile of 300 measured rows."""
    m = ns.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL,
                             ns.BearingPilesCalculationOptions(C.COMPLETE_CALCULATION, True, 120,
                                                               cpt_test_level=-1.0),
                             -2, create_default_materials=False)
    m.create_material("Sand", br.SoilType.SAND, 18, 20, 30)
    m.create_profile("P", [ns.ProfileLayer(0, "Sand")], 0, 0, MEASURED, -1, -10, 1, 0, -3, 0.1)
    return m


def cases(ns):
    """(title, make, serialise[, fewer]) per record class, for the module `ns` (the kit or the
    twins); `fewer` divides the count for the costlier objects."""
    cpt = ns._CPT(ROWS, 1.5, imported=True, file_date=WHEN)
    layers = [ns.ProfileLayer(-i, "Sand") for i in range(30)]
    config = ns._BearingPileTypeConfig(P.BORED_DRILLING, S.NONE, type_p=P.USER_DEFINED,
                                       factor_pile_class=1.2, material=M.CONCRETE)
    shape = ns.RoundPile(0.4)
    options = ns.BearingPilesCalculationOptions(C.COMPLETE_CALCULATION, True, 120,
                                                cpt_test_level=-1.0)
    tension_options = ns.TensionPilesCalculationOptions(
        C.INDICATION_BEARING_CAPACITY, False, 10, trajectory_begin_end_interval=(0, -20, -0.5))
    return [
        ("Metadata", lambda i: ns.Metadata("f", "c", "t1", "t2", project_id="p"),
         lambda o: o._serialize()),
        ("BearingPilesCalculationOptions",
         lambda i: ns.BearingPilesCalculationOptions(C.COMPLETE_CALCULATION, True, 120,
                                                     cpt_test_level=-1.0),
         lambda o: o._serialize()),
        ("TensionPilesCalculationOptions",
         lambda i: ns.TensionPilesCalculationOptions(
             C.INDICATION_BEARING_CAPACITY, False, 10, trajectory_begin_end_interval=(0, -20, -0.5)),
         lambda o: o._serialize()),
        ("_Material", lambda i: ns._Material(br.SoilType.SAND, 18, 20, phi=30),
         lambda o: o.serialize()),
        ("_CPT", lambda i: ns._CPT(ROWS, 1.5, imported=True, file_date=WHEN),
         lambda o: o.serialize()),
        ("ProfileLayer", lambda i: ns.ProfileLayer(-i, "Sand", 1), lambda o: o._serialize()),
        ("_Profile", lambda i: ns._Profile(cpt, layers, 1, 2, -1, pile_tip_level=-10),
         lambda o: o.serialize("P")),
        ("RectPile", lambda i: ns.RectPile(0.3, 0.4), lambda o: o._serialize()),
        ("RectEnlPile", lambda i: ns.RectEnlPile(1, 2, 0.5, 0.5, 1.5), lambda o: o._serialize()),
        ("SectionPile", lambda i: ns.SectionPile(0.2, 0.3), lambda o: o._serialize()),
        ("UserPile", lambda i: ns.UserPile(1.2, 0.1), lambda o: o._serialize()),
        ("RoundPile", lambda i: ns.RoundPile(0.4), lambda o: o._serialize()),
        ("TaperPile", lambda i: ns.TaperPile(0.3, 0.01), lambda o: o._serialize()),
        ("HollowPile", lambda i: ns.HollowPile(0.5, 20), lambda o: o._serialize()),
        ("HollowOpenPile", lambda i: ns.HollowOpenPile(0.5, 20), lambda o: o._serialize()),
        ("LostTipPile", lambda i: ns.LostTipPile(0.6, 0.4), lambda o: o._serialize()),
        ("RoundEnlPile", lambda i: ns.RoundEnlPile(0.6, 0.4, 0.5), lambda o: o._serialize()),
        ("DrivenBasePile", lambda i: ns.DrivenBasePile(0.6, 0.4, 0.5), lambda o: o._serialize()),
        ("HShapedPile", lambda i: ns.HShapedPile(0.3, 0.3, 12, 20), lambda o: o._serialize()),
        ("_BearingPileTypeConfig",
         lambda i: ns._BearingPileTypeConfig(P.BORED_DRILLING, S.NONE, type_p=P.USER_DEFINED,
                                             factor_pile_class=1.2, material=M.CONCRETE),
         lambda o: o.serialize()),
        ("_TensionPileTypeConfig",
         lambda i: ns._TensionPileTypeConfig(P.USER_DEFINED_VIBRATING, Clay.USER_DEFINED,
                                             M.USER_DEFINED, 1.5, 2, 20),
         lambda o: o.serialize()),
        ("_PileType", lambda i: ns._PileType(shape, config), lambda o: o.serialize("PT")),
        ("_Pile", lambda i: ns._Pile(i, 2, pile_head_level=-1, limit_state_str_geo=100),
         lambda o: o.serialize("P")),
        ("BearingPilesModel (56 default materials)",
         lambda i: ns.BearingPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL, options,
                                        -2),
         lambda o: o._generate_input(), 50),
        ("BearingPilesModel.create_profile (CPT row copy)", lambda i: profiled(ns),
         lambda o: o._generate_input(), 20),
        ("TensionPilesModel (56 default materials)",
         lambda i: ns.TensionPilesModel(br.ConstructionSequence.CPT_EXCAVATION_INSTALL,
                                        tension_options, -2),
         lambda o: o._generate_input(), 50),
        ("_Model._cpt_from_gef_data (5,000 GEF rows with fs and Rf)",
         lambda i: ns._Model._cpt_from_gef_data(GEF)[1], lambda o: o.serialize(), 1000),
    ]


# The large document: default materials and 20 own ones, 350 profiles of 30 layers and 300 CPT
# rows, 100 pile types over every shape that the model allows, 200 piles.
LARGE_ROWS = [(-0.05 * i, 1.0 + i % 17 * 0.37) for i in range(300)]


def large_shapes(ns, tension):
    """(shape, the pile type it allows) for every shape class of the model kind."""
    return [(ns.RectPile(0.3, 0.4), P.PREFAB_CONCRETE),
            (ns.RectEnlPile(1, 2, 0.5, 0.5, 1.5), P.PREFAB_CONCRETE),
            (ns.UserPile(1.2, 0.1), P.STEEL) if tension else (ns.SectionPile(0.2, 0.3), P.STEEL),
            (ns.RoundPile(0.4), P.BORED_DRILLING), (ns.TaperPile(0.3, 0.01), P.TAPERED_TIMBER),
            (ns.HollowPile(0.5, 20), P.CLOSED_STEEL), (ns.HollowOpenPile(0.5, 20), P.OPEN_STEEL),
            (ns.LostTipPile(0.6, 0.4), P.SCREW_LOST_TIP),
            (ns.RoundEnlPile(0.6, 0.4, 0.5), P.PREFAB_CONCRETE),
            (ns.DrivenBasePile(0.6, 0.4, 0.5), P.DRIVEN_TUBE_BACK_DRIVING),
            (ns.HShapedPile(0.3, 0.3, 12, 20), P.STEEL)]


def large(ns, tension=False):
    """The large model of either kind, built through the public creation methods."""
    sequence = br.ConstructionSequence.CPT_EXCAVATION_INSTALL
    if tension:
        options = ns.TensionPilesCalculationOptions(
            C.INDICATION_BEARING_CAPACITY, False, 10, trajectory_begin_end_interval=(0, -20, -0.5))
        m = ns.TensionPilesModel(sequence, options, -2, 1.5)
    else:
        options = ns.BearingPilesCalculationOptions(
            C.INDICATION_BEARING_CAPACITY, True, 120, trajectory_begin_end_interval=(0, -20, -0.5))
        m = ns.BearingPilesModel(sequence, options, -2, 1.5)
    names = [f"Own soil {i}" for i in range(20)]
    for i, name in enumerate(names):
        m.create_material(name, (br.SoilType.SAND, br.SoilType.CLAY)[i % 2], 17 + i * 0.1, 19.5,
                          30 - i * 0.25)
    names += list(m._materials)[:10]
    for p in range(350):
        layers = [ns.ProfileLayer(-0.7 * k, names[(p + k) % len(names)]) for k in range(30)]
        if tension:
            m.create_profile(f"Profile {p}", layers, p * 10.0, p * 5.5, LARGE_ROWS, -1, -10, -4)
        else:
            m.create_profile(f"Profile {p}", layers, p * 10.0, p * 5.5, LARGE_ROWS, -1, -10, 1, 0,
                             -3, 0.1)
    shapes = large_shapes(ns, tension)
    for t in range(100):
        shape, pile_type = shapes[t % len(shapes)]
        if tension:
            m.create_pile_type(f"Type {t}", shape, pile_type, Clay.ACCORDING_TO_STANDARD,
                               M.CONCRETE)
        else:
            m.create_pile_type(f"Type {t}", shape, pile_type, S.NONE)
    for i in range(200):
        if tension:
            m.create_pile(f"Pile {i}", i * 1.5, i * 0.5, -3, (10.0 + i, -5.0))
        else:
            m.create_pile(f"Pile {i}", i * 1.5, i * 0.5, 0, 0, 100 + i, 80)
    return m


class _Uploaded(Exception):
    """Ends the kit's generate_input_file where it hands its text to the platform client."""


class _CapturingAPI:
    def _upload_temporary_file(self, stream):
        raise _Uploaded(stream)


def kit_document_text(model, metadata=None):
    """The stream of text that the kit's generate_input_file uploads (validation, the document,
    the shared JSON writer, the bytes), taken from a stand-in for the platform client."""
    try:
        model.generate_input_file(metadata)
    except _Uploaded as uploaded:
        return uploaded.args[0]
    raise AssertionError("nothing uploaded")


def compare(title, kit_run, reference_run, repeat):
    """Times both sides, their runs alternating so that a change of the machine's load or memory
    state between runs falls on both, and prints the best times and the speed-up."""
    t_kit, t_ref = in_turns(without_gc(kit_run), without_gc(reference_run), repeat)
    print(f"{title:48s} kit {t_kit * 1e3:8.1f} ms   reference {t_ref * 1e3:8.1f} ms   "
          f"speed-up {t_ref / t_kit:5.2f}x")
    return t_ref / t_kit


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    twins = sys.modules[__name__]
    slower = []
    for (title, kit_make, kit_wire, *fewer), (_, ref_make, ref_wire, *_) in zip(
            cases(br), cases(twins)):
        n = max(1, args.count // (fewer[0] if fewer else 1))
        kit_objects = [kit_make(i) for i in range(n)]
        ref_objects = [ref_make(i) for i in range(n)]
        assert [kit_wire(o) for o in kit_objects[:50]] == [
            ref_wire(o) for o in ref_objects[:50]], title
        made = compare(f"{title}: construction", lambda: [kit_make(i) for i in range(n)],
                       lambda: [ref_make(i) for i in range(n)], args.repeat)
        wired = compare(f"{title}: serialisation", lambda: [kit_wire(o) for o in kit_objects],
                        lambda: [ref_wire(o) for o in ref_objects], args.repeat)
        slower += [f"{title} {what}" for what, r in (("construction", made),
                                                     ("serialisation", wired)) if r < 1.0]
    print("slower than the twin:", ", ".join(slower) if slower else "none")
    large_documents(args.repeat)


def large_documents(repeat):
    """The document text of the large bearing and tension models against the twin's
    json.dumps, with the two halves of the work (the document, its text) apart."""
    br.API = _CapturingAPI
    try:
        import tarnel._bindtest_json as writer  # built with the tests only
    except ImportError:
        writer = None
    short = []
    for tension in (False, True):
        kind = "TensionPilesModel" if tension else "BearingPilesModel"
        kit, twin = large(br, tension), large(sys.modules[__name__], tension)
        text = kit_document_text(kit).getvalue()
        assert text == twin.document_text().getvalue(), kind
        print(f"{kind} (large): {len(text) / 1e6:.2f} MB of document text")
        ratio = compare(f"{kind} (large): document text", lambda: kit_document_text(kit),
                        lambda: twin.document_text(), repeat)
        compare(f"  of which the document", lambda: kit._generate_input(),
                lambda: twin._generate_input(), repeat)
        document = kit._generate_input()
        if writer is not None:
            compare(f"  of which the text of the kit's document", lambda: writer.json_dumps(
                document, None), lambda: json.dumps(document), repeat)
        if ratio < 3.0:
            short.append(kind)
    print("large document text under 3x:", ", ".join(short) if short else "none")


if __name__ == "__main__":
    main()
