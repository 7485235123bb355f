"""A straightforward pure-Python implementation of the form root, the groups, the lookups and the
fields that the fields benchmark declares, with the same behaviour as the kit's: the same calls
through `self` and the class, the same fallbacks, warnings, reports and log lines, the same key
order. The argument-type tests that the kit's functions make on entry are left out (they only
favour this side), and so are the elements that the benchmark form does not use (conditions,
dynamic arrays, display elements)."""

import datetime
import logging
import math
import numbers
import warnings
from abc import ABC, abstractmethod
from collections import OrderedDict
from inspect import getfullargspec, signature

from tarnel.core import ISCLOSE_ATOL, _OrderedClass
from tarnel.errors import UserError, _ParamNotFoundError

logger = logging.getLogger("parametrization_fields_twin")

_PARAMS_BLACKLIST = {"name", "filename"}
_DATE_FORMAT = "%Y-%m-%d"


# --- dotted keys ---------------------------------------------------------------------------------


def _get_key_recursive(params, key):
    try:
        value = params
        for part in key.split("."):
            value = value[part]
        return value
    except KeyError:
        if key in params:
            return params[key]
        raise _ParamNotFoundError(key) from None


def _set_key_recursive(params, key, value):
    parts = key.split(".")
    try:
        level = params
        for part in parts[:-1]:
            level = level[part]
    except KeyError:
        if key in params:
            params[key] = value
        return None
    level[parts[-1]] = value
    return None


def _add_key_recursive(dictionary, keys, value):
    if isinstance(keys, str):
        keys = keys.split(".")
    if len(keys) > 1:
        sub = dictionary.get(keys[0], {})
        dictionary[keys[0]] = _add_key_recursive(sub, keys[1:], value)
    else:
        dictionary[keys[0]] = value
    return dictionary


# --- lookups and conditions ----------------------------------------------------------------------


class BoolOperator(ABC):
    @abstractmethod
    def _evaluate(self, params):
        """Evaluate the operator."""


def _check_string_in_params(params, *operands):
    for operand in operands:
        if not isinstance(operand, str):
            continue
        try:
            _get_key_recursive(params, operand)
        except _ParamNotFoundError:
            return
        warnings.warn(f"Operand '{operand}' is found in the params. Did you mean to use "
                      f"Lookup('{operand}') instead?")


class Lookup:
    def __init__(self, target):
        if not isinstance(target, str):
            raise NotImplementedError("Can only lookup string")
        self._target = target

    def __repr__(self):
        return f"Lookup('{self._target}')"

    def _evaluate(self, params):
        return _get_key_recursive(params, self._target)


class RowLookup:
    def __init__(self, target):
        if not isinstance(target, str):
            raise NotImplementedError("Can only lookup string")
        self._target = target

    def __repr__(self):
        return f"RowLookup('{self._target}')"

    def _evaluate(self, row_params):
        return _get_key_recursive(row_params, self._target)


class FunctionLookup:
    def __init__(self, func, *func_args, **kwargs):
        argspec = getfullargspec(func)
        self._nargs = len(argspec.args)
        self._ndefaults = len(argspec.defaults) if argspec.defaults else 0
        nargs_min = self._nargs - self._ndefaults
        if not nargs_min <= len(func_args) <= self._nargs:
            raise TypeError(f"Lookup function {func.__name__} requires from {nargs_min} to "
                            f"{self._nargs} arguments ({len(func_args)} given)")
        self._func = func
        self._func_args = func_args

    def __repr__(self):
        return f"FunctionLookup({self._func.__name__}, ...)"

    def _evaluate(self, params):
        args = []
        for arg in self._func_args:
            if isinstance(arg, str):
                _check_string_in_params(params, arg)
                args.append(arg)
            elif isinstance(arg, (Lookup, BoolOperator, FunctionLookup)):
                args.append(arg._evaluate(params))
            else:
                args.append(arg)
        return self._func(*args)


class DynamicArrayConstraint:
    def __init__(self, dynamic_array_name, operand):
        if not isinstance(operand, (Lookup, BoolOperator, FunctionLookup)):
            raise NotImplementedError("Can only invert Lookup, BoolOperator, FunctionLookup")
        self._dynamic_array_name = dynamic_array_name
        self._operand = operand

    def __repr__(self):
        return f"DynamicArrayConstraint('{self._dynamic_array_name}', ...)"

    def _evaluate(self, params):
        rows = _get_key_recursive(params, self._dynamic_array_name)
        if not isinstance(rows, list):
            return True
        result = []
        for row in rows:
            copy = dict.copy(params)
            copy["$row"] = row
            result.append(self._operand._evaluate(copy))
        return result


# --- the field base ------------------------------------------------------------------------------


def _check_signature(callback, ui_name):
    if callable(callback) and "**kwargs" not in str(signature(callback)):
        raise TypeError(f"Signature of callback function '{callback.__name__}' in field "
                        f"'{ui_name}' should be of format func(..., **kwargs)")


def _exact_number(value):
    return type(value) is int or type(value) is float


def _report(origin, error):
    report = {"origin": origin, "message": str(error) if isinstance(error, UserError) else None}
    logger.exception("", exc_info=error)
    return report


def _summaries(label, path, reports):
    return [{"label": label, "parametrization_path": path, "message": r["message"]}
            for r in reports]


class Field(ABC):
    def __init__(self, *, ui_name, name=None, prefix=None, suffix=None, default=None, flex=None,
                 visible=True, description=None):
        if description is not None and len(description) > 200:
            raise ValueError(f"The 'description' in field '{ui_name}' exceeds the maximum number "
                             f"of characters ({len(description)} / 200)")
        _check_signature(visible, ui_name)
        self._ui_name = ui_name
        self._name = name
        self._description = description
        self._prefix = prefix
        self._suffix = suffix
        self._default = default
        self._flex = flex
        self._visible = visible

    @property
    @abstractmethod
    def _type(self):
        """Type of field, required for frontend."""

    @classmethod
    def _handle_visible_constraint(cls, constraint, params, dynamic_array_name=None, *, entity_id,
                                   entity_name):
        visible, exception = None, None
        try:
            visible = cls._get_visibility(constraint, params, dynamic_array_name,
                                          entity_id=entity_id, entity_name=entity_name)
        except Exception as e:
            exception = _report("visible", e)
        return visible, exception

    @classmethod
    def _get_visibility(cls, visible, params, dynamic_array_name, *, entity_id, entity_name):
        if dynamic_array_name is None:
            if isinstance(visible, (DynamicArrayConstraint, RowLookup)):
                warnings.warn(f"Operand {visible} is used on a field which is not part of a "
                              "dynamic array. Constraint is ignored and visibility will be set "
                              "to True.")
                return True
            return cls._get_valid_visible_evaluation(visible, params, entity_id=entity_id,
                                                     entity_name=entity_name)
        rows = _get_key_recursive(params, dynamic_array_name)
        if rows is None:
            return []
        if isinstance(visible, RowLookup):
            return [cls._get_valid_visible_evaluation(visible, row, entity_id=entity_id,
                                                      entity_name=entity_name) for row in rows]
        visibility = cls._get_valid_visible_evaluation(visible, params, entity_id=entity_id,
                                                       entity_name=entity_name)
        if isinstance(visibility, bool):
            return [visibility] * len(rows)
        if len(visibility) == len(rows):
            return visibility
        if callable(visible):
            warnings.warn(f"Callback function '{visible.__name__}' used to set the visibility of "
                          "a field within a dynamic array does not evaluate to the correct amount "
                          "of rows. Constraint is ignored and will be set to True for each row.")
        else:
            warnings.warn(f"Operand {visible} that is used to set the visibility of a field "
                          "within a dynamic array does not evaluate to the correct amount of "
                          "rows. Constraint is ignored and will be set to True for each row.")
        return [True] * len(rows)

    @staticmethod
    def _get_valid_visible_evaluation(operand, params, *, entity_id, entity_name):
        if isinstance(operand, bool):
            return operand
        try:
            if callable(operand):
                visibility = operand(params=params, entity_id=entity_id, entity_name=entity_name)
            else:
                visibility = operand._evaluate(params)
        except TypeError:
            warnings.warn(f"Operand '{operand}' that is used to set visibility of an input field "
                          "does not evaluate to a boolean, please check your logic. Visibility "
                          "will be set to True.")
            visibility = True
        except _ParamNotFoundError as e:
            warnings.warn(f"Operand 'Lookup({e._key})' that is used to set visibility of an input "
                          "field points to a target which cannot be found in the "
                          "parametrization, please check your logic. Visibility will be set to "
                          "True.")
            visibility = True
        if isinstance(visibility, list):
            if not all(isinstance(v, bool) for v in visibility):
                warnings.warn(f"Operand '{operand}' that is used to set visibility of an input "
                              "field does not evaluate to a list of booleans, please check your "
                              "logic. Visibility will be set to True.")
                visibility = [True] * len(visibility)
        elif not isinstance(visibility, bool):
            warnings.warn(f"Operand '{operand}' that is used to set visibility of an input field "
                          "does not evaluate to a boolean, please check your logic. Visibility "
                          "will be set to True.")
            visibility = True
        return visibility

    @classmethod
    def _get_min_max(cls, constraint, params, dynamic_array_name=None, *, entity_id, entity_name):
        if constraint is None:
            return None
        lookup = isinstance(constraint, (Lookup, FunctionLookup))
        if dynamic_array_name is None:
            if isinstance(constraint, RowLookup):
                warnings.warn(f"Operand {constraint} is used on a field which is not part of a "
                              "dynamic array. Constraint is ignored and will be set to None.")
                return None
            if lookup or callable(constraint):
                return cls._get_valid_min_max_evaluation(constraint, params, entity_id=entity_id,
                                                         entity_name=entity_name)
            return constraint
        rows = _get_key_recursive(params, dynamic_array_name)
        if lookup or callable(constraint):
            min_max = cls._get_valid_min_max_evaluation(constraint, params, entity_id=entity_id,
                                                        entity_name=entity_name)
            if not isinstance(min_max, list) or len(min_max) == len(rows):
                return min_max
            if lookup:
                warnings.warn(f"Constraint '{constraint}' used to set the min or max of a field "
                              "within a dynamic array does not evaluate to the correct amount of "
                              "rows.")
                return min_max
            warnings.warn(f"Callback function '{constraint.__name__}' used to set the min or max "
                          "of a field within a dynamic array does not evaluate to the correct "
                          "amount of rows. Constraint is ignored and will be set to None for "
                          "each row.")
            return [None] * len(rows)
        if isinstance(constraint, RowLookup):
            return [cls._get_valid_min_max_evaluation(constraint, row, entity_id=entity_id,
                                                      entity_name=entity_name) for row in rows]
        return constraint

    @staticmethod
    def _get_valid_min_max_evaluation(operand, params, *, entity_id, entity_name):
        not_a_number = (f"Operand '{operand}' that is used to set the min / max of an input field "
                        "does not evaluate to a number, please check your logic. Boundary will "
                        "be set to None.")
        try:
            if callable(operand):
                min_max = operand(params=params, entity_id=entity_id, entity_name=entity_name)
            else:
                min_max = operand._evaluate(params)
        except TypeError:
            warnings.warn(not_a_number)
            return None
        except _ParamNotFoundError as e:
            warnings.warn(f"Operand '{e._key}' that is used to set the min / max of an input "
                          "field points to a target which cannot be found in the "
                          "parametrization, please check your logic. Boundary will be set to "
                          "None.")
            return None
        if isinstance(min_max, list):
            if not all(_exact_number(v) for v in min_max):
                warnings.warn(f"Operand '{operand}' that is used to set the min / max of an input "
                              "field does not evaluate to a list of numbers, please check your "
                              "logic. Boundary will be set to None.")
                return [None] * len(min_max)
            return min_max
        if min_max is not None and not _exact_number(min_max):
            warnings.warn(not_a_number)
            return None
        return min_max

    def _validate(self, name, params, valid_params, dynamic_array_name=None):
        if self._name is not None:
            name = self._name
        visible = self._get_visibility(self._visible, params, dynamic_array_name, entity_id=1,
                                       entity_name="entity")
        if not visible:
            return valid_params
        if dynamic_array_name is None:
            value = _get_key_recursive(params, name)
            self._specific_validation(value, params)
            _add_key_recursive(valid_params, name, value)
            return valid_params
        rows = _get_key_recursive(params, dynamic_array_name)
        item_name = name.replace(dynamic_array_name + ".", "")
        result = []
        for row in rows:
            value = _get_key_recursive(row, item_name)
            self._specific_validation(value, row)
            result.append({item_name: value})
        return result

    @abstractmethod
    def _specific_validation(self, value, params):
        """Validation of one concrete field class."""

    @abstractmethod
    def _generate_entity_type(self, name):
        """Returns the field's entry of the form definition."""

    @abstractmethod
    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        """Generates the field."""

    def _default_generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        entry = self._generate_entity_type(name)
        callback_exceptions = []
        visible, exception = self._handle_visible_constraint(
            self._visible, params, dynamic_array_name, entity_id=entity_id,
            entity_name=entity_name)
        if exception:
            callback_exceptions.append(exception)
        entry["visible"] = visible
        entry["callback_exceptions"] = callback_exceptions
        summary = []
        if dynamic_array_name is None:
            summary = _summaries(self._ui_name, name, callback_exceptions)
        return {"parametrization": entry, "callback_exceptions": summary,
                "constraint_violations": []}


def _head(field, name):
    return {"name": field._name if field._name else name, "description": field._description,
            "parametrization_path": name, "type": field._type, "ui_name": field._ui_name}


# --- number fields -------------------------------------------------------------------------------


class NumberField(Field):
    _type = "number"

    def __init__(self, ui_name, name=None, prefix=None, *, suffix=None, default=None, step=None,
                 min=None, max=None, num_decimals=None, visible=True, flex=None,
                 variant="standard", description=None):
        super().__init__(ui_name=ui_name, name=name, prefix=prefix, suffix=suffix,
                         default=default, flex=flex, visible=visible, description=description)
        _check_signature(min, ui_name)
        _check_signature(max, ui_name)
        if variant not in ("standard", "slider", None):
            raise ValueError(f"NumberField '{variant}' is not a valid variant.")
        if variant == "slider":
            if min is None or max is None:
                raise ValueError("Both 'min' and 'max' need to be defined if variant is 'slider'")
            if not isinstance(min, (int, float)) or not isinstance(max, (int, float)):
                raise TypeError("Both 'min' and 'max' need to be static if variant is 'slider'")
        self._step = step
        self._min = min
        self._max = max
        self._num_decimals = num_decimals
        self._variant = variant

    def _validate_parameters(self):
        if isinstance(self._min, str) or isinstance(self._max, str):
            raise ValueError("Min or max is of type str!")
        if not (isinstance(self._min, numbers.Number) and isinstance(self._max, numbers.Number)):
            return
        if self._min > self._max:
            raise ValueError("min is larger than max")
        if self._step is None:
            return
        rest = (self._max - self._min) % self._step
        if not (math.isclose(rest, 0, abs_tol=ISCLOSE_ATOL)
                or math.isclose(rest, self._step, abs_tol=ISCLOSE_ATOL)):
            raise ValueError("Provided step not valid")

    def _specific_validation(self, value, params=None):
        if not isinstance(value, numbers.Number):
            raise ValueError(f"NumberField value {value} is not a number but {type(value)}")
        if self._type == "integer" and not isinstance(value, int):
            raise ValueError(f"IntegerField value {value} is not an integer but {type(value)}")
        self._validate_parameters()
        lower = self._get_min_max(self._min, params, entity_id=1, entity_name="entity")
        upper = self._get_min_max(self._max, params, entity_id=1, entity_name="entity")
        if lower is not None and value < lower:
            raise ValueError(f"NumberField value {value} is lower than minimum {lower}")
        if upper is not None and value > upper:
            raise ValueError(f"NumberField value {value} is higher than maximum {upper}")

    def _generate_entity_type(self, name):
        self._validate_parameters()
        options = {}
        if isinstance(self._min, (int, float)):
            options["min"] = self._min
        if isinstance(self._max, (int, float)):
            options["max"] = self._max
        entry = _head(self, name)
        entry.update(prefix=self._prefix, suffix=self._suffix, options=options,
                     default=self._default, num_decimals=self._num_decimals, flex=self._flex,
                     visible=None, callback_exceptions=[])
        if self._step is not None:
            entry["step"] = self._step
        if self._variant is not None:
            entry["variant"] = self._variant
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        entry = self._generate_entity_type(name)
        reports = []
        violated = False
        visible, exception = self._handle_visible_constraint(
            self._visible, params, dynamic_array_name, entity_id=entity_id,
            entity_name=entity_name)
        if exception is not None:
            reports.append(exception)
        options = {}
        if visible:
            min_value, exception, min_violated = self._handle_min_constraint(
                params, dynamic_array_name, entity_id=entity_id, entity_name=entity_name,
                param_path=entry["name"])
            if exception is not None:
                reports.append(exception)
            max_value, exception, max_violated = self._handle_max_constraint(
                params, dynamic_array_name, entity_id=entity_id, entity_name=entity_name,
                param_path=entry["name"])
            if exception is not None:
                reports.append(exception)
            violated = min_violated or max_violated
            if min_value is not None:
                options["min"] = min_value
            if max_value is not None:
                options["max"] = max_value
        entry["visible"] = visible
        entry["options"] = options
        entry["callback_exceptions"] = reports
        summaries, violations = [], []
        if dynamic_array_name is None:
            summaries = _summaries(self._ui_name, name, reports)
            if violated:
                violations.append({"label": self._ui_name, "parametrization_path": name})
        return {"parametrization": entry, "callback_exceptions": summaries,
                "constraint_violations": violations}

    def _handle_min_max_constraint(self, params, dynamic_array_name=None, *, origin, entity_id,
                                   entity_name, param_path):
        if origin == "min":
            constraint = self._min
        elif origin == "max":
            constraint = self._max
        else:
            raise ValueError("'origin' should be 'min' or 'max'")
        limit, report = None, None
        try:
            limit = self._get_min_max(constraint, params, dynamic_array_name, entity_id=entity_id,
                                      entity_name=entity_name)
        except Exception as e:
            report = _report(origin, e)
        violated = False
        if dynamic_array_name is None and limit is not None:
            try:
                stored = _get_key_recursive(params, param_path)
            except _ParamNotFoundError:
                stored = None
            if stored is not None:
                violated = stored < limit if origin == "min" else stored > limit
        return limit, report, violated

    def _handle_min_constraint(self, params, dynamic_array_name=None, *, entity_id, entity_name,
                               param_path):
        return self._handle_min_max_constraint(params, dynamic_array_name, origin="min",
                                               entity_id=entity_id, entity_name=entity_name,
                                               param_path=param_path)

    def _handle_max_constraint(self, params, dynamic_array_name=None, *, entity_id, entity_name,
                               param_path):
        return self._handle_min_max_constraint(params, dynamic_array_name, origin="max",
                                               entity_id=entity_id, entity_name=entity_name,
                                               param_path=param_path)


class IntegerField(NumberField):
    _type = "integer"

    def __init__(self, ui_name, name=None, prefix=None, *, suffix=None, default=None, step=None,
                 min=None, max=None, visible=True, flex=None, description=None):
        super().__init__(ui_name, name=name, prefix=prefix, suffix=suffix, default=default,
                         step=step, min=min, max=max, num_decimals=0, visible=visible, flex=flex,
                         variant=None, description=description)


# --- text, boolean, date and colour fields -------------------------------------------------------


class TextField(Field):
    _type = "text"

    def __init__(self, ui_name, name=None, prefix=None, *, suffix=None, default=None,
                 visible=True, flex=None, description=None):
        super().__init__(ui_name=ui_name, name=name, prefix=prefix, suffix=suffix,
                         default="" if default is None else default, flex=flex, visible=visible,
                         description=description)

    def _specific_validation(self, value, params=None):
        if not isinstance(value, str):
            raise ValueError(f"TextField value {value} is not a string but {type(value)}")

    def _generate_entity_type(self, name):
        entry = _head(self, name)
        entry.update(prefix=self._prefix, suffix=self._suffix, options=[], default=self._default,
                     flex=self._flex, visible=None, callback_exceptions=[])
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      dynamic_array_name=dynamic_array_name)


class BooleanField(Field):
    _type = "toggle"

    def __init__(self, ui_name, name=None, *, default=None, visible=True, flex=None,
                 always_available=False, description=None):
        super().__init__(ui_name=ui_name, name=name, default=False if default is None else default,
                         flex=flex, visible=visible, description=description)
        self._always_available = always_available

    def _specific_validation(self, value, params=None):
        if not isinstance(value, bool):
            raise ValueError(f"Value {value} is not a boolean but {type(value)}")

    def _generate_entity_type(self, name):
        entry = _head(self, name)
        entry.update(options=[], default=self._default, flex=self._flex,
                     alwaysAvailable=self._always_available, visible=None, callback_exceptions=[])
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      dynamic_array_name=dynamic_array_name)


class DateField(Field):
    _type = "date"

    def __init__(self, ui_name, name=None, *, default=None, flex=None, visible=True,
                 description=None):
        super().__init__(ui_name=ui_name, name=name, default=default, flex=flex, visible=visible,
                         description=description)

    def _specific_validation(self, value, params):
        return None

    def _generate_entity_type(self, name):
        entry = _head(self, name)
        entry.update(prefix=None, suffix=None, options=[],
                     default=None if self._default is None else
                     self._serialize_param(self._default),
                     flex=self._flex, visible=None, callback_exceptions=[])
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      dynamic_array_name=dynamic_array_name)

    @staticmethod
    def _serialize_param(value):
        return value.isoformat()

    @staticmethod
    def _deserialize_param(value, api=None):
        if value is None:
            return None
        try:
            return datetime.datetime.strptime(value, _DATE_FORMAT).date()
        except ValueError:
            return None


class ColorField(Field):
    _type = "color"

    def __init__(self, ui_name, name=None, *, default=None, flex=None, visible=True,
                 description=None):
        super().__init__(ui_name=ui_name, name=name, default=default, flex=flex, visible=visible,
                         description=description)

    def _specific_validation(self, value, params):
        return None

    def _generate_entity_type(self, name):
        entry = _head(self, name)
        entry.update(default=None if self._default is None else
                     self._serialize_param(self._default),
                     flex=self._flex, visible=None, callback_exceptions=[])
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        return self._default_generate(name, params, entity_id=entity_id, entity_name=entity_name,
                                      dynamic_array_name=dynamic_array_name)

    @staticmethod
    def _serialize_param(value):
        return {"r": value.r, "g": value.g, "b": value.b}


# --- select fields -------------------------------------------------------------------------------


class _ValueIndex:
    """Option values by hash; candidates are compared with == (no identity shortcut)."""

    def __init__(self):
        self._by_hash = {}

    def add(self, value):
        key = hash(value)
        bucket = self._by_hash.get(key)
        if bucket is None:
            self._by_hash[key] = [value]
        else:
            bucket.append(value)

    def __contains__(self, value):
        bucket = self._by_hash.get(hash(value))
        if bucket is None:
            return False
        for other in bucket:
            if value == other:
                return True
        return False


class OptionListElement:
    def __init__(self, value, label=None, visible=True):
        if value == "":
            raise ValueError("Empty string is not allowed as value.")
        if type(value) not in (int, float, str):
            raise TypeError("You are using an OptionListElement value which is not one of "
                            "types 'int' | 'float' | 'str'.")
        self._value = value
        self._label = str(value) if label is None else label
        self._visible = visible

    def _is_visible(self, params):
        return Field._get_valid_visible_evaluation(self._visible, params, entity_id=1,
                                                   entity_name="entity")

    def _serialize(self, params):
        return {"label": self._label, "value": self._value, "visible": self._is_visible(params)}


class _SelectField(Field, ABC):
    @abstractmethod
    def __init__(self, *, ui_name, name, prefix, suffix, options, default, flex, visible,
                 multiple=True, description=None):
        super().__init__(ui_name=ui_name, name=name, prefix=prefix, suffix=suffix,
                         default=default, flex=flex, visible=visible, description=description)
        self._multiple = multiple
        self._options = []
        if isinstance(options, list):
            self._dynamic_options = None
            self._options = self._sanitize_and_check_options(options, ui_name)
        elif callable(options):
            _check_signature(options, ui_name)
            self._dynamic_options = options
        else:
            raise TypeError("Use explicit option list or function")

    @staticmethod
    def _sanitize_and_check_options(options, field_name=""):
        kept, kinds, seen = [], set(), _ValueIndex()
        for item in options:
            option = item if isinstance(item, OptionListElement) else OptionListElement(item)
            value = option._value
            if value in seen:
                warnings.warn(f"There is a duplicate option in selection field {field_name}: "
                              f"{value}, only the first option is used.")
                continue
            seen.add(value)
            kinds.add(float if isinstance(value, numbers.Number) else type(value))
            kept.append(option)
        if len(kinds) > 1:
            warnings.warn(f"Mixed types are used in selection field {field_name}: {kinds}")
        return kept

    def _handle_options_constraint(self, params, dynamic_array_name=None, *, entity_id,
                                   entity_name, param_path):
        options, exception = [], None
        try:
            if self._dynamic_options is not None:
                options = self._dynamic_options(params=params, entity_id=entity_id,
                                                entity_name=entity_name)
                if options is not None and type(options) is not list:
                    raise TypeError(f"Options callback of field '{self._ui_name}' did not return "
                                    "a list")
            else:
                options = self._options
        except Exception as e:
            exception = _report("options", e)
            options = []
        options = self._sanitize_and_check_options(options, self._ui_name)
        visible_options = [option for option in options if option._is_visible(params)]
        visible_values = _ValueIndex()
        for option in visible_options:
            visible_values.add(option._value)
        violated = False
        if dynamic_array_name is None:
            try:
                stored = _get_key_recursive(params, param_path)
            except _ParamNotFoundError:
                stored = None
            if stored is not None and not (isinstance(stored, list) and not stored):
                if not visible_options:
                    violated = True
                elif isinstance(stored, list):
                    violated = any(item not in visible_values for item in stored)
                else:
                    violated = stored not in visible_values
        return [option._serialize(params) for option in visible_options], exception, violated

    def _generate_entity_type(self, name):
        entry = _head(self, name)
        entry.update(prefix=self._prefix, suffix=self._suffix, options=[], default=self._default,
                     multiple=self._multiple, flex=self._flex, visible=None,
                     callback_exceptions=[])
        return entry

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        entry = self._generate_entity_type(name)
        exceptions = []
        options, exception, violated = self._handle_options_constraint(
            params, dynamic_array_name=dynamic_array_name, entity_id=entity_id,
            entity_name=entity_name, param_path=entry["name"])
        if exception:
            exceptions.append(exception)
        visible, exception = Field._handle_visible_constraint(
            self._visible, params, dynamic_array_name, entity_id=entity_id,
            entity_name=entity_name)
        if exception:
            exceptions.append(exception)
        entry["options"] = options
        entry["visible"] = visible
        entry["callback_exceptions"] = exceptions
        summaries, violations = [], []
        if dynamic_array_name is None:
            summaries = _summaries(self._ui_name, name, exceptions)
            if violated:
                violations.append({"label": self._ui_name, "parametrization_path": name})
        return {"parametrization": entry, "callback_exceptions": summaries,
                "constraint_violations": violations}

    def _specific_validation(self, value, params=None):
        if not isinstance(value, (str, numbers.Number)):
            raise ValueError(f"OptionField value {value} is not a string but {type(value)}")
        options = self._options
        if self._dynamic_options is not None:
            options = self._dynamic_options(params=params, entity_id=1, entity_name="entity")
            if type(options) is not list:
                raise TypeError(f"Options callback of field '{self._ui_name}' did not return a "
                                "list")
            options = self._sanitize_and_check_options(options, self._ui_name)
        for option in options:
            if option._value == value:
                if option._is_visible(params):
                    return
                raise ValueError(f"OptionField value {value} is not a visible option")
        raise ValueError(f"OptionField value {value} is not a valid option")


class OptionField(_SelectField):
    _type = "select"

    def __init__(self, ui_name, options, name=None, prefix=None, suffix=None, default=None,
                 visible=True, flex=None, *, description=None, variant="standard",
                 autoselect_single_option=False):
        super().__init__(ui_name=ui_name, name=name, prefix=prefix, suffix=suffix,
                         options=options, default=default, flex=flex, visible=visible,
                         multiple=False, description=description)
        if variant not in ("standard", "radio", "radio-inline"):
            raise ValueError(f"OptionField '{variant}' is not a valid variant.")
        self._variant = variant
        self._autoselect_single_option = autoselect_single_option

    def _generate_entity_type(self, name):
        entry = super()._generate_entity_type(name)
        entry["variant"] = self._variant
        entry["autoselect_single_option"] = self._autoselect_single_option
        return entry


# --- the output field ----------------------------------------------------------------------------


class OutputField:
    _type = "output"

    def __init__(self, ui_name, *, value=None, prefix=None, suffix=None, visible=True, flex=None,
                 description=None):
        if description is not None and len(description) > 200:
            raise ValueError(f"The 'description' in field '{ui_name}' exceeds the maximum number "
                             f"of characters ({len(description)} / 200)")
        _check_signature(visible, ui_name)
        _check_signature(value, ui_name)
        self._ui_name = ui_name
        self._description = description
        self._prefix = prefix
        self._suffix = suffix
        self._flex = flex
        self._value = value
        self._visible = visible

    def _validate(self, name, params, valid_params):
        visible = Field._get_valid_visible_evaluation(self._visible, params, entity_id=1,
                                                      entity_name="entity")
        if not visible:
            return valid_params
        value = _get_key_recursive(params, name)
        if value is None:
            raise _ParamNotFoundError(name)
        _add_key_recursive(valid_params, name, value)
        return valid_params

    def _generate_entity_type(self, name):
        return {"name": name, "description": self._description, "parametrization_path": name,
                "view": name, "type": self._type, "disabled": None, "ui_name": self._ui_name,
                "prefix": self._prefix, "suffix": self._suffix, "options": {}, "flex": self._flex,
                "visible": None, "callback_exceptions": []}

    def _generate(self, name, params, *, entity_id, entity_name, dynamic_array_name=None):
        entry = self._generate_entity_type(name)
        reports = []
        visible, exception = Field._handle_visible_constraint(
            self._visible, params, dynamic_array_name, entity_id=entity_id,
            entity_name=entity_name)
        if exception:
            reports.append(exception)
        source = self._value
        if source is None:
            entry["options"]["value"] = None
        elif isinstance(source, (BoolOperator, Lookup, FunctionLookup)):
            try:
                entry["options"]["value"] = source._evaluate(params)
            except _ParamNotFoundError:
                entry["options"]["value"] = None
        elif callable(source):
            try:
                entry["options"]["value"] = source(params=params, entity_id=entity_id,
                                                   entity_name=entity_name)
            except Exception as e:
                entry["options"]["value"] = None
                reports.append(_report("value", e))
        elif type(source) in (int, float, str):
            entry["options"]["value"] = source
        elif not isinstance(source, bool):
            raise NotImplementedError
        entry["visible"] = visible
        entry["callback_exceptions"] = reports
        return {"parametrization": entry, "callback_exceptions":
                _summaries(self._ui_name, name, reports), "constraint_violations": []}


# --- the form root and the groups ----------------------------------------------------------------


class DynamicArray:
    """Named by the walks' value test only; the benchmark form has none."""


class HiddenField:
    """Named by the walks' value test only; the benchmark form has none."""


def _carries_value(element):
    return (isinstance(element, (_Group, Field)) or type(element) is OutputField
            or type(element) is DynamicArray or type(element) is HiddenField)


def _valid_result(result):
    if result is not None and type(result) is not dict:
        raise TypeError(f"Expected dict, got {type(result).__name__}")
    return result


class _AttrGroup:
    def __init__(self):
        self._attrs = OrderedDict()

    def __getattr__(self, name):
        if name == "_attrs":
            return super().__getattribute__(name)
        try:
            return self._attrs[name]
        except KeyError:
            raise AttributeError(name) from None

    def __setattr__(self, name, value):
        if name == "_attrs":
            super().__setattr__(name, value)
        else:
            self._attrs[name] = value


class _Group(_AttrGroup):
    def __init__(self, title, description=None):
        super().__init__()
        self._title = title
        self._description = description

    def _validate(self, name, params, valid_params):
        for key, child in self._attrs.items():
            if _carries_value(child):
                valid_params = _valid_result(child._validate(f"{name}.{key}", params,
                                                             valid_params))
        return valid_params

    def _generate_entity_type(self, name):
        self._specific_validation(name)
        content = [child._generate_entity_type(f"{name}.{key}")
                   for key, child in self._attrs.items() if not key.startswith("_")]
        return {"title": self._title, "type": self._type, "name": name,
                "description": self._description, "parametrization_path": name,
                "content": content}

    def _generate(self, name, params, *, entity_id, entity_name):
        content, exceptions, violations = [], [], []
        for key, child in self._attrs.items():
            if key.startswith("_"):
                continue
            result = child._generate(f"{name}.{key}", params, entity_id=entity_id,
                                     entity_name=entity_name)
            content.append(result["parametrization"])
            exceptions += result["callback_exceptions"]
            violations += result["constraint_violations"]
        definition = self._generate_entity_type(name)
        definition["content"] = content
        return {"parametrization": definition, "callback_exceptions": exceptions,
                "constraint_violations": violations}

    def _check_nesting(self, name, refused):
        for key, child in self._attrs.items():
            if key.startswith("_"):
                continue
            for cls, text in refused:
                if isinstance(child, cls):
                    raise TypeError(f"{text}{name}.{key}')")


class Page(_Group):
    _type = "page"


class Tab(_Group):
    _type = "tab"

    def _specific_validation(self, name):
        self._check_nesting(name, ((Page, "Not allowed to add a Page/Step as attribute of a Tab ('"),
                                   (Tab, "Not allowed to add a Tab as attribute of a Tab ('")))


class Section(_Group):
    _type = "section"

    def _specific_validation(self, name):
        self._check_nesting(name, (
            (Page, "Not allowed to add a Page/Step as attribute of a Section ('"),
            (Tab, "Not allowed to add a Tab as attribute of a Section ('"),
            (Section, "Not allowed to add a Section as attribute of a Section ('")))


class Parametrization(metaclass=_OrderedClass):
    def __init__(self, *, width=None):
        self._width = width

    def _elements(self):
        for name in type(self).__fields__:
            if not name.startswith("_"):
                yield name, getattr(self, name)

    def _create_valid_params(self, params):
        valid = {}
        for name, element in self._elements():
            if _carries_value(element):
                valid = _valid_result(element._validate(name, params, valid))
        for key in ("name", "url", "_is_processed"):
            if key in params:
                valid[key] = params[key]
        return valid

    def _validate_field_name(self, parametrization):
        for definition in parametrization:
            name = definition.get("name")
            if name in _PARAMS_BLACKLIST:
                raise ValueError(f"Not allowed to use '{name}' as field name.")
            self._validate_field_name(definition.get("content", []))

    def _generate_entity_type(self):
        definition = [element._generate_entity_type(name) for name, element in self._elements()]
        self._validate_field_name(definition)
        return definition

    def _generate(self, params, entity_id, entity_name):
        parametrization, exceptions, violations = [], [], []
        for name, element in self._elements():
            result = element._generate(name, params, entity_id=entity_id,
                                       entity_name=entity_name)
            parametrization.append(result["parametrization"])
            exceptions += result["callback_exceptions"]
            violations += result["constraint_violations"]
        return {"parametrization": parametrization, "callback_exceptions": exceptions,
                "constraint_violations": violations}
