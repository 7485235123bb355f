"""The stand-in workers of the program-integration queues, called with job contents directly."""

import base64
import io
import json
import zipfile

import pytest

from devplatform.common import INVALID
from devplatform.workers import WORKERS


def b64(data):
    return base64.b64encode(data).decode()


def _kestrum_job(**lists):
    empty = {"Functions": [], "Properties": []}
    keys = ["References", "Materials", "Nodes", "CrossSections", "Lines", "Domains",
            "NodesSupports", "LineSupports", "LoadCases", "Loads", "LoadCombinations", "Calculation"]
    model = {k: {"Functions": lists.get(k, []), "Properties": []} for k in keys}
    results = {"LoadCombinations": [], "LoadCases": [], "Forces": empty, "Displacements": empty,
               "Sections": {"Functions": lists.get("Sections", []), "Properties": []}}
    return {"Model": model, "Results": results, "command": "Run"}


@pytest.mark.parametrize("lists, message", [
    ({"Lines": [["Add", {"StartNode": 1, "EndNode": 2}]]},
     "Lines: Add refers to Nodes id 1, which does not exist"),
    ({"Nodes": [["Add", {}]] * 2, "Lines": [["Add", {"StartNode": 1, "EndNode": 2}]],
      "NodesSupports": [["AddNodalBeamRelative", {"NodeId": 1, "BeamId": 1}]]},
     "NodesSupports: AddNodalBeamRelative refers to Members id 1, which does not exist"),
    ({"LoadCombinations": [["Add", {"LoadCaseIds": [1]}]]},
     "LoadCombinations: Add refers to LoadCases id 1, which does not exist"),
    ({"Sections": [["GetSegmentChainSurfaceForcesByLoadCombinationId", {"Index": 1}]]},
     "Sections: GetSegmentChainSurfaceForcesByLoadCombinationId refers to section 1, which does "
     "not exist"),
])
def test_kestrum_refuses_references_to_objects_not_made(lists, message):
    assert WORKERS["kestrum"]()(job(_kestrum_job(**lists))) == ("FAILED", message, None)


def job(members):
    return json.dumps({**members, "version": 1, "execution_timeout": 25}).encode()


@pytest.mark.parametrize("queue, content", [
    ("plindor", b"{not json"),
    ("plindor", job({"model": {"filename": "x.rfx", "type": "rfx", "body": ""},
                     "plindor_configs": [], "actions": {}})),
    ("generic", job({"files": [], "executable_key": "echo"})),
    ("generic", job({"files": [{"filename": "a", "body": "%%"}], "output_filenames": [],
                     "executable_key": "echo"})),
    ("robot", job({"str_file": "", "command": "explode", "requested_results": None})),
    ("drumlet", job({"body": "", "extra": 1})),
    ("caldrine", json.dumps({"body": ""}).encode()),
    ("merrowin", b""),
    *[("kestrum", job(members)) for members in [
        {**_kestrum_job(), "command": "Explode"},
        {**_kestrum_job(), "extra": 1},
        {"Results": _kestrum_job()["Results"], "Model": _kestrum_job()["Model"], "command": "Run"},
        {**_kestrum_job(), "Model": {**_kestrum_job()["Model"], "Nodes": {"Functions": [["Add"]],
                                                                         "Properties": []}}},
        {**_kestrum_job(), "Model": dict(reversed(_kestrum_job()["Model"].items()))},
        {**_kestrum_job(), "Results": {**_kestrum_job()["Results"],
                                       "Forces": {"Functions": [["Explode", {}]],
                                                  "Properties": []}}},
    ]],
])
def test_malformed_content_fails_the_job(queue, content):
    assert WORKERS[queue]()(content) == ("FAILED", INVALID, None)


@pytest.mark.parametrize("queue", WORKERS)
def test_scripted_messages(queue):
    worker = WORKERS[queue](message="Any worker message", status="CONTENT_VERSION_NOT_SUPPORTED_ERROR")
    assert worker(b"") == ("CONTENT_VERSION_NOT_SUPPORTED_ERROR", "Any worker message", None)


def test_plindor_archive():
    configs = [{"goal": 1.0}, {"FilenamePrefix": "summary", "LoadingType": 1, "Loads": [2, 5]},
               {"FilenamePrefix": "summary", "LoadingType": 2}]
    content = job({
        "model": {"filename": "input.rfx", "type": "rfx", "body": b64(b"MODEL")},
        "plindor_configs": [{"filename": f"config{k}.json", "type": "json",
                             "body": b64(json.dumps(c).encode())} for k, c in enumerate(configs, 1)],
        "actions": {"filename": "actions.json", "type": "json", "body": b64(b"[0, 4, 4]")}})
    status, message, result = WORKERS["plindor"](all_cases=(9,))(content)
    assert status == "SUCCESS"
    with zipfile.ZipFile(io.BytesIO(base64.b64decode(result["model"]["body"]))) as z:
        assert sorted(z.namelist()) == ["results.rfx", "summary_2.json", "summary_5.json",
                                        "summary_9.json"]
        assert z.read("results.rfx") == b"MODEL\n; actions [0, 4, 4]"


def test_rendal_layouts():
    content = job({"body": b64(b"in")})
    files = WORKERS["wandrel"]()(content)[2]["files"]
    assert [f["extension"] for f in files] == [".shd", ".shs", ".shl", ".err", ".error.log"]
    assert WORKERS["caldrine"](single_body=True)(content)[2] == {"body": b64(b"BODY in")}
    assert WORKERS["drumlet"](empty=True)(content)[2] == {"body": ""}
