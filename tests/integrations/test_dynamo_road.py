"""The Dynamo road end to end: update, generic run on the stand-in, result and glb."""

import json
import struct

import tarnel.core
from tarnel.external.dynamo import DynamoFile, convert_geometry_to_glb, get_dynamo_result
from tarnel.external.generic import GenericAnalysis

IDS = ["8f1e0c6a2b7d4e5f9a3b1c2d3e4f5a6b", "0a1b2c3d4e5f40718293a4b5c6d7e8f9"]


def test_dynamo_road(run):
    run.stand_in("generic")
    document = {"Nodes": [{"Id": IDS[0], "InputValue": 1.0}, {"Id": IDS[1]}],
                "View": {"NodeViews": [{"Name": "span", "Id": IDS[0]},
                                       {"Name": "label", "Id": IDS[1]}]}}
    dyn = DynamoFile(tarnel.core.File.from_data(json.dumps(document).encode()))
    dyn.update("span", 12.5)
    dyn.update("label", "deck <1> & \"2\"")
    analysis = GenericAnalysis(files=[("input.dyn", dyn.generate())], executable_key="dynamo",
                               output_filenames=["output.xml", "geometry.json"])
    analysis.execute(timeout=10)
    output = analysis.get_output_file("output.xml")
    assert get_dynamo_result(output, dyn.get_node_id("span")) == "12.5"
    assert get_dynamo_result(output, dyn.get_node_id("label")) == 'deck <1> & "2"'
    geometry = analysis.get_output_file("geometry.json", as_file=True)
    glb = convert_geometry_to_glb(geometry, filter=[IDS[1]]).getvalue_binary()
    assert glb[:4] == b"glTF" and struct.unpack_from("<I", glb, 8)[0] == len(glb)
    everything = convert_geometry_to_glb(geometry).getvalue_binary()
    assert len(everything) > len(glb)
