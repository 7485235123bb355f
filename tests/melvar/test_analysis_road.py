"""The melvar road over real HTTP on devplatform: a Model, generate_xml_input on the template
service, MelvarAnalysis.execute on the "melvar" stand-in worker, the result getters, the worker's
failures and the output tables read back."""

import base64
import io
import json

import pytest

import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo
import tarnel.external.ostrel as ostrel
from devplatform import melvar
from devplatform.common import INVALID
from tarnel.core import File
from tarnel.errors import ExecutionError, LicenseError

ESA = b"ESA model\x00\x01\xff" * 7

@pytest.fixture
def run(platform, clock):
    """The platform with the template service, ostrel polling on the virtual clock."""
    clock.install(ostrel)
    melvar.install(platform)
    return platform


@pytest.fixture
def model():
    m = mm.Model()
    k1, k2, k3 = (m.create_node(f"K{i}", x, 0, 0) for i, x in enumerate((0, 4, 8), 1))
    section = m.create_rectangular_cross_section("R", mo.Material(1, "C30/37"), 0.3, 0.5)
    m.create_beam(k1, k2, section)
    m.create_beam(k2, k3, section)
    group = m.create_load_group("LG1", mo.LoadGroup.LoadOption.PERMANENT)
    dead = m.create_permanent_load_case("LC1", "dead", group,
                                        mo.LoadCase.PermanentLoadType.SELF_WEIGHT,
                                        mo.LoadCase.Direction.NEG_Z)
    uls = m.create_load_combination("C1", mo.LoadCombination.Type.EN_ULS_SET_B, {dead: 1.35})
    m.create_result_class("UGT", [uls])
    return m


def stream(data, as_file):
    return File.from_data(data) if as_file else io.BytesIO(data)


def data(value):
    return value.getvalue_binary() if isinstance(value, File) else value.getvalue()


def sent(platform):
    return json.loads(list(platform.jobs.values())[-1].content)


def analysed(model, **options):
    input_file, def_file = model.generate_xml_input()
    analysis = mm.MelvarAnalysis(input_file, def_file, io.BytesIO(ESA), **options)
    analysis.execute(timeout=10)
    return analysis


@pytest.mark.parametrize("files_as_file", [False, True], ids=["BytesIO inputs", "File inputs"])
def test_road(run, model, files_as_file):
    run.stand_in("melvar")
    input_file, def_file = model.generate_xml_input(as_file=files_as_file)
    assert type(input_file) is (File if files_as_file else io.BytesIO)
    xml = data(input_file)
    analysis = mm.MelvarAnalysis(input_file, def_file, stream(ESA, files_as_file))
    analysis.execute(timeout=10)

    job = sent(run)
    assert list(job) == ["files", "calculation_setting", "xml_doc_name", "result_type",
                         "result_extension", "output_document", "version", "execution_timeout"]
    assert [(f["filename"], f["type"]) for f in job["files"]] == [
        ("melvar_input.xml", "xml"), (melvar.DEF_NAME, "def"), ("melvar_model.esa", "esa")]
    assert base64.b64decode(job["files"][0]["body"]) == xml
    assert job["execution_timeout"] == 10

    expected = melvar.output_xml(xml, doc_name="output")
    output = analysis.get_xml_output_file()
    assert type(output) is io.BytesIO and output.getvalue() == expected
    output_file = analysis.get_xml_output_file(as_file=True)
    assert type(output_file) is File and output_file.getvalue_binary() == expected
    model_file = analysis.get_updated_esa_model(as_file=True)
    assert model_file.getvalue_binary() == melvar.updated_model(ESA, "LIN")
    assert analysis.get_updated_esa_model().getvalue() == melvar.updated_model(ESA, "LIN")
    # New streams on every call.
    assert analysis.get_xml_output_file() is not output
    # A member that the worker did not return.
    assert analysis.get_engineering_report(as_file=True) is None
    with pytest.raises(KeyError):
        analysis.get_engineering_report()


GETTERS = {"output_xml": "get_xml_output_file", "esa_model": "get_updated_esa_model",
           "engineering_report": "get_engineering_report"}


@pytest.mark.parametrize("options, returned", [
    ({"result_type": mm.ResultType.NONE}, ["output_xml"]),
    ({"result_type": mm.ResultType.MODEL}, ["output_xml", "esa_model"]),
    ({"result_type": mm.ResultType.ENGINEERING_REPORT, "output_document": "Summary"},
     ["output_xml", "engineering_report"]),
])
def test_getters_per_result_type(run, model, options, returned):
    run.stand_in("melvar")
    analysis = analysed(model, calculation_setting=mm.CalcSetting.EIG, xml_doc_name=None,
                        **options)
    job = sent(run)
    assert (job["calculation_setting"], job["xml_doc_name"]) == ("EIG", None)
    expected = {"esa_model": melvar.updated_model(ESA, "EIG"),
                "engineering_report": melvar.engineering_report("Summary")}
    for member, getter in GETTERS.items():
        get = getattr(analysis, getter)
        if member not in returned:
            assert get(as_file=True) is None
            with pytest.raises(KeyError):
                get(as_file=False)
        elif member in expected:
            assert get().getvalue() == expected[member]
            assert get(True).getvalue_binary() == expected[member]


@pytest.mark.parametrize("getter", GETTERS.values())
@pytest.mark.parametrize("as_file", [False, True])
def test_result_before_execute(model, getter, as_file):
    analysis = mm.MelvarAnalysis(io.BytesIO(b"<m/>"), io.BytesIO(), io.BytesIO())
    with pytest.raises(ValueError, match=r"^result_content is None, first call \.execute\(\) "
                                         r"before calling get_output\(\)$"):
        getattr(analysis, getter)(as_file=as_file)


EXIT_STATUSES = [
    (1, ExecutionError, "Error running MELVAR analysis, unable to initialize MFC"),
    (2, ExecutionError, "Error running MELVAR analysis"),
    (3, ExecutionError, "Error running MELVAR analysis"),
    (4, ExecutionError, "Error running MELVAR analysis, cannot open project file"),
    (5, ExecutionError, "Error running MELVAR analysis, cannot perform calculation with current "
                        "settings and input"),
    (6, LicenseError, "Error running MELVAR analysis, no license available"),
    (7, ExecutionError, "Error running MELVAR analysis, cannot update the project file with the "
                        "given input XML file"),
    (8, ExecutionError, "Error running MELVAR analysis, cannot generate exports"),
    (9, ExecutionError, "Error running MELVAR analysis, cannot create output XML file"),
]
GENERIC = "Something went wrong during the execution."


@pytest.mark.parametrize("message, error, text", [
    *((f"Melvar execution error: exit status {n}", error, text)
      for n, error, text in EXIT_STATUSES),
    ("Melvar execution error: exit status 10", ExecutionError, GENERIC),
    ("Melvar execution error: exit status 6 ", ExecutionError, GENERIC),
    ("The worker stopped", ExecutionError, GENERIC),
])
def test_worker_failures(run, model, message, error, text):
    run.stand_in("melvar", message=message)
    input_file, def_file = model.generate_xml_input()
    analysis = mm.MelvarAnalysis(input_file, def_file, io.BytesIO(ESA))
    with pytest.raises(error) as raised:
        analysis.execute(timeout=10)
    assert type(raised.value) is error and str(raised.value) == text
    with pytest.raises(ValueError, match="^result_content is None"):
        analysis.get_xml_output_file()


def test_malformed_content_fails_the_job(run, model):
    """A .def name that disagrees with the input XML (changed on its way to the worker)."""
    served = melvar.worker()
    run.worker("melvar", lambda content: served(content.replace(
        f'"filename": "{melvar.DEF_NAME}"'.encode(), b'"filename": "other.def"')))
    input_file, def_file = model.generate_xml_input()
    analysis = mm.MelvarAnalysis(input_file, def_file, io.BytesIO(ESA))
    with pytest.raises(ExecutionError, match=f"^{GENERIC}$"):
        analysis.execute(timeout=10)
    assert list(run.jobs.values())[-1].answer["message"] == INVALID


@pytest.mark.parametrize("as_file", [False, True])
def test_two_tables_from_one_stream(run, model, as_file):
    run.stand_in("melvar")
    analysis = analysed(model)
    output = analysis.get_xml_output_file(as_file=as_file)
    stream = output.open_binary() if as_file else output
    try:
        stream.seek(17)
        nodes = mm.OutputFileParser.get_result(stream, "Nodes")
        assert stream.tell() == 17
        beams = mm.OutputFileParser.get_result(stream, "Beams")
    finally:
        if as_file:
            stream.close()
    assert list(nodes) == ["Node"]
    assert nodes["Node"]["Name"] == ["K1", "K2", "K3"]
    assert nodes["Node"]["x"] == ["0.0", "4.0", "8.0"]
    assert beams["Beam"]["Name"] == ["B1", "B2"]


def test_parent_selects_the_later_table(run, model):
    run.stand_in("melvar")
    output = analysed(model).get_xml_output_file()
    parse = mm.OutputFileParser.get_result
    assert parse(output, "Result classes - UGT") == {
        "ResultClass": {"Name": ["UGT"], "Id": ["1"], "combinations": ["[1]"]}}
    assert parse(output, "Nodes", parent="Result classes - UGT") == {"Displacements": {
        "Node": ["K1", "K2", "K3"], "Uz": [melvar.displacement(1, i) for i in (1, 2, 3)]}}
    assert parse(output, "Beams", parent="Result classes - UGT") == {"Forces": {
        "Beam": ["B1", "B2"], "N": [melvar.normal_force(1, i) for i in (1, 2)]}}
    assert list(parse(output, "Nodes")) == ["Node"]


def test_big_output(run, model):
    run.stand_in("melvar", size=4_000_000)
    output = analysed(model, result_type=mm.ResultType.NONE).get_xml_output_file(as_file=True)
    with output.open_binary() as stream:
        parent = mm.OutputFileParser.get_result(stream, "Beams", parent="Result classes - UGT")
        big = mm.OutputFileParser.get_result(stream, melvar.BIG_TABLE)
    assert parent["Forces"]["Beam"] == ["B1", "B2"]
    column = big["Mesh nodes"]["Node"]
    assert len(column) > 4_000_000 // 100
    assert column == [f"M{k}" for k in range(1, 101)] * (len(column) // 100)
