"""convert_geometry_to_glb over generated geometry files, against the plain-Python twin of the
property tests that builds the same scene with trimesh."""

import base64
import json

import atheris
from common import run, twins

import tarnel.core
from tarnel.external.dynamo import convert_geometry_to_glb

twin = twins("integrations/test_dynamo_glb_properties.py")
MEMBERS = ["TriangleVertices", "TriangleNormals", "TriangleVertexColors", "LineStripVertices",
           "LineStripColors", "PointVertices", "PointVertexColors"]


def entry(provider):
    result = {}
    for member in MEMBERS:
        if provider.ConsumeIntInRange(0, 7):
            # Mostly whole 4-byte values, so that the arrays reach the steps past their unpacking.
            size = provider.ConsumeIntInRange(0, 40)
            size -= size % 4 if provider.ConsumeIntInRange(0, 9) else 0
            result[member] = base64.b64encode(provider.ConsumeBytes(size)).decode()
    return result


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    document = [{"Id": "a", "GeometryEntries": [entry(provider) for _ in range(provider.ConsumeIntInRange(1, 2))]}]
    body = json.dumps(document).encode()
    got = twin.outcome(lambda: convert_geometry_to_glb(tarnel.core.File.from_data(body)).getvalue_binary())
    assert got == twin.outcome(lambda: twin.twin_convert(body)), got


if __name__ == "__main__":
    run(test_one_input)
