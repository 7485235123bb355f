// The docstrings of the public initialisers and methods: the meanings, units and limits of
// their parameters (parameters without a documented meaning are left out).
#pragma once

namespace tarnel::brondel::docs {

// Metadata.__init__
inline constexpr const char* metadata_init_doc =
    "\n"
    "        The file metadata of the input file.\n"
    "\n"
    "        :param file_name: file name shown in the header of the input file\n"
    "        :param company: company name shown in the header\n"
    "        :param current_date: the header shows the date\n"
    "        :param current_time: the header shows the time\n"
    "        ";
// BearingPilesCalculationOptions.__init__
inline constexpr const char* bearing_piles_calculation_options_init_doc =
    "\n"
    "        The calculation options of a Bearing Piles (EC7-NL) model.\n"
    "\n"
    "        :param calculation_type: calculation type\n"
    "        :param rigid: True for rigid, False for non-rigid\n"
    "        :param max_allowed_settlement_str_geo: maximum allowed settlement, STR/GEO "
    "[mm]\n"
    "        :param max_allowed_settlement_sls: maximum allowed settlement, SLS [mm]\n"
    "        :param max_allowed_relative_rotation_str_geo: N of a maximum allowed relative "
    "rotation 1 : N, STR/GEO [-]\n"
    "        :param max_allowed_relative_rotation_sls: N of a maximum allowed relative "
    "rotation 1 : N, SLS [-]\n"
    "        :param xi3: ξ3 [-]\n"
    "        :param xi4: ξ4 [-]\n"
    "        :param gamma_b: γb [-]\n"
    "        :param gamma_s: γs [-]\n"
    "        :param gamma_fnk: γf;nk [-]\n"
    "        :param area: area [m²]\n"
    "        :param e_ea_gem: Eea;gem [kN/m2]\n"
    "        :param trajectory_begin_end_interval: begin, end and interval of the "
    "trajectory, each in m\n"
    "        :param net_bearing_capacity: net bearing capacity [kN]\n"
    "        :param cpt_test_level: CPT test level [m]\n"
    "        ";
// TensionPilesCalculationOptions.__init__
inline constexpr const char* tension_piles_calculation_options_init_doc =
    "\n"
    "        The calculation options of a Tension Piles (EC7-NL) model.\n"
    "\n"
    "        :param calculation_type: calculation type: INDICATION_BEARING_CAPACITY, "
    "BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL or PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY\n"
    "        :param rigid: True for rigid, False for non-rigid\n"
    "        :param unit_weight_water: unit weight of water [kN/m3]\n"
    "        :param surcharge: surcharge [kN/m2]\n"
    "        :param xi3: ξ3 [-]\n"
    "        :param xi4: ξ4 [-]\n"
    "        :param gamma_m_var_qc: γm;var;qc [-]\n"
    "        :param gamma_st: γst [-]\n"
    "        :param gamma_gamma: γγ [-]\n"
    "        :param trajectory_begin_end_interval: begin, end and interval of the "
    "trajectory, each in m\n"
    "        :param net_bearing_capacity: net bearing capacity [kN]\n"
    "        ";
// ProfileLayer.__init__
inline constexpr const char* profile_layer_init_doc =
    "\n"
    "        A single layer within a profile.\n"
    "\n"
    "        :param top_level: top level of the layer [m]\n"
    "        :param material: name of a material of the model\n"
    "        :param ad_pore_pressure_at_top: additional pore pressure at the top [kN/m2]; "
    "tension piles model only, ignored by the other model\n"
    "        :param ad_pore_pressure_at_bottom: additional pore pressure at the bottom "
    "[kN/m2]; tension piles model only\n"
    "        :param ocr: overconsolidation ratio [-]; tension piles model only\n"
    "        ";
// RectPile.__init__
inline constexpr const char* rect_pile_init_doc = "\n"
                                                  "        Rectangular pile.\n"
                                                  "\n"
                                                  "        :param width: [m]\n"
                                                  "        :param length: [m]\n"
                                                  "        ";
// RectEnlPile.__init__
inline constexpr const char* rect_enl_pile_init_doc =
    "\n"
    "        Rectangular pile with enlarged base.\n"
    "\n"
    "        :param base_width: [m]\n"
    "        :param base_length: [m]\n"
    "        :param base_height: [m]\n"
    "        :param shaft_width: [m], smaller than base_width\n"
    "        :param shaft_length: [m], smaller than base_length\n"
    "        ";
// UserPile.__init__
inline constexpr const char* user_pile_init_doc = "\n"
                                                  "        User defined pile.\n"
                                                  "\n"
                                                  "        :param circumference: [m]\n"
                                                  "        :param cross_section: [m2]\n"
                                                  "        ";
// RoundPile.__init__
inline constexpr const char* round_pile_init_doc = "\n"
                                                   "        Round pile.\n"
                                                   "\n"
                                                   "        :param diameter: [m]\n"
                                                   "        ";
// TaperPile.__init__
inline constexpr const char* taper_pile_init_doc = "\n"
                                                   "        Round tapered pile.\n"
                                                   "\n"
                                                   "        :param diameter_tip: [m]\n"
                                                   "        :param increase: [m/m']\n"
                                                   "        ";
// HollowPile.__init__
inline constexpr const char* hollow_pile_init_doc =
    "\n"
    "        Round hollow pile with closed base.\n"
    "\n"
    "        :param external_diameter: [m]\n"
    "        :param wall_thickness: [mm], smaller than half of external_diameter\n"
    "        ";
// HollowOpenPile.__init__
inline constexpr const char* hollow_open_pile_init_doc =
    "\n"
    "        Round open-ended hollow pile.\n"
    "\n"
    "        :param external_diameter: [m]\n"
    "        :param wall_thickness: [mm], smaller than half of external_diameter\n"
    "        ";
// LostTipPile.__init__
inline constexpr const char* lost_tip_pile_init_doc =
    "\n"
    "        Round pile with lost tip.\n"
    "\n"
    "        :param base_diameter: [m]\n"
    "        :param pile_diameter: [m], smaller than base_diameter\n"
    "        ";
// RoundEnlPile.__init__
inline constexpr const char* round_enl_pile_init_doc =
    "\n"
    "        Round pile with enlarged base.\n"
    "\n"
    "        :param base_diameter: [m]\n"
    "        :param pile_diameter: [m], smaller than base_diameter\n"
    "        :param base_height: [m]\n"
    "        ";
// HShapedPile.__init__
inline constexpr const char* h_shaped_pile_init_doc =
    "\n"
    "        H-shaped profile.\n"
    "\n"
    "        :param height: [m]\n"
    "        :param width: [m]\n"
    "        :param thickness_web: [mm], smaller than width\n"
    "        :param thickness_flange: [mm], smaller than half of height\n"
    "        ";
// _Model.generate_input_file
inline constexpr const char* model_generate_input_file_doc =
    "\n"
    "        Generate the brondel input file of the model.\n"
    "\n"
    "        :param metadata: metadata written into the input file; None: default metadata\n"
    "        :param as_file: return a File when true, a BytesIO when false\n"
    "        ";
// BearingPilesModel.__init__
inline constexpr const char* bearing_piles_model_init_doc =
    "\n"
    "        A Bearing Piles (EC7-NL) model.\n"
    "\n"
    "        :param construction_sequence: construction sequence\n"
    "        :param calculation_options: calculation options\n"
    "        :param excavation_level: excavation level [m]\n"
    "        :param reduction_cone_resistance: distance from the pile's edge to the "
    "excavation boundary [m] that selects the Begemann reduction of the cone resistance; "
    "None selects the safe reduction of the NEN rules\n"
    "        :param create_default_materials: start the model with the outside program's "
    "default soil materials\n"
    "        ";
// TensionPilesModel.__init__
inline constexpr const char* tension_piles_model_init_doc =
    "\n"
    "        A Tension Piles (EC7-NL) model.\n"
    "\n"
    "        :param construction_sequence: construction sequence\n"
    "        :param calculation_options: calculation options\n"
    "        :param excavation_level: excavation level [m]\n"
    "        :param reduction_cone_resistance: distance from the pile's edge to the "
    "excavation boundary [m] that selects the Begemann reduction of the cone resistance; "
    "None selects the safe reduction of the NEN rules\n"
    "        :param create_default_materials: start the model with the outside program's "
    "default soil materials\n"
    "        ";
// BearingPilesModel.create_material
inline constexpr const char* bearing_piles_model_create_material_doc =
    "\n"
    "        Create a soil material.\n"
    "\n"
    "        :param name: material name: unique in the model, at most 25 characters\n"
    "        :param soil_type: soil type\n"
    "        :param gamma_unsat: unsaturated (dry) unit weight [kN/m³]\n"
    "        :param gamma_sat: saturated (wet) unit weight [kN/m³]\n"
    "        :param friction_angle: friction angle φ [degree]\n"
    "        :param diameter_d50: median grain size d50 [mm]\n"
    "        :param color: display colour in the outside program; None gives white\n"
    "        ";
// TensionPilesModel.create_material
inline constexpr const char* tension_piles_model_create_material_doc =
    "\n"
    "        Create a soil material.\n"
    "\n"
    "        :param name: material name: unique in the model, at most 25 characters\n"
    "        :param soil_type: soil type\n"
    "        :param gamma_unsat: unsaturated (dry) unit weight [kN/m³]\n"
    "        :param gamma_sat: saturated (wet) unit weight [kN/m³]\n"
    "        :param friction_angle: friction angle φ [degree]\n"
    "        :param diameter_d50: median grain size d50 [mm]\n"
    "        :param max_cone_resist_type: how the maximum cone resistance is set\n"
    "        :param max_cone_resist: maximum cone resistance [MPa]\n"
    "        :param apply_tension: whether tension applies to the material\n"
    "        :param min_void_ratio: minimum void ratio [-]\n"
    "        :param max_void_ratio: maximum void ratio [-]\n"
    "        :param color: display colour in the outside program; None gives white\n"
    "        ";
// BearingPilesModel.create_profile
inline constexpr const char* bearing_piles_model_create_profile_doc =
    "\n"
    "        Create a profile from measurements given by hand; the model holds at most 350 "
    "profiles.\n"
    "\n"
    "        :param name: profile name, unique in the model\n"
    "        :param layers: the profile's layers, at most 100; each layer's material must "
    "exist in the model\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param measurements: CPT rows (level [m], qc [MPa]), at most 5000\n"
    "        :param phreatic_level: phreatic level [m]\n"
    "        :param pile_tip_level: pile tip level [m]\n"
    "        :param overconsolidation_ratio: overconsolidation ratio of the bearing zone "
    "[-]\n"
    "        :param top_positive_skin_friction: top of positive skin friction [m]\n"
    "        :param bottom_negative_skin_friction: bottom of negative skin friction [m]\n"
    "        :param expected_ground_level_settlement: settlement of the ground level that is "
    "expected [m]\n"
    "        :param cpt_rule: rule for interpreting the CPT\n"
    "        :param min_layer_thickness: minimum layer thickness [m]\n"
    "        ";
// TensionPilesModel.create_profile
inline constexpr const char* tension_piles_model_create_profile_doc =
    "\n"
    "        Create a profile from measurements given by hand; the model holds at most 350 "
    "profiles.\n"
    "\n"
    "        :param name: profile name, unique in the model\n"
    "        :param layers: the profile's layers, at most 100; each layer's material must "
    "exist in the model\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param measurements: CPT rows (level [m], qc [MPa]), at most 5000\n"
    "        :param phreatic_level: phreatic level [m]\n"
    "        :param pile_tip_level: pile tip level [m]\n"
    "        :param top_tension_zone: top of the tension zone [m]\n"
    "        :param cpt_rule: rule for interpreting the CPT\n"
    "        :param min_layer_thickness: minimum layer thickness [m]\n"
    "        ";
// BearingPilesModel.import_profile
inline constexpr const char* bearing_piles_model_import_profile_doc =
    "\n"
    "        Create a profile from a parsed CPT file; the model holds at most 350 profiles.\n"
    "\n"
    "        :param cpt: the parsed CPT file\n"
    "        :param layers: the profile's layers, at most 100; each layer's material must "
    "exist in the model\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param phreatic_level: phreatic level [m]\n"
    "        :param pile_tip_level: pile tip level [m]\n"
    "        :param overconsolidation_ratio: overconsolidation ratio of the bearing zone "
    "[-]\n"
    "        :param top_positive_skin_friction: top of positive skin friction [m]\n"
    "        :param bottom_negative_skin_friction: bottom of negative skin friction [m]\n"
    "        :param expected_ground_level_settlement: settlement of the ground level that is "
    "expected [m]\n"
    "        :param name: profile name, unique in the model; when it is None or empty the "
    "CPT file's name is used\n"
    "        :param manual_ground_level: overrides the ground level of the CPT file [m]; "
    "needed when the file gives none\n"
    "        :param cpt_rule: rule for interpreting the CPT\n"
    "        :param min_layer_thickness: minimum layer thickness [m]\n"
    "        ";
// TensionPilesModel.import_profile
inline constexpr const char* tension_piles_model_import_profile_doc =
    "\n"
    "        Create a profile from a parsed CPT file; the model holds at most 350 profiles.\n"
    "\n"
    "        :param cpt: the parsed CPT file\n"
    "        :param layers: the profile's layers, at most 100; each layer's material must "
    "exist in the model\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param phreatic_level: phreatic level [m]\n"
    "        :param pile_tip_level: pile tip level [m]\n"
    "        :param top_tension_zone: top of the tension zone [m]\n"
    "        :param name: profile name, unique in the model; when it is None or empty the "
    "CPT file's name is used\n"
    "        :param manual_ground_level: overrides the ground level of the CPT file [m]; "
    "needed when the file gives none\n"
    "        :param cpt_rule: rule for interpreting the CPT\n"
    "        :param min_layer_thickness: minimum layer thickness [m]\n"
    "        ";
// BearingPilesModel.create_pile_type
inline constexpr const char* bearing_piles_model_create_pile_type_doc =
    "\n"
    "        Create a pile type; with a calculation of the main type verification the model "
    "holds at most one pile type.\n"
    "\n"
    "        :param name: pile type name, unique in the model\n"
    "        :param shape: a shape instance of RectPile, RectEnlPile, SectionPile, "
    "RoundPile, TaperPile, HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, "
    "DrivenBasePile or HShapedPile (not UserPile)\n"
    "        :param pile_type: one of the shape's allowed pile types, or "
    "USER_DEFINED_VIBRATING or USER_DEFINED_LOW_VIBRATING, which two need type_sand_gravel, "
    "type_clay_loam_peat, type_p, load_settlement_curve and material\n"
    "        :param slip_layer: the slip layer\n"
    "        :param type_sand_gravel: pile type for α_s sand/gravel; neither "
    "USER_DEFINED_VIBRATING nor USER_DEFINED_LOW_VIBRATING\n"
    "        :param type_clay_loam_peat: α_s clay/loam/peat: standard or user-defined\n"
    "        :param type_p: pile type for α_p; neither USER_DEFINED_VIBRATING nor "
    "USER_DEFINED_LOW_VIBRATING\n"
    "        :param load_settlement_curve: the curve of load against settlement\n"
    "        :param material: pile material\n"
    "        :param factor_sand_gravel: α_s [-], 0 to 9; needed when type_sand_gravel is "
    "USER_DEFINED\n"
    "        :param factor_clay_loam_peat: α_s [-], 0 to 9; needed when type_clay_loam_peat "
    "is user-defined\n"
    "        :param factor_pile_class: α_p [-], 0 to 9; needed when type_p is USER_DEFINED\n"
    "        :param e_modulus: Young's modulus [kN/m2]; needed when material is "
    "user-defined\n"
    "        :param slip_layer_adhesion: representative cohesion [kN/m2]; needed when "
    "slip_layer is user-defined\n"
    "        :param use_pre_2016: flag\n"
    "        :param as_prefab: flag\n"
    "        :param qciii_reduction: a reduction in per cent [%]\n"
    "        :param overrule_tip_section_factor: pile tip cross-section factor s [-], 0 to "
    "10\n"
    "        :param overrule_tip_shape_factor: pile tip shape factor β [-], 0 to 10\n"
    "        ";
// TensionPilesModel.create_pile_type
inline constexpr const char* tension_piles_model_create_pile_type_doc =
    "\n"
    "        Create a pile type.\n"
    "\n"
    "        :param name: pile type name, unique in the model\n"
    "        :param shape: a shape instance of RectPile, RectEnlPile, UserPile, RoundPile, "
    "TaperPile, HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, DrivenBasePile or "
    "HShapedPile (not SectionPile)\n"
    "        :param type_sand_gravel: pile type for α_t sand/gravel: one of the shape's "
    "allowed pile types, or USER_DEFINED_VIBRATING or USER_DEFINED_LOW_VIBRATING\n"
    "        :param type_clay_loam_peat: α_t clay/loam/peat\n"
    "        :param material: pile material\n"
    "        :param factor_sand_gravel: α_t [-], 0 to 9; needed when type_sand_gravel is "
    "USER_DEFINED_VIBRATING, USER_DEFINED_LOW_VIBRATING or USER_DEFINED\n"
    "        :param factor_clay_loam_peat: α_t [-], 0 to 9; needed when type_clay_loam_peat "
    "is user-defined\n"
    "        :param unit_weight_material: unit weight of the pile material [kN/m3]; needed "
    "when material is user-defined\n"
    "        ";
// BearingPilesModel.create_pile
inline constexpr const char* bearing_piles_model_create_pile_doc =
    "\n"
    "        Create a pile.\n"
    "\n"
    "        :param name: pile name: unique in the model, at most 10 characters; a model "
    "holds at most 200 piles\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param pile_head_level: level of the pile head [m R.L.]\n"
    "        :param surcharge: surcharge [kN/m2]\n"
    "        :param limit_state_str_geo: load at the STR/GEO limit state [kN]\n"
    "        :param serviceability_limit_state: load at the serviceability limit state [kN]\n"
    "        ";
// TensionPilesModel.create_pile
inline constexpr const char* tension_piles_model_create_pile_doc =
    "\n"
    "        Create a pile.\n"
    "\n"
    "        :param name: pile name: unique in the model, at most 10 characters; a model "
    "holds at most 200 piles\n"
    "        :param x: x coordinate [m]\n"
    "        :param y: y coordinate [m]\n"
    "        :param pile_head_level: level of the pile head [m R.L.]\n"
    "        :param load_max_min: (maximum load [kN], minimum load [kN]); None: no "
    "alternating load\n"
    "        ";
} // namespace tarnel::brondel::docs
