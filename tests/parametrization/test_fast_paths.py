"""The walks call the module's own field bodies directly; subclasses, instance attributes and
patched module names take the generic route, and both routes give the same results."""

import copy
import datetime
import subprocess
import sys
import textwrap
import warnings
from collections import OrderedDict

import pytest

import tarnel.parametrization as p
from tarnel.core import Color

pytestmark = pytest.mark.filterwarnings("ignore::UserWarning")


def multiply(a, b=2):
    return a * b


def make_form(number=p.NumberField, option=p.OptionListElement, lookup=p.Lookup):
    """Every field family with static and looked-up settings, in a tab of two sections."""
    tab = p.Tab("T")
    for s in range(2):
        path = f"tab.s{s}"
        show = lookup(f"{path}.flag")
        section = p.Section(f"S{s}")
        section.flag = p.BooleanField("Flag")
        section.a = number("A", min=0, max=100, step=5, visible=show)
        section.b = number("B", min=lookup(f"{path}.a"), max=1000, visible=show)
        section.c = p.NumberField("C", min=0, max=lookup(f"{path}.b"))
        section.d = p.IntegerField("I", min=0, max=10, name=f"own_{s}")
        section.text = p.TextField("T", prefix="p")
        section.date = p.DateField("D", default=datetime.date(2024, 1, 2))
        section.colour = p.ColorField("Col", default=Color(1, 2, 3))
        section.choice = p.OptionField("Choice", ["x", "y", option("z", visible=show),
                                                  option(3.5), "x"])
        section.out = p.OutputField("Out", value=p.FunctionLookup(multiply, lookup(f"{path}.a")))
        section.gone = p.NumberField("G", visible=p.RowLookup("x"))
        setattr(tab, f"s{s}", section)
    return p._OrderedClass("Form", (p.Parametrization,), {"tab": tab, "top": p.TextField("Top")})()


def make_params(broken=False):
    params = {"top": "t", "own_0": 1, "own_1": 2, "tab": {}}
    for s in range(2):
        params["tab"][f"s{s}"] = dict(
            flag=s == 0, a=10, b=20, c=25 if broken else 15, text="x",
            date=datetime.date(2024, 1, 2), colour=Color(4, 5, 6),
            choice="z" if (broken or s == 0) else "x", out=20, gone=1)
    return params


def entry_points(form):
    """The three entry points' results, with the warnings each gave."""
    results = []
    for run in (form._generate_entity_type, lambda: form._generate(make_params(True), 1, "e"),
                lambda: form._create_valid_params(make_params())):
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            results.append((run(), [str(w.message) for w in caught]))
    return results


def test_patched_module_name_takes_the_generic_route_with_the_same_results(monkeypatch):
    fast = entry_points(make_form())
    calls = []
    original = p._get_key_recursive

    def get_key(params, key):
        calls.append(key)
        return original(params, key)

    monkeypatch.setattr(p, "_get_key_recursive", get_key)
    assert entry_points(make_form()) == fast
    assert "tab.s0.flag" in calls and "own_0" in calls
    violations = fast[1][0]["constraint_violations"]
    assert {"label": "C", "parametrization_path": "tab.s0.c"} in violations
    assert {"label": "Choice", "parametrization_path": "tab.s1.choice"} in violations


class Number(p.NumberField):
    pass


class Option(p.OptionListElement):
    pass


class Look(p.Lookup):
    pass


def test_subclasses_that_change_nothing_give_the_same_results():
    assert entry_points(make_form(Number, Option, Look)) == entry_points(make_form())


class Marked(p.NumberField):
    def _generate_entity_type(self, name):
        return {**super()._generate_entity_type(name), "marked": True}

    def _specific_validation(self, value, params=None):
        raise ValueError("refused by the subclass")


class HiddenOption(p.OptionListElement):
    def _is_visible(self, params):
        return False


class Constant(p.Lookup):
    def _evaluate(self, params):
        return 7


def test_walks_call_overrides_through_the_element():
    form = make_form(Marked, HiddenOption, Constant)
    definition = form._generate_entity_type()
    section = definition[0]["content"][0]["content"]
    assert section[1]["marked"] is True
    evaluated = form._generate(make_params(), 1, "e")["parametrization"][0]["content"][0]
    fields = {e["parametrization_path"].rsplit(".", 1)[1]: e for e in evaluated["content"]}
    assert fields["b"]["options"] == {"min": 7, "max": 1000}
    assert [o["value"] for o in fields["choice"]["options"]] == ["x", "y"]
    assert fields["out"]["options"] == {"value": 14}
    with pytest.raises(ValueError, match="refused by the subclass"):
        form._create_valid_params(make_params())


@pytest.mark.parametrize("attribute, value, check", [
    ("_generate_entity_type", lambda name: {"name": name, "own": 1},
     lambda form: form._generate_entity_type()[0]["own"] == 1),
    ("_specific_validation", lambda value, params=None: (_ for _ in ()).throw(ValueError("no")),
     lambda form: pytest.raises(ValueError, form._create_valid_params, {"top": "t"})),
    ("_generate", lambda name, params, **kw: {"parametrization": "mine", "callback_exceptions": [],
                                             "constraint_violations": []},
     lambda form: form._generate({"top": "t"}, 1, "e")["parametrization"] == ["mine"]),
])
def test_instance_attributes_shadow_the_methods(attribute, value, check):
    field = p.TextField("Top")
    setattr(field, attribute, value)
    form = p._OrderedClass("Form", (p.Parametrization,), {"top": field})()
    assert check(form)


def test_instance_attribute_of_a_lookup_shadows_its_evaluation():
    show = p.Lookup("flag")
    show._evaluate = lambda params: False
    form = p._OrderedClass("Form", (p.Parametrization,), {
        "flag": p.BooleanField("F"), "n": p.NumberField("N", visible=show)})()
    assert form._create_valid_params({"flag": True}) == {"flag": True}


def test_option_values_compare_without_an_identity_shortcut():
    nan = float("nan")
    field = p.OptionField("O", [nan, 1.0, "a"])
    with pytest.raises(ValueError, match="is not a valid option"):
        field._specific_validation(nan, {})
    field._specific_validation(1, {})
    assert len(field._options) == 3


def test_a_changed_class_takes_the_generic_route():
    # In a process of its own: a changed class keeps the generic route for good.
    script = textwrap.dedent("""
        import tarnel.parametrization as p
        p.NumberField._validate_parameters = lambda self: (_ for _ in ()).throw(ValueError("mine"))
        form = p._OrderedClass("Form", (p.Parametrization,), {"n": p.NumberField("N")})()
        for run in (form._generate_entity_type, lambda: form._generate({"n": 1}, 1, "e"),
                    lambda: form._create_valid_params({"n": 1})):
            try:
                run()
            except ValueError as e:
                print(e)
        p.Lookup._evaluate = lambda self, params: 3
        form = p._OrderedClass("Form", (p.Parametrization,), {
            "o": p.OutputField("O", value=p.Lookup("x"))})()
        print(form._generate({}, 1, "e")["parametrization"][0]["options"])
    """)
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True).stdout.split("\n")
    assert out[:4] == ["mine", "mine", "mine", "{'value': 3}"]


def test_a_name_patched_during_a_walk_is_seen_by_the_next_elements(monkeypatch):
    calls = []
    original = p._get_key_recursive

    def spy(params, key):
        calls.append(key)
        return original(params, key)

    def patch(params, **kwargs):
        monkeypatch.setattr(p, "_get_key_recursive", spy)
        return True

    form = p._OrderedClass("Form", (p.Parametrization,), {
        "first": p.TextField("F", visible=patch),
        "second": p.NumberField("S", visible=p.Lookup("flag")),
        "flag": p.BooleanField("B")})()
    result = form._generate({"flag": False, "first": "x", "second": 1}, 1, "e")
    assert calls[0] == "flag"
    assert result["parametrization"][1]["visible"] is False


def test_a_class_registered_as_a_field_is_walked_from_then_on():
    class Virtual:
        def _validate(self, name, params, valid_params):
            valid_params[name] = "seen"
            return valid_params

    section = p.Section("S")
    section.v = Virtual()
    form = p._OrderedClass("Form", (p.Parametrization,), {"s": section})()
    assert form._create_valid_params({}) == {}
    p.Field.register(Virtual)
    assert form._create_valid_params({}) == {"s.v": "seen"}


def test_an_evaluated_group_still_runs_the_checks_of_its_childrens_definitions():
    first = p.NumberField("A", min=0, max=10)
    made = p.DateField("D", default=datetime.date(2024, 1, 2))

    def spoil(params, **kwargs):
        first._min = 20
        return True

    section = p.Section("S")
    section.a, section.made, section.b = first, made, p.TextField("B", visible=spoil)
    form = p._OrderedClass("Form", (p.Parametrization,), {"s": section})()
    params = {"s": {"a": 1, "b": "x", "made": None}}
    with pytest.raises(ValueError, match="min is larger than max"):
        form._generate(params, 1, "e")
    first._min = 0
    made._default = "2024-01-02"
    with pytest.raises(AttributeError, match="isoformat"):
        form._generate(params, 1, "e")


class OwnOption(p.OptionListElement):
    pass


def searched(options, value):
    """The outcome of validating `value` as a plain loop over the options gives it."""
    for option in options:
        if option._value == value:
            return "ok" if option._visible else "not a visible option"
    return "not a valid option"


@pytest.mark.parametrize("evaluated", [False, True])
@pytest.mark.parametrize("value", [0, 1, -1, 7, 2**30, -(2**30), 2**40, 2**80, True, False, 1.0,
                                   2.5, "a", "bb", "é", "z", 99])
def test_option_search_across_own_and_other_options(value, evaluated):
    options = [0, 1, -1, 2**30, -(2**30), 2**40, 2**80, "a", "é", 2.5, p.OptionListElement(7),
               OwnOption("bb"), p.OptionListElement("z", visible=False), 99]
    field = p.OptionField("O", options)
    # One option with a materialised __dict__, one whose value was replaced after construction.
    vars(field._options[1])
    field._options[-1]._value = 99.0
    if evaluated:
        # The evaluation reads every option's attributes.
        field._generate("o", {}, entity_id=1, entity_name="e")
    expected = searched(field._options, value)
    if expected == "ok":
        field._specific_validation(value, {})
    else:
        with pytest.raises(ValueError, match=f"OptionField value {value} is {expected}"):
            field._specific_validation(value, {})


@pytest.mark.parametrize("level", [{"y": "s"}, {}, OrderedDict(y="s"), 5, None])
@pytest.mark.parametrize("patched", [False, True])
def test_stored_values_written_as_the_key_helper_writes_them(level, patched, monkeypatch):
    """The second field writes below the first one's value: exact dicts are written down
    directly, anything else through the helper's own route."""
    form = p._OrderedClass("Form", (p.Parametrization,), {
        "first": p.DateField("D", name="x"), "second": p.TextField("T", name="x.y")})()

    def expected():
        params = {"x": copy.deepcopy(level), "x.y": "t"}
        valid = p._add_key_recursive({}, "x", p._get_key_recursive(params, "x"))
        return p._add_key_recursive(valid, "x.y", p._get_key_recursive(params, "x.y"))

    def outcome(run):
        try:
            return run()
        except Exception as e:
            return type(e), str(e)

    want = outcome(expected)
    if patched:
        original = p._add_key_recursive
        monkeypatch.setattr(p, "_add_key_recursive", lambda *args: original(*args))
    got = outcome(lambda: form._create_valid_params({"x": copy.deepcopy(level), "x.y": "t"}))
    assert got == want


class Pretender(p.TextField):
    """A field whose __class__ claims a Section, which isinstance believes."""

    @property
    def __class__(self):
        return p.Section


@pytest.mark.parametrize("child, refused", [(p.TextField("F"), False), (Pretender("F"), True),
                                            (p.Section("S"), True)])
def test_nesting_check_asks_the_instance_test(child, refused):
    section = p.Section("S")
    section.child = child
    if refused:
        with pytest.raises(TypeError, match=r"^Not allowed to add a Section as attribute of a "
                                            r"Section \('s\.child'\)$"):
            section._generate_entity_type("s")
    else:
        assert section._generate_entity_type("s")["content"][0]["name"] == "s.child"


def test_definition_entries_are_independent_dicts():
    import gc
    form = make_form()
    first, second = form._generate_entity_type(), form._generate_entity_type()
    for a, b in zip(first[0]["content"][0]["content"], second[0]["content"][0]["content"]):
        assert a == b and a is not b and type(a) is dict and gc.is_tracked(a)
        assert a["callback_exceptions"] is not b["callback_exceptions"]
        a["visible"] = "changed"
        a.pop("name")
    assert form._generate_entity_type() == second


def evaluated_options(*options):
    field = p.OptionField("O", list(options))
    return field._generate("o", {"o": "a"}, entity_id=1, entity_name="e")["parametrization"][
        "options"]


@pytest.mark.parametrize("attribute, value, expected", [
    ("_is_visible", lambda params: False, [{"label": "b", "value": "b", "visible": True}]),
    ("_serialize", lambda params: {"mine": 1},
     [{"mine": 1}, {"label": "b", "value": "b", "visible": True}]),
    ("extra", 1, [{"label": "a", "value": "a", "visible": True},
                  {"label": "b", "value": "b", "visible": True}]),
])
def test_instance_attributes_of_an_option_shadow_its_methods(attribute, value, expected):
    option = p.OptionListElement("a")
    setattr(option, attribute, value)
    assert evaluated_options(option, "b") == expected


def test_an_option_without_its_label_fails_as_the_generic_read_does():
    option = p.OptionListElement("a")
    del option._label
    with pytest.raises(AttributeError, match="_label"):
        evaluated_options(option)


def test_a_class_patched_during_an_evaluation_is_seen_by_the_next_options():
    script = textwrap.dedent("""
        import tarnel.parametrization as p

        def patch(params, **kwargs):
            p.OptionListElement._serialize = lambda self, params: {"patched": self._value}
            return True

        field = p.OptionField("O", [p.OptionListElement("a", visible=patch), "b"])
        print(field._generate("o", {}, entity_id=1, entity_name="e")["parametrization"]["options"])
    """)
    out = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                         check=True).stdout
    assert out == "[{'patched': 'a'}, {'patched': 'b'}]\n"


def test_options_made_from_values_hold_their_attributes_in_order():
    field = p.OptionField("O", [1, "b", 2.5])
    assert [list(vars(o).items()) for o in field._options] == [
        [("_value", 1), ("_label", "1"), ("_visible", True)],
        [("_value", "b"), ("_label", "b"), ("_visible", True)],
        [("_value", 2.5), ("_label", "2.5"), ("_visible", True)]]


@pytest.mark.parametrize("patch", ["attribute", "module name"])
def test_the_number_test_asks_the_numbers_module_at_each_use(monkeypatch, patch):
    import numbers
    import types
    field = p.NumberField("N")
    field._specific_validation(1, {})
    if patch == "attribute":
        monkeypatch.setattr(numbers, "Number", float)
    else:
        monkeypatch.setattr(p, "numbers", types.SimpleNamespace(Number=float))
    with pytest.raises(ValueError, match="NumberField value 1 is not a number but <class 'int'>"):
        field._specific_validation(1, {})
    field._specific_validation(1.5, {})


class Reporting(p.TextField):
    result = {}

    def _generate(self, name, params, **kwargs):
        return self.result


@pytest.mark.parametrize("result, expected", [
    ({"parametrization": "x", "callback_exceptions": ("r",), "constraint_violations": []},
     {"parametrization": ["x"], "callback_exceptions": ["r"], "constraint_violations": []}),
    (p.OrderedDict(parametrization="x", callback_exceptions=[], constraint_violations=["v"]),
     {"parametrization": ["x"], "callback_exceptions": [], "constraint_violations": ["v"]}),
    ({"parametrization": "x", "constraint_violations": []}, KeyError("callback_exceptions")),
])
def test_the_walk_takes_any_result_of_an_overridden_evaluation(result, expected):
    field = Reporting("R")
    field.result = result
    form = p._OrderedClass("Form", (p.Parametrization,), {"r": field})()
    if isinstance(expected, Exception):
        with pytest.raises(type(expected), match=str(expected)):
            form._generate({}, 1, "e")
    else:
        assert form._generate({}, 1, "e") == expected


class Disguised(p.TextField):
    @property
    def __class__(self):
        return p.Tab


def test_the_nesting_check_asks_a_child_with_its_own_class_attribute():
    section = p.Section("S")
    section.x = Disguised("X")
    refusal = r"Not allowed to add a Tab as attribute of a Section \('s.x'\)"
    with pytest.raises(TypeError, match=refusal):
        section._generate_entity_type("s")


def test_the_nesting_check_names_the_first_refused_child_in_the_store_order():
    section = p.Section("S")
    section.a = p.TextField("A")
    section.x = p.Section("X")
    section.y = p.Tab("Y")
    section._attrs.move_to_end("x")
    with pytest.raises(TypeError, match=r"^Not allowed to add a Tab as attribute of a Section "
                                        r"\('s\.y'\)$"):
        section._generate_entity_type("s")


class Key(str):
    pass


@pytest.mark.parametrize("key, refused", [("x", True), ("_x", False), (Key("x"), True),
                                          (Key("_x"), False)])
def test_the_nesting_check_skips_the_keys_that_are_private(key, refused):
    section = p.Section("S")
    section.a = p.TextField("A")
    section._attrs[key] = p.Section("X")
    run = lambda: section._generate_entity_type("s")  # noqa: E731
    if refused:
        with pytest.raises(TypeError, match="Section as attribute of a Section"):
            run()
    else:
        assert [entry["name"] for entry in run()["content"]] == ["s.a"]


class Folded(str):
    """A name equal to every text that matches it case-insensitively."""

    def __eq__(self, other):
        return isinstance(other, str) and self.lower() == other.lower()

    def __hash__(self):
        return hash(self.lower())


@pytest.mark.parametrize("blacklist, name, refused", [
    ({"name", "filename"}, "filename", True),
    ({"name", "filename"}, "file", False),
    ({"name", "filename"}, Folded("FILENAME"), True),
    (frozenset({"a", "b"}), "b", True),
    (["x", "b"], "b", True),
    ({1, "b"}, "b", True),
    ({"a", "b", "c", "d", "e"}, "e", True),
    ({"a", "b", "c", "d", "e"}, "f", False),
    (set(), "name", False),
])
def test_the_name_check_asks_the_module_blacklist(monkeypatch, blacklist, name, refused):
    monkeypatch.setattr(p, "_PARAMS_BLACKLIST", blacklist)
    tab = p.Tab("T")
    tab.ok = p.TextField("Ok")
    tab.field = p.TextField("F")
    tab.field._name = name
    form = p._OrderedClass("Form", (p.Parametrization,), {"tab": tab})()
    if refused:
        with pytest.raises(ValueError, match=r"^Not allowed to use '.*' as field name\.$"):
            form._generate_entity_type()
    else:
        assert form._generate_entity_type()[0]["content"][1]["name"] == name


class Stamped(datetime.date):
    def isoformat(self):
        return "stamped"


@pytest.mark.parametrize("default", [
    datetime.date(2024, 1, 2), datetime.date(5, 11, 30), datetime.date(9999, 12, 31),
    datetime.datetime(2024, 1, 2, 3, 4, 5), Stamped(2024, 1, 2)])
def test_date_defaults_are_written_as_their_isoformat(default):
    field = p.DateField("D", default=default)
    assert field._generate_entity_type("d")["default"] == default.isoformat()
    evaluated = field._generate("d", {"d": None}, entity_id=1, entity_name="e")
    assert evaluated["parametrization"]["default"] == default.isoformat()


def forbidden_form(depth_name, top_name=None):
    tab = p.Tab("T")
    tab.s = p.Section("S")
    tab.s.ok = p.NumberField("N")
    tab.s.bad = p.TextField("B", name=depth_name)
    body = {"tab": tab, "top": p.TextField("Top", name=top_name)}
    return body


class Recording(p.Parametrization):
    checked = []

    def _validate_field_name(self, parametrization):
        self.checked.append([d["name"] for d in parametrization])
        return super()._validate_field_name(parametrization)


class Plain:
    """An element of the application's own, which the walk calls."""

    def _generate_entity_type(self, name):
        return {"name": name, "type": "plain"}


@pytest.mark.parametrize("depth_name, top_name, bad", [
    ("filename", None, "filename"), ("fine", "name", "name"), ("name", "filename", "name"),
    ("fine", None, None)])
@pytest.mark.parametrize("route", ["own", "override", "shadowed", "other element"])
def test_the_name_check_of_a_definition_reads_every_name_in_order(depth_name, top_name, bad,
                                                                    route):
    body = forbidden_form(depth_name, top_name)
    base = Recording if route == "override" else p.Parametrization
    if route == "other element":
        body["plain"] = Plain()
    form = p._OrderedClass("Form", (base,), body)()
    seen = []
    if route == "shadowed":
        form._validate_field_name = lambda parametrization: seen.append(len(parametrization))
        bad = None
    Recording.checked.clear()
    top = ["tab", top_name or "top"] + (["plain"] if route == "other element" else [])
    if bad:
        with pytest.raises(ValueError, match=f"^Not allowed to use '{bad}' as field name.$"):
            form._generate_entity_type()
    else:
        assert [d["name"] for d in form._generate_entity_type()] == top
    # The override sees each level of the definition, the top one first.
    if route == "override":
        assert Recording.checked[:2] == [top, ["tab.s"]]
    else:
        assert Recording.checked == []
    assert seen == ([len(body)] if route == "shadowed" else [])


@pytest.mark.parametrize("change", ["deleted", "set again", "extra attribute"])
def test_attribute_reads_follow_each_instance_after_one_of_its_class_was_read(change):
    p.NumberField("First", prefix="p")._generate_entity_type("first")
    field, twin = p.NumberField("N", prefix="p"), p.NumberField("N", prefix="q")
    del field._prefix
    if change == "deleted":
        with pytest.raises(AttributeError, match="_prefix"):
            field._generate_entity_type("n")
        return
    field._prefix = "q"
    if change == "extra attribute":
        field.extra = 1
    assert field._generate_entity_type("n") == twin._generate_entity_type("n")
    assert field._validate("n", {"n": 3}, {}) == {"n": 3}


@pytest.mark.parametrize("settings", [
    {}, {"step": 5, "min": 0, "max": 100}, {"variant": None}, {"step": 2, "variant": None},
    {"min": 1.5}, {"max": p.Lookup("x")}, {"min": 0, "max": 10, "variant": "slider"},
    {"min": True, "max": 2}])
@pytest.mark.parametrize("cls", [p.NumberField, p.IntegerField])
def test_number_entries_hold_their_keys_in_the_generic_order(settings, cls):
    generic = type("Generic", (cls,), {})
    fields = []
    for kind in (cls, generic):
        field = kind("N", **{k: v for k, v in settings.items() if k != "variant"})
        if "variant" in settings:
            field._variant = settings["variant"]
        fields.append(field)
    fast, slow = (field._generate_entity_type("n") for field in fields)
    assert list(fast.items()) == list(slow.items())
    assert list(fast["options"].items()) == list(slow["options"].items())


class Mutator:
    """An element of the application's own that changes its group's store when it is walked."""

    def __init__(self, walked, change=None):
        self.walked, self.change = walked, change

    def _generate_entity_type(self, name):
        self.walked.append(name)
        if self.change:
            self.change()
        return {"name": name, "type": "plain"}


CHANGES = {
    "add": lambda store, walked: store.__setitem__("late", Mutator(walked)),
    "replace a later child": lambda store, walked: store.__setitem__("c", Mutator(walked)),
    "delete a later child": lambda store, walked: store.pop("c"),
    "move a later child": lambda store, walked: store.move_to_end("b"),
    "move this child": lambda store, walked: store.move_to_end("a", last=False),
    "nothing": lambda store, walked: None,
}


def walked_children(store, change, at, walk):
    """The names walked over three children, the one at `at` changing the store, or the error."""
    walked = []
    for key in "abc":
        store[key] = Mutator(walked, (lambda: CHANGES[change](store, walked)) if key == at
                             else None)
    try:
        walk()
    except Exception as e:  # noqa: BLE001
        return type(e), str(e), walked
    return walked


@pytest.mark.parametrize("change", list(CHANGES))
@pytest.mark.parametrize("at", ["a", "c"])
def test_a_group_walk_meets_changes_to_its_store_as_the_items_iterator_does(change, at):
    section = p.Section("S")
    reference = OrderedDict(section._attrs)  # the title and the description come first

    def by_iterator():
        for key, child in reference.items():
            if not key.startswith("_"):
                child._generate_entity_type(f"s.{key}")

    expected = walked_children(reference, change, at, by_iterator)
    assert walked_children(section._attrs, change, at,
                           lambda: section._generate_entity_type("s")) == expected



@pytest.mark.parametrize("reorder", [
    lambda store: store.move_to_end("a"),
    lambda store: store.move_to_end("c", last=False),
    lambda store: (store.pop("b"), store.__setitem__("b", p.TextField("B2"))),
    lambda store: dict.__setitem__(store, "b", p.TextField("B3")),  # the same place in the list
    lambda store: (store.__setitem__("d", p.TextField("D")), store.pop("d")),
], ids=["to the end", "to the front", "deleted and added", "replaced in the dict", "gone again"])
def test_a_group_walk_reads_each_child_of_a_store_reordered_before_it(reorder):
    section = p.Section("S")
    for key in "abc":
        setattr(section, key, p.TextField(key.upper()))
    reorder(section._attrs)
    expected = [child._generate_entity_type(f"s.{key}") for key, child in section._attrs.items()
                if not key.startswith("_")]
    assert section._generate_entity_type("s")["content"] == expected

def test_a_store_with_its_own_items_is_walked_through_them():
    section = p.Section("S")
    section.a, section.b = p.TextField("A"), p.TextField("B")
    section._attrs.items = lambda: [("b", section.b)]
    assert [entry["name"] for entry in section._generate_entity_type("s")["content"]] == ["s.b"]


@pytest.mark.parametrize("cls", [p.Tab, p.Section])
def test_group_definitions_hold_their_keys_in_the_generic_order(cls):
    generic = type("Generic", (cls,), {})
    forms = []
    for kind in (cls, generic):
        group = kind("G", description="d")
        group.x = p.TextField("X")
        forms.append(p._OrderedClass("Form", (p.Parametrization,), {"g": group})())
    fast, slow = (form._generate_entity_type()[0] for form in forms)
    assert list(fast) == list(slow) and fast == slow
    fast, slow = (form._generate({"g": {"x": "v"}}, 1, "e")["parametrization"][0]
                  for form in forms)
    assert list(fast) == list(slow) and fast == slow


FIELD_KINDS = [
    (p.NumberField, ("F",), {"min": 0, "max": 10, "prefix": "p"}),
    (p.IntegerField, ("F",), {"max": 3}), (p.TextField, ("F",), {"prefix": "t"}),
    (p.DateField, ("F",), {"default": datetime.date(2024, 1, 2)}),
    (p.ColorField, ("F",), {"default": Color(1, 2, 3)}),
    (p.BooleanField, ("F",), {"default": True}), (p.OptionField, ("F", ["a", "b"]), {}),
    (p.OutputField, ("F",), {"value": 4})]


@pytest.mark.parametrize("between", ["nothing", "keys grown", "dict made", "attribute deleted"])
def test_attribute_reads_follow_the_classes_and_layouts_met_in_turn(between):
    """One read site meets instances of several classes, one after another and again after an
    instance of each changed its class's layout; the entries stay the generic route's."""
    fields = [cls(*args, **settings) for cls, args, settings in FIELD_KINDS]
    generic = [type("Generic", (cls,), {})(*args, **settings)._generate_entity_type("f")
               for cls, args, settings in FIELD_KINDS]
    assert [field._generate_entity_type("f") for field in fields] == generic
    for (cls, args, settings), field in zip(FIELD_KINDS, fields):
        other = cls(*args, **settings)
        if between == "keys grown":
            other.extra = 1  # a name new to the class's shared keys
        elif between == "dict made":
            vars(other)
        elif between == "attribute deleted":
            del other._flex
        if between == "attribute deleted":
            with pytest.raises(AttributeError, match="_flex"):
                other._generate_entity_type("f")
        else:
            assert other._generate_entity_type("f") == field._generate_entity_type("f")
    assert [field._generate_entity_type("f") for field in fields] == generic
