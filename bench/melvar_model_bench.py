"""Benchmark of the melvar `Model` against its plain Python twin (melvar_model_twin.py).

Both sides build the kit's own object classes, so their model documents can be compared: every
run checks that the two `_serialize()` documents are equal before it prints a time.

  (a) each of the 52 creation methods called --calls times on a fresh small model;
  (b) a large model (10,000 nodes, 10,000 beams, 2,000 four-cornered planes, 4,000 supports,
      20 load cases, 20,000 loads, 100 combinations): the build, timed at a tenth of the size
      and at full size (time per object at both, to show how each side grows), and
      `_serialize()` of the full model.

The ratios are twin time / kit time. When the compiled module is not built yet, the twin is
timed alone.

Run:  python bench/melvar_model_bench.py [--calls 10000] [--repeat 3] [--large-repeat 1]
"""

import argparse
import sys
import time
from pathlib import Path
from types import SimpleNamespace

sys.path.insert(0, str(Path(__file__).resolve().parent))

import melvar_model_twin as twin  # noqa: E402
import tarnel.external.melvar.object as mo  # noqa: E402
from timing import best, without_gc  # noqa: E402

try:
    from tarnel.external.melvar.melvar import Model as KitModel
except ImportError as error:
    KitModel = None
    MISSING = str(error)

WIDTH = 44
LARGE = {"nodes": 10_000, "beams": 10_000, "planes": 2_000, "supports": 4_000,
         "load_cases": 20, "loads": 20_000, "combinations": 100}
TRIANGLE = [(0, 0), (1, 0), (1, 1)]


# --- (a) the creation methods on a small model ---------------------------------------------------


def small(Model):
    """A small model holding one or a few objects of each kind that the creation methods refer
    to, and those objects."""
    m = Model()
    r = SimpleNamespace()
    r.mat, r.mat2 = mo.Material(1, "C30/37"), mo.Material(2, "S235")
    r.layer = m.create_layer("base")
    r.nodes = [m.create_node(f"K{i}", x, y, 0)
               for i, (x, y) in enumerate([(0, 0), (4, 0), (4, 3), (0, 3), (2, 1.5)], 1)]
    r.section = m.create_rectangular_cross_section("R1", r.mat, 0.3, 0.5)
    r.beam = m.create_beam(r.nodes[0], r.nodes[1], r.section)
    r.beam2 = m.create_beam(r.nodes[1], r.nodes[2], r.section)
    span = mo.ArbitraryProfileSpan
    r.span = m.create_arbitrary_profile_span(1.0, span.TypeOfCss.PRISMATIC, r.section, r.section,
                                             span.Alignment.DEFAULT)
    nf = mo.NonLinearFunction
    r.function = m.create_nonlinear_function("f", nf.Type.TRANSLATION, nf.Support.RIGID,
                                             nf.Support.FREE, [(0.0, 0.0), (0.01, 1e5)])
    r.subsoil = m.create_subsoil("soil", stiffness=5e7)
    r.orthotropy = m.create_orthotropy("o", r.mat, 0.2, 1e6)
    r.plane = m.create_plane(r.nodes[:4], 0.2, material=r.mat, internal_nodes=[r.nodes[4]])
    r.edge = m.create_internal_edge(r.plane, r.nodes[0], r.nodes[4])
    lg = mo.LoadGroup
    r.group = m.create_load_group("LG1", lg.LoadOption.VARIABLE, lg.RelationOption.STANDARD,
                                  lg.LoadTypeOption.CAT_A)
    r.permanent_group = m.create_load_group("LG2", lg.LoadOption.PERMANENT)
    lc = mo.LoadCase
    r.case = m.create_variable_load_case("live", "live load", r.group, lc.VariableLoadType.STATIC,
                                         lc.Specification.STANDARD, lc.Duration.LONG)
    r.dead = m.create_permanent_load_case("dead", "self weight", r.permanent_group,
                                          lc.PermanentLoadType.SELF_WEIGHT, lc.Direction.NEG_Z)
    r.combination = m.create_load_combination("C1", mo.LoadCombination.Type.ENVELOPE_ULTIMATE,
                                              {r.case: 1.5, r.dead: 1.35})
    r.nonlinear = m.create_nonlinear_load_combination(mo.NonLinearLoadCombination.Type.ULTIMATE,
                                                      {r.case: 1.0})
    return m, r


def creations():
    """The 52 creation methods, each as a call on a model `m` with the objects `r` of `small`."""
    ps, psl, ls, hp = mo.PointSupport, mo.PointSupportLine, mo.LineSupport, mo.HingeOnPlane
    ll, pl, tl, sl = mo.LineLoad, mo.PointLoad, mo.ThermalLoad, mo.SurfaceLoad
    lfs, fl = mo.LineForceSurface, mo.FreeLoad
    rigid6 = (ps.Freedom.RIGID,) * 6
    return {
        "create_layer": lambda m, r, i: m.create_layer(comment="c"),
        "update_concrete_material": lambda m, r, i: m.update_concrete_material(
            1, "C30/37", mo.Concrete.ECPart.GENERAL, 1e-5, 2500, e_modulus=3.3e10, fck=3e7),
        "create_arbitrary_profile_span": lambda m, r, i: m.create_arbitrary_profile_span(
            2.0, mo.ArbitraryProfileSpan.TypeOfCss.TWO_CSS, r.section, r.section,
            mo.ArbitraryProfileSpan.Alignment.CENTER_LINE),
        "create_rectangular_cross_section": lambda m, r, i: m.create_rectangular_cross_section(
            "R", r.mat, 0.3, 0.6),
        "create_circular_cross_section": lambda m, r, i: m.create_circular_cross_section(
            "C", r.mat, 0.4),
        "create_circular_hollow_cross_section":
            lambda m, r, i: m.create_circular_hollow_cross_section("CH", r.mat, 0.4, 0.01),
        "create_circular_composed_cross_section":
            lambda m, r, i: m.create_circular_composed_cross_section("CC", r.mat, r.mat2, 0.4,
                                                                     0.01),
        "create_numerical_cross_section": lambda m, r, i: m.create_numerical_cross_section(
            "N", r.mat, A=0.1, Iy=1e-3, Iz=2e-3),
        "create_library_cross_section": lambda m, r, i: m.create_library_cross_section(
            mo.LibraryCrossSection.Section.I, "HEA200", r.mat),
        "create_nonlinear_function": lambda m, r, i: m.create_nonlinear_function(
            "f", mo.NonLinearFunction.Type.ROTATION, mo.NonLinearFunction.Support.FLEXIBLE,
            mo.NonLinearFunction.Support.FREE, [(0.0, 0.0), (0.1, 1e3)]),
        "create_subsoil": lambda m, r, i: m.create_subsoil(
            "s", stiffness=5e7, c1z=mo.Subsoil.C1z.NONLINEAR_FUNCTION,
            nonlinear_function=r.function),
        "create_orthotropy": lambda m, r, i: m.create_orthotropy("o", r.mat, 0.25, 1e6, 1e6),
        "create_selection": lambda m, r, i: m.create_selection("sel", [r.nodes[0], r.beam]),
        "create_node": lambda m, r, i: m.create_node(None, i, 0, 1),
        "create_beam": lambda m, r, i: m.create_beam(r.nodes[0], r.nodes[1], r.section,
                                                     layer=r.layer),
        "create_cross_link": lambda m, r, i: m.create_cross_link(r.beam, r.beam2),
        "create_arbitrary_profile": lambda m, r, i: m.create_arbitrary_profile(
            "AP", r.beam, mo.ArbitraryProfile.CDef.RELATIVE, r.section, [r.span]),
        "create_hinge_on_beam": lambda m, r, i: m.create_hinge_on_beam(
            r.beam, mo.HingeOnBeam.Position.BOTH, stiffness_fiy=1e4),
        "create_section_on_beam": lambda m, r, i: m.create_section_on_beam(
            "SB", r.beam, mo.SectionOnBeam.CDef.RELATIVE, 0.5, mo.SectionOnBeam.Origin.FROM_START,
            1, 0),
        "create_section_on_plane": lambda m, r, i: m.create_section_on_plane(
            (0, 0, 0), (4, 3, 0), name=None, draw=mo.SectionOnPlane.Draw.ELEMENT_PLANE),
        "create_rigid_arm": lambda m, r, i: m.create_rigid_arm("RA", r.nodes[0], r.nodes[2],
                                                               True, False),
        "create_load_group": lambda m, r, i: m.create_load_group(
            "LG", mo.LoadGroup.LoadOption.PERMANENT),
        "create_permanent_load_case": lambda m, r, i: m.create_permanent_load_case(
            "PC", "dead", r.permanent_group, mo.LoadCase.PermanentLoadType.SELF_WEIGHT,
            mo.LoadCase.Direction.NEG_Z),
        "create_variable_load_case": lambda m, r, i: m.create_variable_load_case(
            "VC", "live", r.group, mo.LoadCase.VariableLoadType.STATIC,
            mo.LoadCase.Specification.STANDARD, mo.LoadCase.Duration.LONG),
        "create_load_combination": lambda m, r, i: m.create_load_combination(
            "C", mo.LoadCombination.Type.EN_ULS_SET_B, {r.case: 1.5, r.dead: 1.35}),
        "create_nonlinear_load_combination": lambda m, r, i: m.create_nonlinear_load_combination(
            mo.NonLinearLoadCombination.Type.ULTIMATE, {r.case: 1.0}),
        "create_result_class": lambda m, r, i: m.create_result_class("RC", [r.combination],
                                                                     [r.nonlinear]),
        "create_plane": lambda m, r, i: m.create_plane(r.nodes[:4], 0.2, material=r.mat,
                                                       layer=r.layer,
                                                       plane_type=mo.Plane.Type.WALL),
        "create_circular_plane": lambda m, r, i: m.create_circular_plane(
            r.nodes[4], 1.0, 0.2, material=r.mat, axis=(0, 0, 1)),
        "create_open_slab": lambda m, r, i: m.create_open_slab("O", r.plane, r.nodes[:4]),
        "create_internal_edge": lambda m, r, i: m.create_internal_edge(r.plane, r.nodes[0],
                                                                       r.nodes[4]),
        "create_integration_strip": lambda m, r, i: m.create_integration_strip(
            r.plane, (0, 0, 0), (4, 0, 0), 1.0),
        "create_averaging_strip": lambda m, r, i: m.create_averaging_strip(
            r.plane, strip_type=mo.AveragingStrip.Type.POINT, point_1=(1, 1, 0), width=1,
            length=2, angle=0, direction=mo.AveragingStrip.Direction.BOTH),
        "create_point_support": lambda m, r, i: m.create_point_support(
            "PS", r.nodes[0], ps.Type.STANDARD, rigid6, (0.0,) * 6, ps.CSys.GLOBAL),
        "create_point_support_on_beam": lambda m, r, i: m.create_point_support_on_beam(
            r.beam, x=psl.Freedom.RIGID, position_x=0.5),
        "create_line_support_on_beam": lambda m, r, i: m.create_line_support_on_beam(
            r.beam, z=ls.Freedom.NONLINEAR, stiffness_z=1e6, function_z=r.function),
        "create_line_support_on_plane": lambda m, r, i: m.create_line_support_on_plane(
            (r.plane, 1), z=ls.Freedom.RIGID),
        "create_surface_support": lambda m, r, i: m.create_surface_support(r.plane, r.subsoil),
        "create_hinge_on_plane": lambda m, r, i: m.create_hinge_on_plane(
            (r.plane, 2) if i % 2 else r.edge, fix=hp.Freedom.FREE),
        "create_point_load_node": lambda m, r, i: m.create_point_load_node(
            r.nodes[0], r.case, -1e4, direction=mo.PointLoadNode.Direction.Z),
        "create_point_load": lambda m, r, i: m.create_point_load(
            "P", r.case, r.beam, pl.Direction.Z, pl.Type.FORCE, -2e3, None, pl.CDef.RELATIVE,
            0.5),
        "create_point_moment_node": lambda m, r, i: m.create_point_moment_node(
            r.nodes[0], r.case, 5e2, mo.PointMomentNode.Direction.Y),
        "create_line_load": lambda m, r, i: m.create_line_load(
            "L", r.case, r.beam, ll.Type.FORCE, ll.Distribution.UNIFORM, -1e3, -1e3,
            ll.Direction.Z, 0, 1, ll.CDef.RELATIVE, ll.CSys.GLOBAL, ll.Origin.FROM_START, 0, 0),
        "create_line_moment_on_beam": lambda m, r, i: m.create_line_moment_on_beam(
            r.beam, r.case, 2e3, direction=mo.LineMomentOnBeam.Direction.X),
        "create_thermal_load": lambda m, r, i: m.create_thermal_load(
            "T", r.case, r.beam, tl.Distribution.LINEAR, 0, 5, 5, 10, -10, 0, 1,
            tl.CDef.RELATIVE, tl.Origin.FROM_START),
        "create_line_moment_on_plane": lambda m, r, i: m.create_line_moment_on_plane(
            (r.plane, 1), 1e3, 2e3, load_case=r.case),
        "create_line_load_on_plane": lambda m, r, i: m.create_line_load_on_plane(
            (r.plane, 3), -5e3, load_case=r.case, location=lfs.Location.LENGTH,
            c_sys=lfs.CSys.LOCAL),
        "create_surface_load": lambda m, r, i: m.create_surface_load(
            "S", r.case, r.plane, sl.Direction.Z, sl.Type.FORCE, -2e3, sl.CSys.GLOBAL,
            sl.Location.LENGTH),
        "create_thermal_surface_load": lambda m, r, i: m.create_thermal_surface_load(
            "TS", r.case, r.plane, None, 10, -5),
        "create_free_surface_load": lambda m, r, i: m.create_free_surface_load(
            "FS", r.case, fl.Direction.Z, -500, points=TRIANGLE,
            distribution=mo.FreeSurfaceLoad.Distribution.UNIFORM, selection=[r.plane]),
        "create_free_line_load": lambda m, r, i: m.create_free_line_load(
            "FL", r.case, (0, 0), (1, 0), fl.Direction.Z, -1e3, -2e3),
        "create_free_point_load": lambda m, r, i: m.create_free_point_load(
            "FP", r.case, fl.Direction.Z, -5e3, (0.5, 0.5)),
    }


def time_calls(Model, make, calls, repeat):
    """The best time of `calls` calls of `make` on a fresh small model (set up untimed), and the
    model of the last run."""
    models = [small(Model) for _ in range(repeat)]
    done = []

    def run():
        m, r = models.pop()
        for i in range(calls):
            make(m, r, i)
        done.append(m)

    return best(without_gc(run), repeat), done[-1]


# --- (b) a large model -----------------------------------------------------------------------


def counts(scale):
    return {key: max(1, int(value * scale)) for key, value in LARGE.items()}


def large(Model, scale):
    """A large model: the objects of LARGE, times `scale`; references spread over the
    registries."""
    c = counts(scale)
    m = Model()
    mat = mo.Material(1, "C30/37")
    section = m.create_rectangular_cross_section("R", mat, 0.3, 0.5)
    n = c["nodes"]
    nodes = [m.create_node(None, i % 100, i // 100, 0) for i in range(n)]
    beams = [m.create_beam(nodes[i % n], nodes[(i + 1) % n], section) for i in range(c["beams"])]
    planes = [m.create_plane([nodes[4 * k % n], nodes[(4 * k + 1) % n], nodes[(4 * k + 2) % n],
                              nodes[(4 * k + 3) % n]], 0.2, material=mat)
              for k in range(c["planes"])]
    ps, psl, ls = mo.PointSupport, mo.PointSupportLine, mo.LineSupport
    rigid6 = (ps.Freedom.RIGID,) * 6
    quarter = c["supports"] // 4
    for k in range(quarter):
        m.create_point_support(None, nodes[k * 7 % n], ps.Type.STANDARD, rigid6, (0.0,) * 6,
                               ps.CSys.GLOBAL)
        m.create_point_support_on_beam(beams[k * 5 % len(beams)], z=psl.Freedom.RIGID,
                                       position_x=0.5)
        m.create_line_support_on_beam(beams[k * 3 % len(beams)], z=ls.Freedom.RIGID)
        m.create_line_support_on_plane((planes[k % len(planes)], 1), z=ls.Freedom.RIGID)
    lg, lc = mo.LoadGroup, mo.LoadCase
    group = m.create_load_group("LG", lg.LoadOption.VARIABLE, lg.RelationOption.STANDARD,
                                lg.LoadTypeOption.CAT_B)
    cases = [m.create_variable_load_case(f"LC{j}", "live", group, lc.VariableLoadType.STATIC,
                                         lc.Specification.STANDARD, lc.Duration.LONG)
             for j in range(c["load_cases"])]
    ll, sl, lfs = mo.LineLoad, mo.SurfaceLoad, mo.LineForceSurface
    quarter = c["loads"] // 4
    for k in range(quarter):
        case = cases[k % len(cases)]
        m.create_point_load_node(nodes[k * 11 % n], case, -1e4)
        m.create_line_load(None, case, beams[k * 13 % len(beams)], ll.Type.FORCE,
                           ll.Distribution.UNIFORM, -1e3, -1e3, ll.Direction.Z, 0, 1,
                           ll.CDef.RELATIVE, ll.CSys.GLOBAL, ll.Origin.FROM_START, 0, 0)
        plane = planes[k % len(planes)]
        m.create_surface_load(None, case, plane, sl.Direction.Z, sl.Type.FORCE, -2e3,
                              sl.CSys.GLOBAL, sl.Location.LENGTH)
        m.create_line_load_on_plane((plane, 2), -5e3, load_case=case)
    for j in range(c["combinations"]):
        m.create_load_combination(
            f"C{j}", mo.LoadCombination.Type.ENVELOPE_ULTIMATE,
            {cases[j % len(cases)]: 1.5, cases[(j + 1) % len(cases)]: 1.0})
    return m


def object_count(scale):
    c = counts(scale)
    return (1 + c["nodes"] + c["beams"] + c["planes"] + c["supports"] // 4 * 4 + 1
            + c["load_cases"] + c["loads"] // 4 * 4 + c["combinations"])


def same(kit_model, twin_model, what):
    if kit_model is not None:
        assert kit_model._serialize() == twin_model._serialize(), f"documents differ: {what}"


def line(title, t_twin, t_kit, goal=None, unit="ms", factor=1e3):
    text = f"{title:{WIDTH}s} twin {t_twin * factor:9.1f} {unit}"
    if t_kit is not None:
        text += (f"   kit {t_kit * factor:9.2f} {unit}   twin/kit {t_twin / t_kit:6.2f}x")
        if goal is not None:
            text += f" (goal: at least {goal:.0f}x)"
    print(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--calls", type=int, default=10_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--large-repeat", type=int, default=1)
    parser.add_argument("--only", nargs="*", help="creation methods to time (default: all)")
    args = parser.parse_args()
    if KitModel is None:
        print(f"tarnel.external.melvar.melvar is not available ({MISSING}): the twin alone")
    kit = KitModel is not None
    lacking = [name for name in creations() if kit and not hasattr(KitModel, name)]
    if lacking:
        print(f"the kit's Model lacks {len(lacking)} of the 52 creation methods "
              f"({', '.join(lacking[:3])}, ...): the twin alone")
        kit = False

    print(f"(a) each creation method {args.calls} times on a small model "
          f"(best of {args.repeat})")
    ratios = []
    for name, make in creations().items():
        if args.only and name not in args.only:
            continue
        t_twin, m_twin = time_calls(twin.Model, make, args.calls, args.repeat)
        t_kit, m_kit = time_calls(KitModel, make, args.calls, args.repeat) if kit else (None,
                                                                                       None)
        same(m_kit, m_twin, name)
        line(name, t_twin, t_kit)
        if kit:
            ratios.append(t_twin / t_kit)
    if ratios:
        ratios.sort()
        print(f"{'twin/kit over the methods':{WIDTH}s} lowest {ratios[0]:.2f}x   median "
              f"{ratios[len(ratios) // 2]:.2f}x   highest {ratios[-1]:.2f}x")

    print(f"(b) a large model (best of {args.large_repeat})")
    per_object = {}
    for scale in (0.1, 1.0):
        built = {}

        def build(Model, scale=scale, side=None):
            built[side] = large(Model, scale)

        t_twin = best(without_gc(lambda: build(twin.Model, side="twin")), args.large_repeat)
        t_kit = (best(without_gc(lambda: build(KitModel, side="kit")), args.large_repeat)
                 if kit else None)
        same(built.get("kit"), built["twin"], f"large model at {scale}")
        count = object_count(scale)
        assert count == sum(len(v) for k, v in vars(built["twin"]).items()
                            if isinstance(v, (list, dict))), "object count"
        line(f"build, {count} objects", t_twin, t_kit, goal=20 if scale == 1.0 else None)
        per_object[scale] = (t_twin / count, t_kit / count if kit else None)
        line("  per object", t_twin / count, t_kit / count if kit else None, unit="us",
             factor=1e6)
    growth_twin = per_object[1.0][0] / per_object[0.1][0]
    text = f"{'time per object, full size / a tenth':{WIDTH}s} twin {growth_twin:9.2f}x"
    if kit:
        text += f"   kit {per_object[1.0][1] / per_object[0.1][1]:9.2f}x (goal: at most 1.5x)"
    print(text)
    m_twin = built["twin"]
    m_kit = built.get("kit")
    t_twin = best(without_gc(m_twin._serialize), args.large_repeat, keep=True)
    t_kit = best(without_gc(m_kit._serialize), args.large_repeat, keep=True) if kit else None
    line("_serialize(), full size", t_twin, t_kit, goal=4)


if __name__ == "__main__":
    main()
