from abc import ABC, abstractmethod
from collections.abc import Iterator, Sequence
from io import BytesIO, StringIO
from json.encoder import JSONEncoder
from typing import Any, BinaryIO, Literal, TextIO, overload
from xml.etree.ElementTree import Element
from tarnel.external.fennick.objects import _OpenObject as _OpenObject
from tarnel.external.fennick.objects import _ReferenceElement as _ReferenceElement
from tarnel.external.fennick.objects import CheckMember as CheckMember
from tarnel.external.fennick.objects import CheckMember1D as CheckMember1D
from tarnel.external.fennick.objects import MatReinforcement as MatReinforcement
from tarnel.external.fennick.objects import MatConcrete as MatConcrete
from tarnel.external.fennick.objects import MatConcreteEc2 as MatConcreteEc2
from tarnel.external.fennick.objects import MatReinforcementEc2 as MatReinforcementEc2
from tarnel.external.fennick.objects import CrossSection as CrossSection
from tarnel.external.fennick.objects import CrossSectionParameter as CrossSectionParameter
from tarnel.external.fennick.objects import ReinforcedCrossSection as ReinforcedCrossSection
from tarnel.external.fennick.objects import ReinforcedBar as ReinforcedBar
from tarnel.external.fennick.objects import Stirrup as Stirrup
from tarnel.external.fennick.objects import CheckSection as CheckSection
from tarnel.external.fennick.objects import StandardCheckSection as StandardCheckSection
from tarnel.external.fennick.objects import ConcreteMemberDataEc2 as ConcreteMemberDataEc2
from tarnel.external.fennick.objects import ExposureClassesDataEc2 as ExposureClassesDataEc2
from tarnel.external.fennick.objects import ThermalState as ThermalState
from tarnel.external.fennick.objects import BarSurface as BarSurface
from tarnel.external.fennick.objects import ReinfClass as ReinfClass
from tarnel.external.fennick.objects import ReinfType as ReinfType
from tarnel.external.fennick.objects import ReinfDiagramType as ReinfDiagramType
from tarnel.external.fennick.objects import ReinfFabrication as ReinfFabrication
from tarnel.external.fennick.objects import ConcDiagramType as ConcDiagramType
from tarnel.external.fennick.objects import ConcAggregateType as ConcAggregateType
from tarnel.external.fennick.objects import ConcCementClass as ConcCementClass
from tarnel.external.fennick.objects import ConcDependentParams as ConcDependentParams
from tarnel.external.fennick.objects import CrossSectionType as CrossSectionType
from tarnel.external.fennick.objects import CheckSectionExtreme as CheckSectionExtreme
from tarnel.external.fennick.objects import LoadingSLS as LoadingSLS
from tarnel.external.fennick.objects import LoadingULS as LoadingULS
from tarnel.external.fennick.objects import MemberType as MemberType
from tarnel.external.fennick.objects import TwoWaySlabType as TwoWaySlabType
from tarnel.external.fennick.objects import CalculationSetup as CalculationSetup
from tarnel.external.fennick.objects import ConcreteMaterial as ConcreteMaterial
from tarnel.external.fennick.objects import ReinforcementMaterial as ReinforcementMaterial
from tarnel.external.fennick.objects import CodeSettings as CodeSettings
from tarnel.external.fennick.objects import ProjectData as ProjectData
from tarnel.external.fennick.objects import FatigueLoading as FatigueLoading
from tarnel.external.fennick.objects import CrossSectionComponent as CrossSectionComponent
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.errors import ExecutionError as ExecutionError
from tarnel.errors import ParsingError as ParsingError
from tarnel.errors import InternalError as InternalError
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.core import File as File

_MATERIAL_NAMES: dict[ConcreteMaterial | ReinforcementMaterial, dict[str, str]]
_MATERIAL_PROPERTIES: dict[ConcreteMaterial | ReinforcementMaterial, dict[str, float] | dict[str, int | float]]

class FennickAnalysis(ExternalProgram):
    """Performs an analysis with fennick on a worker.

    Usage::

        input_file = File.from_data(input_xml)
        fennick_analysis = FennickAnalysis(input_file=input_file)
        fennick_analysis.execute(timeout=60)
        output_file = fennick_analysis.get_output_file()

    Exceptions which can be raised during calculation:

        - :class:`tarnel.errors.ExecutionError`: generic error. Error message provides more information
    """
    input_file: BytesIO | File
    def __init__(self, input_file: BytesIO | File, *, return_result_xml: bool | None = None, return_rcs_file: bool | None = None) -> None:
        """:param input_file: fennick input .xml file
        :param return_result_xml: return the result .xml file (default: True)
        :param return_rcs_file: return the fennick model file (default: False)
        """
    @overload
    def get_output_file(self, *, as_file: Literal[False] = False) -> BytesIO | None:
        """Returns the output file (result .xml). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_output_file(self, *, as_file: Literal[True]) -> File | None:
        """Returns the output file (result .xml). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_output_file(self, *, as_file: bool = False) -> BytesIO | File | None:
        """Returns the output file (result .xml). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_fennick_file(self, *, as_file: Literal[False] = False) -> BytesIO | None:
        """Returns the fennick model file (.fennick). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_fennick_file(self, *, as_file: Literal[True]) -> File | None:
        """Returns the fennick model file (.fennick). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_fennick_file(self, *, as_file: bool = False) -> BytesIO | File | None:
        """Returns the fennick model file (.fennick). Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    def _generate_job_content(self) -> _JobContent: ...
    def _handle_execution_error(self, message: str | None) -> None: ...

class _Model:
    def __init__(self, project_data: ProjectData | None = None, code_settings: CodeSettings | None = None) -> None: ...
    @property
    def project_data(self) -> ProjectData: ...
    @property
    def code_settings(self) -> CodeSettings: ...
    def _create_matconcrete_ec2(self, base_material: ConcreteMaterial, name: str | None = None, e_modulus: float = 32800.0, g_modulus: float = 13667.0, poisson: float = 0.2, unit_mass: float = 2500.0, specific_heat: float = 0.6, thermal_expansion: float = 1e-05, thermal_conductivity: float = 45.0, is_default: bool = False, order_in_code: int = 1, thermal_state: ThermalState | None = None, fck_28: float | None = None, stone_diameter: float = 0.016, cement_class: ConcCementClass = ConcCementClass.R, aggregate_type: ConcAggregateType = ConcAggregateType.QUARTZITE, diagram_type: ConcDiagramType = ConcDiagramType.PARABOLIC, silica_fume: bool = False, plain_concrete_diagram: bool = False, dep_params: ConcDependentParams | None = None) -> MatConcreteEc2: ...
    def _create_matreinforcement_ec2(self, base_material: ReinforcementMaterial, name: str | None = None, e_modulus: float = 200000.0, g_modulus: float = 83333.0, poisson: float = 0.2, unit_mass: float = 7850.0, specific_heat: float = 0.6, thermal_expansion: float = 1e-05, thermal_conductivity: float = 45.0, is_default: bool = False, order_in_code: int = 1, thermal_state: ThermalState | None = None, bar_surface: BarSurface = BarSurface.RIBBED, fyk: float | None = None, ftk_by_fyk: float | None = None, epsuk: float | None = None, ftk: float | None = None, class_: ReinfClass = ReinfClass.B, type_: ReinfType = ReinfType.BARS, fabrication: ReinfFabrication = ReinfFabrication.HOT_ROLLED, diagram_type: ReinfDiagramType = ReinfDiagramType.BILINEAR_INCLINED) -> MatReinforcementEc2: ...
    def _create_cross_section_component(self, name: str | None = None) -> CrossSectionComponent: ...
    def _create_cross_section_parameter(self, cross_section_type: CrossSectionType, material: MatConcrete, name: str | None = None, **parameters: Any) -> CrossSectionParameter: ...
    def _create_reinforced_cross_section(self, cross_section: CrossSection, name: str | None = None) -> ReinforcedCrossSection: ...
    def _create_check_member1d(self, name: str | None = None) -> CheckMember1D: ...
    def _add_check_section(self, check_member: CheckMember, reinf_section: ReinforcedCrossSection, description: str | None = None) -> CheckSection: ...
    def _add_member_data_ec2(self, member: CheckMember, member_type: MemberType, two_way_slab_type: TwoWaySlabType, calculation_setup: CalculationSetup | None = None, coeff_kx_for_wmax: float | None = None, exposure_class_data: ExposureClassesDataEc2 | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> None: ...
    @overload
    def generate_xml_input(self, *, as_file: Literal[False] = False) -> BytesIO:
        """Generates the input XML file from the model.

        Whether the input XML represents a valid model depends on many things, for example on
        combinations of parameters. The model gives no guarantee of that: validate a model
        thoroughly by hand before using it in an automated way.

        :param as_file: return as BytesIO (default) or File
        """
    @overload
    def generate_xml_input(self, *, as_file: Literal[True]) -> File:
        """Generates the input XML file from the model.

        Whether the input XML represents a valid model depends on many things, for example on
        combinations of parameters. The model gives no guarantee of that: validate a model
        thoroughly by hand before using it in an automated way.

        :param as_file: return as BytesIO (default) or File
        """
    @overload
    def generate_xml_input(self, *, as_file: bool = False) -> BytesIO | File:
        """Generates the input XML file from the model.

        Whether the input XML represents a valid model depends on many things, for example on
        combinations of parameters. The model gives no guarantee of that: validate a model
        thoroughly by hand before using it in an automated way.

        :param as_file: return as BytesIO (default) or File
        """
    def _serialize(self) -> dict[str, Any]: ...

class _EnumEncoder(JSONEncoder):
    """To auto-serialize Enum type. """
    def default(self, o: Any) -> Any: ...

class OpenModel(_Model):
    """A fennick model built object by object, in the open model's own terms: materials, cross
    sections, reinforced cross sections, check members, check sections and member data;
    generate_xml_input gives the program's input XML.
    """
    def __init__(self, *, project_data: ProjectData | None = None, code_settings: CodeSettings | None = None) -> None:
        """Model to create a fennick open model object by object.

        The model gives no guarantee that the input file it produces is valid for fennick: validity
        depends on combinations of parameters that are not tested here. Validate a model by hand
        before using it in an automated way.

        Usage:

            1. OpenModel(), optionally with project data and code settings
            2. create_matconcrete_ec2, then create_cross_section_parameter or
               create_cross_section_component
            3. create_reinforced_cross_section, create_matreinforcement_ec2, then bars and
               stirrups on the reinforced cross section
            4. create_check_member1d
            5. add_check_section, then extremes on it with create_extreme (LoadingSLS and
               LoadingULS from ResultOfInternalForces)
            6. add_member_data_ec2 (after add_check_section for the same member)
            7. generate_xml_input()

        :param project_data: project data
        :param code_settings: code settings
        """
    def create_matconcrete_ec2(self, base_material: ConcreteMaterial, name: str | None = None, *, e_modulus: float = 32800.0, g_modulus: float = 13667.0, poisson: float = 0.2, unit_mass: float = 2500.0, specific_heat: float = 0.6, thermal_expansion: float = 1e-05, thermal_conductivity: float = 45.0, is_default: bool = False, order_in_code: int = 1, thermal_state: ThermalState | None = None, fck_28: float | None = None, stone_diameter: float = 0.016, cement_class: ConcCementClass = ConcCementClass.R, aggregate_type: ConcAggregateType = ConcAggregateType.QUARTZITE, diagram_type: ConcDiagramType = ConcDiagramType.PARABOLIC, silica_fume: bool = False, plain_concrete_diagram: bool = False, dep_params: ConcDependentParams | None = None) -> MatConcreteEc2:
        """Create a concrete material (Eurocode).

        :param base_material: base grade
        :param name: name of the material (default: the grade's name)
        :param e_modulus: Young's modulus [MPa]
        :param g_modulus: shear modulus [MPa]
        :param poisson: Poisson's ratio
        :param unit_mass: unit mass [kg/m3]
        :param fck_28: characteristic compressive cylinder strength at 28 days [MPa] (default: the grade's)
        :param stone_diameter: aggregate size [m]
        """
    def create_matreinforcement_ec2(self, base_material: ReinforcementMaterial, name: str | None = None, *, e_modulus: float = 200000.0, g_modulus: float = 83333.0, poisson: float = 0.2, unit_mass: float = 7850.0, specific_heat: float = 0.6, thermal_expansion: float = 1e-05, thermal_conductivity: float = 45.0, is_default: bool = False, order_in_code: int = 1, thermal_state: ThermalState | None = None, bar_surface: BarSurface = BarSurface.RIBBED, fyk: float | None = None, ftk_by_fyk: float | None = None, epsuk: float | None = None, ftk: float | None = None, class_: ReinfClass = ReinfClass.B, type_: ReinfType = ReinfType.BARS, fabrication: ReinfFabrication = ReinfFabrication.HOT_ROLLED, diagram_type: ReinfDiagramType = ReinfDiagramType.BILINEAR_INCLINED) -> MatReinforcementEc2:
        """Create a reinforcement material (Eurocode).

        :param base_material: base grade
        :param name: name of the material (default: the grade's name)
        :param fyk: characteristic yield strength [MPa] (default: the grade's)
        :param ftk_by_fyk: ratio k = ftk / fyk (default: the grade's)
        :param epsuk: characteristic strain at maximum load [1e-4] (default: the grade's)
        :param ftk: characteristic tensile strength [MPa] (default: the grade's fyk * k)
        """
    def create_cross_section_component(self, name: str | None = None) -> CrossSectionComponent:
        """Create an empty cross section; add its components with `create_component`.

        :param name: name of the cross section (default: empty)
        """
    def create_cross_section_parameter(self, cross_section_type: CrossSectionType, material: MatConcrete, name: str | None = None, **parameters: Any) -> CrossSectionParameter:
        """Create a cross section of a section type and its dimensions.

        :param cross_section_type: section type
        :param material: material created by `create_matconcrete_ec2`
        :param name: name of the cross section (default: empty)
        :param parameters: the dimensions of the section type:

            - O: D
            - RECT: Width, Height
            - TRAPEZOID: H, Bb, Bt
            - IGN: H, Bh, Bs, Ts, Th, Tw
            - IGH: H, Bh, Bs, Ts, Th, Tw, Bfh, Tfh
            - BEAM_SHAPE_I_HAUNCH_CHAMFER: Bbf, Hbf, Hbfh, Bw, H, Htfh, Htf, Btf, Bwh
            - TG: Height, Width, TopFlangeWidth, WallWidth
            - TTFH: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch
            - TGREV: Height, Width, TopFlangeWidth, WallWidth
            - TCHAMFER_1: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch2, WallHaunch2
            - TCHAMFER_2: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch2, WallHaunch1, WallHaunch2
            - TWH: Height, Width, TopFlangeWidth, WallWidth, WallHaunch
            - TTFHREV: Height, Width, TopFlangeWidth, WallWidth, TopFlangeHaunch
            - TWHREV: Height, Width, TopFlangeWidth, WallWidth, WallHaunch
        """
    def create_reinforced_cross_section(self, cross_section: CrossSection, name: str | None = None) -> ReinforcedCrossSection:
        """Create a reinforced cross section; add bars and stirrups on it.

        :param cross_section: cross section created by `create_cross_section_parameter` or
            `create_cross_section_component`
        :param name: name of the reinforced cross section (default: R + id)
        """
    def create_check_member1d(self, name: str | None = None) -> CheckMember1D:
        """Create a one-dimensional check member.

        :param name: name of the member (default: 'M ' + id)
        """
    def add_check_section(self, check_member: CheckMember, reinf_section: ReinforcedCrossSection, description: str | None = None) -> CheckSection:
        """Add a section check on a check member; add extremes on it with `create_extreme`.

        :param check_member: check member
        :param reinf_section: reinforced cross section
        :param description: description or name of the check section (default: S + id)
        """
    def add_member_data_ec2(self, member: CheckMember, member_type: MemberType, two_way_slab_type: TwoWaySlabType, *, calculation_setup: CalculationSetup | None = None, coeff_kx_for_wmax: float | None = None, exposure_class_data: ExposureClassesDataEc2 | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> None:
        """Add the member data (Eurocode) of a check member.

        :param member: check member
        :param member_type: structural type of the member
        :param two_way_slab_type: two-way slab type
        :param calculation_setup: checks to run (default: capacity N-M(-M), shear, interaction,
            stress limitation, crack width and detailing)
        :param coeff_kx_for_wmax: coefficient kx for the crack width limit, Dutch annex only (default: 1.0)
        :param exposure_class_data: exposure classes (default: no corrosion)
        :param creep_coefficient: final creep coefficient (default: computed)
        :param relative_humidity: relative humidity [%] (default: 65)
        """

class _SectionPrototype(ABC):
    """Abstract base class of all section prototypes. """
    @abstractmethod
    def __init__(self) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> CrossSectionType: ...
    @property
    @abstractmethod
    def _parameters(self) -> dict[str, Any]: ...

class SectionPrototype1D(_SectionPrototype, ABC):
    """Abstract base class of all 1D section prototypes. """
    @abstractmethod
    def __init__(self) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> CrossSectionType: ...
    @property
    @abstractmethod
    def _parameters(self) -> dict[str, Any]: ...

class RectSection(SectionPrototype1D):
    """Rectangular section, with its origin at the centroid. """
    def __init__(self, width: float, height: float) -> None:
        """:param width: width of the section [m]
        :param height: height of the section [m]
        """
    @property
    def _type(self) -> CrossSectionType: ...
    @property
    def _parameters(self) -> dict[str, Any]: ...

class GeneralShape(SectionPrototype1D):
    """General polygonal section, with or without openings. """
    def __init__(self, outline: Sequence[tuple[float, float]], *, openings: Sequence[Sequence[tuple[float, float]]] | None = None) -> None:
        """:param outline: vertices (y, z) of the outline [m]; closed automatically
        :param openings: openings, each given by its vertices (y, z) [m]; closed automatically
        """
    @property
    def _type(self) -> CrossSectionType: ...
    @property
    def _parameters(self) -> dict[str, Any]: ...

class _SectionPrototype2D(_SectionPrototype, ABC):
    """Abstract base class of all 2D section prototypes. """
    @abstractmethod
    def __init__(self, thickness: float) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> CrossSectionType: ...
    @property
    @abstractmethod
    def _parameters(self) -> dict[str, Any]: ...

class Member:
    """Base class of all member types. """
    def __init__(self, rcs: ReinforcedCrossSection, check_section: CheckSection) -> None: ...
    @property
    def bars(self) -> list[ReinforcedBar]:
        """The bars of the member. """
    @property
    def stirrups(self) -> list[Stirrup]:
        """The stirrups of the member. """
    @property
    def extremes(self) -> list[CheckSectionExtreme]:
        """The extremes of the member. """
    def create_bar(self, coordinates: tuple[float, float], diameter: float, material: MatReinforcement) -> None:
        """Create a single reinforcement bar.

        :param coordinates: position (y, z) of the centre of the bar [m]
        :param diameter: diameter of the bar [m]
        :param material: reinforcement material
        """
    def create_bar_layer(self, *, origin: tuple[float, float], diameter: float, material: MatReinforcement, number_of_bars: int, delta_y: float | None = None, delta_z: float | None = None) -> None:
        """Create a line of bars of one diameter and material.

        :param origin: position (y, z) of the first bar [m]
        :param diameter: diameter of the bars [m]
        :param material: reinforcement material
        :param number_of_bars: number of bars (minimum 2)
        :param delta_y: distance from the first to the last bar along y [m]
        :param delta_z: distance from the first to the last bar along z [m]
        """
    def create_stirrup(self, points: Sequence[tuple[float, float] | tuple[tuple[float, float], tuple[float, float]]], diameter: float, material: MatReinforcement, distance: float, shear_check: bool | None = None, torsion_check: bool | None = None, mandrel_diameter_factor: float | None = None, anchorage_length: float | None = None) -> None:
        """Create a stirrup as a polyline.

        :param points: vertices (y, z) or arcs ((y_end, z_end), (y_on_arc, z_on_arc)); the first entry is the
            start point and must be a vertex [m]
        :param diameter: bar diameter of the stirrup [m]
        :param material: reinforcement material
        :param distance: longitudinal spacing of the stirrups [m]
        :param shear_check: take the stirrup into account in the shear check (default: False)
        :param torsion_check: take the stirrup into account in the torsion check (default: False)
        :param mandrel_diameter_factor: inner mandrel diameter as a multiple of the stirrup diameter
            (default: 1.0)
        :param anchorage_length: anchorage length [m] (default: 0.0)
        """
    def create_extreme(self, *, description: str | None = None, accidental: LoadingULS | None = None, fatigue: FatigueLoading | None = None, frequent: LoadingSLS | None = None, fundamental: LoadingULS | None = None, characteristic: LoadingSLS | None = None, quasi_permanent: LoadingSLS | None = None) -> None:
        """Create an extreme: a set of internal forces for which the section is verified.

        :param description: name of the extreme (default: the section's description + ' - E ' + number)
        :param accidental: accidental loading (ULS)
        :param fatigue: fatigue loading
        :param frequent: frequent loading (SLS)
        :param fundamental: fundamental loading (ULS)
        :param characteristic: characteristic loading (SLS)
        :param quasi_permanent: quasi-permanent loading (SLS)
        """

class Beam(Member):
    """Do not use this __init__ directly, but create the object by :meth:`~.fennick.Model.create_beam` """

class CompressionMember(Member):
    """Do not use this __init__ directly, but create the object by :meth:`~.fennick.Model.create_compression_member` """

class OneWaySlab(Member):
    """Do not use this __init__ directly, but create the object by :meth:`~.fennick.Model.create_one_way_slab` """

class Model(_Model):
    """A fennick model built by members: materials, then beams, compression members and one-way slabs
    made from section prototypes, each with the open-model objects of its check section;
    generate_xml_input gives the program's input XML.
    """
    def __init__(self, *, project_data: ProjectData | None = None, code_settings: CodeSettings | None = None) -> None:
        """Model to create members from section prototypes.

        Usage::

            model = Model()
            concrete = model.create_concrete_material(ConcreteMaterial.C30_37)
            steel = model.create_reinforcement_material(ReinforcementMaterial.B_500B)
            beam = model.create_beam(RectSection(0.5, 1.0), concrete)
            beam.create_bar((0.0, -0.45), 0.02, steel)
            beam.create_extreme(frequent=..., fundamental=...)
            input_xml = model.generate_xml_input()

        A generated input file is not guaranteed to describe a valid model: validate models by hand
        before using them in an automated way.

        :param project_data: project data
        :param code_settings: code settings
        """
    def create_concrete_material(self, base_material: ConcreteMaterial, name: str | None = None, *, unit_mass: float = 2500.0, fck: float | None = None, stone_diameter: float = 0.016, cement_class: ConcCementClass = ConcCementClass.R, aggregate_type: ConcAggregateType = ConcAggregateType.QUARTZITE, diagram_type: ConcDiagramType = ConcDiagramType.PARABOLIC, silica_fume: bool = False, plain_concrete_diagram: bool = False, dep_params: ConcDependentParams | None = None) -> MatConcreteEc2:
        """Create a concrete material.

        :param base_material: base grade
        :param name: name of the material (default: the grade's name)
        :param unit_mass: unit mass [kg/m3]
        :param fck: characteristic compressive cylinder strength at 28 days [MPa] (default: the grade's)
        :param stone_diameter: aggregate size [m]
        """
    def create_reinforcement_material(self, base_material: ReinforcementMaterial, name: str | None = None, *, unit_mass: float = 7850.0, e_modulus: float = 200000.0, fyk: float | None = None, ftk_by_fyk: float | None = None, epsuk: float | None = None, type_: ReinfType = ReinfType.BARS, bar_surface: BarSurface = BarSurface.RIBBED, class_: ReinfClass = ReinfClass.B, fabrication: ReinfFabrication = ReinfFabrication.HOT_ROLLED, diagram_type: ReinfDiagramType = ReinfDiagramType.BILINEAR_INCLINED) -> MatReinforcementEc2:
        """Create a reinforcement material.

        :param base_material: base grade
        :param name: name of the material (default: the grade's name)
        :param unit_mass: unit mass [kg/m3]
        :param e_modulus: Young's modulus [MPa]
        :param fyk: characteristic yield strength [MPa] (default: the grade's)
        :param ftk_by_fyk: ratio k = ftk / fyk (default: the grade's)
        :param epsuk: characteristic strain at maximum load [1e-4] (default: the grade's)
        """
    def create_beam(self, cs: SectionPrototype1D, material: MatConcrete, *, calculation_control: CalculationSetup | None = None, name: str | None = None, rcs_name: str | None = None, design_member_name: str | None = None, exposure_classes: ExposureClassesDataEc2 | None = None, coeff_kx: float | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> Beam:
        """Create a beam section.

        :param cs: section prototype
        :param material: concrete material, created by `create_concrete_material`
        :param calculation_control: checks to run (default: capacity N-M(-M), shear, interaction, stress
            limitation, crack width and detailing)
        :param name: name of the section
        :param rcs_name: name of the reinforced cross section
        :param design_member_name: name of the design member
        :param exposure_classes: corrosion exposure classes (default: no corrosion)
        :param coeff_kx: coefficient k_x of 7.3.1, Dutch annex only (default: 1.0)
        :param creep_coefficient: final value of the creep coefficient (default: calculated)
        :param relative_humidity: relative humidity [%] (default: 65)
        """
    def create_compression_member(self, cs: SectionPrototype1D, material: MatConcrete, *, calculation_control: CalculationSetup | None = None, name: str | None = None, rcs_name: str | None = None, design_member_name: str | None = None, exposure_classes: ExposureClassesDataEc2 | None = None, coeff_kx: float | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> CompressionMember:
        """Create a compression member section.

        :param cs: section prototype
        :param material: concrete material, created by `create_concrete_material`
        :param calculation_control: checks to run (default: capacity N-M(-M), shear, interaction, stress
            limitation, crack width and detailing)
        :param name: name of the section
        :param rcs_name: name of the reinforced cross section
        :param design_member_name: name of the design member
        :param exposure_classes: corrosion exposure classes (default: no corrosion)
        :param coeff_kx: coefficient k_x of 7.3.1, Dutch annex only (default: 1.0)
        :param creep_coefficient: final value of the creep coefficient (default: calculated)
        :param relative_humidity: relative humidity [%] (default: 65)
        """
    def create_one_way_slab(self, cs: SectionPrototype1D, material: MatConcrete, *, calculation_control: CalculationSetup | None = None, name: str | None = None, rcs_name: str | None = None, design_member_name: str | None = None, exposure_classes: ExposureClassesDataEc2 | None = None, coeff_kx: float | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None) -> OneWaySlab:
        """Create a one-way slab member section.

        :param cs: section prototype
        :param material: concrete material, created by `create_concrete_material`
        :param calculation_control: checks to run (default: capacity N-M(-M), shear, interaction, stress
            limitation, crack width and detailing)
        :param name: name of the section
        :param rcs_name: name of the reinforced cross section
        :param design_member_name: name of the design member
        :param exposure_classes: corrosion exposure classes (default: no corrosion)
        :param coeff_kx: coefficient k_x of 7.3.1, Dutch annex only (default: 1.0)
        :param creep_coefficient: final value of the creep coefficient (default: calculated)
        :param relative_humidity: relative humidity [%] (default: 65)
        """
    def _create_1d_section(self, member_type: MemberType, cs: SectionPrototype1D, material: MatConcrete, calculation_control: CalculationSetup | None = None, name: str | None = None, rcs_name: str | None = None, exposure_classes: ExposureClassesDataEc2 | None = None, coeff_kx: float | None = None, creep_coefficient: float | None = None, relative_humidity: float | None = None, *, design_member_name: str | None = None) -> tuple[ReinforcedCrossSection, CheckSection]: ...

class RcsOutputFileParser:
    """Streaming reader of the fennick result XML, section by section.

    Results that can be extracted per section, see SectionResult: capacity, shear, torsion,
    interaction, crack_width, detailing, stress_limitation and fatigue.

    Usage::

        parser = RcsOutputFileParser(xml_file)
        for section in parser.section_results():
            section.shear()

        section = parser.section_result(4)
        for extreme in section.extremes():
            extreme['capacity']
    """
    class SectionResult:
        """Parsed result section, on which specific results can be retrieved. """
        def __init__(self, id_: int, element: Element) -> None:
            """Not for direct use: take the sections from :meth:`RcsOutputFileParser.section_results`. """
        @property
        def id_(self) -> int:
            """The 'SectionId' of the current section. """
        def capacity(self) -> list[dict[str, Any] | None]:
            """The capacity results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def shear(self) -> list[dict[str, Any] | None]:
            """The shear results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def torsion(self) -> list[dict[str, Any] | None]:
            """The torsion results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def interaction(self) -> list[dict[str, Any] | None]:
            """The interaction results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def crack_width(self) -> list[dict[str, dict[str, Any] | None] | None]:
            """The short- and long-term crack width results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def detailing(self) -> list[dict[str, float | str | None] | None]:
            """The unity checks of the longitudinal reinforcement and of the shear reinforcement of all
            extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def stress_limitation(self) -> list[dict[str, dict[str | None, float | None] | dict[str, dict[str, float | str | None]] | None] | None]:
            """The short- and long-term stress limitation results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def fatigue(self) -> list[dict[str, Any] | None]:
            """The fatigue results of all extremes.

            One entry per extreme, None where the extreme lacks the result.
            """
        def extremes(self) -> list[dict[str, Any]]:
            """All results combined per extreme for the current section. """
    def __init__(self, xml_file: BinaryIO | TextIO) -> None:
        """:param xml_file: fennick XML output file"""
    def section_results(self) -> Iterator[RcsOutputFileParser.SectionResult]:
        """Iterate over the sections of the result file, one at a time. """
    def section_result(self, id_: int) -> RcsOutputFileParser.SectionResult:
        """The section with the given 'SectionId'. """
    def _reset_file(self) -> None: ...

class OutputFileParser:
    """Reader of the whole fennick result XML, parsed into memory when it is made: the section ids, the
    raw results and the per-extreme results of each section. For very large result files use
    RcsOutputFileParser.
    """
    def __init__(self, xml_file: StringIO | BytesIO) -> None:
        """Reader of the whole fennick result XML. For very large result files use RcsOutputFileParser.

        Usage::

            parser = OutputFileParser(xml_file)
            for section_id in parser.section_ids:
                parser.capacity_results(section_id)

        :param xml_file: fennick XML output file
        """
    @property
    def section_ids(self) -> list[int]:
        """The ids of all sections in the result file. """
    def raw_results(self) -> dict[str, Any]:
        """The complete result file as nested dictionaries. """
    @classmethod
    def _element_to_dict(cls, e: Element) -> dict[str, Any]: ...
    def _section_element(self, section_id: int) -> Element: ...
    def capacity_results(self, section_id: int) -> list[dict[str, Any] | None]:
        """The capacity results: the result of the applied internal forces.

        One entry per extreme, None where the extreme lacks the result.
        """
    def shear_results(self, section_id: int) -> list[dict[str, Any] | None]:
        """The shear results: the shear resistances.

        One entry per extreme, None where the extreme lacks the result.
        """
    def crack_width_results(self, section_id: int) -> list[dict[str, dict[str, Any] | None] | None]:
        """The short- and long-term crack widths.

        One entry per extreme, None where the extreme lacks the result.
        """
    def detailing_results(self, section_id: int) -> list[dict[str, float | str | None] | None]:
        """The unity checks of the longitudinal and the shear reinforcement.

        One entry per extreme, None where the extreme lacks the result.
        """
    def stress_limitation_results(self, section_id: int) -> list[dict[str, dict[str | None, float | None] | dict[str, dict[str, float | str | None]] | None] | None]:
        """The short- and long-term stress limitation results.

        One entry per extreme, None where the extreme lacks the result.
        """
    def fatigue_results(self, section_id: int) -> list[dict[str, Any] | None]:
        """The fatigue results.

        One entry per extreme, None where the extreme lacks the result.
        """
