"""generate_input_file over real HTTP on devplatform's sedrona template service: the request, both
forms of the answer, and the failures before and after sending."""

import io
import json

import pytest

import tarnel.external.sedrona as sd
from devplatform import sedrona
from tarnel.core import File
from tarnel.errors import InternalError, ModelError


@pytest.fixture
def service(platform):
    return sedrona.install(platform)


def model_1d():
    m = sd.Model1D(sd.CalculationModel.NEN_KOPPEJAN, sd.ConsolidationModel.TERZAGHI)
    m.create_material("Zand é", 18, 20, cv=12)
    m.update_geometry(-1.0, [(1.0, "Loam"), (0.0, "Zand é")], phreatic_level=-3.0)
    m.create_uniform_load("load 1", 0, 18, 1.5, 1.0)
    m.set_calculation_times(10, 100)
    return m


def test_model_1d_input_file(service):
    m = model_1d()
    stream = m.generate_input_file(sd.Metadata(title_1="Dike"),
                                   dissipation_calculation=m.verticals[0])
    assert isinstance(stream, io.BytesIO) and stream.tell() == 0
    text = stream.getvalue().decode("utf-8")
    assert text.splitlines()[0] == "SEDRONA 0" and "title_1=Dike" in text
    assert "SOIL Zand é 18.0 20.0" in text and "LAYER 1.0 Loam" in text
    assert text.endswith("VERTICAL 0.0\nDISSIPATION 0.0\n")
    [document] = service.documents
    expected = m._generate_input(sd.Metadata(title_1="Dike"), m.verticals[0])
    assert document == json.loads(json.dumps(expected)) and list(document) == list(expected)
    file = m.generate_input_file(as_file=True)
    assert isinstance(file, File) and file.getvalue() == sedrona.input_file(service.documents[1])


def test_post_is_looked_up_in_the_module(monkeypatch):
    calls = []

    def post(path, body, timeout=None):
        calls.append((path, list(body), timeout))
        return {"input_file": "text é"}

    monkeypatch.setattr(sd, "_post_on_addon_endpoint", post)
    assert model_1d().generate_input_file().getvalue() == "text é".encode("utf-8")
    assert calls == [("fillsedronatemplate/v1/jobs/", ["input"], 60)]


def test_service_failure_becomes_a_plain_exception(service):
    service.fail("template broke")
    with pytest.raises(Exception) as info:
        model_1d().generate_input_file()
    assert type(info.value) is Exception
    assert info.value.args == ("Input file could not be generated, please check your model",)
    assert isinstance(info.value.__cause__, InternalError)


def test_validation_failure_sends_nothing(service):
    drain = sd.VerticalDrain(sd.DrainType.STRIP, 0, 120, -5, 1, 0.1, 0.003,
                             grid=sd.DrainGrid.TRIANGULAR, start_of_drainage=0,
                             phreatic_level_in_drain=0)
    m = sd.Model1D(sd.CalculationModel.ISOTACHE, sd.ConsolidationModel.DARCY,
                   vertical_drain=drain)
    with pytest.raises(ModelError, match="'range_to'"):
        m.generate_input_file()
    assert service.documents == []


def test_model_2d_input_file(service):
    m = sd.Model2D(sd.CalculationModel.NEN_BJERRUM, sd.ConsolidationModel.DARCY,
                   [(0, -10), (100, -10)])
    pl = m.create_pl_line([m.create_point(0, -2), m.create_point(100, -2)], is_phreatic=True)
    m.create_layer([m.create_point(0, 0), m.create_point(100, 0)], "Sand", pl, pl)
    m.create_vertical(50)
    text = m.generate_input_file().getvalue().decode("utf-8")
    assert text.splitlines()[0] == "SEDRONA 1" and "LAYER Sand" in text
    assert "VERTICAL 0.0" not in text and "VERTICAL 50.0" in text
    [document] = service.documents
    assert list(document)[18:25] == ["model_type", "points", "curves", "boundaries", "pl_lines",
                                     "layers", "phreatic_line"]
    assert document["layers"][0]["pl_top"] == 1 and document["strain_type"] == "Linear"
