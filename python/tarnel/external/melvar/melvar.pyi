from collections.abc import Iterable, Mapping, Sequence
from enum import Enum
from io import BytesIO
from tarnel.external.melvar.object import FreeLoad, LineSupport
from typing import Any, BinaryIO, ClassVar, Literal, TextIO, overload
from xml.etree.ElementTree import Element
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _StreamedDict as _StreamedDict
from tarnel.geometry import Vector as Vector
from tarnel.external.melvar.object import Material as Material
from tarnel.external.melvar.object import Concrete as Concrete
from tarnel.external.melvar.object import ArbitraryProfile as ArbitraryProfile
from tarnel.external.melvar.object import ArbitraryProfileSpan as ArbitraryProfileSpan
from tarnel.external.melvar.object import SectionOnBeam as SectionOnBeam
from tarnel.external.melvar.object import Beam as Beam
from tarnel.external.melvar.object import CrossSection as CrossSection
from tarnel.external.melvar.object import RectangularCrossSection as RectangularCrossSection
from tarnel.external.melvar.object import CircularCrossSection as CircularCrossSection
from tarnel.external.melvar.object import LineSupportLine as LineSupportLine
from tarnel.external.melvar.object import LineSupportSurface as LineSupportSurface
from tarnel.external.melvar.object import OpenSlab as OpenSlab
from tarnel.external.melvar.object import RigidArm as RigidArm
from tarnel.external.melvar.object import Plane as Plane
from tarnel.external.melvar.object import Node as Node
from tarnel.external.melvar.object import PointSupport as PointSupport
from tarnel.external.melvar.object import LineLoad as LineLoad
from tarnel.external.melvar.object import PointLoad as PointLoad
from tarnel.external.melvar.object import SurfaceLoad as SurfaceLoad
from tarnel.external.melvar.object import ThermalLoad as ThermalLoad
from tarnel.external.melvar.object import ThermalSurfaceLoad as ThermalSurfaceLoad
from tarnel.external.melvar.object import FreeSurfaceLoad as FreeSurfaceLoad
from tarnel.external.melvar.object import FreeLineLoad as FreeLineLoad
from tarnel.external.melvar.object import FreePointLoad as FreePointLoad
from tarnel.external.melvar.object import LoadGroup as LoadGroup
from tarnel.external.melvar.object import LoadCase as LoadCase
from tarnel.external.melvar.object import LoadCombination as LoadCombination
from tarnel.external.melvar.object import ResultClass as ResultClass
from tarnel.external.melvar.object import PermanentLoadCase as PermanentLoadCase
from tarnel.external.melvar.object import VariableLoadCase as VariableLoadCase
from tarnel.external.melvar.object import IntegrationStrip as IntegrationStrip
from tarnel.external.melvar.object import MeshSetup as MeshSetup
from tarnel.external.melvar.object import PointMomentNode as PointMomentNode
from tarnel.external.melvar.object import HingeOnBeam as HingeOnBeam
from tarnel.external.melvar.object import LineForceSurface as LineForceSurface
from tarnel.external.melvar.object import NonLinearLoadCombination as NonLinearLoadCombination
from tarnel.external.melvar.object import NonLinearFunction as NonLinearFunction
from tarnel.external.melvar.object import Subsoil as Subsoil
from tarnel.external.melvar.object import SurfaceSupportSurface as SurfaceSupportSurface
from tarnel.external.melvar.object import CircularHollowCrossSection as CircularHollowCrossSection
from tarnel.external.melvar.object import CircularComposedCrossSection as CircularComposedCrossSection
from tarnel.external.melvar.object import HingeOnPlane as HingeOnPlane
from tarnel.external.melvar.object import Orthotropy as Orthotropy
from tarnel.external.melvar.object import LineMomentOnBeam as LineMomentOnBeam
from tarnel.external.melvar.object import LineMomentOnPlane as LineMomentOnPlane
from tarnel.external.melvar.object import SectionOnPlane as SectionOnPlane
from tarnel.external.melvar.object import InternalEdge as InternalEdge
from tarnel.external.melvar.object import Layer as Layer
from tarnel.external.melvar.object import PointSupportLine as PointSupportLine
from tarnel.external.melvar.object import NumericalCrossSection as NumericalCrossSection
from tarnel.external.melvar.object import PointLoadNode as PointLoadNode
from tarnel.external.melvar.object import SolverSetup as SolverSetup
from tarnel.external.melvar.object import LibraryCrossSection as LibraryCrossSection
from tarnel.external.melvar.object import ProjectData as ProjectData
from tarnel.external.melvar.object import CrossLink as CrossLink
from tarnel.external.melvar.object import Selection as Selection
from tarnel.external.melvar.object import MelvarObject as MelvarObject
from tarnel.external.melvar.object import AveragingStrip as AveragingStrip
from tarnel.core import File as File
from tarnel.core import _post_on_addon_endpoint as _post_on_addon_endpoint
from tarnel.errors import ExecutionError as ExecutionError
from tarnel.errors import LicenseError as LicenseError
from tarnel.errors import InternalError as InternalError
from tarnel.errors import MelvarParsingError as MelvarParsingError

class CalcSetting(Enum):
    """Enumeration of calculation settings:

    - NONE: without any recalculations
    - NOC: No calculation
    - LIN: Linear calculation (Delete all calculated results when exists)
    - NEL: Nonlinear calculation
    - EIG: Eigen frequencies calculation
    - STB: Stability calculation
    - INF: Influence lines calculation
    - MOB: Mobile loads calculation
    - TDA: TDA calculation
    - SLN: Soilin calculation
    - PHA: Phases calculation
    - NPH: Nonlinear phases
    - CSS: Recalculation of cross sections
    - NST: Nonlinear stability
    - TID: Test of input data - solver link only
    """
    NONE = 'NONE'
    NOC = 'NOC'
    LIN = 'LIN'
    NEL = 'NEL'
    EIG = 'EIG'
    STB = 'STB'
    INF = 'INF'
    MOB = 'MOB'
    TDA = 'TDA'
    SLN = 'SLN'
    PHA = 'PHA'
    NPH = 'NPH'
    CSS = 'CSS'
    NST = 'NST'
    TID = 'TID'

class ResultType(Enum):
    """Enumeration of result types:

    - NONE: nothing besides the output XML
    - MODEL: the updated melvar model (.esa) after calculation
    - ENGINEERING_REPORT: the engineering report named by `output_document`
    """
    NONE = 'XML'
    MODEL = 'MODEL'
    ENGINEERING_REPORT = 'ENGINEERING_REPORT'

class MelvarAnalysis(ExternalProgram):
    """Performs an analysis with MELVAR on a worker.

    Start the analysis with `execute` and an appropriate time-out in seconds; the output file is
    then given by `get_xml_output_file`.

    Exceptions which can be raised during calculation:

        - :class:`tarnel.errors.LicenseError`: no license available
        - :class:`tarnel.errors.ExecutionError`: generic error. Error message provides more information
    """
    input_file: BytesIO | File
    xml_def_file: BytesIO | File
    melvar_model: BytesIO | File
    calculation_setting: CalcSetting
    xml_doc_name: str | None
    def __init__(self, input_file: BytesIO | File, xml_def_file: BytesIO | File, melvar_model: BytesIO | File, calculation_setting: CalcSetting = CalcSetting.LIN, xml_doc_name: str | None = 'output', *, result_type: ResultType = ResultType.MODEL, output_document: str | None = '') -> None:
        """:param input_file: MELVAR input XML file.
        :param xml_def_file: MELVAR input .def file.
        :param melvar_model: MELVAR .esa model.
        :param calculation_setting: Available calculation settings according to the documentation of ESA_XML.exe:

            - NONE: without any recalculations
            - NOC: No calculation
            - LIN: Linear calculation (Delete all calculated results when exists)
            - NEL: Nonlinear calculation
            - EIG: Eigen frequencies calculation
            - STB: Stability calculation
            - INF: Influence lines calculation
            - MOB: Mobile loads calculation
            - TDA: TDA calculation
            - SLN: Soilin calculation
            - PHA: Phases calculation
            - NPH: Nonlinear phases
            - CSS: Recalculation of cross sections
            - NST: Nonlinear stability
            - TID: Test of input data - solver link only

        :param xml_doc_name: Name of XML IO document for export.
        :param result_type: The extra result wanted besides the output XML: the updated .esa model (MODEL),
            an engineering report (ENGINEERING_REPORT) or nothing (NONE).
        :param output_document: Name of the report to return; must match the name of a report defined in the
            .esa model.
        """
    def _write_job_content(self, w: TextIO) -> None: ...
    def _handle_execution_error(self, message: str | None) -> None: ...
    @overload
    def get_xml_output_file(self, as_file: Literal[False] = False) -> BytesIO | None:
        """Returns the output XML file generated by MELVAR. Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_xml_output_file(self, as_file: Literal[True]) -> File | None:
        """Returns the output XML file generated by MELVAR. Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_xml_output_file(self, as_file: bool = False) -> BytesIO | File | None:
        """Returns the output XML file generated by MELVAR. Call `execute` first.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_updated_esa_model(self, as_file: Literal[False] = False) -> BytesIO | None:
        """Returns the updated .esa model, which holds the data that was read into the model while
        ESA_XML.exe was called. Only present when the analysis was made with ResultType.MODEL.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_updated_esa_model(self, as_file: Literal[True]) -> File | None:
        """Returns the updated .esa model, which holds the data that was read into the model while
        ESA_XML.exe was called. Only present when the analysis was made with ResultType.MODEL.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_updated_esa_model(self, as_file: bool = False) -> BytesIO | File | None:
        """Returns the updated .esa model, which holds the data that was read into the model while
        ESA_XML.exe was called. Only present when the analysis was made with ResultType.MODEL.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_engineering_report(self, as_file: Literal[False] = False) -> BytesIO | None:
        """Returns the engineering report (.pdf). Only present when the analysis was made with
        ResultType.ENGINEERING_REPORT.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_engineering_report(self, as_file: Literal[True]) -> File | None:
        """Returns the engineering report (.pdf). Only present when the analysis was made with
        ResultType.ENGINEERING_REPORT.

        :param as_file: Return as BytesIO (default) or File
        """
    @overload
    def get_engineering_report(self, as_file: bool = False) -> BytesIO | File | None:
        """Returns the engineering report (.pdf). Only present when the analysis was made with
        ResultType.ENGINEERING_REPORT.

        :param as_file: Return as BytesIO (default) or File
        """
    @staticmethod
    def get_xml_def_name(input_file: BinaryIO | TextIO) -> str | None:
        """The name of the definition file (.def) that an input XML refers to. """

class Model:
    """Model used to construct a MELVAR model and to generate its corresponding input XML file, which in turn is used as input of :class:`MelvarAnalysis`. See the tutorial for a more elaborate explanation.

    Example:

    .. code-block:: python

        model = Model()

        # create nodes
        n1 = model.create_node('K1', 0, 0, 0)
        n2 = model.create_node('K2', 5, 0, 0)

        # create a cross-section of a material that exists in the .esa model
        material = Material(122, 'C30/37')
        cross_section = model.create_circular_cross_section('css1', material, 0.3)

        # create a beam
        beam = model.create_beam(n1, n2, cross_section)

        # create a support
        freedom = (PointSupport.Freedom.RIGID,) * 6
        model.create_point_support('Sn1', n1, PointSupport.Type.STANDARD, freedom,
                                   (0, 0, 0, 0, 0, 0), PointSupport.CSys.GLOBAL)

        # create a load group, a load case and a combination
        load_group = model.create_load_group('LG1', LoadGroup.LoadOption.VARIABLE,
                                             LoadGroup.RelationOption.STANDARD,
                                             LoadGroup.LoadTypeOption.CAT_A)
        load_case = model.create_variable_load_case('LC1', 'my description', load_group,
                                                    LoadCase.VariableLoadType.STATIC,
                                                    LoadCase.Specification.STANDARD,
                                                    LoadCase.Duration.SHORT)
        model.create_load_combination('C1', LoadCombination.Type.ENVELOPE_SERVICEABILITY,
                                      {load_case: 1})

        # generate the input XML and the .def file
        input_xml, input_def = model.generate_xml_input()
    """
    def __init__(self, *, mesh_setup: MeshSetup | None = None, solver_setup: SolverSetup | None = None, project_data: ProjectData | None = None) -> None:
        """:param mesh_setup: Optional mesh settings
        :param solver_setup: Optional solver settings
        :param project_data: Optional project settings
        """
    @property
    def layers(self) -> tuple[Layer, ...]:
        """The layers made by create_layer, in creation order."""
    @property
    def concrete_materials(self) -> tuple[Concrete, ...]:
        """The concrete materials updated by update_concrete_material, in that order."""
    @property
    def nonlinear_functions(self) -> tuple[NonLinearFunction, ...]:
        """The non-linear functions made by create_nonlinear_function, in creation order."""
    @property
    def subsoils(self) -> tuple[Subsoil, ...]:
        """The subsoils made by create_subsoil, in creation order."""
    @property
    def orthotropy_objects(self) -> tuple[Orthotropy, ...]:
        """The orthotropy objects made by create_orthotropy, in creation order."""
    @property
    def selections(self) -> tuple[Selection, ...]:
        """The selections made by create_selection, in creation order."""
    @property
    def cross_sections(self) -> tuple[CrossSection, ...]:
        """The cross-sections made by the cross-section creation methods, in creation order."""
    @property
    def nodes(self) -> tuple[Node, ...]:
        """The nodes made by create_node (also for circular planes), in creation order."""
    @property
    def beams(self) -> tuple[Beam, ...]:
        """The beams made by create_beam, in creation order."""
    @property
    def cross_links(self) -> tuple[CrossLink, ...]:
        """The cross links made by create_cross_link, in creation order."""
    @property
    def arbitrary_profiles(self) -> tuple[ArbitraryProfile, ...]:
        """The arbitrary profiles made by create_arbitrary_profile, in creation order."""
    @property
    def hinges_on_beam(self) -> tuple[HingeOnBeam, ...]:
        """The hinges on beams made by create_hinge_on_beam, in creation order."""
    @property
    def hinges_on_plane(self) -> tuple[HingeOnPlane, ...]:
        """The hinges on plane or internal edges made by create_hinge_on_plane, in creation order."""
    @property
    def sections_on_beam(self) -> tuple[SectionOnBeam, ...]:
        """The sections on beams made by create_section_on_beam, in creation order."""
    @property
    def sections_on_plane(self) -> tuple[SectionOnPlane, ...]:
        """The sections on planes made by create_section_on_plane, in creation order."""
    @property
    def planes(self) -> tuple[Plane, ...]:
        """The planes made by create_plane and create_circular_plane, in creation order."""
    @property
    def open_slabs(self) -> tuple[OpenSlab, ...]:
        """The open slabs made by create_open_slab, in creation order."""
    @property
    def internal_edges(self) -> tuple[InternalEdge, ...]:
        """The internal edges made by create_internal_edge, in creation order."""
    @property
    def rigid_arms(self) -> tuple[RigidArm, ...]:
        """The rigid arms made by create_rigid_arm, in creation order."""
    @property
    def point_supports(self) -> tuple[PointSupport, ...]:
        """The point supports in nodes made by create_point_support, in creation order."""
    @property
    def point_supports_line(self) -> tuple[PointSupportLine, ...]:
        """The point supports on beams made by create_point_support_on_beam, in creation order."""
    @property
    def line_supports_line(self) -> tuple[LineSupportLine, ...]:
        """The line supports on beams made by create_line_support_on_beam, in creation order."""
    @property
    def line_supports_surface(self) -> tuple[LineSupportSurface, ...]:
        """The line supports on plane or internal edges made by create_line_support_on_plane, in creation order."""
    @property
    def surface_supports(self) -> tuple[SurfaceSupportSurface, ...]:
        """The surface supports made by create_surface_support, in creation order."""
    @property
    def load_cases(self) -> tuple[LoadCase, ...]:
        """The permanent and variable load cases, in creation order."""
    @property
    def load_groups(self) -> tuple[LoadGroup, ...]:
        """The load groups made by create_load_group, in creation order."""
    @property
    def load_combinations(self) -> tuple[LoadCombination, ...]:
        """The load combinations made by create_load_combination, in creation order."""
    @property
    def nonlinear_load_combinations(self) -> tuple[NonLinearLoadCombination, ...]:
        """The non-linear load combinations made by create_nonlinear_load_combination, in creation order."""
    @property
    def result_classes(self) -> tuple[ResultClass, ...]:
        """The result classes made by create_result_class, in creation order."""
    @property
    def point_loads_node(self) -> tuple[PointLoadNode, ...]:
        """The point loads in nodes made by create_point_load_node, in creation order."""
    @property
    def point_loads(self) -> tuple[PointLoad, ...]:
        """The point loads on beams made by create_point_load, in creation order."""
    @property
    def point_moments_node(self) -> tuple[PointMomentNode, ...]:
        """The point moments in nodes made by create_point_moment_node, in creation order."""
    @property
    def line_loads(self) -> tuple[LineLoad, ...]:
        """The line loads on beams made by create_line_load, in creation order."""
    @property
    def line_moments_on_beam(self) -> tuple[LineMomentOnBeam, ...]:
        """The line moments on beams made by create_line_moment_on_beam, in creation order."""
    @property
    def line_moments_on_plane(self) -> tuple[LineMomentOnPlane, ...]:
        """The line moments on plane or internal edges made by create_line_moment_on_plane, in creation order."""
    @property
    def line_force_surface_list(self) -> tuple[LineForceSurface, ...]:
        """The line loads on plane or internal edges made by create_line_load_on_plane, in creation order."""
    @property
    def surface_loads(self) -> tuple[SurfaceLoad, ...]:
        """The surface loads made by create_surface_load, in creation order."""
    @property
    def thermal_loads(self) -> tuple[ThermalLoad, ...]:
        """The thermal loads on beams made by create_thermal_load, in creation order."""
    @property
    def thermal_surface_loads(self) -> tuple[ThermalSurfaceLoad, ...]:
        """The thermal surface loads made by create_thermal_surface_load, in creation order."""
    @property
    def free_surface_loads(self) -> tuple[FreeSurfaceLoad, ...]:
        """The free surface loads made by create_free_surface_load, in creation order."""
    @property
    def free_line_loads(self) -> tuple[FreeLineLoad, ...]:
        """The free line loads made by create_free_line_load, in creation order."""
    @property
    def free_point_loads(self) -> tuple[FreePointLoad, ...]:
        """The free point loads made by create_free_point_load, in creation order."""
    @property
    def integration_strips(self) -> tuple[IntegrationStrip, ...]:
        """The integration strips made by create_integration_strip, in creation order."""
    @property
    def averaging_strips(self) -> tuple[AveragingStrip, ...]:
        """The averaging strips made by create_averaging_strip, in creation order."""
    @property
    def mesh_setup(self) -> MeshSetup:
        """The mesh settings: those given to the constructor, else default ones."""
    @property
    def solver_setup(self) -> SolverSetup:
        """The solver settings: those given to the constructor, else default ones."""
    @property
    def project_data(self) -> ProjectData:
        """The project settings: those given to the constructor, else default ones."""
    def create_layer(self, name: str | None = None, *, comment: str | None = None, structural_model_only: bool | None = None, current_used_activity: bool | None = None) -> Layer:
        """Method to create a layer.

        :param name: name of the layer (default: 'Layer' + id); duplicate layer names are not allowed
        :param comment: optional comment
        :param structural_model_only: when True, the layer is not taken into account in the calculation
        :param current_used_activity: whether the layer is visible on screen
        """
    def update_concrete_material(self, object_id: int, name: str | None, part: Concrete.ECPart, thermal_expansion: float | None = None, unit_mass: float | None = None, wet_density: float | None = None, e_modulus: float | None = None, poisson: float | None = None, g_modulus: float | None = None, log_decrement: float | None = None, specific_heat: float | None = None, thermal_conductivity: float | None = None, *, fck: float | None = None) -> Concrete:
        """Method to update the properties of a concrete material that already exists in the .esa model.

        :param object_id: id of the material in the MELVAR model
        :param name: name which will be shown in MELVAR
        :param part: the concrete standard (Concrete.ECPart)
        :param thermal_expansion: thermal expansion [m/mK]
        :param unit_mass: density [kg/m3]
        :param wet_density: wet density [kg/m3]
        :param e_modulus: Young's modulus [Pa]
        :param poisson: Poisson ratio
        :param g_modulus: shear modulus [Pa]
        :param log_decrement: logarithmic decrement
        :param specific_heat: specific heat [J/kgK]
        :param thermal_conductivity: thermal conductivity [W/mK]
        :param fck: characteristic compressive cylinder strength [Pa]
        """
    def create_arbitrary_profile_span(self, length: float, type_of_css: ArbitraryProfileSpan.TypeOfCss, cross_section_start: CrossSection, cross_section_end: CrossSection, alignment: ArbitraryProfileSpan.Alignment) -> ArbitraryProfileSpan:
        """Method to create a span of an arbitrary profile.

        :param length: length of the span
        :param type_of_css: how the cross-section varies over the span (ArbitraryProfileSpan.TypeOfCss)
        :param cross_section_start: cross-section of this model at the start point of the span
        :param cross_section_end: cross-section of this model at the end point of the span
        :param alignment: alignment of the cross-section (ArbitraryProfileSpan.Alignment)
        """
    def create_rectangular_cross_section(self, name: str | None, material: Material, width: float, height: float) -> RectangularCrossSection:
        """Method to create a rectangular cross-section.

        :param name: name which will be shown in MELVAR
        :param material: material of the cross-section
        :param width: width of the rectangle [m]
        :param height: height of the rectangle [m]
        """
    def create_circular_cross_section(self, name: str | None, material: Material, diameter: float) -> CircularCrossSection:
        """Method to create a circular cross-section.

        :param name: name which will be shown in MELVAR
        :param material: material of the cross-section
        :param diameter: outer diameter [m]
        """
    def create_circular_hollow_cross_section(self, name: str | None, material: Material, diameter: float, thickness: float) -> CircularHollowCrossSection:
        """Method to create a circular hollow cross-section.

        :param name: name which will be shown in MELVAR
        :param material: material of the cross-section
        :param diameter: outer diameter [m]
        :param thickness: wall thickness [m]
        """
    def create_circular_composed_cross_section(self, name: str | None, material: Material, material_2: Material, diameter: float, thickness: float) -> CircularComposedCrossSection:
        """Method to create a circular cross-section composed of two materials.

        :param name: name which will be shown in MELVAR
        :param material: outer material of the cross-section
        :param material_2: inner material of the cross-section
        :param diameter: outer diameter [m]
        :param thickness: wall thickness [m]
        """
    def create_numerical_cross_section(self, name: str | None, material: Material, *, A: float | None = None, Ay: float | None = None, Az: float | None = None, AL: float | None = None, AD: float | None = None, cYUCS: float | None = None, cZUCS: float | None = None, alpha: float | None = None, Iy: float | None = None, Iz: float | None = None, Wely: float | None = None, Welz: float | None = None, Wply: float | None = None, Wplz: float | None = None, Mply_plus: float | None = None, Mply_min: float | None = None, Mplz_plus: float | None = None, Mplz_min: float | None = None, dy: float | None = None, dz: float | None = None, It: float | None = None, Iw: float | None = None, beta_y: float | None = None, beta_z: float | None = None) -> NumericalCrossSection:
        """Method to create a numerical cross-section, given by its constants.

        :param name: name which will be shown in MELVAR
        :param material: material of the cross-section
        :param A: cross-sectional area [m2]
        :param Ay: shear area in y-direction [m2]
        :param Az: shear area in z-direction [m2]
        :param AL: circumference per unit length [m2/m]
        :param AD: drying surface per unit length [m2/m]
        :param cYUCS: centroid in y-direction of the input axis system [mm]
        :param cZUCS: centroid in z-direction of the input axis system [mm]
        :param alpha: rotation angle of the axis system [deg]
        :param Iy: moment of inertia about the y-axis [m4]
        :param Iz: moment of inertia about the z-axis [m4]
        :param Wely: elastic section modulus about the y-axis [m3]
        :param Welz: elastic section modulus about the z-axis [m3]
        :param Wply: plastic section modulus about the y-axis [m3]
        :param Wplz: plastic section modulus about the z-axis [m3]
        :param Mply_plus: plastic moment about the y-axis for a positive moment [Nm]
        :param Mply_min: plastic moment about the y-axis for a negative moment [Nm]
        :param Mplz_plus: plastic moment about the z-axis for a positive moment [Nm]
        :param Mplz_min: plastic moment about the z-axis for a negative moment [Nm]
        :param dy: shear centre coordinate on the y-axis, measured from the centroid [mm]
        :param dz: shear centre coordinate on the z-axis, measured from the centroid [mm]
        :param It: torsional constant [m4]
        :param Iw: warping constant [m6]
        :param beta_y: mono-symmetry constant about the y-axis [mm]
        :param beta_z: mono-symmetry constant about the z-axis [mm]
        """
    def create_library_cross_section(self, section: LibraryCrossSection.Section, profile: str | None, material: Material, *, name: str | None = None) -> LibraryCrossSection:
        """Method to create a cross-section from the profile library.

        :param section: section family, e.g. LibraryCrossSection.Section.I
        :param profile: profile name including its dimensions, e.g. 'SHS30/30/2.0'
        :param material: material of the cross-section
        :param name: name of the cross-section (default: 'CS' + id)
        """
    def create_nonlinear_function(self, name: str | None, function_type: NonLinearFunction.Type, positive_end: NonLinearFunction.Support, negative_end: NonLinearFunction.Support, impulse: Sequence[tuple[float, float]]) -> NonLinearFunction:
        """Method to create a non-linear function.

        :param name: name of the function
        :param function_type: type of function
        :param positive_end: type of support at the positive end
        :param negative_end: type of support at the negative end
        :param impulse: the function as X-Y value pairs: [m, N] for TRANSLATION, [rad, Nm] for ROTATION, [m, Pa] for NONLINEAR_SUBSOIL
        """
    def create_subsoil(self, name: str | None, *, stiffness: float, c1x: float | None = None, c1y: float | None = None, c1z: Subsoil.C1z | None = None, nonlinear_function: NonLinearFunction | None = None, c2x: float | None = None, c2y: float | None = None, is_drained: bool | None = None, water_air_in_clay_subgrade: bool | None = None, specific_weight: float | None = None, fi: float | None = None, sigma_oc: float | None = None, c: float | None = None, cu: float | None = None) -> Subsoil:
        """Method to create a subsoil.

        :param name: name of the subsoil
        :param stiffness: stiffness c1z [N/m3]
        :param c1x: stiffness c1x [N/m3]
        :param c1y: stiffness c1y [N/m3]
        :param c1z: type of c1z (Subsoil.C1z)
        :param nonlinear_function: non-linear function of this model, used with c1z = NONLINEAR_FUNCTION only
        :param c2x: [N/m]
        :param c2y: [N/m]
        :param is_drained: True for drained, False for undrained
        :param water_air_in_clay_subgrade: flag of the same name
        :param specific_weight: specific weight [kg/m3]
        :param fi: friction angle fi' [deg]
        :param sigma_oc: sigma oc [Pa]
        :param c: cohesion c' [Pa]
        :param cu: [Pa]
        """
    def create_orthotropy(self, name: str | None, material: Material, thickness: float, D11: float | None = None, D22: float | None = None, D12: float | None = None, D33: float | None = None, D44: float | None = None, D55: float | None = None, d11: float | None = None, d22: float | None = None, d12: float | None = None, d33: float | None = None, kxy: float | None = None, kyx: float | None = None) -> Orthotropy:
        """Method to create an orthotropy.

        :param name: name of the orthotropy
        :param material: material
        :param thickness: thickness of the plate or wall [m]
        :param D11: plate stiffness matrix parameter [Nm]
        :param D22: plate stiffness matrix parameter [Nm]
        :param D12: plate stiffness matrix parameter [Nm]
        :param D33: plate stiffness matrix parameter [Nm]
        :param D44: plate stiffness matrix parameter [N/m]
        :param D55: plate stiffness matrix parameter [N/m]
        :param d11: membrane stiffness matrix parameter [N/m]
        :param d22: membrane stiffness matrix parameter [N/m]
        :param d12: membrane stiffness matrix parameter [N/m]
        :param d33: membrane stiffness matrix parameter [N/m]
        :param kxy: stiffness coefficient [N/m]
        :param kyx: stiffness coefficient [N/m]
        """
    def create_selection(self, name: str | None, objects: Iterable[MelvarObject]) -> Selection:
        """Method to create a named selection of objects.

        :param name: name which will be shown in MELVAR
        :param objects: objects created within this model
        """
    def create_node(self, name: str | None, x: float, y: float, z: float) -> Node:
        """Method to create a node.

        :param name: name which will be shown in MELVAR
        :param x: X-coordinate [m]
        :param y: Y-coordinate [m]
        :param z: Z-coordinate [m]
        """
    def create_beam(self, begin_node: Node, end_node: Node, cross_section: CrossSection, *, name: str | None = None, ez: float | None = None, lcs_rotation: float | None = None, layer: Layer | None = None) -> Beam:
        """Method to create a beam.

        :param begin_node: node of this model at the start of the beam
        :param end_node: node of this model at the end of the beam
        :param cross_section: cross-section of this model
        :param name: name which will be shown in MELVAR (default: 'B' + id)
        :param ez: eccentricity in Z direction w.r.t. the beam's center line [m]
        :param lcs_rotation: rotation of the local coordinate system [deg]
        :param layer: layer of this model to which the beam is added
        """
    def create_cross_link(self, beam_1: Beam, beam_2: Beam, *, name: str | None = None) -> CrossLink:
        """Method to create a cross link between two beams.

        :param beam_1: first beam of this model
        :param beam_2: second beam of this model
        :param name: name which will be shown in MELVAR (default: 'CL' + id)
        """
    def create_arbitrary_profile(self, name: str | None, beam: Beam, c_def: ArbitraryProfile.CDef, cross_section: CrossSection, spans: Iterable[ArbitraryProfileSpan]) -> ArbitraryProfile:
        """Method to create an arbitrary profile on a beam.

        :param name: name which will be shown in MELVAR
        :param beam: beam of this model
        :param c_def: absolute (between 0 and the length of the beam) or relative (between 0 and 1) coordinates
        :param cross_section: cross-section of this model
        :param spans: spans of the profile, created by create_arbitrary_profile_span
        """
    def create_hinge_on_beam(self, beam: Beam, position: HingeOnBeam.Position, *, name: str | None = None, freedom_ux: HingeOnBeam.Freedom = HingeOnBeam.Freedom.RIGID, freedom_uy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.RIGID, freedom_uz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.RIGID, freedom_fix: HingeOnBeam.Freedom = HingeOnBeam.Freedom.RIGID, freedom_fiy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_fiz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.RIGID, stiffness_ux: float = 0.0, stiffness_uy: float = 0.0, stiffness_uz: float = 0.0, stiffness_fix: float = 0.0, stiffness_fiy: float = 0.0, stiffness_fiz: float = 0.0) -> HingeOnBeam:
        """Method to create a hinge on a beam.

        :param beam: beam of this model
        :param position: end or ends of the beam that carry the hinge
        :param name: name which will be shown in MELVAR (default: 'H' + id)
        :param freedom_ux: free, rigid or flexible in ux
        :param freedom_uy: free, rigid or flexible in uy
        :param freedom_uz: free, rigid or flexible in uz
        :param freedom_fix: free, rigid or flexible in fix
        :param freedom_fiy: free, rigid or flexible in fiy
        :param freedom_fiz: free, rigid or flexible in fiz
        :param stiffness_ux: stiffness in ux [N/m], only for a flexible freedom
        :param stiffness_uy: stiffness in uy [N/m], only for a flexible freedom
        :param stiffness_uz: stiffness in uz [N/m], only for a flexible freedom
        :param stiffness_fix: stiffness in fix [Nm/rad], only for a flexible freedom
        :param stiffness_fiy: stiffness in fiy [Nm/rad], only for a flexible freedom
        :param stiffness_fiz: stiffness in fiz [Nm/rad], only for a flexible freedom
        """
    def create_section_on_beam(self, name: str | None, beam: Beam, c_def: SectionOnBeam.CDef, position_x: float, origin: SectionOnBeam.Origin, repeat: int, delta_x: float) -> SectionOnBeam:
        """Method to create a section on a beam, at which results are given.

        :param name: name which will be shown in MELVAR
        :param beam: beam of this model
        :param c_def: absolute (between 0 and the length of the beam) or relative (between 0 and 1) coordinates
        :param position_x: position of the section on the beam
        :param origin: position measured from the beginning or the end of the beam
        :param repeat: number of sections defined at once
        :param delta_x: spacing of the sections when repeat > 1
        """
    def create_section_on_plane(self, point_1: Sequence[float], point_2: Sequence[float], *, name: str | None, draw: SectionOnPlane.Draw | None = None, direction_of_cut: Sequence[float] | None = None) -> SectionOnPlane:
        """Method to create a section on planes, at which results are given.

        :param point_1: start point of the section (x, y, z) [m]
        :param point_2: end point of the section (x, y, z) [m]
        :param name: name which will be shown in MELVAR (default: 'SE' + id)
        :param draw: plane in which the section is drawn
        :param direction_of_cut: in-plane vector giving the direction of the cut (x, y, z) [m]
        """
    def create_rigid_arm(self, name: str | None, master_node: Node, slave_node: Node, hinge_on_master: bool, hinge_on_slave: bool) -> RigidArm:
        """Method to create a rigid arm between two nodes.

        :param name: name which will be shown in MELVAR
        :param master_node: master node of this model
        :param slave_node: slave node of this model
        :param hinge_on_master: True to insert a hinge at the master node
        :param hinge_on_slave: True to insert a hinge at the slave node
        """
    def create_load_group(self, name: str | None, load_option: LoadGroup.LoadOption, relation: LoadGroup.RelationOption | None = None, load_type: LoadGroup.LoadTypeOption | None = None) -> LoadGroup:
        """Method to create a load group.

        :param name: name which will be shown in MELVAR
        :param load_option: kind of load group
        :param relation: relation of the load group
        :param load_type: load category of the load group
        """
    def create_permanent_load_case(self, name: str | None, description: str | None, load_group: LoadGroup, load_type: LoadCase.PermanentLoadType, direction: LoadCase.Direction | None = None, primary_effect: LoadCase | None = None) -> PermanentLoadCase:
        """Method to create a permanent load case.

        :param name: name which will be shown in MELVAR
        :param description: description which will be shown in MELVAR
        :param load_group: load group of this model
        :param load_type: load type of the load case
        :param direction: load direction of a SELF_WEIGHT load case
        :param primary_effect: load case of this model to which a PRIMARY_EFFECT load case refers
        """
    def create_variable_load_case(self, name: str | None, description: str | None, load_group: LoadGroup, load_type: LoadCase.VariableLoadType, specification: LoadCase.Specification | None = None, duration: LoadCase.Duration | None = None, primary_effect: LoadCase | None = None) -> VariableLoadCase:
        """Method to create a variable load case.

        :param name: name which will be shown in MELVAR
        :param description: description which will be shown in MELVAR
        :param load_group: load group of this model
        :param load_type: load type of the load case
        :param specification: specification of the load case
        :param duration: duration of the load case
        :param primary_effect: load case of this model to which a PRIMARY_EFFECT load case refers
        """
    def create_load_combination(self, name: str | None, load_type: LoadCombination.Type, load_cases: Mapping[LoadCase, float], *, description: str | None = None) -> LoadCombination:
        """Method to create a load combination.

        :param name: name which will be shown in MELVAR
        :param load_type: type of the combination
        :param load_cases: load cases of this model with their factors
        :param description: description which will be shown in MELVAR
        """
    def create_nonlinear_load_combination(self, load_type: NonLinearLoadCombination.Type, load_cases: Mapping[LoadCase, float], *, name: str | None = None, description: str | None = None) -> NonLinearLoadCombination:
        """Method to create a non-linear load combination.

        :param load_type: type of the combination
        :param load_cases: load cases of this model with their factors
        :param name: name which will be shown in MELVAR (default: 'NC' + id)
        :param description: description which will be shown in MELVAR
        """
    def create_result_class(self, name: str | None, combinations: Iterable[LoadCombination] | None = None, nonlinear_combinations: Iterable[NonLinearLoadCombination] | None = None) -> ResultClass:
        """Method to create a result class.

        :param name: name which will be shown in MELVAR
        :param combinations: load combinations of this model
        :param nonlinear_combinations: non-linear load combinations of this model
        """
    def create_plane(self, corner_nodes: Iterable[Node], thickness: float, *, material: Material, name: str | None = None, plane_type: Plane.Type | None = None, layer: Layer | None = None, internal_nodes: Iterable[Node] | None = None, swap_orientation: bool | None = None, lcs_rotation: float | None = None, fem_model: Plane.FEMModel | None = None, orthotropy: Orthotropy | None = None) -> Plane:
        """Method to create a plane (plate, wall or shell) between corner nodes.

        :param corner_nodes: nodes located at the corners of the plane
        :param thickness: thickness of the plane [m]
        :param material: material of the plane
        :param name: name which will be shown in MELVAR (default: 'S' + id)
        :param plane_type: type of the plane (default: PLATE)
        :param layer: layer to which the plane is added
        :param internal_nodes: nodes located inside the plane (default: none)
        :param swap_orientation: swap the orientation of the plate (default: False)
        :param lcs_rotation: rotation of the local coordinate system [deg] (default: 0.0)
        :param fem_model: FEM model used in the calculation (default: isotropic)
        :param orthotropy: orthotropy of the plane (only for fem_model = ORTHOTROPIC)
        """
    def create_circular_plane(self, center_node: Node, diameter: float, thickness: float, *, material: Material, axis: Vector | tuple[float, float] | tuple[float, float, float] | None = None, name: str | None = None, plane_type: Plane.Type | None = None, layer: Layer | None = None, internal_nodes: Iterable[Node] | None = None, swap_orientation: bool | None = None, lcs_rotation: float | None = None, fem_model: Plane.FEMModel | None = None, orthotropy: Orthotropy | None = None) -> Plane:
        """Method to create a circular plane (plate, wall or shell) around a center node. A node on the edge of the plane (the vertex node) is created as well.

        :param center_node: node at the center of the plane
        :param diameter: diameter of the plane [m]
        :param thickness: thickness of the plane [m]
        :param axis: direction of the axis of the plane (default: (0, 0, 1))
        :param material: material of the plane
        :param name: name which will be shown in MELVAR (default: 'S' + id)
        :param plane_type: type of the plane (default: PLATE)
        :param layer: layer to which the plane is added
        :param internal_nodes: nodes located inside the plane (default: none)
        :param swap_orientation: swap the orientation of the plate (default: False)
        :param lcs_rotation: rotation of the local coordinate system [deg] (default: 0.0)
        :param fem_model: FEM model used in the calculation (default: isotropic)
        :param orthotropy: orthotropy of the plane (only for fem_model = ORTHOTROPIC)
        """
    def create_open_slab(self, name: str | None, plane: Plane, corner_nodes: Iterable[Node]) -> OpenSlab:
        """Method to create an opening in a plane.

        :param name: name which will be shown in MELVAR
        :param plane: plane in which the opening is made
        :param corner_nodes: nodes located at the corners of the opening
        """
    def create_internal_edge(self, plane: Plane, node_1: Node, node_2: Node, *, name: str | None = None) -> InternalEdge:
        """Method to create an internal edge in a plane.

        :param plane: plane which holds the edge
        :param node_1: node at the start of the edge
        :param node_2: node at the end of the edge
        :param name: name which will be shown in MELVAR (default: 'ES' + id)
        """
    def create_integration_strip(self, plane: Plane, point_1: Sequence[float], point_2: Sequence[float], width: float) -> IntegrationStrip:
        """Method to create an integration strip on a plane, which can be used to receive calculation results on its position.

        :param plane: plane which holds the strip
        :param point_1: coordinates (x, y, z) of the start of the strip [m]
        :param point_2: coordinates (x, y, z) of the end of the strip [m]
        :param width: width of the strip [m]
        """
    def create_averaging_strip(self, plane: Plane, *, strip_type: AveragingStrip.Type, point_1: Sequence[float], width: float, length: float, angle: float, direction: AveragingStrip.Direction, name: str | None = None) -> AveragingStrip:
        """Method to create an averaging strip on a plane, which can be used for the automatic averaging of peak results.

        :param plane: plane which holds the strip
        :param strip_type: type of the strip (only POINT exists)
        :param point_1: coordinates (x, y, z) of the center of the strip [m]
        :param width: width of the strip [m]
        :param length: length of the strip [m]
        :param angle: direction of the strip [deg]
        :param direction: direction in which the averaging is calculated
        :param name: name which will be shown in MELVAR (default: 'RS' + id)
        """
    def create_point_support(self, name: str | None, node: Node, spring_type: PointSupport.Type, freedom: Sequence[PointSupport.Freedom], stiffness: Sequence[float], c_sys: PointSupport.CSys, default_size: float = 0.2, *, angle: Sequence[float] | None = None) -> PointSupport:
        """Method to create a point support on a node.

        :param name: name which will be shown in MELVAR
        :param node: node on which the support acts
        :param spring_type: type of the support
        :param freedom: constraint per component (X, Y, Z, Rx, Ry, Rz)
        :param stiffness: stiffness per component (X, Y, Z, Rx, Ry, Rz) [N/m]
        :param c_sys: coordinate system
        :param default_size: size of the support [m] (default: 0.2)
        :param angle: rotation (Rx, Ry, Rz) of the support about the global X, Y and Z axes [deg]
        """
    def create_point_support_on_beam(self, beam: Beam, *, name: str | None = None, x: PointSupportLine.Freedom | None = None, stiffness_x: float | None = None, y: PointSupportLine.Freedom | None = None, stiffness_y: float | None = None, z: PointSupportLine.Freedom | None = None, stiffness_z: float | None = None, rx: PointSupportLine.Freedom | None = None, stiffness_rx: float | None = None, ry: PointSupportLine.Freedom | None = None, stiffness_ry: float | None = None, rz: PointSupportLine.Freedom | None = None, stiffness_rz: float | None = None, default_size: float | None = None, c_sys: PointSupportLine.CSys | None = None, c_def: PointSupportLine.CDef | None = None, position_x: float | None = None, origin: PointSupportLine.Origin | None = None, repeat: int | None = None, delta_x: float | None = None) -> PointSupportLine:
        """Method to create a point support on a beam.

        :param beam: beam on which the support acts
        :param name: name which will be shown in MELVAR (default: 'Sb' + id)
        :param x: constraint in x-direction (default: RIGID)
        :param stiffness_x: stiffness in x-direction [N/m], only used if x = FLEXIBLE
        :param y: constraint in y-direction (default: RIGID)
        :param stiffness_y: stiffness in y-direction [N/m], only used if y = FLEXIBLE
        :param z: constraint in z-direction (default: RIGID)
        :param stiffness_z: stiffness in z-direction [N/m], only used if z = FLEXIBLE
        :param rx: constraint around x-axis (default: RIGID)
        :param stiffness_rx: stiffness around x-axis [Nm/rad], only used if rx = FLEXIBLE
        :param ry: constraint around y-axis (default: RIGID)
        :param stiffness_ry: stiffness around y-axis [Nm/rad], only used if ry = FLEXIBLE
        :param rz: constraint around z-axis (default: RIGID)
        :param stiffness_rz: stiffness around z-axis [Nm/rad], only used if rz = FLEXIBLE
        :param default_size: size of the support [m] (default: 0.2)
        :param c_sys: coordinate system (default: GLOBAL)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x: position of the support on the beam (default: 0)
        :param origin: reference of position_x (default: FROM_START)
        :param repeat: number of uniformly distributed supports (default: 1)
        :param delta_x: distance between the supports, only used if repeat > 1
        """
    def create_line_support_on_beam(self, beam: Beam, *, name: str | None = None, x: LineSupport.Freedom | None = None, stiffness_x: float | None = None, function_x: NonLinearFunction | None = None, y: LineSupport.Freedom | None = None, stiffness_y: float | None = None, function_y: NonLinearFunction | None = None, z: LineSupport.Freedom | None = None, stiffness_z: float | None = None, function_z: NonLinearFunction | None = None, rx: LineSupport.Freedom | None = None, stiffness_rx: float | None = None, function_rx: NonLinearFunction | None = None, ry: LineSupport.Freedom | None = None, stiffness_ry: float | None = None, function_ry: NonLinearFunction | None = None, rz: LineSupport.Freedom | None = None, stiffness_rz: float | None = None, function_rz: NonLinearFunction | None = None, c_sys: LineSupport.CSys | None = None, extent: LineSupport.Extent | None = None, c_def: LineSupport.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineSupport.Origin | None = None) -> LineSupportLine:
        """Method to create a line support on a beam.

        :param beam: beam on which the support acts
        :param name: name which will be shown in MELVAR (default: 'Slb' + id)
        :param x: constraint in x-direction (default: RIGID)
        :param stiffness_x: stiffness in x-direction [N/m2], only used if x = FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR
        :param function_x: non-linear function in x-direction, only used if x = NONLINEAR
        :param y: constraint in y-direction (default: RIGID)
        :param stiffness_y: stiffness in y-direction [N/m2], only used if y = FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR
        :param function_y: non-linear function in y-direction, only used if y = NONLINEAR
        :param z: constraint in z-direction (default: RIGID)
        :param stiffness_z: stiffness in z-direction [N/m2], only used if z = FLEXIBLE | FLEXIBLE_PRESS_ONLY | FLEXIBLE_TENSION_ONLY | NONLINEAR
        :param function_z: non-linear function in z-direction, only used if z = NONLINEAR
        :param rx: constraint around x-axis (default: RIGID)
        :param stiffness_rx: stiffness around x-axis [Nm/m/rad], only used if rx = FLEXIBLE | NONLINEAR
        :param function_rx: non-linear function around x-axis, only used if rx = NONLINEAR
        :param ry: constraint around y-axis (default: RIGID)
        :param stiffness_ry: stiffness around y-axis [Nm/m/rad], only used if ry = FLEXIBLE | NONLINEAR
        :param function_ry: non-linear function around y-axis, only used if ry = NONLINEAR
        :param rz: constraint around z-axis (default: RIGID)
        :param stiffness_rz: stiffness around z-axis [Nm/m/rad], only used if rz = FLEXIBLE | NONLINEAR
        :param function_rz: non-linear function around z-axis, only used if rz = NONLINEAR
        :param c_sys: coordinate system (default: LOCAL)
        :param extent: extension of the support (default: FULL)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: start of the support (default: 0.0)
        :param position_x2: end of the support (default: 1.0)
        :param origin: reference of the positions (default: FROM_START)
        """
    def create_line_support_on_plane(self, edge: tuple[Plane, int] | InternalEdge, *, name: str | None = None, x: LineSupport.Freedom | None = None, stiffness_x: float | None = None, y: LineSupport.Freedom | None = None, stiffness_y: float | None = None, z: LineSupport.Freedom | None = None, stiffness_z: float | None = None, rx: LineSupport.Freedom | None = None, stiffness_rx: float | None = None, ry: LineSupport.Freedom | None = None, stiffness_ry: float | None = None, rz: LineSupport.Freedom | None = None, stiffness_rz: float | None = None, c_sys: LineSupport.CSys | None = None, c_def: LineSupport.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineSupport.Origin | None = None) -> LineSupportSurface:
        """Method to create a line support on an edge of a plane.

        :param edge: edge of a plane (plane, edge number) or internal edge; edge 1 lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on
        :param name: name which will be shown in MELVAR (default: 'Sle' + id)
        :param x: constraint in x-direction (default: FREE)
        :param stiffness_x: stiffness in x-direction [N/m2], only used if x = FLEXIBLE
        :param y: constraint in y-direction (default: FREE)
        :param stiffness_y: stiffness in y-direction [N/m2], only used if y = FLEXIBLE
        :param z: constraint in z-direction (default: FREE)
        :param stiffness_z: stiffness in z-direction [N/m2], only used if z = FLEXIBLE
        :param rx: constraint around x-axis (default: FREE)
        :param stiffness_rx: stiffness around x-axis [Nm/m/rad], only used if rx = FLEXIBLE
        :param ry: constraint around y-axis (default: FREE)
        :param stiffness_ry: stiffness around y-axis [Nm/m/rad], only used if ry = FLEXIBLE
        :param rz: constraint around z-axis (default: FREE)
        :param stiffness_rz: stiffness around z-axis [Nm/m/rad], only used if rz = FLEXIBLE
        :param c_sys: coordinate system (default: GLOBAL)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: start of the support along the edge (default: 0.0)
        :param position_x2: end of the support along the edge (default: 1.0)
        :param origin: reference of the positions (default: FROM_START)
        """
    def create_surface_support(self, plane: Plane, subsoil: Subsoil, *, name: str | None = None) -> SurfaceSupportSurface:
        """Method to create a surface support on a plane.

        :param plane: plane to which the support is attached
        :param subsoil: subsoil which represents the support
        :param name: name which will be shown in MELVAR (default: 'SS' + id)
        """
    def create_hinge_on_plane(self, edge: tuple[Plane, int] | InternalEdge, *, name: str | None = None, ux: HingeOnPlane.Freedom | None = None, stiffness_ux: float | None = None, uy: HingeOnPlane.Freedom | None = None, stiffness_uy: float | None = None, uz: HingeOnPlane.Freedom | None = None, stiffness_uz: float | None = None, fix: HingeOnPlane.Freedom | None = None, stiffness_fix: float | None = None, c_def: HingeOnPlane.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: HingeOnPlane.Origin | None = None) -> HingeOnPlane:
        """Method to create a hinge on an edge of a plane.

        :param edge: edge of a plane (plane, edge number) or internal edge; edge 1 lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on
        :param name: name which will be shown in MELVAR (default: 'L' + id)
        :param ux: freedom in x-direction (default: RIGID)
        :param stiffness_ux: stiffness in x-direction [N/m2], only used if ux = FLEXIBLE (default: 0.0)
        :param uy: freedom in y-direction (default: RIGID)
        :param stiffness_uy: stiffness in y-direction [N/m2], only used if uy = FLEXIBLE (default: 0.0)
        :param uz: freedom in z-direction (default: RIGID)
        :param stiffness_uz: stiffness in z-direction [N/m2], only used if uz = FLEXIBLE (default: 0.0)
        :param fix: freedom around the edge (default: FREE)
        :param stiffness_fix: stiffness around the edge [Nm/m/rad], only used if fix = FLEXIBLE (default: 0.0)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: position of the start of the hinge along the edge (default: 0.0)
        :param position_x2: position of the end of the hinge along the edge (default: 1.0)
        :param origin: reference of the positions (default: FROM_START)
        """
    def create_point_load_node(self, node: Node, load_case: LoadCase, load: float, *, name: str | None = None, direction: PointLoadNode.Direction | None = None, c_sys: PointLoadNode.CSys | None = None, angle: Sequence[float] | None = None) -> PointLoadNode:
        """Method to create a point load on a node.

        :param node: node on which the load acts
        :param load_case: load case in which the load is placed
        :param load: magnitude of the load [N]
        :param name: name which will be shown in MELVAR (default: 'F' + id)
        :param direction: direction of the load (default: Z)
        :param c_sys: coordinate system (default: GLOBAL)
        :param angle: rotation (Rx, Ry, Rz) of the load about the global X, Y and Z axes [deg]
        """
    def create_point_load(self, name: str | None, load_case: LoadCase, beam: Beam, direction: PointLoad.Direction, load_type: PointLoad.Type, load_value: float, c_sys: PointLoad.CSys | None = None, c_def: PointLoad.CDef | None = None, position_x: float | None = None, origin: PointLoad.Origin | None = None, repeat: int | None = None, ey: float | None = None, ez: float | None = None, *, angle: Sequence[float] | None = None) -> PointLoad:
        """Method to create a point load on a beam.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param beam: beam on which the load acts
        :param direction: direction of the load
        :param load_type: type of the load
        :param load_value: magnitude of the load [N]
        :param c_sys: coordinate system (default: GLOBAL)
        :param c_def: coordinate definition of position_x (default: RELATIVE)
        :param position_x: position of the load on the beam (default: 0)
        :param origin: reference point of position_x (default: FROM_START)
        :param repeat: number of loads on the beam, spread uniformly (default: 1)
        :param ey: eccentricity in y-direction from the centre line of the beam [m] (default: 0)
        :param ez: eccentricity in z-direction from the centre line of the beam [m] (default: 0)
        :param angle: rotation (Rx, Ry, Rz) of the load about the X, Y and Z axes [deg] (default: 0)
        """
    def create_point_moment_node(self, node: Node, load_case: LoadCase, load: float, direction: PointMomentNode.Direction, name: str | None = None, c_sys: PointMomentNode.CSys = PointMomentNode.CSys.GLOBAL) -> PointMomentNode:
        """Method to create a point moment on a node.

        :param node: node on which the moment acts
        :param load_case: load case in which the moment is placed
        :param load: magnitude of the moment [Nm]
        :param direction: direction of the moment
        :param name: name which will be shown in MELVAR (default: 'M' + id)
        :param c_sys: coordinate system (default: GLOBAL)
        """
    def create_line_load(self, name: str | None, load_case: LoadCase, beam: Beam, load_type: LineLoad.Type, distribution: LineLoad.Distribution, load_start: float, load_end: float, direction: LineLoad.Direction, position_start: float, position_end: float, c_def: LineLoad.CDef, c_sys: LineLoad.CSys, origin: LineLoad.Origin, ey: float, ez: float) -> LineLoad:
        """Method to create a line load on a beam.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param beam: beam on which the load acts
        :param load_type: type of the load
        :param distribution: distribution of the load
        :param load_start: magnitude of the load at the start point [N]
        :param load_end: magnitude of the load at the end point [N]
        :param direction: direction of the load
        :param position_start: position of the start point on the beam [m]
        :param position_end: position of the end point on the beam [m]
        :param c_def: coordinate definition
        :param c_sys: coordinate system
        :param origin: reference point of the positions
        :param ey: eccentricity in y-direction from the centre line of the beam [m]
        :param ez: eccentricity in z-direction from the centre line of the beam [m]
        """
    def create_line_moment_on_beam(self, beam: Beam, load_case: LoadCase, m1: float, m2: float | None = None, *, name: str | None = None, direction: LineMomentOnBeam.Direction | None = None, c_def: LineMomentOnBeam.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineMomentOnBeam.Origin | None = None) -> LineMomentOnBeam:
        """Method to create a line moment on a beam.

        :param beam: beam on which the moment acts
        :param load_case: load case in which the moment is placed
        :param m1: moment at point 1 [Nm/m]
        :param m2: moment at point 2 [Nm/m] (default: m1, a uniform moment)
        :param name: name which will be shown in MELVAR (default: 'LM' + id)
        :param direction: direction of the moment (default: Z)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: position of point 1 along the beam from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 0.0)
        :param position_x2: position of point 2 along the beam from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 1.0)
        :param origin: reference point of the positions (default: FROM_START)
        """
    def create_thermal_load(self, name: str | None, load_case: LoadCase, beam: Beam, distribution: ThermalLoad.Distribution, delta: float, left_delta: float, right_delta: float, top_delta: float, bottom_delta: float, position_start: float, position_end: float, c_def: ThermalLoad.CDef, origin: ThermalLoad.Origin) -> ThermalLoad:
        """Method to create a temperature load on a beam.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param beam: beam on which the load acts
        :param distribution: distribution of the temperature over the section
        :param delta: temperature difference, used with distribution = CONSTANT
        :param left_delta: temperature difference on the +Y side
        :param right_delta: temperature difference on the -Y side
        :param top_delta: temperature difference on the +Z side
        :param bottom_delta: temperature difference on the -Z side
        :param position_start: position of the start point on the beam [m]
        :param position_end: position of the end point on the beam [m]
        :param c_def: coordinate definition
        :param origin: reference point of the positions
        """
    def create_line_moment_on_plane(self, edge: tuple[Plane, int] | InternalEdge, m1: float, m2: float | None = None, *, load_case: LoadCase, name: str | None = None, direction: LineMomentOnPlane.Direction | None = None, c_def: LineMomentOnPlane.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineMomentOnPlane.Origin | None = None) -> LineMomentOnPlane:
        """Method to create a line moment on an edge of a plane.

        :param edge: edge of a plane (plane, edge number) or internal edge which carries the moment; edge 1 lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on
        :param m1: moment at point 1 [Nm/m]
        :param m2: moment at point 2 [Nm/m] (default: m1, a uniform moment)
        :param load_case: load case in which the moment is placed
        :param name: name which will be shown in MELVAR (default: 'LMS' + id)
        :param direction: direction of the moment (default: Z)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: position of point 1 along the edge from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 0.0)
        :param position_x2: position of point 2 along the edge from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 1.0)
        :param origin: reference point of the positions (default: FROM_START)
        """
    def create_line_load_on_plane(self, edge: tuple[Plane, int] | InternalEdge, p1: float, p2: float | None = None, *, load_case: LoadCase, direction: LineForceSurface.Direction | None = None, name: str | None = None, location: LineForceSurface.Location | None = None, c_sys: LineForceSurface.CSys | None = None, c_def: LineForceSurface.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineForceSurface.Origin | None = None) -> LineForceSurface:
        """Method to create a line force on an edge of a plane.

        :param edge: edge of a plane (plane, edge number) or internal edge which carries the load; edge 1 lies between corner_nodes[0] and corner_nodes[1] of the plane, and so on
        :param p1: load at point 1 [N/m]
        :param p2: load at point 2 [N/m] (default: p1, a uniform load)
        :param load_case: load case in which the load is placed
        :param direction: direction of the load (default: Z)
        :param name: name which will be shown in MELVAR (default: 'LFS' + id)
        :param location: location type (default: LENGTH)
        :param c_sys: coordinate system (default: LOCAL)
        :param c_def: coordinate definition (default: RELATIVE)
        :param position_x1: position of point 1 along the edge from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 0.0)
        :param position_x2: position of point 2 along the edge from origin, [m] if c_def = ABSOLUTE, else a fraction (default: 1.0)
        :param origin: reference point of the positions (default: FROM_START)
        """
    def create_surface_load(self, name: str | None, load_case: LoadCase, plane: Plane, direction: SurfaceLoad.Direction, load_type: SurfaceLoad.Type, load_value: float, c_sys: SurfaceLoad.CSys, location: SurfaceLoad.Location) -> SurfaceLoad:
        """Method to create a surface load on a plane.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param plane: plane on which the load acts
        :param direction: direction of the load
        :param load_type: type of the load
        :param load_value: magnitude of the load [N]
        :param c_sys: coordinate system
        :param location: location type
        """
    def create_thermal_surface_load(self, name: str | None, load_case: LoadCase, plane: Plane, delta: float | None = None, top_delta: float | None = None, bottom_delta: float | None = None) -> ThermalSurfaceLoad:
        """Method to create a temperature load on a plane.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param plane: plane on which the load acts
        :param delta: temperature difference of a constant distribution
        :param top_delta: temperature difference on the +Z side, used if delta = None
        :param bottom_delta: temperature difference on the -Z side, used if delta = None
        """
    def create_free_surface_load(self, name: str | None, load_case: LoadCase, direction: FreeLoad.Direction, q1: float, q2: float | None = None, q3: float | None = None, points: Sequence[tuple[float, float]] | None = None, *, distribution: FreeSurfaceLoad.Distribution | None = None, selection: Iterable[Plane] | None = None) -> FreeSurfaceLoad:
        """Method to create a free surface load on a polygon in the XY plane.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param direction: direction of the load
        :param q1: load at the first point [N]
        :param q2: load at the second point [N], used if distribution = DIR_X | DIR_Y | POINTS
        :param q3: load at the third point [N], used if distribution = POINTS
        :param points: corner points (X, Y) of the polygon, at least 3; with DIR_X or DIR_Y q1 and q2 act at the first two points, with POINTS q1, q2 and q3 act at the first three points
        :param distribution: distribution of the load (default: POINTS)
        :param selection: one or more planes on which the load is generated (default: automatic selection)
        """
    def create_free_line_load(self, name: str | None, load_case: LoadCase, point_1: Sequence[float], point_2: Sequence[float], direction: FreeLoad.Direction, magnitude_1: float, magnitude_2: float) -> FreeLineLoad:
        """Method to create a free line load between two points in the XY plane.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param point_1: first point (X, Y)
        :param point_2: second point (X, Y)
        :param direction: direction of the load
        :param magnitude_1: load at point_1 [N]
        :param magnitude_2: load at point_2 [N]
        """
    def create_free_point_load(self, name: str | None, load_case: LoadCase, direction: FreeLoad.Direction, magnitude: float, position: Sequence[float]) -> FreePointLoad:
        """Method to create a free point load at a point in the XY plane.

        :param name: name which will be shown in MELVAR
        :param load_case: load case in which the load is placed
        :param direction: direction of the load
        :param magnitude: magnitude of the load [N]
        :param position: point of application (X, Y)
        """
    def _serialize(self) -> dict[str, Any]: ...
    @overload
    def generate_xml_input(self, as_file: Literal[False] = False) -> tuple[BytesIO, BytesIO]:
        """Returns the input file XML representation of the MELVAR model and corresponding .def file.

        :param as_file: return as File object (True) or BytesIO (False, default)

        :return: File if as_file = True, BytesIO if as_file = False (default)
        """
    @overload
    def generate_xml_input(self, as_file: Literal[True]) -> tuple[File, File]:
        """Returns the input file XML representation of the MELVAR model and corresponding .def file.

        :param as_file: return as File object (True) or BytesIO (False, default)

        :return: File if as_file = True, BytesIO if as_file = False (default)
        """
    @overload
    def generate_xml_input(self, as_file: bool = False) -> tuple[BytesIO, BytesIO] | tuple[File, File]:
        """Returns the input file XML representation of the MELVAR model and corresponding .def file.

        :param as_file: return as File object (True) or BytesIO (False, default)

        :return: File if as_file = True, BytesIO if as_file = False (default)
        """

class OutputFileParser:
    """Reads result tables out of the output XML of a melvar analysis.

    Each table is read from the start of the stream; afterwards the stream is put back where it
    stood, so several tables can be read one after another from one open stream::

        reactions = OutputFileParser.get_result(output, 'Reactions')
        forces = OutputFileParser.get_result(output, '2D internal forces')
    """
    _NS: ClassVar[dict[str, str]]
    @classmethod
    def get_result(cls, file: BinaryIO | TextIO, table_name: str | None, *, parent: str | None = None) -> dict[str, dict[str | None, list[str | None]]]:
        """Reads one result table of the output XML.

        :param file: the output XML, a seekable binary stream
        :param table_name: the "name" attribute of the table element (e.g. "Result classes - UGT")
        :param parent: the name of the parent, e.g. a result class. When the I/O document of melvar
            indents tables, several tables bear the same name; a parent name selects the one that
            follows the table of that name (one level of indenting). Without a parent the first
            table of that name is returned.
        :return: result name to a mapping of column title to the values of its rows, as texts
        :raises MelvarParsingError: the table cannot be found, or the table holds no results
        """
    @classmethod
    def _get_table_element(cls, file: BinaryIO | TextIO, table_name: str | None, parent: str | None = None) -> Element: ...
    @classmethod
    def _result_element_to_dict(cls, element: Element) -> dict[str | None, list[str | None]]: ...
    @staticmethod
    def _tag_without_ns(elem: Element) -> str: ...
