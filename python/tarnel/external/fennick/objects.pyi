from abc import ABC, abstractmethod
from collections.abc import Sequence
from datetime import date as _date
from enum import Enum
from typing import Any, Literal

class ConcreteMaterial(Enum):
    """Concrete strength classes C12/15 to C100/115 (named C, the cylinder strength fck, an underscore
    and the cube strength, in MPa): the base grade of a concrete material of the fennick model.
    """
    C12_15 = 1
    C16_20 = 2
    C20_25 = 3
    C25_30 = 4
    C30_37 = 5
    C35_45 = 6
    C40_50 = 7
    C45_55 = 8
    C50_60 = 9
    C55_67 = 10
    C60_75 = 11
    C70_85 = 12
    C80_95 = 13
    C90_105 = 14
    C100_115 = 15

class ReinforcementMaterial(Enum):
    """Reinforcing-steel grades B 400A to B 600C, B 550A and B 550B (named B, an underscore, the yield
    strength fyk in MPa and the ductility class): the base grade of a reinforcement material of the
    fennick model.
    """
    B_400A = 1
    B_500A = 2
    B_600A = 3
    B_400B = 4
    B_500B = 5
    B_600B = 6
    B_400C = 7
    B_500C = 8
    B_600C = 9
    B_550A = 10
    B_550B = 11
_MATERIAL_NAMES: dict[ConcreteMaterial | ReinforcementMaterial, dict[str, str]]
_MATERIAL_PROPERTIES: dict[ConcreteMaterial | ReinforcementMaterial, dict[str, float] | dict[str, int | float]]

class _OpenObject(ABC):
    """Abstract base class of all open-model objects. """
    @abstractmethod
    def __init__(self) -> None: ...
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...

class _OpenElementId(ABC):
    def __init__(self, id_: int) -> None: ...
    @property
    def id(self) -> int: ...
    def _serialize(self) -> dict[str, Any]: ...

class _ReferenceElement:
    def __init__(self, id_: int, type_name: str | None) -> None: ...
    @property
    def id(self) -> int: ...
    def _serialize(self) -> dict[str, Any]: ...

class NationalAnnex(Enum):
    """National annex to the design code: NO_ANNEX, DUTCH or BELGIUM, written as its text value."""
    NO_ANNEX = 'NoAnnex'
    DUTCH = 'Dutch'
    BELGIUM = 'Belgian'

class ProjectData(_OpenObject):
    """Project data of the open model: name, number, description, author, date, national annex, fatigue
    check and design working life; a value left None is not written and takes the outside program's.
    """
    national_annex: NationalAnnex | None
    fatigue_check: bool | None
    name: str | None
    number: str | None
    description: str | None
    author: str | None
    date: _date | None
    design_working_life: Literal[50, 75, 100] | None
    def __init__(self, *, national_annex: NationalAnnex | None = None, fatigue_check: bool | None = False, name: str | None = None, number: str | None = None, description: str | None = None, author: str | None = None, date: _date | None = None, design_working_life: Literal[50, 75, 100] | None = None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class EvaluationInteractionDiagram(Enum):
    """Evaluation of the interaction diagram: NU_MU_MU (the outside program's default), NU_M_M or
    N_MU_MU.
    """
    NU_MU_MU = 0
    NU_M_M = 1
    N_MU_MU = 2

class NoResistanceConcreteTension1d(Enum):
    """Where concrete in tension is given no resistance in 1D members: EXTREME (the outside program's
    default), SECTION or ALWAYS.
    """
    EXTREME = 0
    SECTION = 1
    ALWAYS = 2

class TypeSLSCalculation(Enum):
    """Kind of serviceability-limit-state calculation: BOTH (the outside program's default), SHORT_TERM
    or LONG_TERM.
    """
    BOTH = 0
    SHORT_TERM = 1
    LONG_TERM = 2

class CodeSettings(_OpenObject):
    """Calculation settings of the design code: evaluation of the interaction diagram, the strut angles
    theta, theta_min and theta_max [degrees, written in radians], the number of fatigue cycles
    [millions], concrete tension in 1D members and the kind of SLS calculation; a value left None is
    not written and the outside program chooses.
    """
    evaluation_interaction_diagram: EvaluationInteractionDiagram | None
    theta: float | None
    theta_min: float | None
    theta_max: float | None
    n_cycles_fatigue: float | None
    no_resistance_concrete_tension_1d: NoResistanceConcreteTension1d | None
    type_sls_calculation: TypeSLSCalculation | None
    def __init__(self, *, evaluation_interaction_diagram: EvaluationInteractionDiagram | None = None, theta: float | None = None, theta_min: float | None = None, theta_max: float | None = None, n_cycles_fatigue: float | None = None, no_resistance_concrete_tension_1d: NoResistanceConcreteTension1d | None = None, type_sls_calculation: TypeSLSCalculation | None = None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class CheckMember(_OpenElementId, ABC):
    """Abstract base class of all check members. """
    @abstractmethod
    def __init__(self, id_: int) -> None: ...

class CheckMember1D(CheckMember):
    """A one-dimensional check member: its number and name; check sections and member data refer to it.
    Created by the fennick model's create_check_member1d.
    """
    name: str | None
    def __init__(self, id_: int, name: str | None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_check_member1d`"""
    def _serialize(self) -> dict[str, Any]: ...

class ThermalStateType(Enum):
    """State of a thermal curve of a material: NONE, CODE or USER."""
    NONE = 0
    CODE = 1
    USER = 5

class ThermalState(_OpenObject):
    """The thermal states of a material's expansion, conductivity, specific heat, stress-strain and
    strain curves, each a ThermalStateType (NONE by default).
    """
    def __init__(self, expansion: ThermalStateType = ThermalStateType.NONE, conductivity: ThermalStateType = ThermalStateType.NONE, specific_heat: ThermalStateType = ThermalStateType.NONE, stress_strain: ThermalStateType = ThermalStateType.NONE, strain: ThermalStateType = ThermalStateType.NONE) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class _Material(_OpenElementId, ABC):
    """Abstract base class of all materials. """
    @abstractmethod
    def __init__(self, id_: int, name: str | None, e_modulus: float, g_modulus: float, poisson: float, unit_mass: float, specific_heat: float, thermal_expansion: float, thermal_conductivity: float, is_default: bool, order_in_code: int, thermal_state: ThermalState) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class ReinfClass(Enum):
    """Reinforcement class: A, B or C."""
    A = 0
    B = 1
    C = 2

class ReinfType(Enum):
    """Kind of reinforcement: BARS, DECOILED_RODS, WIRE_FABRICS or LATTICE_GIRDERS."""
    BARS = 0
    DECOILED_RODS = 1
    WIRE_FABRICS = 2
    LATTICE_GIRDERS = 3

class BarSurface(Enum):
    """Surface of the reinforcement bars: SMOOTH or RIBBED."""
    SMOOTH = 0
    RIBBED = 1

class ReinfDiagramType(Enum):
    """Stress-strain diagram of the reinforcement: BILINEAR_INCLINED (bilinear with an inclined top
    branch), BILINEAR_NOT_INCLINED (bilinear, the top branch not inclined) or USER (user-defined).
    """
    BILINEAR_INCLINED = 0
    BILINEAR_NOT_INCLINED = 1
    USER = 2

class ReinfFabrication(Enum):
    """Fabrication of the reinforcement: HOT_ROLLED or COLD_WORKED."""
    HOT_ROLLED = 0
    COLD_WORKED = 1

class MatReinforcement(_Material, ABC):
    """Abstract base class of all material reinforcements. """
    @abstractmethod
    def __init__(self, id_: int, name: str | None, e_modulus: float, g_modulus: float, poisson: float, unit_mass: float, specific_heat: float, thermal_expansion: float, thermal_conductivity: float, is_default: bool, order_in_code: int, thermal_state: ThermalState, bar_surface: BarSurface) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class MatReinforcementEc2(MatReinforcement):
    """Eurocode 2 reinforcement material: the material's properties, fyk and ftk [Pa], the factor
    k = ftk / fyk, epsuk (a ratio), class, type, fabrication, bar surface and stress-strain diagram.
    Created by the fennick model's create_matreinforcement_ec2.
    """
    def __init__(self, id_: int, name: str | None, e_modulus: float, g_modulus: float, poisson: float, unit_mass: float, specific_heat: float, thermal_expansion: float, thermal_conductivity: float, is_default: bool, order_in_code: int, thermal_state: ThermalState, bar_surface: BarSurface, fyk: float, ftk_by_fyk: float, epsuk: float, ftk: float, class_: ReinfClass, type_: ReinfType, fabrication: ReinfFabrication, diagram_type: ReinfDiagramType) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_matreinforcement_ec2`"""
    def _serialize(self) -> dict[str, Any]: ...

class ConcDiagramType(Enum):
    """Stress-strain diagram of concrete for the ultimate-limit-state calculation: BILINEAR, PARABOLIC
    or USER (user-defined).
    """
    BILINEAR = 0
    PARABOLIC = 1
    USER = 2

class ConcAggregateType(Enum):
    """Kind of aggregate of concrete: QUARTZITE, LIMESTONE, SANDSTONE or BASALT."""
    QUARTZITE = 0
    LIMESTONE = 1
    SANDSTONE = 2
    BASALT = 3

class ConcCementClass(Enum):
    """Cement class of concrete: S, R or N."""
    S = 0
    R = 1
    N = 2

class MatConcrete(_Material, ABC):
    """Abstract base class of all concrete materials. """
    @abstractmethod
    def __init__(self, id_: int, name: str | None, e_modulus: float, g_modulus: float, poisson: float, unit_mass: float, specific_heat: float, thermal_expansion: float, thermal_conductivity: float, is_default: bool, order_in_code: int, thermal_state: ThermalState) -> None: ...

class ConcDependentParams(_OpenObject):
    """The dependent parameters of a Eurocode 2 concrete material (E_cm, the strains eps_c1 to eps_cu3,
    F_ctm, F_ctk_0_05, F_ctk_0_95, n_factor and F_cm), written as given, with no unit conversion.
    """
    def __init__(self, E_cm: float, eps_c1: float, eps_c2: float, eps_c3: float, eps_cu1: float, eps_cu2: float, eps_cu3: float, F_ctm: float, F_ctk_0_05: float, F_ctk_0_95: float, n_factor: float, F_cm: float) -> None:
        """Collection of all MatConcreteEc2 dependent parameters.

        :param E_cm: secant modulus of elasticity of concrete [MPa]
        :param eps_c1: compressive strain in the concrete εc1 [-]
        :param eps_c2: compressive strain in the concrete εc2 [-]
        :param eps_c3: compressive strain in the concrete εc3 [-]
        :param eps_cu1: ultimate compressive strain in the concrete εcu1 [-]
        :param eps_cu2: ultimate compressive strain in the concrete εcu2 [-]
        :param eps_cu3: ultimate compressive strain in the concrete εcu3 [-]
        :param F_ctm: mean value of axial tensile strength of concrete [MPa]
        :param F_ctk_0_05: characteristic axial tensile strength of concrete, 5% quantile [MPa]
        :param F_ctk_0_95: characteristic axial tensile strength of concrete, 95% quantile [MPa]
        :param n_factor: exponent n of the parabolic part of the stress-strain diagram [-]
        :param F_cm: mean value of concrete cylinder compressive strength [MPa]
        """
    def _serialize(self) -> dict[str, Any]: ...

class MatConcreteEc2(MatConcrete):
    """Eurocode 2 concrete material: the material's properties, fck [Pa], the stone diameter [m],
    cement class, aggregate type, stress-strain diagram, silica fume, the plain-concrete diagram and
    the dependent parameters (None: calculated from fck by the outside program).
    Created by the fennick model's create_matconcrete_ec2.
    """
    def __init__(self, id_: int, name: str | None, e_modulus: float, g_modulus: float, poisson: float, unit_mass: float, specific_heat: float, thermal_expansion: float, thermal_conductivity: float, is_default: bool, order_in_code: int, thermal_state: ThermalState, fck: float, stone_diameter: float, cement_class: ConcCementClass, aggregate_type: ConcAggregateType, diagram_type: ConcDiagramType, silica_fume: bool, plain_concrete_diagram: bool, dep_params: ConcDependentParams | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_matconcrete_ec2`"""
    def _serialize(self) -> dict[str, Any]: ...

class CrossSectionType(Enum):
    """Section shapes of the outside program (RECT, O, TRAPEZOID, IGN and others), written as their
    integer values: the type of a CrossSectionParameter.
    """
    ONE_COMPONENT_CSS = 0
    ROLLED_I = 1
    ROLLED_ANGLE = 2
    ROLLED_T = 3
    ROLLED_U = 4
    ROLLED_CHS = 5
    ROLLED_RHS = 6
    ROLLED_DOUBLE_UO = 7
    ROLLED_DOUBLE_UC = 8
    ROLLED_DOUBLE_LT = 10
    ROLLED_DOUBLE_LU = 11
    ROLLED_TI = 12
    ROLLED_I_PAR = 13
    ROLLED_U_PAR = 14
    ROLLED_L_PAR = 15
    BOX_FL = 16
    BOX_WEB = 17
    BOX_2I = 18
    BOX_2U = 19
    BOX_2U_2PI = 20
    BOX_2L = 21
    BOX_4L = 22
    IW = 23
    IWN = 24
    TW = 25
    O = 26
    RECT = 27
    IGN = 28
    IGH = 29
    TG = 30
    LG = 31
    LG_MIRRORED = 32
    UG = 33
    CHS_G = 34
    ZG = 35
    RHS_G = 36
    OVAL = 37
    GENERAL = 38
    ROLLED_2I = 39
    TRAPEZOID = 40
    TTFH = 41
    TWH = 42
    TGREV = 43
    TTFHREV = 44
    TWHREV = 45
    TCHAMFER_1 = 46
    TCHAMFER_2 = 47
    TT = 48
    TT1 = 49
    SG = 50
    GENERAL_STEEL = 51
    GENERAL_CONCRETE = 52
    COMPOSITE_BEAM_BOX = 53
    COMPOSITE_BEAM_BOX_1 = 54
    COMPOSITE_BEAM_IGEN_T = 55
    COMPOSITE_BEAM_L_LEFT = 56
    COMPOSITE_BEAM_PLATE = 57
    COMPOSITE_BEAM_R_RES_T = 58
    COMPOSITE_BEAM_R_RES_T_1 = 59
    COMPOSITE_BEAM_R_T = 60
    COMPOSITE_BEAM_SHAPE_CHAMF = 61
    COMPOSITE_BEAM_SHAPE_CHAMF_ASYM = 62
    COMPOSITE_BEAM_SHAPE_IGEN = 63
    COMPOSITE_BEAM_SHAPE_I_T = 64
    COMPOSITE_BEAM_SHAPE_I_T_ASYM = 65
    COMPOSITE_BEAM_T_LEFT = 66
    COMPOSITE_BEAM_TRAPEZOID = 67
    COMPOSITE_BEAM_TRES_T = 68
    COMPOSITE_BEAM_TREV = 69
    COMPOSITE_BEAM_TREV_RES_I = 70
    COMPOSITE_BEAM_TREV_RES_I_1 = 71
    COMPOSITE_BEAM_TREV_RES_R = 72
    COMPOSITE_BEAM_TREV_RES_R_1 = 73
    COMPOSITE_BEAM_TREV_T = 74
    COMPOSITE_BEAM_SHAPE_T_T = 75
    BEAM_SHAPE_I_HAUNCH_CHAMFER = 76
    BEAM_SHAPE_I_HAUNCH_CHAMFER_ASYM = 77
    BEAM_SHAPE_REV_U = 78
    BEAM_SHAPE_BOX = 79
    BEAM_SHAPE_BOX_1 = 80
    BEAM_SHAPE_TREV_CHAMFER_HAUNCH_S = 81
    BEAM_SHAPE_TREV_CHAMFER_HAUNCH_D = 82
    BEAM_SHAPE_IREV_DEGEN = 83
    BEAM_SHAPE_IREV_DEGEN_ADD = 84
    BEAM_SHAPE_TREV_DEGEN = 85
    BEAM_SHAPE_TREV_DEGEN_ADD = 86
    BEAM_SHAPE_Z_DEGEN = 87
    BEAM_SHAPE_I_Z_DEGEN = 88
    BEAM_SHAPE_L_DEGEN = 89
    CHS_PAR = 101
    UNIQUE_NAME = 1001

class CrossSection(_OpenElementId, ABC):
    """Abstract base class of all cross-sections. """
    @abstractmethod
    def __init__(self, id_: int, name: str | None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class CrossSectionParameter(CrossSection):
    """A cross section given by its CrossSectionType and the named dimensions of that type (Width and
    Height for RECT), with a link to its concrete material.
    Created by the fennick model's create_cross_section_parameter.
    """
    def __init__(self, id_: int, name: str | None, cross_section_type: CrossSectionType, material: _ReferenceElement, **parameters: Any) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_cross_section_parameter`"""
    def _serialize(self) -> dict[str, Any]: ...

class CrossSectionComponent(CrossSection):
    """A cross section assembled from polygon components, each added by create_component.
    Created by the fennick model's create_cross_section_component.
    """
    def __init__(self, id_: int, name: str | None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_cross_section_component`"""
    def create_component(self, outline: Sequence[tuple[float, float]], material: MatConcrete, *, openings: Sequence[Sequence[tuple[float, float]]] | None = None) -> None:
        """Create a component of the cross section.

        :param outline: vertices (y, z) of the outline of the component; a minimum of 3 is required, the outline is closed automatically
        :param material: material created by :meth:`~.fennick.OpenModel.create_matconcrete_ec2`
        :param openings: one or more openings, each defined by vertices (y, z); a minimum of 3 per opening, each closed automatically
        """
    def _serialize(self) -> dict[str, Any]: ...

class _CssComponent(_OpenElementId):
    def __init__(self, id_: int, material: _ReferenceElement, outline: Sequence[tuple[float, float]], openings: Sequence[Sequence[tuple[float, float]]] | None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class ReinforcedBar(_OpenObject):
    """One longitudinal reinforcement bar: its position (y, z) and diameter [m] and a link to its
    reinforcement material. Created by ReinforcedCrossSection.create_bar.
    """
    def __init__(self, coordinates: tuple[float, float], diameter: float, material: _ReferenceElement) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`ReinforcedCrossSection.create_bar`"""
    @property
    def coordinates(self) -> tuple[float, float]:
        """Position (y, z) of the centre of the bar [m], as given."""
    @property
    def diameter(self) -> float:
        """Diameter of the bar [m]."""
    @property
    def material_id(self) -> int:
        """Id of the reinforcement material of the bar."""
    def _serialize(self) -> dict[str, Any]: ...

class Stirrup(_OpenObject):
    """One stirrup, a polyline of straight and arc segments in the section plane, with its diameter and
    longitudinal distance [m], a link to its reinforcement material and its check options.
    Created by ReinforcedCrossSection.create_stirrup.
    """
    diameter: float
    distance: float
    def __init__(self, points: Sequence[tuple[float, float] | tuple[tuple[float, float], tuple[float, float]]], diameter: float, material: _ReferenceElement, distance: float, shear_check: bool | None = None, torsion_check: bool | None = None, mandrel_diameter_factor: float | None = None, anchorage_length: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`ReinforcedCrossSection.create_stirrup`"""
    @property
    def points(self) -> list[tuple[float, float] | tuple[tuple[float, float], tuple[float, float]]]:
        """Points of the stirrup [m], as a new list: the start point (y, z), then per segment its end point (y, z), or for an arc the pair ((y_end, z_end), (y_on_arc, z_on_arc))."""
    @property
    def material_id(self) -> int:
        """Id of the reinforcement material of the stirrup."""
    @property
    def shear_check(self) -> bool:
        """Whether the stirrup is taken into account in the shear check (False when not given)."""
    @property
    def torsion_check(self) -> bool:
        """Whether the stirrup is taken into account in the torsion check (False when not given)."""
    @property
    def mandrel_diameter_factor(self) -> float:
        """Inner diameter of the mandrel as a multiple of the stirrup diameter [-] (1.0 when not given or 0)."""
    @property
    def anchorage_length(self) -> float:
        """Anchorage length [m] (0.0 when not given or 0)."""
    def _serialize(self) -> dict[str, Any]: ...

class ReinforcedCrossSection(_OpenElementId):
    """The reinforcement of one cross section: its bars and stirrups, added by create_bar,
    create_bar_layer and create_stirrup. Created by the fennick model's
    create_reinforced_cross_section.
    """
    def __init__(self, id_: int, name: str | None, cross_section: _ReferenceElement, bars: Sequence[ReinforcedBar] | None = None, stirrups: Sequence[Stirrup] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.create_reinforced_cross_section`"""
    @property
    def bars(self) -> list[ReinforcedBar]:
        """The bars of the section in order of creation, as a new list."""
    @property
    def stirrups(self) -> list[Stirrup]:
        """The stirrups of the section in order of creation, as a new list."""
    def create_bar(self, coordinates: tuple[float, float], diameter: float, material: MatReinforcement) -> None:
        """Add a single reinforcement bar to the cross section.

        :param coordinates: position (y, z) of the bar [m]
        :param diameter: diameter of the bar [m]
        :param material: reinforcement material created by :meth:`~.fennick.OpenModel.create_matreinforcement_ec2`
        """
    def create_bar_layer(self, *, origin: tuple[float, float], diameter: float, material: MatReinforcement, number_of_bars: int, delta_y: float | None = None, delta_z: float | None = None) -> None:
        """Add a layer of evenly spaced reinforcement bars on a line.

        :param origin: position (y, z) of the first bar of the layer [m]
        :param diameter: diameter of the bars [m]
        :param material: reinforcement material created by :meth:`~.fennick.OpenModel.create_matreinforcement_ec2`
        :param number_of_bars: number of bars (minimum 2)
        :param delta_y: distance between the first and the last bar in y-direction [m]
        :param delta_z: distance between the first and the last bar in z-direction [m]
        """
    def create_stirrup(self, points: Sequence[tuple[float, float] | tuple[tuple[float, float], tuple[float, float]]], diameter: float, material: MatReinforcement, distance: float, shear_check: bool | None = None, torsion_check: bool | None = None, mandrel_diameter_factor: float | None = None, anchorage_length: float | None = None) -> None:
        """Add a stirrup to the cross section.

        :param points: points (y, z) of the stirrup [m], joined by straight segments; an arc segment is given as ((y_end, z_end), (y_on_arc, z_on_arc))
        :param diameter: diameter of the stirrup [m]
        :param material: reinforcement material created by :meth:`~.fennick.OpenModel.create_matreinforcement_ec2`
        :param distance: longitudinal distance between stirrups [m]
        :param shear_check: take the stirrup into account in the shear check (default: False)
        :param torsion_check: take the stirrup into account in the torsion check (default: False)
        :param mandrel_diameter_factor: inner diameter of the mandrel as a multiple of the stirrup diameter (default: 1.0)
        :param anchorage_length: anchorage length [m] (default: 0.0)
        """
    def _serialize(self) -> dict[str, Any]: ...

class ResultOfInternalForces(_OpenObject):
    """Result of internal forces at a certain location. """
    def __init__(self, N: float = 0.0, Qy: float = 0.0, Qz: float = 0.0, Mx: float = 0.0, My: float = 0.0, Mz: float = 0.0) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class LoadingULS(_OpenObject):
    """The loading of the ultimate limit state: the internal forces in the section and, where given,
    those of 2nd-order effect, at the beginning, at the end and of imperfection.
    """
    def __init__(self, internal_forces: ResultOfInternalForces, internal_forces_second_order: ResultOfInternalForces | None = None, internal_forces_begin: ResultOfInternalForces | None = None, internal_forces_end: ResultOfInternalForces | None = None, internal_forces_imperfection: ResultOfInternalForces | None = None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class LoadingSLS(_OpenObject):
    """The loading of the serviceability limit state: the internal forces in the section and, where
    given, those of imperfection.
    """
    def __init__(self, internal_forces: ResultOfInternalForces, internal_forces_imperfection: ResultOfInternalForces | None = None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class FatigueLoading(_OpenObject):
    """The fatigue loading: the maximum and the minimum cyclic loading, each a LoadingULS."""
    def __init__(self, max_loading: LoadingULS, min_loading: LoadingULS) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class CheckSectionExtreme(_OpenObject):
    """Abstract base class of all check section extremes. """
    description: str | None
    @abstractmethod
    def __init__(self, accidental: LoadingULS | None = None, fatigue: FatigueLoading | None = None, frequent: LoadingSLS | None = None, fundamental: LoadingULS | None = None, characteristic: LoadingSLS | None = None, quasi_permanent: LoadingSLS | None = None, *, description: str | None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class StandardCheckSectionExtreme(CheckSectionExtreme):
    """An extreme, one combination case to be checked: a description and up to six loadings
    (accidental, fatigue, frequent, fundamental, characteristic, quasi-permanent).
    Created by CheckSection.create_extreme.
    """
    def __init__(self, *, accidental: LoadingULS | None = None, frequent: LoadingSLS | None = None, fundamental: LoadingULS | None = None, characteristic: LoadingSLS | None = None, quasi_permanent: LoadingSLS | None = None, fatigue: FatigueLoading | None = None, description: str | None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`CheckSection.create_extreme`"""

class CheckSection(_OpenElementId, ABC):
    """Abstract base class of all check sections. """
    @abstractmethod
    def __init__(self, id_: int, description: str | None, check_member: _ReferenceElement, reinf_section: _ReferenceElement, extremes: Sequence[CheckSectionExtreme] | None = None) -> None: ...
    @property
    def extremes(self) -> list[CheckSectionExtreme]:
        """The extremes of the section in order of creation, as a new list."""
    def create_extreme(self, *, description: str | None = None, accidental: LoadingULS | None = None, fatigue: FatigueLoading | None = None, frequent: LoadingSLS | None = None, fundamental: LoadingULS | None = None, characteristic: LoadingSLS | None = None, quasi_permanent: LoadingSLS | None = None) -> None:
        """Add an extreme (a combination case to be checked) to the check section.

        :param description: name of the extreme (default: the section's description, ' - E ' and the number of the extreme)
        :param accidental: accidental loading
        :param fatigue: fatigue loading
        :param frequent: frequent loading
        :param fundamental: fundamental loading
        :param characteristic: characteristic loading
        :param quasi_permanent: quasi-permanent loading
        """
    def _serialize(self) -> dict[str, Any]: ...

class StandardCheckSection(CheckSection):
    """A section to be checked: links to its check member and reinforced cross section, and its
    extremes. Created by the fennick model's add_check_section.
    """
    def __init__(self, id_: int, description: str | None, check_member: _ReferenceElement, reinf_section: _ReferenceElement, extremes: Sequence[CheckSectionExtreme] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.add_check_section`"""

class MemberType(Enum):
    """Structural type of a check member: UNDEFINED, BEAM, COLUMN, BEAM_SLAB, HOLLOW_CORE_SLAB,
    TWO_WAY_SLAB, PLATE or WALL.
    """
    UNDEFINED = 0
    BEAM = 1
    COLUMN = 2
    BEAM_SLAB = 4
    HOLLOW_CORE_SLAB = 8
    TWO_WAY_SLAB = 16
    PLATE = 32
    WALL = 64

class TwoWaySlabType(Enum):
    """Type of a two-way slab: SLAB, WALL, DEEP_BEAM, SHELL_AS_PLATE or SHELL_AS_WALL."""
    SLAB = 0
    WALL = 1
    DEEP_BEAM = 2
    SHELL_AS_PLATE = 3
    SHELL_AS_WALL = 4

class CalculationSetup(_OpenObject):
    """Concrete calculation setup. """
    def __init__(self, *, uls_response: bool | None = None, uls_diagram: bool | None = None, uls_shear: bool | None = None, uls_torsion: bool | None = None, uls_interaction: bool | None = None, sls_crack: bool | None = None, sls_stress_limitation: bool | None = None, sls_stiffnesses: bool | None = None, detailing: bool | None = None, m_n_kappa_diagram: bool | None = None, fatigue: bool | None = None, cross_section_characteristics: bool | None = None) -> None:
        """:param uls_response: Response N-M(-M) (default: False)
        :param uls_diagram: Capacity N-M(-M) (default: True)
        :param uls_shear: Shear (default: True)
        :param uls_torsion: Torsion (default: True)
        :param uls_interaction: Interaction (default: True)
        :param sls_crack: Crack width (default: True)
        :param sls_stress_limitation: Stress limitation (default: True)
        :param sls_stiffnesses: Stiffnesses (default: False)
        :param detailing: Detailing (default: True)
        :param m_n_kappa_diagram: M-N-κ diagram (default: False)
        :param fatigue: Fatigue (default: True)
        :param cross_section_characteristics: Cross-section characteristics
        """
    def _serialize(self) -> dict[str, Any]: ...

class ConcreteMemberData(_OpenObject, ABC):
    """Abstract base class of all concrete member data. """
    @abstractmethod
    def __init__(self, element: _ReferenceElement, member_type: MemberType, two_way_slab_type: TwoWaySlabType | None, calculation_setup: CalculationSetup | None = None) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class ExposureClassEc2Carbonation(Enum):
    """Eurocode 2 exposure class for carbonation: XC1 to XC4."""
    XC1 = 1
    XC2 = 2
    XC3 = 3
    XC4 = 4

class ExposureClassEc2Chlorides(Enum):
    """Eurocode 2 exposure class for chlorides: XD1 to XD3."""
    XD1 = 1
    XD2 = 2
    XD3 = 3

class ExposureClassEc2ChloridesFromSea(Enum):
    """Eurocode 2 exposure class for chlorides from sea water: XS1 to XS3."""
    XS1 = 1
    XS2 = 2
    XS3 = 3

class ExposureClassEc2FreezeAttack(Enum):
    """Eurocode 2 exposure class for freeze/thaw attack: XF1 to XF4."""
    XF1 = 1
    XF2 = 2
    XF3 = 3
    XF4 = 4

class ExposureClassEc2ChemicalAttack(Enum):
    """Eurocode 2 exposure class for chemical attack: XA1 to XA3."""
    XA1 = 1
    XA2 = 2
    XA3 = 3

class ExposureClassesDataEc2(_OpenObject):
    """Exposure Classes Ec2. """
    def __init__(self, *, carbonation: ExposureClassEc2Carbonation | None = None, chlorides: ExposureClassEc2Chlorides | None = None, chlorides_from_sea: ExposureClassEc2ChloridesFromSea | None = None, freeze_attack: ExposureClassEc2FreezeAttack | None = None, chemical_attack: ExposureClassEc2ChemicalAttack | None = None) -> None:
        """:param carbonation: Carbonation
        :param chlorides: Chlorides
        :param chlorides_from_sea: Chlorides from sea
        :param freeze_attack: Freeze/Thaw attack
        :param chemical_attack: Chemical attack
        """
    def _serialize(self) -> dict[str, Any]: ...

class ConcreteMemberDataEc2(ConcreteMemberData):
    """Eurocode 2 member data of a check member: member type, two-way slab type, calculation setup,
    exposure classes, the crack-width coefficient kx, the creep coefficient and the relative
    humidity [%]. Created by the fennick model's add_member_data_ec2.
    """
    def __init__(self, element: _ReferenceElement, member_type: MemberType, two_way_slab_type: TwoWaySlabType | None, calculation_setup: CalculationSetup | None = None, coeff_kx_for_wmax: float | None = None, exposure_class_data: ExposureClassesDataEc2 | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.fennick.OpenModel.add_member_data_ec2`"""
    def _serialize(self) -> dict[str, Any]: ...
