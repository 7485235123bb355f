"""Output field, text and image display elements, line breaks and hidden fields."""

import logging

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError, _ParamNotFoundError


def evaluate(element, params, name="o"):
    return element._generate(name, params, entity_id=1, entity_name="e")


def double(params, **kwargs):
    return params["n"] * 2


def failing(error):
    def value(**kwargs):
        raise error
    return value


# ---- OutputField ----------------------------------------------------------------------------

def test_output_definition_entry():
    got = p.OutputField("Out", prefix="$", suffix="m", flex=20, description="d")._generate_entity_type("s.o")
    assert list(got.items()) == [
        ("name", "s.o"), ("description", "d"), ("parametrization_path", "s.o"), ("view", "s.o"),
        ("type", "output"), ("disabled", None), ("ui_name", "Out"), ("prefix", "$"),
        ("suffix", "m"), ("options", {}), ("flex", 20), ("visible", None),
        ("callback_exceptions", [])]


@pytest.mark.parametrize("value, options", [
    (None, {"value": None}), (3, {"value": 3}), (2.5, {"value": 2.5}), ("abc", {"value": "abc"}),
    (True, {}), (False, {}), (p.Lookup("missing"), {"value": None}),
    (p.IsTrue(p.Lookup("flag")), {"value": False}), (p.Lookup("n"), {"value": 4}),
    (p.FunctionLookup(lambda a: a + 1, p.Lookup("n")), {"value": 5}),
    (double, {"value": 8}), (lambda **kwargs: [1, {}], {"value": [1, {}]}),
])
def test_output_values(value, options):
    result = evaluate(p.OutputField("Out", value=value), {"n": 4, "flag": False})
    assert result["parametrization"]["options"] == options
    assert result["callback_exceptions"] == [] and result["constraint_violations"] == []
    assert result["parametrization"]["visible"] is True


@pytest.mark.parametrize("value", [p.RowLookup("x"), [1], type("I", (int,), {})(3)])
def test_output_unsupported_values(value):
    with pytest.raises(NotImplementedError):
        evaluate(p.OutputField("Out", value=value), {})


def test_output_lookup_errors_propagate():
    def boom(a):
        raise KeyError("k")

    with pytest.raises(KeyError):
        evaluate(p.OutputField("Out", value=p.FunctionLookup(boom, 1)), {})


def test_output_failing_callbacks(caplog):
    calls = []

    def value(**kwargs):
        calls.append(1)
        raise UserError("bad value")

    f = p.OutputField("Out", value=value, visible=failing(ValueError("v")))
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(f, {})
    entry = result["parametrization"]
    assert entry["options"] == {"value": None} and entry["visible"] is None and calls == [1]
    assert entry["callback_exceptions"] == [{"origin": "visible", "message": None},
                                            {"origin": "value", "message": "bad value"}]
    assert result["callback_exceptions"] == [
        {"label": "Out", "parametrization_path": "o", "message": None},
        {"label": "Out", "parametrization_path": "o", "message": "bad value"}]
    assert len(caplog.records) == 2


def test_output_hidden_still_evaluates():
    result = evaluate(p.OutputField("Out", value=double, visible=False), {"n": 1})
    assert result["parametrization"]["options"] == {"value": 2}
    assert result["parametrization"]["visible"] is False


def test_output_construction_checks():
    with pytest.raises(ValueError) as info:
        p.OutputField("Out", description="x" * 201)
    assert str(info.value) == ("The 'description' in field 'Out' exceeds the maximum number of "
                               "characters (201 / 200)")
    assert p.OutputField("Out", description="x" * 200)._description == "x" * 200
    with pytest.raises(TypeError) as info:
        p.OutputField("Out", value=lambda params, **kw: 1)
    assert str(info.value) == ("Signature of callback function '<lambda>' in field 'Out' should "
                               "be of format func(..., **kwargs)")
    f = p.OutputField("Out", value=lambda params, entity_id, **kwargs: 1)
    assert list(vars(f)) == ["_ui_name", "_description", "_prefix", "_suffix", "_flex", "_value",
                             "_visible"]


def test_output_validation():
    f = p.OutputField("Out")
    assert f._validate("s.o", {"s": {"o": 3}}, {}) == {"s": {"o": 3}}
    with pytest.raises(_ParamNotFoundError) as info:
        f._validate("s.o", {"s": {"o": None}}, {})
    assert info.value._key == "s.o"
    with pytest.raises(_ParamNotFoundError):
        f._validate("s.o", {}, {})
    assert p.OutputField("Out", visible=False)._validate("s.o", {}, {"k": 1}) == {"k": 1}


# ---- Text and Image -------------------------------------------------------------------------

@pytest.mark.parametrize("value, label", [
    ("Hello", "Text ('Hello')"), ("x" * 20, f"Text ('{'x' * 20}')"),
    ("y" * 21, f"Text ('{'y' * 20}...')"),
])
def test_text_labels(value, label):
    t = p.Text(value)
    assert t._ui_name == label and t._flex == 100 and t._visible is True
    assert list(t._generate_entity_type("t").items()) == [
        ("type", "text_output"), ("flex", 100), ("visible", None),
        ("parametrization_path", "t"), ("value", value), ("callback_exceptions", [])]


def test_text_limits():
    assert p.Text("z" * 1800)._value == "z" * 1800
    with pytest.raises(ValueError) as info:
        p.Text("z" * 1801)
    assert str(info.value) == (f"The 'value' in field 'Text ('{'z' * 20}...')' exceeds the "
                               "maximum number of characters (1801 / 1800)")
    with pytest.raises(TypeError):
        p.Text(None)


def test_image_entry_and_caption():
    image = p.Image("logo.png", align="middle")
    assert image._ui_name == "Image ('logo.png')"
    assert list(image._generate_entity_type("i").items()) == [
        ("type", "image_output"), ("flex", 100), ("visible", None), ("parametrization_path", "i"),
        ("callback_exceptions", []), ("path", "logo.png"), ("align", "middle"),
        ("caption", None), ("max_width", None)]
    assert p.Image(None)._ui_name == "Image ('None')"
    assert p.Image("a", caption="c" * 200)._caption == "c" * 200
    with pytest.raises(ValueError) as info:
        p.Image("a", caption="c" * 201)
    assert str(info.value) == ("The 'caption' in field 'Image ('a')' exceeds the maximum number "
                               "of characters (201 / 200)")


def test_display_elements_in_a_form():
    form = p._OrderedClass("Form", (p.Parametrization,), {
        "intro": p.Text("Hello"), "n": p.NumberField("N"), "pic": p.Image("a.png")})()
    assert form._create_valid_params({"n": 1}) == {"n": 1}
    assert form._create_valid_params({"n": 1, "intro": "kept"}) == {"intro": "kept", "n": 1}
    result = form._generate({"n": 1}, 1, "e")
    assert [e["type"] for e in result["parametrization"]] == ["text_output", "number",
                                                              "image_output"]
    assert result["parametrization"][0]["visible"] is True


# ---- LineBreak and HiddenField --------------------------------------------------------------

def test_line_break():
    lb = p.LineBreak()
    assert lb._generate_entity_type("x") == {"type": "lineBreak"}
    assert evaluate(lb, {}) == {"parametrization": {"type": "lineBreak"},
                                "callback_exceptions": [], "constraint_violations": []}
    assert lb._validate(5) is None


@pytest.mark.parametrize("own, path", [("store.data", "store.data"), (None, "page.hidden"),
                                       ("", "page.hidden")])
def test_hidden_field(own, path):
    h = p.HiddenField("Data", own)
    assert list(h._generate_entity_type("page.hidden").items()) == [
        ("name", path), ("parametrization_path", "page.hidden"), ("type", "hidden"),
        ("ui_name", "Data")]
    stored = p._add_key_recursive({}, path, None)
    assert h._validate("page.hidden", stored, {}) == p._add_key_recursive({}, path, None)
    with pytest.raises(_ParamNotFoundError):
        h._validate("page.hidden", {}, {})
    assert evaluate(h, {})["callback_exceptions"] == []
