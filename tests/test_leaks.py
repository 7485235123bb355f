"""The modules' hot calls, repeated, keep the number of live objects and the traced memory flat."""

import base64
import io
import json

import pytest

import tarnel._bindtest as bt
import tarnel._bindtest_json as bj
import tarnel.core
import tarnel.errors
import tarnel.geometry as g
import tarnel.parametrization as form
import tarnel.quenlo as q
import tarnel.external.fennick.fennick as ff
import tarnel.external.melvar.melvar as mm
import tarnel.external.melvar.object as mo
from tarnel.core import File
from tarnel.external.ostrel import _StreamedDict
from tarnel.external import excel as xl
from tarnel.external import spreadsheet as ss
import tarnel.external.dynamo as dynamo
import tarnel.external.generic as generic
import tarnel.external.plindor as plindor
import tarnel.external.caldrine as caldrine
import tarnel.external.sedrona as sedrona
from tests.scale import LEAK_CHECK
from tests.scale import rounds as scaled_rounds

# A leak of one object or one small block per call grows well past these over the rounds below;
# caches and free lists stay within them.
OBJECT_ALLOWANCE = 50
MEMORY_ALLOWANCE = 8 * 1024
# The whole suite under the sanitizers has shown three windows of settling growth.
COUNTED_WINDOWS = 5
WARM_UP = 100
# Under the sanitizers: a quarter of the rounds, never fewer than leave a one-object leak above
# the allowance.
FEWEST_ROUNDS = 500

CROSSING = (g.Line((0, 0), (2, 2)), g.Line((0, 2), (2, 0)))


def read_line():
    line = g.Line((0, 0, 0), (1, 2, 3))
    return line.start_point, line.end_point, line.length


def melvar_beam():
    material = mo.Material(1, "C30/37")
    section = mo.RectangularCrossSection(1, "r", material, 0.2, 0.4)
    return mo.Beam(1, "b", mo.Node(1, "a", 0, 0, 0), mo.Node(2, "b", 1, 0, 0), section, 0.1)


NUMBER = form.NumberField("N", min=form.Lookup("lo"), max=10, step=1,
                          visible=form.IsTrue(form.Lookup("show")))
CHOICE = form.OptionField("C", ["a", form.OptionListElement("b", visible=form.Lookup("show"))])
FIELD_PARAMS = {"n": 12, "lo": 0, "show": True, "c": "b"}
WALKED = form.Section("S")
WALKED.n, WALKED.c = NUMBER, CHOICE
WALKED.out = form.OutputField("O", value=form.FunctionLookup(lambda a: a, form.Lookup("lo")))
FORM = form._OrderedClass("Form", (form.Parametrization,), {"s": WALKED})()
FORM_PARAMS = {"s": {"n": 5, "c": "b", "out": 1}, "lo": 0, "show": True}

ARRAY = form.DynamicArray("A", min=1, max=form.Lookup("most"))
ARRAY.n = form.NumberField("N", visible=form.RowLookup("on"))
ARRAY.c = form.OptionField("C", ["a", "b"])
ARRAY_PARAMS = {"arr": [{"n": 2, "on": True, "c": "a"}, {"n": 3, "on": False, "c": "b"}], "most": 4}
BUTTON = form.DownloadButton("D", "d", visible=form.Lookup("show"),
                             interaction=form.MapSelectInteraction("map"))

def no_kwargs(params):
    return 1


TYPED_PARAMS = {"p": g.GeoPolygon(g.GeoPoint(1, 2), g.GeoPoint(3, 4), g.GeoPoint(5, 6)),
                "c": [tarnel.core.Color(1, 2, 3), (1.5, float("nan"))], "e": [q.FileResource(3)]}
STORED_TYPES = {"p": {"type": "geo_polygon"}, "c": {"type": "color"}, "f": {"type": "multi_file"},
                "rows": {"type": "DynamicArray", "sub_types": {"d": {"type": "date"}}}}
STORED_PARAMS = {"p": [{"lat": 1, "lon": 2}] * 4, "c": {"r": 1, "g": 2, "b": 3}, "f": [1, 2],
                 "rows": [{"d": "2024-03-05"}, {"d": "x"}], "s": {1, 2}, "t": ({"a": [1]},)}


def refused_stored():
    try:
        form._deserialize_params({"f": {"type": "file"}}, {"f": "17", "g": [1]})
    except TypeError:
        pass


def melvar_combination():
    group = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.VARIABLE,
                         mo.LoadGroup.RelationOption.STANDARD, mo.LoadGroup.LoadTypeOption.SNOW)
    case = mo.VariableLoadCase(2, "c", "d", group, mo.LoadCase.VariableLoadType.STATIC,
                               mo.LoadCase.Specification.STANDARD, mo.LoadCase.Duration.LONG)
    combination = mo.LoadCombination(3, "k", mo.LoadCombination.Type.ENVELOPE_ULTIMATE,
                                     {case: 1.5})
    return group._serialize(), case._serialize(), combination._serialize(), combination.load_cases


def melvar_edge_loads():
    material = mo.Material(1, "C30/37")
    nodes = [mo.Node(i, "n", i, 0, 0) for i in range(3)]
    plane = mo.Plane(1, "p", 0.2, material, corner_nodes=nodes)
    group = mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.PERMANENT)
    case = mo.PermanentLoadCase(2, "c", "d", group, mo.LoadCase.PermanentLoadType.STANDARD)
    force = mo.LineForceSurface(3, "f", (plane, 2), case, 1)
    surface = mo.FreeSurfaceLoad(4, "s", case, mo.FreeLoad.Direction.Z, 1, 2, 3,
                                 [(0, 0), (1, 0), (1, 1)], selection=[plane])
    thermal = mo.ThermalSurfaceLoad(5, "t", case, plane, None, 1, 2)
    return (force._serialize(), force.c_sys, force.distribution, surface._serialize(),
            surface.points, surface.distribution, thermal._serialize())


def melvar_model():
    model = mm.Model()
    material = mo.Material(1, "C30/37")
    section = model.create_rectangular_cross_section("r", material, 0.2, 0.4)
    layer = model.create_layer()
    nodes = [model.create_node(None, i, 0, 0) for i in range(3)]
    beam = model.create_beam(nodes[0], nodes[1], section, layer=layer)
    span = model.create_arbitrary_profile_span(1, mo.ArbitraryProfileSpan.TypeOfCss.PRISMATIC,
                                               section, section,
                                               mo.ArbitraryProfileSpan.Alignment.DEFAULT)
    model.create_arbitrary_profile("p", beam, mo.ArbitraryProfile.CDef.RELATIVE, section,
                                   iter([span]))
    model.create_selection("s", nodes)
    group = model.create_load_group("g", mo.LoadGroup.LoadOption.PERMANENT)
    case = model.create_permanent_load_case("c", "d", group, mo.LoadCase.PermanentLoadType.STANDARD)
    combination = model.create_load_combination("k", mo.LoadCombination.Type.EN_ULS_SET_B,
                                                {case: 1.5})
    model.create_result_class("r", iter([combination]))
    return model._serialize(), model.nodes, model.layers


MELVAR_MODEL = mm.Model()
MELVAR_NODE = MELVAR_MODEL.create_node("n", 0, 0, 0)
MELVAR_SECTION = MELVAR_MODEL.create_circular_cross_section("c", mo.Material(1, "m"), 0.2)
FOREIGN_NODE = mm.Model().create_node("n", 0, 0, 0)


def refused_creation():
    try:
        MELVAR_MODEL.create_beam(MELVAR_NODE, FOREIGN_NODE, MELVAR_SECTION)
    except ValueError:
        pass
    try:
        MELVAR_MODEL.create_result_class("r")
    except ValueError:
        pass


def refused_surface_load():
    try:
        mo.FreeSurfaceLoad(1, "s", None, mo.FreeLoad.Direction.Z, 1, points=[(0, 0)] * 3)
    except ValueError:
        pass


def refused_option():
    try:
        mo.LoadGroup(1, "g", mo.LoadGroup.LoadOption.VARIABLE)
    except ValueError:
        return
    raise AssertionError("not refused")


def refused(call, *args, **kwargs):
    try:
        call(*args, **kwargs)
    except TypeError:
        return
    raise AssertionError(f"{call!r} accepted {args!r} {kwargs!r}")


@pytest.fixture
def result(tmp_path):
    """A streamed dictionary over a small local result file."""
    path = tmp_path / "result.json"
    blob = base64.b64encode(b"payload" * 20).decode()
    path.write_text(json.dumps({"name": "value", "blob": blob}))
    return _StreamedDict(File.from_path(path))


class _Answer:
    status_code = 200

    def __init__(self, data):
        self._data = data

    def json(self):
        return self._data


class _Session:
    """Answers every entity read, and every listing with a page of two children of 5."""

    def get(self, url, params=None, **kwargs):
        entity = {"name": "e", "id": 1, "entity_type_name": "T", "entity_type": 2}
        if url.endswith("/entities/"):
            offset = params["offset"]
            return _Answer({"count": 5, "results": [entity] * min(params["limit"], 5 - offset)})
        return _Answer(entity)


CLIENT = q._API("token", "http://h/")

NESTED = {"tab": {"section": {"field": 1}}, "flat.key": 2}
SECTION = form.Section("s")
SECTION.field = 1


def missing_key():
    try:
        form._get_key_recursive(NESTED, "tab.missing")
    except form._ParamNotFoundError:
        return
READS = iter(range(1 << 40))


@pytest.fixture
def session(monkeypatch):
    monkeypatch.setattr(tarnel.core._Context, "session", _Session())
    yield
    tarnel.core._Context.api_local_cache.clear()


# The memo keeps its last ten results, which the traced memory would count: each call empties it.
def read_entity():
    try:
        return CLIENT.get_entity(next(READS) % 40).name
    finally:
        tarnel.core._Context.api_local_cache.clear()


def list_children():
    children = CLIENT.get_entity_children(next(READS) % 40, include_params=False)
    try:
        return len(children), children[-1].name, [child.id for child in children]
    finally:
        tarnel.core._Context.api_local_cache.clear()


EXCEL = xl.Excel(
    io.BytesIO(b"workbook"),
    [ss.NamedInputCell("x", 1.5)],
    [ss.DirectInputCell("S", "A", 1, 2)],
    [xl.Macro("m")],
    [ss.NamedOutputCell("y")],
    [ss.DirectOutputCell("S", "B", 2)],
)


def fill_outputs():
    excel = xl.Excel(io.BytesIO(), named_output_cells=[ss.NamedOutputCell("y")],
                     direct_output_cells=[ss.DirectOutputCell("S", "B", 2)])
    excel._fill_output_cells([{"name": "y", "value": 1}, {"name": 3}],
                             [{"sheet_name": "S", "row": 2, "column": "B", "value": 2}])


class StubAPI:
    def _upload_temporary_file(self, stream):
        return "https://storage.invalid/template"

    def _generate_temporary_file_urls(self):
        return "https://storage.invalid/upload", {}, "https://storage.invalid/result"


FILL_CELLS = [ss.DirectInputCell("S", "A", 1, 1.5), ss.NamedInputCell("n", "v"),
              ss.InputCellRange("S", "B", 2, [[1, 2]])]
# An address that is not of plain parts moves the addresses seen into a set of tuples.
FILL_MIXED = [ss.DirectInputCell("S", "A", 1, 1), ss.DirectInputCell("S", "A", None, 2),
              ss.DirectInputCell("S", "A", 1.0, 3)]


def fill_body(cells):
    saved, ss.API = ss.API, StubAPI
    try:
        ss._create_fill_spreadsheet_request_body(io.BytesIO(b"x"), cells)
    except tarnel.errors.SpreadsheetError:
        pass
    finally:
        ss.API = saved


# Each case is called with the streamed dictionary; the rounds keep every case well under a second.
DYNAMO_FILE = dynamo.DynamoFile(File.from_data(json.dumps(
    {"Nodes": [{"Id": "a", "InputValue": [1.5, "é", None, 10 ** 30]}],
     "View": {"NodeViews": [{"Name": "n", "Id": "a"}]}}).encode()))
DYNAMO_XML = (b'<R><Node guid="b-1"><output0 value="x"/></Node>'
              b'<Node guid="a-1"><output0 value="1.5"/></Node></R>')
GENERIC = generic.GenericAnalysis(files=[("a\\n.txt", io.BytesIO(b"abc" * 10))],
                                  executable_key="k", output_filenames=["o"])
PLINDOR = plindor.PLINDORAnalysis(io.BytesIO(b"model"), [
    plindor.EnergyOptimizationAction([1], goal=1, accuracy=2), plindor.WriteResultsAction([1]),
    plindor.CopyNodalLoadAction([(1, 2)])])
CALDRINE = caldrine.CaldrineAnalysis(io.BytesIO(b"input"))


def dynamo_miss():
    try:
        dynamo.get_dynamo_result(io.BytesIO(DYNAMO_XML), "zz")
    except ValueError:
        return
    raise AssertionError("found")


MELVAR_OUTPUT = (f'<m:out xmlns:m="{mm.OutputFileParser._NS["melvar"]}"><table name="P"/>'
                 '<table name="T"><m:obj><r h="S"><m:h><h0 t="A"/><h1 t="B"/></m:h>'
                 '<m:row><p0 v="1"/><p1 v="2"/></m:row><m:row><p0/></m:row></r></m:obj></table>'
                 '<table name="U"><m:obj><r><m:h><h0 t="A"/></m:h><m:row><p2 v="x"/></m:row></r>'
                 '</m:obj></table></m:out>').encode()


class MelvarElementParser(mm.OutputFileParser):
    @staticmethod
    def _tag_without_ns(elem):
        return mm.OutputFileParser._tag_without_ns(elem)


def melvar_output(parser):
    stream = io.BytesIO(MELVAR_OUTPUT)
    read = parser.get_result(stream, "T", parent="P")
    assert read == {"S": {"A": ["1", None], "B": ["2", None]}}
    failing = (("U", None, KeyError), ("T", "T", tarnel.errors.MelvarParsingError))
    for name, parent, error in failing:
        try:
            parser.get_result(stream, name, parent=parent)
        except error:
            continue
        raise AssertionError("read")


def generic_content():
    w = io.StringIO()
    GENERIC._write_job_content(w)
    return w.getvalue()


class Hooked:
    def __init__(self, tree):
        self.tree = tree

    def _serialize(self):
        return self.tree


PLAIN_TREE = {"a": [1, 2.5, (None, True)], 3: Hooked({"k": "\ud800\udc00", 1.5: [Hooked(7)]})}
PLAIN_CYCLE = [1, {"x": [2]}]
PLAIN_CYCLE[1]["x"].append(PLAIN_CYCLE)


def sedrona_model():
    m = sedrona.Model2D(sedrona.CalculationModel.ISOTACHE, sedrona.ConsolidationModel.DARCY,
                        [(0, 0), (50, 0), (100, 0)], False)
    m.create_material("Sand", 18, 20, cv=12)
    points = [m.create_point(0, 1), m.create_point(50, 0), m.create_point(100, 1)]
    pl = m.create_pl_line(points, is_phreatic=True)
    m.create_layer([m.create_point(0, 2), m.create_point(100, 2)], "Sand", pl, 0)
    m.create_vertical(25)
    m.create_non_uniform_load("n", [(0, 2), (50, 3), (100, 2)])
    return m._serialize()


def sedrona_refused():
    try:
        sedrona.VerticalDrain(sedrona.DrainType.STRIP, 0, 1, 0, 1, 0.1, 2000)
    except tarnel.errors.ModelError:
        return
    raise AssertionError("accepted")


def fennick_member():
    model = ff.Model()
    concrete = model.create_concrete_material(ff.ConcreteMaterial.C30_37)
    steel = model.create_reinforcement_material(ff.ReinforcementMaterial.B_500B)
    beam = model.create_beam(ff.GeneralShape([(0, 0), (1, 0), (1, 1)]), concrete)
    beam.create_bar_layer(origin=(0, 0), diameter=0.01, material=steel, number_of_bars=2,
                          delta_y=0.1)
    beam.create_extreme()
    return model._serialize()


FENNICK_MODEL = ff.OpenModel()
FENNICK_MODEL.create_cross_section_parameter(
    ff.CrossSectionType.RECT, FENNICK_MODEL.create_matconcrete_ec2(ff.ConcreteMaterial.C20_25),
    P=[type("Text", (str,), {})("a subclass takes the standard route"), 2 ** 70])
FENNICK_RESULT = (
    b"<r><SectionConcreteCheckResult><SectionId>1</SectionId><ExtremeResults><e><c>"
    b"<ResultType>Shear</ResultType><CheckResults><ConcreteCheckResultBase><Ved>1</Ved>"
    b"<Vrd>1</Vrd><Vrdc>1</Vrdc><Vrdmax>1</Vrdmax><Vrdr>1</Vrdr><Vrds>1</Vrds>"
    b"<CheckValue>1</CheckValue><Result>OK</Result></ConcreteCheckResultBase></CheckResults>"
    b"</c></e></ExtremeResults></SectionConcreteCheckResult><bad></r>")


def fennick_results():
    try:
        for section in ff.RcsOutputFileParser(io.BytesIO(FENNICK_RESULT)).section_results():
            section.extremes()
    except ff.ET.ParseError:
        pass
    parser = ff.OutputFileParser(io.BytesIO(FENNICK_RESULT.replace(b"<bad>", b"")))
    return parser.shear_results(1), parser.raw_results()


def plain_refused():
    for value in (PLAIN_CYCLE, [Hooked(1), object()], {(1,): 2}):
        try:
            bj.json_plain(value, "_serialize")
        except (ValueError, AttributeError, TypeError):
            continue
        raise AssertionError("converted")


@pytest.mark.parametrize(
    "call, rounds",
    [
        pytest.param(lambda d: bj.json_plain(PLAIN_TREE, "_serialize"), 20_000, id="json-plain"),
        pytest.param(lambda d: plain_refused(), 10_000, id="json-plain-refused"),
        pytest.param(lambda d: g.Vector(1, 2, 3), 20_000, id="Vector"),
        pytest.param(lambda d: g.Point(1, 2, 3), 20_000, id="Point"),
        pytest.param(lambda d: read_line(), 20_000, id="Line"),
        pytest.param(lambda d: g.calculate_intersection_bounded_lines(*CROSSING), 20_000,
                     id="calculate_intersection_bounded_lines"),
        pytest.param(lambda d: g.translation_matrix((1, 2, 3)), 20_000, id="translation_matrix"),
        pytest.param(lambda d: g.rotation_matrix(0.5, (0, 0, 1), (1, 2, 3)), 20_000,
                     id="rotation_matrix"),
        pytest.param(lambda d: g.Material(), 5_000, id="Material"),
        pytest.param(lambda d: d.get("name"), 5_000, id="get"),
        pytest.param(lambda d: "".join(d.stream_dict_value("name")), 2_000,
                     id="stream_dict_value"),
        pytest.param(lambda d: d.get_value_as_file("blob").getvalue_binary(), 1_000,
                     id="get_value_as_file"),
        pytest.param(lambda d: bt.floats(1, 2, 3), 20_000, id="bindtest-floats"),
        pytest.param(lambda d: refused(g.translation_matrix), 20_000, id="geometry-count"),
        pytest.param(lambda d: refused(g.Material, name=5), 5_000, id="geometry-type"),
        pytest.param(lambda d: refused(_StreamedDict.from_dict, []), 20_000, id="ostrel-type"),
        pytest.param(lambda d: refused(d.stream_dict_value), 20_000, id="ostrel-count"),
        pytest.param(lambda d: refused(bt.positional, 1), 20_000, id="bindtest-count"),
        pytest.param(lambda d: read_entity(), 10_000, id="quenlo-read"),
        pytest.param(lambda d: list_children(), 5_000, id="quenlo-list"),
        pytest.param(lambda d: q._serialize_target(read_entity, (CLIENT,), {"a": [1.5, "é"]}), 20_000,
                     id="quenlo-key"),
        pytest.param(lambda d: refused(CLIENT.get_entity, "5"), 20_000, id="quenlo-id"),
        pytest.param(lambda d: form._get_key_recursive(NESTED, "tab.section.field"), 20_000,
                     id="parametrization-get"),
        pytest.param(lambda d: form._get_key_recursive(NESTED, "flat.key"), 20_000,
                     id="parametrization-flat"),
        pytest.param(lambda d: missing_key(), 20_000, id="parametrization-missing"),
        pytest.param(lambda d: form._add_key_recursive({}, "a.b.c", 1), 20_000,
                     id="parametrization-add"),
        pytest.param(lambda d: SECTION.field, 20_000, id="parametrization-store"),
        pytest.param(lambda d: refused(form._add_key_recursive, [], "a", 1), 20_000,
                     id="parametrization-type"),
        pytest.param(lambda d: melvar_beam()._serialize(), 20_000, id="melvar-serialize"),
        pytest.param(lambda d: refused(mo.Node, 1, 5, 0, 0, 0), 20_000, id="melvar-type"),
        pytest.param(lambda d: EXCEL._generate_job_content(True), 5_000, id="excel-content"),
        pytest.param(lambda d: fill_outputs(), 5_000, id="excel-results"),
        pytest.param(lambda d: refused(ss.NamedInputCell, 5, 1), 20_000, id="spreadsheet-type"),
        pytest.param(lambda d: fill_body(FILL_CELLS), 10_000, id="spreadsheet-fill"),
        pytest.param(lambda d: fill_body(FILL_CELLS[:1] * 2), 10_000, id="spreadsheet-duplicate"),
        pytest.param(lambda d: fill_body(FILL_MIXED), 10_000, id="spreadsheet-mixed-addresses"),
        pytest.param(lambda d: DYNAMO_FILE.generate(), 500, id="dynamo-generate"),
        pytest.param(lambda d: dynamo.get_dynamo_result(io.BytesIO(DYNAMO_XML), "a1"), 5_000,
                     id="dynamo-result"),
        pytest.param(lambda d: dynamo_miss(), 5_000, id="dynamo-miss"),
        pytest.param(lambda d: melvar_output(mm.OutputFileParser), 5_000,
                     id="melvar-output"),
        pytest.param(lambda d: melvar_output(MelvarElementParser), 2_000,
                     id="melvar-output-elements"),
        pytest.param(lambda d: generic_content(), 5_000, id="generic-content"),
        pytest.param(lambda d: PLINDOR._job_content, 5_000, id="plindor-content"),
        pytest.param(lambda d: CALDRINE._job_content, 10_000, id="caldrine-content"),
        pytest.param(lambda d: NUMBER._generate("n", FIELD_PARAMS, entity_id=1, entity_name="e"),
                     5_000, id="parametrization-number"),
        pytest.param(lambda d: CHOICE._generate("c", FIELD_PARAMS, entity_id=1, entity_name="e"),
                     5_000, id="parametrization-select"),
        pytest.param(lambda d: (FORM._generate_entity_type(), FORM._generate(FORM_PARAMS, 1, "e"),
                                FORM._create_valid_params(FORM_PARAMS)), 2_000,
                     id="parametrization-form"),
        pytest.param(lambda d: refused(form.NumberField, "N", min=no_kwargs), 5_000,
                     id="parametrization-refused"),
        pytest.param(lambda d: ARRAY._generate("arr", ARRAY_PARAMS, entity_id=1, entity_name="e"),
                     5_000, id="parametrization-array"),
        pytest.param(lambda d: ARRAY._validate("arr", ARRAY_PARAMS, {}), 5_000,
                     id="parametrization-array-rows"),
        pytest.param(lambda d: BUTTON._generate("d", FIELD_PARAMS, entity_id=1, entity_name="e"),
                     5_000, id="parametrization-button"),
        pytest.param(lambda d: form._serialize_params(TYPED_PARAMS), 5_000,
                     id="parametrization-serialize"),
        pytest.param(lambda d: form._deserialize_params(STORED_TYPES, STORED_PARAMS), 5_000,
                     id="parametrization-deserialize"),
        pytest.param(lambda d: refused_stored(), 5_000, id="parametrization-stored-refused"),
        pytest.param(lambda d: melvar_combination(), 10_000, id="melvar-loads"),
        pytest.param(lambda d: refused_option(), 20_000, id="melvar-load-option"),
        pytest.param(lambda d: melvar_edge_loads(), 5_000, id="melvar-edge-loads"),
        pytest.param(lambda d: refused_surface_load(), 20_000, id="melvar-surface-refused"),
        pytest.param(lambda d: melvar_model(), 2_000, id="melvar-model"),
        pytest.param(lambda d: refused_creation(), 10_000, id="melvar-model-refused"),
        pytest.param(lambda d: sedrona_model(), 1_000, id="sedrona-model"),
        pytest.param(lambda d: sedrona_refused(), 10_000, id="sedrona-refused"),
        pytest.param(lambda d: fennick_member(), 2_000, id="fennick-model"),
        pytest.param(lambda d: FENNICK_MODEL._serialize(), 5_000, id="fennick-standard"),
        pytest.param(lambda d: refused(FENNICK_MODEL.create_check_member1d, 5), 20_000,
                     id="fennick-refused"),
        pytest.param(lambda d: fennick_results(), 2_000, id="fennick-results"),
    ],
)
def test_repeated_calls_do_not_leak(call, rounds, result, session, sanitized, flat_memory):
    if LEAK_CHECK:
        # LeakSanitizer judges what the calls leave unreachable; the growth below needs the
        # rounds and the warm-up of the other runs, which measure it.
        for _ in range(scaled_rounds(rounds)):
            call(result)
        return
    if sanitized:
        rounds = max(rounds // 4, min(rounds, FEWEST_ROUNDS))
    flat_memory(lambda: call(result), rounds, WARM_UP, windows=COUNTED_WINDOWS,
                memory=MEMORY_ALLOWANCE, objects=OBJECT_ALLOWANCE)
