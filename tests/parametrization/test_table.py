"""Tables: construction, column checks, definition entry, evaluation and validation."""

import logging
import warnings

import pytest

import tarnel.parametrization as p
from tarnel.errors import UserError


@pytest.fixture
def caught():
    with warnings.catch_warnings(record=True) as records:
        warnings.simplefilter("always")
        yield records


def texts(records):
    return [str(r.message) for r in records]


def evaluate(table, params=None, name="t", array=None):
    return table._generate(name, params or {}, entity_id=1, entity_name="e",
                           dynamic_array_name=array)


def table_with(**columns):
    t = p.Table("Planets")
    for key, column in columns.items():
        setattr(t, key, column)
    return t


DEFAULT_WARNING = ("Setting default values of a field within a table is not supported. Default of "
                   "table field '{}' will be ignored.")
NUMBER_OPTION = ("Using a number as an option value within a table is not supported. Please fix "
                 "field 't.{}'.")


def test_definition_entry(caught):
    t = p.Table("Planets", description="d")
    t.name = p.TextField("Name")
    t.period = p.NumberField("Orbital period", suffix="years")
    got = t._generate_entity_type("s.t")
    assert list(got.items()) == [
        ("name", "s.t"), ("description", "d"), ("parametrization_path", "s.t"), ("type", "table"),
        ("ui_name", "Planets"), ("options", []), ("default", []),
        ("column_fields", [t.name._generate_entity_type("name"),
                           t.period._generate_entity_type("period")]),
        ("visible", None), ("callback_exceptions", [])]
    assert got["column_fields"][1]["parametrization_path"] == "period"
    assert texts(caught) == []


def test_state_and_own_name(caught):
    t = p.Table("T", "stored", visible=False)
    assert list(t._attrs) == ["_ui_name", "_name", "_description", "_prefix", "_suffix",
                              "_default", "_flex", "_visible"]
    assert vars(t) == {"_attrs": t._attrs}
    t.col = p.TextField("C")
    assert list(t._attrs)[-1] == "col"
    assert t._generate_entity_type("path")["name"] == "stored"
    assert p.Table("T", "")._generate_entity_type("path")["name"] == "path"
    assert p.TableInput is p.Table


def test_defaults(caught):
    a, b = p.Table("T"), p.Table("T", default=[])
    assert a._default == [] and b._default == [] and a._default is not b._default
    rows = [{"name": "Earth", "period": 1}]
    assert p.Table("T", default=rows)._generate_entity_type("t")["default"] is rows


@pytest.mark.parametrize("call, name", [
    (lambda: p.Table(1), "ui_name"),
    (lambda: p.Table("T", 2), "name"),
    (lambda: p.Table("T", description=3), "description"),
    (lambda: p.Table("T")._validate_column(4), "field_name"),
    (lambda: p.Table("T")._generate_entity_type(5), "name"),
    (lambda: p.Table("T")._generate("t", {}, entity_id=1, entity_name=6), "entity_name"),
])
def test_text_arguments(call, name):
    with pytest.raises(TypeError, match=f"^Argument '{name}' has incorrect type"):
        call()


def test_constructor_checks_of_the_field_base():
    with pytest.raises(ValueError, match="^The 'description' in field 'T' exceeds"):
        p.Table("T", description="x" * 201)
    with pytest.raises(TypeError, match="^Signature of callback function"):
        p.Table("T", visible=lambda params: True)
    with pytest.raises(TypeError):
        p.Table("T", "n", [])


def test_no_columns(caught):
    t = p.Table("T")
    t._private = p.TextField("hidden")
    assert t._generate_entity_type("t")["column_fields"] == []
    assert evaluate(t)["parametrization"]["column_fields"] == []
    assert texts(caught) == ["No columns defined on table 't'!"] * 2


class MyText(p.TextField):
    pass


@pytest.mark.parametrize("column", [p.DateField("D"), MyText("M"), p.ColorField("C"),
                                    p.MultiSelectField("M", [1])])
def test_unsupported_columns_are_ignored(caught, column):
    t = table_with(bad=column, ok=p.IntegerField("I"))
    assert [c["parametrization_path"] for c in t._generate_entity_type("t")["column_fields"]] == [
        "ok"]
    assert [c["parametrization_path"] for c in
            evaluate(t)["parametrization"]["column_fields"]] == ["ok"]
    text = f"Field of type '{type(column)}' not allowed in a table, 'bad' will be ignored."
    assert texts(caught) == [text] * 3


@pytest.mark.parametrize("column, warned", [
    (p.NumberField("x", default=0), []),
    (p.NumberField("x", default=0.0), []),
    (p.BooleanField("b", default=False), []),
    (p.TextField("t", default=""), []),
    (p.TextField("t"), []),
    (p.NumberField("x", default=5), [DEFAULT_WARNING.format("c")]),
    (p.BooleanField("b", default=True), [DEFAULT_WARNING.format("c")]),
    (p.NumberField("x", flex=30),
     ["Setting a flex value of a field within a table is not supported. Flex of table field 'c' "
      "will be ignored."]),
    (p.NumberField("x", min=0),
     ["Setting a minimum value of a field within a table is not supported. Min. boundary of "
      "table field 'c' will be ignored."]),
    (p.IntegerField("x", max=p.Lookup("m")),
     ["Setting a maximum value of a field within a table is not supported. Max. boundary of "
      "table field 'c' will be ignored."]),
    (p.TextField("t", visible=False),
     ["Setting visibility of a field within a table is not supported. Visibility of table field "
      "'c' will be ignored."]),
    (p.TextField("t", visible=p.Lookup("v")),
     ["Setting visibility of a field within a table is not supported. Visibility of table field "
      "'c' will be ignored."]),
    (p.OptionField("o", [p.OptionListElement("a", visible=False), "b",
                         p.OptionListElement("c", visible=p.Lookup("x"))]),
     ["Setting visibility of an OptionListElement within a table is not supported. Visibility "
      "of table field 'c' options will be ignored."] * 2),
    (p.NumberField("x", default=5, flex=1, min=1, max=2, visible=False),
     [DEFAULT_WARNING.format("c"), "Setting a flex value of a field within a table is not "
      "supported. Flex of table field 'c' will be ignored.",
      "Setting a minimum value of a field within a table is not supported. Min. boundary of "
      "table field 'c' will be ignored.",
      "Setting a maximum value of a field within a table is not supported. Max. boundary of "
      "table field 'c' will be ignored.",
      "Setting visibility of a field within a table is not supported. Visibility of table field "
      "'c' will be ignored."]),
])
def test_column_checks(caught, column, warned):
    t = table_with(c=column)
    assert t._validate_column("c") is None
    assert texts(caught) == warned
    caught.clear()
    # The definition runs the same checks, and keeps the column.
    assert len(t._generate_entity_type("t")["column_fields"]) == 1
    assert texts(caught) == warned


def test_validate_column_unknown_key():
    with pytest.raises(KeyError):
        p.Table("T")._validate_column("missing")


def test_validate_column_reads_absent_settings_as_defaults(caught):
    class Bare:
        pass

    t = p.Table("T")
    t.c = Bare()
    t._validate_column("c")
    assert texts(caught) == []


@pytest.mark.parametrize("options", [[1, 2], [p.OptionListElement(1, "one"), 2], [p.OptionListElement(2.5, "x")]])
def test_number_option_values(caught, options):
    t = table_with(o=p.OptionField("O", options))
    t._generate_entity_type("t")
    assert texts(caught) == [NUMBER_OPTION.format("o")]
    caught.clear()
    evaluate(t)
    assert texts(caught) == [NUMBER_OPTION.format("o")] * 2


def test_number_options_from_a_callback_warn_only_in_evaluations(caught):
    t = table_with(o=p.OptionField("O", lambda **kwargs: [1, 2]))
    t._generate_entity_type("t")
    assert texts(caught) == []
    evaluate(t)
    assert texts(caught) == [NUMBER_OPTION.format("o")]


def test_autocomplete_and_text_options_give_no_number_warning(caught):
    t = table_with(a=p.AutocompleteField("A", [1, 2]), o=p.OptionField("O", ["x", "y"]))
    t._generate_entity_type("t")
    evaluate(t)
    assert texts(caught) == []


@pytest.mark.parametrize("column, key, message", [
    (p.OptionField("O", ["a"], autoselect_single_option=True), "o",
     "Setting 'autoselect_single_option=True' for an OptionField within a table is not "
     "supported. Please fix field 's.t.o'."),
    (p.TextField("T", name="a.b"), "o",
     "Setting 'name' using dot-notation of a field within a table is not supported. Please fix "
     "field 's.t.o'."),
])
def test_refused_columns(column, key, message):
    t = table_with(first=p.TextField("F"))
    setattr(t, key, column)
    for call in (lambda: t._generate_entity_type("s.t"), lambda: evaluate(t, name="s.t")):
        with pytest.raises(ValueError) as info:
            call()
        assert str(info.value) == message


def test_column_name_override_without_dot():
    t = table_with(c=p.TextField("T", name="own"))
    column = t._generate_entity_type("t")["column_fields"][0]
    assert (column["name"], column["parametrization_path"]) == ("own", "c")


def failing_options(**kwargs):
    raise UserError("no options")


def test_evaluation_relabels_column_reports(caplog):
    t = table_with(a=p.TextField("A"), o=p.OptionField("O", failing_options))
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(t, name="s.t")
    entry = result["parametrization"]
    assert [c["parametrization_path"] for c in entry["column_fields"]] == ["a", "o"]
    assert entry["column_fields"][1]["callback_exceptions"] == [
        {"origin": "options", "message": "no options"}]
    record = {"label": "Planets", "parametrization_path": "s.t", "message": "no options"}
    assert entry["callback_exceptions"] == [record]
    assert entry["visible"] is True
    assert result["callback_exceptions"] == [record]
    assert result["constraint_violations"] == []
    assert list(entry) == list(t._generate_entity_type("s.t"))


def test_evaluation_replaces_static_columns():
    t = table_with(a=p.TextField("A"))
    entry = evaluate(t)["parametrization"]
    assert entry["column_fields"][0]["visible"] is True


def test_evaluation_own_visibility(caplog):
    def broken(**kwargs):
        raise ValueError("x")

    t = table_with(o=p.OptionField("O", failing_options))
    t._visible = broken
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(t)
    entry = result["parametrization"]
    assert entry["visible"] is None
    assert entry["callback_exceptions"] == [
        {"label": "Planets", "parametrization_path": "t", "message": "no options"},
        {"origin": "visible", "message": None}]
    assert result["callback_exceptions"] == [
        {"label": "Planets", "parametrization_path": "t", "message": "no options"},
        {"label": "Planets", "parametrization_path": "t", "message": None}]
    t._visible = p.Lookup("show")
    assert evaluate(t, {"show": False})["parametrization"]["visible"] is False


def test_evaluation_inside_a_dynamic_array(caught, caplog):
    seen = []

    def visible(params, **kwargs):
        seen.append("table")
        return [True, False]

    t = table_with(o=p.OptionField("O", failing_options),
                   n=p.NumberField("N", visible=p.RowLookup("show")))
    t._visible = visible
    params = {"arr": [{"show": True}, {"show": False}]}
    with caplog.at_level(logging.ERROR, logger="tarnel.parametrization"):
        result = evaluate(t, params, array="arr")
    entry = result["parametrization"]
    assert entry["visible"] == [True, False] and seen == ["table"]
    assert entry["column_fields"][1]["visible"] == [True, False]
    assert entry["callback_exceptions"] == [
        {"label": "Planets", "parametrization_path": "t", "message": "no options"}]
    assert result["callback_exceptions"] == []


@pytest.mark.parametrize("value", ["text", [{"x": 1, "extra": object}], None, 5])
def test_validation_copies_the_value_unchecked(value):
    t = table_with(x=p.NumberField("X"))
    assert t._validate("g.t", {"g": {"t": value}}, {}) == {"g": {"t": value}}
    assert t._specific_validation(value) is None


def test_hidden_table_is_left_out():
    t = p.Table("T", visible=p.Lookup("show"))
    assert t._validate("t", {"t": [1], "show": False}, {"a": 1}) == {"a": 1}


def test_table_in_a_form():
    class Form(p.Parametrization):
        t = p.Table("T", default=[{"a": "x"}])
        t.a = p.TextField("A")

    entry = Form()._generate_entity_type()[0]
    assert entry["type"] == "table" and entry["default"] == [{"a": "x"}]
    assert Form()._create_valid_params({"t": [{"a": "y"}]}) == {"t": [{"a": "y"}]}
