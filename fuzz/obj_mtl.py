"""The OBJ and MTL readers over arbitrary text in every newline mode, against the plain-Python
twin of the property tests: the same result, or the same exception and text."""

import io

import atheris
from common import run, twins

import tarnel.geometry as g

twin = twins("geometry/test_meshes_properties.py")


def test_one_input(data):
    provider = atheris.FuzzedDataProvider(data)
    newline = provider.PickValueInList([None, "", "\n", "\r", "\r\n"])
    text = provider.ConsumeBytes(provider.remaining_bytes()).decode("utf-8", "surrogateescape")
    file = lambda: io.StringIO(text, newline=newline)  # noqa: E731
    for grouped, parse in [(False, g._parse_vertices_and_faces_from_obj),
                           (True, g._parse_vertices_and_grouped_faces_from_obj)]:
        got = twin.outcome(lambda: parse(file()))
        assert got == twin.outcome(lambda: twin.twin_obj(file(), grouped=grouped)), got
    got = twin.outcome(lambda: g._parse_obj_material_library(file()))
    assert got == twin.outcome(lambda: twin.twin_library(file())), got


if __name__ == "__main__":
    run(test_one_input)
