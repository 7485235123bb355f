"""Declarations of the module's classes and functions: members in order, kinds, signatures,
defaults and annotations, bases and metaclasses, and what they check on entry."""

import abc
import inspect
import math
import re
import typing
import warnings

import pytest

import tarnel.geometry as g
from tarnel.core import Color
from tests.interpreter import running

# One line per class (bases, metaclass, whether it has a docstring), its members indented below
# it in namespace order; one line per module function. Forward references show quoted.
EXPECTED = """
Vector(object) meta=type doc=yes
    __init__: (self, x: float, y: float, z: float = 0.0)
    __getitem__: (self, index: int) -> float
    __iter__: (self) -> Iterator[float]
    __eq__: (self, other: object) -> bool
    __repr__: (self) -> str
    __neg__: (self) -> 'Vector'
    __add__: (self, other: 'Vector') -> 'Vector'
    __sub__: (self, other: 'Vector') -> 'Vector'
    __mul__: (self, other: float) -> 'Vector'
    __rmul__: (self, other: float) -> 'Vector'
    squared_magnitude: property -> float
    magnitude: property -> float
    coordinates: property -> Tuple[float, float, float]
    normalize: (self) -> 'Vector'
    dot: (self, other: 'Vector') -> float
    cross: (self, other: 'Vector') -> 'Vector'
_GLTF(object) meta=type doc=no
    add_geometry_to_scene: static (scene: trimesh.scene.scene.Scene, geometry: trimesh.parent.Geometry3D, *, name: str, transform: numpy.ndarray = None) -> str
    to_gltf: class (cls, *objects: 'TransformableObject') -> File
Material(object) meta=type doc=no
    __init__: (self, name: str = None, density: float = None, price: float = None, *, threejs_type: str = 'MeshStandardMaterial', roughness: float = 1.0, metalness: float = 0.5, opacity: float = 1.0, color: Color = Color(r=221, g=221, b=221)) -> None
    _to_trimesh: (self) -> trimesh.visual.texture.TextureVisuals
TransformableObject(ABC) meta=ABCMeta doc=no
    __init__: (self) -> None
    translate: (self, translation_vector: Union[Vector, Tuple[float, float, float]]) -> 'TransformableObject'
    rotate: (self, angle: float, direction: Union[Vector, Tuple[float, float, float]], point: Union['Point', Tuple[float, float, float]] = None) -> 'TransformableObject'
    mirror: (self, point: Union['Point', Tuple[float, float, float]], normal: Union[Vector, Tuple[float, float, float]]) -> 'TransformableObject'
    scale: (self, scaling_vector: Union[Vector, Tuple[float, float, float]]) -> 'TransformableObject'
    _name: abstract property -> str
    _to_trimesh: abstract (self) -> trimesh.parent.Geometry3D
Group(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, objects: Sequence[TransformableObject])
    add: (self, objects: Union[list, tuple, TransformableObject]) -> None
    children: property -> List[TransformableObject]
    duplicate: (self) -> 'Group'
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
Point(object) meta=type doc=yes
    __init__: (self, x: float, y: float, z: float = 0.0)
    __getitem__: (self, index: int) -> float
    __iter__: (self) -> Iterator[float]
    __eq__: (self, other: object) -> bool
    __repr__: (self) -> str
    x: property -> float
    y: property -> float
    z: property -> float
    coordinates: property -> numpy.ndarray
    copy: (self) -> 'Point'
    coincides_with: (self, other: 'Point') -> bool
    vector_to: (self, point: Union['Point', Tuple[float, float, float]]) -> Vector
    get_local_coordinates: (self, local_origin: Union['Point', Tuple[float, float, float]], spherical: bool = False) -> numpy.ndarray
Line(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, start_point: Union[Point, Tuple[float, float, float]], end_point: Union[Point, Tuple[float, float, float]], *, color: Color = Color(r=0, g=0, b=0))
    _name: property -> str
    __getitem__: (self, index: int) -> Point
    __iter__: (self) -> Iterator[Point]
    __eq__: (self, other: object) -> bool
    start_point: property -> Point
    end_point: property -> Point
    length: property -> float
    direction: (self, normalize: bool = True) -> Vector
    collinear: (self, point: Union[Point, Tuple[float, float, float]]) -> bool
    project_point: (self, point: Union[Point, Tuple[float, float, float]]) -> Point
    distance_to_point: (self, point: Union[Point, Tuple[float, float, float]]) -> float
    length_vector: property -> numpy.ndarray
    unit_vector: property -> numpy.ndarray
    geometries: property -> Tuple[Point, Point]
    horizontal: property -> bool
    vertical: property -> bool
    discretize: (self, num: int = 2) -> List[Point]
    revolve: (self, *, material: Material = None, **kwargs: Any) -> 'LineRevolve'
    get_line_function_parameters: (self) -> Tuple[float, float]
    find_overlap: (self, other: 'Line', inclusive: bool = False) -> Union[Point, 'Line', NoneType]
    _check_overlap_sign_x: (self, overlap: Tuple[float, float]) -> Tuple[float, float]
    _check_overlap_sign_y: (self, overlap: Tuple[float, float]) -> Tuple[float, float]
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
calculate_intersection_bounded_line_with_y(line: Line, y_intersection: float) -> Optional[float]
calculate_intersection_extended_line_with_y(line: Line, y_intersection: float) -> float
line_is_horizontal(line: Line, /) -> bool
line_is_vertical(line: Line, /) -> bool
_between_bounds(x: float, x1: float, x2: float, inclusive: bool = True) -> bool
x_between_bounds(x: float, x1: float, x2: float, inclusive: bool = True) -> bool
y_between_bounds(y: float, y1: float, y2: float, inclusive: bool = True) -> bool
point_is_on_bounded_line(point: Union[Point, Tuple[float, float, float]], line: Union[Line, Tuple[Tuple[float, float, float], Tuple[float, float, float]]], inclusive: bool = True) -> bool
calculate_intersection_extended_line_with_x(line: Line, x: float) -> Point
get_line_function_parameters(line: Line, /) -> Tuple[float, float]
calculate_intersection_extended_lines(extended_line1: Line, extended_line2: Line) -> Optional[Point]
calculate_intersection_bounded_line_extended_line(bounded_line: Line, extended_line: Line, inclusive: bool = True) -> Optional[Point]
calculate_intersection_bounded_lines(bounded_line1: Line, bounded_line2: Line, inclusive: bool = True) -> Optional[Point]
Revolve(TransformableObject, ABC) meta=ABCMeta doc=yes
    __init__: (self, *args: Any, rotation_angle: float = None, material: Material = None, **kwargs: Any)
    surface_area: abstract property -> float
    inner_volume: abstract property -> float
    thickness: property -> float; setter (self, thickness: float) -> None
    mass: property -> float
    _name: property -> str
    _trimesh_linestring: abstract property -> Sequence[Tuple[float, float]]
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
LineRevolve(Revolve) meta=ABCMeta doc=yes
    __init__: (self, line: Line, *args: Any, material: Material = None, **kwargs: Any)
    _name: property -> str
    line: property -> Line
    uuid: property -> uuid.UUID
    height: property -> float
    surface_area: property -> float
    inner_volume: property -> float
    geometries: property -> Tuple[Line, ...]
    _trimesh_linestring: property -> List[Tuple[float, float]]
Arc(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, centre_point: Union[Point, Tuple[float, float, float]], start_point: Union[Point, Tuple[float, float, float]], end_point: Union[Point, Tuple[float, float, float]], short_arc: bool = True, *, n_segments: int = 30, color: Color = Color(r=0, g=0, b=0))
    _name: property -> str
    radius: property -> float
    centre_point: property -> Point
    start_point: property -> Point
    end_point: property -> Point
    n_segments: property -> int
    theta1_theta2: property -> Tuple[float, float]
    theta1: property -> float
    theta2: property -> float
    short_arc: property -> bool
    geometries: property -> Tuple[Point, Point, Point]
    angle: property -> float
    length: property -> float
    discretize: (self, num: int = 2) -> List[Point]
    revolve: (self, *, rotation_angle: float = None, material: Material = None, **kwargs: Any) -> 'ArcRevolve'
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
ArcRevolve(Revolve) meta=ABCMeta doc=yes
    __init__: (self, arc: Arc, *args: Any, rotation_angle: float = None, material: Material = None, **kwargs: Any)
    _name: property -> str
    arc: property -> Arc
    uuid: property -> str
    surface_area: property -> float
    inner_volume: property -> float
    height: property -> float
    geometries: property -> Tuple[Arc, ...]
    _trimesh_linestring: property -> List[Tuple[float, float]]
Triangle(object) meta=type doc=yes
    __init__: (self, point1: Point, point2: Point, point3: Point)
    area: (self) -> float
    centroid: property -> Tuple[float, float, float]
    moment_of_inertia: property -> Tuple[float, float]
    __repr__: (self) -> str
CartesianAxes(Group) meta=ABCMeta doc=no
    __init__: (self, origin: Point = Point(0.000e+00, 0.000e+00, 0.000e+00), axis_length: float = 1.0, axis_diameter: float = 0.05)
RDWGSConverter(object) meta=type doc=yes
    X0 = 155000
    Y0 = 463000
    phi0 = 52.1551744
    lam0 = 5.38720621
    from_rd_to_wgs: static (coords: Tuple[float, float], /) -> List[float]
    from_wgs_to_rd: static (coords: Tuple[float, float], /) -> List[float]
spherical_to_cartesian(spherical_coordinates: Tuple[float, float, float], /) -> numpy.ndarray
cartesian_to_spherical(cartesian_coordinates: Tuple[float, float, float], /) -> numpy.ndarray
cylindrical_to_cartesian(cylindrical_coordinates: Tuple[float, float, float], /) -> numpy.ndarray
cartesian_to_cylindrical(cartesian_coordinates: Tuple[float, float, float], /) -> numpy.ndarray
Extrusion(Group) meta=ABCMeta doc=no
    __init__: (self, profile: List[Point], line: Line, profile_rotation: float = 0.0, *, material: Material = None)
    children: property -> None
    profile: property -> List[Point]
    material: property -> Material; setter (self, material: Material) -> None
    line: property -> Line
    length: property -> float
    uuid: property -> str
    geometries: property -> Line
    transformation: property -> numpy.ndarray
    _generate_transformation_matrix: (self) -> numpy.ndarray
    _create_visualisation_elements: (self) -> Tuple['Polygon', 'TriangleAssembly', 'Polygon']
    _name: property -> str
ArcExtrusion(Group) meta=ABCMeta doc=no
    __init__: (self, profile: List[Point], arc: Arc, profile_rotation: float = 0.0, n_segments: int = 50, *, material: Material = None)
    _name: property -> str
    children: property -> None
    _construct_segments: (self, n_segments: int, material: Material = None) -> list
CircularExtrusion(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, diameter: float, line: Line, *, shell_thickness: float = None, material: Material = None)
    line: property -> Line
    length: property -> float
    diameter: property -> float
    radius: property -> float
    shell_thickness: property -> Optional[float]
    cross_sectional_area: property -> float
    _generate_transformation_matrix: (self) -> None
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
RectangularExtrusion(Extrusion) meta=ABCMeta doc=no
    __init__: (self, width: float, height: float, line: Line, profile_rotation: float = 0.0, *, material: Material = None)
    _name: property -> str
    width: property -> float
    height: property -> float
    cross_sectional_area: property -> float
    inner_volume: property -> float
SquareBeam(RectangularExtrusion) meta=ABCMeta doc=yes
    __init__: (self, length_x: float, length_y: float, length_z: float, *, material: Material = None)
points_are_coplanar(points: Sequence[Union[Point, Tuple[float, float, float]]], /) -> bool
lines_in_same_plane(line1: Line, line2: Line) -> bool
calculate_distance_vector(start_point: Point, end_point: Point) -> numpy.ndarray
convert_points_for_lathe(points: Sequence[Point], /) -> List[dict]
translation_matrix(direction: Union[Vector, Tuple[float, float, float]], /) -> numpy.ndarray
scaling_matrix(scaling_vector: Union[Vector, Tuple[float, float, float]], /) -> numpy.ndarray
rotation_matrix(angle: float, direction: Union[Vector, Tuple[float, float, float]], point: Union[Point, Tuple[float, float, float]] = None) -> numpy.ndarray
reflection_matrix(point: Union[Point, Tuple[float, float, float]], normal: Union[Vector, Tuple[float, float, float]]) -> numpy.ndarray
unit_vector(data: Any, axis: int = None, out: Any = None) -> Optional[numpy.ndarray]
mirror_object(obj: TransformableObject, point: Point, normal: Union[Vector, Tuple[float, float, float]]) -> TransformableObject
volume_cone(r: float, h: float) -> float
surface_cone_without_base(r: float, h: float) -> float
surface_area_dome(theta1: float, theta2: float, r: float, R: float) -> float
circumference_is_clockwise(circumference: List[Point], /) -> bool
add_point(unique_points: List[Point], point: Point) -> Tuple[List[Point], int]
get_vertices_faces(triangles: List[Triangle], /) -> Tuple[list, list]
find_overlap(region_a: Tuple[float, float], region_b: Tuple[float, float], inclusive: bool = False) -> {none_or_pair}
Pattern(Group) meta=ABCMeta doc=no
    __init__: (self, base_object: TransformableObject, duplicate_translation_list: List[List[float]])
    _add_base_object_copy: (self, translation_vector: Vector) -> None
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
LinearPattern(Pattern) meta=ABCMeta doc=no
    __init__: (self, base_object: TransformableObject, direction: List[float], number_of_elements: int, spacing: float)
BidirectionalPattern(Pattern) meta=ABCMeta doc=no
    __init__: (self, base_object: TransformableObject, direction_1: List[float], direction_2: List[float], number_of_elements_1: int, number_of_elements_2: int, spacing_1: float, spacing_2: float)
Polygon(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, points: List[Point], *, surface_orientation: bool = False, material: Material = None, skip_duplicate_vertices_check: bool = False)
    _verify: (self) -> None
    _is_simple: static (points: List[Point], /) -> bool
    has_clockwise_circumference: (self) -> bool
    cross_sectional_area: property -> float
    centroid: property -> Tuple[float, float]
    moment_of_inertia: property -> Tuple[float, float]
    extrude: (self, line: Line, *, profile_rotation: float = 0.0, material: Material = None) -> Extrusion
    _convex_angle_when_ccw: static (p1: Point, p2: Point, p3: Point) -> bool
    _on_triangle: static (p1: Point, p2: Point, p3: Point, p: Point) -> bool
    _in_triangle: static (p1: Point, p2: Point, p3: Point, p: Point) -> bool
    _get_ear: (self, circumference: List[Point]) -> Tuple[Triangle, list]
    _triangulate_by_earclipping: (self) -> List[Triangle]
    _triangle_vertices_and_faces: (self) -> Tuple[List[List[float]], List[List[int]]]
    _triangles: (self) -> List[Triangle]
    _check_duplicate_points: (self) -> None
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
Polyline(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, points: List[Point], *, color: Color = Color(r=0, g=0, b=0))
    _name: property -> str
    points: property -> List[Point]
    _deserialize: class (cls, points: List[dict]) -> 'Polyline'
    from_lines: class (cls, lines: Sequence[Line]) -> 'Polyline'
    is_equal_to: (self, other: 'Polyline') -> bool
    start_point: property -> Point
    end_point: property -> Point
    lines: property -> List[Line]
    x_min: property -> Optional[float]
    x_max: property -> Optional[float]
    y_min: property -> Optional[float]
    y_max: property -> Optional[float]
    z_min: property -> Optional[float]
    z_max: property -> Optional[float]
    get_reversed_polyline: (self) -> 'Polyline'
    serialize: (self) -> List[dict]
    filter_duplicate_points: (self) -> 'Polyline'
    is_monotonic_ascending_x: (self, strict: bool = True) -> bool
    is_monotonic_ascending_y: (self, strict: bool = True) -> bool
    intersections_with_polyline: (self, other_polyline: 'Polyline') -> List[Point]
    intersections_with_x_location: (self, x: float) -> List[Point]
    point_is_on_polyline: (self, point: Point) -> bool
    get_polyline_between: (self, start_point: Point, end_point: Point, inclusive: bool = False) -> 'Polyline'
    find_overlaps: (self, other: 'Polyline') -> List['Polyline']
    combine_with: (self, other: 'Polyline') -> 'Polyline'
    _concatenate: static (polyline_1: 'Polyline', polyline_2: 'Polyline') -> 'Polyline'
    split: (self, point: Point) -> Tuple['Polyline', 'Polyline']
    get_lowest_or_highest_profile_x: class (cls, profile_1: 'Polyline', profile_2: 'Polyline', lowest: bool) -> 'Polyline'
    _find_lowest_or_highest_profile: static (p1: 'Polyline', p2: 'Polyline', lowest: bool) -> 'Polyline'
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
Cone(TransformableObject) meta=ABCMeta doc=yes
    __init__: (self, diameter: float, height: float, *, origin: Point = None, orientation: Vector = None, material: Material = None)
    from_line: class (cls, diameter: float, line: Line, *, material: Material = None) -> 'Cone'
    _create_cone: (self) -> Dict[str, LineRevolve]
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
Sphere(TransformableObject) meta=ABCMeta doc=yes
    __init__: (self, centre_point: Point, radius: float, width_segments: float = 30.0, height_segments: float = 30.0, material: Material = None)
    diameter: (self) -> float
    circumference: (self) -> float
    surface_area: (self) -> float
    volume: (self) -> float
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
Torus(Group) meta=ABCMeta doc=no
    __init__: (self, radius_cross_section: float, radius_rotation_axis: float, rotation_angle: float = 6.283185307179586, *, material: Material = None)
    _construct_torus: (self) -> List[ArcRevolve]
    children: property -> None
    inner_volume: property -> float
    material: property -> Material; setter (self, value: Material) -> None
    _name: property -> str
TriangleAssembly(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, triangles: List[Triangle], *, material: Material = None, skip_duplicate_vertices_check: bool = False)
    _get_vertices_and_faces: (self) -> Tuple[List[List[float]], List[List[int]]]
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
_current_next(lst: List[~T], /) -> Iterator[Tuple[~T, ~T]]
GeoPoint(object) meta=type doc=yes
    __init__: (self, lat: float, lon: float)
    __eq__: (self, other: Any) -> bool
    __repr__: (self) -> str
    from_rd: class (cls, coords: Tuple[float, float]) -> 'GeoPoint'
    rd: property -> Tuple[float, float]
GeoPolyline(object) meta=type doc=yes
    __init__: (self, *points: GeoPoint)
    __eq__: (self, other: Any) -> bool
    __repr__: (self) -> str
    points: property -> List['GeoPoint']
GeoPolygon(object) meta=type doc=yes
    __init__: (self, *points: GeoPoint)
    __eq__: (self, other: Any) -> bool
    __repr__: (self) -> str
    points: property -> List['GeoPoint']
_Mesh(TransformableObject) meta=ABCMeta doc=no
    __init__: (self, vertices: List[List[float]], faces: List[List[int]], material: Material = None)
    from_obj: class (cls, file: <class 'TextIO'>, material: Material = None) -> '_Mesh'
    _name: property -> str
    _to_trimesh: (self) -> trimesh.parent.Geometry3D
_parse_vertices_and_faces_from_obj(file: <class 'TextIO'>, /) -> Tuple[list, list]
_MeshAssembly(Group) meta=ABCMeta doc=no
    __init__: (self, meshes: List[_Mesh])
    from_obj: class (cls, file: <class 'TextIO'>, material_library: <class 'TextIO'> = None, default_material: Material = None) -> '_MeshAssembly'
_parse_vertices_and_grouped_faces_from_obj(file: <class 'TextIO'>, /) -> Tuple[List[List[float]], List[Tuple[List[List[int]], Optional[str]]]]
_parse_obj_material_library(file: <class 'TextIO'>, /) -> dict
"""

# __slotnames__ is the cache copyreg leaves on a class once an instance has been copied.
SKIP = {"__module__", "__qualname__", "__doc__", "_abc_impl", "__abstractmethods__", "__dict__",
        "__weakref__", "__hash__", "__slotnames__"}


def norm(text):
    text = re.sub(r"ForwardRef\('(\w+)'\)", r"'\1'", text)
    return text.replace("tarnel.geometry.", "").replace("tarnel.core.", "")


def signature(f):
    return norm(str(inspect.signature(f)))


def result(f):
    annotation = f.__annotations__.get("return", inspect.Signature.empty)
    return "-" if annotation is inspect.Signature.empty else norm(inspect.formatannotation(annotation))


def member(name, value):
    if isinstance(value, property):
        kind = "abstract property" if getattr(value.fget, "__isabstractmethod__", False) else "property"
        line = f"{name}: {kind} -> {result(value.fget)}"
        return line + (f"; setter {signature(value.fset)}" if value.fset is not None else "")
    if isinstance(value, staticmethod):
        return f"{name}: static {signature(value.__func__)}"
    if isinstance(value, classmethod):
        return f"{name}: class {signature(value.__func__)}"
    if callable(value):
        return f"{name}: {'abstract ' if getattr(value, '__isabstractmethod__', False) else ''}{signature(value)}"
    return f"{name} = {value!r}"


def describe_module():
    lines = []
    for name, obj in vars(g).items():
        if isinstance(obj, type) and obj.__module__ == "tarnel.geometry":
            bases = ", ".join(b.__name__ for b in obj.__bases__)
            lines.append(f"{name}({bases}) meta={type(obj).__name__} doc={'yes' if obj.__doc__ else 'no'}")
            lines += ["    " + member(k, v) for k, v in vars(obj).items() if k not in SKIP]
        elif callable(obj) and getattr(obj, "__module__", None) == "tarnel.geometry":
            lines.append(f"{name}{signature(obj)}")
    return lines


def test_declarations_in_binding_order():
    # Declared as Union[None, Tuple[float, float]]: 3.11 writes it as Optional[...], newer
    # interpreters in the declared order.
    none_or_pair = inspect.formatannotation(typing.Union[None, typing.Tuple[float, float]])
    expected = running(EXPECTED).replace("{none_or_pair}", none_or_pair)
    assert describe_module() == expected.strip("\n").splitlines()


def all_members():
    for obj in vars(g).values():
        if isinstance(obj, type) and obj.__module__ == "tarnel.geometry":
            for name, value in vars(obj).items():
                if name in SKIP:
                    continue
                value = value.fget if isinstance(value, property) else value
                value = getattr(value, "__func__", value)
                if callable(value) and not isinstance(value, type):
                    yield obj, name, value


def test_members_carry_their_qualified_names_and_module():
    for cls, name, function in all_members():
        assert function.__qualname__ == f"{cls.__name__}.{name}"
        assert function.__module__ == "tarnel.geometry"
        assert function.__name__ == name


def test_load_time_defaults_are_shared_objects():
    grey = inspect.signature(g.Material).parameters["color"].default
    assert grey == Color(221, 221, 221)
    assert g.Material().color is g.Material(name="m").color is grey
    blacks = [inspect.signature(cls).parameters["color"].default for cls in (g.Line, g.Arc, g.Polyline)]
    assert all(b == Color.black() for b in blacks)
    assert len({id(b) for b in blacks}) == 3
    assert g.Line((0, 0), (1, 0)).color is g.Line((0, 0), (0, 1)).color is blacks[0]
    origin = inspect.signature(g.CartesianAxes).parameters["origin"].default
    assert type(origin) is g.Point and tuple(origin) == (0.0, 0.0, 0.0)
    torus_angle = inspect.signature(g.Torus).parameters["rotation_angle"].default
    assert torus_angle == 2 * math.pi == 6.283185307179586


@pytest.mark.parametrize("cls", [g.Vector, g.Point, g.Line, g.GeoPoint])
def test_value_classes_are_unhashable(cls):
    assert cls.__hash__ is None


def test_materials_and_groups_can_be_keys():
    assert len({g.Material(): 1, g.Group([]): 2}) == 2


def test_metaclasses_follow_the_bases():
    for obj in vars(g).values():
        if isinstance(obj, type) and obj.__module__ == "tarnel.geometry":
            abstract = issubclass(obj, abc.ABC)
            assert type(obj) is (abc.ABCMeta if abstract else type), obj
            assert abstract == (issubclass(obj, g.TransformableObject))


@pytest.mark.parametrize("cls", [g.TransformableObject, g.Revolve])
def test_abstract_bases_cannot_be_instantiated(cls):
    with pytest.raises(TypeError, match="Can't instantiate abstract class"):
        cls()


def test_subclass_leaving_an_abstract_member_cannot_be_instantiated(abstract_refusal):
    class Half(g.TransformableObject):
        @property
        def _name(self):
            return "half"

    with pytest.raises(TypeError, match=f"^{re.escape(abstract_refusal('Half', '_to_trimesh'))}$"):
        Half()


LABELS = [
    (g.Line, "line"), (g.Group, "group"), (g.CartesianAxes, "group"), (g._MeshAssembly, "group"),
    (g.Arc, "arc"), (g.Polygon, "polygon"), (g.Polyline, "polyline"), (g.Pattern, "pattern"),
    (g.LinearPattern, "pattern"), (g.BidirectionalPattern, "pattern"), (g._Mesh, "mesh"),
    (g.TriangleAssembly, "assembly"), (g.Torus, "torus"), (g.Sphere, "sphere"), (g.Cone, "cone"),
    (g.Extrusion, "extrusion"), (g.RectangularExtrusion, "rectangular-extrusion"),
    (g.SquareBeam, "rectangular-extrusion"), (g.CircularExtrusion, "circular-extrusion"),
    (g.ArcExtrusion, "arc-extrusion"), (g.Revolve, "revolve"), (g.LineRevolve, "line-revolve"),
    (g.ArcRevolve, "arc-revolve"),
]


@pytest.mark.parametrize("cls, label", LABELS)
def test_type_labels(cls, label):
    assert cls._name.fget(object.__new__(g.Group)) == label


@pytest.mark.parametrize("cls", [g.Extrusion, g.ArcExtrusion, g.Torus])
def test_composites_do_not_offer_their_children(cls):
    obj = object.__new__(cls)
    with pytest.raises(AttributeError, match=f"^'{cls.__name__}' has no attribute 'children'$"):
        obj.children


REFUSED_CALLS = [
    (lambda: g.Cone(1, 2, g.Point(0, 0, 0)), "__init__() takes exactly 3 positional arguments (4 given)"),
    (lambda: g.Arc((0, 0), (1, 0), (0, 1), True, 30),
     "__init__() takes at most 5 positional arguments (6 given)"),
    (lambda: g.Polyline.get_lowest_or_highest_profile_x(None, None),
     "get_lowest_or_highest_profile_x() takes exactly 4 positional arguments (3 given)"),
    (lambda: g.Arc.revolve(None, 1.0), "revolve() takes exactly 1 positional argument (2 given)"),
    (lambda: g.Line((0, 0), (1, 0)).revolve(g.Material()),
     "revolve() takes exactly 1 positional argument (2 given)"),
    (lambda: g._GLTF.add_geometry_to_scene(None, None, "name"),
     "add_geometry_to_scene() takes exactly 2 positional arguments (3 given)"),
    (lambda: g._GLTF.add_geometry_to_scene(None, None), "add_geometry_to_scene() needs keyword-only argument name"),
    (lambda: g._GLTF.to_gltf(objects=1), "to_gltf() got an unexpected keyword argument 'objects'"),
    (lambda: g.translation_matrix(direction=(1, 2, 3)), None),
    (lambda: g.line_is_vertical(line=None), None),
    (lambda: g.points_are_coplanar(points=[]), None),
    (lambda: g.Material(name=5), "Argument 'name' has incorrect type (expected str, got int)"),
    (lambda: g.Material(threejs_type=1), "Argument 'threejs_type' has incorrect type (expected str, got int)"),
    (lambda: g._GLTF.add_geometry_to_scene(None, None, name=3),
     "Argument 'name' has incorrect type (expected str, got int)"),
]


@pytest.mark.parametrize("call, message", REFUSED_CALLS)
def test_calls_that_do_not_fit_the_declaration(call, message):
    with pytest.raises(TypeError) as info, warnings.catch_warnings():
        warnings.simplefilter("ignore", DeprecationWarning)
        call()
    if message:
        assert str(info.value) == message


# (call with a text where a converted float is declared)
CONVERTED_FLOATS = [
    lambda: g.Vector("1", 0), lambda: g.Vector(1, 0, "0"), lambda: g.Sphere(g.Point(0, 0), "2"),
    lambda: g.Sphere(g.Point(0, 0), 2, width_segments=None), lambda: g.Torus(1, "3"),
    lambda: g.CartesianAxes(axis_length="1"), lambda: g.volume_cone(None, 2),
    lambda: g.GeoPoint("52", 4), lambda: g.Polygon.extrude(None, None, profile_rotation="0"),
    lambda: g.LinearPattern(None, [1, 0, 0], 2, "1"), lambda: g.SquareBeam(1, 2, "3"),
    lambda: g.rotation_matrix("0", (0, 0, 1)), lambda: g._between_bounds(1, 0, None),
    lambda: g.Material(roughness="1"), lambda: g.Revolve.thickness.fset(None, "1"),
]


@pytest.mark.parametrize("call", CONVERTED_FLOATS)
def test_declared_floats_refuse_what_is_not_a_real_number(call):
    with pytest.raises(TypeError, match="must be real number, not"):
        call()


def test_unconverted_float_defaults_pass_on():
    # A float parameter whose default is None or made at load time is not converted.
    assert g.Torus(1, 3, "a text")._rotation_angle == "a text"
    with pytest.raises(TypeError, match="^'<' not supported between instances of 'str' and 'int'$"):
        g.CircularExtrusion(1, None, shell_thickness="thin")
    assert g.Material(density="7850", price="cheap").density == "7850"
