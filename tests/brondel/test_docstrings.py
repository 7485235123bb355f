"""The docstrings of the public initialisers and methods: each gives the meanings, units and
limits of its parameters in the order of the signature, leaving out the parameters without a
documented meaning. The private classes, the properties and the private methods carry none, nor
does a class (but SectionPile and DrivenBasePile, whose one-line descriptions name their
shapes)."""

import inspect

import pytest

import tarnel.external.brondel as br

# (class, method) -> (summary, [(parameter, documented meaning)]); parameters without a
# documented meaning are left out.
CREATE_MATERIAL_B = [
    ("name", "material name: unique in the model, at most 25 characters"),
    ("soil_type", "soil type"),
    ("gamma_unsat", "unsaturated (dry) unit weight [kN/m³]"),
    ("gamma_sat", "saturated (wet) unit weight [kN/m³]"),
    ("friction_angle", "friction angle φ [degree]"),
    ("diameter_d50", "median grain size d50 [mm]"),
]
COLOR = ("color", "display colour in the outside program; None gives white")
CREATE_MATERIAL_T = CREATE_MATERIAL_B + [
    ("max_cone_resist_type", "how the maximum cone resistance is set"),
    ("max_cone_resist", "maximum cone resistance [MPa]"),
    ("apply_tension", "whether tension applies to the material"),
    ("min_void_ratio", "minimum void ratio [-]"),
    ("max_void_ratio", "maximum void ratio [-]"),
    COLOR,
]
CREATE_MATERIAL_B = CREATE_MATERIAL_B + [COLOR]
PROFILE_HEAD = [
    ("name", "profile name, unique in the model"),
    ("layers", "the profile's layers, at most 100; each layer's material must exist in the model"),
    ("x", "x coordinate [m]"),
    ("y", "y coordinate [m]"),
    ("measurements", "CPT rows (level [m], qc [MPa]), at most 5000"),
    ("phreatic_level", "phreatic level [m]"),
    ("pile_tip_level", "pile tip level [m]"),
]
BEARING_ZONE = [
    ("overconsolidation_ratio", "overconsolidation ratio of the bearing zone [-]"),
    ("top_positive_skin_friction", "top of positive skin friction [m]"),
    ("bottom_negative_skin_friction", "bottom of negative skin friction [m]"),
    ("expected_ground_level_settlement", "settlement of the ground level that is expected [m]"),
]
TENSION_ZONE = [("top_tension_zone", "top of the tension zone [m]")]
PROFILE_TAIL = [
    ("cpt_rule", "rule for interpreting the CPT"),
    ("min_layer_thickness", "minimum layer thickness [m]"),
]
IMPORT_HEAD = [
    ("cpt", "the parsed CPT file"),
    ("layers", "the profile's layers, at most 100; each layer's material must exist in the model"),
    ("x", "x coordinate [m]"),
    ("y", "y coordinate [m]"),
    ("phreatic_level", "phreatic level [m]"),
    ("pile_tip_level", "pile tip level [m]"),
]
IMPORT_NAME = [
    ("name", "profile name, unique in the model; when it is None or empty the CPT file's name "
             "is used"),
    ("manual_ground_level", "overrides the ground level of the CPT file [m]; needed when the "
                            "file gives none"),
]
PILE_HEAD = [
    ("name", "pile name: unique in the model, at most 10 characters; a model holds at most 200 "
             "piles"),
    ("x", "x coordinate [m]"),
    ("y", "y coordinate [m]"),
    ("pile_head_level", "level of the pile head [m R.L.]"),
]
MODEL_INIT = [
    ("construction_sequence", "construction sequence"),
    ("calculation_options", "calculation options"),
    ("excavation_level", "excavation level [m]"),
    ("reduction_cone_resistance", "distance from the pile's edge to the excavation boundary [m] "
                                  "that selects the Begemann reduction of the cone resistance; "
                                  "None selects the safe reduction of the NEN rules"),
    ("create_default_materials", "start the model with the outside program's default soil "
                                 "materials"),
]
VIBRATING = "neither USER_DEFINED_VIBRATING nor USER_DEFINED_LOW_VIBRATING"
DOCS = {
    ("Metadata", "__init__"): ("The file metadata of the input file.", [
        ("file_name", "file name shown in the header of the input file"),
        ("company", "company name shown in the header"),
        ("current_date", "the header shows the date"),
        ("current_time", "the header shows the time"),
    ]),
    ("BearingPilesCalculationOptions", "__init__"): (
        "The calculation options of a Bearing Piles (EC7-NL) model.", [
            ("calculation_type", "calculation type"),
            ("rigid", "True for rigid, False for non-rigid"),
            ("max_allowed_settlement_str_geo", "maximum allowed settlement, STR/GEO [mm]"),
            ("max_allowed_settlement_sls", "maximum allowed settlement, SLS [mm]"),
            ("max_allowed_relative_rotation_str_geo",
             "N of a maximum allowed relative rotation 1 : N, STR/GEO [-]"),
            ("max_allowed_relative_rotation_sls",
             "N of a maximum allowed relative rotation 1 : N, SLS [-]"),
            ("xi3", "ξ3 [-]"), ("xi4", "ξ4 [-]"), ("gamma_b", "γb [-]"), ("gamma_s", "γs [-]"),
            ("gamma_fnk", "γf;nk [-]"), ("area", "area [m²]"), ("e_ea_gem", "Eea;gem [kN/m2]"),
            ("trajectory_begin_end_interval",
             "begin, end and interval of the trajectory, each in m"),
            ("net_bearing_capacity", "net bearing capacity [kN]"),
            ("cpt_test_level", "CPT test level [m]"),
        ]),
    ("TensionPilesCalculationOptions", "__init__"): (
        "The calculation options of a Tension Piles (EC7-NL) model.", [
            ("calculation_type", "calculation type: INDICATION_BEARING_CAPACITY, "
                                 "BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL or "
                                 "PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY"),
            ("rigid", "True for rigid, False for non-rigid"),
            ("unit_weight_water", "unit weight of water [kN/m3]"),
            ("surcharge", "surcharge [kN/m2]"),
            ("xi3", "ξ3 [-]"), ("xi4", "ξ4 [-]"), ("gamma_m_var_qc", "γm;var;qc [-]"),
            ("gamma_st", "γst [-]"), ("gamma_gamma", "γγ [-]"),
            ("trajectory_begin_end_interval",
             "begin, end and interval of the trajectory, each in m"),
            ("net_bearing_capacity", "net bearing capacity [kN]"),
        ]),
    ("ProfileLayer", "__init__"): ("A single layer within a profile.", [
        ("top_level", "top level of the layer [m]"),
        ("material", "name of a material of the model"),
        ("ad_pore_pressure_at_top",
         "additional pore pressure at the top [kN/m2]; tension piles model only, ignored by the "
         "other model"),
        ("ad_pore_pressure_at_bottom",
         "additional pore pressure at the bottom [kN/m2]; tension piles model only"),
        ("ocr", "overconsolidation ratio [-]; tension piles model only"),
    ]),
    ("RectPile", "__init__"): ("Rectangular pile.", [("width", "[m]"), ("length", "[m]")]),
    ("RectEnlPile", "__init__"): ("Rectangular pile with enlarged base.", [
        ("base_width", "[m]"), ("base_length", "[m]"), ("base_height", "[m]"),
        ("shaft_width", "[m], smaller than base_width"),
        ("shaft_length", "[m], smaller than base_length")]),
    ("UserPile", "__init__"): ("User defined pile.", [
        ("circumference", "[m]"), ("cross_section", "[m2]")]),
    ("RoundPile", "__init__"): ("Round pile.", [("diameter", "[m]")]),
    ("TaperPile", "__init__"): ("Round tapered pile.", [
        ("diameter_tip", "[m]"), ("increase", "[m/m']")]),
    ("HollowPile", "__init__"): ("Round hollow pile with closed base.", [
        ("external_diameter", "[m]"),
        ("wall_thickness", "[mm], smaller than half of external_diameter")]),
    ("HollowOpenPile", "__init__"): ("Round open-ended hollow pile.", [
        ("external_diameter", "[m]"),
        ("wall_thickness", "[mm], smaller than half of external_diameter")]),
    ("LostTipPile", "__init__"): ("Round pile with lost tip.", [
        ("base_diameter", "[m]"), ("pile_diameter", "[m], smaller than base_diameter")]),
    ("RoundEnlPile", "__init__"): ("Round pile with enlarged base.", [
        ("base_diameter", "[m]"), ("pile_diameter", "[m], smaller than base_diameter"),
        ("base_height", "[m]")]),
    ("HShapedPile", "__init__"): ("H-shaped profile.", [
        ("height", "[m]"), ("width", "[m]"), ("thickness_web", "[mm], smaller than width"),
        ("thickness_flange", "[mm], smaller than half of height")]),
    ("_Model", "generate_input_file"): ("Generate the brondel input file of the model.", [
        ("metadata", "metadata written into the input file; None: default metadata"),
        ("as_file", "return a File when true, a BytesIO when false"),
    ]),
    ("BearingPilesModel", "__init__"): ("A Bearing Piles (EC7-NL) model.", MODEL_INIT),
    ("TensionPilesModel", "__init__"): ("A Tension Piles (EC7-NL) model.", MODEL_INIT),
    ("BearingPilesModel", "create_material"): ("Create a soil material.", CREATE_MATERIAL_B),
    ("TensionPilesModel", "create_material"): ("Create a soil material.", CREATE_MATERIAL_T),
    ("BearingPilesModel", "create_profile"): (
        "Create a profile from measurements given by hand; the model holds at most 350 "
        "profiles.", PROFILE_HEAD + BEARING_ZONE + PROFILE_TAIL),
    ("TensionPilesModel", "create_profile"): (
        "Create a profile from measurements given by hand; the model holds at most 350 "
        "profiles.", PROFILE_HEAD + TENSION_ZONE + PROFILE_TAIL),
    ("BearingPilesModel", "import_profile"): (
        "Create a profile from a parsed CPT file; the model holds at most 350 profiles.",
        IMPORT_HEAD + BEARING_ZONE + IMPORT_NAME + PROFILE_TAIL),
    ("TensionPilesModel", "import_profile"): (
        "Create a profile from a parsed CPT file; the model holds at most 350 profiles.",
        IMPORT_HEAD + TENSION_ZONE + IMPORT_NAME + PROFILE_TAIL),
    ("BearingPilesModel", "create_pile_type"): (
        "Create a pile type; with a calculation of the main type verification the model holds "
        "at most one pile type.", [
            ("name", "pile type name, unique in the model"),
            ("shape", "a shape instance of RectPile, RectEnlPile, SectionPile, RoundPile, "
                      "TaperPile, HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, "
                      "DrivenBasePile or HShapedPile (not UserPile)"),
            ("pile_type", "one of the shape's allowed pile types, or USER_DEFINED_VIBRATING or "
                          "USER_DEFINED_LOW_VIBRATING, which two need type_sand_gravel, "
                          "type_clay_loam_peat, type_p, load_settlement_curve and material"),
            ("slip_layer", "the slip layer"),
            ("type_sand_gravel", "pile type for α_s sand/gravel; " + VIBRATING),
            ("type_clay_loam_peat", "α_s clay/loam/peat: standard or user-defined"),
            ("type_p", "pile type for α_p; " + VIBRATING),
            ("load_settlement_curve", "the curve of load against settlement"),
            ("material", "pile material"),
            ("factor_sand_gravel", "α_s [-], 0 to 9; needed when type_sand_gravel is "
                                   "USER_DEFINED"),
            ("factor_clay_loam_peat", "α_s [-], 0 to 9; needed when type_clay_loam_peat is "
                                      "user-defined"),
            ("factor_pile_class", "α_p [-], 0 to 9; needed when type_p is USER_DEFINED"),
            ("e_modulus", "Young's modulus [kN/m2]; needed when material is user-defined"),
            ("slip_layer_adhesion", "representative cohesion [kN/m2]; needed when slip_layer is "
                                    "user-defined"),
            ("use_pre_2016", "flag"),
            ("as_prefab", "flag"),
            ("qciii_reduction", "a reduction in per cent [%]"),
            ("overrule_tip_section_factor", "pile tip cross-section factor s [-], 0 to 10"),
            ("overrule_tip_shape_factor", "pile tip shape factor β [-], 0 to 10"),
        ]),
    ("TensionPilesModel", "create_pile_type"): ("Create a pile type.", [
        ("name", "pile type name, unique in the model"),
        ("shape", "a shape instance of RectPile, RectEnlPile, UserPile, RoundPile, TaperPile, "
                  "HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, DrivenBasePile or "
                  "HShapedPile (not SectionPile)"),
        ("type_sand_gravel", "pile type for α_t sand/gravel: one of the shape's allowed pile "
                             "types, or USER_DEFINED_VIBRATING or USER_DEFINED_LOW_VIBRATING"),
        ("type_clay_loam_peat", "α_t clay/loam/peat"),
        ("material", "pile material"),
        ("factor_sand_gravel", "α_t [-], 0 to 9; needed when type_sand_gravel is "
                               "USER_DEFINED_VIBRATING, USER_DEFINED_LOW_VIBRATING or "
                               "USER_DEFINED"),
        ("factor_clay_loam_peat", "α_t [-], 0 to 9; needed when type_clay_loam_peat is "
                                  "user-defined"),
        ("unit_weight_material", "unit weight of the pile material [kN/m3]; needed when "
                                 "material is user-defined"),
    ]),
    ("BearingPilesModel", "create_pile"): ("Create a pile.", PILE_HEAD + [
        ("surcharge", "surcharge [kN/m2]"),
        ("limit_state_str_geo", "load at the STR/GEO limit state [kN]"),
        ("serviceability_limit_state", "load at the serviceability limit state [kN]"),
    ]),
    ("TensionPilesModel", "create_pile"): ("Create a pile.", PILE_HEAD + [
        ("load_max_min", "(maximum load [kN], minimum load [kN]); None: no alternating load"),
    ]),
}


def text(summary, rows):
    """The docstring as inspect.cleandoc gives it."""
    lines = [summary, ""] + [f":param {name}: {meaning}" for name, meaning in rows]
    return "\n".join(lines)


@pytest.mark.parametrize("owner, method", list(DOCS))
def test_documented(owner, method):
    summary, rows = DOCS[owner, method]
    function = vars(getattr(br, owner))[method]
    assert inspect.cleandoc(function.__doc__) == text(summary, rows)
    assert function.__doc__.startswith("\n        ") and function.__doc__.endswith("\n        ")
    order = list(inspect.signature(function).parameters)
    assert [order.index(name) for name, _ in rows] == sorted(order.index(name) for name, _ in rows)


def test_inherited_initialisers_keep_their_documentation():
    assert br.SectionPile.__init__ is br.RectPile.__init__
    assert br.DrivenBasePile.__init__ is br.RoundEnlPile.__init__
    assert br.SectionPile.__doc__ == "Section"
    assert br.DrivenBasePile.__doc__ == "Round pile with in situ formed base"


def test_nothing_else_is_documented():
    documented = {(owner, method) for owner, method in DOCS}
    for name, cls in vars(br).items():
        if not isinstance(cls, type) or cls.__module__ != br.__name__ or issubclass(cls, br.Enum):
            continue
        if cls is br.BrondelAnalysis or issubclass(cls, br.OutputFileParser):
            continue  # the analysis and the output parsers document themselves
        if name not in ("SectionPile", "DrivenBasePile"):
            assert cls.__doc__ is None, name
        for member, value in vars(cls).items():
            function = value.fget if isinstance(value, property) else getattr(
                value, "__func__", value)
            if member.startswith("__") and member != "__init__" or not callable(function):
                continue
            if (name, member) not in documented:
                assert function.__doc__ is None, (name, member)
