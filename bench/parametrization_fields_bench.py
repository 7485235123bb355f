"""The form fields, lookups and conditions against a straightforward pure-Python twin.

A form of 20 tabs x 5 sections x 10 fields (number fields with Lookup visibility and static or
Lookup limits, text, boolean, date and colour fields, option fields of 200 options some with
Lookup visibility, output fields with a FunctionLookup) through its three entry points, and an
option field of 5,000 options: construction (sanitising), evaluation and validation of a stored
value.

    .venv-3.11/bin/python bench/parametrization_fields_bench.py
"""

import copy
import datetime
import gc
import sys
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import parametrization_fields_twin as twin  # noqa: E402
import tarnel.parametrization as form  # noqa: E402
from tarnel.core import Color, _OrderedClass  # noqa: E402
from timing import compare  # noqa: E402

# --- the benchmark form ---------------------------------------------------------------------


def multiply(a, b=2):
    return a * b


def build(m):
    """The form through the classes of `m` (the kit's module or the twin), and its parameters."""
    option_values = [f"o{i}" for i in range(200)]
    tabs, params = {}, {}
    for t in range(20):
        tab_params = params.setdefault(f"tab_{t}", {})
        tab = m.Tab(f"T{t}")
        for s in range(5):
            path = f"tab_{t}.section_{s}"
            show = m.Lookup(f"{path}.flag")
            options = option_values[:150] + [m.OptionListElement(v, visible=show)
                                             for v in option_values[150:]]
            section = m.Section(f"S{s}")
            section.flag = m.BooleanField("Flag")
            section.a = m.NumberField("A", min=0, max=100, step=5, visible=show)
            section.b = m.NumberField("B", min=m.Lookup(f"{path}.a"), max=1000, visible=show)
            section.c = m.NumberField("C", min=0, max=m.Lookup(f"{path}.b"))
            section.text = m.TextField("T")
            section.date = m.DateField("D", default=datetime.date(2024, 1, 2))
            section.colour = m.ColorField("Col", default=Color(1, 2, 3))
            section.choice = m.OptionField("Choice", options)
            section.out = m.OutputField("Out", value=m.FunctionLookup(multiply,
                                                                      m.Lookup(f"{path}.a")))
            section.d = m.IntegerField("I", min=0, max=10)
            setattr(tab, f"section_{s}", section)
            # Odd sections hide a, b and the last 50 options.
            tab_params[f"section_{s}"] = dict(
                flag=s % 2 == 0, a=10, b=20, c=15, text="x", date=datetime.date(2024, 1, 2),
                colour=Color(4, 5, 6), choice="o3" if s % 2 else "o160", out=20, d=4)
        tabs[f"tab_{t}"] = tab
    return _OrderedClass("Bench", (m.Parametrization,), tabs)(), params


def broken(params):
    """The parameters with violations: c above its maximum b in every third section, a hidden
    option chosen in every odd one."""
    out = copy.deepcopy(params)
    for tab in out.values():
        for s, section in enumerate(tab.values()):
            if s % 3 == 0:
                section["c"] = 25
            if s % 2:
                section["choice"] = "o160"
    return out


def same(kit_run, twin_run, what, view):
    """Both sides' results, which must be equal, with the same warnings."""
    with warnings.catch_warnings(record=True) as kit_warnings:
        warnings.simplefilter("always")
        kit = view(kit_run())
    with warnings.catch_warnings(record=True) as twin_warnings:
        warnings.simplefilter("always")
        ref = view(twin_run())
    assert kit == ref, f"{what}: the kit and the twin differ"
    assert [str(w.message) for w in kit_warnings] == [str(w.message) for w in twin_warnings], what


def check(title, kit_run, twin_run, view=lambda result: result):
    same(kit_run, twin_run, title, view)
    compare(title, kit_run, twin_run, goal=5, repeat=15)


def options_of(field):
    return [(o._value, o._label, o._visible) for o in field._options]


def main():
    kit_form, params = build(form)
    twin_form, _ = build(twin)
    # The declarations live as long as the application: out of the collector's way, so that a
    # full collection of them does not land in one side's timed runs.
    gc.freeze()
    check("form definition (1,000 fields)", kit_form._generate_entity_type,
          twin_form._generate_entity_type)
    shown = broken(params)
    assert len(kit_form._generate(shown, 1, "e")["constraint_violations"]) == 80
    check("evaluated form (1,000 fields)", lambda: kit_form._generate(shown, 1, "e"),
          lambda: twin_form._generate(shown, 1, "e"))
    check("valid parameter set (1,000 fields)", lambda: kit_form._create_valid_params(params),
          lambda: twin_form._create_valid_params(params))

    values = list(range(5000))
    check("OptionField of 5,000 options: construction",
          lambda: form.OptionField("O", values), lambda: twin.OptionField("O", values),
          options_of)
    kit_option, twin_option = form.OptionField("O", values), twin.OptionField("O", values)
    stored = {"o": 4999}
    check("OptionField of 5,000 options: evaluation",
          lambda: kit_option._generate("o", stored, entity_id=1, entity_name="e"),
          lambda: twin_option._generate("o", stored, entity_id=1, entity_name="e"))
    check("OptionField of 5,000 options: 10 validations of the last",
          lambda: [kit_option._specific_validation(4999, stored) for _ in range(10)],
          lambda: [twin_option._specific_validation(4999, stored) for _ in range(10)])


if __name__ == "__main__":
    main()
