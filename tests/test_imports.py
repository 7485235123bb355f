"""Every extension module of the kit, imported alone in a fresh interpreter and called once: a load
that crashes or fails on some interpreter shows here by its name, not as a suite that dies."""

import subprocess
import sys

import pytest

from tests.test_guards import installed_modules

# One call into each module, and the repr of what it gives.
CALLS = {
    "tarnel._bindtest": ("sorted(m.layout_routes())",
                         "['dict_keys', 'dict_tags', 'instance_values', 'ordered_dict', 'switch']"),
    "tarnel._bindtest_codec": ("m.base64_encode(b'kit', None)", "b'a2l0'"),
    "tarnel._bindtest_creation": ("m.index_size()", "(0, 0)"),
    "tarnel._bindtest_derived": ("m.text_result(2.5)", "TypeError: Expected unicode, got float"),
    "tarnel._bindtest_forms": ("[tone.name for tone in m.Tone]", "['SOFT', 'LOUD', 'SHRILL']"),
    "tarnel._bindtest_json": ("m.json_dumps({'a': [1, 2.5]})", "'{\"a\": [1, 2.5]}'"),
    "tarnel._bindtest_kinds": ("list(inspect.signature(m.Item).parameters)",
                               "['object_id', 'name']"),
    "tarnel._bindtest_records": ("list(inspect.signature(m.Item).parameters)",
                                 "['object_id', 'name']"),
    "tarnel._bindtest_xml": ("list(inspect.signature(m.read_events).parameters)",
                             "['stream', 'events', 'limit']"),
    "tarnel.geometry": ("m.Vector(1, 2, 2).magnitude", "3.0"),
    "tarnel.parametrization": (
        "[f['name'] for f in type('F', (m.Parametrization,), "
        "{'n': m.NumberField('N', default=4)})()._generate_entity_type()]", "['n']"),
    "tarnel.quenlo": ("m.EntityNotFoundError.__name__", "'EntityNotFoundError'"),
    "tarnel.external.ostrel": ("m._get_file_body('a2l0').read()", "b'kit'"),
    "tarnel.external.brondel": ("m.RoundPile(0.4).diameter", "0.4"),
    "tarnel.external.caldrine": (
        "type(m.CaldrineAnalysis(io.BytesIO(b'x'))._generate_job_content()).__name__",
        "'_JobContent'"),
    "tarnel.external.drumlet": (
        "type(m.DrumletAnalysis(io.BytesIO(b'x'))._generate_job_content()).__name__",
        "'_JobContent'"),
    "tarnel.external.dynamo": ("m.get_dynamo_result(io.BytesIO(b'<a/>'), '1')",
                               "ValueError: Could not find output Node with id '1'"),
    "tarnel.external.excel": ("m.NamedInputCell('n', 1).serialize()",
                              "{'name': 'n', 'value': 1}"),
    "tarnel.external.fennick.fennick": ("type(m.Model()).__name__", "'Model'"),
    "tarnel.external.fennick.objects": ("m.ProjectData()._serialize()",
                                        "{'fatigue_check': False}"),
    "tarnel.external.generic": ("m.GenericAnalysis()",
                                "ValueError: Invalid call: should define `files`, "
                                "`executable_key` or `output_filenames`"),
    "tarnel.external.kestrum": ("m.Node(1, 2, 3, 4).z", "4.0"),
    "tarnel.external.melvar.melvar": ("m.Model().create_node('K1', 1, 2, 3).name", "'K1'"),
    "tarnel.external.melvar.object": ("m.Material(1, 'C30/37')._serialize()",
                                      "{'id': 1, 'name': 'C30/37'}"),
    "tarnel.external.merrowin": ("m.MerrowinAnalysis(io.BytesIO(b'x'))._generate_job_content()",
                                 "NotImplementedError: "),
    "tarnel.external.plindor": ("m.LoadingType(1).name", "'LOAD_CASE'"),
    "tarnel.external.robot": ("m.RobotAnalysis(io.BytesIO(b'x'))._generate_job_content()",
                              "AttributeError: '_io.BytesIO' object has no attribute "
                              "'getvalue_binary'"),
    "tarnel.external.sedrona": ("m.Model2D()", "TypeError: __init__() takes at least 4 positional "
                                               "arguments (1 given)"),
    "tarnel.external.spreadsheet": (
        "m.DirectInputCell('S', 'A', 1, 2).serialize()",
        "{'sheet_name': 'S', 'row': 1, 'column': 'A', 'value': 2}"),
    "tarnel.external.wandrel": (
        "type(m.WandrelAnalysis(io.BytesIO(b'x'))._generate_job_content()).__name__",
        "'_JobContent'"),
    "tarnel.external.word": ("type(m.WordFileTag('k', 'v')).__name__", "'WordFileTag'"),
}

SCRIPT = """
import importlib, inspect, io, sys
m = importlib.import_module(sys.argv[1])
try:
    print(repr(eval(sys.argv[2])))
except Exception as error:
    print(f"{type(error).__name__}: {error}")
"""


def test_the_table_holds_every_installed_module():
    # The binding layer's test modules are there only in a build with them.
    products = {name for name in CALLS if not name.startswith("tarnel._bindtest")}
    assert products <= installed_modules() <= set(CALLS)


@pytest.mark.parametrize("name", CALLS)
def test_each_module_loads_and_answers_in_a_fresh_interpreter(name):
    if name not in installed_modules():
        pytest.skip("the binding layer's test modules are not installed")
    call, expected = CALLS[name]
    done = subprocess.run([sys.executable, "-X", "faulthandler", "-c", SCRIPT, name, call],
                          capture_output=True, text=True, timeout=120)
    assert (done.returncode, done.stdout) == (0, expected + "\n"), done.stderr
