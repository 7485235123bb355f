"""The form fields, lookups and conditions against a straightforward pure-Python twin.

A form of 20 tabs x 5 sections x 10 fields (number fields with Lookup visibility and static or
Lookup limits, text, boolean, date and colour fields, option fields of 200 options some with
Lookup visibility, output fields with a FunctionLookup) through its three entry points, and an
option field of 5,000 options: construction (sanitising), evaluation and validation of a stored
value.

    .venv/bin/python bench/parametrization_fields_bench.py
"""

import datetime
import math
import numbers
import sys
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import tarnel.parametrization as form  # noqa: E402
from tarnel.core import ISCLOSE_ATOL, Color  # noqa: E402
from tarnel.errors import _ParamNotFoundError  # noqa: E402
from timing import compare  # noqa: E402

# --- the pure-Python twin -----------------------------------------------------------------------


def get_key(params, key):
    try:
        value = params
        for part in key.split("."):
            value = value[part]
        return value
    except KeyError:
        if key in params:
            return params[key]
        raise _ParamNotFoundError(key) from None


def add_key(params, key, value):
    *heads, last = key.split(".")
    for head in heads:
        params = params.setdefault(head, {})
    params[last] = value
    return params


class Lookup:
    def __init__(self, target):
        self._target = target

    def __repr__(self):
        return f"Lookup('{self._target}')"

    def _evaluate(self, params):
        return get_key(params, self._target)


class FunctionLookup:
    def __init__(self, func, *func_args):
        self._func, self._func_args = func, func_args

    def _evaluate(self, params):
        args = [a._evaluate(params) if isinstance(a, (Lookup, FunctionLookup)) else a
                for a in self._func_args]
        return self._func(*args)


def valid_visible(operand, params):
    if isinstance(operand, bool):
        return operand
    try:
        visibility = operand(params=params, entity_id=1, entity_name="e") if callable(
            operand) else operand._evaluate(params)
    except TypeError:
        warnings.warn(f"Operand '{operand}' ... Visibility will be set to True.")
        return True
    except _ParamNotFoundError as e:
        warnings.warn(f"Operand 'Lookup({e._key})' ...")
        return True
    if not isinstance(visibility, bool):
        warnings.warn(f"Operand '{operand}' ...")
        return True
    return visibility


def get_min_max(constraint, params):
    if constraint is None:
        return None
    if isinstance(constraint, (Lookup, FunctionLookup)) or callable(constraint):
        try:
            value = constraint._evaluate(params)
        except (TypeError, _ParamNotFoundError):
            return None
        if value is not None and type(value) not in (int, float):
            return None
        return value
    return constraint


class Field:
    def __init__(self, ui_name, name=None, default=None, visible=True):
        self._ui_name, self._name, self._description = ui_name, name, None
        self._prefix = self._suffix = None
        self._default, self._flex, self._visible = default, None, visible

    def head(self, name):
        return {"name": self._name or name, "description": self._description,
                "parametrization_path": name, "type": self._type, "ui_name": self._ui_name}

    def _generate(self, name, params):
        entry = self._generate_entity_type(name)
        entry["visible"] = valid_visible(self._visible, params)
        entry["callback_exceptions"] = []
        return {"parametrization": entry, "callback_exceptions": [], "constraint_violations": []}

    def _validate(self, name, params, valid):
        if not valid_visible(self._visible, params):
            return valid
        value = get_key(params, name)
        self._specific_validation(value, params)
        add_key(valid, name, value)
        return valid


class NumberField(Field):
    _type = "number"

    def __init__(self, ui_name, min=None, max=None, step=None, visible=True):
        super().__init__(ui_name, visible=visible)
        self._step, self._min, self._max = step, min, max
        self._num_decimals, self._variant = None, "standard"

    def _validate_parameters(self):
        if isinstance(self._min, numbers.Number) and isinstance(self._max, numbers.Number):
            if self._min > self._max:
                raise ValueError("min is larger than max")
            if self._step is not None:
                rest = (self._max - self._min) % self._step
                if not (math.isclose(rest, 0, abs_tol=ISCLOSE_ATOL)
                        or math.isclose(rest, self._step, abs_tol=ISCLOSE_ATOL)):
                    raise ValueError("Provided step not valid")

    def _generate_entity_type(self, name):
        self._validate_parameters()
        options = {}
        if isinstance(self._min, (int, float)):
            options["min"] = self._min
        if isinstance(self._max, (int, float)):
            options["max"] = self._max
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=options, default=None, num_decimals=None,
                     flex=None, visible=None, callback_exceptions=[])
        if self._step is not None:
            entry["step"] = self._step
        entry["variant"] = self._variant
        return entry

    def _generate(self, name, params):
        entry = self._generate_entity_type(name)
        visible = valid_visible(self._visible, params)
        options, violated = {}, False
        if visible:
            for key, limit, beyond in (("min", self._min, lambda v, m: v < m),
                                       ("max", self._max, lambda v, m: v > m)):
                value = get_min_max(limit, params)
                if value is not None:
                    options[key] = value
                    try:
                        stored = get_key(params, entry["name"])
                    except _ParamNotFoundError:
                        stored = None
                    violated = violated or (stored is not None and beyond(stored, value))
        entry.update(visible=visible, options=options, callback_exceptions=[])
        violations = [{"label": self._ui_name, "parametrization_path": name}] if violated else []
        return {"parametrization": entry, "callback_exceptions": [],
                "constraint_violations": violations}

    def _specific_validation(self, value, params=None):
        if not isinstance(value, numbers.Number):
            raise ValueError(f"NumberField value {value} is not a number but {type(value)}")
        self._validate_parameters()
        lower, upper = get_min_max(self._min, params), get_min_max(self._max, params)
        if lower is not None and value < lower:
            raise ValueError(f"NumberField value {value} is lower than minimum {lower}")
        if upper is not None and value > upper:
            raise ValueError(f"NumberField value {value} is higher than maximum {upper}")


class TextField(Field):
    _type = "text"

    def _generate_entity_type(self, name):
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=[], default=self._default or "",
                     flex=None, visible=None, callback_exceptions=[])
        return entry

    def _specific_validation(self, value, params=None):
        if not isinstance(value, str):
            raise ValueError(f"TextField value {value} is not a string but {type(value)}")


class BooleanField(Field):
    _type = "toggle"

    def _generate_entity_type(self, name):
        entry = self.head(name)
        entry.update(options=[], default=bool(self._default), flex=None, alwaysAvailable=False,
                     visible=None, callback_exceptions=[])
        return entry

    def _specific_validation(self, value, params=None):
        if not isinstance(value, bool):
            raise ValueError(f"Value {value} is not a boolean but {type(value)}")


class DateField(Field):
    _type = "date"

    def _generate_entity_type(self, name):
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=[],
                     default=None if self._default is None else self._default.isoformat(),
                     flex=None, visible=None, callback_exceptions=[])
        return entry

    def _specific_validation(self, value, params):
        return None


class ColorField(Field):
    _type = "color"

    def _generate_entity_type(self, name):
        d = self._default
        entry = self.head(name)
        entry.update(default=None if d is None else {"r": d.r, "g": d.g, "b": d.b}, flex=None,
                     visible=None, callback_exceptions=[])
        return entry

    def _specific_validation(self, value, params):
        return None


class OptionListElement:
    def __init__(self, value, label=None, visible=True):
        if value == "":
            raise ValueError("Empty string is not allowed as value.")
        if type(value) not in (int, float, str):
            raise TypeError("You are using an OptionListElement value which is not one of "
                            "types 'int' | 'float' | 'str'.")
        self._value, self._label, self._visible = value, str(value) if label is None else label, \
            visible

    def _is_visible(self, params):
        return valid_visible(self._visible, params)

    def _serialize(self, params):
        return {"label": self._label, "value": self._value, "visible": self._is_visible(params)}


def sanitize(options, field_name):
    kept, kinds = [], set()
    for item in options:
        option = item if isinstance(item, OptionListElement) else OptionListElement(item)
        if any(option._value == other._value for other in kept):
            warnings.warn(f"There is a duplicate option in selection field {field_name}: "
                          f"{option._value}, only the first option is used.")
            continue
        kinds.add(float if isinstance(option._value, numbers.Number) else type(option._value))
        kept.append(option)
    if len(kinds) > 1:
        warnings.warn(f"Mixed types are used in selection field {field_name}: {kinds}")
    return kept


class OptionField(Field):
    _type = "select"

    def __init__(self, ui_name, options, visible=True):
        super().__init__(ui_name, visible=visible)
        self._multiple, self._options = False, sanitize(options, ui_name)

    def _generate_entity_type(self, name):
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=[], default=None, multiple=False,
                     flex=None, visible=None, callback_exceptions=[], variant="standard",
                     autoselect_single_option=False)
        return entry

    def _generate(self, name, params):
        entry = self._generate_entity_type(name)
        options = sanitize(self._options, self._ui_name)
        shown = [o for o in options if o._is_visible(params)]
        values = [o._value for o in shown]
        try:
            stored = get_key(params, entry["name"])
        except _ParamNotFoundError:
            stored = None
        violated = stored not in (None, []) and (not shown or stored not in values)
        entry.update(options=[o._serialize(params) for o in shown],
                     visible=valid_visible(self._visible, params), callback_exceptions=[])
        violations = [{"label": self._ui_name, "parametrization_path": name}] if violated else []
        return {"parametrization": entry, "callback_exceptions": [],
                "constraint_violations": violations}

    def _specific_validation(self, value, params=None):
        if not isinstance(value, (str, numbers.Number)):
            raise ValueError(f"OptionField value {value} is not a string but {type(value)}")
        for option in self._options:
            if option._value == value:
                if option._is_visible(params):
                    return
                raise ValueError(f"OptionField value {value} is not a visible option")
        raise ValueError(f"OptionField value {value} is not a valid option")


class OutputField:
    _type = "output"

    def __init__(self, ui_name, value):
        self._ui_name, self._value, self._visible = ui_name, value, True

    def _generate_entity_type(self, name):
        return {"name": name, "description": None, "parametrization_path": name, "view": name,
                "type": "output", "disabled": None, "ui_name": self._ui_name, "prefix": None,
                "suffix": None, "options": {}, "flex": None, "visible": None,
                "callback_exceptions": []}

    def _generate(self, name, params):
        entry = self._generate_entity_type(name)
        try:
            entry["options"]["value"] = self._value._evaluate(params)
        except _ParamNotFoundError:
            entry["options"]["value"] = None
        entry.update(visible=True, callback_exceptions=[])
        return {"parametrization": entry, "callback_exceptions": [], "constraint_violations": []}

    def _validate(self, name, params, valid):
        value = get_key(params, name)
        if value is None:
            raise _ParamNotFoundError(name)
        add_key(valid, name, value)
        return valid


class Group:
    def __init__(self, type_, title, children):
        self._type, self._title, self._children = type_, title, children

    def _generate_entity_type(self, name):
        return {"title": self._title, "type": self._type, "description": None,
                "content": [c._generate_entity_type(f"{name}.{k}")
                            for k, c in self._children.items()]}

    def _generate(self, name, params):
        content, exceptions, violations = [], [], []
        for key, child in self._children.items():
            result = child._generate(f"{name}.{key}", params)
            content.append(result["parametrization"])
            exceptions += result["callback_exceptions"]
            violations += result["constraint_violations"]
        return {"parametrization": {"title": self._title, "type": self._type,
                                    "description": None, "content": content},
                "callback_exceptions": exceptions, "constraint_violations": violations}

    def _validate(self, name, params, valid):
        for key, child in self._children.items():
            valid = child._validate(f"{name}.{key}", params, valid)
        return valid


class RefForm:
    def __init__(self, tabs):
        self._tabs = tabs

    def _generate_entity_type(self):
        return [t._generate_entity_type(k) for k, t in self._tabs.items()]

    def _generate(self, params, entity_id, entity_name):
        results = [t._generate(k, params) for k, t in self._tabs.items()]
        return {"parametrization": [r["parametrization"] for r in results],
                "callback_exceptions": [e for r in results for e in r["callback_exceptions"]],
                "constraint_violations": [v for r in results for v in r["constraint_violations"]]}

    def _create_valid_params(self, params):
        valid = {}
        for key, tab in self._tabs.items():
            valid = tab._validate(key, params, valid)
        return valid


# --- the benchmark form ---------------------------------------------------------------------


def multiply(a, b=2):
    return a * b


def build(kit):
    """The form through the kit's classes (`kit` true) or the twin's, and its parameter set."""
    m = form if kit else sys.modules[__name__]
    option_values = [f"o{i}" for i in range(200)]
    tabs, params = {}, {}
    for t in range(20):
        tab_params = params.setdefault(f"tab_{t}", {})
        sections = {}
        for s in range(5):
            path = f"tab_{t}.section_{s}"
            values = tab_params.setdefault(f"section_{s}", {})
            show = m.Lookup(f"{path}.flag")
            options = option_values[:150] + [m.OptionListElement(v, visible=show)
                                             for v in option_values[150:]]
            if kit:
                fields = {
                    "flag": m.BooleanField("Flag"),
                    "a": m.NumberField("A", min=0, max=100, step=5, visible=show),
                    "b": m.NumberField("B", min=m.Lookup(f"{path}.a"), max=1000, visible=show),
                    "c": m.NumberField("C", min=0, max=m.Lookup(f"{path}.b")),
                    "text": m.TextField("T"),
                    "date": m.DateField("D", default=datetime.date(2024, 1, 2)),
                    "colour": m.ColorField("Col", default=Color(1, 2, 3)),
                    "choice": m.OptionField("Choice", options),
                    "out": m.OutputField("Out", value=m.FunctionLookup(multiply,
                                                                       m.Lookup(f"{path}.a"))),
                    "d": m.IntegerField("I", min=0, max=10),
                }
                section = m.Section(f"S{s}")
                for key, field in fields.items():
                    setattr(section, key, field)
            else:
                fields = {
                    "flag": m.BooleanField("Flag"),
                    "a": m.NumberField("A", min=0, max=100, step=5, visible=show),
                    "b": m.NumberField("B", min=m.Lookup(f"{path}.a"), max=1000, visible=show),
                    "c": m.NumberField("C", min=0, max=m.Lookup(f"{path}.b")),
                    "text": m.TextField("T"),
                    "date": m.DateField("D", default=datetime.date(2024, 1, 2)),
                    "colour": m.ColorField("Col", default=Color(1, 2, 3)),
                    "choice": m.OptionField("Choice", options),
                    "out": m.OutputField("Out", m.FunctionLookup(multiply, m.Lookup(f"{path}.a"))),
                    "d": m.NumberField("I", min=0, max=10),
                }
                section = m.Group("section", f"S{s}", fields)
            sections[f"section_{s}"] = section
            values.update(flag=s % 2 == 0, a=10, b=20, c=15, text="x",
                          date=datetime.date(2024, 1, 2), colour=Color(4, 5, 6), choice="o3",
                          out=20, d=4)
        if kit:
            tab = form.Tab(f"T{t}")
            for key, section in sections.items():
                setattr(tab, key, section)
        else:
            tab = Group("tab", f"T{t}", sections)
        tabs[f"tab_{t}"] = tab
    if kit:
        return form._OrderedClass("Bench", (form.Parametrization,), tabs)(), params
    return RefForm(tabs), params


def main():
    kit_form, params = build(True)
    ref_form, _ = build(False)
    assert kit_form._create_valid_params(params) == ref_form._create_valid_params(params)
    compare("form definition (1,000 fields)", kit_form._generate_entity_type,
            ref_form._generate_entity_type, goal=5)
    compare("evaluated form (1,000 fields)", lambda: kit_form._generate(params, 1, "e"),
            lambda: ref_form._generate(params, 1, "e"), goal=5)
    compare("valid parameter set (1,000 fields)", lambda: kit_form._create_valid_params(params),
            lambda: ref_form._create_valid_params(params), goal=5)

    values = list(range(5000))
    compare("OptionField of 5,000 options: construction",
            lambda: form.OptionField("O", values), lambda: OptionField("O", values), goal=5)
    kit_option, ref_option = form.OptionField("O", values), OptionField("O", values)
    stored = {"o": 4999}
    compare("OptionField of 5,000 options: evaluation",
            lambda: kit_option._generate("o", stored, entity_id=1, entity_name="e"),
            lambda: ref_option._generate("o", stored), goal=5)
    compare("OptionField of 5,000 options: validation of a stored value",
            lambda: kit_option._specific_validation(4999, stored),
            lambda: ref_option._specific_validation(4999, stored), goal=5)


if __name__ == "__main__":
    main()
