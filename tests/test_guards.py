"""Load guards that every extension module of the kit shares: a second import gives the loaded
module, a second module object and a second interpreter are refused; an interpreter that ends
releases what the kit made there."""

import ast
import importlib
import importlib.machinery
import importlib.util
import inspect
import io
import json
import os
import subprocess
import sys
from pathlib import Path

import pytest

import tarnel
from tests.scale import SANITIZED

try:
    import _interpreters as interpreters
except ImportError:  # before 3.13
    interpreters = pytest.importorskip("_xxsubinterpreters")

# Every product module, and the binding layer's own test module.
MODULES = ["tarnel._bindtest", "tarnel.geometry", "tarnel.external.ostrel", "tarnel.quenlo",
           "tarnel.parametrization",
           "tarnel.external.melvar.object", "tarnel.external.melvar.melvar",
           "tarnel.external.spreadsheet", "tarnel.external.excel", "tarnel.external.word",
           "tarnel.external.dynamo", "tarnel.external.plindor", "tarnel.external.generic",
           "tarnel.external.drumlet", "tarnel.external.caldrine", "tarnel.external.wandrel",
           "tarnel.external.merrowin", "tarnel.external.robot", "tarnel.external.kestrum",
           "tarnel.external.brondel", "tarnel.external.sedrona",
           "tarnel.external.fennick.objects", "tarnel.external.fennick.fennick"]

# The attributes that the import system sets again on a reload.
IMPORT_ATTRIBUTES = ("__package__", "__loader__", "__spec__", "__file__")

# Calls that read a module's state, made again after its refused second load.
STILL_SERVED = {
    "tarnel.external.kestrum": (lambda m: m.Node(1, 2, 3, 4).z, 4.0),
    "tarnel.external.fennick.objects": (lambda m: m.ProjectData()._serialize(),
                                        {"fatigue_check": False}),
}

GUARD = ("Interpreter change detected - this module can only be loaded into one interpreter per "
         "process.")


def installed_modules():
    """The dotted names of the extension files installed in the package."""
    root = Path(tarnel.__file__).parent
    suffixes = sorted(importlib.machinery.EXTENSION_SUFFIXES, key=len, reverse=True)
    names = set()
    for path in root.rglob("*"):
        suffix = next((s for s in suffixes if path.name.endswith(s)), None)
        if suffix is not None:
            parts = path.relative_to(root.parent).parts
            names.add(".".join(parts[:-1] + (parts[-1][:-len(suffix)],)))
    return names


def test_the_table_holds_every_installed_module():
    # The other _bindtest modules are the binding layer's test tables and failing loads; the table
    # holds the binding layer's own whether or not the test modules are installed.
    tested = {name for name in installed_modules() if not name.startswith("tarnel._bindtest")}
    assert tested | {"tarnel._bindtest"} == set(MODULES)


@pytest.mark.parametrize("name", MODULES)
def test_import_twice_gives_the_same_module(name):
    module = importlib.import_module(name)
    assert importlib.import_module(name) is module
    before = dict(vars(module))
    importlib.reload(module)  # initialising the same module object again does nothing
    after = vars(module)
    assert list(after) == list(before)
    assert [key for key, value in before.items()
            if after[key] is not value and key not in IMPORT_ATTRIBUTES] == []
    assert after["__spec__"].name == name and after["__file__"] == before["__file__"]


@pytest.mark.parametrize("name", MODULES)
def test_second_module_object_is_refused(name):
    module = importlib.import_module(name)
    before = dict(vars(module))
    found = importlib.util.find_spec(name)
    second = importlib.util.module_from_spec(found)
    assert second is not module
    with pytest.raises(RuntimeError) as info:
        found.loader.exec_module(second)
    assert str(info.value) == (f"Module '{name.rpartition('.')[2]}' has already been imported. "
                               "Re-initialisation is not supported.")
    assert sys.modules[name] is module
    after = vars(module)
    assert list(after) == list(before)
    assert all(after[key] is value for key, value in before.items())
    if name in STILL_SERVED:
        call, expected = STILL_SERVED[name]
        assert call(module) == expected


def import_refusal(name, isolated):
    """The ImportError text of `import name` in a new interpreter, isolated or legacy."""
    if hasattr(interpreters, "new_config"):
        interp = interpreters.create("isolated" if isolated else "legacy")
        try:
            failure = interpreters.run_string(interp, f"import {name}")
        finally:
            interpreters.destroy(interp)
        assert failure.type.__name__ == "ImportError"
        return failure.msg
    interp = interpreters.create(isolated=isolated)
    try:
        with pytest.raises(interpreters.RunFailedError) as info:
            interpreters.run_string(interp, f"import {name}")
    finally:
        interpreters.destroy(interp)
    kind, _, message = str(info.value).partition(": ")
    assert kind == "<class 'ImportError'>"
    return message


def isolated_refusal(name):
    """Since 3.12 an isolated interpreter has a GIL of its own, and the interpreter refuses a
    module that does not declare support for one before the module's guard runs."""
    if sys.version_info < (3, 12):
        return GUARD
    return f"module {name} does not support loading in subinterpreters"


@pytest.mark.parametrize("isolated", [True, False])
@pytest.mark.parametrize("name", MODULES)
def test_second_interpreter_is_refused(name, isolated):
    importlib.import_module(name)  # loaded in this interpreter first
    assert import_refusal(name, isolated) == (isolated_refusal(name) if isolated else GUARD)


# The start of the scripts below, each run in a process of its own, where nothing of the kit has
# loaded yet: new legacy interpreters, code run there, and imports kept out of them.
IN_NEW_INTERPRETERS = '''
import sys
try:
    import _interpreters as interpreters
except ImportError:  # before 3.13
    import _xxsubinterpreters as interpreters


def new_interpreter():
    if hasattr(interpreters, "new_config"):
        return interpreters.create("legacy")
    return interpreters.create(isolated=False)


def run(interp, code):
    """The name of the exception that `code` raised in `interp`, or None."""
    if hasattr(interpreters, "new_config"):
        failure = interpreters.run_string(interp, code)
        return None if failure is None else failure.type.__name__
    try:
        interpreters.run_string(interp, code)
    except interpreters.RunFailedError as error:
        return str(error).partition(":")[0].removeprefix("<class '").removesuffix("'>")


def blocking(names):
    """Code that keeps the modules `names` (separated by spaces) out of an interpreter.
    charset_normalizer, which refuses new interpreters, gives way to an empty module of a version
    requests accepts: older releases of requests fail to import without it or chardet."""
    code = "import sys, types; "
    for each in names.split():
        if each == "charset_normalizer":
            code += ("sys.modules['charset_normalizer'] = types.ModuleType('charset_normalizer'); "
                     "sys.modules['charset_normalizer'].__version__ = '3.0.0'; ")
        else:
            code += f"sys.modules[{each!r}] = None; "
    return code
'''

# A load in a new interpreter, made to fail there by an import that the interpreter refuses, then
# the module imported in the main interpreter and called.
ELSEWHERE = IN_NEW_INTERPRETERS + '''
import inspect

name, blocked, keep, call = sys.argv[1:]
interp = new_interpreter()
print(run(interp, blocking(blocked) + "import " + name))
if keep == "ended":
    interpreters.destroy(interp)
try:
    import importlib
    m = importlib.import_module(name)
except ImportError as error:
    print("refused:", error)
else:
    print(repr(eval(call)))
'''

# What each module is asked once loaded, and the imports that fail its load in the new interpreter:
# pandas as brondel's last, where the kit modules it imports before (ostrel, quenlo) have loaded
# there and hold the process while that interpreter lives; the platform's core as the first.
# Modules of others that keep to the first interpreter that loads them stay out of the new one:
# charset_normalizer, which requests takes where it is installed, and isal while that interpreter
# lives (3.12 frees a single-phase module such as isal's twice at exit once two living
# interpreters have imported it).
CALLS = {
    "tarnel.external.brondel": "m._Material(m.SoilType.SAND, 18, 20, cohesion=2).serialize()",
    "tarnel.external.kestrum": "m.Node(1, 2, 3, 4).z",
    "tarnel.external.sedrona": "repr(m._Curve(m._Point(10, 1), m._Point(0, 0)))",
    "tarnel.quenlo": "[p.name for p in inspect.signature(m.API).parameters]",
}
FAILED_ELSEWHERE = [("tarnel.external.brondel", "pandas charset_normalizer", "ended")] + [
    (name, "tarnel.core isal" if keep == "alive" else "tarnel.core", keep)
    for name in CALLS for keep in ("alive", "ended")]


def script_lines(script, *args, env=None):
    """The lines that `script` prints, run with `args` in a process of its own."""
    done = subprocess.run([sys.executable, "-c", script, *args], capture_output=True, text=True,
                          timeout=120, env=env)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def elsewhere_first(name, blocked, keep, call):
    return script_lines(ELSEWHERE, name, blocked, keep, call)


@pytest.mark.parametrize("name, blocked, keep", FAILED_ELSEWHERE)
def test_a_load_that_failed_elsewhere_leaves_the_process_free(name, blocked, keep):
    expected = eval(CALLS[name], {"m": importlib.import_module(name), "inspect": inspect})
    failed, result = elsewhere_first(name, blocked, keep, CALLS[name])
    assert failed in {"ModuleNotFoundError", "<class 'ModuleNotFoundError'>"}
    assert result == repr(expected)


@pytest.mark.parametrize("keep, outcome", [("alive", f"refused: {GUARD}"), ("ended", "True")])
def test_a_load_elsewhere_holds_the_process_while_its_interpreter_lives(keep, outcome):
    # The binding layer's test module, which imports the standard library alone.
    importlib.import_module("tarnel._bindtest")
    loaded, result = elsewhere_first("tarnel._bindtest", "", keep, "inspect.isclass(m.Record)")
    assert (loaded, result) == ("None", outcome)


def call_result(call, namespace):
    """The value of a call's last expression, its statements run in `namespace` first."""
    tree = ast.parse(call)
    last = ast.Expression(tree.body.pop().value)
    exec(compile(tree, "<call>", "exec"), namespace)
    return eval(compile(last, "<call>", "eval"), namespace)


# A module loaded and called in new interpreters, each ended before the next, then in this
# process's own interpreter: what a cycle of each of the module's calls leaves in use, and what a
# cycle leaves that imports the same modules of others alone. Every allocation goes to the C
# allocator (PYTHONMALLOC=malloc), which counts the bytes in use exactly, where the resident memory
# moves by whole regions now and then. A call is code whose last statement is an expression: its
# value is the call's result.
CYCLES = IN_NEW_INTERPRETERS + '''
import ast
import ctypes
import importlib
import inspect
import io
import json
import tempfile

name, blocked, warm, rounds = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:5])
calls = sys.argv[5:]
''' + inspect.getsource(call_result) + '''
# The modules of others that a load brings, in their order, without the kit's compiled ones.
LISTED = """
import importlib.machinery, json
compiled = tuple(importlib.machinery.EXTENSION_SUFFIXES)
json.dump([each for each, module in sys.modules.items() if module is not None and not (
    each.startswith("tarnel.") and getattr(module, "__file__", "").endswith(compiled))],
    open({!r}, "w"))
"""


class Usage(ctypes.Structure):
    _fields_ = [(field, ctypes.c_size_t) for field in (
        "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks", "uordblks",
        "fordblks", "keepcost")]


usage = ctypes.CDLL(None).mallinfo2
usage.restype = Usage


def in_use():
    now = usage()
    return now.uordblks + now.hblkhd


def ended(code):
    interp = new_interpreter()
    try:
        return run(interp, code)
    finally:
        interpreters.destroy(interp)


def growth(code):
    """The median of what a cycle leaves: what an ended interpreter keeps, it keeps every cycle,
    while a cache of the process grows once in a while."""
    for _ in range(warm):
        ended(code)
    left = []
    for _ in range(rounds):
        before = in_use()
        ended(code)
        left.append(in_use() - before)
    return sorted(left)[len(left) // 2]


loads = [blocking(blocked) + f"import io, inspect, {name} as m\\n{call}" for call in calls]
others = {}
with tempfile.NamedTemporaryFile("r") as listing:
    listed = LISTED.format(listing.name)
    outcomes = []
    for load in loads:
        outcomes.append(ended(f"try:\\n    exec({load!r})\\nfinally:\\n    exec({listed!r})"))
        with open(listing.name) as listed_now:
            others.update(dict.fromkeys(json.load(listed_now)))
print(json.dumps(outcomes))
others = list(others)
plain = blocking(blocked) + f"import importlib; [importlib.import_module(n) for n in {others}]"
# Without rounds to compare (the sanitizer run's single cycle), the cycle of the imports alone is
# not run.
print(growth(plain) if rounds > 1 else 0, *map(growth, loads))
here = {"m": importlib.import_module(name), "io": io, "inspect": inspect}
print(json.dumps([repr(call_result(call, dict(here))) for call in calls]))
'''

# The calls of each module, made in every new interpreter and then in this process's own: one
# call of each module, then the calls that link a module's objects to one another. numpy loads
# once per process: the modules that import it load with numpy kept out of the new interpreters,
# which fails their loads there, so they have their one call alone. charset_normalizer, which
# requests takes where it is installed, keeps to the first interpreter that loads it.
ENDED_CALLS = [
    ("tarnel._bindtest", "m.Record(2, 'a').__dict__"),
    ("tarnel.geometry", "m.Line((0, 0, 0), (1, 2, 2)).length"),
    ("tarnel.external.ostrel", "m._get_file_body('YWI=').read()"),
    ("tarnel.quenlo", "vars(m.FileResource(3))"),
    ("tarnel.parametrization", "vars(m.NumberField('N', min=1, max=10))"),
    ("tarnel.external.melvar.object", "m.Node(1, 'n', 1, 0, 0)._serialize()"),
    ("tarnel.external.melvar.object", """
nodes = [m.Node(i, f'n{i}', i, i % 2, 0) for i in range(1, 6)]
material = m.Material(9, 'C30/37')
plane = m.Plane(2, 'p', 0.2, material, corner_nodes=nodes[:3], internal_nodes=[nodes[3]])
edge = m.InternalEdge(11, 'e', plane, nodes[0], nodes[3])
beam = m.Beam(6, 'b', nodes[0], nodes[1], m.RectangularCrossSection(3, 'r', material, 1, 2))
hinges = (m.HingeOnPlane(1, 'h', (plane, 2)), m.HingeOnPlane(2, 'i', edge),
          m.HingeOnBeam(3, 'j', beam, m.HingeOnBeam.Position.BEGIN))
group = m.LoadGroup(1, 'g', m.LoadGroup.LoadOption.PERMANENT)
case = m.PermanentLoadCase(2, 'c', 'd', group, m.LoadCase.PermanentLoadType.STANDARD)
loads = (m.LineForceSurface(3, 'f', (plane, 2), case, 1), m.LineForceSurface(4, 'g', edge, case, 1),
         m.ThermalSurfaceLoad(5, 't', case, plane, None, 1, 2))
[each._serialize() for each in (edge, beam, *hinges, group, case, *loads)]
"""),
    ("tarnel.external.melvar.melvar", "m.Model().create_node('n', 0, 0, 0)._serialize()"),
    ("tarnel.external.spreadsheet", "m.NamedInputCell('x', 1.5).serialize()"),
    ("tarnel.external.excel", "vars(m.Macro('m'))"),
    ("tarnel.external.word", "vars(m.WordFileTag('t', 1))"),
    ("tarnel.external.dynamo", "m.DynamoFile(m.File.from_data(b'{}')).generate().getvalue()"),
    ("tarnel.external.plindor", "vars(m.EnergyOptimizationAction([1], goal=1, accuracy=2))"),
    ("tarnel.external.generic", "vars(m.GenericAnalysis(files=[], executable_key='k'))"),
    ("tarnel.external.drumlet",
     "m.DrumletAnalysis(io.BytesIO(b'x'))._generate_job_content()._data"),
    ("tarnel.external.caldrine",
     "m.CaldrineAnalysis(io.BytesIO(b'x'))._generate_job_content()._data"),
    ("tarnel.external.wandrel",
     "m.WandrelAnalysis(io.BytesIO(b'x'))._generate_job_content()._data"),
    ("tarnel.external.merrowin", "vars(m.MerrowinAnalysis(m.File.from_data(b'x')))['_queue_name']"),
    ("tarnel.external.robot",
     "m.RobotAnalysis(m.File.from_data(b'x'))._generate_job_content()._data"),
    ("tarnel.external.kestrum",
     "(lambda nodes: (nodes.create(1, 2, 3).z, nodes._serialize()))(m.NodeInterface())"),
    ("tarnel.external.kestrum", """
nodes = m.NodeInterface()
a, b = nodes.create(0, 0, 0), nodes.create(1, 0, 0)
lines = m.LineInterface()
lines.create(a, b).id, lines._serialize()
"""),
    ("tarnel.external.kestrum", """
model = m.Model()
material = model.materials.add_from_catalog('C12/15', m.Material.DesignCode.EURO_CODE)
section = model.cross_sections.create_rectangular(0.2, 0.4, name='R')
n = [model.nodes.create(x, y, 0) for x, y in ((0, 0), (4, 0), (4, 3), (0, 3))]
edges = [model.lines.create(n[0], n[1]), model.lines.create(n[1], n[2]),
         model.lines.create(n[2], n[3], m.CircleArc((2, 3, 0), (0, 0, 1), 1.5)),
         model.lines.create(n[3], n[0])]
vector = model.references.create_vector((0, 0, 0), (0, 0, 1))
beam = edges[0].define_as_beam(material, section, local_z_reference=vector)
edges[1].split_by_number(2)
domain = model.domains.create(edges, surface_type=m.Domain.SurfaceType.PLATE, thickness=0.2,
                              material=material)
support = model.node_supports.create_relative_to_member(n[0], stiffness_z=1e10)
model.line_supports.create_on_member(beam, 1, 2, 3)
dead, live = model.load_cases.create('dead'), model.load_cases.create()
model.loads.create_beam_self_weight(dead, beam)
model.loads.create_domain_constant(live, domain, (0, 0, -5))
uls = model.load_combinations.create(m.LoadCombination.Type.ULS, {dead: 1.35, live: 1.5})
model.sections.create((0, 1, 0), (4, 1, 0), (0, 1, 0))
model.results.nodal_support_forces([support])
model.results.section_surface_forces(None, [uls])
model._serialize()
"""),
    ("tarnel.external.brondel", "m._Material(m.SoilType.SAND, 18, 20, cohesion=2).serialize()"),
    ("tarnel.external.sedrona", "repr(m._Curve(m._Point(10, 1), m._Point(0, 0)))"),
    ("tarnel.external.sedrona", """
model = m.Model2D(m.CalculationModel.ISOTACHE, m.ConsolidationModel.DARCY,
                  [(0, 0), (50, 0), (100, 0)], False)
model.create_material('Sand', 18, 20, m.Color(220, 92, 156), cv=12)
points = [model.create_point(0, 1), model.create_point(50, 0), model.create_point(100, 1)]
pl_line = model.create_pl_line(points, is_phreatic=True)
model.create_layer([model.create_point(0, 2), model.create_point(100, 2)], 'Sand', pl_line, 0)
model.create_vertical(25)
model.create_non_uniform_load('n', [(0, 2), (50, 3), (100, 2)])
model._serialize()
"""),
    ("tarnel.external.fennick.objects", "m.ProjectData()._serialize()"),
    ("tarnel.external.fennick.objects", """
section = m.ReinforcedCrossSection(1, 'R', m._ReferenceElement(1, 'CrossSection'))
link = m._ReferenceElement(section.id, 'ReinforcedCrossSection')
check = m.StandardCheckSection(1, 'S', m._ReferenceElement(2, 'CheckMember'), link)
check.create_extreme(description='E', fundamental=m.LoadingULS(m.ResultOfInternalForces()))
member = m.ConcreteMemberDataEc2(m._ReferenceElement(2, 'CheckMember'), m.MemberType.BEAM, None)
keys = [sorted(each._serialize()) for each in (section, check, member)]
keys, check._serialize()['reinf_section'] is link
"""),
    ("tarnel.external.fennick.fennick", "m.RectSection(0.3, 0.5)._parameters"),
    ("tarnel.external.fennick.fennick", """
model = m.Model()
concrete = model.create_concrete_material(m.ConcreteMaterial.C30_37)
steel = model.create_reinforcement_material(m.ReinforcementMaterial.B_500B)
beam = model.create_beam(m.GeneralShape([(0, 0), (1, 0), (1, 1)]), concrete)
beam.create_bar_layer(origin=(0, 0), diameter=0.01, material=steel, number_of_bars=2, delta_y=0.1)
beam.create_extreme()
model._serialize()
"""),
    ("tarnel.external.fennick.fennick", """
model = m.OpenModel()
concrete = model.create_matconcrete_ec2(m.ConcreteMaterial.C30_37)
steel = model.create_matreinforcement_ec2(m.ReinforcementMaterial.B_500B)
shape = model.create_cross_section_parameter(m.CrossSectionType.RECT, concrete, Width=0.3,
                                             Height=0.5)
section = model.create_reinforced_cross_section(shape)
section.create_bar((0.05, 0.05), 0.02, steel)
member = model.create_check_member1d()
model.add_check_section(member, section).create_extreme()
model.add_member_data_ec2(member, m.MemberType.BEAM, m.TwoWaySlabType.SHELL_AS_PLATE)
model._serialize()
"""),
]
# The modules that import numpy, and what their loads raise without it (pandas words its own).
NUMPY_USERS = {"tarnel.geometry": "ModuleNotFoundError",
               "tarnel.parametrization": "ModuleNotFoundError",
               "tarnel.external.melvar.melvar": "ModuleNotFoundError",
               "tarnel.external.dynamo": "ModuleNotFoundError",
               "tarnel.external.brondel": "ImportError"}
# What an ended interpreter may leave per cycle beyond the imports of others, in bytes: a fraction
# of what the kit makes in one interpreter (over 100 kB for a module of a few classes).
CYCLE_ALLOWANCE = 50_000
# Under the sanitizers (SANITIZED) a few cycles run, for the sanitizers' reports; the memory in use
# there is the sanitizers' own.


def ended_cycles(name):
    """For each call of the module: its load's outcome in a new interpreter, what a cycle of it
    leaves beyond a cycle of the same imports alone (that cycle's own), and its result here."""
    calls = [call for module, call in ENDED_CALLS if module == name]
    blocked = "charset_normalizer numpy" if name in NUMPY_USERS else "charset_normalizer"
    outcomes, growth, results = script_lines(CYCLES, name, blocked,
                                             *(("0", "1") if SANITIZED else ("1", "3")), *calls,
                                             env={**os.environ, "PYTHONMALLOC": "malloc"})
    plain, *kit = map(int, growth.split())
    return calls, json.loads(outcomes), [each - plain for each in kit], plain, json.loads(results)


@pytest.mark.parametrize("name", MODULES)
def test_an_ended_interpreter_keeps_nothing_of_the_kit(name):
    here = {"m": importlib.import_module(name), "io": io, "inspect": inspect}
    calls, outcomes, beyond, plain, results = ended_cycles(name)
    assert calls
    for call, loaded, kept, result in zip(calls, outcomes, beyond, results, strict=True):
        assert loaded == NUMPY_USERS.get(name, None), call
        assert SANITIZED or kept <= CYCLE_ALLOWANCE, (
            f"{kept} bytes per cycle beyond the cycle of its imports alone ({plain}): {call}")
        assert result == repr(call_result(call, dict(here))), call
