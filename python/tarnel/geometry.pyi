from abc import ABC, abstractmethod
from collections.abc import Iterable, Iterator, Sequence
from logging import Logger
from numpy import bool as _bool, ndarray
from trimesh.parent import Geometry, Geometry3D
from trimesh.path.path import Path3D
from trimesh.scene.scene import Scene
from trimesh.visual.texture import TextureVisuals
from typing import Any, ClassVar, TextIO, TypeVar
from uuid import UUID
from tarnel.core import Color as Color
from tarnel.core import File as File
from tarnel.core import _renamed_argument_deprecation as _renamed_argument_deprecation
from tarnel.core import _removed_argument_deprecation as _removed_argument_deprecation

ISCLOSE_ATOL: float
ISCLOSE_RTOL: float
trimesh_logger: Logger
logger: Logger
T = TypeVar('T')

class Vector:
    """A three-dimensional vector in space.

    Supports negation, addition, subtraction, multiplication by a number from either side,
    the dot product and the cross product:

        -Vector(1, 2, 3)                          # Vector(-1, -2, -3)
        Vector(1, 2, 3) + Vector(1, 2, 3)         # Vector(2, 4, 6)
        Vector(1, 2, 3) * 3 == 3 * Vector(1, 2, 3)  # Vector(3, 6, 9)
        Vector(1, 2, 3).dot(Vector(1, 2, 3))      # 14
        Vector(1, 0, 0).cross(Vector(0, 1, 0))    # Vector(0, 0, 1)
    """
    x: float
    y: float
    z: float
    def __init__(self, x: float, y: float, z: float = 0.0) -> None:
        """:param x: X-coordinate.
        :param y: Y-coordinate.
        :param z: Z-coordinate, 0 when not given.
        """
    def __getitem__(self, index: int) -> float: ...
    def __iter__(self) -> Iterator[float]: ...
    def __eq__(self, other: object) -> bool: ...
    def __repr__(self) -> str: ...
    def __neg__(self) -> Vector: ...
    def __add__(self, other: Vector) -> Vector: ...
    def __sub__(self, other: Vector) -> Vector: ...
    def __mul__(self, other: float) -> Vector: ...
    def __rmul__(self, other: float) -> Vector: ...
    @property
    def squared_magnitude(self) -> float:
        """Magnitude without taking the square root, cheaper than `magnitude`."""
    @property
    def magnitude(self) -> float:
        """Length of the vector."""
    @property
    def coordinates(self) -> tuple[float, float, float]:
        """Coordinates as a tuple (X, Y, Z)."""
    def normalize(self) -> Vector:
        """The vector scaled to unit length.

        :raises ValueError: for the null vector.
        """
    def dot(self, other: Vector) -> float:
        """Scalar product."""
    def cross(self, other: Vector) -> Vector:
        """Vector product."""
    __hash__: ClassVar[None]  # type: ignore[assignment]

class _GLTF:
    @staticmethod
    def add_geometry_to_scene(scene: Scene, geometry: Geometry, *, name: str, transform: ndarray[Any, Any] | None = None) -> str:
        """Method to add geometry to an existing scene."""
    @classmethod
    def to_gltf(cls, *objects: TransformableObject) -> File:
        """Exports the objects as one binary glTF scene."""

class Material:
    """Material of a geometry object: an optional name, density and price, and the rendering
    properties roughness, metalness, opacity and colour.
    """
    uuid: UUID
    name: str | None
    density: float | None
    price: float | None
    color: Color
    roughness: float
    metalness: float
    opacity: float
    def __init__(self, name: str | None = None, density: float | None = None, price: float | None = None, *, threejs_type: str = 'MeshStandardMaterial', roughness: float = 1.0, metalness: float = 0.5, opacity: float = 1.0, color: Color = Color(221, 221, 221)) -> None:
        """A material with physical and visual properties.

        :param name: optional name.
        :param density: optional density.
        :param price: optional price.
        :param threejs_type: deprecated, ignored.
        :param roughness: from 0 to 1; closer to 1 gives a rough texture (formerly threejs_roughness).
        :param metalness: from 0 to 1; closer to 1 gives a shiny metal look (formerly threejs_metalness).
        :param opacity: from 0 to 1; closer to 0 makes the material less visible (formerly threejs_opacity).
        :param color: the colour of the material.
        """
    def _to_trimesh(self) -> TextureVisuals: ...

class TransformableObject(ABC):
    """Abstract base of the geometry objects that can be placed: translate, rotate, mirror and scale
    change the object's placement and return the object itself.
    """
    def __init__(self) -> None: ...
    def translate(self, translation_vector: Vector | Sequence[float] | ndarray[Any, Any]) -> TransformableObject:
        """Translate an object along a translation vector.

        :param translation_vector: Vector along which translation is to be performed.
        """
    def rotate(self, angle: float, direction: Vector | Sequence[float] | ndarray[Any, Any], point: Point | Sequence[float] | ndarray[Any, Any] | None = None) -> TransformableObject:
        """Rotate an object along an axis (direction) by an angle. Direction will follow right hand rule.

        :param angle: Angle of desired rotation in radians.
        :param direction: Vector along which rotation is to be performed.
        :param point: Point through which the rotation vector runs.
        """
    def mirror(self, point: Point | Sequence[float] | ndarray[Any, Any], normal: Vector | Sequence[float] | ndarray[Any, Any]) -> TransformableObject:
        """Mirror an object on a plane defined by a point and normal vector.

        :param point: Point within the mirror plane.
        :param normal: Normal vector of the mirror plane.
        """
    def scale(self, scaling_vector: Vector | Sequence[float] | ndarray[Any, Any]) -> TransformableObject:
        """Scale an object along a scaling vector.

        :param scaling_vector: Vector along which scaling is to be performed.
        """
    @property
    @abstractmethod
    def _name(self) -> str: ...
    @abstractmethod
    def _to_trimesh(self) -> Geometry: ...

class Group(TransformableObject):
    """A transformable container of other transformable objects, moved as one."""
    def __init__(self, objects: Sequence[TransformableObject]) -> None:
        """A transformable group of transformable objects.

        :param objects: the objects that are part of the group.
        """
    def add(self, objects: list[TransformableObject] | tuple[TransformableObject, ...] | TransformableObject) -> None:
        """Adds one object, or the objects of a list or tuple, to the group."""
    @property
    def children(self) -> list[TransformableObject]:
        """The group's own list of children (not a copy)."""
    def duplicate(self) -> Group:
        """A new Group with the same placement; nested groups are duplicated, other children are shared."""
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class Point:
    """A point given by the three-dimensional coordinates X, Y and Z; the basis of
    many structural two- and three-dimensional objects.

    ``Point(1, 2)`` is a two-dimensional point, its Z being 0.
    """
    def __init__(self, x: float, y: float, z: float = 0.0) -> None:
        """:param x: X-coordinate.
        :param y: Y-coordinate.
        :param z: Z-coordinate, 0 when not given.
        :raises TypeError: for a None coordinate.
        """
    def __getitem__(self, index: int) -> float: ...
    def __iter__(self) -> Iterator[float]: ...
    def __eq__(self, other: object) -> bool: ...
    def __repr__(self) -> str: ...
    @property
    def x(self) -> float:
        """X-coordinate."""
    @property
    def y(self) -> float:
        """Y-coordinate."""
    @property
    def z(self) -> float:
        """Z-coordinate."""
    @property
    def coordinates(self) -> ndarray[Any, Any]:
        """Coordinates as an array (X, Y, Z)."""
    def copy(self) -> Point:
        """A deep copy of the point."""
    def coincides_with(self, other: Point) -> bool:
        """True when the point coincides with `other` within the tolerances."""
    def vector_to(self, point: Point | Sequence[float] | ndarray[Any, Any]) -> Vector:
        """The vector pointing from this point to `point`.

        :param point: a Point, or its coordinates (x, y, z).
        """
    def get_local_coordinates(self, local_origin: Point | Sequence[float] | ndarray[Any, Any], spherical: bool = False) -> ndarray[Any, Any]:
        """The coordinates of this point relative to a local origin.

        :param local_origin: the origin, a Point or its coordinates (x, y, z).
        :param spherical: True for spherical coordinates (r, theta, phi).
        """
    __hash__: ClassVar[None]  # type: ignore[assignment]

class Line(TransformableObject):
    """A straight line between a start and an end point that do not coincide, with a colour for
    visualisation.
    """
    color: Color
    def __init__(self, start_point: Point | Sequence[float], end_point: Point | Sequence[float], *, color: Color = Color(0, 0, 0)) -> None:
        """A straight line between a start and an end point.

        :param start_point: start point; it cannot coincide with the end point.
        :param end_point: end point; it cannot coincide with the start point.
        :param color: visualisation colour.
        """
    @property
    def _name(self) -> str: ...
    def __getitem__(self, index: int) -> Point: ...
    def __iter__(self) -> Iterator[Point]: ...
    def __eq__(self, other: object) -> bool: ...
    @property
    def start_point(self) -> Point:
        """The start point, with the line's transformation applied."""
    @property
    def end_point(self) -> Point:
        """The end point, with the line's transformation applied."""
    @property
    def length(self) -> float:
        """Distance between start and end point."""
    def direction(self, normalize: bool = True) -> Vector:
        """Direction vector between start and end point.

        :param normalize: True to scale the vector to unit length.
        """
    def collinear(self, point: Point | Sequence[float]) -> bool:
        """True if the point is in line with the Line."""
    def project_point(self, point: Point | Sequence[float]) -> Point:
        """Projection of the point on the unbounded line."""
    def distance_to_point(self, point: Point | Sequence[float]) -> float:
        """Minimal distance from the point to the unbounded line."""
    @property
    def length_vector(self) -> ndarray[Any, Any]:
        """Vector from start to end point, as a numpy array (x, y, z)."""
    @property
    def unit_vector(self) -> ndarray[Any, Any]:
        """Unit vector from start to end point, as a numpy array (x, y, z)."""
    @property
    def geometries(self) -> tuple[Point, Point]:
        """Internal (private for the documentation)."""
    @property
    def horizontal(self) -> bool:
        """True if start and end point have (nearly) the same y but different x."""
    @property
    def vertical(self) -> bool:
        """True if start and end point have (nearly) the same x but different y."""
    def discretize(self, num: int = 2) -> list[Point]:
        """Internal (private for the documentation)."""
    def revolve(self, *, material: Material | None = None, **kwargs: Any) -> LineRevolve:
        """Revolve the line around the y-axis; only possible for lines in the x-y plane.

        :param material: optional material.
        :raises NotImplementedError: when the line is not in the x-y plane.
        """
    def get_line_function_parameters(self) -> tuple[float, float]:
        """The parameters (a, b) of the definition y = ax + b of the line, or (nan, nan) if the line is vertical."""
    def find_overlap(self, other: Line, inclusive: bool = False) -> Point | Line | None:
        """The overlapping part of this line with another.

        :param other: the other line.
        :param inclusive: True to treat overlapping points as overlap.
        :returns: None, if no overlap is found or the two lines are not parallel; a Point, if an overlap is found with length equal to 0; a Line, if an overlap is found with length larger than 0.
        """
    def _check_overlap_sign_x(self, overlap: Sequence[float]) -> Sequence[float]:
        """Reverses the x overlap region when needed, so that it runs in the direction of this line."""
    def _check_overlap_sign_y(self, overlap: Sequence[float]) -> Sequence[float]:
        """Reverses the y overlap region when needed, so that it runs in the direction of this line."""
    def _to_trimesh(self) -> Path3D: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]

def calculate_intersection_bounded_line_with_y(line: Line, y_intersection: float) -> float | None:
    """The x at which the line between its two points meets the horizontal line at `y_intersection`; None when there is no intersection."""

def calculate_intersection_extended_line_with_y(line: Line, y_intersection: float) -> float:
    """The x of the infinitely extended line at the given y."""

def line_is_horizontal(line: Line, /) -> bool:
    """True if the line is horizontal."""

def line_is_vertical(line: Line, /) -> bool:
    """True if the line is vertical."""

def _between_bounds(x: float, x1: float, x2: float, inclusive: bool = True) -> bool: ...

def x_between_bounds(x: float, x1: float, x2: float, inclusive: bool = True) -> bool:
    """Whether x lies between the lower bound x1 and the upper bound x2.

    :param inclusive: True to count equality with either bound.
    """

def y_between_bounds(y: float, y1: float, y2: float, inclusive: bool = True) -> bool:
    """Whether y lies between the lower bound y1 and the upper bound y2.

    :param inclusive: True to count equality with either bound.
    """

def point_is_on_bounded_line(point: Point | Sequence[float], line: Line | Sequence[Point | Sequence[float]], inclusive: bool = True) -> bool:
    """Whether the point lies within the ends of the line.

    :param inclusive: True to count a point on an end.
    """

def calculate_intersection_extended_line_with_x(line: Line, x: float) -> Point:
    """The point at which the line meets the vertical line at position x."""

def get_line_function_parameters(line: Line, /) -> tuple[float, float]:
    """The parameters (a, b) of the line function y = ax + b."""

def calculate_intersection_extended_lines(extended_line1: Line, extended_line2: Line) -> Point | None:
    """The intersection of two infinitely extended lines; None when they are parallel."""

def calculate_intersection_bounded_line_extended_line(bounded_line: Line, extended_line: Line, inclusive: bool = True) -> Point | None:
    """The intersection of a line with fixed end points and an infinitely extended line.

    :param inclusive: True to count end points on the other line.
    """

def calculate_intersection_bounded_lines(bounded_line1: Line, bounded_line2: Line, inclusive: bool = True) -> Point | None:
    """The intersection of two lines with fixed end points, in two dimensions (Z is ignored).

    :param inclusive: True to count intersections at the end points.
    """

class Revolve(TransformableObject, ABC):
    """Abstract base class of a revolved object: a body made by revolving an outline about the global y-axis."""
    material: Material
    def __init__(self, *args: Any, rotation_angle: float | None = None, material: Material | None = None, **kwargs: Any) -> None: ...
    @property
    @abstractmethod
    def surface_area(self) -> float:
        """Exterior area of the revolved surface."""
    @property
    @abstractmethod
    def inner_volume(self) -> float:
        """Volume enclosed between the revolved surface and the y-axis."""
    @property
    def thickness(self) -> float:
        """Shell thickness of the surface, used for the mass; 0.0 when not set."""
    @thickness.setter
    def thickness(self, thickness: float) -> None: ...
    @property
    def mass(self) -> float:
        """Mass of the object: the density of the material times the surface area times the thickness."""
    @property
    def _name(self) -> str: ...
    @property
    @abstractmethod
    def _trimesh_linestring(self) -> Sequence[tuple[float, float]]: ...
    def _to_trimesh(self) -> Geometry3D: ...

class LineRevolve(Revolve):
    """A revolved object of a Line around the global y-axis, for example of the line from (1, 1, 0) to (3, 2, 0)."""
    def __init__(self, line: Line, *args: Any, material: Material | None = None, **kwargs: Any) -> None:
        """:param line: the line that is to be revolved.
        :param material: optional material.
        """
    @property
    def _name(self) -> str: ...
    @property
    def line(self) -> Line:
        """The revolved line."""
    @property
    def uuid(self) -> UUID:
        """Identifier of the object, made when it is created."""
    @property
    def height(self) -> float:
        """Height of the object: the end point's y minus the start point's y (negative for a line defined downwards)."""
    @property
    def surface_area(self) -> float:
        """Total exterior area of the revolved object."""
    @property
    def inner_volume(self) -> float:
        """Inner volume of the revolved object; only for a line that is not horizontal and runs in positive y-direction."""
    @property
    def geometries(self) -> tuple[Line, ...]:
        """Internal (private for the documentation)."""
    @property
    def _trimesh_linestring(self) -> list[tuple[float, float]]: ...

class Arc(TransformableObject):
    """A circular arc of constant radius in the x-y plane, through a centre, a start and an end point,
    drawn as a number of straight segments.
    """
    color: Color
    def __init__(self, centre_point: Point | Sequence[float], start_point: Point | Sequence[float], end_point: Point | Sequence[float], short_arc: bool = True, *, n_segments: int = 30, color: Color = Color(0, 0, 0)) -> None:
        """A circular arc of constant radius in the x-y plane.

        :param centre_point: centre point of the arc, in the x-y plane.
        :param start_point: start point, in the x-y plane, at the radius.
        :param end_point: end point, in the x-y plane, at the same radius.
        :param short_arc: True for an arc angle smaller than pi, False for one larger than pi; a clockwise rotation creates an outward surface.
        :param n_segments: number of discrete segments.
        :param color: visualisation colour.
        """
    @property
    def _name(self) -> str: ...
    @property
    def radius(self) -> float:
        """Distance from the placed centre point to the placed start point."""
    @property
    def centre_point(self) -> Point:
        """The centre point, with the arc's transformation applied."""
    @property
    def start_point(self) -> Point:
        """The start point, with the arc's transformation applied."""
    @property
    def end_point(self) -> Point:
        """The end point, with the arc's transformation applied."""
    @property
    def n_segments(self) -> int:
        """Number of straight segments of the drawn arc."""
    @property
    def theta1_theta2(self) -> tuple[float, float]:
        """Angles of the end point (theta1) and of the start point (theta2) with respect to the x-axis, in radians."""
    @property
    def theta1(self) -> float:
        """Angle of the end point with respect to the x-axis, in radians."""
    @property
    def theta2(self) -> float:
        """Angle of the start point with respect to the x-axis, in radians."""
    @property
    def short_arc(self) -> bool:
        """True for the arc of angle smaller than pi, False for the one larger than pi."""
    @property
    def geometries(self) -> tuple[Point, Point, Point]:
        """Internal (private for the documentation)."""
    @property
    def angle(self) -> float:
        """Absolute angle of the arc in radians: the difference between theta1 and theta2."""
    @property
    def length(self) -> float:
        """Arc length."""
    def discretize(self, num: int = 2) -> list[Point]:
        """A discrete representation of the arc as a list of points.

        :param num: number of points, larger than 1.
        """
    def revolve(self, *, rotation_angle: float | None = None, material: Material | None = None, **kwargs: Any) -> ArcRevolve:
        """The arc revolved about the global y-axis.

        :param rotation_angle: angle by the right-hand rule, the rotation starting in positive z-direction, in radians; a full turn (2 pi) when not given.
        :param material: optional material.
        """
    def _to_trimesh(self) -> Path3D: ...

class ArcRevolve(Revolve):
    """A revolved object of an Arc around the global y-axis."""
    def __init__(self, arc: Arc, *args: Any, rotation_angle: float | None = None, material: Material | None = None, **kwargs: Any) -> None:
        """:param arc: the arc that is to be revolved.
        :param rotation_angle: angle of the revolved object by the right-hand rule, the rotation starting in positive z-direction, in radians; a full turn (2 pi) when not given.
        :param material: optional material.
        """
    @property
    def _name(self) -> str: ...
    @property
    def arc(self) -> Arc:
        """The revolved arc."""
    @property
    def uuid(self) -> str:
        """Identifier of the object, made when it is created, as text."""
    @property
    def surface_area(self) -> float:
        """Total exterior area."""
    @property
    def inner_volume(self) -> float:
        """Inner volume; only for a short arc whose start and end points lie on the same side of its centre with respect to the y-axis and which runs clockwise."""
    @property
    def height(self) -> float:
        """Height of the body."""
    @property
    def geometries(self) -> tuple[Arc, ...]:
        """Internal (private for the documentation)."""
    @property
    def _trimesh_linestring(self) -> list[tuple[float, float]]: ...

class Triangle:
    """A triangle created from three three-dimensional vertices."""
    profile: list[Point]
    vertices: list[list[float]]
    def __init__(self, point1: Point, point2: Point, point3: Point) -> None:
        """:param point1: first vertex.
        :param point2: second vertex.
        :param point3: third vertex.
        """
    def area(self) -> float:
        """Area of the triangle."""
    @property
    def centroid(self) -> tuple[float, float, float]:
        """Centroid (X, Y, Z) of the triangle."""
    @property
    def moment_of_inertia(self) -> tuple[float, float]:
        """Moments of inertia (Ix, Iy), in the x-y plane only."""
    def __repr__(self) -> str: ...

class CartesianAxes(Group):
    """Visual aid that shows the positive x-axis (red), y-axis (green) and z-axis (blue) from an
    origin, with a given axis length and diameter.
    """
    def __init__(self, origin: Point = Point(0.0, 0.0, 0.0), axis_length: float = 1.0, axis_diameter: float = 0.05) -> None:
        """A visual aid showing the positive x-axis (red), y-axis (green) and z-axis (blue).

        :param origin: coordinates of the origin.
        :param axis_length: length of the axes.
        :param axis_diameter: diameter of the axes.
        """

class RDWGSConverter:
    """Translates latitude and longitude between WGS and RD.

    RD is a Cartesian system in metres that civil engineering uses for locations in the Netherlands. Its origin lies in France, so that over the whole of the Netherlands both x and y are positive and y is always larger than x. RD is valid for x from -7000 to 300000 and y from 289000 to 629000.
    """
    X0: ClassVar[int]
    Y0: ClassVar[int]
    phi0: ClassVar[float]
    lam0: ClassVar[float]
    @staticmethod
    def from_rd_to_wgs(coords: Sequence[float], /) -> list[float]:
        """Converts RD coordinates (x, y) to WGS coordinates [latitude, longitude]."""
    @staticmethod
    def from_wgs_to_rd(coords: Sequence[float], /) -> list[float]:
        """Converts WGS coordinates (latitude, longitude) to RD coordinates [x, y]."""

def spherical_to_cartesian(spherical_coordinates: Iterable[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """Spherical coordinates (r, theta, phi) in the ISO (physics) convention to Cartesian coordinates (x, y, z)."""

def cartesian_to_spherical(cartesian_coordinates: Point | Sequence[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """Cartesian coordinates (x, y, z) to spherical coordinates (r, theta, phi) in the ISO (physics) convention."""

def cylindrical_to_cartesian(cylindrical_coordinates: Iterable[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """Cylindrical coordinates (rho, phi, z) in the ISO convention, with the Cartesian x-y plane as reference plane and the z-axis as cylinder axis, to Cartesian coordinates (x, y, z)."""

def cartesian_to_cylindrical(cartesian_coordinates: Iterable[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """Cartesian coordinates (x, y, z) to cylindrical coordinates (rho, phi, z), phi between -pi and +pi."""

class Extrusion(Group):
    """A body made by extruding a closed profile, given in the local x-y plane at the start of a line,
    along that line.
    """
    def __init__(self, profile: list[Point], line: Line, profile_rotation: float = 0.0, *, material: Material | None = None) -> None:
        """A body extruded from a set of points, the profile, along a Line.

        :param profile: the profile in the z = 0 plane, running clockwise, its start point repeated at its end; local coordinates with the start point of the line as origin.
        :param line: the line whose length gives the length (thickness) of the extrusion.
        :param profile_rotation: rotation of the profile about the z-axis, in degrees.
        :param material: optional material.
        """
    @property
    def children(self) -> None:  # type: ignore[override]
        """Internal (private for the documentation)."""
    @property
    def profile(self) -> list[Point]:
        """The points of the cross-section, as given."""
    @property
    def material(self) -> Material:
        """The material of the body; setting it sets it on all its faces."""
    @material.setter
    def material(self, material: Material) -> None: ...
    @property
    def line(self) -> Line:
        """The line along which the profile is extruded."""
    @property
    def length(self) -> float:
        """Length of the extrusion: the length of its line."""
    @property
    def uuid(self) -> str:
        """Internal (private for the documentation)."""
    @property
    def geometries(self) -> Line:
        """Internal (private for the documentation)."""
    @property
    def transformation(self) -> ndarray[Any, Any]:
        """Internal (private for the documentation)."""
    def _generate_transformation_matrix(self) -> ndarray[Any, Any]:
        """The extrusion is drawn in +z direction with the profile in the x-y plane; this matrix turns it into the right direction."""
    def _create_visualisation_elements(self) -> tuple[Polygon, TriangleAssembly, Polygon]:
        """The elements of the extrusion with the profile in the x-y plane and the extrusion in +z direction."""
    @property
    def _name(self) -> str: ...

class ArcExtrusion(Group):
    """A cross-section extruded along an arc, discretised into a number of straight segments."""
    def __init__(self, profile: list[Point], arc: Arc, profile_rotation: float = 0.0, n_segments: int = 50, *, material: Material | None = None) -> None:
        """A discretised extrusion of a cross-section along an Arc.

        :param profile: local coordinates: the z-axis along the arc from its start to its end, the x-axis along the global positive z-axis, the y-axis by the right-hand rule.
        :param arc: the arc to extrude along.
        :param profile_rotation: rotation of the profile about its local z-axis by the right-hand rule, in degrees.
        :param n_segments: number of discrete segments of the arc.
        :param material: optional material.
        """
    @property
    def _name(self) -> str: ...
    @property
    def children(self) -> None:  # type: ignore[override]
        """Internal (private for the documentation)."""
    def _construct_segments(self, n_segments: int, material: Material | None = None) -> list[Extrusion]:
        """The list of `n_segments` extrusions along the arc."""

class CircularExtrusion(TransformableObject):
    """A solid or hollow body with a circular cross-section of a given outer diameter along a line,
    such as a circular foundation pile.
    """
    material: Material
    def __init__(self, diameter: float, line: Line, *, shell_thickness: float | None = None, material: Material | None = None) -> None:
        """An extrusion with a circular cross-section along a Line, for example a circular foundation pile.

        :param diameter: outer diameter of the cross-section.
        :param line: the line to extrude along.
        :param shell_thickness: optional; None for a solid body.
        :param material: optional material.
        """
    @property
    def line(self) -> Line:
        """The line along which the cross-section is extruded."""
    @property
    def length(self) -> float:
        """Length of the extrusion: the length of its line."""
    @property
    def diameter(self) -> float:
        """Outer diameter of the cross-section."""
    @property
    def radius(self) -> float:
        """Outer radius of the cross-section: half the diameter."""
    @property
    def shell_thickness(self) -> float | None:
        """Wall thickness of the tube; None for a solid body."""
    @property
    def cross_sectional_area(self) -> float:
        """Area of the full circular cross-section, pi times the radius squared (the shell thickness is not taken into account)."""
    def _generate_transformation_matrix(self) -> None:
        """Builds the transformation matrix from the line of the extrusion."""
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class RectangularExtrusion(Extrusion):
    """A rectangle of a given width and height extruded along a line."""
    def __init__(self, width: float, height: float, line: Line, profile_rotation: float = 0.0, *, material: Material | None = None) -> None: ...
    @property
    def _name(self) -> str: ...
    @property
    def width(self) -> float:
        """Width of the extrusion."""
    @property
    def height(self) -> float:
        """Height of the extrusion."""
    @property
    def cross_sectional_area(self) -> float:
        """Area of the cross-section: width times height."""
    @property
    def inner_volume(self) -> float:
        """Inner volume of the extruded body."""

class SquareBeam(RectangularExtrusion):
    """A rectangular beam around the origin, its centroid at (0, 0, 0)."""
    def __init__(self, length_x: float, length_y: float, length_z: float, *, material: Material | None = None) -> None:
        """:param length_x: width in x-direction.
        :param length_y: length in y-direction.
        :param length_z: height in z-direction.
        :param material: optional material.
        """

def points_are_coplanar(points: Sequence[Point | Sequence[float] | ndarray[Any, Any]], /) -> bool | _bool:
    """Whether all points (at least 3) lie in one plane.

    :param points: Point objects or coordinate triples.
    """

def lines_in_same_plane(line1: Line, line2: Line) -> bool | _bool:
    """Whether two lines lie in a shared plane."""

def calculate_distance_vector(start_point: Point | Sequence[float] | ndarray[Any, Any], end_point: Point | Sequence[float] | ndarray[Any, Any]) -> ndarray[Any, Any]:
    """The distance from the start to the end point as a vector in the direction start to end."""

def convert_points_for_lathe(points: Iterable[Point], /) -> list[dict[str, float]]:
    """Converts points to dictionaries with the keys 'x' and 'y', holding each point's x and y."""

def translation_matrix(direction: Vector | Sequence[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """The translation matrix of a three-dimensional direction vector."""

def scaling_matrix(scaling_vector: Vector | Sequence[float] | ndarray[Any, Any], /) -> ndarray[Any, Any]:
    """The scaling matrix of a three-dimensional scaling vector."""

def rotation_matrix(angle: float, direction: Vector | Sequence[float] | ndarray[Any, Any], point: Point | Sequence[float] | ndarray[Any, Any] | None = None) -> ndarray[Any, Any]:
    """The rotation matrix for a rotation about the axis through `point` along `direction`.

    The angle is in radians and turns by the right-hand rule: a quarter turn about the z-axis through (1, 0, 0) takes the origin to (1, -1, 0).
    """

def reflection_matrix(point: Point | Sequence[float] | ndarray[Any, Any], normal: Vector | Sequence[float] | ndarray[Any, Any]) -> ndarray[Any, Any]:
    """The matrix that mirrors in the plane through `point` with normal `normal`."""

def unit_vector(data: Any, axis: int | None = None, out: ndarray[Any, Any] | None = None) -> ndarray[Any, Any] | None:
    """The unit vector of a given vector.

    :param axis: the axis along which the vectors lie; None for the whole array.
    :param out: an array that receives the result; None is returned then.
    """

def mirror_object(obj: TransformableObject, point: Point | Sequence[float] | ndarray[Any, Any], normal: Vector | Sequence[float] | ndarray[Any, Any]) -> TransformableObject:
    """A copy of the object mirrored in the plane through `point` with normal `normal`; the object passed in is not changed."""

def volume_cone(r: float, h: float) -> float:
    """Volume of a cone with base radius `r` and height `h`."""

def surface_cone_without_base(r: float, h: float) -> float:
    """Exterior surface of a cone with base radius `r` and height `h`, without its circular base."""

def surface_area_dome(theta1: float, theta2: float, r: float, R: float) -> float:
    """Surface area of a dome, a revolved arc.

    :param theta1: start angle of the arc, in radians.
    :param theta2: end angle of the arc, in radians.
    :param r: radius of the arc.
    :param R: distance from the centre of the arc to the rotation axis.
    """

def circumference_is_clockwise(circumference: Sequence[Point], /) -> bool:
    """The direction of a circumference in the x-y plane: True if clockwise, False if counter-clockwise."""

def add_point(unique_points: Sequence[Point], point: Point) -> tuple[list[Point], int]:
    """Adds a point to a list of unique points, only when it is not already in the list."""

def get_vertices_faces(triangles: list[Triangle], /) -> tuple[list[list[float]], list[list[int]]]:
    """The vertices and faces of a list of triangles."""

def find_overlap(region_a: Sequence[float], region_b: Sequence[float], inclusive: bool = False) -> tuple[float, float] | None:
    """The overlap of two regions given by their two bounds.

    The direction of a region does not matter: (1, 2) is handled exactly like (2, 1). The returned tuple is always in ascending order.

    :param inclusive: True to count an overlap in a single point.
    """

class Pattern(Group):
    """A base object and its duplicates, each translated by one vector of a list."""
    base_object: TransformableObject
    def __init__(self, base_object: TransformableObject, duplicate_translation_list: Iterable[Sequence[float]]) -> None:
        """A base object and duplicates of it, each translated by one vector.

        :param base_object: the object to duplicate.
        :param duplicate_translation_list: one translation vector per duplicate.
        """
    def _add_base_object_copy(self, translation_vector: Vector) -> None: ...
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class LinearPattern(Pattern):
    """An evenly spaced pattern of an object along one direction, the base object counted among its
    elements.
    """
    def __init__(self, base_object: TransformableObject, direction: list[float], number_of_elements: int, spacing: float) -> None:
        """A linear, evenly spaced pattern along one direction.

        :param base_object: the object to duplicate.
        :param direction: unit vector of the direction.
        :param number_of_elements: total number of elements, the base object included.
        :param spacing: the spacing applied.
        """

class BidirectionalPattern(Pattern):
    """A two-dimensional pattern of an object, evenly spaced along two directions."""
    def __init__(self, base_object: TransformableObject, direction_1: list[float], direction_2: list[float], number_of_elements_1: int, number_of_elements_2: int, spacing_1: float, spacing_2: float) -> None:
        """A two-dimensional pattern, evenly spaced along two directions.

        :param base_object: the object to duplicate.
        :param direction_1: unit vector of the first direction.
        :param direction_2: unit vector of the second direction.
        :param number_of_elements_1: total number of elements along the first direction.
        :param number_of_elements_2: total number of elements along the second direction.
        :param spacing_1: spacing along the first direction.
        :param spacing_2: spacing along the second direction.
        """

class Polygon(TransformableObject):
    """A closed two-dimensional polygon without holes in the x-y plane; the start point is not
    repeated at the end.
    """
    points: list[Point]
    material: Material
    def __init__(self, points: Sequence[Point], *, surface_orientation: bool = False, material: Material | None = None, skip_duplicate_vertices_check: bool = False) -> None:
        """A closed two-dimensional polygon without holes in the x-y plane.

        :param points: the profile, closed automatically: the start point is not repeated at the end; only x and y count.
        :param surface_orientation: True: the left-hand rule around the circumference gives the direction of the surface; False: the surface always faces +z.
        :param material: optional material.
        :param skip_duplicate_vertices_check: True to keep duplicate vertices when the triangles are serialised, which can save time.
        """
    def _verify(self) -> None: ...
    @staticmethod
    def _is_simple(points: list[Point], /) -> bool:
        """Whether the polygon is simple: no two of its lines intersect. Every pair of lines is compared, which is accepted for the small polygons in use."""
    def has_clockwise_circumference(self) -> bool:
        """True if the input points run clockwise, False if counter-clockwise."""
    @property
    def cross_sectional_area(self) -> float:
        """Area of the polygon."""
    @property
    def centroid(self) -> tuple[float, float]:
        """Centroid (X, Y)."""
    @property
    def moment_of_inertia(self) -> tuple[float, float]:
        """Moments of inertia (Ix, Iy) in the x-y plane."""
    def extrude(self, line: Line, *, profile_rotation: float = 0.0, material: Material | None = None) -> Extrusion:
        """Extrudes the polygon in the direction of the line, whose length gives the thickness; the polygon must be defined clockwise.

        :param profile_rotation: rotation of the profile about the z-axis, in degrees.
        :param material: optional material.
        """
    @staticmethod
    def _convex_angle_when_ccw(p1: Point, p2: Point, p3: Point) -> bool:
        """Whether the angle formed by the three points, which lie on a counter-clockwise circumference, is convex."""
    @staticmethod
    def _on_triangle(p1: Point, p2: Point, p3: Point, p: Point) -> bool:
        """Whether `p` lies on one of the edges of the triangle formed by `p1`, `p2` and `p3`."""
    @staticmethod
    def _in_triangle(p1: Point, p2: Point, p3: Point, p: Point) -> bool:
        """The barycentric coefficients of `p`, with a small tolerance against a vanishing denominator."""
    def _get_ear(self, circumference: list[Point]) -> tuple[Triangle, list[Point]]:
        """Cuts one triangle (the ear) off the circumference, which must run counter-clockwise and not be closed, and gives it with the circumference that remains."""
    def _triangulate_by_earclipping(self) -> list[Triangle]:
        """Splits the simple polygon into triangles by ear clipping."""
    def _triangle_vertices_and_faces(self) -> tuple[list[list[float]], list[list[int]]]:
        """The vertices and faces of all triangles after triangulation, the faces in clockwise orientation."""
    def _triangles(self) -> list[Triangle]:
        """The triangles as objects."""
    def _check_duplicate_points(self) -> None: ...
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class Polyline(TransformableObject):
    """An immutable polyline of straight segments: every operation that changes it returns a changed
    copy.
    """
    color: Color
    def __init__(self, points: Sequence[Point | Sequence[float]], *, color: Color = Color(0, 0, 0)) -> None:
        """A polyline made of straight line segments.

        It is immutable: every operation that changes a polyline returns a changed copy. The points may contain duplicates; the `lines` of the polyline leave out the zero-length segments between them.

        :param points: the points of the polyline.
        :param color: visualisation colour.
        """
    @property
    def _name(self) -> str: ...
    @property
    def points(self) -> list[Point]:
        """A new list of the points, with the polyline's transformation applied."""
    @classmethod
    def _deserialize(cls, points: list[dict[Any, Any]]) -> Polyline: ...
    @classmethod
    def from_lines(cls, lines: Sequence[Line]) -> Polyline:
        """A polyline from lines; the end of each line must coincide with the start of the next."""
    def is_equal_to(self, other: Polyline) -> bool:
        """Whether all points of this polyline coincide with those of the other."""
    @property
    def start_point(self) -> Point:
        """The first point."""
    @property
    def end_point(self) -> Point:
        """The last point."""
    @property
    def lines(self) -> list[Line]:
        """The lines connecting the points, skipping those between coincident points."""
    @property
    def x_min(self) -> float | None:
        """The lowest x-coordinate present."""
    @property
    def x_max(self) -> float | None:
        """The highest x-coordinate present."""
    @property
    def y_min(self) -> float | None:
        """The lowest y-coordinate present."""
    @property
    def y_max(self) -> float | None:
        """The highest y-coordinate present."""
    @property
    def z_min(self) -> float | None:
        """The lowest z-coordinate present."""
    @property
    def z_max(self) -> float | None:
        """The highest z-coordinate present."""
    def get_reversed_polyline(self) -> Polyline:
        """A new polyline of the points in reverse order."""
    def serialize(self) -> list[dict[str, float]]:
        """One mapping of the x- and y-coordinate per point, ready for JSON."""
    def filter_duplicate_points(self) -> Polyline:
        """A new polyline without the second of two coinciding consecutive points."""
    def is_monotonic_ascending_x(self, strict: bool = True) -> bool:
        """:param strict: False to accept equal x-coordinates of neighbouring points."""
    def is_monotonic_ascending_y(self, strict: bool = True) -> bool:
        """:param strict: False to accept equal y-coordinates of neighbouring points."""
    def intersections_with_polyline(self, other_polyline: Polyline) -> list[Point]:
        """The intersections, ordered along this polyline."""
    def intersections_with_x_location(self, x: float) -> list[Point]:
        """The intersections, ordered from the start to the end of this polyline."""
    def point_is_on_polyline(self, point: Point | Sequence[float]) -> bool:
        """True if the point lies on one of the lines of the polyline, end points included (in three dimensions)."""
    def get_polyline_between(self, start_point: Point, end_point: Point, inclusive: bool = False) -> Polyline:
        """The part of the polyline between two of its points; an empty polyline when the end point lies before the start point.

        :param inclusive: True to keep the start and end point in the result.
        :raises ValueError: when either point is not on the polyline.
        """
    def find_overlaps(self, other: Polyline) -> list[Polyline]:
        """The overlapping regions, each pointing in the direction of this polyline."""
    def combine_with(self, other: Polyline) -> Polyline:
        """A new polyline joining this one and the other, which must share one stretch at an end or meet at an end point.

        :raises ValueError: when the two cannot be joined into one line.
        """
    @staticmethod
    def _concatenate(polyline_1: Polyline, polyline_2: Polyline) -> Polyline: ...
    def split(self, point: Point) -> tuple[Polyline, Polyline]:
        """The parts before and after the point."""
    @classmethod
    def get_lowest_or_highest_profile_x(cls, profile_1: Polyline, profile_2: Polyline, lowest: bool) -> Polyline:
        """The profile that follows the lower (or higher) of the two over the range of x that both cover."""
    @staticmethod
    def _find_lowest_or_highest_profile(p1: Polyline, p2: Polyline, lowest: bool) -> Polyline: ...
    def _to_trimesh(self) -> Path3D: ...

class Cone(TransformableObject):
    """Creates a cone object."""
    material: Material
    def __init__(self, diameter: float, height: float, *, origin: Point | None = None, orientation: Vector | None = None, material: Material | None = None) -> None:
        """:param diameter: diameter of the circular base.
        :param height: height from base to tip.
        :param origin: centre of the base; the point (0, 0, 0) when not given.
        :param orientation: direction from the origin to the tip; the vector (0, 0, 1) when not given.
        :param material: optional material.
        """
    @classmethod
    def from_line(cls, diameter: float, line: Line, *, material: Material | None = None) -> Cone:
        """A cone from the diameter of its base and a line whose start point is the centre of the base and whose end point is the tip."""
    def _create_cone(self) -> dict[str, LineRevolve]: ...
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class Sphere(TransformableObject):
    """A spherical object around a given point.

    `width_segments` and `height_segments` set the smoothness of its edges, 30 each by default.
    """
    centre_point: Point
    radius: float
    width_segments: float
    height_segments: float
    material: Material
    def __init__(self, centre_point: Point, radius: float, width_segments: float = 30.0, height_segments: float = 30.0, material: Material | None = None) -> None:
        """:param centre_point: centre of the sphere.
        :param radius: radius of the sphere.
        :param width_segments: smoothness in the x-z plane.
        :param height_segments: smoothness in the y-z plane.
        :param material: optional custom material.
        """
    def diameter(self) -> float:
        """Twice the radius."""
    def circumference(self) -> float:
        """Circumference of a great circle: 2 pi times the radius."""
    def surface_area(self) -> float:
        """Surface area: 4 pi times the radius squared."""
    def volume(self) -> float:
        """Volume: 4/3 pi times the radius cubed."""
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

class Torus(Group):
    """A torus, or the sector of one given by its rotation angle, revolved about its central axis."""
    def __init__(self, radius_cross_section: float, radius_rotation_axis: float, rotation_angle: float | None = 6.283185307179586, *, material: Material | None = None) -> None:
        """A torus.

        :param radius_cross_section: radius of the cross-section.
        :param radius_rotation_axis: distance from the central axis to the centre of the cross-section.
        :param rotation_angle: how large a section of the torus is made; 2 pi for a complete torus.
        :param material: optional material.
        """
    def _construct_torus(self) -> list[ArcRevolve]: ...
    @property
    def children(self) -> None:  # type: ignore[override]
        """Internal (private for the documentation)."""
    @property
    def inner_volume(self) -> float:
        """Volume enclosed by the torus section."""
    @property
    def material(self) -> Material:
        """The material of the torus; setting it sets it on all its surfaces."""
    @material.setter
    def material(self, value: Material) -> None: ...
    @property
    def _name(self) -> str: ...

class TriangleAssembly(TransformableObject):
    """Visualisation geometry built from triangles; the right-hand rule on each triangle's
    circumference gives the direction of its surface.
    """
    material: Material
    def __init__(self, triangles: Sequence[Triangle], *, material: Material | None = None, skip_duplicate_vertices_check: bool = False) -> None:
        """The fundamental visualisation geometry, built up from triangles.

        The right-hand rule on each triangle's circumference determines the direction of its surface.

        :param triangles: the triangles.
        :param material: optional material.
        :param skip_duplicate_vertices_check: True to keep duplicate vertices when the triangles are serialised, which may improve performance.
        """
    def _get_vertices_and_faces(self) -> tuple[list[list[float]], list[list[int]]]:
        """The vertices and faces of the triangles."""
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

def _current_next(lst: Iterable[T], /) -> Iterator[tuple[T, T]]:
    """An iterator over pairs of each element and the next one."""

class GeoPoint:
    """A geographical point on the Earth's surface, given by a latitude and longitude pair.

    Applications create it directly or receive it in parameter sets from a GeoPointField.
    """
    lat: float
    lon: float
    def __init__(self, lat: float, lon: float) -> None:
        """:param lat: latitude, between -90 and 90 degrees.
        :param lon: longitude, between -180 and 180 degrees.
        """
    def __eq__(self, other: Any) -> bool: ...
    def __repr__(self) -> str: ...
    @classmethod
    def from_rd(cls, coords: Sequence[float]) -> GeoPoint:
        """A point from RD coordinates (x, y)."""
    @property
    def rd(self) -> tuple[float, float]:
        """The RD representation (x, y) of the point."""
    __hash__: ClassVar[None]  # type: ignore[assignment]

class GeoPolyline:
    """A geographical polyline on the Earth's surface, described by a list of GeoPoints.

    Applications create it directly or receive it from a GeoPolylineField.
    """
    def __init__(self, *points: GeoPoint) -> None:
        """:param points: at least two points."""
    def __eq__(self, other: Any) -> bool: ...
    def __repr__(self) -> str: ...
    @property
    def points(self) -> list[GeoPoint]:
        """A new list of the points, in the given order."""
    __hash__: ClassVar[None]  # type: ignore[assignment]

class GeoPolygon:
    """A geographical polygon on the Earth's surface, described by a list of GeoPoints.

    Applications create it directly or receive it from a GeoPolygonField.
    """
    def __init__(self, *points: GeoPoint) -> None:
        """:param points: at least three points; the polygon is closed automatically, so the start point need not be added at the end."""
    def __eq__(self, other: Any) -> bool: ...
    def __repr__(self) -> str: ...
    @property
    def points(self) -> list[GeoPoint]:
        """A new list of the points, in the given order."""
    __hash__: ClassVar[None]  # type: ignore[assignment]

class _Mesh(TransformableObject):
    material: Material
    def __init__(self, vertices: list[list[float]], faces: list[list[int]], material: Material | None = None) -> None:
        """Fundamental visualisation geometry made from a list of vertices and a list of faces."""
    @classmethod
    def from_obj(cls, file: TextIO, material: Material | None = None) -> _Mesh:
        """Reads an OBJ file, given as a text stream, into one mesh of all its vertices and faces; groups in the file are not taken into account (_MeshAssembly keeps them apart).

        :param material: the material given to the mesh.
        """
    @property
    def _name(self) -> str: ...
    def _to_trimesh(self) -> Geometry3D: ...

def _parse_vertices_and_faces_from_obj(file: TextIO, /) -> tuple[list[list[float]], list[list[int]]]:
    """All vertices and faces of an OBJ file in one list each, the groups of the file left out of account."""

class _MeshAssembly(Group):
    def __init__(self, meshes: list[_Mesh]) -> None:
        """A group of mesh objects."""
    @classmethod
    def from_obj(cls, file: TextIO, material_library: TextIO | None = None, default_material: Material | None = None) -> _MeshAssembly:
        """Reads an OBJ file and makes one _Mesh per group defined in it, each added as a child of the assembly.

        :param material_library: the matching material library (MTL file).
        :param default_material: the material of a mesh for which the library holds none.
        """

def _parse_vertices_and_grouped_faces_from_obj(file: TextIO, /) -> tuple[list[list[float]], list[tuple[list[list[int]], str | None]]]:
    """The vertices of an OBJ file and its faces as separate entries per group, each entry pairing the group's faces with an optional text."""

def _parse_obj_material_library(file: TextIO, /) -> dict[str | None, dict[str, tuple[float, float, float] | float]]:
    """The material library of an OBJ file (the MTL file): the material names as keys and their properties as values."""
