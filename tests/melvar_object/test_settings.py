"""Project, mesh and solver settings and concrete updates: keyword-only declarations, the
settings objects' fixed id and name, the solver checks and the exact wire forms."""

import pytest

import tarnel.external.melvar.object as mo

PD, MS, SS, CO = mo.ProjectData, mo.MeshSetup, mo.SolverSetup, mo.Concrete
CONSTANTS = ["thermal_expansion", "unit_mass", "wet_density", "e_modulus", "poisson",
             "g_modulus", "log_decrement", "specific_heat", "thermal_conductivity"]

# class, annotations, __defaults__, __kwdefaults__
SIGNATURES = [
    (PD, {k: "unicode" for k in ("name", "part", "description", "author", "date")}, None,
     dict.fromkeys(("name", "part", "description", "author", "date"))),
    (MS, {"average_1d": "float", "average_2d": "float", "division_2d_1d": "int"}, None,
     {"average_1d": 1.0, "average_2d": 1.0, "division_2d_1d": 50}),
    (SS, {"neglect_shear_force_deformation": bool, "bending_theory": "unicode",
          "solver_type": "unicode", "number_of_sections": "float",
          "reinforcement_coefficient": "float"}, None,
     dict.fromkeys(("neglect_shear_force_deformation", "bending_theory", "solver_type",
                    "number_of_sections", "reinforcement_coefficient"))),
    (CO, {"object_id": "int", "name": "unicode", "part": CO.ECPart,
          **dict.fromkeys(CONSTANTS, "float"), "fck": "float"}, (None,) * 9, {"fck": None}),
]


@pytest.mark.parametrize("cls, annotations, defaults, kwdefaults", SIGNATURES,
                         ids=[row[0].__name__ for row in SIGNATURES])
def test_constructor_declarations(cls, annotations, defaults, kwdefaults):
    init = vars(cls)["__init__"]
    assert init.__annotations__ == annotations
    assert list(init.__annotations__) == list(annotations)
    assert (init.__defaults__, init.__kwdefaults__) == (defaults, kwdefaults)
    assert cls.__doc__ is None and cls.__abstractmethods__ == frozenset()
    assert [k for k in vars(cls) if not k.startswith(("__", "_abc")) or k == "__init__"] == (
        ["ECPart", "__init__", "ec_part", "_serialize_properties"] if cls is CO
        else ["__init__", "_serialize_properties"])


def test_defaults_and_docstrings():
    kw = MS.__init__.__kwdefaults__
    assert [type(kw[k]) for k in kw] == [float, float, int]
    assert PD.__init__.__doc__.startswith("\n        Basic project data.\n")
    assert SS.__init__.__doc__.startswith("\n        Solver setup.\n")
    assert MS.__init__.__doc__.startswith("\n        Mesh settings parameters.\n")
    for cls, count in [(PD, 5), (SS, 5), (MS, 3)]:
        lines = [line for line in cls.__init__.__doc__.split("\n") if ":param" in line]
        assert len(lines) == count
        if cls is not MS:
            assert all(line.endswith("(default: as defined in ESA model)") for line in lines)
    assert CO.__init__.__doc__ == ("\nDo not use this __init__ directly, but create the object "
                                   "by :meth:`~.melvar.Model.update_concrete_material`\n        ")
    assert [(m.name, m.value) for m in CO.ECPart] == [("GENERAL", 0), ("BRIDGES", 1)]
    assert CO.ECPart.__doc__ == ("\n        - **GENERAL** - concrete EN 1992-1-1\n"
                                 "        - **BRIDGES** - concrete EN 1992-2\n        ")
    assert CO.ec_part.fget.__annotations__ == {"return": "Concrete.ECPart"}


def inner(obj):
    return list(obj._serialize()[type(obj).__name__].items())


BASE = [("object_id", 1), ("name", "")]
# object, wire entries after "object_id" and "name"
WIRES = [
    (PD(), BASE, []),
    (SS(), BASE, []),
    (MS(), BASE, [("division_2d_1d", 50), ("average_2d", 1.0), ("average_1d", 1.0)]),
    (MS(average_1d=2, division_2d_1d=10.5), BASE,
     [("division_2d_1d", 10.5), ("average_2d", 1.0), ("average_1d", 2.0)]),
    (PD(name="p", part="", author="a"), BASE, [("name_", "p"), ("part", ""), ("author", "a")]),
    (PD(description="d", date="2024"), BASE, [("description", "d"), ("date", "2024")]),
    (SS(neglect_shear_force_deformation=False, solver_type="iterative",
        bending_theory="kirchhoff", number_of_sections=3, reinforcement_coefficient=0),
     BASE, [("neglect_shear_force_deformation", False), ("bending_theory", "kirchhoff"),
            ("solver_type", "iterative"), ("number_of_sections", 3),
            ("reinforcement_coefficient", 0)]),
    (SS(bending_theory="", solver_type=""), BASE, [("bending_theory", ""), ("solver_type", "")]),
    (CO(7, "C30/37", CO.ECPart.GENERAL), [("object_id", 7), ("name", "C30/37")],
     [("part", 0), *((k, None) for k in CONSTANTS), ("fck", None)]),
    (CO(7, "C", CO.ECPart.BRIDGES, *range(1, 10), fck=3e7), [("object_id", 7), ("name", "C")],
     [("part", 1), *zip(CONSTANTS, range(1, 10)), ("fck", 3e7)]),  # None defaults: unconverted
]


@pytest.mark.parametrize("obj, base, wire", WIRES, ids=[type(row[0]).__name__ for row in WIRES])
def test_exact_wire_forms(obj, base, wire):
    assert inner(obj) == base + wire
    assert [type(v) for _, v in inner(obj)] == [type(v) for _, v in base + wire]


def test_stored_state():
    assert list(vars(PD(name="p"))) == ["_object_id", "_name", "name_", "part", "description",
                                        "author", "date"]
    assert PD(name="p").name == ""
    assert list(vars(MS())) == ["_object_id", "_name", "average_1d", "average_2d",
                                "division_2d_1d"]
    assert list(vars(SS())) == ["_object_id", "_name", "neglect_shear_force_deformation",
                                "bending_theory", "solver_type", "number_of_sections",
                                "reinforcement_coefficient"]
    concrete = CO(7, "C", CO.ECPart.BRIDGES)
    assert list(vars(concrete)) == ["_object_id", "_name", "_part", *CONSTANTS, "fck"]
    assert concrete.ec_part is CO.ECPart.BRIDGES


@pytest.mark.parametrize("make, error, message", [
    (lambda: SS(bending_theory="Mindlin"), ValueError,
     "'bending_theory' should be one of 'mindlin' | 'kirchhoff'"),
    (lambda: SS(bending_theory="x", solver_type="y"), ValueError,
     "'bending_theory' should be one of 'mindlin' | 'kirchhoff'"),
    (lambda: SS(solver_type="Direct"), ValueError,
     "'solver_type' should be one of 'direct' | 'iterative'"),
    (lambda: SS(bending_theory=5), TypeError,
     "Argument 'bending_theory' has incorrect type (expected str, got int)"),
    (lambda: PD(date=1), TypeError, "Argument 'date' has incorrect type (expected str, got int)"),
    (lambda: MS(average_1d=None), TypeError, "must be real number, not NoneType"),
    (lambda: PD("p"), TypeError, "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: MS(1.0), TypeError, "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: SS(True), TypeError, "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: CO(7, "C", CO.ECPart.GENERAL, *range(10)), TypeError,
     "__init__() takes at most 13 positional arguments (14 given)"),
    (lambda: CO(7, "C"), TypeError, "__init__() takes at least 4 positional arguments (3 given)"),
])
def test_refusals(make, error, message):
    with pytest.raises(error) as info:
        make()
    assert str(info.value) == message


def test_part_that_fails_only_when_serialised():
    with pytest.raises(AttributeError):
        CO(7, "C", 1)._serialize()
