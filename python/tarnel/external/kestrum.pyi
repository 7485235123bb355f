from abc import ABC, abstractmethod
from collections.abc import Iterable, Iterator, Sequence
from enum import Enum
from io import BytesIO
from typing import Any, ClassVar, Literal, overload
from tarnel.external.ostrel import ExternalProgram as ExternalProgram
from tarnel.external.ostrel import _JobContent as _JobContent
from tarnel.external.ostrel import _get_file_body as _get_file_body
from tarnel.core import File as File
from tarnel.errors import ModelError as ModelError

class KestrumAnalysis(ExternalProgram):
    """Perform an analysis with kestrum on a worker.

    Start the analysis with 'execute' and a timeout (in seconds); read the results with 'get_results',
    the model file with 'get_model_file' and the result file with 'get_result_file'.

    .. code-block:: python

        analysis = KestrumAnalysis(model, return_results=True, return_model=True)
        analysis.execute(timeout=10)
        results = analysis.get_results()
        model_file = analysis.get_model_file()
        result_file = analysis.get_result_file()

    Exceptions which can be raised during calculation:

        - ExecutionError: generic error. Error message provides more information
    """
    def __init__(self, model: Model, *, return_results: bool = True, return_model: bool = False, report_template: BytesIO | File | None = None) -> None:
        """:param model: kestrum model.
        :param return_results: if True, an analysis will be run and the result file is returned.
        :param return_model: if True, the model file is returned.
        :param report_template: optional report template that is added to the kestrum file.
        """
    def _generate_job_content(self) -> _JobContent: ...
    def get_results(self) -> dict[str, Any]:
        """Get the results (only if return_results = True). Call method 'execute' first.

        :returns: dictionary with the keys 'Forces', 'Displacements' and 'Sections', each a dictionary.
        """
    @overload
    def get_model_file(self, *, as_file: Literal[False] = False) -> BytesIO | None:
        """Get the model file (only if return_model = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_model_file(self, *, as_file: Literal[True]) -> File | None:
        """Get the model file (only if return_model = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_model_file(self, *, as_file: bool = False) -> BytesIO | File | None:
        """Get the model file (only if return_model = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result_file(self, *, as_file: Literal[False] = False) -> BytesIO | None:
        """Get the result file (only if return_results = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result_file(self, *, as_file: Literal[True]) -> File | None:
        """Get the result file (only if return_results = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """
    @overload
    def get_result_file(self, *, as_file: bool = False) -> BytesIO | File | None:
        """Get the result file (only if return_results = True). Call method 'execute' first.

        :param as_file: return as BytesIO (default) or File.
        """

class _Point3D:
    x: float
    y: float
    z: float
    def __init__(self, x: float, y: float, z: float) -> None: ...
    @classmethod
    def from_tuple(cls, xyz: Sequence[float]) -> _Point3D: ...
    def serialize(self) -> dict[str, Any]: ...

class CircleArc:
    """Circular arc of a line between its start node and its end node; to be used in
    :meth:`LineInterface.create`.

    :param center: position (x, y, z) of the arc's centre [m].
    :param normal_vector: components (x, y, z) of the normal vector of the arc's plane.
    :param alpha: angle of the arc [rad].
    """
    center: Sequence[float]
    normal_vector: Sequence[float]
    alpha: float
    def __init__(self, center: Sequence[float], normal_vector: Sequence[float], alpha: float) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class _InstructionList:
    def __init__(self) -> None: ...
    def add_function(self, name: str | None, parameters: dict[str, Any] | None) -> None: ...
    def add_property(self, name: str | None, value: Any) -> None: ...
    def serialize(self) -> dict[str, Any]: ...

class Object(ABC):
    """Abstract base class of all Kestrum objects. Do not use this __init__ directly."""
    def __init__(self, id_: int) -> None: ...
    @property
    def id(self) -> int:
        """Object id."""

class Reference(Object, ABC):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class _Type(Enum):
        POINT = 1
        VECTOR = 2
        AXIS = 3
        PLANE = 4
        ANGLE = 5
    @property
    @abstractmethod
    def _type(self) -> Reference._Type: ...
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...

class _ReferencePoint(Reference):
    x: float
    y: float
    z: float
    def __init__(self, id_: int, x: float, y: float, z: float) -> None: ...
    _type: ClassVar[Reference._Type]
    def _serialize(self) -> dict[str, Any]: ...

class _ReferenceVector(Reference):
    point_1: Sequence[float]
    point_2: Sequence[float]
    def __init__(self, id_: int, point_1: Sequence[float], point_2: Sequence[float]) -> None: ...
    _type: ClassVar[Reference._Type]
    def _serialize(self) -> dict[str, Any]: ...

class _ReferenceAxis(Reference):
    point_1: Sequence[float]
    point_2: Sequence[float]
    def __init__(self, id_: int, point_1: Sequence[float], point_2: Sequence[float]) -> None: ...
    _type: ClassVar[Reference._Type]
    def _serialize(self) -> dict[str, Any]: ...

class _ReferencePlane(Reference):
    point_1: Sequence[float]
    point_2: Sequence[float]
    point_3: Sequence[float]
    def __init__(self, id_: int, point_1: Sequence[float], point_2: Sequence[float], point_3: Sequence[float]) -> None: ...
    _type: ClassVar[Reference._Type]
    def _serialize(self) -> dict[str, Any]: ...

class _ReferenceAngle(Reference):
    angle: float
    def __init__(self, id_: int, angle: float) -> None: ...
    _type: ClassVar[Reference._Type]
    def _serialize(self) -> dict[str, Any]: ...

class _ReferenceData:
    point: _ReferencePoint
    vector: _ReferenceVector
    axis: _ReferenceAxis
    plane: _ReferencePlane
    angle: _ReferenceAngle
    def __init__(self, point: _ReferencePoint | None = None, vector: _ReferenceVector | None = None, axis: _ReferenceAxis | None = None, plane: _ReferencePlane | None = None, angle: _ReferenceAngle | None = None) -> None: ...
    def serialize(self) -> dict[str, Any]: ...

class Material(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class DesignCode(Enum):
        """National design code. """
        OTHER = 0
        HUNGARIAN_MSZ = 1
        EURO_CODE = 2
        ROMANIAN_STAS = 4
        DUTCH_NEN = 5
        GERMAN_DIN1045_1 = 6
        SWISS_SIA26X = 7
        EURO_CODE_GER = 8
        ITALIAN = 9
        EURO_CODE_AUSTRIAN = 10
        EURO_CODE_UK = 11
        EURO_CODE_NL = 12
        EURO_CODE_FIN = 13
        EURO_CODE_RO = 14
        EURO_CODE_HU = 15
        EURO_CODE_CZ = 16
        EURO_CODE_B = 17
        EURO_CODE_PL = 18
        EURO_CODE_DK = 19
        EURO_CODE_S = 20
        US = 21
        CA_NBCC = 22
        CA_ONTARIO = 23
        CA_BRIDGE = 24
        EURO_CODE_SK = 25
    def __init__(self, id_: int, name: str | None) -> None: ...
    @property
    def name(self) -> str | None:
        """Name of the material. """

class Node(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    def __init__(self, id_: int, x: float, y: float, z: float) -> None: ...
    @property
    def x(self) -> float:
        """X-coordinate. """
    @property
    def y(self) -> float:
        """Y-coordinate. """
    @property
    def z(self) -> float:
        """Z-coordinate. """

class CrossSection(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class Process(Enum):
        """Manufacturing process. """
        OTHER = 0
        ROLLED = 1
        WELDED = 2
        COLD_FORMED = 3
    def __init__(self, id_: int, name: str | None) -> None: ...
    @property
    def name(self) -> str | None:
        """Name of the cross-section. """

class Line(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class _GeomType(Enum):
        STRAIGHT_LINE = 0
        CIRCLE_ARC = 1
    def __init__(self, id_: int, interface: LineInterface, node1: Node, node2: Node) -> None: ...
    @property
    def start_node(self) -> Node:
        """Start node of the line. """
    @property
    def end_node(self) -> Node:
        """End node of the line. """
    def define_as_beam(self, material: Material, css_start: CrossSection, css_end: CrossSection | None = None, *, local_z_reference: Reference | None = None) -> Member:
        """Define this line as a beam.

        :param material: material of the beam.
        :param css_start: cross-section at the start node.
        :param css_end: cross-section at the end node (default: css_start).
        :param local_z_reference: vector reference that fixes the local z-axis of the beam (default: automatic).
        """
    def split_by_number(self, n: int) -> None:
        """Split this line into n equal parts.

        :param n: number of parts.
        """

class Member(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class _Type(Enum):
        BEAM = 1
        RIB = 2
    def __init__(self, line: Line, type_: Member._Type) -> None: ...

class Domain(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class SurfaceType(Enum):
        """Finite element type. """
        HOLE = 0
        MEMBRANE_STRESS = 1
        MEMBRANE_STRAIN = 2
        PLATE = 3
        SHELL = 4
    class MeshType(Enum):
        """Contour division method. """
        ADAPTIVE = 0
        UNIFORM = 1
    class MeshGeometry(Enum):
        """Mesh geometry type. """
        TRIANGLE = 0
        QUAD = 1
        MIXED = 2
    class EccentricityType(Enum):
        """Type of eccentricity. """
        CONSTANT = 1
        ONE_WAY = 2
        TWO_WAY = 3
        TOP_ALIGNED = 4
        BOTTOM_ALIGNED = 5
    def __init__(self, id_: int, interface: DomainInterface) -> None: ...
    def generate_mesh(self, mesh_geometry: Domain.MeshGeometry, mesh_size: float, *, mesh_type: Domain.MeshType = Domain.MeshType.UNIFORM, fit_to_point_loads: float | None = None, fit_to_line_loads: float | None = None, fit_to_surface_loads: float | None = None, quad_mesh_quality: int = 2) -> None:
        """Generate the mesh on this domain.

        :param mesh_geometry: mesh geometry type.
        :param mesh_size: average mesh size [m].
        :param mesh_type: contour division method (default: UNIFORM).
        :param fit_to_point_loads: fit the mesh to point loads with this value (default: None: no fitting).
        :param fit_to_line_loads: fit the mesh to line loads with this value (default: None: no fitting).
        :param fit_to_surface_loads: fit the mesh to surface loads with this value (default: None: no fitting).
        :param quad_mesh_quality: smoothing quality of a quad mesh, 1 to 6 (default: 2).
        """
    def set_eccentricity(self, eccentricity_type: Domain.EccentricityType, *, ecc_1: float | None = None, p1: Sequence[float] | None = None, ecc_2: float | None = None, p2: Sequence[float] | None = None, ecc_3: float | None = None, p3: Sequence[float] | None = None) -> None:
        """Set the eccentricity of this domain.

        :param eccentricity_type: type of eccentricity.
        :param ecc_1: eccentricity at reference point 1 [m]; needed for CONSTANT, ONE_WAY and TWO_WAY.
        :param p1: position (x, y, z) of reference point 1 [m]; needed for ONE_WAY and TWO_WAY.
        :param ecc_2: eccentricity at reference point 2 [m]; needed for ONE_WAY and TWO_WAY.
        :param p2: position (x, y, z) of reference point 2 [m]; needed for ONE_WAY and TWO_WAY.
        :param ecc_3: eccentricity at reference point 3 [m]; needed for TWO_WAY.
        :param p3: position (x, y, z) of reference point 3 [m]; needed for TWO_WAY.
        """

class NodeSupport(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""

class LineSupport(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class NonLinearity(Enum):
        """Type of non-linear behavior. """
        LINEAR = 0
        TENSION_ONLY = 1
        COMPRESSION_ONLY = 2

class LoadCase(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class _Type(Enum):
        STANDARD = 0
    def __init__(self, id_: int, name: str | None) -> None: ...
    @property
    def name(self) -> str | None:
        """Name of the load case. """

class Load(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class DistributionType(Enum):
        """Distribution type of a linear load on a domain."""
        GLOBAL = 0
        LOCAL = 1
        PROJECTED = 2
    class SurfaceDistributionType(Enum):
        """Distribution type of a constant load on a domain."""
        SURFACE = 0
        PROJECTED = 1
    class System(Enum):
        """Coordinate system of a constant load on a domain."""
        GLOBAL = 0
        LOCAL = 1
        REFERENCE = 2
    class _LoadDistributionType(Enum):
        CONSTANT = 0
        LINEAR = 1
    class Axis(Enum):
        """Direction (component) of a load."""
        X = 0
        Y = 1
        Z = 2
        XX = 3
        YY = 4
        ZZ = 5

class LoadCombination(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class Type(Enum):
        """Load combination type; SLS_CHAR, SLS_FREQ, SLS_QUASI, ULS, ULS_SEISMIC and ULS_EXCEPTIONAL are
        other names of SLS_1, SLS_2, SLS_3, ULS_1, ULS_2 and ULS_3.
        """
        OTHER = 0
        SLS_1 = 1
        SLS_CHAR = 1
        SLS_2 = 2
        SLS_FREQ = 2
        SLS_3 = 3
        SLS_QUASI = 3
        ULS_1 = 4
        ULS = 4
        ULS_2 = 5
        ULS_SEISMIC = 5
        ULS_3 = 6
        ULS_EXCEPTIONAL = 6
        ULS_ALL = 7
        ULS_AB = 8
        ULS_A = 9
        ULS_B = 10
        ULS_ALL_AB = 11
        ULS_A1 = 12
        ULS_A2 = 13
        ULS_A3 = 14
        ULS_A4 = 15
        ULS_A5 = 16
        ULS_A6 = 17
        ULS_A7 = 18
        ULS_A8 = 19
    def __init__(self, id_: int, name: str | None) -> None: ...
    @property
    def name(self) -> str | None:
        """Name of the load combination."""

class _Calculation(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class UserInteraction(Enum):
        USER_INTERACTION = 0
        AUTO_CORRECT = 1
        NO_AUTO_CORRECT = 2
        AUTO_CORRECT_NO_SHOW = 3
        NO_AUTO_CORRECT_NO_SHOW = 4

class Section(Object):
    """Do not use this __init__ directly, but create the object from :class:`Model`"""
    class _Type(Enum):
        PLANE = 0
        SEGMENT = 1
    def __init__(self, id_: int, interface: SectionInterface, name: str | None) -> None: ...
    @property
    def name(self) -> str | None:
        """Name of the section. """

class _Interface(ABC):
    def __init__(self) -> None: ...
    @abstractmethod
    def __contains__(self, o: object) -> bool: ...
    @overload
    @abstractmethod
    def __getitem__(self, i: int) -> object: ...
    @overload
    @abstractmethod
    def __getitem__(self, i: slice) -> Sequence[object]: ...
    @abstractmethod
    def __iter__(self) -> Iterator[object]: ...
    @abstractmethod
    def __len__(self) -> int: ...
    def _serialize(self) -> dict[str, Any]: ...

class ReferenceInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.references`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Reference: ...
    @overload
    def __getitem__(self, i: slice) -> list[Reference]: ...
    def __iter__(self) -> Iterator[Reference]: ...
    def __len__(self) -> int: ...
    def create_point(self, x: float, y: float, z: float) -> Reference:
        """Create a reference point.

        :param x: x-position [m].
        :param y: y-position [m].
        :param z: z-position [m].
        """
    def create_vector(self, point_1: Sequence[float], point_2: Sequence[float]) -> Reference:
        """Create a reference vector.

        :param point_1: position (x, y, z) of the start point [m].
        :param point_2: position (x, y, z) of the end point [m].
        """
    def create_axis(self, point_1: Sequence[float], point_2: Sequence[float]) -> Reference:
        """Create a reference axis.

        :param point_1: position (x, y, z) of the start point [m].
        :param point_2: position (x, y, z) of the end point [m].
        """
    def create_plane(self, point_1: Sequence[float], point_2: Sequence[float], point_3: Sequence[float]) -> Reference:
        """Create a reference plane.

        :param point_1: position (x, y, z) of point 1 [m].
        :param point_2: position (x, y, z) of point 2 [m].
        :param point_3: position (x, y, z) of point 3 [m].
        """
    def create_angle(self, angle: float) -> Reference:
        """Create a reference angle.

        :param angle: angle [rad].
        """
    def _add_reference(self, reference: Reference) -> None: ...

class MaterialInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.materials`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Material: ...
    @overload
    def __getitem__(self, i: slice) -> list[Material]: ...
    def __iter__(self) -> Iterator[Material]: ...
    def __len__(self) -> int: ...
    def create_concrete_eurocode(self, *, e_x: float, e_y: float | None = None, e_z: float | None = None, nu_x: float, nu_y: float | None = None, nu_z: float | None = None, alpha_x: float = 0.0, alpha_y: float | None = None, alpha_z: float | None = None, rho: float, f_ck: float, gamma_c: float, alpha_cc: float, phi_t: float = 0.0, material_code: str | None = None, name: str | None = None) -> Material:
        """Create a concrete material according to the Eurocode.

        :param e_x: Young's modulus of elasticity in the local x-direction [kN/m2].
        :param e_y: Young's modulus in the local y-direction [kN/m2] (default: e_x).
        :param e_z: Young's modulus in the local z-direction [kN/m2] (default: e_x).
        :param nu_x: Poisson's ratio in the local x-direction, 0 <= nu <= 0.5 [-].
        :param nu_y: Poisson's ratio in the local y-direction [-] (default: nu_x).
        :param nu_z: Poisson's ratio in the local z-direction [-] (default: nu_x).
        :param alpha_x: thermal expansion coefficient in the local x-direction [1/C].
        :param alpha_y: thermal expansion coefficient in the local y-direction [1/C] (default: alpha_x).
        :param alpha_z: thermal expansion coefficient in the local z-direction [1/C] (default: alpha_x).
        :param rho: density [kg/m3].
        :param f_ck: characteristic compressive cylinder strength at 28 days [kN/m2].
        :param gamma_c: safety factor [-].
        :param alpha_cc: concrete strength-reduction factor for sustained loading [-].
        :param phi_t: creep factor [-].
        :param material_code: material code name (default: auto).
        :param name: name of the material, unique in the model (default: auto).
        """
    def add_from_catalog(self, name: str, national_design_code: Material.DesignCode) -> Material:
        """Add a material from the catalogue of a national design code.

        :param name: name of the material in the catalogue.
        :param national_design_code: national design code whose catalogue holds the material.
        """

class NodeInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.nodes`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Node: ...
    @overload
    def __getitem__(self, i: slice) -> list[Node]: ...
    def __iter__(self) -> Iterator[Node]: ...
    def __len__(self) -> int: ...
    def create(self, x: float, y: float, z: float) -> Node:
        """Create a node.

        :param x: x-position [m].
        :param y: y-position [m].
        :param z: z-position [m].
        """

class CrossSectionInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.cross_sections`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> CrossSection: ...
    @overload
    def __getitem__(self, i: slice) -> list[CrossSection]: ...
    def __iter__(self) -> Iterator[CrossSection]: ...
    def __len__(self) -> int: ...
    def create_circular(self, diameter: float, *, name: str | None = None) -> CrossSection:
        """Create a circular cross-section.

        :param diameter: diameter [m].
        :param name: name of the cross-section, unique in the model (default: auto).
        """
    def create_rectangular(self, width: float, height: float, *, process: CrossSection.Process = CrossSection.Process.OTHER, name: str | None = None) -> CrossSection:
        """Create a rectangular cross-section.

        :param width: width [m].
        :param height: height [m].
        :param process: manufacturing process (default: OTHER).
        :param name: name of the cross-section, unique in the model (default: auto).
        """

class LineInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.lines`"""
    def __init__(self) -> None: ...
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Line: ...
    @overload
    def __getitem__(self, i: slice) -> list[Line]: ...
    def __iter__(self) -> Iterator[Line]: ...
    def __len__(self) -> int: ...
    def create(self, start_node: Node, end_node: Node, circle_arc: CircleArc | None = None) -> Line:
        """Create a line between two nodes.

        :param start_node: start node of the line.
        :param end_node: end node of the line.
        :param circle_arc: circular arc of the line (default: None: straight line).
        """
    def define_as_beam(self, line: Line, material: Material, css_start: CrossSection, css_end: CrossSection | None = None, *, local_z_reference: Reference | None = None) -> Member:
        """Define a line as a beam.

        :param line: line to define.
        :param material: material of the beam.
        :param css_start: cross-section at the start node.
        :param css_end: cross-section at the end node (default: css_start).
        :param local_z_reference: vector reference that fixes the local z-axis of the beam (default: automatic).
        """
    def split_by_number(self, line: Line, n: int) -> None:
        """Split a line into n equal parts.

        :param line: line to split.
        :param n: number of parts.
        """
    def _set_reference(self, line: Line, reference: Reference) -> None: ...

class DomainInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.domains`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Domain: ...
    @overload
    def __getitem__(self, i: slice) -> list[Domain]: ...
    def __iter__(self) -> Iterator[Domain]: ...
    def __len__(self) -> int: ...
    def create(self, lines: Iterable[Line], *, surface_type: Domain.SurfaceType, thickness: float, material: Material) -> Domain:
        """Create a domain.

        :param lines: lines that form a closed loop.
        :param surface_type: finite element type.
        :param thickness: thickness [m].
        :param material: material of the domain.
        """
    def generate_mesh_on_domains(self, domains: list[Domain], mesh_geometry: Domain.MeshGeometry, mesh_size: float, *, mesh_type: Domain.MeshType = Domain.MeshType.UNIFORM, fit_to_point_loads: float | None = None, fit_to_line_loads: float | None = None, fit_to_surface_loads: float | None = None, quad_mesh_quality: int = 2) -> None:
        """Generate the mesh on domains.

        :param domains: domains to generate the mesh on.
        :param mesh_geometry: mesh geometry type.
        :param mesh_size: average mesh size [m].
        :param mesh_type: contour division method (default: UNIFORM).
        :param fit_to_point_loads: fit the mesh to point loads with this value (default: None: no fitting).
        :param fit_to_line_loads: fit the mesh to line loads with this value (default: None: no fitting).
        :param fit_to_surface_loads: fit the mesh to surface loads with this value (default: None: no fitting).
        :param quad_mesh_quality: smoothing quality of a quad mesh, 1 to 6 (default: 2).
        """
    def set_eccentricity(self, domain: Domain, eccentricity_type: Domain.EccentricityType, *, ecc_1: float | None = None, p1: Sequence[float] | None = None, ecc_2: float | None = None, p2: Sequence[float] | None = None, ecc_3: float | None = None, p3: Sequence[float] | None = None) -> None:
        """Set the eccentricity of a domain.

        :param domain: domain to set the eccentricity of.
        :param eccentricity_type: type of eccentricity.
        :param ecc_1: eccentricity at reference point 1 [m]; needed for CONSTANT, ONE_WAY and TWO_WAY.
        :param p1: position (x, y, z) of reference point 1 [m]; needed for ONE_WAY and TWO_WAY.
        :param ecc_2: eccentricity at reference point 2 [m]; needed for ONE_WAY and TWO_WAY.
        :param p2: position (x, y, z) of reference point 2 [m]; needed for ONE_WAY and TWO_WAY.
        :param ecc_3: eccentricity at reference point 3 [m]; needed for TWO_WAY.
        :param p3: position (x, y, z) of reference point 3 [m]; needed for TWO_WAY.
        """

class NodeSupportInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.node_supports`"""
    def __init__(self, lines: LineInterface) -> None: ...
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> NodeSupport: ...
    @overload
    def __getitem__(self, i: slice) -> list[NodeSupport]: ...
    def __iter__(self) -> Iterator[NodeSupport]: ...
    def __len__(self) -> int: ...
    def create_relative_to_member(self, node: Node, *, stiffness_x: float = 0.0, stiffness_y: float = 0.0, stiffness_z: float = 0.0, stiffness_xx: float = 0.0, stiffness_yy: float = 0.0, stiffness_zz: float = 0.0, resistance_x: float = 0.0, resistance_y: float = 0.0, resistance_z: float = 0.0, resistance_xx: float = 0.0, resistance_yy: float = 0.0, resistance_zz: float = 0.0, non_linearity_x: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_y: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_z: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_xx: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_yy: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_zz: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR) -> NodeSupport:
        """Create a nodal support, relative to the member's local coordinate system."""
    def _find_node_member(self, node: Node) -> Member: ...

class LineSupportInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.line_supports`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> LineSupport: ...
    @overload
    def __getitem__(self, i: slice) -> list[LineSupport]: ...
    def __iter__(self) -> Iterator[LineSupport]: ...
    def __len__(self) -> int: ...
    def create_on_member(self, member: Member, k_x: float, k_y: float, k_z: float, *, non_linearity_x: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_y: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, non_linearity_z: LineSupport.NonLinearity = LineSupport.NonLinearity.LINEAR, resistance_fx: float = 0.0, resistance_fy: float = 0.0, resistance_fz: float = 0.0) -> LineSupport:
        """Create a line support on a member (beam), in the member's coordinate system."""

class LoadCaseInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.load_cases`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> LoadCase: ...
    @overload
    def __getitem__(self, i: slice) -> list[LoadCase]: ...
    def __iter__(self) -> Iterator[LoadCase]: ...
    def __len__(self) -> int: ...
    def create(self, name: str | None = None) -> LoadCase:
        """Create a load case.

        :param name: name of the load case (default: auto).
        """

class LoadInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.loads`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Load: ...
    @overload
    def __getitem__(self, i: slice) -> list[Load]: ...
    def __iter__(self) -> Iterator[Load]: ...
    def __len__(self) -> int: ...
    def create_domain_linear(self, load_case: LoadCase, domain: Domain, load: Sequence[float], *, component: Load.Axis, point_1: Sequence[float], point_2: Sequence[float], point_3: Sequence[float], distribution_type: Load.DistributionType = Load.DistributionType.GLOBAL, load_on_hole: bool = False) -> Load:
        """Create a linear distributed load on a domain.

        :param load_case: load case to add the load to.
        :param domain: domain to put the load on.
        :param load: magnitudes of the load at point_1, point_2 and point_3 [kN].
        :param component: direction of the load (X, Y, Z only).
        :param point_1: position (x, y, z) of the first point [m].
        :param point_2: position (x, y, z) of the second point [m].
        :param point_3: position (x, y, z) of the third point [m].
        :param distribution_type: distribution type (default: GLOBAL).
        :param load_on_hole: apply the load on holes (default: False: the load disappears on holes).
        """
    def create_domain_constant(self, load_case: LoadCase, domain: Domain, load: Sequence[float], *, distribution_type: Load.SurfaceDistributionType = Load.SurfaceDistributionType.SURFACE, system: Load.System = Load.System.GLOBAL) -> Load:
        """Create a constant distributed load on a domain.

        :param load_case: load case to add the load to.
        :param domain: domain to put the load on.
        :param load: magnitude of the load (x, y, z) [kN].
        :param distribution_type: distribution type (default: SURFACE).
        :param system: coordinate system (default: GLOBAL).
        """
    def create_domain_self_weight(self, load_case: LoadCase, domain: Domain) -> Load:
        """Create a self-weight load on a domain.

        :param load_case: load case to add the load to.
        :param domain: domain to put the load on.
        """
    def create_beam_self_weight(self, load_case: LoadCase, member: Member) -> Load:
        """Create a self-weight load on a member (beam).

        :param load_case: load case to add the load to.
        :param member: member to put the load on.
        """

class LoadCombinationInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.load_combinations`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> LoadCombination: ...
    @overload
    def __getitem__(self, i: slice) -> list[LoadCombination]: ...
    def __iter__(self) -> Iterator[LoadCombination]: ...
    def __len__(self) -> int: ...
    def create(self, combination_type: LoadCombination.Type, load_case_factors: dict[LoadCase, float], *, name: str | None = None) -> LoadCombination:
        """Create a load combination from given load cases and factors.

        :param combination_type: load combination type.
        :param load_case_factors: factorized load cases {load_case: factor}.
        :param name: name of the load combination (default: auto).
        """

class SectionInterface(_Interface):
    """Do not use this __init__ directly, but use :attr:`Model.sections`"""
    def __contains__(self, o: object) -> bool: ...
    @overload
    def __getitem__(self, i: int) -> Section: ...
    @overload
    def __getitem__(self, i: slice) -> list[Section]: ...
    def __iter__(self) -> Iterator[Section]: ...
    def __len__(self) -> int: ...
    def create(self, start_point: Sequence[float], end_point: Sequence[float], normal_vector: Sequence[float], *, name: str | None = None) -> Section:
        """Create a section (segment) from coordinates, to obtain results from.

        :param start_point: position (x, y, z) of the start point [m].
        :param end_point: position (x, y, z) of the end point [m].
        :param normal_vector: components (x, y, z) of the normal vector [m].
        :param name: name of the section (default: auto).
        """

class ResultInterface:
    """Do not use this __init__ directly, but use :attr:`Model.results`"""
    def __init__(self, nodes: NodeInterface, node_supports: NodeSupportInterface, lines: LineInterface, sections: SectionInterface) -> None: ...
    def nodal_displacements(self, nodes: Iterable[Node] | None = None, *, by_load_case: bool = True) -> None:
        """Request nodal displacements for all load cases or combinations.

        :param nodes: nodes to request the results for (default: all nodes).
        :param by_load_case: True for the results on all load cases, False for the results on all load combinations.
        """
    def nodal_support_forces(self, node_supports: Iterable[NodeSupport] | None = None, *, by_load_case: bool = True) -> None:
        """Request nodal support forces for all load cases or combinations.

        :param node_supports: node supports to request the results for (default: all node supports).
        :param by_load_case: True for the results on all load cases, False for the results on all load combinations.
        """
    def line_forces(self, members: Iterable[Member] | None = None, *, by_load_case: bool = True) -> None:
        """Request line forces for all load cases or combinations.

        :param members: members to request the results for (default: all members).
        :param by_load_case: True for the results on all load cases, False for the results on all load combinations.
        """
    def section_surface_forces(self, sections: Sequence[Section] | None, cases: Iterable[LoadCombination], chain_index: int = 1) -> None:
        """Request section chain's surface forces for given load combinations.

        :param sections: sections to request the results for (default: all sections).
        :param cases: load combinations to request the results for.
        :param chain_index: index of the segment chain to request the results for.
        """
    def section_surface_stresses(self, sections: Sequence[Section] | None, cases: Iterable[LoadCombination], chain_index: int = 1) -> None:
        """Request section chain's surface stresses for given load combinations.

        :param sections: sections to request the results for (default: all sections).
        :param cases: load combinations to request the results for.
        :param chain_index: index of the segment chain to request the results for.
        """
    def _serialize(self) -> dict[str, Any]: ...

class _CalculationInterface:
    instructions: _InstructionList
    def __init__(self) -> None: ...
    def create_linear_analysis(self) -> None: ...
    def _serialize(self) -> dict[str, Any]: ...

class Model:
    """A kestrum model, built through the interfaces of its properties; the input of
    :class:`KestrumAnalysis`.
    """
    def __init__(self) -> None:
        """Model which can be used to construct a kestrum model, which can be used as input of
        :class:`KestrumAnalysis`.

        Objects are created and modified through the methods of their interface, reached through the
        properties of the model. Every interface can be turned into a list, indexed, sliced, iterated,
        measured with len() and tested with 'in':

        .. code-block:: python

            nodes = list(model.nodes)  # list of all nodes
            node = model.nodes[1]  # the second node
            nodes = model.nodes[1:3]  # the second and third node
            for node in model.nodes:
                node.id
            len(model.nodes)  # number of nodes
            node in model.nodes  # True

        Example:

        .. code-block:: python

            model = Model()
            material = model.materials.add_from_catalog('C12/15', Material.DesignCode.EURO_CODE)
            cross_section = model.cross_sections.create_rectangular(0.01, 0.01)
            node_1 = model.nodes.create(0, 0, 0)
            node_2 = model.nodes.create(1, 0, 0)
            line = model.lines.create(node_1, node_2)
            beam = line.define_as_beam(material, cross_section)
            model.node_supports.create_relative_to_member(
                node_1, stiffness_x=1e10, stiffness_y=1e10, stiffness_z=1e10,
                stiffness_xx=1e10, stiffness_yy=1e10, stiffness_zz=1e10)
            load_case = model.load_cases.create()
            model.loads.create_beam_self_weight(load_case, beam)
            model.results.nodal_displacements([node_2])
        """
    @property
    def references(self) -> ReferenceInterface:
        """Interface for creating reference points, vectors, axes, planes and angles."""
    @property
    def materials(self) -> MaterialInterface:
        """Interface for creating materials."""
    @property
    def nodes(self) -> NodeInterface:
        """Interface for creating nodes."""
    @property
    def cross_sections(self) -> CrossSectionInterface:
        """Interface for creating cross-sections."""
    @property
    def lines(self) -> LineInterface:
        """Interface for creating lines, beams, etc."""
    @property
    def domains(self) -> DomainInterface:
        """Interface for creating domains."""
    @property
    def node_supports(self) -> NodeSupportInterface:
        """Interface for creating node supports."""
    @property
    def line_supports(self) -> LineSupportInterface:
        """Interface for creating line supports."""
    @property
    def load_cases(self) -> LoadCaseInterface:
        """Interface for creating load cases."""
    @property
    def loads(self) -> LoadInterface:
        """Interface for creating loads."""
    @property
    def load_combinations(self) -> LoadCombinationInterface:
        """Interface for creating load combinations."""
    @property
    def sections(self) -> SectionInterface:
        """Interface for creating sections, on which results can be obtained."""
    @property
    def results(self) -> ResultInterface:
        """Interface for requesting results from the worker (only requested results will be returned)."""
    def _serialize(self) -> dict[str, Any]: ...
