"""Quick start: run an analysis on a worker of the local platform and read its result.

The local platform (devplatform) stands in for the web services and the workers; here one worker
serves the queue "wordcount" and counts the words of the text file it receives. The second part
takes the Dynamo road: an input file changed node by node, run through the generic executable
analysis, a node's output read back and the geometry turned into a glb. The brondel road
follows: a tension-pile model turned into brondel's input file by the template service, run on
the "brondel" worker and its output file read by the output parser; the sedrona road does the
same for a one-dimensional settlement model and its ".sld" results. The last takes the melvar
road: a structure model turned into melvar's input files by the template service, analysed on
the "melvar" worker and a result table read out of the output XML.
"""

import base64
import importlib.util
import io
import json
import sys
from pathlib import Path

# What the example needs besides the kit: the clone's devplatform/ (not installed) and werkzeug,
# which serves it (the kit's [test] extra, or the one package).
ROOT = Path(__file__).resolve().parent.parent
for needed, missing in [
    ("tarnel", "the kit is not installed: bash scripts/demo.sh installs it and runs this example"),
    ("werkzeug", "werkzeug is missing: pip install werkzeug (or the kit's [test] extra)"),
]:
    if importlib.util.find_spec(needed) is None:
        sys.exit(f"quickstart.py: {missing}")
if not (ROOT / "devplatform" / "__init__.py").is_file():
    sys.exit(f"quickstart.py: no devplatform/ in {ROOT}: run it from a clone of the repository")
sys.path.insert(0, str(ROOT))

import devplatform  # noqa: E402
from tarnel.core import _Context  # noqa: E402
from tarnel.core import File  # noqa: E402
from devplatform import brondel as brondel_stand_in  # noqa: E402
from devplatform import melvar as melvar_stand_in  # noqa: E402
from devplatform import sedrona as sedrona_stand_in  # noqa: E402
from tarnel.external import brondel, sedrona  # noqa: E402
from tarnel.external.dynamo import DynamoFile, convert_geometry_to_glb, get_dynamo_result  # noqa: E402
from tarnel.external.melvar import melvar, object as melvar_objects  # noqa: E402
from tarnel.external.generic import GenericAnalysis  # noqa: E402
from tarnel.external.ostrel import ExternalProgram, _JobContent, _get_file_body  # noqa: E402

SPAN_ID = "8f1e0c6a2b7d4e5f9a3b1c2d3e4f5a6b"
LOAD_ID = "0a1b2c3d4e5f40718293a4b5c6d7e8f9"
DYN = {
    "Uuid": "3c9d0464-8643-5ffe-96e5-ab1769818209",
    "Nodes": [
        {"ConcreteType": "CoreNodeModels.Input.DoubleInput", "Id": SPAN_ID, "InputValue": 10.0},
        {"ConcreteType": "CoreNodeModels.Input.DoubleInput", "Id": LOAD_ID, "InputValue": 1.0},
    ],
    "View": {"NodeViews": [{"Name": "span", "Id": SPAN_ID}, {"Name": "load", "Id": LOAD_ID}]},
}


class WordCountAnalysis(ExternalProgram):
    """Sends a text to the "wordcount" worker and reads back its report."""

    def __init__(self, text: str) -> None:
        super().__init__(queue_name="wordcount", version=1)
        self.text = text

    def _generate_job_content(self) -> _JobContent:
        return _JobContent(input_file=base64.b64encode(self.text.encode()).decode())

    def get_report(self) -> str:
        body = _get_file_body(self._get_result_content()["report"])
        assert body is not None
        return body.getvalue().decode()


def word_count_worker(content: bytes) -> tuple[str, str, dict[str, str]]:
    job = json.loads(content)
    text = base64.b64decode(job["input_file"]).decode()
    report = f"{len(text.split())} words, {len(text)} characters"
    return "SUCCESS", "", {"report": base64.b64encode(report.encode()).decode()}


def main() -> None:
    with devplatform.Platform() as platform:
        import os

        assert platform.url is not None  # set once the platform has started
        os.environ["TARNEL_API_ENDPOINT"] = platform.url
        _Context.job_token = platform.token
        platform.worker("wordcount", word_count_worker, polls=1)

        analysis = WordCountAnalysis("The quick brown fox jumps over the lazy dog")
        analysis.execute(timeout=10)
        print("Report:", analysis.get_report())
        print("Requests:", ", ".join(f"{r.method} {r.path}" for r in platform.requests))

        dynamo_road(platform)
        brondel_road(platform)
        sedrona_road(platform)
        melvar_road(platform)


def dynamo_road(platform: devplatform.Platform) -> None:
    platform.stand_in("generic")
    dyn = DynamoFile(File.from_data(json.dumps(DYN).encode()))
    dyn.update("span", 12.5)
    dyn.update("load", 3.0)
    analysis = GenericAnalysis(files=[("input.dyn", dyn.generate())], executable_key="dynamo",
                               output_filenames=["output.xml", "geometry.json"])
    analysis.execute(timeout=10)
    output = analysis.get_output_file("output.xml")
    geometry = analysis.get_output_file("geometry.json", as_file=True)
    assert output is not None and geometry is not None  # both were asked for
    span_id = dyn.get_node_id("span")
    assert span_id is not None  # the graph has an input node "span"
    span = get_dynamo_result(output, span_id)
    print("Dynamo output of 'span':", span)
    glb = convert_geometry_to_glb(geometry)
    print("Dynamo geometry as glb:", len(glb.getvalue_binary()), "bytes")


def brondel_road(platform: devplatform.Platform) -> None:
    brondel_stand_in.install(platform)
    platform.stand_in("brondel")
    options = brondel.TensionPilesCalculationOptions(
        brondel.CalculationType.INDICATION_BEARING_CAPACITY, False, 10,
        trajectory_begin_end_interval=(0, -20, -0.5))
    model = brondel.TensionPilesModel(brondel.ConstructionSequence.CPT_EXCAVATION_INSTALL,
                                      options, 0, 1.5)
    model.create_profile("CPT 1", [brondel.ProfileLayer(0, "BSand, clean, loose")], 0, 0,
                         [(0.0, 1.0), (-10.0, 8.0)], -1, -10, -4)
    model.create_pile_type("Screw", brondel.RoundPile(0.4), brondel.PileType.SCREW_WITH_GROUT,
                           brondel.PileTypeClayLoamPeat.ACCORDING_TO_STANDARD,
                           brondel.PileMaterial.CONCRETE)
    model.create_pile("P1", 1, 2, -3, (10.0, -5.0))
    analysis = brondel.BrondelAnalysis(model.generate_input_file())
    analysis.execute(timeout=10)
    output = analysis.get_output_file()
    assert output is not None
    text = output.getvalue().decode()
    parser = brondel.OutputFileParser(io.StringIO(text))
    print("brondel parameters:", parser.calculation_parameters)
    for name, table in parser.results().items():
        print(f"brondel table {name}: {len(table)} rows of {', '.join(table.columns)}")


def sedrona_road(platform: devplatform.Platform) -> None:
    sedrona_stand_in.install(platform)
    platform.stand_in("sedrona")
    model = sedrona.Model1D(sedrona.CalculationModel.NEN_KOPPEJAN,
                            sedrona.ConsolidationModel.TERZAGHI)
    model.update_geometry(-10.0, [(0.0, "Sand"), (-4.0, "Loam")], phreatic_level=-1.0)
    model.create_uniform_load("embankment", 0, 18, 2.0, 1.0)
    analysis = sedrona.SedronaAnalysis(model.generate_input_file())
    analysis.execute(timeout=10)
    parser = sedrona.OutputFileParser(analysis.get_sld_file())
    for number, vertical in parser.vertical_results.items():
        settlement = vertical["time_settlement_per_load"]
        print(f"sedrona vertical {number} at {vertical['coordinates']}: settlement "
              f"{settlement['load_1'][-1]} after {settlement['time'][-1]} days")
    print("sedrona residual settlements:", parser.residual_times)


def melvar_road(platform: devplatform.Platform) -> None:
    melvar_stand_in.install(platform)
    platform.stand_in("melvar")
    model = melvar.Model()
    left, middle, right = (model.create_node(f"K{i}", x, 0, 0) for i, x in enumerate((0, 5, 10), 1))
    section = model.create_rectangular_cross_section(
        "R30x50", melvar_objects.Material(1, "C30/37"), 0.3, 0.5)
    model.create_beam(left, middle, section)
    model.create_beam(middle, right, section)
    group = model.create_load_group("LG1", melvar_objects.LoadGroup.LoadOption.PERMANENT)
    dead = model.create_permanent_load_case(
        "LC1", "self weight", group, melvar_objects.LoadCase.PermanentLoadType.SELF_WEIGHT,
        melvar_objects.LoadCase.Direction.NEG_Z)
    uls = model.create_load_combination(
        "C1", melvar_objects.LoadCombination.Type.EN_ULS_SET_B, {dead: 1.35})
    model.create_result_class("UGT", [uls])

    input_file, def_file = model.generate_xml_input()
    analysis = melvar.MelvarAnalysis(input_file, def_file, io.BytesIO(b"melvar model"),
                                     result_type=melvar.ResultType.NONE)
    analysis.execute(timeout=10)
    output = analysis.get_xml_output_file()
    assert output is not None
    nodes = melvar.OutputFileParser.get_result(output, "Nodes", parent="Result classes - UGT")
    displacements = nodes["Displacements"]
    for node, uz in zip(displacements["Node"], displacements["Uz"]):
        print(f"melvar displacement of {node} in UGT: Uz = {uz}")


if __name__ == "__main__":
    main()
