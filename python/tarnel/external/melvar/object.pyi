from abc import ABC, abstractmethod
from collections.abc import Mapping, Sequence
from enum import Enum
from typing import Any

class MelvarObject(ABC):
    """Base of the objects of a melvar model: holds the object's identifier and name and writes the
    object's JSON form, keyed by its class name.
    """
    def __init__(self, object_id: int, name: str | None) -> None: ...
    @property
    def object_id(self) -> int:
        """ID of the object in MELVAR. """
    @property
    def name(self) -> str | None:
        """Name of the object in MELVAR. """
    @abstractmethod
    def _serialize_properties(self) -> dict[str, Any]: ...
    def _serialize(self) -> dict[str, Any]: ...

class Layer(MelvarObject):
    """A layer of the melvar model, to which beams and planes can be added; it may carry a comment,
    be left out of the calculation or be hidden on screen.
    """
    def __init__(self, object_id: int, name: str | None, comment: str | None = None, structural_model_only: bool | None = None, current_used_activity: bool | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_layer`
                
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class Material:
    """Reference to an existing material of the .esa template, by its identifier and name; not a
    melvar object of its own.
    """
    object_id: int
    name: str | None
    def __init__(self, object_id: int, name: str | None) -> None:
        """Reference to an existing material in the .esa template file in which the xml input file will be loaded.

        :param object_id: ID of the existing material.
        :param name: name of the existing material.
        """
    def _serialize(self) -> dict[str, Any]: ...

class NonLinearFunction(MelvarObject):
    """A non-linear function: X-Y points with a support type at the positive and the negative end,
    used by NONLINEAR line support freedoms and by subsoils.
    """
    function_type: NonLinearFunction.Type
    positive_end: NonLinearFunction.Support
    negative_end: NonLinearFunction.Support
    class Type(Enum):
        """Kind of the function; it fixes the units of the points: TRANSLATION m and N, ROTATION rad and
        Nm, NONLINEAR_SUBSOIL m and Pa.
        """
        TRANSLATION = 0
        ROTATION = 1
        NONLINEAR_SUBSOIL = 2
    class Support(Enum):
        """Type of support at an end of the function: RIGID, FREE or FLEXIBLE."""
        RIGID = 0
        FREE = 1
        FLEXIBLE = 2
    def __init__(self, object_id: int, name: str | None, function_type: NonLinearFunction.Type, positive_end: NonLinearFunction.Support, negative_end: NonLinearFunction.Support, impulse: Sequence[tuple[float, float]]) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_nonlinear_function`
                
        """
    @property
    def impulse(self) -> list[tuple[float, float]]:
        """The X-Y points of the function, as a new list: m and N for TRANSLATION, rad and Nm for
        ROTATION, m and Pa for NONLINEAR_SUBSOIL.
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class Subsoil(MelvarObject):
    """A subsoil: the stiffnesses c1x, c1y, c1z [N/m3] and c2x, c2y [N/m] and soil parameters that a
    surface support rests on.
    """
    c1x: float | None
    c1y: float | None
    c1z: Subsoil.C1z | None
    stiffness: float
    c2x: float | None
    c2y: float | None
    is_drained: bool | None
    water_air_in_clay_subgrade: bool | None
    specific_weight: float | None
    fi: float | None
    sigma_oc: float | None
    c: float | None
    cu: float | None
    class C1z(Enum):
        """How the vertical stiffness c1z is given: FLEXIBLE, the stiffness given; NONLINEAR_FUNCTION,
        the non-linear function given.
        """
        FLEXIBLE = 0
        NONLINEAR_FUNCTION = 1
    def __init__(self, object_id: int, name: str | None, stiffness: float, c1x: float | None = None, c1y: float | None = None, c1z: Subsoil.C1z | None = None, nonlinear_function: NonLinearFunction | None = None, c2x: float | None = None, c2y: float | None = None, is_drained: bool | None = None, water_air_in_clay_subgrade: bool | None = None, specific_weight: float | None = None, fi: float | None = None, sigma_oc: float | None = None, c: float | None = None, cu: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_subsoil`
                
        """
    @property
    def nonlinear_function(self) -> NonLinearFunction | None:
        """The non-linear function for c1z, or None when none was given."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class Orthotropy(MelvarObject):
    """An orthotropy set of a plate or wall: material, thickness [m] and the plate [Nm, N/m] and
    membrane [N/m] stiffness matrix parameters.
    """
    thickness: float
    D11: float | None
    D22: float | None
    D12: float | None
    D33: float | None
    D44: float | None
    D55: float | None
    d11: float | None
    d22: float | None
    d12: float | None
    d33: float | None
    kxy: float | None
    kyx: float | None
    class _Type(Enum):
        STANDARD = 3
    def __init__(self, object_id: int, name: str | None, material: Material, thickness: float, D11: float | None = None, D22: float | None = None, D12: float | None = None, D33: float | None = None, D44: float | None = None, D55: float | None = None, d11: float | None = None, d22: float | None = None, d12: float | None = None, d33: float | None = None, kxy: float | None = None, kyx: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_orthotropy`
                
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class Selection(MelvarObject):
    """A named selection of at least one object of the model."""
    def __init__(self, object_id: int, name: str | None, objects: list[dict[Any, Any]]) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_selection`
                
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class CrossSection(MelvarObject):
    """Abstract base class of all cross sections. """
    material: Material
    @abstractmethod
    def __init__(self, object_id: int, name: str | None, material: Material) -> None: ...

class RectangularCrossSection(CrossSection):
    """Solid rectangular cross section, given by its width and height [m]."""
    width: float
    height: float
    def __init__(self, object_id: int, name: str | None, material: Material, width: float, height: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_rectangular_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class CircularCrossSection(CrossSection):
    """Solid circular cross section, given by its diameter [m]."""
    diameter: float
    def __init__(self, object_id: int, name: str | None, material: Material, diameter: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_circular_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class CircularHollowCrossSection(CrossSection):
    """Circular hollow cross section (tube), given by its diameter and wall thickness [m]."""
    diameter: float
    thickness: float
    def __init__(self, object_id: int, name: str | None, material: Material, diameter: float, thickness: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_circular_hollow_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ComposedCrossSection(CrossSection):
    """Abstract base class of all cross sections, composed of two materials. """
    material_2: Material
    @abstractmethod
    def __init__(self, object_id: int, name: str | None, material: Material, material_2: Material) -> None: ...

class CircularComposedCrossSection(ComposedCrossSection):
    """Circular cross section of an outer material and an inner material (`material_2`), given by
    its diameter and thickness [m].
    """
    diameter: float
    thickness: float
    def __init__(self, object_id: int, name: str | None, material: Material, material_2: Material, diameter: float, thickness: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_circular_composed_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class NumericalCrossSection(CrossSection):
    """Cross section given directly by its section constants (areas, centroid, moments of inertia,
    section moduli, plastic moments, shear centre, torsion and warping); each is optional.
    """
    A: float | None
    Ay: float | None
    Az: float | None
    AL: float | None
    AD: float | None
    cYUCS: float | None
    cZUCS: float | None
    alpha: float | None
    Iy: float | None
    Iz: float | None
    Wely: float | None
    Welz: float | None
    Wply: float | None
    Wplz: float | None
    Mply_plus: float | None
    Mply_min: float | None
    Mplz_plus: float | None
    Mplz_min: float | None
    dy: float | None
    dz: float | None
    It: float | None
    Iw: float | None
    beta_y: float | None
    beta_z: float | None
    def __init__(self, object_id: int, name: str | None, material: Material, *, A: float | None = None, Ay: float | None = None, Az: float | None = None, AL: float | None = None, AD: float | None = None, cYUCS: float | None = None, cZUCS: float | None = None, alpha: float | None = None, Iy: float | None = None, Iz: float | None = None, Wely: float | None = None, Welz: float | None = None, Wply: float | None = None, Wplz: float | None = None, Mply_plus: float | None = None, Mply_min: float | None = None, Mplz_plus: float | None = None, Mplz_min: float | None = None, dy: float | None = None, dz: float | None = None, It: float | None = None, Iw: float | None = None, beta_y: float | None = None, beta_z: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_numerical_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LibraryCrossSection(CrossSection):
    """Cross section taken from melvar's cross-section library: a section type and a profile name
    that includes the dimensions (for example "SHS30/30/2.0").
    """
    section: LibraryCrossSection.Section
    profile: str | None
    class Section(Enum):
        """Section type of melvar's cross-section library; the values are melvar's codes for them."""
        I = 1
        RECTANGULAR_HOLLOW = 2
        CIRCULAR_HOLLOW = 3
        L = 4
        CHANNEL = 5
        T = 6
        FULL_RECTANGULAR = 7
        FULL_CIRCULAR = 11
        ASYMMETRIC_I = 101
        ROLLED_Z = 102
        GENERAL_COLD_FORMED = 110
        COLD_FORMED_ANGLE = 111
        COLD_FORMED_CHANNEL = 112
        COLD_FORMED_Z = 113
        COLD_FORMED_C = 114
        COLD_FORMED_OMEGA = 115
        COLD_FORMED_C_EAVES_BEAM = 116
        COLD_FORMED_C_PLUS = 117
        COLD_FORMED_ZED = 118
        COLD_FORMED_ZED_ASYMMETRIC_LIPS = 119
        COLD_FORMED_ZED_INCLINED_LIP = 120
        COLD_FORMED_SIGMA = 121
        COLD_FORMED_SIGMA_STIFFENED = 122
        COLD_FORMED_SIGMA_PLUS = 123
        COLD_FORMED_SIGMA_EAVES_BEAM = 124
        COLD_FORMED_SIGMA_PLUS_EAVES_BEAM = 125
        COLD_FORMED_ZED_BOTH_LIPS_INCLINED = 126
        COLD_FORMED_I_PLUS = 127
        COLD_FORMED_IS_PLUS = 128
        COLD_FORMED_SIGMA_ASYMMETRIC = 129
        COLD_FORMED_2C = 130
        RAIL_TYPE_KA = 150
        RAIL_TYPE_KF = 151
        RAIL_TYPE_KG = 152
        SFB = 153
        IFBA = 154
        IFBB = 155
        THQ = 156
        VIRTUAL_JOIST = 160
        MINUS_L = 1002
    def __init__(self, object_id: int, name: str | None, material: Material, section: LibraryCrossSection.Section, profile: str | None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_library_cross_section`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class Node(MelvarObject):
    """A point of the model, given by its x, y and z coordinates [m]."""
    x: float
    y: float
    z: float
    def __init__(self, object_id: int, name: str | None, x: float, y: float, z: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_node`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class Beam(MelvarObject):
    """A 1D member between a begin node and an end node, with a cross section, an optional
    eccentricity, rotation of its local coordinate system and layer.
    """
    lcs_rotation: float | None
    def __init__(self, object_id: int, name: str | None, begin_node: Node, end_node: Node, cross_section: CrossSection, ez: float | None = None, lcs_rotation: float | None = None, layer: Layer | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_beam`"""
    @property
    def begin_node(self) -> Node:
        """The begin node of the beam."""
    @property
    def end_node(self) -> Node:
        """The end node of the beam."""
    @property
    def cross_section(self) -> CrossSection:
        """The cross section of the beam."""
    @property
    def ez(self) -> float:
        """Eccentricity of the beam [m]; 0.0 when none was given."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class CrossLink(MelvarObject):
    """A cross-link that connects two beams."""
    beam_1: Beam
    beam_2: Beam
    def __init__(self, object_id: int, name: str | None, beam_1: Beam, beam_2: Beam) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_cross_link`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ArbitraryProfileSpan:
    """One span of an arbitrary profile: its length, how its cross section varies, the cross
    sections at its start and end point and the alignment of the section.
    """
    length: float
    type_of_css: ArbitraryProfileSpan.TypeOfCss
    alignment: ArbitraryProfileSpan.Alignment
    class TypeOfCss(Enum):
        """- **PRISMATIC** - The cross-section of the span is constant.
        - **PARAM_HAUNCH** - A standard haunch is inserted into the span.
        - **TWO_CSS** - Two cross-sections corresponding to the two end-points of the span are defined.
          The cross-section varies over the span from one section to the other.
        """
        PRISMATIC = 0
        PARAM_HAUNCH = 1
        TWO_CSS = 2
    class Alignment(Enum):
        """- **DEFAULT** - see "Default"
        - **CENTER_LINE** - see "Centre line"
        - **TOP_SURFACE** - see "Top surface"
        - **BOTTOM_SURFACE** - see "Bottom surface"
        - **LEFT_SURFACE** - see "Left surface"
        - **RIGHT_SURFACE** - see "Right surface"
        - **TOP_LEFT** -
        - **TOP_RIGHT** -
        - **BOTTOM_LEFT** -
        - **BOTTOM_RIGHT** -
        """
        DEFAULT = 0
        CENTER_LINE = 1
        TOP_SURFACE = 2
        BOTTOM_SURFACE = 3
        LEFT_SURFACE = 4
        RIGHT_SURFACE = 5
        TOP_LEFT = 6
        TOP_RIGHT = 7
        BOTTOM_LEFT = 8
        BOTTOM_RIGHT = 9
    def __init__(self, length: float, type_of_css: ArbitraryProfileSpan.TypeOfCss, cross_section_start: CrossSection, cross_section_end: CrossSection, alignment: ArbitraryProfileSpan.Alignment) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_arbitrary_profile_span`"""
    @property
    def cross_section_start(self) -> CrossSection:
        """The cross section at the start point of the span."""
    @property
    def cross_section_end(self) -> CrossSection:
        """The cross section at the end point of the span."""
    def _serialize(self) -> dict[str, Any]: ...

class ArbitraryProfile(MelvarObject):
    """Arbitrary profile of a beam: a cross section, a coordinate definition and the spans along
    which the section is given.
    """
    c_def: ArbitraryProfile.CDef
    class CDef(Enum):
        """- **ABSOLUTE** - absolute
        - **RELATIVE** - relative
        """
        ABSOLUTE = 0
        RELATIVE = 1
    def __init__(self, object_id: int, name: str | None, beam: Beam, c_def: ArbitraryProfile.CDef, cross_section: CrossSection, spans: list[ArbitraryProfileSpan]) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_arbitrary_profile`"""
    @property
    def beam(self) -> Beam:
        """The beam of the profile."""
    @property
    def cross_section(self) -> CrossSection:
        """The cross section of the profile."""
    @property
    def spans(self) -> list[ArbitraryProfileSpan]:
        """The spans of the profile, as a new list."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class HingeOnBeam(MelvarObject):
    """A hinge on a beam, at its beginning, its end or both: a freedom and a stiffness for each of
    ux, uy, uz, fix, fiy, fiz.
    """
    position: HingeOnBeam.Position
    class Position(Enum):
        """Where on the beam the hinge sits: BEGIN, END or BOTH ends."""
        BEGIN = 0
        END = 1
        BOTH = 2
    class Freedom(Enum):
        """- **FREE** - free in the direction, no constraint
        - **RIGID** - fully rigid in the direction
        - **FLEXIBLE** - flexible (elastic) in the direction, the user has to give the stiffness
        """
        FREE = 0
        RIGID = 1
        FLEXIBLE = 2
    def __init__(self, object_id: int, name: str | None, beam: Beam, position: HingeOnBeam.Position, freedom_ux: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_uy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_uz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_fix: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_fiy: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, freedom_fiz: HingeOnBeam.Freedom = HingeOnBeam.Freedom.FREE, stiffness_ux: float = 0.0, stiffness_uy: float = 0.0, stiffness_uz: float = 0.0, stiffness_fix: float = 0.0, stiffness_fiy: float = 0.0, stiffness_fiz: float = 0.0) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_hinge_on_beam`"""
    @property
    def beam(self) -> Beam:
        """The beam of the hinge."""
    @property
    def freedom(self) -> tuple[HingeOnBeam.Freedom, HingeOnBeam.Freedom, HingeOnBeam.Freedom, HingeOnBeam.Freedom, HingeOnBeam.Freedom, HingeOnBeam.Freedom]:
        """ux, uy, uz, fix, fiy, fiz """
    @property
    def stiffness(self) -> tuple[float, float, float, float, float, float]:
        """ux, uy, uz, fix, fiy, fiz """
    def _serialize_properties(self) -> dict[str, Any]: ...

class HingeOnPlane(MelvarObject):
    """A hinge along an edge of a plane (a plane and its edge number, or an internal edge), with
    freedoms and stiffnesses for ux, uy, uz and fix, over the whole edge or a stretch of it.
    """
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the plane edge
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Freedom(Enum):
        """- **FREE** - free in the direction, no constraint
        - **RIGID** - fully rigid in the direction
        - **FLEXIBLE** - flexible (elastic) in the direction, the user has to give the stiffness
        """
        FREE = 0
        RIGID = 1
        FLEXIBLE = 2
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the plane edge
        - **FROM_END** - position is measured from the end of the plane edge
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, edge: tuple[Plane, int] | InternalEdge, ux: HingeOnPlane.Freedom | None = None, stiffness_ux: float | None = None, uy: HingeOnPlane.Freedom | None = None, stiffness_uy: float | None = None, uz: HingeOnPlane.Freedom | None = None, stiffness_uz: float | None = None, fix: HingeOnPlane.Freedom | None = None, stiffness_fix: float | None = None, c_def: HingeOnPlane.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: HingeOnPlane.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_hinge_on_plane`"""
    @property
    def plane(self) -> Plane:
        """The plane of the edge: the plane of the (plane, edge) pair, or that of the internal edge."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class Plane(MelvarObject):
    """A 2D member (plate, wall or shell) of given thickness [m] and material, bounded by corner
    nodes, or for a circular plane given by a centre node, a rim node and an axis.
    """
    material: Material
    plane_type: Plane.Type | None
    thickness: float
    class FEMModel(Enum):
        """Finite-element model of the plane: ISOTROPIC, or ORTHOTROPIC, which needs an orthotropy."""
        ISOTROPIC = 0
        ORTHOTROPIC = 1
    class Type(Enum):
        """- **PLATE** - a standard plate: a planar 2D member with any number of edges, straight or curved
        - **WALL** - a wall: a vertical 2D member whose base is straight or curved
        - **SHELL** - a shell: defined by border lines (curves); its shape can be given by four, three or two curves or straight lines
        """
        PLATE = 0
        WALL = 1
        SHELL = 2
    def __init__(self, object_id: int, name: str | None, thickness: float, material: Material, *, plane_type: Plane.Type | None = None, layer: Layer | None = None, corner_nodes: Sequence[Node] | None = None, internal_nodes: Sequence[Node] | None = None, swap_orientation: bool | None = None, lcs_rotation: float | None = None, fem_model: Plane.FEMModel | None = None, orthotropy: Orthotropy | None = None, center_node: Node | None = None, vertex_node: Node | None = None, axis: Sequence[float] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_plane` or :meth:`~.melvar.Model.create_circular_plane`"""
    @property
    def corner_nodes(self) -> list[Node]:
        """The corner nodes, as a new list (empty when none were given); edge 1 lies between the first
        and second of them, edge 2 between the second and third, and so on.
        """
    @property
    def internal_nodes(self) -> list[Node]:
        """The internal nodes, as a new list (empty when none were given)."""
    @property
    def swap_orientation(self) -> bool:
        """Whether the orientation of the plane is swapped; False when not given."""
    @property
    def lcs_rotation(self) -> float:
        """Rotation of the local coordinate system [deg]; 0.0 when not given."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineSupport(MelvarObject):
    """Abstract base class of all line supports. """
    c_sys: LineSupport.CSys | None
    c_def: LineSupport.CDef | None
    position_x1: float | None
    position_x2: float | None
    origin: LineSupport.Origin | None
    class Constraint(Enum):
        """Kind of constraint of a line support: FIXED, HINGED, SLIDING or CUSTOM (set component by
        component through the freedoms).
        """
        FIXED = 0
        HINGED = 1
        SLIDING = 2
        CUSTOM = 3
    class Type(Enum):
        """Spring type of a line support: LINE, FOUNDATION_STRIP or WALL."""
        LINE = 0
        FOUNDATION_STRIP = 1
        WALL = 2
    class Freedom(Enum):
        """How one component is restrained. FLEXIBLE and the *_ONLY flexible kinds need a stiffness,
        NONLINEAR a stiffness and a function; the *_ONLY kinds apply to translations only.
        """
        FREE = 0
        RIGID = 1
        FLEXIBLE = 2
        RIGID_PRESS_ONLY = 3
        RIGID_TENSION_ONLY = 4
        FLEXIBLE_PRESS_ONLY = 5
        FLEXIBLE_TENSION_ONLY = 6
        NONLINEAR = 7
    class CSys(Enum):
        """Coordinate system of the support: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Extent(Enum):
        """- **FULL** - support across the full length
        - **SPAN** - support across a span
        """
        FULL = 0
        SPAN = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    @abstractmethod
    def __init__(self, object_id: int, name: str | None, x: LineSupport.Freedom | None = None, stiffness_x: float | None = None, function_x: NonLinearFunction | None = None, y: LineSupport.Freedom | None = None, stiffness_y: float | None = None, function_y: NonLinearFunction | None = None, z: LineSupport.Freedom | None = None, stiffness_z: float | None = None, function_z: NonLinearFunction | None = None, rx: LineSupport.Freedom | None = None, stiffness_rx: float | None = None, function_rx: NonLinearFunction | None = None, ry: LineSupport.Freedom | None = None, stiffness_ry: float | None = None, function_ry: NonLinearFunction | None = None, rz: LineSupport.Freedom | None = None, stiffness_rz: float | None = None, function_rz: NonLinearFunction | None = None, c_sys: LineSupport.CSys | None = None, c_def: LineSupport.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineSupport.Origin | None = None) -> None: ...
    @property
    def constraint(self) -> LineSupport.Constraint:
        """The kind of constraint; always Constraint.CUSTOM."""
    @property
    def freedom(self) -> tuple[LineSupport.Freedom, LineSupport.Freedom, LineSupport.Freedom, LineSupport.Freedom, LineSupport.Freedom, LineSupport.Freedom]:
        """The six freedoms x, y, z, rx, ry, rz; a freedom that was not given reads Freedom.RIGID."""
    @property
    def stiffness(self) -> tuple[float | None, float | None, float | None, float | None, float | None, float | None]:
        """The six stiffnesses x, y, z, rx, ry, rz, None where not given."""
    @property
    def function_x(self) -> NonLinearFunction | None:
        """The non-linear function for the translation in X, or None."""
    @property
    def function_y(self) -> NonLinearFunction | None:
        """The non-linear function for the translation in Y, or None."""
    @property
    def function_z(self) -> NonLinearFunction | None:
        """The non-linear function for the translation in Z, or None."""
    @property
    def function_rx(self) -> NonLinearFunction | None:
        """The non-linear function for the rotation about X, or None."""
    @property
    def function_ry(self) -> NonLinearFunction | None:
        """The non-linear function for the rotation about Y, or None."""
    @property
    def function_rz(self) -> NonLinearFunction | None:
        """The non-linear function for the rotation about Z, or None."""

class LineSupportLine(LineSupport):
    """A line support along a beam, over its full length or a span; stiffness in N/m2 for X, Y, Z
    and Nm/m/rad about X, Y, Z.
    """
    extent: LineSupport.Extent | None
    def __init__(self, object_id: int, name: str | None, beam: Beam, x: LineSupport.Freedom | None = None, stiffness_x: float | None = None, function_x: NonLinearFunction | None = None, y: LineSupport.Freedom | None = None, stiffness_y: float | None = None, function_y: NonLinearFunction | None = None, z: LineSupport.Freedom | None = None, stiffness_z: float | None = None, function_z: NonLinearFunction | None = None, rx: LineSupport.Freedom | None = None, stiffness_rx: float | None = None, function_rx: NonLinearFunction | None = None, ry: LineSupport.Freedom | None = None, stiffness_ry: float | None = None, function_ry: NonLinearFunction | None = None, rz: LineSupport.Freedom | None = None, stiffness_rz: float | None = None, function_rz: NonLinearFunction | None = None, c_sys: LineSupport.CSys | None = None, extent: LineSupport.Extent | None = None, c_def: LineSupport.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineSupport.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_support_on_beam`"""
    @property
    def beam(self) -> Beam:
        """The beam of the support."""
    @property
    def spring_type(self) -> LineSupport.Type:
        """The spring type; always Type.LINE."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineSupportSurface(LineSupport):
    """A line support along an edge of a plane (a plane and its edge number, or an internal edge);
    it cannot be non-linear.
    """
    def __init__(self, object_id: int, name: str | None, edge: tuple[Plane, int] | InternalEdge, x: LineSupport.Freedom | None = None, stiffness_x: float | None = None, y: LineSupport.Freedom | None = None, stiffness_y: float | None = None, z: LineSupport.Freedom | None = None, stiffness_z: float | None = None, rx: LineSupport.Freedom | None = None, stiffness_rx: float | None = None, ry: LineSupport.Freedom | None = None, stiffness_ry: float | None = None, rz: LineSupport.Freedom | None = None, stiffness_rz: float | None = None, c_sys: LineSupport.CSys | None = None, c_def: LineSupport.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineSupport.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_support_on_plane`"""
    @property
    def plane(self) -> Plane:
        """The plane of the edge: the plane of the (plane, edge) pair, or that of the internal edge."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class SurfaceSupportSurface(MelvarObject):
    """A surface support: a plane resting on a subsoil."""
    def __init__(self, object_id: int, name: str | None, plane: Plane, subsoil: Subsoil) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_surface_support`"""
    @property
    def plane(self) -> Plane:
        """The supported plane."""
    @property
    def subsoil(self) -> Subsoil:
        """The subsoil the plane rests on."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class OpenSlab(MelvarObject):
    """An opening in a plane, bounded by corner nodes."""
    def __init__(self, object_id: int, name: str | None, plane: Plane, corner_nodes: Sequence[Node]) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_open_slab`"""
    @property
    def plane(self) -> Plane:
        """The plane of the opening."""
    @property
    def corner_nodes(self) -> list[Node]:
        """The corner nodes of the opening, as a new list."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class InternalEdge(MelvarObject):
    """An internal edge of a plane, between two nodes."""
    def __init__(self, object_id: int, name: str | None, plane: Plane, node_1: Node, node_2: Node) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_internal_edge`"""
    @property
    def plane(self) -> Plane:
        """The plane of the edge."""
    @property
    def node_1(self) -> Node:
        """The start node of the edge."""
    @property
    def node_2(self) -> Node:
        """The end node of the edge."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class PointSupport(MelvarObject):
    """A support at a node: spring type, freedoms and stiffnesses of X, Y, Z, Rx, Ry, Rz, coordinate
    system, size [m] and an optional rotation about the global axes [deg].
    """
    spring_type: PointSupport.Type
    freedom: Sequence[PointSupport.Freedom]
    stiffness: Sequence[float]
    default_size: float
    c_sys: PointSupport.CSys
    class Constraint(Enum):
        """Kind of constraint of a point support: FIXED, HINGED, SLIDING or CUSTOM (set component by
        component through the freedoms).
        """
        FIXED = 0
        HINGED = 1
        SLIDING = 2
        CUSTOM = 3
    class Type(Enum):
        """Spring type of the support: STANDARD, PAD_FOUNDATION or COLUMN."""
        STANDARD = 0
        PAD_FOUNDATION = 1
        COLUMN = 2
    class Freedom(Enum):
        """- **FREE** - free in the direction, no constraint
        - **RIGID** - fully rigid in the direction
        - **FLEXIBLE** - flexible (elastic) in the direction, the user has to give the stiffness
        """
        FREE = 0
        RIGID = 1
        FLEXIBLE = 2
    class CSys(Enum):
        """Coordinate system of the support: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    def __init__(self, object_id: int, name: str | None, node: Node, spring_type: PointSupport.Type, freedom: Sequence[PointSupport.Freedom], stiffness: Sequence[float], c_sys: PointSupport.CSys, default_size: float = 0.2, angle: Sequence[float] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_point_support`"""
    @property
    def node(self) -> Node:
        """The supported node."""
    @property
    def constraint(self) -> PointSupport.Constraint:
        """The kind of constraint; always Constraint.CUSTOM."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class PointSupportLine(MelvarObject):
    """A point support on a beam at a position along it, optionally repeated at equal distances,
    with a freedom and a stiffness for each component.
    """
    class Freedom(Enum):
        """- **FREE** - free in the direction, no constraint
        - **RIGID** - fully rigid in the direction
        - **FLEXIBLE** - flexible (elastic) in the direction, the user has to give the stiffness
        """
        FREE = 0
        RIGID = 1
        FLEXIBLE = 2
    class CSys(Enum):
        """Coordinate system of the support: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, beam: Beam, x: PointSupportLine.Freedom | None = None, stiffness_x: float | None = None, y: PointSupportLine.Freedom | None = None, stiffness_y: float | None = None, z: PointSupportLine.Freedom | None = None, stiffness_z: float | None = None, rx: PointSupportLine.Freedom | None = None, stiffness_rx: float | None = None, ry: PointSupportLine.Freedom | None = None, stiffness_ry: float | None = None, rz: PointSupportLine.Freedom | None = None, stiffness_rz: float | None = None, default_size: float | None = None, c_sys: PointSupportLine.CSys | None = None, c_def: PointSupportLine.CDef | None = None, position_x: float | None = None, origin: PointSupportLine.Origin | None = None, repeat: int | None = None, delta_x: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_point_support_on_beam`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class RigidArm(MelvarObject):
    """A rigid connection between a master node and a slave node, with an optional hinge at either
    end.
    """
    hinge_on_master: bool
    hinge_on_slave: bool
    def __init__(self, object_id: int, name: str | None, master_node: Node, slave_node: Node, hinge_on_master: bool, hinge_on_slave: bool) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_rigid_arm`"""
    @property
    def master_node(self) -> Node:
        """The master node of the arm."""
    @property
    def slave_node(self) -> Node:
        """The slave node of the arm."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class SectionOnBeam(MelvarObject):
    """A result section at a position along a beam, optionally repeated at a fixed spacing, where
    calculation results are given.
    """
    c_def: SectionOnBeam.CDef
    position_x: float
    origin: SectionOnBeam.Origin
    repeat: int
    delta_x: float
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, beam: Beam, c_def: SectionOnBeam.CDef, position_x: float, origin: SectionOnBeam.Origin, repeat: int, delta_x: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_section_on_beam`"""
    @property
    def beam(self) -> Beam:
        """The beam of the section."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LoadGroup(MelvarObject):
    """A group of load cases of one kind (permanent, variable, accidental or seismic), with the
    relation of its cases and, for a variable group, its load category.
    """
    load_option: LoadGroup.LoadOption
    class LoadOption(Enum):
        """Kind of the group: PERMANENT, VARIABLE, ACCIDENTAL or SEISMIC loads."""
        PERMANENT = 0
        VARIABLE = 1
        ACCIDENTAL = 2
        SEISMIC = 3
    class RelationOption(Enum):
        """How the load cases of the group act together: STANDARD, EXCLUSIVE or TOGETHER."""
        STANDARD = 0
        EXCLUSIVE = 1
        TOGETHER = 2
    class LoadTypeOption(Enum):
        """- **CAT_A** - Domestic
        - **CAT_B** - Offices
        - **CAT_C** - Congregation
        - **CAT_D** - Shopping
        - **CAT_E** - Storage
        - **CAT_F** - Vehicle <30kN
        - **CAT_G** - Vehicle >30kN
        - **CAT_H** - Roofs
        - **SNOW** - Snow
        - **WIND** - Wind
        - **TEMPERATURE** - Temperature
        - **RAIN_WATER** - Rain water
        - **CONSTRUCTION_LOADS** - Construction loads
        """
        CAT_A = 0
        CAT_B = 1
        CAT_C = 2
        CAT_D = 3
        CAT_E = 4
        CAT_F = 5
        CAT_G = 6
        CAT_H = 7
        SNOW = 8
        WIND = 11
        TEMPERATURE = 12
        RAIN_WATER = 20
        CONSTRUCTION_LOADS = 21
    def __init__(self, object_id: int, name: str | None, load_option: LoadGroup.LoadOption, relation: LoadGroup.RelationOption | None = None, load_type: LoadGroup.LoadTypeOption | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_load_group`"""
    @property
    def relation(self) -> LoadGroup.RelationOption | None:
        """The relation in force: the one given for a variable or seismic group, EXCLUSIVE for an
        accidental group, None for a permanent group.
        """
    @property
    def load_type(self) -> LoadGroup.LoadTypeOption | None:
        """The load category of a variable group; None for the other kinds."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LoadCase(MelvarObject):
    """Abstract base class of all load cases. """
    description: str | None
    action_type: LoadCase.ActionType
    class ActionType(Enum):
        """Action type of a load case: PERMANENT or VARIABLE."""
        PERMANENT = 0
        VARIABLE = 1
    class PermanentLoadType(Enum):
        """Load type of a permanent case: SELF_WEIGHT (the only one with a direction), STANDARD, or
        PRIMARY_EFFECT (takes the effect of a previously created load case).
        """
        SELF_WEIGHT = 0
        STANDARD = 1
        PRIMARY_EFFECT = 2
    class VariableLoadType(Enum):
        """Load type of a variable case: STATIC, or PRIMARY_EFFECT (takes the effect of a previously
        created load case).
        """
        STATIC = 0
        PRIMARY_EFFECT = 1
    class Specification(Enum):
        """Specification of a variable load case: STANDARD, TEMPERATURE, STATIC_WIND, EARTHQUAKE or SNOW."""
        STANDARD = 100
        TEMPERATURE = 101
        STATIC_WIND = 102
        EARTHQUAKE = 103
        SNOW = 104
    class Duration(Enum):
        """Duration class of a variable load: LONG, MEDIUM, SHORT or INSTANTANEOUS."""
        LONG = 0
        MEDIUM = 1
        SHORT = 2
        INSTANTANEOUS = 3
    class Direction(Enum):
        """- **NEG_Z** - -Z
        - **POS_Z** - +Z
        - **NEG_Y** - -Y
        - **POS_Y** - +Y
        - **NEG_X** - -X
        - **POS_X** - +X
        """
        NEG_Z = 0
        POS_Z = 1
        NEG_Y = 2
        POS_Y = 3
        NEG_X = 4
        POS_X = 5
    @abstractmethod
    def __init__(self, object_id: int, name: str | None, description: str | None, action_type: LoadCase.ActionType, load_group: LoadGroup) -> None: ...
    @property
    def load_group(self) -> LoadGroup:
        """The load group of the case."""
    @property
    @abstractmethod
    def load_type(self) -> LoadCase.PermanentLoadType | LoadCase.VariableLoadType:
        """The load type of the case."""
    @property
    @abstractmethod
    def direction(self) -> LoadCase.Direction | None:
        """The direction of the self weight, or None."""
    @property
    @abstractmethod
    def specification(self) -> LoadCase.Specification | None:
        """The specification of a variable case, or None."""
    @property
    @abstractmethod
    def duration(self) -> LoadCase.Duration | None:
        """The duration of a variable case, or None."""
    @property
    @abstractmethod
    def master(self) -> str | None:
        """The master of a variable case (text), or None."""
    @property
    @abstractmethod
    def primary_effect(self) -> LoadCase | None:
        """The load case whose effect this case takes, or None."""

class PermanentLoadCase(LoadCase):
    """A permanent load case: the self weight in a given direction, a standard permanent case, or
    the primary effect of another load case.
    """
    def __init__(self, object_id: int, name: str | None, description: str | None, load_group: LoadGroup, load_type: LoadCase.PermanentLoadType, direction: LoadCase.Direction | None = None, primary_effect: LoadCase | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_permanent_load_case`"""
    @property
    def load_type(self) -> LoadCase.PermanentLoadType:
        """The load type of the case."""
    @property
    def direction(self) -> LoadCase.Direction | None:
        """The direction of a self-weight case; None for the other types."""
    @property
    def specification(self) -> None:  # type: ignore[override]
        """Always None: a permanent case has no specification."""
    @property
    def duration(self) -> None:  # type: ignore[override]
        """Always None: a permanent case has no duration."""
    @property
    def master(self) -> None:  # type: ignore[override]
        """Always None: a permanent case has no master."""
    @property
    def primary_effect(self) -> LoadCase | None:
        """The load case whose effect a primary-effect case takes; None for the other types."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class VariableLoadCase(LoadCase):
    """A variable load case: static or the primary effect of another case, with a specification, a
    duration and an optional master.
    """
    def __init__(self, object_id: int, name: str | None, description: str | None, load_group: LoadGroup, load_type: LoadCase.VariableLoadType, specification: LoadCase.Specification | None = None, duration: LoadCase.Duration | None = None, primary_effect: LoadCase | None = None, master: str | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_variable_load_case`"""
    @property
    def load_type(self) -> LoadCase.VariableLoadType:
        """The load type of the case."""
    @property
    def master(self) -> str | None:
        """The master of the case (text), or None."""
    @property
    def specification(self) -> LoadCase.Specification | None:
        """The specification given; STANDARD for a primary-effect case."""
    @property
    def duration(self) -> LoadCase.Duration | None:
        """The duration given when the specification is STANDARD; None otherwise."""
    @property
    def direction(self) -> None:  # type: ignore[override]
        """Always None: only a permanent self-weight case has a direction."""
    @property
    def primary_effect(self) -> LoadCase | None:
        """The load case whose effect a primary-effect case takes; None for a static case."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LoadCombination(MelvarObject):
    """A load combination: load cases, each with its factor, under one combination type (envelope
    or linear, ultimate or serviceability, or one of the EN combination sets).
    """
    combination_type: LoadCombination.Type
    class Type(Enum):
        """- **ENVELOPE_ULTIMATE** - Envelope - ultimate
        - **ENVELOPE_SERVICEABILITY** - Envelope - serviceability
        - **LINEAR_ULTIMATE** - Linear - ultimate
        - **LINEAR_SERVICEABILITY** - Linear - serviceability
        - **EN_ULS_SET_B** - EN-ULS (STR/GEO) Set B
        - **EN_ACC_ONE** - EN-Accidental 1
        - **EN_ACC_TWO** - EN-Accidental 2
        - **EN_SEISMIC** - EN-Seismic
        - **EN_SLS_CHAR** - EN-SLS Characteristic
        - **EN_SLS_FREQ** - EN-SLS Frequent
        - **EN_SLS_QUASI** - EN-SLS Quasi-permanent
        - **EN_ULS_SET_C** - EN-ULS (STR/GEO) Set C
        """
        ENVELOPE_ULTIMATE = 0
        ENVELOPE_SERVICEABILITY = 1
        LINEAR_ULTIMATE = 2
        LINEAR_SERVICEABILITY = 3
        EN_ULS_SET_B = 4
        EN_ACC_ONE = 5
        EN_ACC_TWO = 6
        EN_SEISMIC = 7
        EN_SLS_CHAR = 8
        EN_SLS_FREQ = 9
        EN_SLS_QUASI = 10
        EN_ULS_SET_C = 11
    def __init__(self, object_id: int, name: str | None, combination_type: LoadCombination.Type, load_cases: Mapping[LoadCase, float], *, description: str | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_load_combination`"""
    @property
    def load_cases(self) -> dict[LoadCase, float]:
        """The load cases with their factors, as a new dictionary; changing it leaves the combination
        unchanged.
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class NonLinearLoadCombination(MelvarObject):
    """A non-linear load combination: load cases, each with its factor, for the ultimate or the
    serviceability state.
    """
    combination_type: NonLinearLoadCombination.Type
    class Type(Enum):
        """Type of a non-linear combination: ULTIMATE or SERVICEABILITY state."""
        ULTIMATE = 0
        SERVICEABILITY = 1
    def __init__(self, object_id: int, name: str | None, combination_type: NonLinearLoadCombination.Type, load_cases: Mapping[LoadCase, float], *, description: str | None = None) -> None:
        """Do not use this __init__ directly, but create the object by
        :meth:`~.melvar.Model.create_nonlinear_load_combination`
        """
    @property
    def load_cases(self) -> dict[LoadCase, float]:
        """The load cases with their factors, as a new dictionary."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ResultClass(MelvarObject):
    """A named set of load combinations and non-linear load combinations."""
    def __init__(self, object_id: int, name: str | None, combinations: Sequence[LoadCombination], nonlinear_combinations: Sequence[NonLinearLoadCombination]) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_result_class`"""
    @property
    def combinations(self) -> list[LoadCombination]:
        """The load combinations of the class, as a new list."""
    @property
    def nonlinear_combinations(self) -> list[NonLinearLoadCombination]:
        """The non-linear load combinations of the class, as a new list."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class IntegrationStrip(MelvarObject):
    """A strip of given width [m] on a plane, from one point to another, where calculation results
    are given.
    """
    point_1: Sequence[float]
    point_2: Sequence[float]
    width: float
    class _EffectiveWidthGeometry(Enum):
        CONSTANT_SYMMETRIC = 0
        CONSTANT_ASYMMETRIC = 1
    class _EffectiveWidthDefinition(Enum):
        WIDTH = 0
        NUMBER_OF_THICKNESS = 1
    def __init__(self, object_id: int, name: str | None, plane: Plane, point_1: Sequence[float], point_2: Sequence[float], width: float, effective_width_geometry: IntegrationStrip._EffectiveWidthGeometry = IntegrationStrip._EffectiveWidthGeometry.CONSTANT_SYMMETRIC, effective_width_definition: IntegrationStrip._EffectiveWidthDefinition = IntegrationStrip._EffectiveWidthDefinition.WIDTH) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_integration_strip`"""
    @property
    def plane(self) -> Plane:
        """The plane of the strip."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class AveragingStrip(MelvarObject):
    """A strip on a plane, centred on a point, with a width and a length [m] and a direction
    [deg], for the automatic averaging of peak results.
    """
    point_1: Sequence[float]
    width: float
    length: float
    angle: float
    direction: AveragingStrip.Direction
    class Type(Enum):
        """Kind of averaging strip; POINT is the only kind."""
        POINT = 1
    class Direction(Enum):
        """Direction in which the averaging is calculated: LONGITUDINAL, PERPENDICULAR, BOTH or NONE."""
        LONGITUDINAL = 0
        PERPENDICULAR = 1
        BOTH = 2
        NONE = 3
    def __init__(self, object_id: int, name: str | None, plane: Plane, strip_type: AveragingStrip.Type, point_1: Sequence[float], width: float, length: float, angle: float, direction: AveragingStrip.Direction) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_averaging_strip`"""
    @property
    def plane(self) -> Plane:
        """The plane of the strip."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class SectionOnPlane(MelvarObject):
    """A section on a plane between a start point and an end point [m], where calculation results
    are given.
    """
    point_1: Sequence[float]
    point_2: Sequence[float]
    class Draw(Enum):
        """Plane in which the section is drawn: upright to the element, in the element's plane, or in
        the X, Y or Z direction.
        """
        UPRIGHT_TO_ELEMENT = 0
        ELEMENT_PLANE = 1
        X_DIRECTION = 2
        Y_DIRECTION = 3
        Z_DIRECTION = 4
    def __init__(self, object_id: int, name: str | None, point_1: Sequence[float], point_2: Sequence[float], draw: SectionOnPlane.Draw | None = None, direction_of_cut: Sequence[float] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_section_on_plane`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ProjectData(MelvarObject):
    """The basic project data of the model: project name, part, description, author and date; a
    value left None keeps the one of the template model.
    """
    name_: str | None
    part: str | None
    description: str | None
    author: str | None
    date: str | None
    def __init__(self, *, name: str | None = None, part: str | None = None, description: str | None = None, author: str | None = None, date: str | None = None) -> None:
        """Basic project data.

        :param name: project name (default: as defined in ESA model)
        :param part: project part name (default: as defined in ESA model)
        :param description: project description (default: as defined in ESA model)
        :param author: name of the author (default: as defined in ESA model)
        :param date: date of the last modification (default: as defined in ESA model)
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class MeshSetup(MelvarObject):
    """The mesh settings of the model: average element sizes [m] and the division for the 2D-1D
    upgrade.
    """
    average_1d: float
    average_2d: float
    division_2d_1d: int
    def __init__(self, *, average_1d: float = 1.0, average_2d: float = 1.0, division_2d_1d: int = 50) -> None:
        """Mesh settings parameters.

        :param average_1d: average size of cables, tendons, elements on subsoil and non-linear soil springs [m] (default: 1.0)
        :param average_2d: average size of 2D elements and curved elements [m] (default: 1.0)
        :param division_2d_1d: division for 2D-1D upgrade (default: 50)
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class SolverSetup(MelvarObject):
    """The solver settings of the model; a value left None keeps the one of the template model."""
    neglect_shear_force_deformation: bool | None
    bending_theory: str | None
    solver_type: str | None
    number_of_sections: float | None
    reinforcement_coefficient: float | None
    def __init__(self, *, neglect_shear_force_deformation: bool | None = None, bending_theory: str | None = None, solver_type: str | None = None, number_of_sections: float | None = None, reinforcement_coefficient: float | None = None) -> None:
        """Solver setup.

        :param neglect_shear_force_deformation: neglect shear force deformation (default: as defined in ESA model)
        :param bending_theory: bending theory of plate/shell analysis, 'mindlin' | 'kirchhoff' (default: as defined in ESA model)
        :param solver_type: type of solver, 'direct' | 'iterative' (default: as defined in ESA model)
        :param number_of_sections: number of sections on average member (default: as defined in ESA model)
        :param reinforcement_coefficient: coefficient for reinforcement (default: as defined in ESA model)
        """
    def _serialize_properties(self) -> dict[str, Any]: ...

class Concrete(MelvarObject):
    """An update of properties of a concrete material that already exists in the .esa template, for
    one part of the concrete design code.
    """
    thermal_expansion: float | None
    unit_mass: float | None
    wet_density: float | None
    e_modulus: float | None
    poisson: float | None
    g_modulus: float | None
    log_decrement: float | None
    specific_heat: float | None
    thermal_conductivity: float | None
    fck: float | None
    class ECPart(Enum):
        """- **GENERAL** - concrete EN 1992-1-1
        - **BRIDGES** - concrete EN 1992-2
        """
        GENERAL = 0
        BRIDGES = 1
    def __init__(self, object_id: int, name: str | None, part: Concrete.ECPart, thermal_expansion: float | None = None, unit_mass: float | None = None, wet_density: float | None = None, e_modulus: float | None = None, poisson: float | None = None, g_modulus: float | None = None, log_decrement: float | None = None, specific_heat: float | None = None, thermal_conductivity: float | None = None, *, fck: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.update_concrete_material`
                
        """
    @property
    def ec_part(self) -> Concrete.ECPart:
        """The part of the concrete design code that the material belongs to."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class FreeLoad(MelvarObject):
    """Abstract base class of all free loads. """
    direction: FreeLoad.Direction
    class Direction(Enum):
        """Direction of the load: X, Y or Z of its coordinate system."""
        X = 0
        Y = 1
        Z = 2
    class Select(Enum):
        """How the planes that carry the load are chosen: AUTO (melvar chooses them) or SELECT (a given
        selection of planes).
        """
        AUTO = 0
        SELECT = 1
    class Type(Enum):
        """Kind of free load; FORCE is the only kind."""
        FORCE = 0
    class Validity(Enum):
        """Validity of the load: ALL, NEG_Z, POS_Z, FROM_TO (a from-to range), ZERO_Z, or negative or
        positive Z including zero.
        """
        ALL = 0
        NEG_Z = 1
        POS_Z = 2
        FROM_TO = 3
        ZERO_Z = 4
        NEG_Z_INCL_ZERO = 5
        POS_Z_INCL_ZERO = 6
    class CSys(Enum):
        """Coordinate system in which the direction is read: GLOBAL, MEMBER_LCS (the member's local
        system) or LOAD_LCS (the load's local system).
        """
        GLOBAL = 0
        MEMBER_LCS = 1
        LOAD_LCS = 2
    class Location(Enum):
        """Length along which the magnitude is defined: LENGTH or PROJECTION."""
        LENGTH = 0
        PROJECTION = 1
    @abstractmethod
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, direction: FreeLoad.Direction, select: FreeLoad.Select, validity: FreeLoad.Validity | None = None, load_type: FreeLoad.Type | None = None, c_sys: FreeLoad.CSys | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_free_point_load`,
        :meth:`~.melvar.Model.create_free_line_load` or :meth:`~.melvar.Model.create_free_surface_load`
        """
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""

class FreeLineLoad(FreeLoad):
    """A free force along the straight line between two XY points, with a magnitude at each point."""
    point_1: Sequence[float]
    point_2: Sequence[float]
    magnitude_1: float
    magnitude_2: float
    class Distribution(Enum):
        """Shape of the load along the line: UNIFORM, or TRAPEZOIDAL from `magnitude_1` at `point_1` to
        `magnitude_2` at `point_2`.
        """
        UNIFORM = 0
        TRAPEZOIDAL = 1
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, point_1: Sequence[float], point_2: Sequence[float], direction: FreeLoad.Direction, magnitude_1: float, magnitude_2: float, distribution: FreeLineLoad.Distribution = FreeLineLoad.Distribution.TRAPEZOIDAL, validity: FreeLoad.Validity = FreeLoad.Validity.ALL, load_type: FreeLoad.Type = FreeLoad.Type.FORCE, select: FreeLoad.Select = FreeLoad.Select.AUTO, system: FreeLoad.CSys = FreeLoad.CSys.GLOBAL, location: FreeLoad.Location = FreeLoad.Location.LENGTH) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_free_line_load`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class FreePointLoad(FreeLoad):
    """A free force [N] at one XY position."""
    magnitude: float
    position: Sequence[float]
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, direction: FreeLoad.Direction, magnitude: float, position: Sequence[float], load_type: FreeLoad.Type = FreeLoad.Type.FORCE, validity: FreeLoad.Validity = FreeLoad.Validity.ALL, select: FreeLoad.Select = FreeLoad.Select.AUTO, system: FreeLoad.CSys = FreeLoad.CSys.GLOBAL) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_free_point_load`"""
    def _serialize_properties(self) -> dict[str, Any]: ...

class FreeSurfaceLoad(FreeLoad):
    """A free force over a polygon of at least three XY points: uniform, varying in X or in Y, or
    given at three points.
    """
    q1: float
    class Distribution(Enum):
        """Shape of the load over the polygon: UNIFORM (`q1`), DIR_X or DIR_Y (`q1` at `points[0]`, `q2`
        at `points[1]`), or POINTS (`q1`, `q2`, `q3` at the first three points).
        """
        UNIFORM = 0
        DIR_X = 1
        DIR_Y = 2
        POINTS = 3
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, direction: FreeLoad.Direction, q1: float, q2: float | None = None, q3: float | None = None, points: Sequence[tuple[float, float]] | None = None, distribution: FreeSurfaceLoad.Distribution | None = None, load_type: FreeLoad.Type | None = None, validity: FreeLoad.Validity | None = None, system: FreeLoad.CSys | None = None, location: FreeLoad.Location | None = None, selection: Sequence[Plane] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_free_surface_load`"""
    @property
    def q2(self) -> float | None:
        """The magnitude at the second point, or None."""
    @property
    def q3(self) -> float | None:
        """The magnitude at the third point, or None."""
    @property
    def points(self) -> list[tuple[float, float]] | None:
        """The XY points of the polygon, as a new list."""
    @property
    def distribution(self) -> FreeSurfaceLoad.Distribution:
        """The distribution given; Distribution.POINTS where None was given."""
    @property
    def selection(self) -> list[Plane] | None:
        """The planes the load is generated on, as a new list; empty when none were given."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineLoad(MelvarObject):
    """A force or self-weight load along a beam, uniform or trapezoidal between a start and an end
    position, with an eccentricity [m] from the beam's centre line.
    """
    load_type: LineLoad.Type
    distribution: LineLoad.Distribution
    load_start: float
    load_end: float
    direction: LineLoad.Direction
    c_sys: LineLoad.CSys
    position_start: float
    position_end: float
    c_def: LineLoad.CDef
    origin: LineLoad.Origin
    ey: float
    ez: float
    class CSys(Enum):
        """Coordinate system in which the direction is read: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Direction(Enum):
        """Direction of the load: X, Y or Z of the coordinate system `c_sys`."""
        X = 0
        Y = 1
        Z = 2
    class Distribution(Enum):
        """Shape of the load: UNIFORM, or TRAPEZOIDAL from `load_start` at the start point to
        `load_end` at the end point.
        """
        UNIFORM = 0
        TRAPEZOIDAL = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    class Type(Enum):
        """Kind of load: FORCE or SELF_WEIGHT."""
        FORCE = 0
        SELF_WEIGHT = 1
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, beam: Beam, load_type: LineLoad.Type, distribution: LineLoad.Distribution, load_start: float, load_end: float, direction: LineLoad.Direction, c_sys: LineLoad.CSys, position_start: float, position_end: float, c_def: LineLoad.CDef, origin: LineLoad.Origin, ey: float, ez: float) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_load`"""
    @property
    def beam(self) -> Beam:
        """The loaded beam."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineMomentOnBeam(MelvarObject):
    """A distributed moment [Nm/m] along a beam, uniform or varying between two points."""
    m1: float
    m2: float | None
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Direction(Enum):
        """Direction of the moment: X, Y or Z."""
        X = 0
        Y = 1
        Z = 2
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, beam: Beam, load_case: LoadCase, m1: float, m2: float | None = None, direction: LineMomentOnBeam.Direction | None = None, c_def: LineMomentOnBeam.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineMomentOnBeam.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_moment_on_beam`."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineMomentOnPlane(MelvarObject):
    """A distributed moment [Nm/m] along an edge of a plane (a plane and its edge number) or along
    an internal edge.
    """
    m1: float
    m2: float | None
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the plane edge
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Direction(Enum):
        """Direction of the moment: X, Y or Z."""
        X = 0
        Y = 1
        Z = 2
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the plane edge
        - **FROM_END** - position is measured from the end of the plane edge
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, edge: tuple[Plane, int] | InternalEdge, load_case: LoadCase, m1: float, m2: float | None = None, direction: LineMomentOnPlane.Direction | None = None, c_def: LineMomentOnPlane.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineMomentOnPlane.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_moment_on_plane`."""
    @property
    def plane(self) -> Plane:
        """The plane of the edge: the plane of the (plane, edge) pair, or that of the internal edge."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class LineForceSurface(MelvarObject):
    """A distributed force [N/m] along an edge of a plane (a plane and its edge number) or along an
    internal edge.
    """
    direction: LineForceSurface.Direction | None
    p1: float
    p2: float | None
    class CSys(Enum):
        """Coordinate system of the direction: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class Direction(Enum):
        """Direction of the force: X, Y or Z."""
        X = 0
        Y = 1
        Z = 2
    class Distribution(Enum):
        """Shape of the force along the loaded stretch: UNIFORM or TRAPEZOIDAL."""
        UNIFORM = 0
        TRAPEZOIDAL = 1
    class Location(Enum):
        """Length along which the magnitude is defined: LENGTH or PROJECTION."""
        LENGTH = 0
        PROJECTION = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the plane edge
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the plane edge
        - **FROM_END** - position is measured from the end of the plane edge
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, edge: tuple[Plane, int] | InternalEdge, load_case: LoadCase, p1: float, p2: float | None = None, direction: LineForceSurface.Direction | None = None, location: LineForceSurface.Location | None = None, c_sys: LineForceSurface.CSys | None = None, c_def: LineForceSurface.CDef | None = None, position_x1: float | None = None, position_x2: float | None = None, origin: LineForceSurface.Origin | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_line_load_on_plane`"""
    @property
    def plane(self) -> Plane:
        """The plane of the edge: the plane of the (plane, edge) pair, or that of the internal edge."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    @property
    def c_sys(self) -> LineForceSurface.CSys:
        """The coordinate system given; CSys.LOCAL where None was given."""
    @property
    def location(self) -> LineForceSurface.Location:
        """The location given; Location.LENGTH where None was given."""
    @property
    def distribution(self) -> LineForceSurface.Distribution:
        """Distribution.UNIFORM when no `p2` was given, else Distribution.TRAPEZOIDAL."""
    @property
    def c_def(self) -> LineForceSurface.CDef:
        """The coordinate definition of the positions; CDef.RELATIVE where None was given."""
    @property
    def position_x1(self) -> float | None:
        """The position of the first point along the edge, or None."""
    @property
    def position_x2(self) -> float | None:
        """The position of the second point along the edge, or None."""
    @property
    def origin(self) -> LineForceSurface.Origin:
        """The end of the edge the positions are measured from; Origin.FROM_START where None was given."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class PointLoadNode(MelvarObject):
    """A point force [N] on a node, with a direction, a coordinate system and an optional angle of
    the load about the global X, Y and Z axes [deg].
    """
    load: float
    direction: PointLoadNode.Direction | None
    c_sys: PointLoadNode.CSys | None
    angle: Sequence[float] | None
    class CSys(Enum):
        """Coordinate system in which the direction is read: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class Direction(Enum):
        """Direction of the load: X, Y or Z of the coordinate system `c_sys`."""
        X = 0
        Y = 1
        Z = 2
    def __init__(self, object_id: int, name: str | None, node: Node, load_case: LoadCase, load: float, direction: PointLoadNode.Direction | None = None, c_sys: PointLoadNode.CSys | None = None, angle: Sequence[float] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_point_load_node`"""
    @property
    def node(self) -> Node:
        """The loaded node."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class PointLoad(MelvarObject):
    """A point force [N] on a beam at a position along it, optionally repeated uniformly, with an
    eccentricity [m] from the beam's centre line and an optional angle [deg].
    """
    direction: PointLoad.Direction
    load_type: PointLoad.Type
    load_value: float
    c_sys: PointLoad.CSys | None
    c_def: PointLoad.CDef | None
    position_x: float | None
    origin: PointLoad.Origin | None
    repeat: int | None
    ey: float | None
    ez: float | None
    angle: Sequence[float] | None
    class CSys(Enum):
        """Coordinate system in which the direction is read: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Direction(Enum):
        """Direction of the load: X, Y or Z of the coordinate system `c_sys`."""
        X = 0
        Y = 1
        Z = 2
    class Distribution(Enum):
        """UNIFORM or TRAPEZOIDAL; no argument of the load takes it."""
        UNIFORM = 0
        TRAPEZOIDAL = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    class Type(Enum):
        """Kind of load; FORCE is the only kind."""
        FORCE = 0
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, beam: Beam, direction: PointLoad.Direction, load_type: PointLoad.Type, load_value: float, c_sys: PointLoad.CSys | None = None, c_def: PointLoad.CDef | None = None, position_x: float | None = None, origin: PointLoad.Origin | None = None, repeat: int | None = None, ey: float | None = None, ez: float | None = None, *, angle: Sequence[float] | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_point_load`"""
    @property
    def beam(self) -> Beam:
        """The loaded beam."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class PointMomentNode(MelvarObject):
    """A point moment [Nm] on a node."""
    load: float
    direction: PointMomentNode.Direction
    c_sys: PointMomentNode.CSys
    class CSys(Enum):
        """Coordinate system in which the direction is read: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class Direction(Enum):
        """Direction of the moment: X, Y or Z."""
        X = 0
        Y = 1
        Z = 2
    def __init__(self, object_id: int, name: str | None, node: Node, load_case: LoadCase, load: float, direction: PointMomentNode.Direction, c_sys: PointMomentNode.CSys) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_point_moment_node`."""
    @property
    def node(self) -> Node:
        """The loaded node."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class SurfaceLoad(MelvarObject):
    """A load spread over a plane, in one direction and of one magnitude."""
    direction: SurfaceLoad.Direction
    load_type: SurfaceLoad.Type
    load_value: float
    c_sys: SurfaceLoad.CSys
    location: SurfaceLoad.Location
    class Direction(Enum):
        """Direction of the load: X, Y or Z."""
        X = 0
        Y = 1
        Z = 2
    class Type(Enum):
        """Kind of load: FORCE or SELF_WEIGHT."""
        FORCE = 0
        SELF_WEIGHT = 1
    class CSys(Enum):
        """Coordinate system of the load: GLOBAL or LOCAL."""
        GLOBAL = 0
        LOCAL = 1
    class Location(Enum):
        """Location option of the load: LENGTH or PROJECTION."""
        LENGTH = 0
        PROJECTION = 1
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, plane: Plane, direction: SurfaceLoad.Direction, load_type: SurfaceLoad.Type, load_value: float, c_sys: SurfaceLoad.CSys, location: SurfaceLoad.Location) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_surface_load`"""
    @property
    def plane(self) -> Plane:
        """The loaded plane."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ThermalLoad(MelvarObject):
    """A temperature load on a beam between a start and an end position: a distribution, a
    temperature difference for a constant one, and differences in +Y, -Y, +Z and -Z.
    """
    distribution: ThermalLoad.Distribution
    delta: float
    left_delta: float
    right_delta: float
    top_delta: float
    bottom_delta: float
    c_def: ThermalLoad.CDef
    position_start: float
    position_end: float
    origin: ThermalLoad.Origin
    class Distribution(Enum):
        """Distribution of the temperature: CONSTANT (the difference `delta`) or LINEAR."""
        CONSTANT = 0
        LINEAR = 1
    class CDef(Enum):
        """- **ABSOLUTE** - absolute, where the coordinate must lie between 0 and the length of the beam
        - **RELATIVE** - relative, where the coordinate must lie between 0 and 1
        """
        ABSOLUTE = 0
        RELATIVE = 1
    class Origin(Enum):
        """- **FROM_START** - position is measured from the beginning of the beam
        - **FROM_END** - position is measured from the end of the beam
        """
        FROM_START = 0
        FROM_END = 1
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, beam: Beam, distribution: ThermalLoad.Distribution, delta: float, left_delta: float, right_delta: float, top_delta: float, bottom_delta: float, position_start: float, position_end: float, c_def: ThermalLoad.CDef, origin: ThermalLoad.Origin) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_thermal_load`"""
    @property
    def beam(self) -> Beam:
        """The loaded beam."""
    @property
    def load_case(self) -> LoadCase:
        """The load case of the load."""
    def _serialize_properties(self) -> dict[str, Any]: ...

class ThermalSurfaceLoad(MelvarObject):
    """A temperature load on a plane: one temperature difference for a constant distribution, or
    differences in the +Z and -Z directions.
    """
    delta: float | None
    top_delta: float | None
    bottom_delta: float | None
    class Distribution(Enum):
        """Distribution of the temperature: CONSTANT (`delta`) or LINEAR (`top_delta` in +Z and
        `bottom_delta` in -Z); the load takes CONSTANT when `delta` is given.
        """
        CONSTANT = 0
        LINEAR = 1
    def __init__(self, object_id: int, name: str | None, load_case: LoadCase, plane: Plane, delta: float | None = None, top_delta: float | None = None, bottom_delta: float | None = None) -> None:
        """Do not use this __init__ directly, but create the object by :meth:`~.melvar.Model.create_thermal_surface_load`"""
    def _serialize_properties(self) -> dict[str, Any]: ...
__test__: dict[Any, Any]
