"""Benchmark of the fennick module against straightforward pure-Python twins, in one run.

Builders: each base and public builder, 5,000 calls on a fresh model, against the twin below,
which takes the same steps in Python and reaches the base builders through self.

Model: a `Model` of 10,000 members (rectangular and general shapes alternating, two bar layers,
two bars, a stirrup with an arc, four extremes with ULS and SLS loadings each) is built by the
kit and by the twin below (the same builders in Python, on the kit's open-model objects); both
models serialise to the same document. Timed: the build, `_serialize()` (the twin: the standard
writer and reader with `_EnumEncoder`), and `generate_xml_input` with the service stubbed.

Results: a UTF-16 result XML of about `--megabytes` MB (default 100) is written by the script.
Timed: the streaming pass alone against an iterparse-and-clear loop; the pass with `extremes()`
of every section against the twin's loop with ElementPath getters (bench/fennick_twin.py);
`extremes()` of complete sections alone; the peak RSS growth of the kit's pass with extremes.
Then `OutputFileParser` getters and `raw_results()` on a document of a fifth of that size.
`--megabytes 0` leaves the results out.

Run:  python bench/fennick_bench.py [--members 10000] [--megabytes 100] [--repeat 3]
"""

import argparse
import base64
import gc
import gzip
import io
import json
import os
import resource
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))

import fennick_twin as twin  # noqa: E402
import tarnel.external.fennick.fennick as ff  # noqa: E402
import tarnel.external.fennick.objects as fo  # noqa: E402
from devplatform import fennick as stand_in  # noqa: E402
from tarnel.core import File  # noqa: E402
from timing import in_turns, without_gc  # noqa: E402

# --- the builder twin ----------------------------------------------------------------------------


def _check_text(name, value):
    if value is not None and type(value) is not str:
        raise TypeError(f"Argument '{name}' has incorrect type (expected str, got "
                        f"{type(value).__name__})")


class TwinModel:
    """The builders as written in Python: the public ones call the base builders through self."""

    def __init__(self, project_data=None, code_settings=None):
        self._mat_concrete_list = []
        self._mat_reinforcement_list = []
        self._cross_section_list = []
        self._reinforced_cross_section_list = []
        self._check_member_list = []
        self._check_section_list = []
        self._attribute_list = []
        self._project_data = project_data or fo.ProjectData()
        self._code_settings = code_settings or fo.CodeSettings()

    def _create_matconcrete_ec2(self, base_material, name=None, e_modulus=32800.0,
                                g_modulus=13667.0, poisson=0.2, unit_mass=2500.0,
                                specific_heat=0.6, thermal_expansion=1e-05,
                                thermal_conductivity=45.0, is_default=False, order_in_code=1,
                                thermal_state=None, fck_28=None, stone_diameter=0.016,
                                cement_class=fo.ConcCementClass.R,
                                aggregate_type=fo.ConcAggregateType.QUARTZITE,
                                diagram_type=fo.ConcDiagramType.PARABOLIC, silica_fume=False,
                                plain_concrete_diagram=False, dep_params=None):
        _check_text("name", name)
        id_ = len(self._mat_concrete_list) + 1
        name = name or fo._MATERIAL_NAMES[base_material]["name"]
        fck = (fck_28 or fo._MATERIAL_PROPERTIES[base_material]["fck"]) * 1000000.0
        thermal_state = thermal_state or fo.ThermalState()
        m = fo.MatConcreteEc2(id_, name, float(e_modulus) * 1000000.0,
                              float(g_modulus) * 1000000.0, poisson, unit_mass, specific_heat,
                              thermal_expansion, thermal_conductivity, is_default, order_in_code,
                              thermal_state, fck, stone_diameter, cement_class, aggregate_type,
                              diagram_type, silica_fume, plain_concrete_diagram, dep_params)
        self._mat_concrete_list.append(m)
        return m

    def _create_matreinforcement_ec2(self, base_material, name=None, e_modulus=200000.0,
                                     g_modulus=83333.0, poisson=0.2, unit_mass=7850.0,
                                     specific_heat=0.6, thermal_expansion=1e-05,
                                     thermal_conductivity=45.0, is_default=False,
                                     order_in_code=1, thermal_state=None,
                                     bar_surface=fo.BarSurface.RIBBED, fyk=None, ftk_by_fyk=None,
                                     epsuk=None, ftk=None, class_=fo.ReinfClass.B,
                                     type_=fo.ReinfType.BARS,
                                     fabrication=fo.ReinfFabrication.HOT_ROLLED,
                                     diagram_type=fo.ReinfDiagramType.BILINEAR_INCLINED):
        _check_text("name", name)
        id_ = len(self._mat_reinforcement_list) + 1
        name = name or fo._MATERIAL_NAMES[base_material]["name"]
        thermal_state = thermal_state or fo.ThermalState()
        table = fo._MATERIAL_PROPERTIES
        fyk = (fyk or table[base_material]["fyk"]) * 1000000.0
        ftk_by_fyk = ftk_by_fyk or table[base_material]["ftk_by_fyk"]
        ftk = (ftk or table[base_material]["fyk"] * table[base_material]["ftk_by_fyk"]) * 1000000.0
        epsuk = (epsuk or table[base_material]["epsuk"]) * 0.0001
        m = fo.MatReinforcementEc2(id_, name, float(e_modulus) * 1000000.0,
                                   float(g_modulus) * 1000000.0, poisson, unit_mass,
                                   specific_heat, thermal_expansion, thermal_conductivity,
                                   is_default, order_in_code, thermal_state, bar_surface, fyk,
                                   ftk_by_fyk, epsuk, ftk, class_, type_, fabrication,
                                   diagram_type)
        self._mat_reinforcement_list.append(m)
        return m

    def _create_cross_section_component(self, name=None):
        _check_text("name", name)
        id_ = len(self._cross_section_list) + 1
        section = fo.CrossSectionComponent(id_, name or "")
        self._cross_section_list.append(section)
        return section

    def _create_cross_section_parameter(self, cross_section_type, material, name=None,
                                        **parameters):
        _check_text("name", name)
        id_ = len(self._cross_section_list) + 1
        section = fo.CrossSectionParameter(id_, name or "", cross_section_type,
                                           fo._ReferenceElement(material.id, "MatConcrete"),
                                           **parameters)
        self._cross_section_list.append(section)
        return section

    def _create_reinforced_cross_section(self, cross_section, name=None):
        _check_text("name", name)
        id_ = len(self._reinforced_cross_section_list) + 1
        rcs = fo.ReinforcedCrossSection(id_, name or f"R{id_}",
                                        fo._ReferenceElement(cross_section.id, "CrossSection"))
        self._reinforced_cross_section_list.append(rcs)
        return rcs

    def _create_check_member1d(self, name=None):
        _check_text("name", name)
        id_ = len(self._check_member_list) + 1
        member = fo.CheckMember1D(id_, name or f"M {id_}")
        self._check_member_list.append(member)
        return member

    def _add_check_section(self, check_member, reinf_section, description=None):
        _check_text("description", description)
        id_ = len(self._check_section_list) + 1
        check = fo.StandardCheckSection(
            id_, description or f"S{id_}", fo._ReferenceElement(check_member.id, "CheckMember"),
            fo._ReferenceElement(reinf_section.id, "ReinforcedCrossSection"))
        self._check_section_list.append(check)
        return check

    def _add_member_data_ec2(self, member, member_type, two_way_slab_type, calculation_setup=None,
                             coeff_kx_for_wmax=None, exposure_class_data=None,
                             creep_coefficient=None, relative_humidity=None):
        self._attribute_list.append(fo.ConcreteMemberDataEc2(
            fo._ReferenceElement(member.id, "CheckMember"), member_type, two_way_slab_type,
            calculation_setup, coeff_kx_for_wmax, exposure_class_data, creep_coefficient,
            relative_humidity))

    def create_concrete_material(self, base_material, name=None, *, unit_mass=2500.0, fck=None,
                                 stone_diameter=0.016, cement_class=fo.ConcCementClass.R,
                                 aggregate_type=fo.ConcAggregateType.QUARTZITE,
                                 diagram_type=fo.ConcDiagramType.PARABOLIC, silica_fume=False,
                                 plain_concrete_diagram=False, dep_params=None):
        _check_text("name", name)
        return self._create_matconcrete_ec2(
            base_material, name, unit_mass=float(unit_mass), fck_28=fck,
            stone_diameter=float(stone_diameter), cement_class=cement_class,
            aggregate_type=aggregate_type, diagram_type=diagram_type, silica_fume=silica_fume,
            plain_concrete_diagram=plain_concrete_diagram, dep_params=dep_params)

    def create_reinforcement_material(self, base_material, name=None, *, unit_mass=7850.0,
                                      e_modulus=200000.0, fyk=None, ftk_by_fyk=None, epsuk=None,
                                      type_=fo.ReinfType.BARS, bar_surface=fo.BarSurface.RIBBED,
                                      class_=fo.ReinfClass.B,
                                      fabrication=fo.ReinfFabrication.HOT_ROLLED,
                                      diagram_type=fo.ReinfDiagramType.BILINEAR_INCLINED):
        _check_text("name", name)
        if not fyk or not ftk_by_fyk:
            row = fo._MATERIAL_PROPERTIES[base_material]
            fyk = fyk or row["fyk"]
            ftk_by_fyk = ftk_by_fyk or row["ftk_by_fyk"]
        return self._create_matreinforcement_ec2(
            base_material, name, unit_mass=float(unit_mass), e_modulus=float(e_modulus), fyk=fyk,
            ftk_by_fyk=ftk_by_fyk, ftk=fyk * ftk_by_fyk, epsuk=epsuk, type_=type_,
            bar_surface=bar_surface, class_=class_, fabrication=fabrication,
            diagram_type=diagram_type)

    def _create_1d_section(self, member_type, cs, material, calculation_control=None, name=None,
                           rcs_name=None, exposure_classes=None, coeff_kx=None,
                           creep_coefficient=None, relative_humidity=None, *,
                           design_member_name=None):
        _check_text("name", name)
        _check_text("rcs_name", rcs_name)
        _check_text("design_member_name", design_member_name)
        if isinstance(cs, ff.GeneralShape):
            section = self._create_cross_section_component()
            section.create_component(cs._outline, material, openings=cs._openings)
        else:
            section = self._create_cross_section_parameter(cs._type, material, None,
                                                           **dict(cs._parameters))
        rcs = self._create_reinforced_cross_section(section, rcs_name)
        member = self._create_check_member1d(design_member_name)
        check = self._add_check_section(member, rcs, name)
        self._add_member_data_ec2(member, member_type, fo.TwoWaySlabType.SLAB,
                                  calculation_setup=calculation_control,
                                  coeff_kx_for_wmax=coeff_kx,
                                  exposure_class_data=exposure_classes,
                                  creep_coefficient=creep_coefficient,
                                  relative_humidity=relative_humidity)
        return rcs, check

    def create_beam(self, cs, material, *, calculation_control=None, name=None, rcs_name=None,
                    design_member_name=None, exposure_classes=None, coeff_kx=None,
                    creep_coefficient=None, relative_humidity=None):
        _check_text("name", name)
        _check_text("rcs_name", rcs_name)
        _check_text("design_member_name", design_member_name)
        rcs, check = self._create_1d_section(
            fo.MemberType.BEAM, cs, material, calculation_control, name, rcs_name,
            exposure_classes, coeff_kx, creep_coefficient, relative_humidity,
            design_member_name=design_member_name)
        return ff.Beam(rcs, check)

    def _serialize(self):
        doc = {name: [(type(o).__name__, o) for o in getattr(self, "_" + name)]
               for name, _ in stand_in.LISTS}
        doc["project_data"] = self._project_data
        doc["code_settings"] = self._code_settings
        return json.loads(json.dumps(doc, cls=ff._EnumEncoder))

    def generate_xml_input(self, *, as_file=False):
        text = json.dumps(self._serialize())
        body = {"input": base64.b64encode(gzip.compress(text.encode("utf-8"))).decode("ascii")}
        answer = ff._post_on_addon_endpoint("fillfennicktemplate/v3/jobs/", body, timeout=60)
        data = gzip.decompress(base64.b64decode(answer["input_file"]))
        return File.from_data(data) if as_file else io.BytesIO(data)


# --- the model benchmark ---------------------------------------------------------------------------


def build(cls, members):
    model = cls()
    concrete = model.create_concrete_material(fo.ConcreteMaterial.C30_37)
    steel = model.create_reinforcement_material(fo.ReinforcementMaterial.B_500B)
    rect = ff.RectSection(0.3, 0.5)
    shape = ff.GeneralShape([(0, 0), (0.4, 0), (0.4, 0.6), (0, 0.6)])
    forces = fo.ResultOfInternalForces(N=-100.0, My=50.0)
    uls, sls = fo.LoadingULS(forces), fo.LoadingSLS(forces)
    for i in range(members):
        member = model.create_beam(shape if i % 2 else rect, concrete)
        member.create_bar_layer(origin=(-0.1, -0.2), diameter=0.016, material=steel,
                                number_of_bars=3, delta_y=0.2)
        member.create_bar_layer(origin=(-0.1, 0.2), diameter=0.016, material=steel,
                                number_of_bars=3, delta_y=0.2)
        member.create_bar((0.0, 0.0), 0.02, steel)
        member.create_bar((0.0, 0.1), 0.02, steel)
        member.create_stirrup([(-0.12, -0.22), ((0.12, -0.22), (0.0, -0.25)), (0.12, 0.22)],
                              0.008, steel, 0.2)
        for _ in range(4):
            member.create_extreme(fundamental=uls, frequent=sls)
    return model


def builder_cases():
    """(title, 5,000 calls of one builder on a fresh model of the given class)."""
    concrete = fo.MatConcreteEc2(1, "C30/37", 1.0, 1.0, 0.2, 1.0, 0.6, 1e-05, 45.0, False, 1,
                                 fo.ThermalState(), 1.0, 0.016, fo.ConcCementClass.R,
                                 fo.ConcAggregateType.QUARTZITE, fo.ConcDiagramType.PARABOLIC,
                                 False, False, None)
    member = fo.CheckMember1D(1, "M 1")
    rcs = fo.ReinforcedCrossSection(1, "R1", fo._ReferenceElement(1, "CrossSection"))
    rect = ff.RectSection(0.3, 0.5)
    shape = ff.GeneralShape([(0, 0), (0.4, 0), (0.4, 0.6), (0, 0.6)])
    beam, slab = fo.MemberType.BEAM, fo.TwoWaySlabType.SLAB
    grade_c, grade_r = fo.ConcreteMaterial.C30_37, fo.ReinforcementMaterial.B_500B
    calls = {
        "_create_matconcrete_ec2": lambda m: m._create_matconcrete_ec2(grade_c),
        "_create_matreinforcement_ec2": lambda m: m._create_matreinforcement_ec2(grade_r),
        "_create_cross_section_component": lambda m: m._create_cross_section_component(),
        "_create_cross_section_parameter": lambda m: m._create_cross_section_parameter(
            rect._type, concrete, None, Width=0.3, Height=0.5),
        "_create_reinforced_cross_section": lambda m: m._create_reinforced_cross_section(rcs),
        "_create_check_member1d": lambda m: m._create_check_member1d(),
        "_add_check_section": lambda m: m._add_check_section(member, rcs),
        "_add_member_data_ec2": lambda m: m._add_member_data_ec2(member, beam, slab),
        "create_concrete_material": lambda m: m.create_concrete_material(grade_c),
        "create_reinforcement_material": lambda m: m.create_reinforcement_material(grade_r),
        "create_beam, rectangle": lambda m: m.create_beam(rect, concrete),
        "create_beam, general shape": lambda m: m.create_beam(shape, concrete),
    }

    def runs(call):
        def run(cls):
            model = cls()
            for _ in range(5000):
                call(model)
        return run

    return [(title, runs(call)) for title, call in calls.items()]


def print_turns(title, kit_run, ref_run, turns, goal, collector=False):
    """Prints both sides' best times, run in turns. Without `collector`, each run starts from a
    collected heap and runs without the collector."""
    if collector:
        t_kit, t_ref = in_turns(kit_run, ref_run, turns)
    else:
        t_kit, t_ref = in_turns(without_gc(kit_run), without_gc(ref_run), turns, gc.collect)
    print(f"{title:58s} kit {t_kit * 1e3:9.1f} ms   reference {t_ref * 1e3:9.1f} ms   "
          f"speed-up {t_ref / t_kit:5.2f}x (goal: at least {goal:.1f}x)")


def model_bench(members, repeat):
    print("Builders, 5,000 calls each on a fresh model")
    for title, run in builder_cases():
        print_turns(f"  {title}", lambda: run(ff.Model), lambda: run(TwinModel), repeat * 5, 1.0)

    print(f"\nModel of {members} members")
    kit, ref = build(ff.Model, members), build(TwinModel, members)
    assert kit._serialize() == ref._serialize(), "the two models differ"
    # The collector's passes over the growing heap are timed on neither side.
    print_turns("build", lambda: build(ff.Model, members), lambda: build(TwinModel, members),
                repeat, 1.0)
    half, full = in_turns(without_gc(lambda: build(ff.Model, members // 2)),
                          without_gc(lambda: build(ff.Model, members)), repeat, gc.collect)
    print(f"{f'build: {members} members against {members // 2}':58s} ratio {full / half:5.2f} "
          "(linear: 2)")
    # The two models stay out of the collector's passes while their documents are made; the
    # passes over the documents themselves are timed on both sides.
    gc.collect()
    gc.freeze()
    print_turns("_serialize()", kit._serialize, ref._serialize, repeat, 5.0, collector=True)
    answer = {"input_file": base64.b64encode(gzip.compress(b"<FennickInput/>")).decode()}
    ff._post_on_addon_endpoint = lambda path, body, timeout: answer
    print_turns("generate_xml_input (service stubbed)", kit.generate_xml_input,
                ref.generate_xml_input, repeat, 2.0, collector=True)


# --- the results benchmark -------------------------------------------------------------------------


def write_results(path, megabytes):
    per_section = len(stand_in.section_xml(1, 4).encode("utf-16")) - 2
    sections = max(1, megabytes * 1_000_000 // per_section)
    with open(path, "wb") as out:
        out.write('<?xml version="1.0" encoding="utf-16"?>\n<ResultsOfCheck>\n'.encode("utf-16"))
        for start in range(1, sections + 1, 500):
            block = "".join(stand_in.section_xml(i, 4)
                            for i in range(start, min(start + 500, sections + 1)))
            out.write(block.encode("utf-16-le"))
        out.write("</ResultsOfCheck>\n".encode("utf-16-le"))
    return sections


def iterparse_loop(path):
    with open(path, "rb") as f:
        for _, e in ET.iterparse(f):
            if e.tag == "SectionConcreteCheckResult":
                int(e.find("SectionId").text)
                e.clear()


def kit_pass(path, extremes):
    with open(path, "rb") as f:
        for s in ff.RcsOutputFileParser(f).section_results():
            if extremes:
                s.extremes()


def twin_pass(path):
    with open(path, "rb") as f:
        for s in twin.RcsOutputFileParser(f).section_results():
            s.extremes()


def peak_rss_growth(run):
    import subprocess
    code = ("import resource, sys; sys.path[:0] = " + repr(sys.path[:2]) + "; import fennick_bench as b;"
            "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss;"
            f"b.kit_pass({run!r}, True);"
            "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True)
    return int(out.stdout) / 1024


def results_bench(megabytes, repeat):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "results.xml")
        sections = write_results(path, megabytes)
        size = os.path.getsize(path) / 1e6
        print(f"\nResult XML of {size:.0f} MB, {sections} sections of 4 extremes")
        with open(path, "rb") as f:
            kit = [(s.id_, s.extremes()) for s, _ in zip(ff.RcsOutputFileParser(f).section_results(), range(50))]
        with open(path, "rb") as f:
            ref = [(s.id_, s.extremes()) for s, _ in zip(twin.RcsOutputFileParser(f).section_results(), range(50))]
        assert repr(kit) == repr(ref), "the readers differ"
        print_turns("pass alone, against iterparse-and-clear", lambda: kit_pass(path, False),
                    lambda: iterparse_loop(path), repeat, 1.0, collector=True)
        print_turns("pass with extremes(), against the twin", lambda: kit_pass(path, True),
                    lambda: twin_pass(path), repeat, 2.0, collector=True)
        root = ET.parse(path).getroot()
        elements = list(root)[:2000]
        kit_sections = [ff.RcsOutputFileParser.SectionResult(1, e) for e in elements]
        ref_sections = [twin.SectionResult(1, e) for e in elements]
        del root
        gc.collect()
        gc.freeze()
        print_turns(f"extremes() of {len(elements)} complete sections",
                    lambda: [s.extremes() for s in kit_sections],
                    lambda: [s.extremes() for s in ref_sections], repeat, 5.0, collector=True)
        growth = peak_rss_growth(path)
        print(f"{'peak RSS growth of the pass with extremes()':58s} {growth:9.1f} MB "
              f"(goal: under 32 MB)")

        small = os.path.join(tmp, "small.xml")
        write_results(small, max(1, megabytes // 5))
        with open(small, "rb") as f:
            data = f.read()
        print(f"\nOutputFileParser on {len(data) / 1e6:.0f} MB")
        kit_whole = ff.OutputFileParser(io.BytesIO(data))
        ref_whole = twin.OutputFileParser(io.BytesIO(data))
        gc.collect()
        gc.freeze()
        ids = kit_whole.section_ids[:: max(1, len(kit_whole.section_ids) // 20)]

        def getters(parser):
            return [getattr(parser, m)(i) for i in ids
                    for m in ("capacity_results", "shear_results", "crack_width_results",
                              "detailing_results", "stress_limitation_results",
                              "fatigue_results")]

        assert repr(getters(kit_whole)) == repr(getters(ref_whole))
        assert kit_whole.raw_results() == ref_whole.raw_results()
        print_turns("getters of 20 sections (lookups included)", lambda: getters(kit_whole),
                    lambda: getters(ref_whole), repeat, 3.0, collector=True)
        print_turns("raw_results()", kit_whole.raw_results, ref_whole.raw_results, repeat, 3.0,
                    collector=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--members", type=int, default=10_000)
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    gc.collect()
    model_bench(args.members, args.repeat)
    if args.megabytes > 0:
        results_bench(args.megabytes, args.repeat)


if __name__ == "__main__":
    main()
