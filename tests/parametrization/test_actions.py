"""Action buttons, their map-selection interaction and the child entity manager."""

import logging
import warnings

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError, _ParamNotFoundError

BUTTONS = [
    (p.DownloadButton, "download-button", False),
    (p.ActionButton, "analyse-button", True),
    (p.OptimizationButton, "optimise-button", True),
    (p.SetParamsButton, "set-params-button", True),
]


def evaluate(element, params=None, name="b"):
    return element._generate(name, params or {}, entity_id=1, entity_name="e")


def raising(error):
    def visible(**kwargs):
        raise error
    return visible


# ---- Interactions ---------------------------------------------------------------------------

def test_map_select_serialisation():
    got = p.MapSelectInteraction("my_map_view", selection=["points"])._serialize()
    assert list(got.items()) == [("type", "map_select"), ("view", "my_map_view"),
                                 ("include", ["points"]), ("min_select", 1), ("max_select", None)]


@pytest.mark.parametrize("selection", [None, [], ()])
def test_empty_selection_is_sent_as_none(selection):
    assert p.MapSelectInteraction("v", selection=selection)._serialize()["include"] is None


def test_map_select_state_and_selection_kept():
    points = ["a", "b"]
    i = p.MapSelectInteraction("v", selection=points, min_select=2, max_select=2)
    assert vars(i) == {"_view": "v", "_selection": points, "_min_select": 2, "_max_select": 2}
    assert i._serialize()["include"] is points


@pytest.mark.parametrize("kwargs, message", [
    (dict(min_select=0), "min_select must be >= 1"),
    (dict(min_select=-3, max_select=-5), "min_select must be >= 1"),
    (dict(min_select=3, max_select=2), "max_select must be >= min_select"),
    (dict(max_select=0), "max_select must be >= min_select"),
])
def test_map_select_limits_refused(kwargs, message):
    with pytest.raises(ValueError) as info:
        p.MapSelectInteraction("v", **kwargs)
    assert str(info.value) == message


def test_interaction_is_abstract_and_subclassable():
    with pytest.raises(TypeError):
        p.Interaction("v")

    class Custom(p.Interaction):
        _type = "custom"

        def __init__(self, view):
            super().__init__(view, ["g"])

        def _serialize(self):
            return {**super()._serialize(), "extra": 1}

    assert Custom("v")._serialize() == {"type": "custom", "view": "v", "include": ["g"], "extra": 1}


def test_interaction_view_must_be_text():
    with pytest.raises(TypeError, match="^Argument 'view' has incorrect type"):
        p.MapSelectInteraction(3)


# ---- Buttons --------------------------------------------------------------------------------

@pytest.mark.parametrize("cls, button_type, longpoll", BUTTONS)
def test_button_definition_defaults(cls, button_type, longpoll):
    got = cls("Run", "run")._generate_entity_type("s.run")
    assert list(got.items()) == [
        ("name", "s.run"), ("parametrization_path", "s.run"), ("ui_name", "Run"),
        ("description", None), ("method", "run"), ("longpoll", longpoll), ("type", button_type),
        ("alwaysAvailable", False), ("flex", None), ("visible", None), ("callback_exceptions", [])]


def test_button_with_all_settings_and_interaction():
    interaction = p.MapSelectInteraction("map", selection=["g"], max_select=4)
    b = p.SetParamsButton("Set", "set", False, visible=False, always_available=True, flex=50,
                          description="tip", interaction=interaction)
    assert list(vars(b)) == ["_ui_name", "_method", "_longpoll", "_visible", "_always_available",
                             "_flex", "_description", "_interaction"]
    got = b._generate_entity_type("set")
    assert (got["longpoll"], got["alwaysAvailable"], got["flex"], got["description"]) == (
        False, True, 50, "tip")
    assert list(got)[-1] == "interaction"
    assert got["interaction"] == {"type": "map_select", "view": "map", "include": ["g"],
                                  "min_select": 1, "max_select": 4}


def test_button_stores_unchecked_values():
    b = p.ActionButton("A", "a", "yes", flex="wide", always_available=3)
    assert (b._longpoll, b._flex, b._always_available) == ("yes", "wide", 3)


@pytest.mark.parametrize("length, ok", [(200, True), (201, False)])
def test_button_description_limit(length, ok):
    if ok:
        assert p.DownloadButton("D", "d", description="x" * length)._description == "x" * length
        return
    with pytest.raises(ValueError) as info:
        p.DownloadButton("D", "d", description="x" * length)
    assert str(info.value) == (
        "The 'description' in button 'D' exceeds the maximum number of characters (201 / 200)")


def plain(params):
    return True


def test_button_visible_callback_signature_checked_before_description():
    with pytest.raises(TypeError) as info:
        p.ActionButton("A", "a", visible=plain, description="x" * 300)
    assert str(info.value) == ("Signature of callback function 'plain' in field 'A' should be of "
                               "format func(..., **kwargs)")


@pytest.mark.parametrize("call, name", [
    (lambda: p.ActionButton("A", 1), "method"),
    (lambda: p.DownloadButton("A", "a", description=5), "description"),
    (lambda: p.OptimizationButton(None, None), None),
])
def test_button_text_arguments(call, name):
    if name is None:
        assert call()._ui_name is None
        return
    with pytest.raises(TypeError, match=f"^Argument '{name}' has incorrect type"):
        call()


def test_button_keyword_only_settings():
    with pytest.raises(TypeError):
        p.ActionButton("A", "a", True, False)


def test_second_names_are_the_same_classes():
    assert p.AnalyseButton is p.ActionButton and p.OptimiseButton is p.OptimizationButton


@pytest.mark.parametrize("visible, params, expected", [
    (True, {}, True),
    (False, {}, False),
    (p.Lookup("flag"), {"flag": False}, False),
    (p.IsEqual(p.Lookup("n"), 2), {"n": 2}, True),
    (lambda params, **kwargs: params["n"] > 1, {"n": 2}, True),
])
def test_button_evaluation(visible, params, expected):
    b = p.DownloadButton("D", "d", visible=visible, interaction=p.MapSelectInteraction("m"))
    result = evaluate(b, params)
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    entry = result["parametrization"]
    assert entry["visible"] is expected and entry["callback_exceptions"] == []
    assert list(entry)[-1] == "interaction"
    assert result["callback_exceptions"] == [] and result["constraint_violations"] == []


@pytest.mark.parametrize("error, message", [(UserError("nope"), "nope"), (KeyError("k"), None)])
def test_button_failing_visibility(caplog, error, message):
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(p.ActionButton("Run", "run", visible=raising(error)), name="g.run")
    entry = result["parametrization"]
    assert entry["visible"] is None
    assert entry["callback_exceptions"] == [{"origin": "visible", "message": message}]
    assert result["callback_exceptions"] == [
        {"label": "Run", "parametrization_path": "g.run", "message": message}]
    assert [r.exc_info[0] for r in caplog.records] == [type(error)]


def test_button_takes_no_array_name():
    with pytest.raises(TypeError):
        p.ActionButton("A", "a")._generate("a", {}, entity_id=1, entity_name="e",
                                           dynamic_array_name="arr")


def test_button_subclass_overrides_definition():
    class Mine(p.ActionButton):
        def _generate_entity_type(self, name):
            return {"mine": name}

    assert evaluate(Mine("A", "a"))["parametrization"] == {
        "mine": "b", "visible": True, "callback_exceptions": []}


def test_buttons_in_a_form_take_no_value():
    class Form(p.Parametrization):
        n = p.NumberField("N")
        run = p.ActionButton("Run", "run", visible=p.Lookup("flag"))

    form = Form()
    assert [e["type"] for e in form._generate_entity_type()] == [
        "number", "analyse-button"]
    assert form._create_valid_params({"n": 1}) == {"n": 1}


# ---- Child entity manager -------------------------------------------------------------------

@pytest.mark.parametrize("type_name, label", [("Task", "ChildEntityManager ('Task')"),
                                              (None, "ChildEntityManager ('None')")])
def test_child_manager_definition(type_name, label):
    m = p.ChildEntityManager(type_name)
    assert m._ui_name == label
    assert list(vars(m)) == ["_entity_type_name", "_ui_name", "_name", "_description", "_prefix",
                             "_suffix", "_default", "_flex", "_visible"]
    assert list(m._generate_entity_type("tasks").items()) == [
        ("type", "child_entity_manager"), ("entity_type_name", type_name), ("visible", None),
        ("parametrization_path", "tasks"), ("callback_exceptions", [])]


def test_child_manager_arguments():
    with pytest.raises(TypeError, match="^Argument 'entity_type_name' has incorrect type"):
        p.ChildEntityManager(3)
    with pytest.raises(TypeError):
        p.ChildEntityManager("Task", False)
    with pytest.raises(TypeError) as info:
        p.ChildEntityManager("Task", visible=plain)
    assert str(info.value) == ("Signature of callback function 'plain' in field "
                               "'ChildEntityManager ('Task')' should be of format "
                               "func(..., **kwargs)")


def test_child_manager_evaluation(caplog):
    m = p.ChildEntityManager("Task", visible=raising(UserError("bad")))
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(m, name="tasks")
    assert result["parametrization"]["visible"] is None
    assert result["parametrization"]["callback_exceptions"] == [
        {"origin": "visible", "message": "bad"}]
    assert result["callback_exceptions"] == [
        {"label": "ChildEntityManager ('Task')", "parametrization_path": "tasks",
         "message": "bad"}]
    assert evaluate(p.ChildEntityManager("T", visible=p.Lookup("f")),
                    {"f": False})["parametrization"]["visible"] is False


@pytest.mark.parametrize("value", [None, {"a": 1}, [1, 2], "x"])
def test_child_manager_accepts_any_value(value):
    m = p.ChildEntityManager("Task")
    assert m._specific_validation(value, {}) is None
    assert m._validate("tasks", {"tasks": value}, {}) == {"tasks": value}


def test_child_manager_without_a_stored_value_adds_nothing():
    class Form(p.Parametrization):
        tasks = p.ChildEntityManager("Task")
        n = p.NumberField("N")

    assert Form()._create_valid_params({"n": 1}) == {"n": 1}
    assert Form()._create_valid_params({"n": 1, "tasks": None}) == {"tasks": None, "n": 1}
    # Other fields still require their value.
    with pytest.raises(_ParamNotFoundError):
        Form()._create_valid_params({})


def test_child_manager_hidden_is_left_out():
    m = p.ChildEntityManager("Task", visible=False)
    assert m._validate("tasks", {"tasks": [1]}, {}) == {}
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert evaluate(m)["parametrization"]["visible"] is False
