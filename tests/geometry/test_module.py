"""Loading of tarnel.geometry: the namespace in binding order, imports and loggers."""

import logging
import subprocess
import sys
import textwrap
import typing

import numpy

import tarnel.core
import tarnel.geometry as g
from tarnel import _vendor

INTERPRETER_ENTRIES = ["__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__",
                       "__builtins__"]

IMPORTED = ["copy", "logging", "math", "uuid", "warnings", "abstractmethod", "ABC", "tee",
            "Iterator", "TextIO", "Dict", "List", "Optional", "Tuple", "TypeVar", "Union", "cast",
            "Sequence", "Any", "Color", "ISCLOSE_ATOL", "ISCLOSE_RTOL", "File",
            "_renamed_argument_deprecation", "_removed_argument_deprecation", "np", "trimesh",
            "trimesh_logger", "logger", "T"]

CLASSES_AND_FUNCTIONS = """
Vector _GLTF Material TransformableObject Group Point Line
calculate_intersection_bounded_line_with_y calculate_intersection_extended_line_with_y
line_is_horizontal line_is_vertical _between_bounds x_between_bounds y_between_bounds
point_is_on_bounded_line calculate_intersection_extended_line_with_x get_line_function_parameters
calculate_intersection_extended_lines calculate_intersection_bounded_line_extended_line
calculate_intersection_bounded_lines Revolve LineRevolve Arc ArcRevolve Triangle CartesianAxes
RDWGSConverter spherical_to_cartesian cartesian_to_spherical cylindrical_to_cartesian
cartesian_to_cylindrical Extrusion ArcExtrusion CircularExtrusion RectangularExtrusion SquareBeam
points_are_coplanar lines_in_same_plane calculate_distance_vector convert_points_for_lathe
translation_matrix scaling_matrix rotation_matrix reflection_matrix unit_vector mirror_object
volume_cone surface_cone_without_base surface_area_dome circumference_is_clockwise add_point
get_vertices_faces find_overlap Pattern LinearPattern BidirectionalPattern Polygon Polyline Cone
Sphere Torus TriangleAssembly _current_next GeoPoint GeoPolyline GeoPolygon _Mesh
_parse_vertices_and_faces_from_obj _MeshAssembly _parse_vertices_and_grouped_faces_from_obj
_parse_obj_material_library
""".split()


def run_python(code):
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], capture_output=True,
                          text=True, timeout=120)


def test_namespace_holds_the_bound_names_in_order():
    names = list(vars(g))
    assert names[:len(INTERPRETER_ENTRIES)] == INTERPRETER_ENTRIES
    assert names[len(INTERPRETER_ENTRIES):] == IMPORTED + CLASSES_AND_FUNCTIONS
    assert len(CLASSES_AND_FUNCTIONS) == 71
    assert g.__doc__ is None


def test_imported_names_are_the_imported_objects():
    import abc
    import copy
    import itertools
    import math
    import uuid
    import warnings

    assert (g.copy, g.logging, g.math, g.uuid, g.warnings) == (copy, logging, math, uuid, warnings)
    assert (g.abstractmethod, g.ABC, g.tee) == (abc.abstractmethod, abc.ABC, itertools.tee)
    for name in IMPORTED[8:19]:
        assert getattr(g, name) is getattr(typing, name)
    for name in IMPORTED[19:25]:
        assert getattr(g, name) is getattr(tarnel.core, name)
    assert g.np is numpy and g.trimesh is _vendor.trimesh


def test_loggers_and_type_variable():
    assert g.logger is logging.getLogger("tarnel")
    assert g.trimesh_logger is logging.getLogger("trimesh")
    assert isinstance(g.T, typing.TypeVar) and g.T.__name__ == "T"


def test_warnings_of_the_numpy_import_are_ignored_and_filters_restored():
    result = run_python(
        """
        import sys, warnings
        import tarnel.core  # its own imports (requests) adjust the filters

        class Noisy:
            # Warns whenever numpy is looked up, then lets the ordinary finders import it.
            @staticmethod
            def find_spec(name, path=None, target=None):
                if name == "numpy":
                    warnings.warn("numpy import warning")
                return None

        sys.meta_path.insert(0, Noisy)
        warnings.simplefilter("error")
        before = list(warnings.filters)
        import tarnel.geometry
        print(warnings.filters == before, "numpy" in sys.modules)
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.split() == ["True", "True"]


def test_missing_core_name_fails_the_import():
    result = run_python(
        """
        import traceback
        import tarnel.core
        del tarnel.core.ISCLOSE_RTOL
        try:
            import tarnel.geometry
        except ImportError:
            text = traceback.format_exc()
            print(any(l.endswith("in init tarnel.geometry") for l in text.splitlines()))
            print(text.splitlines()[-1])
        """
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["True", "ImportError: cannot import name ISCLOSE_RTOL"]
