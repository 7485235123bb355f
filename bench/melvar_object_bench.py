"""Benchmark of the melvar object model against the same classes written plainly in Python.

A model of 100,000 objects (nodes, beams, planes, point and line supports, hinges on beams and
planes, load groups, variable load cases, load combinations, result classes, free line, point
and surface loads, line loads and moments on beams and plane edges, point loads and moments,
surface and thermal loads, project, mesh and solver settings) is constructed, serialised, and
both, per class and in total; the reference classes below have the same conversions, checks and
wire forms.

Run:  python bench/melvar_object_bench.py [--objects 100000] [--repeat 5]
"""

import abc
import argparse
import enum

import tarnel.external.melvar.object as mo
from timing import in_turns, without_gc

# --- The reference: the same behaviour written plainly in Python -----------------------------


def _check_str(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class MelvarObject(abc.ABC):
    def __init__(self, object_id, name):
        _check_str("name", name)
        self._object_id = object_id
        self._name = name

    @property
    def object_id(self):
        return self._object_id

    @abc.abstractmethod
    def _serialize_properties(self):
        raise NotImplementedError

    def _serialize(self):
        return {type(self).__name__: {"object_id": self._object_id, "name": self._name,
                                      **self._serialize_properties()}}


class Material:
    def __init__(self, object_id, name):
        _check_str("name", name)
        self.object_id = object_id
        self.name = name


class RectangularCrossSection(MelvarObject):
    def __init__(self, object_id, name, material, width, height):
        width, height = float(width), float(height)
        _check_str("name", name)
        super().__init__(object_id, name)
        self.material = material
        self.width = width
        self.height = height

    def _serialize_properties(self):
        return {"material": self.material, "width": self.width, "height": self.height}


class Node(MelvarObject):
    def __init__(self, object_id, name, x, y, z):
        x, y, z = float(x), float(y), float(z)
        _check_str("name", name)
        super().__init__(object_id, name)
        self.x = x
        self.y = y
        self.z = z

    def _serialize_properties(self):
        return {"x": self.x, "y": self.y, "z": self.z}


class Beam(MelvarObject):
    def __init__(self, object_id, name, begin_node, end_node, cross_section, ez=None,
                 lcs_rotation=None, layer=None):
        _check_str("name", name)
        super().__init__(object_id, name)
        self._begin_node = begin_node
        self._end_node = end_node
        self._cross_section = cross_section
        self._ez = ez
        self.lcs_rotation = lcs_rotation
        self._layer = layer

    def _serialize_properties(self):
        out = {"begin_node": self._begin_node.object_id, "end_node": self._end_node.object_id,
               "cross_section": self._cross_section.object_id}
        if self._ez is not None:
            out["ez"] = self._ez
        if self.lcs_rotation is not None:
            out["lcs_rotation"] = self.lcs_rotation
        if self._layer is not None:
            out["layer"] = self._layer.object_id
        return out


class HingeOnBeam(MelvarObject):
    class Position(enum.Enum):
        BEGIN, END, BOTH = 0, 1, 2

    class Freedom(enum.Enum):
        FREE, RIGID, FLEXIBLE = 0, 1, 2

    def __init__(self, object_id, name, beam, position, freedom_ux=Freedom.FREE,
                 freedom_uy=Freedom.FREE, freedom_uz=Freedom.FREE, freedom_fix=Freedom.FREE,
                 freedom_fiy=Freedom.FREE, freedom_fiz=Freedom.FREE, stiffness_ux=0.0,
                 stiffness_uy=0.0, stiffness_uz=0.0, stiffness_fix=0.0, stiffness_fiy=0.0,
                 stiffness_fiz=0.0):
        stiffness = [float(stiffness_ux), float(stiffness_uy), float(stiffness_uz),
                     float(stiffness_fix), float(stiffness_fiy), float(stiffness_fiz)]
        _check_str("name", name)
        super().__init__(object_id=object_id, name=name)
        self._beam = beam
        self.position = position
        self._freedom = [freedom_ux, freedom_uy, freedom_uz, freedom_fix, freedom_fiy,
                         freedom_fiz]
        self._stiffness = stiffness

    def _serialize_properties(self):
        return {"beam": self._beam.object_id, "position": self.position.value,
                "freedom": [f.value for f in self._freedom], "stiffness": self._stiffness}


class HingeOnPlane(MelvarObject):
    class CDef(enum.Enum):
        ABSOLUTE, RELATIVE = 0, 1

    class Freedom(enum.Enum):
        FREE, RIGID, FLEXIBLE = 0, 1, 2

    class Origin(enum.Enum):
        FROM_START, FROM_END = 0, 1

    def __init__(self, object_id, name, edge, ux=None, stiffness_ux=None, uy=None,
                 stiffness_uy=None, uz=None, stiffness_uz=None, fix=None, stiffness_fix=None,
                 c_def=None, position_x1=None, position_x2=None, origin=None):
        _check_str("name", name)
        super().__init__(object_id=object_id, name=name)
        if isinstance(edge, tuple):
            n = len(edge[0].corner_nodes)
            if not 0 < edge[1] <= n:
                raise ValueError(f"edge must be between 1 and number of edges on plane ({n}).")
        if c_def == self.CDef.ABSOLUTE and (position_x1 is None or position_x2 is None):
            raise ValueError(f"position_x1 and position_x2 must be set if c_def = {c_def}")
        self._edge = edge
        self._ux, self._uy, self._uz, self._fix = ux, uy, uz, fix
        self._stiffness_ux, self._stiffness_uy = stiffness_ux, stiffness_uy
        self._stiffness_uz, self._stiffness_fix = stiffness_uz, stiffness_fix
        self._c_def, self._position_x1, self._position_x2 = c_def, position_x1, position_x2
        self._origin = origin

    def _serialize_properties(self):
        edge = self._edge
        out = {"edge": (edge[0].object_id, edge[1]) if isinstance(edge, tuple)
               else edge.object_id}
        for key, value, member in [
                ("ux", self._ux, True), ("stiffness_ux", self._stiffness_ux, False),
                ("uy", self._uy, True), ("stiffness_uy", self._stiffness_uy, False),
                ("uz", self._uz, True), ("stiffness_uz", self._stiffness_uz, False),
                ("fix", self._fix, True), ("stiffness_fix", self._stiffness_fix, False),
                ("c_def", self._c_def, True), ("position_x1", self._position_x1, False),
                ("position_x2", self._position_x2, False), ("origin", self._origin, True)]:
            if value is not None:
                out[key] = value.value if member else value
        return out


class Plane(MelvarObject):
    class FEMModel(enum.Enum):
        ISOTROPIC, ORTHOTROPIC = 0, 1

    class Type(enum.Enum):
        PLATE, WALL, SHELL = 0, 1, 2

    def __init__(self, object_id, name, thickness, material, *, plane_type=None, layer=None,
                 corner_nodes=None, internal_nodes=None, swap_orientation=None,
                 lcs_rotation=None, fem_model=None, orthotropy=None, center_node=None,
                 vertex_node=None, axis=None):
        thickness = float(thickness)
        _check_str("name", name)
        super().__init__(object_id, name)
        if orthotropy is None and fem_model == self.FEMModel.ORTHOTROPIC:
            raise ValueError(f"orthotropy must be defined when fem_model = {fem_model}")
        self._layer = layer
        self.material = material
        self.plane_type = plane_type
        self.thickness = thickness
        self._corner_nodes = corner_nodes if corner_nodes else []
        self._internal_nodes = internal_nodes if internal_nodes else []
        self._swap_orientation = swap_orientation
        self._lcs_rotation = lcs_rotation
        self._fem_model = fem_model
        self._orthotropy = orthotropy
        self._center_node = center_node
        self._vertex_node = vertex_node
        self._axis = axis

    @property
    def corner_nodes(self):
        return list(self._corner_nodes)

    def _serialize_properties(self):
        out = {"material": self.material, "thickness": self.thickness,
               "corner_nodes": [n.object_id for n in self._corner_nodes],
               "internal_nodes": [n.object_id for n in self._internal_nodes]}
        if self._layer is not None:
            out["layer"] = self._layer.object_id
        if self.plane_type is not None:
            out["plane_type"] = self.plane_type.value
        if self._swap_orientation is not None:
            out["swap_orientation"] = self._swap_orientation
        if self._lcs_rotation is not None:
            out["lcs_rotation"] = self._lcs_rotation
        if self._fem_model is not None:
            out["fem_model"] = self._fem_model.value
        for key, value in [("orthotropy", self._orthotropy), ("center_node", self._center_node),
                           ("vertex_node", self._vertex_node)]:
            if value is not None:
                out[key] = value.object_id
        if self._axis is not None:
            out["axis"] = list(self._axis)
        return out


class PointSupport(MelvarObject):
    class Constraint(enum.Enum):
        FIXED, HINGED, SLIDING, CUSTOM = 0, 1, 2, 3

    class Type(enum.Enum):
        STANDARD, PAD_FOUNDATION, COLUMN = 0, 1, 2

    class Freedom(enum.Enum):
        FREE, RIGID, FLEXIBLE = 0, 1, 2

    class CSys(enum.Enum):
        GLOBAL, LOCAL = 0, 1

    def __init__(self, object_id, name, node, spring_type, freedom, stiffness, c_sys,
                 default_size=0.2, angle=None):
        default_size = float(default_size)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._node = node
        self.spring_type = spring_type
        self.freedom = freedom
        self.stiffness = stiffness
        self.default_size = default_size
        self.c_sys = c_sys
        self._angle = angle

    @property
    def constraint(self):
        return self.Constraint.CUSTOM

    def _serialize_properties(self):
        out = {"node": self._node.object_id, "constraint": self.constraint.value,
               "spring_type": self.spring_type.value,
               "freedom": tuple(f.value for f in self.freedom), "stiffness": self.stiffness,
               "default_size": self.default_size, "c_sys": self.c_sys.value}
        if self._angle:
            out["angle"] = self._angle
        return out


AXES = ("x", "y", "z", "rx", "ry", "rz")


class LineSupport(MelvarObject):
    class Freedom(enum.Enum):
        FREE, RIGID, FLEXIBLE, RIGID_PRESS_ONLY, RIGID_TENSION_ONLY = 0, 1, 2, 3, 4
        FLEXIBLE_PRESS_ONLY, FLEXIBLE_TENSION_ONLY, NONLINEAR = 5, 6, 7

    class CSys(enum.Enum):
        GLOBAL, LOCAL = 0, 1

    @abc.abstractmethod
    def __init__(self, object_id, name, x=None, stiffness_x=None, function_x=None, y=None,
                 stiffness_y=None, function_y=None, z=None, stiffness_z=None, function_z=None,
                 rx=None, stiffness_rx=None, function_rx=None, ry=None, stiffness_ry=None,
                 function_ry=None, rz=None, stiffness_rz=None, function_rz=None, c_sys=None,
                 c_def=None, position_x1=None, position_x2=None, origin=None):
        _check_str("name", name)
        super().__init__(object_id, name)
        F = self.Freedom
        freedoms = (x, y, z, rx, ry, rz)
        stiffnesses = (stiffness_x, stiffness_y, stiffness_z, stiffness_rx, stiffness_ry,
                       stiffness_rz)
        functions = (function_x, function_y, function_z, function_rx, function_ry, function_rz)
        for axis, value in zip(AXES[3:], freedoms[3:]):
            if value is not None and value not in (F.FREE, F.RIGID, F.FLEXIBLE, F.NONLINEAR):
                raise ValueError(f"{axis} must be of type FREE | RIGID | FLEXIBLE | NONLINEAR")
        for axis, value, stiffness in zip(AXES, freedoms, stiffnesses):
            if value in (F.FLEXIBLE, F.FLEXIBLE_PRESS_ONLY, F.FLEXIBLE_TENSION_ONLY,
                         F.NONLINEAR) and stiffness is None:
                raise ValueError(f"stiffness_{axis} must be defined when {axis} = {value}")
        for axis, value, function in zip(AXES, freedoms, functions):
            if value == F.NONLINEAR and function is None:
                raise ValueError(f"function_{axis} must be defined when {axis} = {value}")
        self._x, self._y, self._z, self._rx, self._ry, self._rz = freedoms
        (self._stiffness_x, self._stiffness_y, self._stiffness_z, self._stiffness_rx,
         self._stiffness_ry, self._stiffness_rz) = stiffnesses
        (self._function_x, self._function_y, self._function_z, self._function_rx,
         self._function_ry, self._function_rz) = functions
        self.c_sys, self.c_def = c_sys, c_def
        self.position_x1, self.position_x2, self.origin = position_x1, position_x2, origin

    @property
    def freedom(self):
        rigid = self.Freedom.RIGID
        return tuple(f if f else rigid for f in (self._x, self._y, self._z, self._rx, self._ry,
                                                 self._rz))

    @property
    def stiffness(self):
        return (self._stiffness_x, self._stiffness_y, self._stiffness_z, self._stiffness_rx,
                self._stiffness_ry, self._stiffness_rz)


class LineSupportLine(LineSupport):
    def __init__(self, object_id, name, beam, x=None, stiffness_x=None, function_x=None, y=None,
                 stiffness_y=None, function_y=None, z=None, stiffness_z=None, function_z=None,
                 rx=None, stiffness_rx=None, function_rx=None, ry=None, stiffness_ry=None,
                 function_ry=None, rz=None, stiffness_rz=None, function_rz=None, c_sys=None,
                 extent=None, c_def=None, position_x1=None, position_x2=None, origin=None):
        _check_str("name", name)
        super().__init__(object_id, name, x, stiffness_x, function_x, y, stiffness_y,
                         function_y, z, stiffness_z, function_z, rx, stiffness_rx, function_rx,
                         ry, stiffness_ry, function_ry, rz, stiffness_rz, function_rz, c_sys,
                         c_def, position_x1, position_x2, origin)
        self._beam = beam
        self.extent = extent

    def _serialize_properties(self):
        out = {"beam": self._beam.object_id, "freedom": [f.value for f in self.freedom]}
        stiffness = self.stiffness
        if any(s is not None for s in stiffness):
            out["stiffness"] = stiffness
        for axis in AXES:
            function = getattr(self, f"_function_{axis}")
            if function is not None:
                out[f"function_{axis}"] = function.object_id
        for key, value, member in [("c_sys", self.c_sys, True), ("extent", self.extent, True),
                                   ("c_def", self.c_def, True),
                                   ("position_x1", self.position_x1, False),
                                   ("position_x2", self.position_x2, False),
                                   ("origin", self.origin, True)]:
            if value is not None:
                out[key] = value.value if member else value
        return out


class LoadGroup(MelvarObject):
    class LoadOption(enum.Enum):
        PERMANENT, VARIABLE, ACCIDENTAL, SEISMIC = range(4)

    class RelationOption(enum.Enum):
        STANDARD, EXCLUSIVE, TOGETHER = range(3)

    class LoadTypeOption(enum.Enum):
        CAT_A, CAT_B = range(2)

    def __init__(self, object_id, name, load_option, relation=None, load_type=None):
        _check_str("name", name)
        super().__init__(object_id, name)
        self.load_option = load_option
        if load_option == LoadGroup.LoadOption.PERMANENT:
            self._relation = self._load_type = None
        elif load_option == LoadGroup.LoadOption.VARIABLE:
            if not isinstance(relation, LoadGroup.RelationOption):
                raise ValueError(f"Relation type '{relation}' is not a valid option'")
            self._relation = relation
            if not isinstance(load_type, LoadGroup.LoadTypeOption):
                raise ValueError(f"Load type '{load_type}' is not a valid option'")
            self._load_type = load_type
        else:
            raise ValueError(f"Load option '{load_option}' is currently not implemented")

    def _serialize_properties(self):
        return {"relation": None if self._relation is None else self._relation.value,
                "load_option": self.load_option.value,
                "load_type": None if self._load_type is None else self._load_type.value}


class LoadCase(MelvarObject):
    class ActionType(enum.Enum):
        PERMANENT, VARIABLE = range(2)

    class PermanentLoadType(enum.Enum):
        SELF_WEIGHT, STANDARD, PRIMARY_EFFECT = range(3)

    class VariableLoadType(enum.Enum):
        STATIC, PRIMARY_EFFECT = range(2)

    class Specification(enum.Enum):
        STANDARD, TEMPERATURE, STATIC_WIND, EARTHQUAKE, SNOW = range(100, 105)

    class Duration(enum.Enum):
        LONG, MEDIUM, SHORT, INSTANTANEOUS = range(4)

    @abc.abstractmethod
    def __init__(self, object_id, name, description, action_type, load_group):
        _check_str("name", name)
        _check_str("description", description)
        super().__init__(object_id, name)
        self.description = description
        self.action_type = action_type
        self._load_group = load_group

    @property
    def load_group(self):
        return self._load_group


class VariableLoadCase(LoadCase):
    def __init__(self, object_id, name, description, load_group, load_type, specification=None,
                 duration=None, primary_effect=None, master=None):
        _check_str("name", name)
        _check_str("description", description)
        _check_str("master", master)
        super().__init__(object_id, name, description, LoadCase.ActionType.VARIABLE, load_group)
        self._load_type = load_type
        self._master = master
        self._primary_effect = None
        self._duration = None
        if load_type == LoadCase.VariableLoadType.PRIMARY_EFFECT:
            if primary_effect is None:
                raise ValueError("Primary effect must be a valid load case'")
            self._primary_effect = primary_effect
            self._specification = LoadCase.Specification.STANDARD
        else:
            if specification is None:
                raise ValueError(f"Specification '{None}' is not a valid option'")
            self._specification = specification
        if specification == LoadCase.Specification.STANDARD:
            if duration is None:
                raise ValueError(f"Duration '{None}' is not a valid option'")
            self._duration = duration

    def _serialize_properties(self):
        out = {"action_type": self.action_type.value, "description": self.description,
               "load_group": self._load_group.object_id, "load_type": self._load_type.value}
        if self._specification is not None:
            out["specification"] = self._specification.value
        if self._duration is not None:
            out["duration"] = self._duration.value
        if self._master is not None:
            out["master"] = self._master
        if self._primary_effect is not None:
            out["primary_effect"] = self._primary_effect.object_id
        return out


class LoadCombination(MelvarObject):
    class Type(enum.Enum):
        ENVELOPE_ULTIMATE, ENVELOPE_SERVICEABILITY = range(2)

    def __init__(self, object_id, name, combination_type, load_cases, *, description=None):
        _check_str("name", name)
        _check_str("description", description)
        super().__init__(object_id, name)
        self.combination_type = combination_type
        self._load_cases = load_cases
        self._description = description

    def _serialize_properties(self):
        out = {"combination_type": self.combination_type.value,
               "load_cases": [(case.object_id, f) for case, f in self._load_cases.items()]}
        if self._description is not None:
            out["description"] = self._description
        return out


class FreeLoad(MelvarObject):
    class Direction(enum.Enum):
        X, Y, Z = range(3)

    class Select(enum.Enum):
        AUTO, SELECT = range(2)

    class Type(enum.Enum):
        FORCE = 0

    class Validity(enum.Enum):
        ALL, NEG_Z = range(2)

    class CSys(enum.Enum):
        GLOBAL, MEMBER_LCS, LOAD_LCS = range(3)

    class Location(enum.Enum):
        LENGTH, PROJECTION = range(2)

    @abc.abstractmethod
    def __init__(self, object_id, name, load_case, direction, select, validity=None,
                 load_type=None, c_sys=None):
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case = load_case
        self.direction = direction
        self._validity = validity
        self._load_type = load_type
        self._select = select
        self._c_sys = c_sys

    def _optional_keys(self, out):
        for key, value in (("load_type", self._load_type), ("validity", self._validity),
                           ("c_sys", self._c_sys)):
            if value is not None:
                out[key] = value.value
        return out


class FreeLineLoad(FreeLoad):
    class Distribution(enum.Enum):
        UNIFORM, TRAPEZOIDAL = range(2)

    def __init__(self, object_id, name, load_case, point_1, point_2, direction, magnitude_1,
                 magnitude_2, distribution=Distribution.TRAPEZOIDAL,
                 validity=FreeLoad.Validity(0), load_type=FreeLoad.Type(0),
                 select=FreeLoad.Select(0), system=FreeLoad.CSys(0),
                 location=FreeLoad.Location(0)):
        magnitude_1, magnitude_2 = float(magnitude_1), float(magnitude_2)
        _check_str("name", name)
        super().__init__(object_id, name, load_case, direction, select, validity, load_type,
                         system)
        self.point_1 = point_1
        self.point_2 = point_2
        self.magnitude_1 = magnitude_1
        self.magnitude_2 = magnitude_2
        self._distribution = distribution
        self._location = location

    def _serialize_properties(self):
        return self._optional_keys({
            "point_1": self.point_1, "point_2": self.point_2,
            "load_case": self._load_case.object_id, "direction": self.direction.value,
            "distribution": self._distribution.value, "magnitude_1": self.magnitude_1,
            "magnitude_2": self.magnitude_2, "select": self._select.value,
            "location": self._location.value})


class FreePointLoad(FreeLoad):
    def __init__(self, object_id, name, load_case, direction, magnitude, position,
                 load_type=FreeLoad.Type(0), validity=FreeLoad.Validity(0),
                 select=FreeLoad.Select(0), system=FreeLoad.CSys(0)):
        magnitude = float(magnitude)
        _check_str("name", name)
        super().__init__(object_id, name, load_case, direction, select, validity, load_type,
                         system)
        self.magnitude = magnitude
        self.position = position

    def _serialize_properties(self):
        return self._optional_keys({
            "load_case": self._load_case.object_id, "direction": self.direction.value,
            "select": self._select.value, "magnitude": self.magnitude,
            "position": self.position})


class FreeSurfaceLoad(FreeLoad):
    class Distribution(enum.Enum):
        UNIFORM, DIR_X, DIR_Y, POINTS = range(4)

    def __init__(self, object_id, name, load_case, direction, q1, q2=None, q3=None, points=None,
                 distribution=None, load_type=None, validity=None, system=None, location=None,
                 selection=None):
        q1 = float(q1)
        _check_str("name", name)
        if len(points or []) < 3:
            raise ValueError("Polygon must have at least 3 points")
        select = FreeLoad.Select.SELECT if selection else FreeLoad.Select.AUTO
        super().__init__(object_id, name, load_case, direction, select, validity, load_type,
                         system)
        self.q1 = q1
        self._q2, self._q3, self._points = q2, q3, points
        self._distribution, self._location, self._selection = distribution, location, selection
        kinds = FreeSurfaceLoad.Distribution
        in_force = kinds.POINTS if distribution is None else distribution
        if q2 is None and in_force in (kinds.DIR_X, kinds.DIR_Y, kinds.POINTS):
            raise ValueError(f"q2 should be defined with distribution = {distribution}.")
        if q3 is None and in_force == kinds.POINTS:
            raise ValueError(f"q3 should be defined with distribution = {distribution}.")

    def _serialize_properties(self):
        out = {"load_case": self._load_case.object_id, "direction": self.direction.value,
               "q1": self.q1, "points": self._points}
        if self._q2 is not None:
            out["q2"] = self._q2
        if self._q3 is not None:
            out["q3"] = self._q3
        if self._load_type is not None:
            out["load_type"] = self._load_type.value
        if self._distribution is not None:
            out["distribution"] = self._distribution.value
        if self._validity is not None:
            out["validity"] = self._validity.value
        if self._selection:
            out["selection"] = [plane.object_id for plane in self._selection]
        if self._c_sys is not None:
            out["c_sys"] = self._c_sys.value
        if self._location is not None:
            out["location"] = self._location.value
        return out


def _members(*names):
    return enum.Enum("_", names, start=0)


def _edge_check(edge, skip_without_corners=False):
    if isinstance(edge, tuple):
        n = len(edge[0].corner_nodes)
        if skip_without_corners and n == 0:
            return
        if not 0 < edge[1] <= n:
            raise ValueError(f"edge must be between 1 and number of edges on plane ({n}).")


def _edge_wire(edge):
    return (edge[0].object_id, edge[1]) if isinstance(edge, tuple) else edge.object_id


def _optional(out, *entries):
    for key, value, member in entries:
        if value is not None:
            out[key] = value.value if member else value
    return out


class LineLoad(MelvarObject):
    CSys, CDef = _members("GLOBAL", "LOCAL"), _members("ABSOLUTE", "RELATIVE")
    Direction, Distribution = _members("X", "Y", "Z"), _members("UNIFORM", "TRAPEZOIDAL")
    Origin, Type = _members("FROM_START", "FROM_END"), _members("FORCE", "SELF_WEIGHT")

    def __init__(self, object_id, name, load_case, beam, load_type, distribution, load_start,
                 load_end, direction, c_sys, position_start, position_end, c_def, origin, ey, ez):
        load_start, load_end = float(load_start), float(load_end)
        position_start, position_end, ey, ez = (float(position_start), float(position_end),
                                                float(ey), float(ez))
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case, self._beam = load_case, beam
        self.load_type, self.distribution = load_type, distribution
        self.load_start, self.load_end = load_start, load_end
        self.direction, self.c_sys = direction, c_sys
        self.position_start, self.position_end = position_start, position_end
        self.c_def, self.origin, self.ey, self.ez = c_def, origin, ey, ez

    def _serialize_properties(self):
        return {"beam": self._beam.object_id, "load_type": self.load_type.value,
                "load_case": self._load_case.object_id, "direction": self.direction.value,
                "distribution": self.distribution.value, "load_start": self.load_start,
                "load_end": self.load_end, "c_sys": self.c_sys.value,
                "position_start": self.position_start, "position_end": self.position_end,
                "c_def": self.c_def.value, "origin": self.origin.value, "ey": self.ey,
                "ez": self.ez}


class _LineMoment(MelvarObject):
    CDef, Direction = _members("ABSOLUTE", "RELATIVE"), _members("X", "Y", "Z")
    Origin = _members("FROM_START", "FROM_END")

    def _store(self, load_case, m1, m2, direction, c_def, position_x1, position_x2, origin):
        self._load_case, self.m1, self.m2 = load_case, m1, m2
        self._direction, self._c_def = direction, c_def
        self._position_x1, self._position_x2, self._origin = position_x1, position_x2, origin

    def _options(self, out):
        return _optional(out, ("m2", self.m2, False), ("direction", self._direction, True),
                         ("c_def", self._c_def, True), ("position_x1", self._position_x1, False),
                         ("position_x2", self._position_x2, False),
                         ("origin", self._origin, True))


class LineMomentOnBeam(_LineMoment):
    def __init__(self, object_id, name, beam, load_case, m1, m2=None, direction=None, c_def=None,
                 position_x1=None, position_x2=None, origin=None):
        m1 = float(m1)
        _check_str("name", name)
        super().__init__(object_id, name)
        if c_def == LineMomentOnBeam.CDef.ABSOLUTE and (position_x1 is None
                                                        or position_x2 is None):
            raise ValueError(f"position_x1 and position_x2 must be set if c_def = {c_def}")
        self._beam = beam
        self._store(load_case, m1, m2, direction, c_def, position_x1, position_x2, origin)

    def _serialize_properties(self):
        return self._options({"beam": self._beam.object_id,
                              "load_case": self._load_case.object_id, "m1": self.m1})


class LineMomentOnPlane(_LineMoment):
    def __init__(self, object_id, name, edge, load_case, m1, m2=None, direction=None, c_def=None,
                 position_x1=None, position_x2=None, origin=None):
        m1 = float(m1)
        _check_str("name", name)
        super().__init__(object_id, name)
        _edge_check(edge)
        if c_def == LineMomentOnPlane.CDef.ABSOLUTE and (position_x1 is None
                                                         or position_x2 is None):
            raise ValueError(f"position_x1 and position_x2 must be set if c_def = {c_def}")
        self._edge = edge
        self._store(load_case, m1, m2, direction, c_def, position_x1, position_x2, origin)

    def _serialize_properties(self):
        return self._options({"edge": _edge_wire(self._edge),
                              "load_case": self._load_case.object_id, "m1": self.m1})


class LineForceSurface(MelvarObject):
    CSys, Direction = _members("GLOBAL", "LOCAL"), _members("X", "Y", "Z")
    Distribution, Location = _members("UNIFORM", "TRAPEZOIDAL"), _members("LENGTH", "PROJECTION")
    CDef, Origin = _members("ABSOLUTE", "RELATIVE"), _members("FROM_START", "FROM_END")

    def __init__(self, object_id, name, edge, load_case, p1, p2=None, direction=None,
                 location=None, c_sys=None, c_def=None, position_x1=None, position_x2=None,
                 origin=None):
        p1 = float(p1)
        _check_str("name", name)
        super().__init__(object_id, name)
        _edge_check(edge, True)
        if c_def == LineForceSurface.CDef.ABSOLUTE and (position_x1 is None
                                                        or position_x2 is None):
            raise ValueError(f"position_x1 and position_x2 must be set if c_def = {c_def}")
        if c_sys == LineForceSurface.CSys.LOCAL and location != LineForceSurface.Location.LENGTH:
            raise ValueError(f"location must be {LineForceSurface.Location.LENGTH} with "
                             f"c_sys = {c_sys}.")
        self._edge, self._load_case, self.direction, self.p1, self.p2 = (edge, load_case,
                                                                         direction, p1, p2)
        self._c_sys, self._location, self._c_def = c_sys, location, c_def
        self._position_x1, self._position_x2, self._origin = position_x1, position_x2, origin

    def _serialize_properties(self):
        return _optional(
            {"edge": _edge_wire(self._edge), "load_case": self._load_case.object_id,
             "p1": self.p1}, ("p2", self.p2, False), ("direction", self.direction, True),
            ("c_sys", self._c_sys, True), ("location", self._location, True),
            ("c_def", self._c_def, True), ("position_x1", self._position_x1, False),
            ("position_x2", self._position_x2, False), ("origin", self._origin, True))


class PointLoadNode(MelvarObject):
    CSys, Direction = _members("GLOBAL", "LOCAL"), _members("X", "Y", "Z")

    def __init__(self, object_id, name, node, load_case, load, direction=None, c_sys=None,
                 angle=None):
        load = float(load)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._node, self._load_case, self.load = node, load_case, load
        self.direction, self.c_sys, self.angle = direction, c_sys, angle

    def _serialize_properties(self):
        return _optional({"node": self._node.object_id, "load_case": self._load_case.object_id,
                          "load": self.load}, ("direction", self.direction, True),
                         ("c_sys", self.c_sys, True), ("angle", self.angle, False))


class PointLoad(MelvarObject):
    CSys, CDef = _members("GLOBAL", "LOCAL"), _members("ABSOLUTE", "RELATIVE")
    Direction, Distribution = _members("X", "Y", "Z"), _members("UNIFORM", "TRAPEZOIDAL")
    Origin, Type = _members("FROM_START", "FROM_END"), _members("FORCE")

    def __init__(self, object_id, name, load_case, beam, direction, load_type, load_value,
                 c_sys=None, c_def=None, position_x=None, origin=None, repeat=None, ey=None,
                 ez=None, *, angle=None):
        load_value = float(load_value)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case, self._beam = load_case, beam
        self.direction, self.load_type, self.load_value = direction, load_type, load_value
        self.c_sys, self.c_def, self.position_x, self.origin = c_sys, c_def, position_x, origin
        self.repeat, self.ey, self.ez, self.angle = repeat, ey, ez, angle

    def _serialize_properties(self):
        return _optional(
            {"beam": self._beam.object_id, "load_case": self._load_case.object_id,
             "direction": self.direction.value, "load_type": self.load_type.value,
             "load_value": self.load_value}, ("c_sys", self.c_sys, True),
            ("c_def", self.c_def, True), ("position_x", self.position_x, False),
            ("origin", self.origin, True), ("repeat", self.repeat, False),
            ("ey", self.ey, False), ("ez", self.ez, False), ("angle", self.angle, False))


class PointMomentNode(MelvarObject):
    CSys, Direction = _members("GLOBAL", "LOCAL"), _members("X", "Y", "Z")

    def __init__(self, object_id, name, node, load_case, load, direction, c_sys):
        load = float(load)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._node, self._load_case, self.load = node, load_case, load
        self.direction, self.c_sys = direction, c_sys

    def _serialize_properties(self):
        return {"node": self._node.object_id, "load_case": self._load_case.object_id,
                "load": self.load, "direction": self.direction.value, "c_sys": self.c_sys.value}


class SurfaceLoad(MelvarObject):
    Direction, Type = _members("X", "Y", "Z"), _members("FORCE", "SELF_WEIGHT")
    CSys, Location = _members("GLOBAL", "LOCAL"), _members("LENGTH", "PROJECTION")

    def __init__(self, object_id, name, load_case, plane, direction, load_type, load_value, c_sys,
                 location):
        load_value = float(load_value)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case, self._plane = load_case, plane
        self.direction, self.load_type, self.load_value = direction, load_type, load_value
        self.c_sys, self.location = c_sys, location

    def _serialize_properties(self):
        return {"plane": self._plane.object_id, "load_case": self._load_case.object_id,
                "direction": self.direction.value, "load_type": self.load_type.value,
                "load_value": self.load_value, "c_sys": self.c_sys.value,
                "location": self.location.value}


class ThermalLoad(MelvarObject):
    Distribution, CDef = _members("CONSTANT", "LINEAR"), _members("ABSOLUTE", "RELATIVE")
    Origin = _members("FROM_START", "FROM_END")

    def __init__(self, object_id, name, load_case, beam, distribution, delta, left_delta,
                 right_delta, top_delta, bottom_delta, position_start, position_end, c_def,
                 origin):
        delta, left_delta, right_delta = float(delta), float(left_delta), float(right_delta)
        top_delta, bottom_delta = float(top_delta), float(bottom_delta)
        position_start, position_end = float(position_start), float(position_end)
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case, self._beam, self.distribution = load_case, beam, distribution
        self.delta, self.left_delta, self.right_delta = delta, left_delta, right_delta
        self.top_delta, self.bottom_delta, self.c_def = top_delta, bottom_delta, c_def
        self.position_start, self.position_end = position_start, position_end
        self.origin = origin

    def _serialize_properties(self):
        return {"beam": self._beam.object_id, "load_case": self._load_case.object_id,
                "distribution": self.distribution.value, "delta": self.delta,
                "left_delta": self.left_delta, "right_delta": self.right_delta,
                "top_delta": self.top_delta, "bottom_delta": self.bottom_delta,
                "c_def": self.c_def.value, "position_start": self.position_start,
                "position_end": self.position_end, "origin": self.origin.value}


class ThermalSurfaceLoad(MelvarObject):
    Distribution = _members("CONSTANT", "LINEAR")

    def __init__(self, object_id, name, load_case, plane, delta=None, top_delta=None,
                 bottom_delta=None):
        _check_str("name", name)
        super().__init__(object_id, name)
        self._load_case, self._plane = load_case, plane
        self.delta, self.top_delta, self.bottom_delta = delta, top_delta, bottom_delta
        if delta is None and (top_delta is None or bottom_delta is None):
            raise ValueError("top_delta and bottom_delta must be defined if delta = None")
        self._distribution = (ThermalSurfaceLoad.Distribution.CONSTANT if delta is not None
                              else ThermalSurfaceLoad.Distribution.LINEAR)

    def _serialize_properties(self):
        return {"plane": self._plane.object_id, "load_case": self._load_case.object_id,
                "delta": self.delta, "top_delta": self.top_delta,
                "bottom_delta": self.bottom_delta}


class ResultClass(MelvarObject):
    def __init__(self, object_id, name, combinations, nonlinear_combinations):
        _check_str("name", name)
        super().__init__(object_id, name)
        if not combinations and not nonlinear_combinations:
            raise ValueError("A result class should at least consist of 'combinations' or "
                             "'nonlinear_combinations'.")
        if len(combinations) != len(set(combinations)):
            raise ValueError("A result class can only consist of a unique set of load "
                             "combinations.")
        if len(nonlinear_combinations) != len(set(nonlinear_combinations)):
            raise ValueError("A result class can only consist of a unique set of nonlinear load "
                             "combinations.")
        self._combinations = combinations
        self._nonlinear_combinations = nonlinear_combinations

    def _serialize_properties(self):
        out = {}
        if self._combinations:
            out["combinations"] = [c.object_id for c in self._combinations]
        if self._nonlinear_combinations:
            out["nonlinear_combinations"] = [c.object_id for c in self._nonlinear_combinations]
        return out


class ProjectData(MelvarObject):
    def __init__(self, *, name=None, part=None, description=None, author=None, date=None):
        for key, value in (("name", name), ("part", part), ("description", description),
                           ("author", author), ("date", date)):
            _check_str(key, value)
        super().__init__(1, "")
        self.name_, self.part, self.description, self.author, self.date = (name, part,
                                                                           description, author,
                                                                           date)

    def _serialize_properties(self):
        return _optional({}, ("name_", self.name_, False), ("part", self.part, False),
                         ("description", self.description, False),
                         ("author", self.author, False), ("date", self.date, False))


class MeshSetup(MelvarObject):
    def __init__(self, *, average_1d=1.0, average_2d=1.0, division_2d_1d=50):
        average_1d, average_2d = float(average_1d), float(average_2d)
        super().__init__(1, "")
        self.average_1d, self.average_2d, self.division_2d_1d = (average_1d, average_2d,
                                                                 division_2d_1d)

    def _serialize_properties(self):
        return {"division_2d_1d": self.division_2d_1d, "average_2d": self.average_2d,
                "average_1d": self.average_1d}


class SolverSetup(MelvarObject):
    def __init__(self, *, neglect_shear_force_deformation=None, bending_theory=None,
                 solver_type=None, number_of_sections=None, reinforcement_coefficient=None):
        _check_str("bending_theory", bending_theory)
        _check_str("solver_type", solver_type)
        super().__init__(1, "")
        if bending_theory and bending_theory not in ("mindlin", "kirchhoff"):
            raise ValueError("'bending_theory' should be one of 'mindlin' | 'kirchhoff'")
        if solver_type and solver_type not in ("direct", "iterative"):
            raise ValueError("'solver_type' should be one of 'direct' | 'iterative'")
        self.neglect_shear_force_deformation = neglect_shear_force_deformation
        self.bending_theory, self.solver_type = bending_theory, solver_type
        self.number_of_sections = number_of_sections
        self.reinforcement_coefficient = reinforcement_coefficient

    def _serialize_properties(self):
        return _optional(
            {}, ("neglect_shear_force_deformation", self.neglect_shear_force_deformation, False),
            ("bending_theory", self.bending_theory, False),
            ("solver_type", self.solver_type, False),
            ("number_of_sections", self.number_of_sections, False),
            ("reinforcement_coefficient", self.reinforcement_coefficient, False))


# --- The model ---------------------------------------------------------------------------------


def build(ns, count):
    """Constructs `count` objects of a structural model from the classes of `ns`."""
    material = ns.Material(1, "C30/37")
    section = ns.RectangularCrossSection(1, "r", material, 0.3, 0.5)
    objects = {name: [] for name in ("Node", "Beam", "Plane", "PointSupport",
                                     "LineSupportLine", "HingeOnBeam", "HingeOnPlane",
                                     "LoadGroup", "VariableLoadCase", "LoadCombination",
                                     "FreeLineLoad", "FreePointLoad", *EDGE_AND_SURFACE)}
    objects["Settings"] = [make() for make in settings_makers(ns)]
    per_round = 15 + len(EDGE_AND_SURFACE)
    nodes = objects["Node"]
    point_f = (ns.PointSupport.Freedom.RIGID,) * 3 + (ns.PointSupport.Freedom.FREE,) * 3
    line_f = ns.LineSupport.Freedom
    for i in range(count // per_round):
        a = ns.Node(4 * i + 1, None, i, 0, 0)
        b = ns.Node(4 * i + 2, None, i, 1, 0)
        c = ns.Node(4 * i + 3, None, i, 1, 3.0)
        d = ns.Node(4 * i + 4, None, i, 0, 3)
        nodes += (a, b, c, d)
        beam = ns.Beam(i + 1, None, a, b, section, 0.1)
        objects["Beam"].append(beam)
        plane = ns.Plane(i + 1, None, 0.2, material, corner_nodes=[a, b, c, d],
                         plane_type=ns.Plane.Type.WALL)
        objects["Plane"].append(plane)
        objects["PointSupport"].append(ns.PointSupport(
            i + 1, None, a, ns.PointSupport.Type.STANDARD, point_f, (0.0,) * 6,
            ns.PointSupport.CSys.GLOBAL))
        objects["LineSupportLine"].append(ns.LineSupportLine(
            i + 1, None, beam, line_f.RIGID, None, None, line_f.FLEXIBLE, 1e6, None,
            c_sys=ns.LineSupport.CSys.LOCAL))
        objects["HingeOnBeam"].append(ns.HingeOnBeam(
            i + 1, None, beam, ns.HingeOnBeam.Position.END, stiffness_fiy=1e4))
        objects["HingeOnPlane"].append(ns.HingeOnPlane(
            i + 1, None, (plane, 2), ns.HingeOnPlane.Freedom.RIGID))
        loads(ns, objects, i + 1)
        makers = load_makers(ns, a, beam, plane, objects["VariableLoadCase"][-1],
                             objects["LoadCombination"][-1])
        for name in EDGE_AND_SURFACE:
            objects[name].append(makers[name](i + 1))
    return objects


EDGE_AND_SURFACE = ("ResultClass", "FreeSurfaceLoad", "LineLoad", "LineMomentOnBeam",
                    "LineMomentOnPlane", "LineForceSurface", "PointLoadNode", "PointLoad",
                    "PointMomentNode", "SurfaceLoad", "ThermalLoad", "ThermalSurfaceLoad")
TRIANGLE = [(0, 0), (1, 0), (1, 1)]


def load_makers(ns, node, beam, plane, case, combination):
    """Makers of the result class and the free surface, line, point, surface and thermal loads
    of one round, on its node, beam and plane."""
    ll, lmp, lfs, pl, sl, tl = (ns.LineLoad, ns.LineMomentOnPlane, ns.LineForceSurface,
                                ns.PointLoad, ns.SurfaceLoad, ns.ThermalLoad)
    return {
        "ResultClass": lambda i: ns.ResultClass(i, None, [combination], []),
        "FreeSurfaceLoad": lambda i: ns.FreeSurfaceLoad(
            i, None, case, ns.FreeLoad.Direction.Z, -500, points=TRIANGLE,
            distribution=ns.FreeSurfaceLoad.Distribution.UNIFORM, selection=[plane]),
        "LineLoad": lambda i: ll(i, None, case, beam, ll.Type.FORCE, ll.Distribution.UNIFORM,
                                 -1e3, -1e3, ll.Direction.Z, ll.CSys.GLOBAL, 0, 1,
                                 ll.CDef.RELATIVE, ll.Origin.FROM_START, 0, 0),
        "LineMomentOnBeam": lambda i: ns.LineMomentOnBeam(
            i, None, beam, case, 2e3, None, ns.LineMomentOnBeam.Direction.X),
        "LineMomentOnPlane": lambda i: lmp(i, None, (plane, 1), case, 1e3, 2e3,
                                           lmp.Direction.Y, lmp.CDef.ABSOLUTE, 0, 1),
        "LineForceSurface": lambda i: lfs(i, None, (plane, 3), case, -5e3, None, lfs.Direction.Z,
                                          lfs.Location.LENGTH, lfs.CSys.LOCAL),
        "PointLoadNode": lambda i: ns.PointLoadNode(i, None, node, case, -1e4,
                                                    ns.PointLoadNode.Direction.Z),
        "PointLoad": lambda i: pl(i, None, case, beam, pl.Direction.Z, pl.Type.FORCE, -2e3,
                                  None, pl.CDef.RELATIVE, 0.5, angle=(0, 0, 90)),
        "PointMomentNode": lambda i: ns.PointMomentNode(i, None, node, case, 5e2,
                                                        ns.PointMomentNode.Direction.Y,
                                                        ns.PointMomentNode.CSys.GLOBAL),
        "SurfaceLoad": lambda i: sl(i, None, case, plane, sl.Direction.Z, sl.Type.FORCE, -2e3,
                                    sl.CSys.GLOBAL, sl.Location.LENGTH),
        "ThermalLoad": lambda i: tl(i, None, case, beam, tl.Distribution.LINEAR, 0, 5, 5, 10,
                                    -10, 0, 1, tl.CDef.RELATIVE, tl.Origin.FROM_START),
        "ThermalSurfaceLoad": lambda i: ns.ThermalSurfaceLoad(i, None, case, plane, None, 10, -5),
    }


def settings_makers(ns):
    return (lambda: ns.ProjectData(name="bench", author="kit"),
            lambda: ns.MeshSetup(average_2d=0.5),
            lambda: ns.SolverSetup(bending_theory="mindlin", solver_type="direct"))


def loads(ns, objects, i):
    """One round's load group, load case, combination and free loads."""
    group = ns.LoadGroup(i, None, ns.LoadGroup.LoadOption.VARIABLE,
                         ns.LoadGroup.RelationOption.STANDARD, ns.LoadGroup.LoadTypeOption.CAT_B)
    case = ns.VariableLoadCase(i, None, "live", group, ns.LoadCase.VariableLoadType.STATIC,
                               ns.LoadCase.Specification.STANDARD, ns.LoadCase.Duration.LONG)
    combination = ns.LoadCombination(i, None, ns.LoadCombination.Type.ENVELOPE_ULTIMATE,
                                     {case: 1.5})
    line = ns.FreeLineLoad(i, None, case, (0, 0), (1, 0), ns.FreeLoad.Direction.Z, -1e3, -2e3)
    point = ns.FreePointLoad(i, None, case, ns.FreeLoad.Direction.Z, -5e3, (0.5, 0.5))
    for name, obj in (("LoadGroup", group), ("VariableLoadCase", case),
                      ("LoadCombination", combination), ("FreeLineLoad", line),
                      ("FreePointLoad", point)):
        objects[name].append(obj)


def serialize(objects):
    for group in objects.values():
        for obj in group:
            obj._serialize()


class Reference:
    """The reference classes under the kit's names."""

    Material = Material
    RectangularCrossSection = RectangularCrossSection
    Node, Beam, Plane = Node, Beam, Plane
    PointSupport, LineSupport, LineSupportLine = PointSupport, LineSupport, LineSupportLine
    HingeOnBeam, HingeOnPlane = HingeOnBeam, HingeOnPlane
    LoadGroup, LoadCase, VariableLoadCase = LoadGroup, LoadCase, VariableLoadCase
    LoadCombination, FreeLoad, FreeLineLoad, FreePointLoad = (LoadCombination, FreeLoad,
                                                              FreeLineLoad, FreePointLoad)
    ResultClass, FreeSurfaceLoad, LineLoad = ResultClass, FreeSurfaceLoad, LineLoad
    LineMomentOnBeam, LineMomentOnPlane = LineMomentOnBeam, LineMomentOnPlane
    LineForceSurface, PointLoadNode, PointLoad = LineForceSurface, PointLoadNode, PointLoad
    PointMomentNode, SurfaceLoad, ThermalLoad = PointMomentNode, SurfaceLoad, ThermalLoad
    ThermalSurfaceLoad, ProjectData, MeshSetup = ThermalSurfaceLoad, ProjectData, MeshSetup
    SolverSetup = SolverSetup


def _materials(wire):
    """The wire form with every Material replaced by its own form, as the model writer does."""
    if isinstance(wire, dict):
        return {k: _materials(v) for k, v in wire.items()}
    if isinstance(wire, (list, tuple)):
        return type(wire)(_materials(v) for v in wire)
    if isinstance(wire, (mo.Material, Material)):
        return {"id": wire.object_id, "name": wire.name}
    return wire


def compare(title, kit_run, reference_run, repeat, goal):
    """Times both sides, their runs alternating so that a change of the machine's load or memory
    state between runs falls on both, and prints the best times and the speed-up."""
    t_kit, t_ref = in_turns(kit_run, reference_run, repeat)
    print(f"{title:58s} kit {t_kit * 1e3:9.1f} ms   reference {t_ref * 1e3:9.1f} ms   "
          f"speed-up {t_ref / t_kit:5.2f}x (goal: at least {goal:.1f}x)")
    return t_ref / t_kit


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objects", type=int, default=100_000)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()
    kit, ref = build(mo, args.objects), build(Reference, args.objects)
    for name in kit:
        assert [_materials(o._serialize()) for o in kit[name][:50]] == [
            _materials(o._serialize()) for o in ref[name][:50]], name
    total = sum(len(group) for group in kit.values())
    print(f"{total} objects of a melvar model (best of {args.repeat})")
    n = args.objects
    for name in kit:
        compare(f"construction: {name}", without_gc(lambda: build_only(mo, n, name)),
                without_gc(lambda: build_only(Reference, n, name)), args.repeat, 1.3)
    for name in kit:
        compare(f"_serialize(): {name}", without_gc(lambda: [o._serialize() for o in kit[name]]),
                without_gc(lambda: [o._serialize() for o in ref[name]]), args.repeat, 5.0)
    compare("construction, all", without_gc(lambda: build(mo, n)),
            without_gc(lambda: build(Reference, n)), args.repeat, 1.3)
    compare("_serialize(), all", without_gc(lambda: serialize(kit)),
            without_gc(lambda: serialize(ref)), args.repeat, 5.0)
    compare("both, all", without_gc(lambda: serialize(build(mo, n))),
            without_gc(lambda: serialize(build(Reference, n))), args.repeat, 2.5)


def build_only(ns, count, name):
    """Constructs the objects of one class with the arguments `build` gives them."""
    made = build(ns, 27)  # the referenced objects, made once per run
    material, node, beam, plane = (made["Plane"][0].material, made["Node"][0], made["Beam"][0],
                                   made["Plane"][0])
    section = beam._cross_section
    rounds = count // 27
    corners = made["Plane"][0].corner_nodes
    point_f = (ns.PointSupport.Freedom.RIGID,) * 3 + (ns.PointSupport.Freedom.FREE,) * 3
    line_f = ns.LineSupport.Freedom
    makers = {
        "Node": lambda i: ns.Node(i, None, i, 0, 3.0),
        "Beam": lambda i: ns.Beam(i, None, node, node, section, 0.1),
        "Plane": lambda i: ns.Plane(i, None, 0.2, material, corner_nodes=corners,
                                    plane_type=ns.Plane.Type.WALL),
        "PointSupport": lambda i: ns.PointSupport(i, None, node, ns.PointSupport.Type.STANDARD,
                                                  point_f, (0.0,) * 6,
                                                  ns.PointSupport.CSys.GLOBAL),
        "LineSupportLine": lambda i: ns.LineSupportLine(i, None, beam, line_f.RIGID, None, None,
                                                        line_f.FLEXIBLE, 1e6, None,
                                                        c_sys=ns.LineSupport.CSys.LOCAL),
        "HingeOnBeam": lambda i: ns.HingeOnBeam(i, None, beam, ns.HingeOnBeam.Position.END,
                                                stiffness_fiy=1e4),
        "HingeOnPlane": lambda i: ns.HingeOnPlane(i, None, (plane, 2),
                                                  ns.HingeOnPlane.Freedom.RIGID),
    }
    case = made["VariableLoadCase"][0]
    group = case.load_group
    makers.update({
        "LoadGroup": lambda i: ns.LoadGroup(i, None, ns.LoadGroup.LoadOption.VARIABLE,
                                            ns.LoadGroup.RelationOption.STANDARD,
                                            ns.LoadGroup.LoadTypeOption.CAT_B),
        "VariableLoadCase": lambda i: ns.VariableLoadCase(
            i, None, "live", group, ns.LoadCase.VariableLoadType.STATIC,
            ns.LoadCase.Specification.STANDARD, ns.LoadCase.Duration.LONG),
        "LoadCombination": lambda i: ns.LoadCombination(
            i, None, ns.LoadCombination.Type.ENVELOPE_ULTIMATE, {case: 1.5}),
        "FreeLineLoad": lambda i: ns.FreeLineLoad(i, None, case, (0, 0), (1, 0),
                                                  ns.FreeLoad.Direction.Z, -1e3, -2e3),
        "FreePointLoad": lambda i: ns.FreePointLoad(i, None, case, ns.FreeLoad.Direction.Z,
                                                    -5e3, (0.5, 0.5)),
    })
    makers.update(load_makers(ns, node, beam, plane, case, made["LoadCombination"][0]))
    settings = settings_makers(ns)
    makers["Settings"] = lambda i: settings[i % 3]()
    make = makers[name]
    for i in range(rounds * (4 if name == "Node" else 1)):
        make(i)


if __name__ == "__main__":
    main()
