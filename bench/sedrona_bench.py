"""Benchmark of the sedrona settlement models against the same classes written plainly in Python.

A Model2D of 20 layers and 10 pl-lines of 100 points each (3,000 points), 500 verticals, 200
non-uniform loads and 50 materials with every keyword is built and serialised beside a twin below
with the same checks, curve sharing, snapping and first-equal searches; a Model1D of 100 layers
likewise; and each object class is constructed many times. Both sides must give the same
documents. The growth lines time the kit alone at twice the points.

The output benchmarks read a ".sld" of about 100 MB (200 verticals of 100 time blocks) with
`OutputFileParser` beside a twin made of the parser's own patterns, `splitlines` and a split per
column, results checked equal first, and measures the parser's peak memory growth in a child
process against the results' own size; it times a file of unterminated [Vertical] blocks, and
`SedronaAnalysis._generate_job_content` of a 64 MB input against `base64.b64encode`.

Run:  python bench/sedrona_bench.py [--count 20000] [--repeat 3] [--only models|output]
                                    [--sld-mb 100] [--input-mb 64]
"""

import argparse
import base64
import io
import os
import re
import subprocess
import sys
import tempfile
import time
from collections import OrderedDict
from pathlib import Path

import tarnel.external.sedrona as sd
from tarnel.core import Color
from tarnel.errors import ModelError

from timing import best, compare

DT, DG = sd.DrainType, sd.DrainGrid

# --- The reference: the same behaviour written plainly in Python -----------------------------


def _text(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class Point:
    def __init__(self, x, y):
        self._x, self._y = float(x), float(y)

    x = property(lambda self: self._x)
    y = property(lambda self: self._y)

    def __eq__(self, other):
        if not isinstance(other, Point):
            return NotImplemented
        return self._x == other._x and self._y == other._y

    def __hash__(self):
        return hash((self._x, self._y))


class Curve:
    def __init__(self, p1, p2):
        if p1 == p2:
            raise ModelError("Curve cannot consist of duplicate points")
        self._p1, self._p2 = sorted([p1, p2], key=lambda p: p.x)

    p1 = property(lambda self: self._p1)
    p2 = property(lambda self: self._p2)

    def __eq__(self, other):
        if not isinstance(other, Curve):
            return NotImplemented
        return self._p1 == other._p1 and self._p2 == other._p2

    def __hash__(self):
        return hash((self._p1, self._p2))


class CurveList:
    def __init__(self, curves):
        for a, b in zip(curves, curves[1:]):
            if not a.p2 == b.p1:
                raise AssertionError("Curves must be connected")
        self._curves = curves

    def __eq__(self, other):
        if not isinstance(other, CurveList):
            return NotImplemented
        return tuple(self._curves) == tuple(other._curves)

    def __hash__(self):
        return hash(tuple(self._curves))

    curves = property(lambda self: list(self._curves))

    @property
    def points(self):
        return [c.p1 for c in self._curves] + [self._curves[-1].p2]

    def area_above_horizontal(self, y=0.0):
        area = 0.0
        for c in self._curves:
            area += ((c.p1.y + c.p2.y) / 2 - y) * (c.p2.x - c.p1.x)
        return area


class PlLine(CurveList):
    pass


class Boundary(CurveList):
    pass


class Layer:
    def __init__(self, boundary_top, boundary_bottom, material, pl_line_top, pl_line_bottom):
        _text("material", material)
        self._boundary_top, self._boundary_bottom = boundary_top, boundary_bottom
        self._material, self._pl_line_top, self._pl_line_bottom = (material, pl_line_top,
                                                                   pl_line_bottom)


class Vertical:
    def __init__(self, x):
        self._x = float(x)

    x = property(lambda self: self._x)

    def _serialize(self):
        return {"x": self._x}


class Material:
    def __init__(self, gam_dry, gam_wet, color=None, **kwargs):
        self.gam_dry, self.gam_wet = float(gam_dry), float(gam_wet)
        self._color = color or Color.random()
        self._kwargs = kwargs

    def _serialize(self, name):
        return {"name": name, "color": self._color.hollant, "gam_dry": self.gam_dry,
                "gam_wet": self.gam_wet, **self._kwargs}


class NonUniformLoad:
    def __init__(self, name, points, time=0, end_time=0, gamma_dry=10.0, gamma_wet=10.0,
                 temporary=False):
        _text("name", name)
        gamma_dry, gamma_wet = float(gamma_dry), float(gamma_wet)
        if time > end_time:
            raise ModelError(f"time ({time}) cannot exceed end_time ({end_time}).")
        for i, (x, _) in enumerate(points[1:]):
            if x < points[i][0]:
                raise ModelError(f"Points not monotonic ascending for x-coordinate: {points}")
        self._name, self._points, self._time, self._end_time = name, points, time, end_time
        self._gamma_dry, self._gamma_wet, self._temporary = gamma_dry, gamma_wet, temporary

    points = property(lambda self: self._points)

    def _serialize(self, name):
        return {"name": self._name, "points": self._points, "time": self._time,
                "end_time": self._end_time, "gamma_dry": self._gamma_dry,
                "gamma_wet": self._gamma_wet, "temporary": self._temporary}


class UniformLoad:
    def __init__(self, time, unit_weight, height, y_application):
        unit_weight, height, y_application = float(unit_weight), float(height), float(y_application)
        super().__init__()
        self.time, self.unit_weight = time, unit_weight
        self.height, self.y_application = height, y_application

    def _serialize(self, name):
        return {"name": name, "type": 3, "time": self.time, "unit_weight": self.unit_weight,
                "height": self.height, "y_application": self.y_application}


class DrainageSimpleMode:
    def __init__(self, begin_time, end_time, underpressure, dewatering_head_or_pressure):
        self.begin_time, self.end_time = float(begin_time), float(end_time)
        self.underpressure = float(underpressure)
        self.dewatering_head_or_pressure = float(dewatering_head_or_pressure)


class VerticalDrain:
    def __init__(self, drain_type, range_from, range_to, bottom_position, center_to_center,
                 width_diameter, thickness=None, position_drain=None, grid=None,
                 start_of_drainage=None, phreatic_level_in_drain=None, schedule=None):
        range_from, range_to, bottom_position = (float(range_from), float(range_to),
                                                 float(bottom_position))
        center_to_center, width_diameter = float(center_to_center), float(width_diameter)
        if drain_type == DT.STRIP:
            if not thickness:
                raise ModelError(f"'thickness' must be set for vertical drain of type "
                                 f"'{drain_type}'")
            if not 0.001 <= thickness <= 1000:
                raise ModelError(f"'thickness' must be between 0.001 and 1000 ({thickness})")
        if drain_type != DT.SAND_WALL and not grid:
            raise ModelError(f"'grid' must be set for vertical drain of type '{drain_type}'")
        if not isinstance(schedule, list):
            if start_of_drainage is None or phreatic_level_in_drain is None:
                raise ModelError("'start_of_drainage' and 'phreatic_level_in_drain' must be set "
                                 "if drainage schedule is not of type 'List' (detailed input)")
        if not 0.001 <= center_to_center <= 1000:
            raise ModelError(f"'center_to_center' must be between 0.001 and 1000 "
                             f"({center_to_center})")
        if not 0.001 <= width_diameter <= 1000:
            raise ModelError(f"'width_diameter' must be between 0.001 and 1000 "
                             f"({width_diameter})")
        self._drain_type, self.range_from, self.range_to = drain_type, range_from, range_to
        self.bottom_position, self.center_to_center = bottom_position, center_to_center
        self.width_diameter, self._thickness, self._position_drain = (width_diameter, thickness,
                                                                      position_drain)
        self._grid, self._start_of_drainage = grid, start_of_drainage
        self._phreatic_level_in_drain, self._schedule = phreatic_level_in_drain, schedule

    def _serialize(self):
        simple = isinstance(self._schedule, DrainageSimpleMode)
        s = self._schedule
        return {
            "type": self._drain_type.value, "range_from": self.range_from,
            "range_to": self.range_to, "bottom_position": self.bottom_position,
            "center_to_center": self.center_to_center, "width_diameter": self.width_diameter,
            "thickness": 0.001 if self._thickness is None else self._thickness,
            "position_drain": 0.0 if self._position_drain is None else self._position_drain,
            "grid": 0 if self._grid is None else self._grid.value,
            "schedule_type": 0 if s is None else 1 if simple else 2,
            "start_of_drainage": 0.0 if self._start_of_drainage is None
            else self._start_of_drainage,
            "phreatic_level": 0.0 if self._phreatic_level_in_drain is None
            else self._phreatic_level_in_drain,
            "begin_time": s.begin_time if simple else 0.0,
            "end_time": s.end_time if simple else 0.0,
            "underpressure": s.underpressure if simple else 0.0,
            "dewatering_head_or_pressure": s.dewatering_head_or_pressure if simple else 0.0,
            "detailed_schedule": s if isinstance(s, list) else [(0.0, 40.0, 0.0)]}


DEFAULT_DRAIN = VerticalDrain(DT.STRIP, 0.0, 100.0, 0.0, 1.0, 0.1, 0.003, grid=DG.TRIANGULAR,
                              start_of_drainage=0.0, phreatic_level_in_drain=0.0)
KEYWORDS = [(p.name, p.default) for p in
            __import__("inspect").signature(sd._Model.create_material).parameters.values()][5:]


class Model:
    def __init__(self, calculation_model, consolidation_model, create_default_materials=True, *,
                 limits=(0.0, 100.0), end_of_settlement_calculation=10000):
        self._calculation_model, self._consolidation_model = (calculation_model,
                                                              consolidation_model)
        self._natural_strain = {sd.CalculationModel.NEN_BJERRUM: False,
                                sd.CalculationModel.ISOTACHE: True,
                                sd.CalculationModel.NEN_KOPPEJAN: False}[calculation_model]
        self._limits, self._end = limits, end_of_settlement_calculation
        self._maintain_profile, self._profile_time, self._above, self._below = False, 0, 10.0, 10.0
        self._discretization, self._z, self._stress = 100, 0.0, False
        self._has_drains, self._vertical_drain = False, DEFAULT_DRAIN
        self._materials, self._verticals = {}, []
        self._non_uniform_loads, self._other_loads, self._calculation_times = (OrderedDict(), {},
                                                                               [])
        if create_default_materials:
            for name, (d, w, c) in sd._Model._DEFAULT_MATERIALS.items():
                self.create_material(name, d, w, color=c)

    def create_material(self, name, gam_dry, gam_wet, color=None, **kwargs):
        _text("name", name)
        values = dict(KEYWORDS)
        for k, v in kwargs.items():
            if k not in values:
                raise TypeError(k)
            values[k] = v
        for k, default in KEYWORDS:
            if type(default) is float:
                values[k] = float(values[k])
        if name in self._materials:
            raise ModelError(f"Material with name '{name}' already exists")
        if len(name) > 25:
            raise ModelError("Name can be max. 25 characters long")
        values["pop_"] = values.pop("pop")
        ordered = {(k if k != "pop" else "pop_"): values[k if k != "pop" else "pop_"]
                   for k, _ in KEYWORDS}
        self._materials[name] = Material(gam_dry, gam_wet, color=color, **ordered)

    def create_uniform_load(self, name, time, unit_weight, height, y_application):
        if name in self._other_loads:
            raise ModelError(f"Load with name '{name}' already exists")
        self._other_loads[name] = UniformLoad(time, unit_weight, height, y_application)

    def _serialize(self):
        return {
            "calculation_model": self._calculation_model.value,
            "consolidation_model": self._consolidation_model.value,
            "strain_type": "Natural" if self._natural_strain else "Linear",
            "maintain_profile": self._maintain_profile, "profile_time": self._profile_time,
            "profile_unit_weight_above_phreatic_level": self._above,
            "profile_unit_weight_below_phreatic_level": self._below,
            "end_of_settlement_calculation": self._end,
            "verticals_discretization": self._discretization,
            "verticals_z_coordinate": self._z, "stress_distribution_loads": self._stress,
            "has_vertical_drains": self._has_drains,
            "soils": [self._materials[n]._serialize(n) for n in sorted(self._materials)],
            "verticals": [v._serialize() for v in self._verticals],
            "non_uniform_loads": [v._serialize(k) for k, v in self._non_uniform_loads.items()],
            "other_loads": [v._serialize(k) for k, v in self._other_loads.items()],
            "residual_times": self._calculation_times,
            "vertical_drain": self._vertical_drain._serialize()}


class Geometry1D:
    def __init__(self, bottom_level, layers, phreatic_level=None):
        bottom_level = float(bottom_level)
        if not layers:
            raise ModelError("Provide at least 1 layer")
        for i in range(1, len(layers)):
            if layers[i][0] >= layers[i - 1][0]:
                raise ModelError("Each layer should have a top level lower than the layer above "
                                 f"it (layer {i + 1})")
        if layers[-1][0] <= bottom_level:
            raise ModelError("Each layer should have a top level above the bottom level")
        self._bottom_level, self._layers, self.phreatic_level = bottom_level, layers, phreatic_level

    def _serialize(self):
        return {"layers": self._layers, "bottom_level": self._bottom_level,
                "phreatic_level": self.phreatic_level}


class Model1D(Model):
    def __init__(self, calculation_model, consolidation_model, create_default_materials=True):
        super().__init__(calculation_model, consolidation_model, create_default_materials)
        self._geometry = Geometry1D(-10.0, [(0.0, "Undetermined")])
        self._verticals = [Vertical(0.0)]

    def update_geometry(self, bottom_level, layers, phreatic_level=None):
        for i, (_, name) in enumerate(layers):
            if name not in self._materials:
                raise ModelError(f"Material with name '{name}' does not exist (layer {i + 1})")
        self._geometry = Geometry1D(bottom_level, layers, phreatic_level)

    def _serialize(self):
        out = dict(super()._serialize())
        out["model_type"] = 0
        out["geometry"] = self._geometry._serialize()
        return out


class Model2D(Model):
    def __init__(self, calculation_model, consolidation_model, boundary_bottom,
                 create_default_materials=True, **kwargs):
        super().__init__(calculation_model, consolidation_model, create_default_materials,
                         **kwargs)
        self._points, self._pl_lines, self._phreatic_line = [], [], 0
        self._boundaries, self._layers = [], []
        self._create_boundary([self.create_point(x, y) for x, y in boundary_bottom])

    @property
    def _curves(self):
        return [c for b in self._boundaries for c in b.curves] + [
            c for p in self._pl_lines for c in p.curves]

    def create_point(self, x, y):
        p = Point(x, y)
        self._points.append(p)
        return p

    def _create_curves(self, points):
        if points[0].x != self._limits[0] or points[-1].x != self._limits[1]:
            raise ModelError("First and last points must be on the left and right boundary "
                             "limits respectively")
        return [self._create_curve(points[i], points[i + 1]) for i in range(len(points) - 1)]

    def _create_curve(self, p1, p2):
        new = Curve(p1, p2)
        for curve in self._curves:
            if curve == new:
                return curve
        return new

    def _create_boundary(self, points):
        try:
            boundary = Boundary(self._create_curves(points))
        except AssertionError:
            raise ModelError("Points of the boundary must be ascending in X-direction") from None
        for b in self._boundaries:
            if b == boundary:
                return b
        self._boundaries.append(boundary)
        self._boundaries.sort(key=lambda b: b.area_above_horizontal())
        return boundary

    def create_pl_line(self, points, is_phreatic=False):
        try:
            pl = PlLine(self._create_curves(points))
        except AssertionError:
            raise ModelError("Points of the pl-line must be ascending in X-direction") from None
        for existing in self._pl_lines:
            if existing == pl:
                return existing
        if is_phreatic and self._phreatic_line != 0:
            raise ModelError(f"Phreatic line is already set: {self._phreatic_line}")
        self._pl_lines.append(pl)
        if is_phreatic:
            self._phreatic_line = len(self._pl_lines)
        return pl

    def create_layer(self, boundary_top, material, pl_line_top, pl_line_bottom):
        if material not in self._materials:
            raise ModelError(f"Material with name '{material}' does not exist")
        top = self._create_boundary(boundary_top)
        bottom = self._layers[-1]._boundary_top if self._layers else self._boundaries[0]
        if top == bottom:
            raise ModelError("Boundary top is similar to boundary bottom.")
        layer = Layer(top, bottom, material, pl_line_top, pl_line_bottom)
        self._layers.append(layer)
        return layer

    def create_vertical(self, x):
        x = float(x)
        for v in self._verticals:
            if v.x == x:
                return v
        v = Vertical(x)
        self._verticals.append(v)
        self._verticals.sort(key=lambda v: v.x)
        return v

    def create_non_uniform_load(self, name, points, time=0, end_time=0, gamma_dry=10.0,
                                gamma_wet=10.0, temporary=False):
        if len(name) > 25:
            raise ModelError("Name of non-uniform load can be max 25 characters long")
        if name in self._non_uniform_loads:
            raise ModelError(f"Non-uniform load with name '{name}' already exists.")
        first, last = points[0], points[-1]
        snapping = {p for load in self._non_uniform_loads.values() for p in load.points}
        snapping |= {(p.x, p.y) for b in self._boundaries for p in b.points}
        if first not in snapping or last not in snapping:
            raise ModelError(f"Point of non-uniform load {first} is not in points")
        load = NonUniformLoad(name, points, time, end_time, gamma_dry, gamma_wet, temporary)
        self._non_uniform_loads[name] = load
        return load

    def _serialize(self):
        out = dict(super()._serialize())
        curves = self._curves
        out["model_type"] = 1
        out["points"] = [[p.x, p.y, 0] for p in self._points]
        out["curves"] = [[self._points.index(c.p1) + 1, self._points.index(c.p2) + 1]
                         for c in curves]
        out["boundaries"] = [[curves.index(c) + 1 for c in b.curves] for b in self._boundaries]
        out["pl_lines"] = [[curves.index(c) + 1 for c in p.curves] for p in self._pl_lines]
        out["layers"] = [{
            "material": layer._material,
            "boundary_top": self._boundaries.index(layer._boundary_top),
            "boundary_bottom": self._boundaries.index(layer._boundary_bottom),
            "pl_top": self._pl_lines.index(layer._pl_line_top) + 1
            if isinstance(layer._pl_line_top, PlLine) else layer._pl_line_top,
            "pl_bottom": self._pl_lines.index(layer._pl_line_bottom) + 1
            if isinstance(layer._pl_line_bottom, PlLine) else layer._pl_line_bottom}
            for layer in self._layers]
        out["phreatic_line"] = self._phreatic_line
        return out


# --- The scenarios ------------------------------------------------------------------------------

MATERIAL_KWARGS = {name: (1 if type(d) is int else 1.5) for name, d in KEYWORDS}
COLOR = Color.from_hollant(42495)


def build_2d(lib, points_per_line=100, layers=20, pl_lines=10, verticals=500, loads=200,
             materials=50):
    model2d = lib.Model2D(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI,
                          [(0, -50), (100, -50)])
    for i in range(materials):
        model2d.create_material(f"m{i}", 18, 20, COLOR, **MATERIAL_KWARGS)
    step = 100 / (points_per_line - 1)
    xs = [0.0] + [round(i * step, 6) for i in range(1, points_per_line - 1)] + [100.0]

    def wave(level, phase):
        return [model2d.create_point(x, level + ((i + phase) % 3) * 0.1)
                for i, x in enumerate(xs)]

    lines = [model2d.create_pl_line(wave(-45 + i, 1), is_phreatic=i == 0)
             for i in range(pl_lines)]
    for i in range(layers):
        model2d.create_layer(wave(-40 + 2 * i, 0), f"m{i % materials}", lines[i % pl_lines], 0)
    for i in range(verticals):
        model2d.create_vertical(i * 100 / verticals)
    top = -40 + 2 * (layers - 1)
    for i in range(loads):
        a, b = xs[i % (len(xs) - 1)], xs[i % (len(xs) - 1) + 1]
        ya, yb = top + (i % (len(xs) - 1) % 3) * 0.1, top + ((i % (len(xs) - 1) + 1) % 3) * 0.1
        model2d.create_non_uniform_load(f"load {i}", [(a, ya), ((a + b) / 2, ya + 1), (b, yb)])
    return model2d


def build_1d(lib, layers=100):
    model1d = lib.Model1D(sd.CalculationModel.NEN_BJERRUM, sd.ConsolidationModel.DARCY)
    model1d.update_geometry(-1000, [(float(-i), "Sand") for i in range(layers)], -2)
    for i in range(20):
        model1d.create_uniform_load(f"u{i}", i, 18, 1, 0)
    return model1d


def documents_agree(kit, twin):
    a, b = kit._serialize(), twin._serialize()
    for doc in (a, b):
        for soil in doc["soils"]:
            soil.pop("color")
    if a != b or list(a) != list(b):
        diff = [k for k in a if a[k] != b.get(k)]
        sys.exit(f"kit and twin differ: {diff}")


OBJECTS = [
    ("_Point", lambda lib: lib._Point if lib is sd else Point, (1, 2), {}),
    ("_Vertical", lambda lib: lib._Vertical if lib is sd else Vertical, (3,), {}),
    ("_Material", lambda lib: lib._Material if lib is sd else Material, (18, 20, COLOR),
     {"cv": 1.0, "pop_": 2.0}),
    ("_UniformLoad", lambda lib: lib._UniformLoad if lib is sd else UniformLoad, (1, 18, 2, 3),
     {}),
    ("_NonUniformLoad", lambda lib: lib._NonUniformLoad if lib is sd else NonUniformLoad,
     ("n", [(0, 1), (1, 2), (2, 1)], 1, 2), {}),
    ("DrainageSimpleMode", lambda lib: lib.DrainageSimpleMode if lib is sd
     else DrainageSimpleMode, (1, 2, 3, 4), {}),
    ("VerticalDrain", lambda lib: lib.VerticalDrain if lib is sd else VerticalDrain,
     (DT.STRIP, 0, 100, 0, 1, 0.1, 0.003),
     {"grid": DG.TRIANGULAR, "start_of_drainage": 0, "phreatic_level_in_drain": 0}),
    ("_Geometry1D", lambda lib: lib._Geometry1D if lib is sd else Geometry1D,
     (-10, [(0.0, "a"), (-1.0, "b")]), {}),
]


# --- The output twin: the parser's patterns, splitlines and a split per column ---------------

LB = r"(?:\r\n|\n|\r)"
_VERTICAL = re.compile(r"\[Vertical\]" + LB + r"(?P<results>.*?)" + LB + r"\[End of Vertical\]",
                       re.DOTALL)
_COORDINATE = re.compile(r"(?P<coordinate>.*?)\s+=\s+ (?P<axes>[X|Z])\sco-ordinate")
_SETTLEMENT = re.compile(
    r"\[Time-Settlement per Load\]" + LB + r"\s*(?P<time_step_count>\d+)\s+=\s+Time\sstep\scount"
    r"\s*" + LB + r"\s*(?P<load_step_count>\d+)\s+=\s+Load\sstep\scount\s*" + LB
    + r"(?P<data>.*?)" + LB + r"\[End of Time-Settlement per Load\]", re.DOTALL)
_LISTS = [re.compile(rf"\[{a}\]" + LB + r"(?P<data>.*?)" + LB + rf"\[End of {a}\]" + LB,
                     re.DOTALL) for a in ("Depths", "Leakages", "Drained Layers")]
_STRESSES = re.compile(
    r"\[Stresses\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
    + r"\[End of Column Indication\]" + LB + r"\[Stress Data\]" + LB
    + r"\s*[0-9]+\s+=\s+Depth step count" + LB + r"(?P<data>.*?)" + LB
    + r"\[End of Stress Data\]" + LB + r"\[End of Stresses\]", re.DOTALL)
_TIME_DEPENDENT = re.compile(
    r"\[Time-dependent Data\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
    + r"\[End of Column Indication\]" + LB + r"(?P<data>.*?)" + LB
    + r"\[End of Time dependent Data\]", re.DOTALL)
_AT_TIME = re.compile(
    r"\[Vertical Data at Time\]" + LB + r"\s*(?P<time>\d+\.\d+)\s+=\s+Time\sin\sdays" + LB
    + r"(?P<data>.*?)" + LB + r"\[End of Vertical Data at Time\]", re.DOTALL)
_RESIDUAL = re.compile(
    r"\[RESIDUAL SETTLEMENTS\]" + LB + r"\[Column Indication\]" + LB + r"(?P<headers>.*?)" + LB
    + r"\[End of Column Indication\]" + LB + r"\[DATA COUNT\]" + LB + r".*?" + LB
    + r"\[END OF DATA COUNT\]" + LB + r"\[RESIDUAL SETTLEMENT DATA\]" + LB + r"(?P<data>.*?)"
    + LB + r"\[END OF RESIDUAL SETTLEMENT DATA\]", re.DOTALL)


def _columns(headers, rows):
    return {h: [float(row.split()[i]) for row in rows] for i, h in enumerate(headers)}


def twin_vertical(vertical):
    coordinates = {m.group("axes").lower(): float(m.group("coordinate"))
                   for m in _COORDINATE.finditer(vertical)}
    lists = []
    for pattern in _LISTS:
        m = pattern.search(vertical)
        lists.append(m.group("data").splitlines()[1:] if m else [])
    m = _STRESSES.search(vertical)
    stresses = _columns(m.group("headers").splitlines(), m.group("data").splitlines()) if m else {}
    settlement = {}
    m = _SETTLEMENT.search(vertical)
    if m:
        rows = [[float(x) for x in line.split()] for line in m.group("data").splitlines()]
        cols = list(zip(*rows))
        settlement = {"load_step_count": int(m.group("load_step_count")),
                      "time_step_count": int(m.group("time_step_count")), "time": list(cols[0])}
        for k in range(1, len(cols)):
            settlement[f"load_{k}"] = list(cols[k])
    m = _TIME_DEPENDENT.search(vertical)
    headers, data = (m.group("headers").splitlines(), m.group("data")) if m else ([], "")
    vertical_data = {}
    for block in _AT_TIME.finditer(data):
        vertical_data[float(block.group("time"))] = _columns(headers,
                                                             block.group("data").splitlines())
    depths, leakages, drained = ([float(x) for x in lines] for lines in lists)
    return {"coordinates": coordinates, "depths": depths, "leakages": leakages,
            "drained_layers": drained, "stresses": stresses,
            "time_settlement_per_load": settlement, "vertical_data": vertical_data}


def twin_verticals(results):
    return {n: twin_vertical(m.group(0)) for n, m in enumerate(_VERTICAL.finditer(results), 1)}


def twin_residual(results):
    m = _RESIDUAL.search(results)
    out = {}
    if m:
        headers = m.group("headers").splitlines()[1:]
        for row in m.group("data").splitlines():
            fields = row.split()
            vertical = out.setdefault(int(fields[0]), {})
            for i, header in enumerate(headers, 1):
                vertical.setdefault(header, []).append(float(fields[i]))
    return out


def deep_size(value):
    """The bytes of a result's own objects: containers, keys and numbers."""
    if isinstance(value, dict):
        return sys.getsizeof(value) + sum(deep_size(k) + deep_size(v) for k, v in value.items())
    if isinstance(value, list):
        return sys.getsizeof(value) + sum(deep_size(v) for v in value)
    return sys.getsizeof(value)


RSS_CHILD = r"""
import io, sys
sys.path.insert(0, sys.argv[2])
def rss(field):
    for line in open("/proc/self/status"):
        if line.startswith(field):
            return int(line.split()[1]) * 1024
import tarnel.external.sedrona as sd
from sedrona_bench import deep_size
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    text = f.read()
parser = sd.OutputFileParser(io.StringIO(text))
del text
open("/proc/self/clear_refs", "w").write("5")
before = rss("VmRSS")
verticals = parser.vertical_results
residual = parser.residual_times
print(rss("VmHWM") - before, deep_size(verticals) + deep_size(residual))
"""


def output_benchmarks(args):
    sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
    from devplatform import sedrona as stand_in

    text = stand_in.benchmark_text(args.sld_mb)
    print(f"OutputFileParser: a .sld of {len(text) / 1e6:.0f} MB, 200 verticals of 100 time "
          "blocks")
    parser = sd.OutputFileParser(io.StringIO(text))
    results = parser.raw_results
    assert parser.vertical_results == twin_verticals(results)
    assert parser.residual_times == twin_residual(results)
    compare("  vertical_results", lambda: parser.vertical_results,
            lambda: twin_verticals(results), repeat=1, goal=3, keep=True)
    compare("  residual_times", lambda: parser.residual_times, lambda: twin_residual(results),
            repeat=args.repeat, goal=3, keep=True)
    with tempfile.TemporaryDirectory() as tmp:
        path = Path(tmp, "bench.sld")
        path.write_text(text, encoding="utf-8", newline="")
        del text, parser, results
        here = str(Path(__file__).resolve().parent)
        done = subprocess.run([sys.executable, "-c", RSS_CHILD, str(path), here],
                              capture_output=True, text=True, check=True,
                              env={**os.environ, "PYTHONPATH": here})
        growth, own = map(int, done.stdout.split())
    allowed = 1.3 * own + 32 * 2**20
    print(f"  peak RSS growth {growth / 2**20:8.1f} MB for results of {own / 2**20:.1f} MB "
          f"(goal: at most {allowed / 2**20:.1f} MB)")

    unterminated = "[Results]\r\n" + "".join(
        f"[Vertical]\r\n{k:12.4f} =  X co-ordinate\r\n{'':200s}\r\n" for k in range(4000))
    unterminated = unterminated[:1_000_000] + "\r\n[End of Results]"
    parser = sd.OutputFileParser(io.StringIO(unterminated))
    t = best(lambda: parser.vertical_results, args.repeat)
    print(f"{'  1 MB of [Vertical] blocks without their end':58s} kit {t * 1e3:9.1f} ms   "
          "(goal: under 50 ms)")

    data = bytes(range(256)) * (int(args.input_mb * 2**20) // 256)
    analysis = sd.SedronaAnalysis(io.BytesIO(data))
    assert analysis._generate_job_content()._serialize()["body"] == base64.b64encode(data).decode()
    compare(f"SedronaAnalysis._generate_job_content ({args.input_mb:.0f} MB)",
            analysis._generate_job_content, lambda: base64.b64encode(data).decode(),
            repeat=args.repeat, goal=2, keep=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=20000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--only", choices=["models", "output"])
    parser.add_argument("--sld-mb", type=float, default=100)
    parser.add_argument("--input-mb", type=float, default=64)
    args = parser.parse_args()
    if args.only != "models":
        output_benchmarks(args)
    if args.only != "output":
        model_benchmarks(args)


def model_benchmarks(args):
    twin = sys.modules[__name__]

    print("Model2D: 20 layers and 10 pl-lines of 100 points, 500 verticals, 200 loads, "
          "50 materials")
    documents_agree(build_2d(sd), build_2d(twin))
    compare("  build (curve sharing, snapping)", lambda: build_2d(sd), lambda: build_2d(twin),
            repeat=1, goal=20)
    kit2d, twin2d = build_2d(sd), build_2d(twin)
    compare("  _serialize()", kit2d._serialize, twin2d._serialize, repeat=1, goal=20)
    for points in (100, 200):
        t_build = best(lambda: build_2d(sd, points), args.repeat)
        model = build_2d(sd, points)
        t_doc = best(model._serialize, args.repeat)
        print(f"  kit at {points} points per line: build {t_build * 1e3:8.1f} ms   _serialize "
              f"{t_doc * 1e3:8.1f} ms")

    print("Model1D: 100 layers, 20 uniform loads")
    documents_agree(build_1d(sd), build_1d(twin))
    compare("  build", lambda: build_1d(sd), lambda: build_1d(twin), args.repeat, goal=1)
    kit1d, twin1d = build_1d(sd), build_1d(twin)
    compare("  _serialize()", kit1d._serialize, twin1d._serialize, args.repeat, goal=1)

    print(f"Objects: {args.count} constructions each")
    n = args.count
    for title, cls_of, cargs, kwargs in OBJECTS:
        kit_cls, twin_cls = cls_of(sd), cls_of(twin)
        compare(f"  {title}", lambda: [kit_cls(*cargs, **kwargs) for _ in range(n)],
                lambda: [twin_cls(*cargs, **kwargs) for _ in range(n)], args.repeat, goal=1)
    m_kit = sd.Model1D(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.DARCY, False)
    m_twin = Model1D(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.DARCY, False)
    names = [f"m{i}" for i in range(n // 10)]

    def materials(model):
        model._materials.clear()
        for name in names:
            model.create_material(name, 18, 20, COLOR, **MATERIAL_KWARGS)

    compare(f"  create_material, all keywords ({len(names)})", lambda: materials(m_kit),
            lambda: materials(m_twin), args.repeat, goal=1)


if __name__ == "__main__":
    main()
