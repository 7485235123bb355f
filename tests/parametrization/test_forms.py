"""The form root and the layout groups: definitions, evaluated forms, valid parameters."""

import collections

import pytest

import tarnel.parametrization as p


class Element:
    """An element that is no field (as a button or a line break): listed, never validated."""

    def __init__(self, own_name=None):
        self.own_name = own_name

    def _generate_entity_type(self, name):
        return {"name": self.own_name or name, "type": "element"}

    def _generate(self, name, params, *, entity_id, entity_name):
        return {"parametrization": {"name": name, "entity": [entity_id, entity_name]},
                "callback_exceptions": [name + "!"], "constraint_violations": [name + "?"]}

    def _validate(self, name, params, valid_params):
        raise AssertionError("an element that carries no value is not validated")


class Input(p.Field):
    """A field that copies its value from the parameter set."""

    _type = "input"

    def __init__(self, name=None):
        self.name = name

    def _specific_validation(self, value, params=None):
        return None

    def _generate_entity_type(self, name):
        return {"name": self.name or name, "type": "input"}

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return {"parametrization": {"name": name, "value": params.get(name)},
                "callback_exceptions": [], "constraint_violations": [name]}

    def _validate(self, name, params, valid_params, dynamic_array_name=None):
        return p._add_key_recursive(valid_params, name, p._get_key_recursive(params, name))


def form(**elements):
    """A Parametrization subclass whose body binds the given elements in order."""
    return p._OrderedClass("Form", (p.Parametrization,), dict(elements))()


# ---- Form root ------------------------------------------------------------------------------

def test_empty_form():
    empty = form()
    assert empty._generate_entity_type() == []
    result = empty._generate({}, 1, "e")
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    assert result == {"parametrization": [], "callback_exceptions": [], "constraint_violations": []}
    assert empty._create_valid_params({"url": "u", "other": 1}) == {"url": "u"}


@pytest.mark.parametrize("width", [None, 20, 40, 80])
def test_width_accepted(width):
    assert p.Parametrization(width=width)._width == width
    assert vars(p.Parametrization(width=width)) == {"_width": width}


@pytest.mark.parametrize("width, error, text", [
    (19, ValueError, "Parametrization input argument 'width' should be between 20 and 80."),
    (81, ValueError, "Parametrization input argument 'width' should be between 20 and 80."),
    (10 ** 30, ValueError, "Parametrization input argument 'width' should be between 20 and 80."),
    (True, TypeError, "Parametrization input argument 'width' should be of type 'int'."),
    (40.0, TypeError, "Parametrization input argument 'width' should be of type 'int'."),
])
def test_width_refused(width, error, text):
    with pytest.raises(error) as info:
        p.Parametrization(width=width)
    assert str(info.value) == text


def test_definition_walks_public_attributes_in_declaration_order():
    tab = p.Tab("T")
    tab.b = Input()
    f = form(z=Input(), tab=tab, _options=[1, 2], a=Element())
    assert f._generate_entity_type() == [
        {"name": "z", "type": "input"},
        {"title": "T", "type": "tab", "name": "tab", "description": None,
         "parametrization_path": "tab", "content": [{"name": "tab.b", "type": "input"}]},
        {"name": "a", "type": "element"},
    ]
    assert p.TarnelParametrization is p.Parametrization
    assert type(type(f)) is p._OrderedClass


@pytest.mark.parametrize("layout", ["name", "filename", "deep", "own"])
def test_forbidden_names(layout):
    if layout == "deep":
        page = p.Page("P")
        page.tab = p.Tab("T")
        page.tab.section = p.Section("S")
        page.tab.section.x = Input(name="filename")
        f, bad = form(page=page), "filename"
    elif layout == "own":
        f, bad = form(x=Input(name="name")), "name"
    else:
        f, bad = form(**{layout: Input()}), layout
    with pytest.raises(ValueError) as info:
        f._generate_entity_type()
    assert str(info.value) == f"Not allowed to use '{bad}' as field name."
    f._generate({}, 1, "e")


def test_forbidden_word_passes_as_the_end_of_a_path():
    tab = p.Tab("T")
    tab.name = Input()
    assert form(tab=tab)._generate_entity_type()[0]["content"] == [
        {"name": "tab.name", "type": "input"}]


def test_name_check_arguments():
    f = form()
    with pytest.raises(TypeError) as info:
        f._validate_field_name([{"name": "x", "content": ({"name": "name"},)}])
    assert str(info.value) == \
        "Argument 'parametrization' has incorrect type (expected list, got tuple)"
    with pytest.raises(TypeError, match="^'NoneType' object is not iterable$"):
        f._validate_field_name(None)
    assert f._validate_field_name([{"content": [{"name": "a"}, {"type": "x"}]}]) is None


def test_same_names_are_accepted():
    f = form(a=Input(name="same"), b=Input(name="same"))
    assert [d["name"] for d in f._generate_entity_type()] == ["same", "same"]


def test_evaluated_form_collects_reports_in_walk_order():
    tab = p.Tab("T")
    tab.x = Element()
    tab.y = Input()
    f = form(first=Element(), tab=tab)
    result = f._generate({"tab.y": 4}, 7, "entity")
    assert result["parametrization"][0] == {"name": "first", "entity": [7, "entity"]}
    assert result["parametrization"][1]["content"] == [
        {"name": "tab.x", "entity": [7, "entity"]}, {"name": "tab.y", "value": 4}]
    assert result["callback_exceptions"] == ["first!", "tab.x!"]
    assert result["constraint_violations"] == ["first?", "tab.x?", "tab.y"]


def test_evaluated_form_passes_arguments_by_keyword():
    f = form(a=Element())
    assert f._generate(params={}, entity_id=1, entity_name=None)["parametrization"] == [
        {"name": "a", "entity": [1, None]}]
    with pytest.raises(TypeError) as info:
        f._generate({}, 1, 5)
    assert str(info.value) == "Argument 'entity_name' has incorrect type (expected str, got int)"


def test_valid_parameters():
    section = p.Section("S")
    section.c = Input()
    f = form(a=Input(), button=Element(), section=section)
    params = {"a": 1, "section": {"c": 2}, "extra": 3, "name": "n", "_is_processed": True}
    assert f._create_valid_params(params) == {
        "a": 1, "section": {"c": 2}, "name": "n", "_is_processed": True}


def test_valid_parameters_take_name_url_and_processed_from_params():
    f = form(url=Input())
    valid = f._create_valid_params({"url": "given", "_is_processed": 0})
    assert list(valid.items()) == [("url", "given"), ("_is_processed", 0)]


class ExactOutput(p.OutputField):
    pass


@pytest.mark.parametrize("cls, validated", [
    (p.OutputField, True), (p.HiddenField, True), (p.DynamicArray, True),
    (ExactOutput, False), (p.LineBreak, False),
])
def test_valid_parameters_take_exact_types_only(monkeypatch, cls, validated):
    calls = []

    def record(self, name, params, valid_params):
        calls.append(name)
        return valid_params

    monkeypatch.setattr(cls, "_validate", record)
    f = form(x=cls.__new__(cls))
    assert f._create_valid_params({}) == {}
    assert calls == (["x"] if validated else [])


def test_public_attribute_that_is_no_element():
    f = form(count=5)
    with pytest.raises(AttributeError, match="'int' object has no attribute '_generate_entity_type'"):
        f._generate_entity_type()
    with pytest.raises(AttributeError, match="'int' object has no attribute '_generate'"):
        f._generate({}, 1, "e")
    assert f._create_valid_params({}) == {}


class Listing(Input):
    def _validate(self, name, params, valid_params, dynamic_array_name=None):
        return [name]


def test_validation_results_must_be_dicts():
    with pytest.raises(TypeError) as info:
        form(a=Listing())._create_valid_params({})
    assert str(info.value) == "Expected dict, got list"
    section = p.Section("S")
    section.a = Listing()
    with pytest.raises(TypeError) as info:
        section._validate("s", {}, {})
    assert str(info.value) == "Expected dict, got list"


# ---- Attribute store ------------------------------------------------------------------------

def test_store_keeps_settings_and_children_in_binding_order():
    step = p.Step("S", views=["v"], next_label="n")
    step.b = 1
    step.a = 2
    step.b = 3
    assert type(step._attrs) is collections.OrderedDict
    assert list(step._attrs.items()) == [
        ("_title", "S"), ("_description", None), ("_views", ["v"]), ("_previous_label", None),
        ("_next_label", "n"), ("_on_next", None), ("b", 3), ("a", 2)]
    assert vars(step) == {"_attrs": step._attrs}
    assert (step.a, step._title) == (2, "S")


def test_store_misses():
    tab = p.Tab("t")
    with pytest.raises(AttributeError) as info:
        tab.child
    assert info.value.args == ("child",)
    assert info.value.__cause__ is None and info.value.__suppress_context__
    bare = p._AttrGroup.__new__(p._AttrGroup)
    for action in (lambda: bare.x, lambda: setattr(bare, "x", 1), lambda: bare._attrs):
        with pytest.raises(AttributeError, match="^'_AttrGroup' object has no attribute '_attrs'$"):
            action()
    bare.__init__()
    bare._attrs = {"x": 1}
    assert bare.x == 1 and vars(bare) == {"_attrs": {"x": 1}}


def test_store_serves_subclasses():
    class Holder(p._AttrGroup):
        kind = "class"

        def method(self):
            return "method"

    holder = Holder()
    holder.kind = "entry"
    assert (holder.kind, holder.method(), holder._attrs["kind"]) == ("class", "method", "entry")


# ---- Group construction ---------------------------------------------------------------------

@pytest.mark.parametrize("make, text", [
    (lambda: p.Tab("t", description="d" * 201),
     "The 'description' in tab 't' exceeds the maximum number of characters (201 / 200)"),
    (lambda: p.Section(None, description="d" * 250),
     "The 'description' in section 'None' exceeds the maximum number of characters (250 / 200)"),
    (lambda: p.Page("p", description="d" * 201),
     "The 'description' in page 'p' exceeds the maximum number of characters (201 / 200)"),
    (lambda: p.Step("s", previous_label="x" * 31),
     "The 'previous_label' in step 's' exceeds the maximum number of characters (31 / 30)"),
    (lambda: p.Step("s", next_label="x" * 31),
     "The 'next_label' in step 's' exceeds the maximum number of characters (31 / 30)"),
])
def test_long_texts_refused(make, text):
    with pytest.raises(ValueError) as info:
        make()
    assert str(info.value) == text


def test_limits_are_inclusive():
    assert p.Tab("t", description="d" * 200)._description == "d" * 200
    step = p.Step("s", previous_label="x" * 30, next_label="y" * 30)
    assert (len(step._previous_label), len(step._next_label)) == (30, 30)
    assert p._Group("g", "positional")._description == "positional"


class Text(str):
    pass


@pytest.mark.parametrize("views, stored", [
    (None, []), ("view", ["view"]), (("a", "b"), ["a", "b"]), (Text("ab"), ["a", "b"]),
    (iter(["x"]), ["x"]), ([1], [1]),
])
def test_views(views, stored):
    assert p.Page("p", views=views)._views == stored


def test_views_refused():
    with pytest.raises(TypeError) as info:
        p.Page("p", views=5)
    assert str(info.value) == \
        "Page/Step input 'views' should be of type 'str' or 'Sequence[str]', got <class 'int'>"
    assert info.value.__cause__ is None and info.value.__suppress_context__


def with_kwargs(params, **kwargs):
    pass


def without_kwargs(params):
    pass


def test_on_next():
    assert p.Step("s", on_next=with_kwargs)._on_next is with_kwargs
    with pytest.raises(TypeError) as info:
        p.Step("s", on_next=without_kwargs)
    assert str(info.value) == ("Signature of `on_next` callback 'without_kwargs' in Step 's' "
                               "should be of format func(..., **kwargs)")


def test_on_next_signature_is_read_at_call_time(monkeypatch):
    monkeypatch.setattr(p, "signature", lambda f: "(**kwargs)")
    assert p.Step("s", on_next=without_kwargs)._on_next is without_kwargs


# ---- Nesting --------------------------------------------------------------------------------

PAGE_TEXT = "Not allowed to add a Page/Step as attribute of a "


@pytest.mark.parametrize("parent, child, text", [
    (p.Page, p.Step, PAGE_TEXT + "Page/Step ('g.c')"),
    (p.Step, p.Page, PAGE_TEXT + "Page/Step ('g.c')"),
    (p.Tab, p.Page, PAGE_TEXT + "Tab ('g.c')"),
    (p.Section, p.Step, PAGE_TEXT + "Section ('g.c')"),
    (p.Tab, p.Tab, "Not allowed to add a Tab as attribute of a Tab ('g.c')"),
    (p.Section, p.Tab, "Not allowed to add a Tab as attribute of a Section ('g.c')"),
    (p.Section, p.Section, "Not allowed to add a Section as attribute of a Section ('g.c')"),
])
def test_wrong_nesting(parent, child, text):
    group = parent("outer")
    group.c = child("inner")
    for run in (lambda: group._generate_entity_type("g"),
                lambda: group._generate("g", {}, entity_id=1, entity_name="e"),
                lambda: form(g=group)._generate_entity_type()):
        with pytest.raises(TypeError) as info:
            run()
        assert str(info.value) == text
    assert group._validate("g", {}, {}) == {}


@pytest.mark.parametrize("parent, child", [
    (p.Page, p.Tab), (p.Page, p.Section), (p.Step, p.Tab), (p.Tab, p.Section),
])
def test_accepted_nesting(parent, child):
    group = parent("outer")
    group.c = child("inner")
    assert group._generate_entity_type("g")["content"][0]["name"] == "g.c"


def test_only_direct_children_are_checked():
    page = p.Page("P")
    page.tab = p.Tab("T")
    page.tab.inner = p.Tab("T2")
    assert page._specific_validation("p") is None
    with pytest.raises(TypeError, match=r"Tab as attribute of a Tab \('p.tab.inner'\)"):
        page._generate_entity_type("p")


class Intruder(Element):
    """Binds a section into its parent while the parent is evaluated."""

    def __init__(self, parent):
        super().__init__()
        self.parent = parent

    def _generate(self, name, params, *, entity_id, entity_name):
        self.parent.late = p.Section("late")
        return super()._generate(name, params, entity_id=entity_id, entity_name=entity_name)


def test_nesting_is_checked_again_after_the_children_ran():
    section = p.Section("S")
    section.a = Intruder(section)
    assert section._generate_entity_type("s")["content"] == [{"name": "s.a", "type": "element"}]
    with pytest.raises(TypeError) as info:
        section._generate("s", {}, entity_id=1, entity_name="e")
    assert str(info.value) == "Not allowed to add a Section as attribute of a Section ('s.late')"


# ---- Group walks ----------------------------------------------------------------------------

def test_group_definitions():
    tab = p.Tab("T", description="d")
    tab.x = Input()
    tab._hidden = Input()
    assert list(tab._generate_entity_type("t").items()) == [
        ("title", "T"), ("type", "tab"), ("name", "t"), ("description", "d"),
        ("parametrization_path", "t"), ("content", [{"name": "t.x", "type": "input"}])]
    page = p.Page("P", views="v")
    assert list(page._generate_entity_type("p")) == [
        "title", "type", "name", "description", "parametrization_path", "content", "views"]
    step = p.Step("S", views=["a", "b"], previous_label="back", on_next=with_kwargs)
    definition = step._generate_entity_type("s")
    assert list(definition) == [
        "title", "type", "name", "description", "parametrization_path", "content", "views",
        "previous_label", "next_label", "has_on_next"]
    assert (definition["views"], definition["previous_label"], definition["next_label"],
            definition["has_on_next"]) == (["a", "b"], "back", None, True)
    assert p.Step("S")._generate_entity_type("s")["has_on_next"] is False
    assert p.Section("S")._generate_entity_type(None)["name"] is None


def test_group_evaluation():
    page = p.Page("P", views="v")
    page.a = Element()
    page.b = Input()
    result = page._generate("p", {"p.b": 2}, entity_id=3, entity_name="e")
    assert list(result) == ["parametrization", "callback_exceptions", "constraint_violations"]
    definition = result["parametrization"]
    assert list(definition) == [
        "title", "type", "name", "description", "parametrization_path", "content", "views"]
    assert definition["content"] == [{"name": "p.a", "entity": [3, "e"]},
                                     {"name": "p.b", "value": 2}]
    assert (result["callback_exceptions"], result["constraint_violations"]) == (
        ["p.a!"], ["p.a?", "p.b"])
    empty = p.Step("S")._generate("s", {}, entity_id=1, entity_name=None)
    assert empty["parametrization"]["content"] == []
    assert empty["callback_exceptions"] == empty["constraint_violations"] == []


def test_inherited_members():
    assert p.Step._specific_validation is p.Page._specific_validation
    assert p.Step._generate is p.Page._generate
    for cls in (p.Tab, p.Section):
        for name in ("_validate", "_generate_entity_type", "_generate"):
            assert getattr(cls, name) is getattr(p._Group, name)


def test_group_validation_walks_every_entry():
    section = p.Section("S")
    section.a = Input()
    section._b = Input()
    section.c = Element()
    section.d = 5
    params = {"s": {"a": 1, "_b": 2, "z": 0}}
    valid = {"kept": 0}
    assert section._validate("s", params, valid) is valid
    assert valid == {"kept": 0, "s": {"a": 1, "_b": 2}}
    with pytest.raises(TypeError) as info:
        section._validate("s", {}, collections.OrderedDict())
    assert str(info.value) == \
        "Argument 'valid_params' has incorrect type (expected dict, got collections.OrderedDict)"


def test_group_parts_are_looked_up_when_the_walk_runs(monkeypatch):
    section = p.Section("S")
    section.a = Element()
    monkeypatch.setattr(p, "Field", Element)
    with pytest.raises(AssertionError, match="is not validated"):
        section._validate("s", {}, {})


def test_store_reads_honour_overrides():
    class Logged(p.Section):
        def __getattr__(self, name):
            return ("override", name)

    class Watched(p.Tab):
        def __getattribute__(self, name):
            if name == "watched":
                return "seen"
            return super().__getattribute__(name)

    class Failing(p.Tab):
        @property
        def broken(self):
            raise AttributeError("inside")

    logged = Logged("s")
    assert logged.child == ("override", "child")
    watched = Watched("t")
    watched.child = 1
    assert (watched.watched, watched.child) == ("seen", 1)
    failing = Failing("t")
    failing._attrs["broken"] = "entry"
    assert failing.broken == "entry"


def test_store_reads_follow_a_replaced_getattr(monkeypatch):
    section = p.Section("s")
    section.child = 1
    monkeypatch.setattr(p.Section, "__getattr__", lambda self, name: "replaced")
    assert section.child == "replaced"
    monkeypatch.undo()
    assert section.child == 1


def test_store_reads_through_the_mapping_protocol():
    class Defaulting(dict):
        def __missing__(self, key):
            return "missing " + key

    tab = p.Tab("t")
    tab._attrs = Defaulting()
    assert tab.anything == "missing anything"


def test_store_reads_with_names_made_at_run_time(monkeypatch):
    section, tab = p.Section("s"), p.Tab("t")
    section.child, tab.child = 1, 2
    made = "".join(["ch", "ild"])
    assert (getattr(section, made), getattr(tab, made)) == (1, 2)
    missing = "".join(["abs", "ent"])
    with pytest.raises(AttributeError) as info:
        getattr(section, missing)
    assert info.value.args == ("absent",) and info.value.__cause__ is None
    monkeypatch.setattr(p.Section, "__getattribute__",
                        lambda self, name: "seen" if name == "child" else object.__getattribute__(
                            self, name))
    assert (getattr(section, made), getattr(tab, made)) == ("seen", 2)
    monkeypatch.undo()
    monkeypatch.setattr(p._Group, "child", "class attribute", raising=False)
    assert getattr(section, made) == "class attribute"
    monkeypatch.undo()
    assert getattr(section, made) == 1
