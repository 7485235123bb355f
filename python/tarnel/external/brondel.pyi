from abc import ABCMeta, abstractmethod
from collections.abc import Iterable, Sequence
from datetime import datetime
from enum import Enum
from io import BytesIO, StringIO
from pandas import DataFrame
from re import Pattern
from tarnel.errors import ExecutionError
from typing import Any, ClassVar, Literal, Self, TextIO, overload
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _get_rendal_file_body as _get_rendal_file_body
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.core import File as File
from tarnel.core import Color as Color
from tarnel.quenlo import API as API
from tarnel.errors import ModelError as ModelError
from tarnel.errors import ParsingError as ParsingError
from tarnel.errors import InternalError as InternalError
from tarnel.geo import GEFData as GEFData

_rendal_exception_map: dict[str, tuple[str, type[ExecutionError]]]

class BrondelAnalysis(ExternalProgram):
    """brondel analysis of a .foi input file.

    :param input_file: a .foi input file, as BytesIO or File.

    :raises ExecutionError: when the calculation fails; its message tells more.
    """
    input_file: BytesIO | File
    def __init__(self, input_file: BytesIO | File) -> None: ...
    def _write_job_content(self, w: TextIO) -> None: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    @overload
    def get_output_file(self, extension: str | None = '.fod', *, as_file: Literal[False] = False) -> BytesIO | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.fod', '.fos', '.err' or '.error.log'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str | None = '.fod', *, as_file: Literal[True]) -> File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.fod', '.fos', '.err' or '.error.log'.
        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_output_file(self, extension: str | None = '.fod', *, as_file: bool = False) -> BytesIO | File | None:
        """The output file of the analysis; None when the worker sent none.

        :param extension: '.fod', '.fos', '.err' or '.error.log'.
        :param as_file: return as BytesIO (default) or File.
        """

class SoilType(Enum):
    """Soil type of a soil material."""
    GRAVEL = 0
    SAND = 1
    LOAM = 2
    CLAY = 3
    PEAT = 4

class MaxConeResistType(Enum):
    """How the maximum cone resistance of a soil material is set."""
    STANDARD = 0
    MANUAL = 1

class CPTRule(Enum):
    """Rule for interpreting a CPT; NEN_STRESS is another name of NEN."""
    NEN = 0
    NEN_STRESS = 0
    CUR = 1
    TYPE_3 = 2
    QC_ONLY = 3

class ConstructionSequence(Enum):
    """Order of the CPT, the excavation and the pile installation in a model."""
    CPT_EXCAVATION_INSTALL = 1
    INSTALL_CPT_EXCAVATION = 2
    EXCAVATION_CPT_INSTALL = 3
    EXCAVATION_INSTALL_CPT = 4
    INSTALL_EXCAVATION_CPT = 5
    CPT_INSTALL_EXCAVATION = 6
    EXCAVATION_CPT_BOTH_BEFORE_AND_AFTER_INSTALL = 7

class _MainCalculationType(Enum):
    PRELIMINARY_DESIGN = 0
    VERIFICATION = 1

class CalculationType(Enum):
    """Calculation type of the calculation options."""
    DESIGN_CALCULATION = 0
    COMPLETE_CALCULATION = 1
    INDICATION_BEARING_CAPACITY = 2
    BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL = 3
    PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY = 4

class _ReductionConeResistance(Enum):
    SAFE = 0
    BEGEMANN = 1
    MANUAL = 2

class PileType(Enum):
    """Kind of pile of a pile type; also the type behind its sand/gravel and α_p factors."""
    PREFAB_CONCRETE = 0
    CLOSED_STEEL = 1
    DRIVEN_TUBE_BACK_DRIVING = 2
    DRIVEN_TUBE_BACK_VIBRATION = 3
    TAPERED_TIMBER = 4
    STRAIGHT_TIMBER = 5
    SCREW_LOST_TIP = 6
    SCREW_WITH_GROUT = 7
    PREFAB_WITH_GROUT = 8
    PREFAB_WITHOUT_GROUT = 9
    STEEL = 10
    CONTINUOUS_FLIGHT_AUGER = 11
    BORED_DRILLING = 12
    BORED_SHELLING = 13
    OPEN_STEEL = 14
    MV = 15
    MICRO_DOUBLE_EXTORTED = 16
    MICRO_DOUBLE_NOT_EXTORTED = 17
    MICRO_SINGLE_EXTORTED = 18
    MICRO_SINGLE_NOT_EXTORTED = 19
    MICRO_ANCHOR_BORED = 20
    MICRO_ANCHOR_SCREWED = 21
    MICRO_VIBRATED = 22
    GROUTED_STEEL_PROFILE = 23
    GROUTED_STEEL_PIPE = 24
    USER_DEFINED_VIBRATING = 25
    USER_DEFINED_LOW_VIBRATING = 26
    USER_DEFINED = 27

class PileTypeClayLoamPeat(Enum):
    """Clay/loam/peat factor of a pile type: according to the standard or user-defined."""
    ACCORDING_TO_STANDARD = 0
    USER_DEFINED = 1

class PileLoadSettlementCurve(Enum):
    """Load-settlement curve of a bearing pile type."""
    ONE = 0
    TWO = 1
    THREE = 2

class PileMaterial(Enum):
    """Material of a pile type; WOOD is another name of TIMBER."""
    CONCRETE = 0
    STEEL = 1
    TIMBER = 2
    WOOD = 2
    USER_DEFINED = 3

class PileSlipLayer(Enum):
    """Slip layer of a bearing pile type."""
    NONE = 0
    SYNTHETIC = 1
    BENTONITE = 2
    BITUMEN = 3
    USER_DEFINED = 4
_TYPE_NAMING: dict[PileType, str]
_MATERIAL_NAMING: dict[PileMaterial, str]
_SLIP_LAYER_NAMING: dict[PileSlipLayer, str]

class Metadata:
    """The file metadata of the input file."""
    def __init__(self, file_name: str | None = '-', company: str | None = '-', title_1: str | None = '-', title_2: str | None = '-', geotechnical_consultant: str | None = '', design_engineer: str | None = '', principal: str | None = '', project_id: str | None = '', location: str | None = '', current_date: bool = False, current_time: bool = False) -> None:
        """The file metadata of the input file.

        :param file_name: file name shown in the header of the input file
        :param company: company name shown in the header
        :param current_date: the header shows the date
        :param current_time: the header shows the time
        """
    def _serialize(self) -> dict[str, Any]: ...

class _CalculationOptions:
    def __init__(self, calculation_type: CalculationType, rigid: bool, *, unit_weight_water: float | None = None, surcharge: float | None = None, max_allowed_settlement_str_geo: int | None = None, max_allowed_relative_rotation_str_geo: int | None = None, max_allowed_settlement_sls: int | None = None, max_allowed_relative_rotation_sls: int | None = None, xi3: float | None = None, xi4: float | None = None, gamma_b: float | None = None, gamma_s: float | None = None, gamma_fnk: float | None = None, gamma_m_var_qc: float | None = None, gamma_st: float | None = None, gamma_gamma: float | None = None, area: float | None = None, e_ea_gem: float | None = None, write_intermediate_results: bool = False, use_pile_group: bool = True, overrule_excavation: bool = False, suppress_qciii_reduction: bool = False, use_almere_rules: bool = False, use_extra_almere_rules: bool = False, use_compaction: bool = False, overrule_excess_pore_pressure: bool = True, trajectory_begin_end_interval: tuple[float, float, float] | Iterable[float] | None = None, net_bearing_capacity: int | None = None, cpt_test_level: float | None = None) -> None: ...
    @property
    def _main_calculation_type(self) -> _MainCalculationType: ...
    @property
    def calculation_type(self) -> CalculationType:
        """The calculation type."""
    def _serialize(self) -> dict[str, Any]: ...

class BearingPilesCalculationOptions(_CalculationOptions):
    """The calculation options of a Bearing Piles (EC7-NL) model."""
    def __init__(self, calculation_type: CalculationType, rigid: bool, max_allowed_settlement_str_geo: int = 150, max_allowed_settlement_sls: int = 150, max_allowed_relative_rotation_str_geo: int = 100, max_allowed_relative_rotation_sls: int = 300, *, xi3: float | None = None, xi4: float | None = None, gamma_b: float | None = None, gamma_s: float | None = None, gamma_fnk: float | None = None, area: float | None = None, e_ea_gem: float | None = None, write_intermediate_results: bool = False, use_pile_group: bool = True, overrule_excavation: bool = False, suppress_qciii_reduction: bool = False, use_almere_rules: bool = False, use_extra_almere_rules: bool = False, trajectory_begin_end_interval: tuple[float, float, float] | Iterable[float] | None = None, net_bearing_capacity: int | None = None, cpt_test_level: float | None = None) -> None:
        """The calculation options of a Bearing Piles (EC7-NL) model.

        :param calculation_type: calculation type
        :param rigid: True for rigid, False for non-rigid
        :param max_allowed_settlement_str_geo: maximum allowed settlement, STR/GEO [mm]
        :param max_allowed_settlement_sls: maximum allowed settlement, SLS [mm]
        :param max_allowed_relative_rotation_str_geo: N of a maximum allowed relative rotation 1 : N, STR/GEO [-]
        :param max_allowed_relative_rotation_sls: N of a maximum allowed relative rotation 1 : N, SLS [-]
        :param xi3: ξ3 [-]
        :param xi4: ξ4 [-]
        :param gamma_b: γb [-]
        :param gamma_s: γs [-]
        :param gamma_fnk: γf;nk [-]
        :param area: area [m²]
        :param e_ea_gem: Eea;gem [kN/m2]
        :param trajectory_begin_end_interval: begin, end and interval of the trajectory, each in m
        :param net_bearing_capacity: net bearing capacity [kN]
        :param cpt_test_level: CPT test level [m]
        """

class TensionPilesCalculationOptions(_CalculationOptions):
    """The calculation options of a Tension Piles (EC7-NL) model."""
    _VALID_CALCULATION_TYPES: ClassVar[tuple[CalculationType, CalculationType, CalculationType]]
    def __init__(self, calculation_type: CalculationType, rigid: bool, unit_weight_water: float = 9.81, surcharge: float = 0.0, *, xi3: float | None = None, xi4: float | None = None, gamma_m_var_qc: float | None = None, gamma_st: float | None = None, gamma_gamma: float | None = None, use_compaction: bool = False, overrule_excavation: bool = False, overrule_excess_pore_pressure: bool = True, trajectory_begin_end_interval: tuple[float, float, float] | Iterable[float] | None = None, net_bearing_capacity: int | None = None) -> None:
        """The calculation options of a Tension Piles (EC7-NL) model.

        :param calculation_type: calculation type: INDICATION_BEARING_CAPACITY, BEARING_CAPACITY_AT_FIXED_PILE_TIP_LEVEL or PILE_TIP_LEVEL_AND_NET_BEARING_CAPACITY
        :param rigid: True for rigid, False for non-rigid
        :param unit_weight_water: unit weight of water [kN/m3]
        :param surcharge: surcharge [kN/m2]
        :param xi3: ξ3 [-]
        :param xi4: ξ4 [-]
        :param gamma_m_var_qc: γm;var;qc [-]
        :param gamma_st: γst [-]
        :param gamma_gamma: γγ [-]
        :param trajectory_begin_end_interval: begin, end and interval of the trajectory, each in m
        :param net_bearing_capacity: net bearing capacity [kN]
        """

class _Material:
    def __init__(self, soil_type: SoilType, gam_dry: float, gam_wet: float, color: Color | None = None, *, e0: float = 0.001001, diameter_d50: float = 0.2, min_void_ratio: float = 0.4, max_void_ratio: float = 0.8, cohesion: float = 0.0, phi: float = 20.0, cu: float = 0.0, max_cone_resist_type: MaxConeResistType = MaxConeResistType.STANDARD, max_cone_resist: float = 0.0, use_tension: bool = True, ca: float = 1.0, cc: float = 1.0) -> None: ...
    @property
    def color(self) -> Color: ...
    def serialize(self) -> dict[str, Any]: ...

class _CPT:
    def __init__(self, measurements: list[list[float]], ground_level: float, rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1, *, imported: bool, project_name: str | None = 'Unknown', project_id: str | None = '', client_name: str | None = 'Unknown', file_date: datetime | None = None, gef_version: str | None = 'Unknown', x: float = 987000000.0, y: float = 987000000.0, excavation_depth: float = 0.0) -> None: ...
    def serialize(self) -> dict[str, Any]: ...

class ProfileLayer:
    """A single layer within a profile."""
    def __init__(self, top_level: float, material: str | None, ad_pore_pressure_at_top: float = 0.0, ad_pore_pressure_at_bottom: float = 0.0, ocr: float = 1.0) -> None:
        """A single layer within a profile.

        :param top_level: top level of the layer [m]
        :param material: name of a material of the model
        :param ad_pore_pressure_at_top: additional pore pressure at the top [kN/m2]; tension piles model only, ignored by the other model
        :param ad_pore_pressure_at_bottom: additional pore pressure at the bottom [kN/m2]; tension piles model only
        :param ocr: overconsolidation ratio [-]; tension piles model only
        """
    @property
    def material(self) -> str | None:
        """The name of the layer's material."""
    def _serialize(self) -> dict[str, Any]: ...

class _Profile:
    def __init__(self, cpt: _CPT, layers: list[ProfileLayer], x: float, y: float, phreatic_level: float, *, pile_tip_level: float | None = None, overconsolidation_ratio: float | None = None, top_positive_skin_friction: float | None = None, bottom_negative_skin_friction: float | None = None, expected_ground_level_settlement: float | None = None, top_tension_zone: float | None = None) -> None: ...
    @property
    def layers(self) -> list[ProfileLayer]: ...
    def serialize(self, name: str | None) -> dict[str, Any]: ...

class _PileShape(metaclass=ABCMeta):
    class _Shape(Enum):
        ROUND = (0, 'Round pile')
        RECT = (1, 'Rectangular pile')
        ROUND_ENL = (2, 'Round pile with enlarged base')
        RECT_ENL = (3, 'Rectangular pile with enlarged base')
        TAPER = (4, 'Round tapered pile')
        HOLLOW = (5, 'Round hollow pile with closed base')
        LOST_TIP = (6, 'Round pile with lost tip')
        DRIVEN = (7, 'Round pile with in situ formed base')
        SECTION = (8, 'Section')
        HOL_OPEN = (9, 'Round open-ended hollow pile')
        H = (10, 'H-shaped profile')
        USER_DEFINED = (11, 'User defined')
    @property
    @abstractmethod
    def _shape(self) -> _PileShape._Shape: ...
    @property
    @abstractmethod
    def _data(self) -> list[tuple[float, str]]: ...
    def _serialize(self) -> dict[str, Any]: ...

class RectPile(_PileShape):
    """Rectangular pile"""
    width: float
    length: float
    def __init__(self, width: float, length: float) -> None:
        """Rectangular pile.

        :param width: [m]
        :param length: [m]
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class RectEnlPile(_PileShape):
    """Rectangular pile with enlarged base"""
    base_width: float
    base_length: float
    base_height: float
    shaft_width: float
    shaft_length: float
    def __init__(self, base_width: float, base_length: float, base_height: float, shaft_width: float, shaft_length: float) -> None:
        """Rectangular pile with enlarged base.

        :param base_width: [m]
        :param base_length: [m]
        :param base_height: [m]
        :param shaft_width: [m], smaller than base_width
        :param shaft_length: [m], smaller than base_length
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class SectionPile(RectPile):
    """Section"""
    @property
    def _shape(self) -> _PileShape._Shape: ...

class UserPile(_PileShape):
    """User defined pile"""
    circumference: float
    cross_section: float
    def __init__(self, circumference: float, cross_section: float) -> None:
        """User defined pile.

        :param circumference: [m]
        :param cross_section: [m2]
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class RoundPile(_PileShape):
    """Round pile"""
    diameter: float
    def __init__(self, diameter: float) -> None:
        """Round pile.

        :param diameter: [m]
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class TaperPile(_PileShape):
    """Round tapered pile"""
    diameter_tip: float
    increase: float
    def __init__(self, diameter_tip: float, increase: float) -> None:
        """Round tapered pile.

        :param diameter_tip: [m]
        :param increase: [m/m']
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class HollowPile(_PileShape):
    """Round hollow pile with closed base"""
    external_diameter: float
    wall_thickness: float
    def __init__(self, external_diameter: float, wall_thickness: float) -> None:
        """Round hollow pile with closed base.

        :param external_diameter: [m]
        :param wall_thickness: [mm], smaller than half of external_diameter
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def internal_diameter(self) -> float:
        """The internal diameter [m]: the external diameter less twice the wall thickness."""
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class HollowOpenPile(_PileShape):
    """Round open-ended hollow pile"""
    external_diameter: float
    wall_thickness: float
    def __init__(self, external_diameter: float, wall_thickness: float) -> None:
        """Round open-ended hollow pile.

        :param external_diameter: [m]
        :param wall_thickness: [mm], smaller than half of external_diameter
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def internal_diameter(self) -> float:
        """The internal diameter [m]: the external diameter less twice the wall thickness."""
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class LostTipPile(_PileShape):
    """Round pile with lost tip"""
    base_diameter: float
    pile_diameter: float
    def __init__(self, base_diameter: float, pile_diameter: float) -> None:
        """Round pile with lost tip.

        :param base_diameter: [m]
        :param pile_diameter: [m], smaller than base_diameter
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class RoundEnlPile(LostTipPile):
    """Round pile with enlarged base"""
    base_height: float
    def __init__(self, base_diameter: float, pile_diameter: float, base_height: float) -> None:
        """Round pile with enlarged base.

        :param base_diameter: [m]
        :param pile_diameter: [m], smaller than base_diameter
        :param base_height: [m]
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class DrivenBasePile(RoundEnlPile):
    """Round pile with in situ formed base"""
    @property
    def _shape(self) -> _PileShape._Shape: ...

class HShapedPile(_PileShape):
    """H-shaped profile pile"""
    height: float
    width: float
    thickness_web: float
    thickness_flange: float
    def __init__(self, height: float, width: float, thickness_web: float, thickness_flange: float) -> None:
        """H-shaped profile.

        :param height: [m]
        :param width: [m]
        :param thickness_web: [mm], smaller than width
        :param thickness_flange: [mm], smaller than half of height
        """
    @property
    def _shape(self) -> _PileShape._Shape: ...
    @property
    def _data(self) -> list[tuple[float, str]]: ...

class _PileTypeConfig(metaclass=ABCMeta):
    _VALID_TYPES: ClassVar[dict[ABCMeta, list[PileType]]]
    def __init__(self, type_sand_gravel: PileType | None = None, type_clay_loam_peat: PileTypeClayLoamPeat | None = None, material: PileMaterial | None = None, factor_sand_gravel: float | None = None, factor_clay_loam_peat: float | None = None, material_property: float | None = None) -> None: ...
    @property
    @abstractmethod
    def _type_clay_naming(self) -> dict[PileTypeClayLoamPeat, str]: ...
    @abstractmethod
    def validate(self, shape: type[_PileShape]) -> None: ...
    def serialize(self) -> dict[str, Any]: ...

class _BearingPileTypeConfig(_PileTypeConfig):
    def __init__(self, pile_type: PileType, slip_layer: PileSlipLayer, type_sand_gravel: PileType | None = None, type_clay_loam_peat: PileTypeClayLoamPeat | None = None, type_p: PileType | None = None, load_settlement_curve: PileLoadSettlementCurve | None = None, material: PileMaterial | None = None, factor_sand_gravel: float | None = None, factor_clay_loam_peat: float | None = None, factor_pile_class: float | None = None, e_modulus_material: float | None = None, slip_layer_adhesion: float | None = None, use_pre_2016: bool = False, as_prefab: bool = False, qciii_reduction: float | None = None, overrule_tip_section_factor: float | None = None, overrule_tip_shape_factor: float | None = None) -> None: ...
    @property
    def _type_clay_naming(self) -> dict[PileTypeClayLoamPeat, str]: ...
    def validate(self, shape: type[_PileShape]) -> None: ...
    def serialize(self) -> dict[str, Any]: ...

class _TensionPileTypeConfig(_PileTypeConfig):
    def __init__(self, type_sand_gravel: PileType | None, type_clay_loam_peat: PileTypeClayLoamPeat | None, material: PileMaterial | None, factor_sand_gravel: float | None = None, factor_clay_loam_peat: float | None = None, unit_weight_material: float | None = None) -> None: ...
    @property
    def _type_clay_naming(self) -> dict[PileTypeClayLoamPeat, str]: ...
    def validate(self, shape: type[_PileShape]) -> None: ...

class _PileType:
    def __init__(self, shape: _PileShape, config: _PileTypeConfig) -> None: ...
    def serialize(self, name: str | None) -> dict[str, Any]: ...

class _Pile:
    def __init__(self, x: float, y: float, *, pile_head_level: float = 0.0, surcharge: float = 0.0, limit_state_str_geo: float = 0.0, serviceability_limit_state: float = 0.0, load_max_min: Sequence[float] | None = None) -> None: ...
    def serialize(self, name: str) -> dict[str, Any]: ...

class _Model(metaclass=ABCMeta):
    _SOIL_VERSION: ClassVar[int]
    _BRONDEL_VERSION: ClassVar[int]
    def __init__(self, construction_sequence: ConstructionSequence, calculation_options: _CalculationOptions, excavation_level: float, reduction_cone_resistance: float | None = None, *, create_default_materials: bool = True) -> None: ...
    @property
    def materials(self) -> dict[str, dict[str, Any]]: ...
    @property
    def profiles(self) -> list[dict[str, Any]]: ...
    @property
    def pile_types(self) -> list[dict[str, Any]]: ...
    @property
    def piles(self) -> list[dict[str, Any]]: ...
    @property
    @abstractmethod
    def _default_materials(self) -> list[tuple[Any, ...]]: ...
    @property
    def _cone_resistance_reduction_type(self) -> _ReductionConeResistance: ...
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, as_file: Literal[False] = False) -> BytesIO:
        """Generate the brondel input file of the model.

        :param metadata: metadata written into the input file; None: default metadata
        :param as_file: return a File when true, a BytesIO when false
        """
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, as_file: Literal[True]) -> File:
        """Generate the brondel input file of the model.

        :param metadata: metadata written into the input file; None: default metadata
        :param as_file: return a File when true, a BytesIO when false
        """
    @overload
    def generate_input_file(self, metadata: Metadata | None = None, *, as_file: bool = False) -> File | BytesIO:
        """Generate the brondel input file of the model.

        :param metadata: metadata written into the input file; None: default metadata
        :param as_file: return a File when true, a BytesIO when false
        """
    def _generate_input(self, metadata: Metadata | None = None) -> dict[str, Any]: ...
    def _validate(self) -> None: ...
    def _create_material(self, name: str, material: _Material) -> None: ...
    def _create_default_materials(self) -> None: ...
    def _create_profile(self, name: str | None, profile: _Profile) -> None: ...
    @staticmethod
    def _cpt_from_gef_data(gef_data: GEFData, manual_ground_level: float | None = None, *, cpt_rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1) -> tuple[str, _CPT]: ...
    def _create_pile_type(self, name: str | None, pile_type: _PileType) -> None: ...
    def _create_pile(self, name: str, pile: _Pile) -> None: ...
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...
    def _serialize_materials(self) -> dict[str, dict[str, Any]]: ...
    def _serialize_profiles(self) -> list[dict[str, Any]]: ...
    def _serialize_pile_types(self) -> list[dict[str, Any]]: ...
    def _serialize_piles(self) -> list[dict[str, Any]]: ...

class BearingPilesModel(_Model):
    """A Bearing Piles (EC7-NL) model: its materials, profiles, pile types and piles, from which the
    brondel input file is generated.
    """
    def __init__(self, construction_sequence: ConstructionSequence, calculation_options: BearingPilesCalculationOptions, excavation_level: float, reduction_cone_resistance: float | None = None, *, create_default_materials: bool = True) -> None:
        """A Bearing Piles (EC7-NL) model.

        :param construction_sequence: construction sequence
        :param calculation_options: calculation options
        :param excavation_level: excavation level [m]
        :param reduction_cone_resistance: distance from the pile's edge to the excavation boundary [m] that selects the Begemann reduction of the cone resistance; None selects the safe reduction of the NEN rules
        :param create_default_materials: start the model with the outside program's default soil materials
        """
    def create_material(self, name: str, soil_type: SoilType, gamma_unsat: float, gamma_sat: float, friction_angle: float, diameter_d50: float = 0.2, color: Color | None = None) -> None:
        """Create a soil material.

        :param name: material name: unique in the model, at most 25 characters
        :param soil_type: soil type
        :param gamma_unsat: unsaturated (dry) unit weight [kN/m³]
        :param gamma_sat: saturated (wet) unit weight [kN/m³]
        :param friction_angle: friction angle φ [degree]
        :param diameter_d50: median grain size d50 [mm]
        :param color: display colour in the outside program; None gives white
        """
    def create_profile(self, name: str | None, layers: list[ProfileLayer], x: float, y: float, measurements: list[tuple[float, float]], phreatic_level: float, pile_tip_level: float, overconsolidation_ratio: float, top_positive_skin_friction: float, bottom_negative_skin_friction: float, expected_ground_level_settlement: float, *, cpt_rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1) -> None:
        """Create a profile from measurements given by hand; the model holds at most 350 profiles.

        :param name: profile name, unique in the model
        :param layers: the profile's layers, at most 100; each layer's material must exist in the model
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param measurements: CPT rows (level [m], qc [MPa]), at most 5000
        :param phreatic_level: phreatic level [m]
        :param pile_tip_level: pile tip level [m]
        :param overconsolidation_ratio: overconsolidation ratio of the bearing zone [-]
        :param top_positive_skin_friction: top of positive skin friction [m]
        :param bottom_negative_skin_friction: bottom of negative skin friction [m]
        :param expected_ground_level_settlement: settlement of the ground level that is expected [m]
        :param cpt_rule: rule for interpreting the CPT
        :param min_layer_thickness: minimum layer thickness [m]
        """
    def import_profile(self, cpt: GEFData, layers: list[ProfileLayer], x: float, y: float, phreatic_level: float, pile_tip_level: float, overconsolidation_ratio: float, top_positive_skin_friction: float, bottom_negative_skin_friction: float, expected_ground_level_settlement: float, name: str | None = None, manual_ground_level: float | None = None, *, cpt_rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1) -> None:
        """Create a profile from a parsed CPT file; the model holds at most 350 profiles.

        :param cpt: the parsed CPT file
        :param layers: the profile's layers, at most 100; each layer's material must exist in the model
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param phreatic_level: phreatic level [m]
        :param pile_tip_level: pile tip level [m]
        :param overconsolidation_ratio: overconsolidation ratio of the bearing zone [-]
        :param top_positive_skin_friction: top of positive skin friction [m]
        :param bottom_negative_skin_friction: bottom of negative skin friction [m]
        :param expected_ground_level_settlement: settlement of the ground level that is expected [m]
        :param name: profile name, unique in the model; when it is None or empty the CPT file's name is used
        :param manual_ground_level: overrides the ground level of the CPT file [m]; needed when the file gives none
        :param cpt_rule: rule for interpreting the CPT
        :param min_layer_thickness: minimum layer thickness [m]
        """
    def _create_pile_type(self, name: str | None, pile_type: _PileType) -> None: ...
    def create_pile_type(self, name: str | None, shape: _PileShape, pile_type: PileType, slip_layer: PileSlipLayer, type_sand_gravel: PileType | None = None, type_clay_loam_peat: PileTypeClayLoamPeat | None = None, type_p: PileType | None = None, load_settlement_curve: PileLoadSettlementCurve | None = None, material: PileMaterial | None = None, factor_sand_gravel: float | None = None, factor_clay_loam_peat: float | None = None, factor_pile_class: float | None = None, e_modulus: float | None = None, slip_layer_adhesion: float | None = None, *, use_pre_2016: bool = False, as_prefab: bool = False, qciii_reduction: float | None = None, overrule_tip_section_factor: float | None = None, overrule_tip_shape_factor: float | None = None) -> None:
        """Create a pile type; with a calculation of the main type verification the model holds at most one pile type.

        :param name: pile type name, unique in the model
        :param shape: a shape instance of RectPile, RectEnlPile, SectionPile, RoundPile, TaperPile, HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, DrivenBasePile or HShapedPile (not UserPile)
        :param pile_type: one of the shape's allowed pile types, or USER_DEFINED_VIBRATING or USER_DEFINED_LOW_VIBRATING, which two need type_sand_gravel, type_clay_loam_peat, type_p, load_settlement_curve and material
        :param slip_layer: the slip layer
        :param type_sand_gravel: pile type for α_s sand/gravel; neither USER_DEFINED_VIBRATING nor USER_DEFINED_LOW_VIBRATING
        :param type_clay_loam_peat: α_s clay/loam/peat: standard or user-defined
        :param type_p: pile type for α_p; neither USER_DEFINED_VIBRATING nor USER_DEFINED_LOW_VIBRATING
        :param load_settlement_curve: the curve of load against settlement
        :param material: pile material
        :param factor_sand_gravel: α_s [-], 0 to 9; needed when type_sand_gravel is USER_DEFINED
        :param factor_clay_loam_peat: α_s [-], 0 to 9; needed when type_clay_loam_peat is user-defined
        :param factor_pile_class: α_p [-], 0 to 9; needed when type_p is USER_DEFINED
        :param e_modulus: Young's modulus [kN/m2]; needed when material is user-defined
        :param slip_layer_adhesion: representative cohesion [kN/m2]; needed when slip_layer is user-defined
        :param use_pre_2016: flag
        :param as_prefab: flag
        :param qciii_reduction: a reduction in per cent [%]
        :param overrule_tip_section_factor: pile tip cross-section factor s [-], 0 to 10
        :param overrule_tip_shape_factor: pile tip shape factor β [-], 0 to 10
        """
    def create_pile(self, name: str, x: float, y: float, pile_head_level: float, surcharge: float, limit_state_str_geo: float, serviceability_limit_state: float) -> None:
        """Create a pile.

        :param name: pile name: unique in the model, at most 10 characters; a model holds at most 200 piles
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param pile_head_level: level of the pile head [m R.L.]
        :param surcharge: surcharge [kN/m2]
        :param limit_state_str_geo: load at the STR/GEO limit state [kN]
        :param serviceability_limit_state: load at the serviceability limit state [kN]
        """
    @property
    def _default_materials(self) -> list[tuple[Any, ...]]: ...
    def _serialize(self) -> dict[str, Any]: ...

class TensionPilesModel(_Model):
    """A Tension Piles (EC7-NL) model: its materials, profiles, pile types and piles, from which the
    brondel input file is generated.
    """
    def __init__(self, construction_sequence: ConstructionSequence, calculation_options: TensionPilesCalculationOptions, excavation_level: float, reduction_cone_resistance: float | None = None, *, create_default_materials: bool = True) -> None:
        """A Tension Piles (EC7-NL) model.

        :param construction_sequence: construction sequence
        :param calculation_options: calculation options
        :param excavation_level: excavation level [m]
        :param reduction_cone_resistance: distance from the pile's edge to the excavation boundary [m] that selects the Begemann reduction of the cone resistance; None selects the safe reduction of the NEN rules
        :param create_default_materials: start the model with the outside program's default soil materials
        """
    def create_material(self, name: str, soil_type: SoilType, gamma_unsat: float, gamma_sat: float, friction_angle: float, diameter_d50: float = 0.2, max_cone_resist_type: MaxConeResistType = MaxConeResistType.STANDARD, max_cone_resist: float = 0.0, apply_tension: bool = True, min_void_ratio: float = 0.4, max_void_ratio: float = 0.8, color: Color | None = None) -> None:
        """Create a soil material.

        :param name: material name: unique in the model, at most 25 characters
        :param soil_type: soil type
        :param gamma_unsat: unsaturated (dry) unit weight [kN/m³]
        :param gamma_sat: saturated (wet) unit weight [kN/m³]
        :param friction_angle: friction angle φ [degree]
        :param diameter_d50: median grain size d50 [mm]
        :param max_cone_resist_type: how the maximum cone resistance is set
        :param max_cone_resist: maximum cone resistance [MPa]
        :param apply_tension: whether tension applies to the material
        :param min_void_ratio: minimum void ratio [-]
        :param max_void_ratio: maximum void ratio [-]
        :param color: display colour in the outside program; None gives white
        """
    def create_profile(self, name: str | None, layers: list[ProfileLayer], x: float, y: float, measurements: list[tuple[float, float]], phreatic_level: float, pile_tip_level: float, top_tension_zone: float, *, cpt_rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1) -> None:
        """Create a profile from measurements given by hand; the model holds at most 350 profiles.

        :param name: profile name, unique in the model
        :param layers: the profile's layers, at most 100; each layer's material must exist in the model
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param measurements: CPT rows (level [m], qc [MPa]), at most 5000
        :param phreatic_level: phreatic level [m]
        :param pile_tip_level: pile tip level [m]
        :param top_tension_zone: top of the tension zone [m]
        :param cpt_rule: rule for interpreting the CPT
        :param min_layer_thickness: minimum layer thickness [m]
        """
    def import_profile(self, cpt: GEFData, layers: list[ProfileLayer], x: float, y: float, phreatic_level: float, pile_tip_level: float, top_tension_zone: float, name: str | None = None, manual_ground_level: float | None = None, *, cpt_rule: CPTRule = CPTRule.NEN, min_layer_thickness: float = 0.1) -> None:
        """Create a profile from a parsed CPT file; the model holds at most 350 profiles.

        :param cpt: the parsed CPT file
        :param layers: the profile's layers, at most 100; each layer's material must exist in the model
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param phreatic_level: phreatic level [m]
        :param pile_tip_level: pile tip level [m]
        :param top_tension_zone: top of the tension zone [m]
        :param name: profile name, unique in the model; when it is None or empty the CPT file's name is used
        :param manual_ground_level: overrides the ground level of the CPT file [m]; needed when the file gives none
        :param cpt_rule: rule for interpreting the CPT
        :param min_layer_thickness: minimum layer thickness [m]
        """
    def create_pile_type(self, name: str | None, shape: _PileShape, type_sand_gravel: PileType, type_clay_loam_peat: PileTypeClayLoamPeat, material: PileMaterial, factor_sand_gravel: float | None = None, factor_clay_loam_peat: float | None = None, unit_weight_material: float | None = None) -> None:
        """Create a pile type.

        :param name: pile type name, unique in the model
        :param shape: a shape instance of RectPile, RectEnlPile, UserPile, RoundPile, TaperPile, HollowPile, HollowOpenPile, RoundEnlPile, LostTipPile, DrivenBasePile or HShapedPile (not SectionPile)
        :param type_sand_gravel: pile type for α_t sand/gravel: one of the shape's allowed pile types, or USER_DEFINED_VIBRATING or USER_DEFINED_LOW_VIBRATING
        :param type_clay_loam_peat: α_t clay/loam/peat
        :param material: pile material
        :param factor_sand_gravel: α_t [-], 0 to 9; needed when type_sand_gravel is USER_DEFINED_VIBRATING, USER_DEFINED_LOW_VIBRATING or USER_DEFINED
        :param factor_clay_loam_peat: α_t [-], 0 to 9; needed when type_clay_loam_peat is user-defined
        :param unit_weight_material: unit weight of the pile material [kN/m3]; needed when material is user-defined
        """
    def create_pile(self, name: str, x: float, y: float, pile_head_level: float, load_max_min: Sequence[float] | None = None) -> None:
        """Create a pile.

        :param name: pile name: unique in the model, at most 10 characters; a model holds at most 200 piles
        :param x: x coordinate [m]
        :param y: y coordinate [m]
        :param pile_head_level: level of the pile head [m R.L.]
        :param load_max_min: (maximum load [kN], minimum load [kN]); None: no alternating load
        """
    @property
    def _default_materials(self) -> list[tuple[Any, ...]]: ...
    def _serialize(self) -> dict[str, Any]: ...

class OutputFileParser:
    """Parser of a brondel output file (.fod): constructing it gives the parser of the file's version, model and main calculation type."""
    _VERSION_PATTERN: ClassVar[Pattern[str]]
    _MODEL_PATTERN: ClassVar[Pattern[str]]
    _CALCULATION_TYPE_PATTERN: ClassVar[Pattern[str]]
    _OUTPUT_PATTERN: ClassVar[Pattern[str]]
    def __new__(cls, fod_file: StringIO) -> Self: ...
    def __init__(self, fod_file: StringIO) -> None: ...
    @property
    def raw_results(self) -> str:
        """The text of the output file's dump block."""
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _ParserV19:
    _DATAFRAME_PATTERN: ClassVar[Pattern[str]]
    @overload
    @classmethod
    def _parse_tables(cls, string: str, as_pandas: Literal[True] = True) -> dict[str, DataFrame]: ...
    @overload
    @classmethod
    def _parse_tables(cls, string: str, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]: ...
    @overload
    @classmethod
    def _parse_tables(cls, string: str, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]: ...

class _PreliminaryBearingParserV17(OutputFileParser):
    _CALCULATION_PARAMETERS_PATTERN: ClassVar[Pattern[str]]
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _PreliminaryTensionParserV17(OutputFileParser):
    _CALCULATION_PARAMETERS_PATTERN: ClassVar[Pattern[str]]
    _DATA_PATTERN: ClassVar[Pattern[str]]
    _RESULTS_PATTERN: ClassVar[Pattern[str]]
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    def results(self, as_pandas: bool = True) -> dict[str, Any]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _VerificationParserV17(OutputFileParser):
    def __init__(self, fod_file: StringIO) -> None: ...
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _PreliminaryBearingParserV19(OutputFileParser, _ParserV19):
    def __init__(self, fod_file: StringIO) -> None: ...
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _PreliminaryTensionParserV19(_PreliminaryTensionParserV17, _ParserV19):
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """

class _VerificationParserV19(OutputFileParser, _ParserV19):
    _CALCULATION_PARAMETERS_PATTERN: ClassVar[Pattern[str]]
    @property
    def calculation_parameters(self) -> dict[str, float | bool]:
        """The calculation parameters of the output file, by name."""
    @overload
    def results(self, as_pandas: Literal[True] = True) -> dict[str, DataFrame]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: Literal[False]) -> dict[str, dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
    @overload
    def results(self, as_pandas: bool = True) -> dict[str, DataFrame | dict[str, Any]]:
        """The results of the output file.

        :param as_pandas: tables as pandas DataFrames when true, as their to_dict() form when false
        """
