"""The dynamic array against a straightforward pure-Python twin.

A DynamicArray of 1,000 rows x 10 fields (numbers with RowLookup limits, options, texts,
toggles, a DynamicArrayConstraint visibility) through `_generate` and `_validate`; both sides
must give equal results.

    .venv-3.11/bin/python bench/parametrization_array_bench.py
"""

import abc
import numbers
import sys
import warnings
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import munch  # noqa: E402

import tarnel.parametrization as form  # noqa: E402
from tarnel.errors import UserError, _ParamNotFoundError  # noqa: E402
from parametrization_fields_twin import _get_key_recursive as get_key  # noqa: E402
from timing import compare  # noqa: E402

ROWS = 1000

# --- the pure-Python twin -----------------------------------------------------------------------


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


class RowLookup(Lookup):
    def __repr__(self):
        return f"RowLookup('{self._target}')"


class BoolOperator(abc.ABC):
    @abc.abstractmethod
    def _evaluate(self, params):
        """Evaluate the operator."""


def check_string_in_params(params, *operands):
    for operand in operands:
        if isinstance(operand, str):
            try:
                get_key(params, operand)
            except _ParamNotFoundError:
                return
            warnings.warn(f"Operand '{operand}' is found in the params. Did you mean to use "
                          f"Lookup('{operand}')?")


def operand_value(operand, params):
    if isinstance(operand, (Lookup, BoolOperator)):
        return operand._evaluate(params)
    return operand


class IsEqual(BoolOperator):
    def __init__(self, operand1, operand2):
        self._operand1, self._operand2 = operand1, operand2

    def _evaluate(self, params):
        check_string_in_params(params, self._operand1, self._operand2)
        a, b = operand_value(self._operand1, params), operand_value(self._operand2, params)
        if type(a) is not type(b):
            return False
        return a == b


class IsTrue(IsEqual):
    def __init__(self, operand):
        super().__init__(operand, True)


class DynamicArrayConstraint:
    def __init__(self, dynamic_array_name, operand):
        self._dynamic_array_name, self._operand = dynamic_array_name, operand

    def __repr__(self):
        return f"DynamicArrayConstraint('{self._dynamic_array_name}')"

    def _evaluate(self, params):
        rows = get_key(params, self._dynamic_array_name)
        if not isinstance(rows, list):
            return True
        out = []
        for row in rows:
            scoped = dict.copy(params)
            scoped["$row"] = row
            out.append(self._operand._evaluate(scoped))
        return out


def valid_visible(operand, params):
    if isinstance(operand, bool):
        return operand
    try:
        visibility = operand(params=params, entity_id=1, entity_name="e") if callable(
            operand) else operand._evaluate(params)
    except _ParamNotFoundError as e:
        warnings.warn(f"Operand 'Lookup({e._key})' that is used to set visibility of an input "
                      "field points to a target which cannot be found in the parametrization, "
                      "please check your logic. Visibility will be set to True.")
        return True
    if isinstance(visibility, list):
        if all(isinstance(v, bool) for v in visibility):
            return visibility
        return [True] * len(visibility)
    return visibility if isinstance(visibility, bool) else True


def get_visibility(visible, params, array):
    if array is None:
        if isinstance(visible, (RowLookup, DynamicArrayConstraint)):
            warnings.warn(f"Operand {visible} is used on a field which is not part of a dynamic "
                          "array. Constraint is ignored and visibility will be set to True.")
            return True
        return valid_visible(visible, params)
    rows = get_key(params, array)
    if rows is None:
        return []
    if isinstance(visible, RowLookup):
        return [valid_visible(visible, row) for row in rows]
    visibility = valid_visible(visible, params)
    if isinstance(visibility, bool):
        return [visibility] * len(rows)
    if len(visibility) == len(rows):
        return visibility
    return [True] * len(rows)


def handle_visible(visible, params, array=None):
    try:
        return get_visibility(visible, params, array), None
    except Exception as e:
        return None, {"origin": "visible",
                      "message": str(e) if isinstance(e, UserError) else None}


def valid_min_max(operand, params):
    try:
        value = operand(params=params, entity_id=1, entity_name="e") if callable(operand) else \
            operand._evaluate(params)
    except (TypeError, _ParamNotFoundError):
        return None
    if value is not None and type(value) not in (int, float):
        return None
    return value


def get_min_max(constraint, params, array=None):
    if constraint is None:
        return None
    if array is None:
        if isinstance(constraint, RowLookup):
            warnings.warn(f"Operand {constraint} is used on a field which is not part of a "
                          "dynamic array. Constraint is ignored and will be set to None.")
            return None
        if isinstance(constraint, Lookup) or callable(constraint):
            return valid_min_max(constraint, params)
        return constraint
    rows = get_key(params, array)
    if isinstance(constraint, RowLookup):
        return [valid_min_max(constraint, row) for row in rows]
    if isinstance(constraint, Lookup) or callable(constraint):
        return valid_min_max(constraint, params)
    return constraint


class Field:
    def __init__(self, ui_name, name=None, default=None, visible=True):
        self._ui_name, self._name, self._description = ui_name, name, None
        self._prefix = self._suffix = None
        self._default, self._flex, self._visible = default, None, visible

    def head(self, name):
        return {"name": self._name or name, "description": self._description,
                "parametrization_path": name, "type": self._type, "ui_name": self._ui_name}

    def _generate(self, name, params, array=None):
        entry = self._generate_entity_type(name)
        visible, error = handle_visible(self._visible, params, array)
        entry["visible"] = visible
        entry["callback_exceptions"] = [error] if error else []
        return {"parametrization": entry, "callback_exceptions": [], "constraint_violations": []}

    def _validate(self, name, params, valid, array=None):
        name = self._name if self._name is not None else name
        if not get_visibility(self._visible, params, array):
            return valid
        rows = get_key(params, array)
        key = name.replace(array + ".", "")
        out = []
        for row in rows:
            value = get_key(row, key)
            self._specific_validation(value, row)
            out.append({key: value})
        return out


class NumberField(Field):
    _type = "number"

    def __init__(self, ui_name, min=None, max=None, visible=True):
        super().__init__(ui_name, visible=visible)
        self._step, self._min, self._max = None, min, max
        self._num_decimals, self._variant = None, "standard"

    def _generate_entity_type(self, name):
        self._validate_parameters()
        options = {}
        if isinstance(self._min, (int, float)):
            options["min"] = self._min
        if isinstance(self._max, (int, float)):
            options["max"] = self._max
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=options, default=self._default,
                     num_decimals=self._num_decimals, flex=None, visible=None,
                     callback_exceptions=[])
        if self._variant is not None:
            entry["variant"] = self._variant
        return entry

    def _generate(self, name, params, array=None):
        entry = self._generate_entity_type(name)
        visible, error = handle_visible(self._visible, params, array)
        reports = [error] if error is not None else []
        options = {}
        if visible:
            for key, limit in (("min", self._min), ("max", self._max)):
                try:
                    value = get_min_max(limit, params, array)
                except Exception as e:
                    value = None
                    reports.append({"origin": key, "message": str(e) if isinstance(
                        e, UserError) else None})
                if value is not None:
                    options[key] = value
        entry.update(visible=visible, options=options, callback_exceptions=reports)
        return {"parametrization": entry, "callback_exceptions": [], "constraint_violations": []}

    def _validate_parameters(self):
        if isinstance(self._min, str) or isinstance(self._max, str):
            raise ValueError("Min or max is of type str!")
        if isinstance(self._min, numbers.Number) and isinstance(self._max, numbers.Number):
            if self._min > self._max:
                raise ValueError("min is larger than max")

    def _specific_validation(self, value, params=None):
        if not isinstance(value, numbers.Number):
            raise ValueError(f"NumberField value {value} is not a number but {type(value)}")
        if self._type == "integer" and not isinstance(value, int):
            raise ValueError(f"IntegerField value {value} is not an integer but {type(value)}")
        self._validate_parameters()
        lower, upper = get_min_max(self._min, params), get_min_max(self._max, params)
        if lower is not None and value < lower:
            raise ValueError(f"NumberField value {value} is lower than minimum {lower}")
        if upper is not None and value > upper:
            raise ValueError(f"NumberField value {value} is higher than maximum {upper}")


class IntegerField(NumberField):
    _type = "integer"

    def __init__(self, ui_name, min=None, max=None, visible=True):
        super().__init__(ui_name, min, max, visible)
        self._num_decimals, self._variant = 0, None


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


class OptionListElement:
    def __init__(self, value, label=None, visible=True):
        self._value, self._label, self._visible = value, str(value) if label is None else label, \
            visible

    def _is_visible(self, params):
        return valid_visible(self._visible, params)

    def _serialize(self, params):
        return {"label": self._label, "value": self._value, "visible": self._is_visible(params)}


class OptionField(Field):
    _type = "select"

    def __init__(self, ui_name, options):
        super().__init__(ui_name)
        self._options = [OptionListElement(v) for v in options]

    def _generate_entity_type(self, name):
        entry = self.head(name)
        entry.update(prefix=None, suffix=None, options=[], default=None, multiple=False,
                     flex=None, visible=None, callback_exceptions=[], variant="standard",
                     autoselect_single_option=False)
        return entry

    def _generate(self, name, params, array=None):
        entry = self._generate_entity_type(name)
        visible, error = handle_visible(self._visible, params, array)
        entry.update(options=[o._serialize(params) for o in self._options
                              if o._is_visible(params)],
                     visible=visible, callback_exceptions=[error] if error else [])
        return {"parametrization": entry, "callback_exceptions": [], "constraint_violations": []}

    def _specific_validation(self, value, params=None):
        if not isinstance(value, (str, numbers.Number)):
            raise ValueError(f"OptionField value {value} is not a string but {type(value)}")
        for option in self._options:
            if option._value == value:
                if option._is_visible(params):
                    return
                raise ValueError(f"OptionField value {value} is not a visible option")
        raise ValueError(f"OptionField value {value} is not a valid option")


class DynamicArray:
    _type = "DynamicArray"

    def __init__(self, ui_name, min=None, max=None, visible=True):
        self._ui_name, self._description, self._min, self._max = ui_name, None, min, max
        self._copylast, self._visible, self._default, self._row_label = None, visible, [], None
        self._fields = {}

    def _generate_entity_type(self, name):
        items = []
        for key, field in self._fields.items():
            own = getattr(field, "_name", None)
            if own and "." in own:
                raise ValueError("Setting 'name' using dot-notation ...")
            items.append(field._generate_entity_type(key))
        options = {} if self._copylast is None else {"copylast": self._copylast}
        return {"ui_name": self._ui_name, "name": name, "description": self._description,
                "row_label": self._row_label, "parametrization_path": name,
                "type": self._type, "dynamic": True, "options": options, "arrayItems": items,
                "default": self._default, "visible": None, "callback_exceptions": []}

    def _limit(self, origin, params, path):
        report = None
        try:
            limit = get_min_max(self._min if origin == "min" else self._max, params)
        except Exception as e:
            limit = None
            report = {"origin": origin, "message": str(e) if isinstance(e, UserError) else None}
        broken = False
        if limit is not None:
            try:
                rows = get_key(params, path)
            except _ParamNotFoundError:
                rows = None
            if rows is not None:
                broken = len(rows) < limit if origin == "min" else len(rows) > limit
        return limit, report, broken

    def _generate(self, name, params):
        entry = self._generate_entity_type(name)
        problems, items = [], []
        for key, field in self._fields.items():
            result = field._generate(key, params, name)
            items.append(result["parametrization"])
            for e in result["parametrization"].get("callback_exceptions", []):
                problems.append({"label": entry["ui_name"], "parametrization_path": name,
                                 "message": e["message"]})
        lower, low_report, low_broken = self._limit("min", params, entry["name"])
        if low_report:
            problems.append(low_report)
        upper, up_report, up_broken = self._limit("max", params, entry["name"])
        if up_report:
            problems.append(up_report)
        visible, error = handle_visible(self._visible, params)
        if error:
            problems.append(error)
        options = dict(entry["options"])
        defaults = len(self._default)
        if lower is not None:
            options["min"] = lower
            if 0 < defaults < lower:
                warnings.warn("There are not enough default values ...")
        if upper is not None:
            options["max"] = upper
            if upper < defaults:
                warnings.warn("There are too many default values ...")
        entry.update(arrayItems=items, visible=visible, options=options,
                     callback_exceptions=problems)
        summary = [{"label": self._ui_name, "parametrization_path": name, "message": e["message"]}
                   for e in problems]
        violations = [{"label": self._ui_name, "parametrization_path": name}] if visible and (
            low_broken or up_broken) else []
        return {"parametrization": entry, "callback_exceptions": summary,
                "constraint_violations": violations}

    def _validate(self, name, params, valid):
        rows = []
        if valid_visible(self._visible, params):
            value = get_key(params, name)
            if not isinstance(value, list):
                raise ValueError(f"Parameter for dynamic array {name} does not contain a list")
            if value:
                for i, (key, field) in enumerate(self._fields.items()):
                    result = field._validate(f"{name}.{key}", params, valid, name)
                    if i == 0:
                        rows = result
                    else:
                        for row, cells in zip(rows, result):
                            row.update(cells)
        add_key(valid, name, rows)
        return valid


# --- the benchmark array ------------------------------------------------------------------------


def build(kit):
    m = form if kit else sys.modules[__name__]
    array = m.DynamicArray("Rows", min=1, max=m.Lookup("most"))
    fields = {
        "n0": m.NumberField("N0"),
        "n1": m.NumberField("N1", min=m.RowLookup("n0")),
        "n2": m.NumberField("N2", min=0, max=m.RowLookup("n3")),
        "n3": m.IntegerField("N3", min=0, max=10_000),
        "o1": m.OptionField("O1", [f"k{i}" for i in range(20)]),
        "o2": m.OptionField("O2", list(range(1, 11))),
        "t1": m.TextField("T1"),
        "t2": m.TextField("T2", visible=m.DynamicArrayConstraint(
            "arr", m.IsTrue(m.Lookup("$row.b1")))),
        "b1": m.BooleanField("B1"),
        "b2": m.BooleanField("B2"),
    }
    for key, field in fields.items():
        if kit:
            setattr(array, key, field)
        else:
            array._fields[key] = field
    return array


def parameters():
    rows = [{"n0": i, "n1": i + 1.5, "n2": i % 7, "n3": i + 7, "o1": f"k{i % 20}",
             "o2": i % 10 + 1, "t1": f"row {i}", "t2": "", "b1": i % 3 == 0, "b2": False,
             "extra": i} for i in range(ROWS)]
    return munch.Munch(arr=rows, most=ROWS + 1)


def main():
    warnings.simplefilter("ignore")
    kit_array, ref_array = build(True), build(False)
    params = parameters()
    kit_result = kit_array._generate("arr", params, entity_id=1, entity_name="e")
    assert kit_result == ref_array._generate("arr", params)
    assert kit_array._validate("arr", params, {}) == ref_array._validate("arr", params, {})
    assert len(kit_result["parametrization"]["arrayItems"][1]["options"]["min"]) == ROWS

    compare(f"DynamicArray {ROWS:,} rows x 10 fields: evaluation",
            lambda: kit_array._generate("arr", params, entity_id=1, entity_name="e"),
            lambda: ref_array._generate("arr", params), goal=5, keep=True)
    compare(f"DynamicArray {ROWS:,} rows x 10 fields: validation",
            lambda: kit_array._validate("arr", params, {}),
            lambda: ref_array._validate("arr", params, {}), goal=5, keep=True)


if __name__ == "__main__":
    main()
