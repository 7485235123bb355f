"""The array's rows call the module's own number bodies directly; subclasses, overrides,
instance attributes and patched module names take the generic route with the same results."""

import warnings

import pytest

import tarnel.parametrization as p

pytestmark = pytest.mark.filterwarnings("ignore::UserWarning")


def make_form(number=p.NumberField, integer=p.IntegerField, row_lookup=p.RowLookup):
    array = p.DynamicArray("Rows", min=1, max=p.Lookup("most"))
    array.n0 = number("N0", visible=p.DynamicArrayConstraint("arr", p.IsTrue(p.Lookup("$row.b"))))
    array.n1 = number("N1", min=row_lookup("n0"), max=p.Lookup("most"))
    array.n2 = integer("N2", min=0, max=row_lookup("n1"), step=1)
    array.n3 = number("N3", min=p.Lookup("missing"))
    array.b = p.BooleanField("B")
    array.t = p.TextField("T")
    return p._OrderedClass("Form", (p.Parametrization,), {"arr": array, "most": p.NumberField("M")})()


def make_params(rows=3, broken=False):
    arr = [dict(n0=i, n1=i + 1.5, n2=i + 1, n3=0, b=i % 2 == 0, t=str(i)) for i in range(rows)]
    if broken:
        arr[-1]["n2"] = -1
    return {"arr": arr, "most": 5}


def run(form, params):
    """The form's result with the warnings it gave, or the error it raised."""
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            result = params()
        except (ValueError, TypeError) as e:
            result = (type(e), str(e))
    return result, [str(w.message) for w in caught]


def entry_points(form):
    return [run(form, lambda: form._generate(make_params(), 1, "e")),
            run(form, lambda: form._generate({"arr": [], "most": 5}, 1, "e")),
            run(form, lambda: form._create_valid_params(make_params())),
            run(form, lambda: form._create_valid_params(make_params(broken=True))),
            run(form, lambda: form._create_valid_params(
                {"arr": [dict(n0=1, n1="x", n2=1, n3=0, b=True, t="")], "most": 5}))]


class Number(p.NumberField):
    pass


class Integer(p.IntegerField):
    pass


class Rows(p.RowLookup):
    pass


def test_rows_give_the_same_results_on_both_routes(monkeypatch):
    fast = entry_points(make_form())
    assert entry_points(make_form(Number, Integer, Rows)) == fast
    calls = []
    original = p._get_key_recursive

    def get_key(params, key):
        calls.append(key)
        return original(params, key)

    monkeypatch.setattr(p, "_get_key_recursive", get_key)
    assert entry_points(make_form()) == fast
    assert calls
    evaluated = fast[0][0]["parametrization"][0]["arrayItems"]
    assert evaluated[1]["options"] == {"min": [0, 1, 2], "max": 5}
    assert evaluated[2]["options"] == {"min": 0, "max": [1.5, 2.5, 3.5]}
    assert [e["visible"] for e in evaluated[:2]] == [[True, False, True], [True] * 3]
    assert fast[2][0] == {"arr": make_params()["arr"], "most": 5}
    assert "lower than minimum 0" in fast[3][0][1]
    assert fast[4][0][0] is ValueError and "is not a number" in fast[4][0][1]
    # A RowLookup limit warns in each validated row.
    assert sum("not part of a dynamic array" in w for w in fast[2][1]) == 6


class Marked(p.NumberField):
    def _generate(self, *args, **kwargs):
        result = super()._generate(*args, **kwargs)
        result["parametrization"]["marked"] = True
        return result

    def _specific_validation(self, value, params=None):
        raise ValueError("refused by the subclass")


def test_rows_call_overrides_through_the_element():
    form = make_form(number=Marked)
    items = form._generate(make_params(), 1, "e")["parametrization"][0]["arrayItems"]
    assert [item.get("marked") for item in items[:4]] == [True, True, None, True]
    with pytest.raises(ValueError, match="refused by the subclass"):
        form._create_valid_params(make_params())


@pytest.mark.parametrize("attribute, value", [
    ("_specific_validation", lambda value, params=None: None),
    ("_generate", lambda *args, **kwargs: {"parametrization": {"patched": True},
                                           "callback_exceptions": [],
                                           "constraint_violations": []}),
])
def test_instance_attributes_of_a_row_field_shadow_its_methods(attribute, value):
    form = make_form()
    setattr(form.arr.n2, attribute, value)
    if attribute == "_generate":
        items = form._generate(make_params(), 1, "e")["parametrization"][0]["arrayItems"]
        assert items[2] == {"patched": True}
    else:
        assert form._create_valid_params(make_params(broken=True))["arr"][-1]["n2"] == -1
