"""Dynamic arrays: construction, refused row elements, definition, evaluation and validation."""

import logging
import warnings

import munch
import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError, _ParamNotFoundError
from tests.interpreter import message_of


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records


def texts(records):
    return [str(r.message) for r in records]


def evaluate(array, params=None, name="arr"):
    return array._generate(name, munch.Munch(params or {}), entity_id=1, entity_name="e")


def array_with(*args, fields=None, **kwargs):
    a = p.DynamicArray("Layers", *args, **kwargs)
    for key, field in (fields if fields is not None else {"depth": p.NumberField("Depth")}).items():
        setattr(a, key, field)
    return a


def raising(error):
    def callback(**kwargs):
        raise error
    return callback


def const(value):
    def callback(**kwargs):
        return value
    return callback


# ---- Construction ---------------------------------------------------------------------------

def test_state_in_order():
    a = p.DynamicArray("L", 1, 3, True, False, [{"x": 1}], description="d", row_label="Row")
    assert list(a._attrs.items()) == [
        ("_ui_name", "L"), ("_description", "d"), ("_min", 1), ("_max", 3), ("_copylast", True),
        ("_visible", False), ("_default", [{"x": 1}]), ("_row_label", "Row")]
    assert vars(a) == {"_attrs": a._attrs}


@pytest.mark.parametrize("default", [None, [], ()])
def test_empty_defaults_become_new_lists(default):
    a, b = p.DynamicArray("L", default=default), p.DynamicArray("L", default=default)
    assert a._default == [] and type(a._default) is list and a._default is not b._default
    assert a._generate_entity_type("arr")["default"] == []


def test_default_rows_kept_as_given():
    rows = [{"depth": 1}]
    assert p.DynamicArray("L", default=rows)._generate_entity_type("arr")["default"] is rows


@pytest.mark.parametrize("kwargs, message", [
    (dict(row_label="r" * 30), None),
    (dict(description="d" * 200), None),
    (dict(row_label="r" * 31),
     "The 'row_label' in DynamicArray 'L' exceeds the maximum number of characters (31 / 30)"),
    (dict(description="d" * 201),
     "The 'description' in DynamicArray 'L' exceeds the maximum number of characters (201 / 200)"),
    (dict(row_label="r" * 31, description="d" * 201),
     "The 'row_label' in DynamicArray 'L' exceeds the maximum number of characters (31 / 30)"),
])
def test_text_limits(kwargs, message):
    if message is None:
        p.DynamicArray("L", **kwargs)
        return
    with pytest.raises(ValueError) as info:
        p.DynamicArray("L", **kwargs)
    assert str(info.value) == message


def only_params(params):
    return 1


def with_kwargs(params, **kwargs):
    return 1


@pytest.mark.parametrize("setting", ["visible", "min", "max"])
def test_callback_signatures(setting):
    assert getattr(p.DynamicArray("L", **{setting: with_kwargs}), "_" + setting) is with_kwargs
    with pytest.raises(TypeError) as info:
        p.DynamicArray(None, **{setting: only_params})
    assert str(info.value) == ("Signature of callback function 'only_params' in field 'None' "
                               "should be of format func(..., **kwargs)")


def test_callback_signature_order():
    with pytest.raises(TypeError) as info:
        p.DynamicArray("L", min=only_params, visible=lambda params: True)
    assert "'<lambda>'" in str(info.value)
    with pytest.raises(TypeError) as info:
        p.DynamicArray("L", max=with_kwargs.__class__(only_params.__code__, {}, "late"),
                       min=only_params)
    assert "'only_params'" in str(info.value)


@pytest.mark.parametrize("call, name", [
    (lambda: p.DynamicArray(1), "ui_name"),
    (lambda: p.DynamicArray("L", description=2), "description"),
    (lambda: p.DynamicArray("L", row_label=3), "row_label"),
    (lambda: p.DynamicArray("L")._generate_entity_type(4), "name"),
    (lambda: p.DynamicArray("L")._handle_min_max_constraint(
        {}, origin=5, entity_id=1, entity_name="e", param_path="a"), "origin"),
])
def test_text_arguments(call, name):
    with pytest.raises(TypeError, match=f"^Argument '{name}' has incorrect type"):
        call()


def test_positional_limit():
    with pytest.raises(TypeError):
        p.DynamicArray("L", None, None, None, True, [], "description")


def test_lookups_and_conditions_pass_construction():
    a = p.DynamicArray("L", p.Lookup("a"), p.FunctionLookup(len, p.Lookup("b")),
                       visible=p.IsTrue(p.Lookup("c")))
    assert isinstance(a._min, p.Lookup) and isinstance(a._visible, p.IsTrue)


# ---- Definition -----------------------------------------------------------------------------

def test_definition_entry(caught):
    a = array_with(description="d", row_label="Layer",
                   fields={"depth": p.NumberField("Depth"), "material": p.OptionField("M", ["a"])})
    got = a._generate_entity_type("g.arr")
    assert list(got.items()) == [
        ("ui_name", "Layers"), ("name", "g.arr"), ("description", "d"), ("row_label", "Layer"),
        ("parametrization_path", "g.arr"), ("type", "DynamicArray"), ("dynamic", True),
        ("options", {}),
        ("arrayItems", [a.depth._generate_entity_type("depth"),
                        a.material._generate_entity_type("material")]),
        ("default", []), ("visible", None), ("callback_exceptions", [])]
    assert got["arrayItems"][0]["parametrization_path"] == "depth"
    assert texts(caught) == []


@pytest.mark.parametrize("copylast, options", [(None, {}), (False, {"copylast": False}),
                                               (True, {"copylast": True})])
def test_copylast_option(copylast, options):
    assert array_with(copylast=copylast)._generate_entity_type("a")["options"] == options


def test_static_limits_only_in_the_evaluation():
    a = array_with(1, 4)
    assert a._generate_entity_type("a")["options"] == {}
    assert evaluate(a, {"arr": []})["parametrization"]["options"] == {"min": 1, "max": 4}


def test_private_entries_and_replaced_fields():
    a = array_with()
    a._helper = p.TextField("not a row field")
    a.extra = p.TextField("E")
    a.depth = p.IntegerField("D")
    items = a._generate_entity_type("arr")["arrayItems"]
    assert [(i["parametrization_path"], i["type"]) for i in items] == [
        ("depth", "integer"), ("extra", "text")]


class MyText(p.Text):
    pass


class MyPage(p.Page):
    pass


@pytest.mark.parametrize("element, lead", [
    (p.ActionButton("A", "a"), "Action buttons are not allowed in a dynamic array."),
    (p.DownloadButton("A", "a"), "Action buttons are not allowed in a dynamic array."),
    (p.OptimizationButton("A", "a"), "Action buttons are not allowed in a dynamic array."),
    (p.SetParamsButton("A", "a"), "Action buttons are not allowed in a dynamic array."),
    (p.HiddenField("H"), "A HiddenField is not allowed in a dynamic array."),
    (p.OutputField("O"), "An OutputField is not allowed in a dynamic array."),
    (p.Text("t"), "A Text is not allowed in a dynamic array."),
    (MyText("t"), "A Text is not allowed in a dynamic array."),
    (p.ChildEntityManager("Task"), "A ChildEntityManager is not allowed in a dynamic array."),
    (p.Image("i.png"), "An Image is not allowed in a dynamic array."),
    (p.DynamicArray("inner"), "A DynamicArray is not allowed in a dynamic array."),
    (p.Section("S"), "A layout group is not allowed in a dynamic array."),
    (p.Tab("T"), "A layout group is not allowed in a dynamic array."),
    (MyPage("P"), "A layout group is not allowed in a dynamic array."),
])
def test_refused_row_elements(element, lead):
    a = array_with()
    a.bad = element
    a.after = p.TextField("never reached", name="x.y")
    for call in (lambda: a._generate_entity_type("g.arr"), lambda: evaluate(a, name="g.arr")):
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == lead + " Please remove field 'g.arr.bad'."


def test_first_refusal_wins():
    a = array_with()
    a.first = p.TextField("T", name="a.b")
    a.second = p.HiddenField("H")
    with pytest.raises(ValueError) as info:
        a._generate_entity_type("arr")
    assert str(info.value) == ("Setting 'name' using dot-notation of a field within a dynamic "
                               "array is not supported. Please fix field 'arr.first'.")


def test_name_override_without_a_dot():
    a = array_with(fields={"depth": p.NumberField("D", name="own")})
    item = a._generate_entity_type("arr")["arrayItems"][0]
    assert (item["name"], item["parametrization_path"]) == ("own", "depth")
    assert a._validate("arr", {"arr": [{"own": 1, "depth": 2}]}, {}) == {"arr": [{"own": 1}]}


def test_line_break_passes_the_definition_and_takes_no_part_in_validation():
    a = array_with()
    a.br = p.LineBreak()
    a.name = p.TextField("N")
    assert [i["type"] for i in a._generate_entity_type("arr")["arrayItems"]] == [
        "number", "lineBreak", "text"]
    assert [i["type"] for i in evaluate(a, {"arr": []})["parametrization"]["arrayItems"]] == [
        "number", "lineBreak", "text"]
    got = a._validate("arr", {"arr": [{"depth": 1, "name": "a"}]}, {})
    assert got == {"arr": [{"depth": 1, "name": "a"}]}


# ---- Evaluation -----------------------------------------------------------------------------

def test_evaluated_entry():
    a = array_with(1, 3, True, fields={"depth": p.NumberField("D"), "on": p.BooleanField("B")})
    result = evaluate(a, {"arr": [{"depth": 1, "on": True}]})
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    entry = result["parametrization"]
    assert list(entry) == list(a._generate_entity_type("arr"))
    assert entry["options"] == {"copylast": True, "min": 1, "max": 3}
    assert list(entry["options"]) == ["copylast", "min", "max"]
    assert entry["visible"] is True and entry["callback_exceptions"] == []
    assert [i["visible"] for i in entry["arrayItems"]] == [[True], [True]]
    assert result["callback_exceptions"] == [] and result["constraint_violations"] == []


def with_own_options(options):
    """An array whose definition entry carries `options` of its own making."""

    class OwnOptions(p.DynamicArray):
        def _generate_entity_type(self, name):
            entry = super()._generate_entity_type(name)
            entry["options"] = options
            return entry

    a = OwnOptions("Layers", min=1)
    a.depth = p.NumberField("Depth")
    return a


@pytest.mark.parametrize("options, expected, error", [
    ([("copylast", True)], {"copylast": True, "min": 1}, None),
    (munch.Munch(copylast=False), {"copylast": False, "min": 1}, None),
    (5, TypeError, "'int' object is not iterable"),
    ([1], TypeError, message_of(lambda: dict([1]))),
    ([("a", 1, 2)], ValueError, "dictionary update sequence element #0 has length 3; 2 is required"),
    (None, TypeError, "'NoneType' object is not iterable"),
])  # fmt: skip
def test_options_of_an_overridden_definition_are_copied_as_dict_copies_them(options, expected, error):
    a = with_own_options(options)
    if error is None:
        entry = evaluate(a, {"arr": [{"depth": 1}]})["parametrization"]
        assert type(entry["options"]) is dict and entry["options"] == expected
        assert entry["options"] is not options
        return
    with pytest.raises(expected) as info:
        evaluate(a, {"arr": [{"depth": 1}]})
    assert str(info.value) == error


@pytest.mark.parametrize("limits, rows, violated", [
    (dict(min=3), 3, False),
    (dict(min=3), 2, True),
    (dict(max=2), 2, False),
    (dict(max=2), 3, True),
    (dict(min=1, max=1), 1, False),
    (dict(min=const(2)), 1, True),
    (dict(min=p.Lookup("n")), 2, True),
    (dict(max=p.FunctionLookup(lambda n: n - 2, p.Lookup("n"))), 2, True),
    (dict(min=3, visible=False), 0, False),
    (dict(min=3, visible=p.Lookup("off")), 0, False),
])
def test_row_count_violations(limits, rows, violated):
    a = array_with(**limits)
    params = {"arr": [{"depth": i} for i in range(rows)], "n": 3, "off": False}
    result = evaluate(a, params)
    expected = [{"label": "Layers", "parametrization_path": "arr"}] if violated else []
    assert result["constraint_violations"] == expected


@pytest.mark.parametrize("params", [{}, {"arr": None}])
def test_no_rows_stored_gives_no_violation(params):
    a = array_with(min=2)
    result = a._generate("arr", munch.Munch(params), entity_id=1, entity_name="e")
    assert result["constraint_violations"] == []
    assert result["parametrization"]["options"] == {"min": 2}


def test_counting_rows_propagates_other_errors():
    with pytest.raises(TypeError):
        array_with(min=1, fields={})._generate("arr", {"arr": 5}, entity_id=1, entity_name="e")


@pytest.mark.parametrize("kwargs, rows, warned", [
    (dict(min=2), [{}], ["There are not enough default values provided for dynamic array "
                         "`Layers`. Default values: 1, minimum length 2."]),
    (dict(min=2), [], []),
    (dict(min=2), [{}, {}], []),
    (dict(max=2), [{}, {}, {}], ["There are too many default values provided for dynamic array "
                                 "`Layers`. Default values: 3, maximum length 2."]),
    (dict(max=3), [{}, {}, {}], []),
    (dict(max=0), [], []),
    (dict(min=const(2.0)), [{}], ["There are not enough default values provided for dynamic "
                                  "array `Layers`. Default values: 1, minimum length 2.0."]),
])
def test_default_row_warnings(caught, kwargs, rows, warned):
    a = array_with(default=rows, fields={}, **kwargs)
    evaluate(a, {"arr": []})
    assert texts(caught) == warned
    evaluate(a, {"arr": []})
    assert texts(caught) == warned * 2


@pytest.mark.parametrize("error, message", [(UserError("too many"), "too many"),
                                            (ZeroDivisionError("x"), None)])
def test_failing_limit_callback(caplog, error, message):
    a = array_with(min=1, max=raising(error))
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(a, {"arr": [{"depth": 1}] * 4})
    entry = result["parametrization"]
    assert entry["options"] == {"min": 1}
    assert entry["callback_exceptions"] == [{"origin": "max", "message": message}]
    assert result["callback_exceptions"] == [
        {"label": "Layers", "parametrization_path": "arr", "message": message}]
    assert result["constraint_violations"] == []
    assert [(r.levelname, r.getMessage(), r.exc_info[0]) for r in caplog.records] == [
        ("ERROR", "", type(error))]


def test_failing_visibility_and_row_field_reports(caplog):
    def options(**kwargs):
        raise UserError("no options")

    a = array_with(min=raising(UserError("no min")), visible=raising(UserError("no vis")),
                   fields={"o": p.OptionField("O", options), "n": p.NumberField("N")})
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(a, {"arr": [{"o": None, "n": 1}]})
    entry = result["parametrization"]
    assert entry["visible"] is None
    assert entry["options"] == {}
    assert entry["callback_exceptions"] == [
        {"label": "Layers", "parametrization_path": "arr", "message": "no options"},
        {"origin": "min", "message": "no min"},
        {"origin": "visible", "message": "no vis"}]
    assert result["callback_exceptions"] == [
        {"label": "Layers", "parametrization_path": "arr", "message": m}
        for m in ("no options", "no min", "no vis")]
    assert len(caplog.records) == 3


def test_row_field_violations_do_not_reach_the_array():
    a = array_with(fields={"n": p.NumberField("N", max=1)})
    result = evaluate(a, {"arr": [{"n": 5}]})
    assert result["constraint_violations"] == []
    assert result["parametrization"]["arrayItems"][0]["options"]["max"] == 1


def test_row_fields_evaluate_per_row():
    a = array_with(fields={
        "lo": p.NumberField("Lo"),
        "hi": p.NumberField("Hi", min=p.RowLookup("lo")),
        "on": p.BooleanField("On"),
        "x": p.TextField("X", visible=p.DynamicArrayConstraint("arr", p.IsTrue(p.Lookup("$row.on")))),
    })
    rows = [{"lo": 1, "hi": 2, "on": True, "x": ""}, {"lo": 5, "hi": 6, "on": False, "x": ""}]
    items = evaluate(a, {"arr": rows})["parametrization"]["arrayItems"]
    assert items[1]["options"]["min"] == [1, 5]
    assert items[3]["visible"] == [True, False]


def test_array_visibility_is_evaluated_once_for_the_form(caught):
    calls = []

    def visible(params, entity_id, entity_name, **kwargs):
        calls.append((entity_id, entity_name))
        return False

    a = array_with(visible=visible)
    assert evaluate(a, {"arr": [{"depth": 1}]})["parametrization"]["visible"] is False
    assert calls == [(1, "e")]
    assert array_with(visible=p.RowLookup("x"))._generate(
        "arr", {"arr": []}, entity_id=1, entity_name="e")["parametrization"]["visible"] is True
    assert texts(caught) == ["Operand RowLookup('x') is used on a field which is not part of a "
                             "dynamic array. Constraint is ignored and visibility will be set to "
                             "True."]


def test_row_lookup_limit_ignored(caught):
    a = array_with(min=p.RowLookup("x"))
    assert evaluate(a, {"arr": []})["parametrization"]["options"] == {}
    assert texts(caught) == ["Operand RowLookup('x') is used on a field which is not part of a "
                             "dynamic array. Constraint is ignored and will be set to None."]


def test_handle_min_max_constraint():
    a = array_with(2, 3)
    kw = dict(entity_id=1, entity_name="e", param_path="arr")
    params = {"arr": [1]}
    assert a._handle_min_max_constraint(params, origin="min", **kw) == (2, None, True)
    assert a._handle_min_max_constraint(params, origin="max", **kw) == (3, None, False)
    assert a._handle_min_constraint(params, **kw) == (2, None, True)
    assert a._handle_max_constraint({"arr": [1] * 4}, **kw) == (3, None, True)
    assert a._handle_max_constraint({}, **kw) == (3, None, False)
    with pytest.raises(ValueError) as info:
        a._handle_min_max_constraint(params, origin="both", **kw)
    assert str(info.value) == "'origin' should be 'min' or 'max'"


def test_handlers_are_called_through_the_instance():
    class Mine(p.DynamicArray):
        def _handle_min_constraint(self, params, **kwargs):
            return 7, None, False

    a = Mine("L")
    assert evaluate(a, {"arr": []})["parametrization"]["options"] == {"min": 7}


# ---- Validation -----------------------------------------------------------------------------

def test_rows_merge_field_by_field():
    a = array_with(fields={"depth": p.NumberField("D"), "name": p.TextField("N")})
    rows = [{"depth": i, "name": str(i), "extra": 0} for i in range(3)]
    got = a._validate("arr", {"arr": rows}, {"x": 1})
    assert got == {"x": 1, "arr": [{"depth": i, "name": str(i)} for i in range(3)]}
    assert [list(r) for r in got["arr"]] == [["depth", "name"]] * 3


@pytest.mark.parametrize("array, params", [
    (array_with(visible=False), {"arr": [{"depth": 1}]}),
    (array_with(visible=p.Lookup("show")), {"arr": [{"depth": 1}], "show": False}),
    (array_with(), {"arr": []}),
    (array_with(fields={}), {"arr": [{"depth": 1}]}),
    (array_with(visible=False), {}),
])
def test_empty_validated_rows(array, params):
    valid = {}
    assert array._validate("arr", params, valid) is valid
    assert valid == {"arr": []}


def test_nested_path():
    a = array_with()
    assert a._validate("g.arr", {"g": {"arr": [{"depth": 2}]}}, {}) == {
        "g": {"arr": [{"depth": 2}]}}


@pytest.mark.parametrize("value", [{"depth": 1}, "rows", None, (1,)])
def test_value_must_be_a_list(value):
    with pytest.raises(ValueError) as info:
        array_with()._validate("g.arr", {"g": {"arr": value}}, {})
    assert str(info.value) == "Parameter for dynamic array g.arr does not contain a list"


def test_missing_value_and_cell():
    with pytest.raises(_ParamNotFoundError):
        array_with()._validate("arr", {}, {})
    with pytest.raises(_ParamNotFoundError):
        array_with()._validate("arr", {"arr": [{"other": 1}]}, {})


def test_row_field_errors_propagate():
    with pytest.raises(ValueError, match="is not a number"):
        array_with()._validate("arr", {"arr": [{"depth": "deep"}]}, {})


def test_validation_visibility_sees_the_placeholder_entity():
    calls = []

    def visible(params, entity_id, entity_name, **kwargs):
        calls.append((entity_id, entity_name))
        return True

    array_with(visible=visible)._validate("arr", {"arr": []}, {})
    assert calls == [(1, "entity")]


def test_valid_params_must_be_a_plain_dict():
    with pytest.raises(TypeError, match="^Argument 'valid_params' has incorrect type"):
        array_with()._validate("arr", {"arr": []}, munch.Munch())


def test_first_result_is_the_validated_list():
    first = [{"a": 1}]

    class Cells(p.TextField):
        def _validate(self, name, params, valid_params, dynamic_array_name=None):
            return first

    a = array_with(fields={"a": Cells("A"), "depth": p.NumberField("D")})
    got = a._validate("arr", {"arr": [{"a": "x", "depth": 3}]}, {})
    assert got["arr"] is first and first == [{"a": 1, "depth": 3}]


# ---- In a form ------------------------------------------------------------------------------

def test_array_in_a_form():
    class Form(p.Parametrization):
        tab = p.Tab("T")
        tab.arr = p.DynamicArray("Layers", min=1)
        tab.arr.depth = p.NumberField("Depth")
        tab.arr.kind = p.OptionField("Kind", ["a", "b"])

    definition = Form()._generate_entity_type()
    arr = definition[0]["content"][0]
    assert (arr["name"], arr["type"], len(arr["arrayItems"])) == ("tab.arr", "DynamicArray", 2)
    params = munch.Munch(tab=munch.Munch(arr=[]))
    assert Form()._generate(params, 1, "e")["parametrization"][0]["content"][0]["options"] == {
        "min": 1}
    evaluated = Form()._generate(params, 1, "e")
    assert evaluated["constraint_violations"] == [
        {"label": "Layers", "parametrization_path": "tab.arr"}]
    stored = {"tab": {"arr": [{"depth": 1, "kind": "b"}]}}
    assert Form()._create_valid_params(stored) == stored
    with pytest.raises(ValueError, match="OptionField value z is not a valid option"):
        Form()._create_valid_params({"tab": {"arr": [{"depth": 1, "kind": "z"}]}})


# ---- Overrides the row validation must see --------------------------------------------------

def test_row_value_tests_are_called_through_the_field():
    seen = []

    class Checked(p.NumberField):
        def _specific_validation(self, value, params=None):
            seen.append((value, params))

    class Limited(p.NumberField):
        @classmethod
        def _get_min_max(cls, constraint, params, dynamic_array_name=None, *, entity_id,
                         entity_name):
            seen.append(("limit", constraint))
            return -10 if constraint is None else constraint

    text = p.TextField("T")
    text._specific_validation = lambda value, params: seen.append(("own", value))
    a = array_with(fields={"c": Checked("C"), "l": Limited("L", max=100), "t": text})
    rows = [{"c": "not a number", "l": 5, "t": 1}]
    assert a._validate("arr", {"arr": rows}, {}) == {"arr": [{"c": "not a number", "l": 5,
                                                             "t": 1}]}
    assert seen == [("not a number", rows[0]), ("limit", None), ("limit", 100), ("own", 1)]
    with pytest.raises(ValueError, match="is lower than minimum -10"):
        a._validate("arr", {"arr": [{"c": 1, "l": -11, "t": "x"}]}, {})


def test_patched_key_reader_is_seen(monkeypatch):
    reads = []
    original = p._get_key_recursive

    def reader(params, key):
        reads.append(key)
        return original(params, key)

    monkeypatch.setattr(p, "_get_key_recursive", reader)
    a = array_with(max=p.Lookup("most"))
    assert a._validate("arr", {"arr": [{"depth": 1}], "most": 3}, {}) == {"arr": [{"depth": 1}]}
    assert evaluate(a, {"arr": [], "most": 3})["parametrization"]["options"] == {"max": 3}
    assert "depth" in reads and "most" in reads and "arr" in reads
