from abc import ABC, ABCMeta, abstractmethod
from collections.abc import Callable, Sequence
from datetime import date
from logging import Logger
from munch import Munch
from typing import Any, ClassVar, Literal
from tarnel.quenlo import Entity as Entity
from tarnel.quenlo import _API as _API
from tarnel.quenlo import API as API
from tarnel.quenlo import FileResource as FileResource
from tarnel.core import _OrderedClass as _OrderedClass
from tarnel.core import Color as Color
from tarnel.errors import _ParamNotFoundError as _ParamNotFoundError
from tarnel.errors import UserError as UserError
from tarnel.geometry import GeoPoint as GeoPoint
from tarnel.geometry import GeoPolyline as GeoPolyline
from tarnel.geometry import GeoPolygon as GeoPolygon

ISCLOSE_ATOL: float
logger: Logger
_DATE_FORMAT: str
_PARAMS_BLACKLIST: set[str]

class _AttrGroup:
    def __init__(self) -> None: ...
    def __getattr__(self, name: str) -> Any:
        """Reading _attrs gives the complete ordered dictionary of stored attributes; reading any other name gives the attribute stored within _attrs."""
    def __setattr__(self, name: str, value: Any) -> None:
        """Setting _attrs (when the object is created) sets it on the object itself through the base class; setting any other name stores the value under that name within _attrs."""

class Interaction(ABC):
    """Abstract base of the interactions that a button can carry, with which the user selects
    features of a view for the button's method.
    """
    @abstractmethod
    def __init__(self, view: str, selection: Sequence[str] | None = None) -> None:
        """:param view: name of the controller method of the view that is interacted with.
        :param selection: limits the interaction to the features or objects within the named
            interaction groups, which a view result creates under its 'interaction_groups'.
            None (default) enables interaction with all features or objects that have an
            'identifier', ignoring interaction groups.
        """
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of interaction, required for frontend."""
    @abstractmethod
    def _serialize(self) -> dict[str, Any]: ...

class MapSelectInteraction(Interaction):
    """Interaction in which the user selects features of a map view, between a minimum and a maximum
    number of them.
    """
    _type: ClassVar[str]
    def __init__(self, view: str, *, selection: Sequence[str] | None = None, min_select: int = 1, max_select: int | None = None) -> None:
        """Interaction for the selection of features in a map view.

        Example: ActionButton('Run', 'run', interaction=MapSelectInteraction('my_map_view',
        selection=['points']))

        :param view: name of the controller method of the view that is interacted with.
        :param selection: limits the interaction to the features or objects within the named
            interaction groups; None (default) enables interaction with all of them.
        :param min_select: minimum number of features that the user must select (at least 1).
        :param max_select: maximum number of features that the user may select, None (default)
            for no limit.
        """
    def _serialize(self) -> dict[str, Any]: ...

class _ActionButton(ABC):
    """Base class of a button that invokes a job when the user presses it; see the subclasses for example uses."""
    def __init__(self, ui_name: str, method: str, longpoll: bool, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any], always_available: bool, flex: int | None, description: str | None, interaction: Interaction | None = None) -> None:
        """:param ui_name: name which is visible in the user interface.
        :param method: name of the method, defined in the controller, that the button invokes.
        :param longpoll: set to True when the invoked process cannot be completed within the
            timeout limit.
        :param visible: visibility of the button. A constraint can be used when the visibility
            depends on other input fields.
        :param always_available: set to True when the button has to remain available to users
            who may not change anything in the editor, so that they can still, for example,
            download reports.
        :param flex: width of the button, a value between 0 and 100 (default: 33).
        :param description: more information shown to the user through a tooltip on hover (max.
            200 characters).
        :param interaction: an Interaction that enables view interaction through this button.
        """
    @property
    @abstractmethod
    def _button_type(self) -> str:
        """Type definition necessary for frontend"""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> dict[str, Any]: ...

class DownloadButton(_ActionButton):
    """Button that downloads a result to a file. Its controller method takes the params and keyword arguments and returns a DownloadResult with the file content and the file name."""
    _button_type: ClassVar[str]
    def __init__(self, ui_name: str, method: str, longpoll: bool = False, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, always_available: bool = False, flex: int | None = None, description: str | None = None, interaction: Interaction | None = None) -> None:
        """:param ui_name: name which is visible in the user interface.
        :param method: name of the method, defined in the controller, that the button invokes.
        :param longpoll: set to True when the invoked process cannot be completed within the
            timeout limit.
        :param visible: visibility of the button. A constraint can be used when the visibility
            depends on other input fields.
        :param always_available: set to True when the button has to remain available to users
            who may not change anything in the editor, so that they can still, for example,
            download reports.
        :param flex: width of the button, a value between 0 and 100 (default: 33).
        :param description: more information shown to the user through a tooltip on hover (max.
            200 characters).
        :param interaction: an Interaction that enables view interaction through this button.
        """

class ActionButton(_ActionButton):
    """Button that performs a (heavy) calculation without returning a result. Its controller method needs no return value."""
    _button_type: ClassVar[str]
    def __init__(self, ui_name: str, method: str, longpoll: bool = True, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, always_available: bool = False, flex: int | None = None, description: str | None = None, interaction: Interaction | None = None) -> None:
        """:param ui_name: name which is visible in the user interface.
        :param method: name of the method, defined in the controller, that the button invokes.
        :param longpoll: set to True when the invoked process cannot be completed within the
            timeout limit.
        :param visible: visibility of the button. A constraint can be used when the visibility
            depends on other input fields.
        :param always_available: set to True when the button has to remain available to users
            who may not change anything in the editor, so that they can still, for example,
            download reports.
        :param flex: width of the button, a value between 0 and 100 (default: 33).
        :param description: more information shown to the user through a tooltip on hover (max.
            200 characters).
        :param interaction: an Interaction that enables view interaction through this button.
        """
AnalyseButton = ActionButton

class OptimizationButton(_ActionButton):
    """Button that performs an optimisation routine. Its controller method returns an OptimizationResult with the results."""
    _button_type: ClassVar[str]
    def __init__(self, ui_name: str, method: str, longpoll: bool = True, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, always_available: bool = False, flex: int | None = None, description: str | None = None, interaction: Interaction | None = None) -> None:
        """:param ui_name: name which is visible in the user interface.
        :param method: name of the method, defined in the controller, that the button invokes.
        :param longpoll: set to True when the invoked process cannot be completed within the
            timeout limit.
        :param visible: visibility of the button. A constraint can be used when the visibility
            depends on other input fields.
        :param always_available: set to True when the button has to remain available to users
            who may not change anything in the editor, so that they can still, for example,
            download reports.
        :param flex: width of the button, a value between 0 and 100 (default: 33).
        :param description: more information shown to the user through a tooltip on hover (max.
            200 characters).
        :param interaction: an Interaction that enables view interaction through this button.
        """
OptimiseButton = OptimizationButton

class SetParamsButton(_ActionButton):
    """Button that performs an analysis and overrides current input fields. Its controller method returns a SetParamsResult with the updated parameter set."""
    _button_type: ClassVar[str]
    def __init__(self, ui_name: str, method: str, longpoll: bool = True, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, always_available: bool = False, flex: int | None = None, description: str | None = None, interaction: Interaction | None = None) -> None:
        """:param ui_name: name which is visible in the user interface.
        :param method: name of the method, defined in the controller, that the button invokes.
        :param longpoll: set to True when the invoked process cannot be completed within the
            timeout limit.
        :param visible: visibility of the button. A constraint can be used when the visibility
            depends on other input fields.
        :param always_available: set to True when the button has to remain available to users
            who may not change anything in the editor, so that they can still, for example,
            download reports.
        :param flex: width of the button, a value between 0 and 100 (default: 33).
        :param description: more information shown to the user through a tooltip on hover (max.
            200 characters).
        :param interaction: an Interaction that enables view interaction through this button.
        """

class Lookup:
    """Looks up the value of an input field. It can set the visibility of a field (the looked-up field then holds a boolean, for example a BooleanField) or a minimum or maximum boundary of a NumberField, for example NumberField('x', visible=Lookup('field_1')) or NumberField('x', min=Lookup('field_1'))."""
    def __init__(self, target: str) -> None:
        """:param target: name of the input field."""
    def __repr__(self) -> str: ...
    def _evaluate(self, params: dict[str, Any] | Munch) -> Any: ...

class FunctionLookup:
    """Lookup constraint whose value is any function of several input fields, for example with f(a, b=2): NumberField('x', min=FunctionLookup(f, Lookup('f1'), Lookup('f2'))), NumberField('x', min=FunctionLookup(f, Lookup('f1'))) using the default of b, or NumberField('x', min=FunctionLookup(f, 1, Lookup('f2')))."""
    def __init__(self, func: Callable[..., Any], *func_args: Any, **kwargs: Any) -> None:
        """:param func: Python function or lambda expression, whose arguments may have default values.
        :param func_args: arguments that are given to the function; arguments of type Lookup or BoolOperator are evaluated first (a Lookup refers to the value of a field in the editor).
        """
    def __repr__(self) -> str: ...
    def _evaluate(self, params: dict[str, Any] | Munch) -> Any: ...

class RowLookup:
    """Looks up the value of an input field within the same row of a dynamic array. It can set the visibility of a field and a minimum or maximum boundary of a NumberField, for example the second of two number fields in a DynamicArray with min=RowLookup('field_1'). For more complex constructions a callback function is advised."""
    def __init__(self, target: str) -> None:
        """:param target: name of the input field within the dynamic array."""
    def __repr__(self) -> str: ...
    def _evaluate(self, row_params: dict[str, Any] | Munch) -> Any: ...

class BoolOperator(ABC):
    """Warning: do not use this class directly in an application. It is the base class of the operators that can be used for field visibility and minimum or maximum; see its subclasses for examples."""
    @abstractmethod
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool:
        """Evaluate the operator."""

class And(BoolOperator):
    """Evaluates whether all operands are True, for example a NumberField with visible=And(IsEqual(Lookup('field_1'), 5), Lookup('field_2')), field_2 being a BooleanField."""
    def __init__(self, *operands: Lookup | BoolOperator | bool) -> None:
        """:param operands: operands to be evaluated."""
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool: ...

class Or(BoolOperator):
    """Evaluates whether at least one operand is True, for example a NumberField with visible=Or(IsEqual(Lookup('field_1'), 5), Lookup('field_2')), field_2 being a BooleanField."""
    def __init__(self, *operands: Lookup | BoolOperator | bool) -> None:
        """:param operands: operands to be evaluated."""
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool: ...

class Not(BoolOperator):
    """Evaluates whether an operand is False, for example Not(IsEqual(Lookup('field_1'), 5)), which is the same as IsNotEqual(Lookup('field_1'), 5)."""
    def __init__(self, operand: Lookup | BoolOperator | bool) -> None:
        """:param operand: operand to be evaluated."""
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool: ...

class IsEqual(BoolOperator):
    """Evaluates whether two operands are equal, for example a field with visible=IsEqual(Lookup('field_1'), 5)."""
    def __init__(self, operand1: Lookup | BoolOperator | Any, operand2: Lookup | BoolOperator | Any) -> None:
        """:param operand1: first operand to be evaluated.
        :param operand2: second operand to be evaluated.
        """
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool: ...

def _check_string_in_params(params: dict[str, Any] | Munch, *operands: Lookup | BoolOperator | Any) -> None: ...

class IsNotEqual(IsEqual):
    """Evaluates whether two operands are not equal, for example a field with visible=IsNotEqual(Lookup('field_1'), 5)."""
    def _evaluate(self, params: dict[str, Any] | Munch) -> bool: ...

class IsTrue(IsEqual):
    """Evaluates whether an operand is True, for example a field with visible=IsTrue(Lookup('field_1'))."""
    def __init__(self, operand: Lookup | BoolOperator | Any) -> None:
        """:param operand: operand to be evaluated."""

class IsFalse(IsEqual):
    """Evaluates whether an operand is False, for example a field with visible=IsFalse(Lookup('field_1'))."""
    def __init__(self, operand: Lookup | BoolOperator | Any) -> None:
        """:param operand: operand to be evaluated."""

class IsNotNone(IsNotEqual):
    """Evaluates whether an operand is not None, for example a field with visible=IsNotNone(Lookup('field_1'))."""
    def __init__(self, operand: Lookup | BoolOperator | Any) -> None:
        """:param operand: operand to be evaluated."""

class DynamicArrayConstraint:
    """Makes other constraints usable within a row of a dynamic array. It can only be used for the visibility of the components of a DynamicArray, for example a NumberField of the array 'array' with visible=DynamicArrayConstraint('array', IsTrue(Lookup('$row.param_x'))), next to the BooleanField param_x."""
    def __init__(self, dynamic_array_name: str, operand: Lookup | BoolOperator | FunctionLookup) -> None:
        """:param dynamic_array_name: name of the dynamic array to which the constraint applies.
        :param operand: the constraint; every target field is written as '$row.' followed by the field's name, so that it addresses the field in the current row.
        """
    def __repr__(self) -> str: ...
    def _evaluate(self, params: dict[str, Any] | Munch) -> list[bool] | list[int] | list[float] | bool | int | float: ...

class DynamicArray(_AttrGroup):
    """Fields can be added under a dynamic array; each row holds one value of every field. These elements cannot be added to it: ActionButton, DownloadButton, OptimizationButton, SetParamsButton, OutputField, HiddenField, Text, Image, ChildEntityManager, another DynamicArray and layout groups."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, min: int | Lookup | FunctionLookup | Callable[..., Any] | None = None, max: int | Lookup | FunctionLookup | Callable[..., Any] | None = None, copylast: bool | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | Callable[..., Any] = True, default: list[dict[Any, Any]] | None = None, *, description: str | None = None, row_label: str | None = None) -> None:
        """:param ui_name: label visible in the user interface.
        :param min: minimum number of rows.
        :param max: maximum number of rows.
        :param copylast: copy the last row when the user clicks the add button; takes precedence over the fields' defaults.
        :param visible: visibility, static or depending on other input fields.
        :param default: default rows of the whole array, filled in before user interaction.
        :param description: more information shown in a tooltip on hover (max. 200 characters).
        :param row_label: label shown at each row, followed by the row number (max. 30 characters).

        Data: a list of dictionaries, one per row; an empty list without rows.
        """
    def _validate(self, name: str, params: dict[Any, Any] | Munch, valid_params: dict[Any, Any]) -> dict[str, Any]:
        """Adds the parameters of this dynamic array to the valid parameters when they are valid, and raises a specific error otherwise; every row field validates its value through _specific_validation."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> dict[str, Any]: ...
    def _handle_min_max_constraint(self, params: dict[str, Any] | Munch, *, origin: str, entity_id: int, entity_name: str, param_path: str) -> tuple[float | None, dict[str, Any] | None, bool]:
        """Min/max constraint handler; returns (constraint, exception, constraint_violated), the exception None or a dict with 'origin' and 'message'."""
    def _handle_min_constraint(self, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, param_path: str) -> tuple[float | None, dict[str, Any] | None, bool]:
        """Min constraint handler."""
    def _handle_max_constraint(self, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, param_path: str) -> tuple[float | None, dict[str, Any] | None, bool]:
        """Max constraint handler."""

class Field(ABC):
    """Abstract base of the input fields of a form: on a parametrization, a page, step, tab or
    section, in a dynamic array or as a column of a table.
    """
    def __init__(self, *, ui_name: str, name: str | None = None, prefix: str | None = None, suffix: str | None = None, default: Any = None, flex: int | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """:param ui_name: label visible in the user interface.
        :param name: position of the parameter in the stored parameter set; replaces the attribute name when given.
        :param prefix: text in front of the label, such as a currency sign (not yet working for input fields).
        :param suffix: text behind the label, such as a unit.
        :param default: value filled in as the default input.
        :param flex: width of the field, a value between 0 and 100 (default: 33).
        :param visible: visibility, static or depending on other input fields.
        :param description: more information shown in a tooltip on hover (max. 200 characters).
        """
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of field, required for frontend."""
    @classmethod
    def _handle_visible_constraint(cls, constraint: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any], params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, entity_id: int, entity_name: str) -> tuple[bool | list[bool] | None, dict[str, Any] | None]:
        """Visibility constraint handler; returns (visible, exception), the exception None or a dict with 'origin' 'visible' and 'message'."""
    @classmethod
    def _get_visibility(cls, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any], params: dict[str, Any] | Munch, dynamic_array_name: str | None, *, entity_id: int, entity_name: str) -> bool | list[bool]:
        """Determines the visibility of a field inside or outside a dynamic array: one bool, or a list of bools, one per row."""
    @staticmethod
    def _get_valid_visible_evaluation(operand: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any], params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> bool | list[bool]:
        """Obtains a valid visibility from a constraint and the parameters; exceptions of a wrongly used constraint are caught here."""
    @classmethod
    def _get_min_max(cls, constraint: float | Lookup | FunctionLookup | RowLookup | Callable[..., Any] | None, params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, entity_id: int, entity_name: str) -> float | list[Any] | None:
        """Determines the minimum or maximum of a constraint: a number, or a list of numbers, one per row of a dynamic array."""
    @staticmethod
    def _get_valid_min_max_evaluation(operand: Lookup | FunctionLookup | RowLookup | Callable[..., Any], params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> float | None:
        """Obtains a valid boundary from a min/max constraint and the parameters; exceptions of a wrongly used constraint are caught here."""
    def _validate(self, name: str, params: dict[Any, Any] | Munch, valid_params: dict[Any, Any], dynamic_array_name: str | None = None) -> dict[str, Any] | list[Any]:
        """Adds the value of this field to the valid parameters when it is valid, and raises an error saying what is wrong when it is not."""
    @abstractmethod
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None:
        """Validation of one concrete field class; returns nothing when the value is valid and raises an error saying what is wrong when it is not."""
    @abstractmethod
    def _generate_entity_type(self, name: str) -> dict[str, Any]:
        """Returns the field's specification needed to set up the entity type."""
    @abstractmethod
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, dict[str, Any] | list[Any]]:
        """Generates the field."""
    def _default_generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]:
        """The default generation of a field."""

class ColorField(Field):
    """Input field for a colour; its value is a Color, or None when empty."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, *, default: Color | None = None, flex: int | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """See Field for the parameters."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
    @staticmethod
    def _serialize_param(value: Color) -> dict[str, int]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> Color | None: ...

class DateField(Field):
    """Input field for a date; its value is a datetime.date, or None when empty."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, *, default: date | None = None, flex: int | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """See Field for the parameters."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
    @staticmethod
    def _serialize_param(value: date) -> str: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> date | None: ...

class NumberField(Field):
    """Input field for a number; its value is an integer or a float, or None when empty."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, prefix: str | None = None, *, suffix: str | None = None, default: float | None = None, step: float | None = None, min: float | Lookup | FunctionLookup | RowLookup | Callable[..., Any] | None = None, max: float | Lookup | FunctionLookup | RowLookup | Callable[..., Any] | None = None, num_decimals: int | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, variant: str = 'standard', description: str | None = None) -> None:
        """See Field for the common parameters.
        :param step: stepping interval of the up and down spinner buttons.
        :param min: minimum value constraint.
        :param max: maximum value constraint.
        :param num_decimals: number of decimals.
        :param variant: look of the input: 'standard' (default) or 'slider' (ignored inside a Table).
        """
    def _validate_parameters(self) -> None: ...
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, dict[str, Any] | list[Any]]: ...
    def _handle_min_max_constraint(self, params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, origin: str, entity_id: int, entity_name: str, param_path: str) -> tuple[float | list[Any] | None, dict[str, Any] | None, bool]:
        """Min/max constraint handler; returns (constraint, exception, constraint_violated), the exception None or a dict with 'origin' and 'message'."""
    def _handle_min_constraint(self, params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, entity_id: int, entity_name: str, param_path: str) -> tuple[float | list[Any] | None, dict[str, Any] | None, bool]:
        """Min constraint handler."""
    def _handle_max_constraint(self, params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, entity_id: int, entity_name: str, param_path: str) -> tuple[float | list[Any] | None, dict[str, Any] | None, bool]:
        """Max constraint handler."""

class IntegerField(NumberField):
    """Input field for a whole number; its value is an integer, or None when empty."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, prefix: str | None = None, *, suffix: str | None = None, default: int | None = None, step: int | None = None, min: float | Lookup | FunctionLookup | RowLookup | Callable[..., Any] | None = None, max: float | Lookup | FunctionLookup | RowLookup | Callable[..., Any] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """See NumberField for the parameters."""

class TextField(Field):
    """Input field for one line of text; its value is a string, the empty string when empty."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, prefix: str | None = None, *, suffix: str | None = None, default: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """See Field for the parameters."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class OutputField:
    """Shows a read-only value in the form: a constant, the value of another field or a value
    computed from the parameters; it adds nothing to the parameter set.
    """
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, value: float | str | BoolOperator | Lookup | FunctionLookup | Callable[..., Any] | None = None, prefix: str | None = None, suffix: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """See Field for the other parameters.
        :param value: value presented in the interface, hard-coded or calculated: a Lookup of another field's name, or a callback that receives the params and the entity id and further keyword arguments (func(params, entity_id, **kwargs)) and returns the value to show.
        """
    def _validate(self, name: str, params: dict[Any, Any] | Munch, valid_params: dict[Any, Any]) -> dict[str, Any]:
        """Adds the parameter of this element to the valid parameters when it is valid; a value that is not found raises an error, since it should be present."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class LineBreak:
    """Puts the input fields that follow it on the next row of the editor."""
    _type: ClassVar[str]
    def __init__(self) -> None:
        """Line breaks force input fields to be placed on the next row, for a cleaner looking editor; declare one as a class attribute between two fields."""
    def _validate(self, value: Any) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class BooleanField(Field):
    """On/off toggle; its value is False or True."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, *, default: bool | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, always_available: bool = False, description: str | None = None) -> None:
        """See Field for the common parameters.
        :param always_available: True keeps the toggle usable for users who may not change anything in the editor, for example to switch labels in a visualisation on and off.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
ToggleButton = BooleanField

class _SelectField(Field, ABC):
    """Base-class for fields with distinct choices."""
    @abstractmethod
    def __init__(self, *, ui_name: str, name: str | None, prefix: str | None, suffix: str | None, options: list[float | str | OptionListElement] | Callable[..., Any], default: list[float | str] | float | str | None, flex: int | None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any], multiple: bool = True, description: str | None = None) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
    @staticmethod
    def _sanitize_and_check_options(options: list[float | str | OptionListElement], field_name: str = '') -> list[OptionListElement]:
        """Checks the options and strips double values: a value may occur only once, the first occurrence stays and a warning is logged for the others; mixing option types logs a warning."""
    def _handle_options_constraint(self, params: dict[str, Any] | Munch, dynamic_array_name: str | None = None, *, entity_id: int, entity_name: str, param_path: str) -> tuple[list[Any], dict[str, Any] | None, bool]:
        """Options constraint handler; exceptions are caught and logged; returns (options, exception, options_violated), the exception None or a dict with 'origin' 'options' and 'message'."""

class OptionField(_SelectField):
    """Presents a dropdown list with options for the user. For several selections use MultiSelectField; options may be OptionListElement objects to store a value that differs from the name shown."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, options: list[float | str | OptionListElement] | Callable[..., Any], name: str | None = None, prefix: str | None = None, suffix: str | None = None, default: float | str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, *, description: str | None = None, variant: str = 'standard', autoselect_single_option: bool = False) -> None:
        """See Field for the common parameters.
        :param options: numbers, strings or OptionListElement objects, or a function that returns them.
        :param default: value of the option selected at first.
        :param variant: 'standard' (dropdown, default), 'radio' (radio buttons one below the other) or 'radio-inline' (side by side); the radio variants are ignored inside a Table.
        :param autoselect_single_option: True selects a sole option automatically, for static and dynamic options alike.

        Data: the value of the selected option, or None.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class MultiSelectField(_SelectField):
    """Presents a dropdown list in which several options can be selected. A sole option is not selected automatically; the default is a list of option values."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, options: list[float | str | OptionListElement] | Callable[..., Any], name: str | None = None, prefix: str | None = None, suffix: str | None = None, default: list[float | str] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, *, description: str | None = None) -> None:
        """See Field for the common parameters and OptionField for the options.

        Data: the list of the selected options' values, empty when none is selected.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None:
        """The value of a multiple select field always is a list; its elements are validated one by one as values of an option field."""
MultipleSelectField = MultiSelectField

class AutocompleteField(_SelectField):
    """Like OptionField, except that the user can type to search for an option and that a sole option is not pre-selected."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, options: list[float | str | OptionListElement] | Callable[..., Any], name: str | None = None, prefix: str | None = None, suffix: str | None = None, default: float | str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, *, description: str | None = None) -> None:
        """See Field for the common parameters and OptionField for the options.

        Data: the value of the selected option, or None.
        """

class _EntityField(Field, ABC):
    def __init__(self, *, ui_name: str, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, entity_type_names: list[str] | None = None, description: str | None = None) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    @abstractmethod
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class _EntitySelectField(_EntityField, ABC):
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    @staticmethod
    def _serialize_param(value: Entity) -> int: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> Entity | None: ...

class EntityOptionField(_EntitySelectField):
    """Field to select one entity of the given types; its value is an Entity, or None when nothing is
    selected.
    """
    _type: ClassVar[str]
    def __init__(self, ui_name: str, entity_type_names: list[str], *, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """Field to select any entity of the given type(s); a sole option is not pre-selected automatically.

        See Field for the common parameters.
        :param entity_type_names: the user can select only entities of the types in this list.

        Data: an Entity, or None when nothing is selected.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class _EntityOptionField(_EntitySelectField, ABC):
    def __init__(self, ui_name: str, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, *, entity_type_names: list[str] | None = None, description: str | None = None) -> None:
        """See Field for the common parameters.
        :param entity_type_names: the user can select only entities of the types in this list; None means all entities.
        """
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class ChildEntityOptionField(_EntityOptionField):
    """Field to select a child entity of the given type(s); a sole option is not pre-selected automatically. Data: an Entity, or None when nothing is selected."""
    _type: ClassVar[str]

class SiblingEntityOptionField(_EntityOptionField):
    """Field to select a sibling entity of the given type(s); a sole option is not pre-selected automatically. Data: an Entity, or None when nothing is selected."""
    _type: ClassVar[str]

class _EntityMultiField(_EntityField, ABC):
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    @staticmethod
    def _serialize_param(value: list[Entity]) -> list[int]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> list[Entity]: ...

class _EntityMultiSelectField(_EntityMultiField, ABC):
    def __init__(self, ui_name: str, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, *, entity_type_names: list[str] | None = None, description: str | None = None) -> None:
        """See Field for the common parameters.
        :param entity_type_names: the user can select only entities of the types in this list; None means all entities.
        """
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class EntityMultiSelectField(_EntityMultiField):
    """Field to select zero or more entities of the given types; its value is a list of Entity
    objects, empty when nothing is selected.
    """
    _type: ClassVar[str]
    def __init__(self, ui_name: str, entity_type_names: list[str], *, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """Field to select zero or more entities of the given type(s).

        See Field for the common parameters.
        :param entity_type_names: the user can select only entities of the types in this list.

        Data: a list of Entity objects, empty when nothing is selected.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class ChildEntityMultiSelectField(_EntityMultiSelectField):
    """Field to select zero or more child entities of the given type(s); up to 5000 entities can be shown in the dropdown. Data: a list of Entity objects, empty when nothing is selected."""
    _type: ClassVar[str]

class ChildEntityManager(Field):
    """Element in which the user creates, inspects and deletes child entities of one type."""
    _type: ClassVar[str]
    def __init__(self, entity_type_name: str, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True) -> None:
        """Manager in which the user can create, inspect and delete child entities of one type.

        :param entity_type_name: the user can manage only entities of this type.
        :param visible: visibility, static or depending on other input fields.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class SiblingEntityMultiSelectField(_EntityMultiSelectField):
    """Field to select zero or more sibling entities of the given type(s); up to 5000 entities can be shown in the dropdown. Data: a list of Entity objects, empty when nothing is selected."""
    _type: ClassVar[str]

class _FileField(Field, ABC):
    def __init__(self, ui_name: str, file_types: Sequence[str] | None = None, *, max_size: int | None = None, name: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int | None = None, description: str | None = None) -> None:
        """See Field for the common parameters.
        :param file_types: optional restriction on the file type(s), as a list of extensions with their dot (e.g. ['.png', '.jpg', '.jpeg']), case-insensitive.
        :param max_size: optional restriction on the file size in bytes (10 MB = 10_000_000 bytes).
        """
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    @abstractmethod
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class FileField(_FileField):
    """FileField can be used to let the user upload a file. Data: a FileResource, or None when nothing is uploaded."""
    _type: ClassVar[str]
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    @staticmethod
    def _serialize_param(value: FileResource) -> int: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> FileResource | None: ...

class MultiFileField(_FileField):
    """MultiFileField can be used to let the user upload several files. Data: a list of FileResource objects, empty when nothing is uploaded."""
    _type: ClassVar[str]
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    @staticmethod
    def _serialize_param(value: list[FileResource]) -> list[int]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> list[FileResource]: ...

class Table(Field, _AttrGroup):
    """A table is created with its label and filled with columns by attribute assignment, the attribute name being the column's key:

        table = Table('Layers')
        table.name = TextField('Name')
        table.depth = NumberField('Depth', suffix='m')

    Default content is a list of row dictionaries keyed by the column names. Supported fields: TextField, NumberField, IntegerField, BooleanField, OptionField and AutocompleteField. A default or constraints on a field within a table are not supported.
    """
    _type: ClassVar[str]
    _SUPPORTED_FIELDS: ClassVar[set[ABCMeta]]
    def __init__(self, ui_name: str, name: str | None = None, *, default: list[dict[Any, Any]] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """See Field for the parameters.

        Data: a list of dictionaries, an empty list without rows; an empty cell holds the empty value of its column's field type.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
    def _validate_column(self, field_name: str) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
TableInput = Table

class _GeoField(Field):
    @abstractmethod
    def __init__(self, ui_name: str, *, name: str | None = None, default: GeoPoint | GeoPolyline | GeoPolygon | list[GeoPoint] | list[GeoPolyline] | list[GeoPolygon] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    @staticmethod
    def _serialize_param(value: Any) -> dict[str, Any] | list[Any] | None: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> Any: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class GeoPointField(_GeoField):
    """Field to select a location on a map view; its value is a GeoPoint."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: GeoPoint | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """GeoPointField can be used for the selection of a geographical location on a MapView.

        See Field for the parameters.

        Data: GeoPoint
        """
    @staticmethod
    def _serialize_param(value: GeoPoint) -> dict[str, Any]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> GeoPoint | None: ...

class GeoPolylineField(_GeoField):
    """Field to draw a (poly)line on a map view; its value is a GeoPolyline."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: GeoPolyline | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """GeoPolylineField can be used for the selection of a geographical (poly)line on a MapView.

        See Field for the parameters.

        Data: GeoPolyline
        """
    @staticmethod
    def _serialize_param(value: GeoPolyline) -> list[dict[str, Any]]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> GeoPolyline | None: ...

class GeoPolygonField(_GeoField):
    """Field to draw a polygon on a map view; its value is a GeoPolygon."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: GeoPolygon | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """GeoPolygonField can be used for the selection of a geographical polygon on a MapView.

        See Field for the parameters.

        Data: GeoPolygon
        """
    @staticmethod
    def _serialize_param(value: GeoPolygon) -> list[dict[str, Any]]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> GeoPolygon | None: ...

class _GeoMultiField(_GeoField):
    @abstractmethod
    def __init__(self, ui_name: str, *, name: str | None = None, default: list[GeoPoint] | list[GeoPolyline] | list[GeoPolygon] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None: ...
    @property
    @abstractmethod
    def _type(self) -> str:
        """Type of select field required for frontend."""
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...

class _GeoMultiPointField(_GeoMultiField):
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: list[GeoPoint] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """_GeoMultiPointField can be used for the selection of multiple geographical locations on a MapView.

        See Field for the parameters.

        Data: List[GeoPoint]
        """
    @staticmethod
    def _serialize_param(value: Sequence[GeoPoint]) -> list[dict[str, Any]]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> list[GeoPoint]: ...

class _GeoMultiPolylineField(_GeoMultiField):
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: list[GeoPolyline] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """_GeoMultiPolylineField can be used for the selection of multiple (poly)lines on a MapView.

        See Field for the parameters.

        Data: List[GeoPolyline]
        """
    @staticmethod
    def _serialize_param(value: list[GeoPolyline]) -> list[list[dict[str, Any]]]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> list[GeoPolyline]: ...

class _GeoMultiPolygonField(_GeoMultiField):
    _type: ClassVar[str]
    def __init__(self, ui_name: str, *, name: str | None = None, default: list[GeoPolygon] | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, description: str | None = None) -> None:
        """_GeoMultiPolygonField can be used for the selection of multiple polygons on a MapView.

        See Field for the parameters.

        Data: List[GeoPolygon]
        """
    @staticmethod
    def _serialize_param(value: list[GeoPolygon]) -> list[list[dict[str, Any]]]: ...
    @staticmethod
    def _deserialize_param(value: Any, api: _API | None = None) -> list[GeoPolygon]: ...

class TextAreaField(Field):
    """Multiple lines textual input. For one line use TextField."""
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None, default: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int = 100, *, description: str | None = None) -> None:
        """See Field for the parameters.

        Data: a string, the empty string when the field is empty.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch | None = None) -> None: ...
TextAreaInput = TextAreaField

class Text(Field):
    """Static text shown in the form; it is not part of the parameters."""
    _type: ClassVar[str]
    def __init__(self, value: str, *, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True, flex: int = 100) -> None:
        """Field that displays a static text (max. 1800 characters); it is not included in the params.

        :param value: text to be shown.
        See Field for the other parameters.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class Image(Field):
    """Static image shown in the form, with an optional caption."""
    _type: ClassVar[str]
    def __init__(self, path: str, *, align: Literal['left', 'center', 'right'] = 'center', caption: str | None = None, flex: int = 100, max_width: int | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | DynamicArrayConstraint | RowLookup | Callable[..., Any] = True) -> None:
        """Field that displays a static image.

        :param path: path of the image relative to the application's assets directory; path traversal is not allowed.
        :param align: alignment of the image: 'left', 'center' or 'right'.
        :param caption: caption of the image (max. 200 characters).
        :param flex: width of the image as a percentage of the parametrization component.
        :param max_width: maximum width in pixels, which keeps the image from ending up pixelated.
        :param visible: visibility, depending on other inputs.
        """
    def _specific_validation(self, value: Any, params: dict[Any, Any] | Munch) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class HiddenField:
    """A hidden field stores data in the parametrization without showing it in the editor.

    Warning: do not store large amounts of data when that is not necessary; it makes the application slow and possibly unstable.
    """
    _type: ClassVar[str]
    def __init__(self, ui_name: str, name: str | None = None) -> None:
        """:param ui_name: user-defined name of the field.
        :param name: position of the parameter in the stored parameter set.
        """
    def _validate(self, name: str, params: dict[Any, Any] | Munch, valid_params: dict[Any, Any]) -> dict[str, Any]:
        """A hidden field is always added to the valid parameters and may hold a value of any type; the field's own name, when given, replaces `name`."""
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str, dynamic_array_name: str | None = None) -> dict[str, Any]: ...

class OptionListElement:
    """One option of a select field: a value and the label shown for it."""
    def __init__(self, value: float | str, label: str | None = None, visible: bool | BoolOperator | Lookup | FunctionLookup | Callable[..., Any] = True) -> None:
        """Creates an option for use inside an option field.

        :param value: identifier under which the chosen option is stored and retrieved.
        :param label: text shown to the user; without a label the value converted to a string is shown.
        :param visible: whether the option is visible, mostly a condition.

        OptionListElement('apple') has the value and label 'apple'; OptionListElement(33) has the value 33 and the label '33'; OptionListElement('apple', 'Delicious apple') keeps both.
        """
    @property
    def label(self) -> str:
        """Text shown to the user: the given label, or else the value as a string."""
    @property
    def value(self) -> float | str:
        """Identifier under which the chosen option is stored and retrieved."""
    def _is_visible(self, params: dict[Any, Any] | Munch) -> bool:
        """Returns the visibility of the option."""
    def _serialize(self, params: dict[Any, Any] | Munch) -> dict[str, Any]:
        """Convert option to a dictionary format which is used for communication with the frontend."""

class Parametrization(metaclass=_OrderedClass):
    """The basis of the parameter set of an entity.

    An application subclasses it and declares fields as class attributes, each constructed with its label:

        class MyParametrization(Parametrization):
            input_1 = TextField('This is a text field')
            input_2 = NumberField('This is a number field')

    When a parametrization grows, a Tab and a Section give it structure; they appear in the user interface as a tab and as a collapsible section, and fields are attached to them as attributes (tab_1.input_1 = ...). The deepest structure has 3 layers: Tab, Section inside it, fields inside that (tab_1.section_1.input_1 = ...).

    Every class attribute is treated as an element of the form (a tab, a section or a field). A value that is only used inside a field's declaration, for example a list of options, is defined outside the class or as a class attribute whose name begins with an underscore.
    """
    def __init__(self, *, width: int | None = None) -> None:
        """:param width: width of the parametrization side as a percentage of the complete width of the editor (input + output); an integer between 20 and 80 (default: 40)."""
    def _create_valid_params(self, params: dict[Any, Any]) -> dict[str, Any]:
        """Creates a valid parameter set from this parametrization and the given parameters.

        A parameter that the parametrization specifies but the given parameters lack raises a specific error that names it; an invisible field is left out of the valid parameters; any other fault in a field's value raises a specific error.

        :param params: input parameters.
        :returns: the valid parameter set.
        """
    def _validate_field_name(self, parametrization: list[Any]) -> None: ...
    def _generate_entity_type(self) -> list[dict[str, Any]]: ...
    def _generate(self, params: dict[str, Any] | Munch, entity_id: int, entity_name: str) -> dict[str, list[dict[str, Any]]]:
        """Generates the entity's parametrization and returns the serialised parametrization, together with the callback exceptions and constraint violations when there are any."""
    __fields__: ClassVar[list[str]]
TarnelParametrization = Parametrization

class _Group(_AttrGroup):
    def __init__(self, title: str, description: str | None = None) -> None:
        """:param title: title shown in the interface."""
    @property
    def _type(self) -> str: ...
    def _specific_validation(self, name: str) -> None: ...
    def _validate(self, name: str, params: dict[Any, Any], valid_params: dict[Any, Any]) -> dict[str, Any]:
        """Creates a valid parameter set that fits the group.

        Every field specified on the group is added to the valid set; parameters present in params but not declared on the group are not added.

        :param name: name of the group, which is also its location inside the parameters.
        :param params: parameters to be validated.
        :param valid_params: parameters already validated.
        :returns: the updated valid parameters.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> dict[str, dict[str, Any] | list[Any]]: ...

class Page(_Group):
    """A page groups certain inputs (fields) with certain outputs (views).

    A page declared without views shows none; views names one view method of the controller or a list of several. A view method named by several pages is visible on each of them, one named by one page only on that page. Fields are attached to the page as attributes.
    """
    _type: ClassVar[str]
    def __init__(self, title: str, *, views: str | Sequence[str] | None = None, description: str | None = None) -> None:
        """:param title: title shown in the interface.
        :param views: view method(s) that are visible on this page: one name or a list of names (default: None).
        :param description: more information shown through a tooltip on hover (max. 200 characters).
        """
    def _specific_validation(self, name: str) -> None: ...
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...
    def _generate(self, name: str, params: dict[str, Any] | Munch, *, entity_id: int, entity_name: str) -> dict[str, dict[str, Any] | list[Any]]: ...

class Step(Page):
    """A step groups certain inputs with certain outputs (views), like a page, within a predefined order that the user browses with a previous and a next button.

    When on_next is given, that function is called when the user clicks the next button to move to the following step, for example to validate the input of the current step: it receives the params as its first argument and further keyword arguments, and raises UserError when the input of the step is not valid.
    """
    _type: ClassVar[str]
    def __init__(self, title: str, *, views: str | Sequence[str] | None = None, description: str | None = None, previous_label: str | None = None, next_label: str | None = None, on_next: Callable[..., Any] | None = None) -> None:
        """:param title: title shown in the interface.
        :param views: as for Page.
        :param description: as for Page.
        :param previous_label: text on the previous button (ignored for the first step; max. 30 characters).
        :param next_label: text on the next button (ignored for the last step; max. 30 characters).
        :param on_next: callback triggered when the user moves to the next step.
        """
    def _generate_entity_type(self, name: str) -> dict[str, Any]: ...

class Tab(_Group):
    """A tab of the form: a group of fields, which may hold sections."""
    _type: ClassVar[str]
    def __init__(self, title: str, *, description: str | None = None) -> None:
        """:param title: title shown in the interface.
        :param description: more information shown through a tooltip on hover (max. 200 characters).
        """
    def _specific_validation(self, name: str) -> None: ...

class Section(_Group):
    """A collapsible section of the form: a group of fields, in a tab or on its own."""
    _type: ClassVar[str]
    def __init__(self, title: str, *, description: str | None = None) -> None:
        """:param title: title shown in the interface.
        :param description: more information shown through a tooltip on hover (max. 200 characters).
        """
    def _specific_validation(self, name: str) -> None: ...

def _get_key_recursive(params: dict[Any, Any] | Munch, key: str) -> Any:
    """Returns the value at a location in a nested parameter set.

    The key separates the nesting levels by dots, so 'this.key' in a set holding the mapping 'this' with 'key' gives that value.

    :raises _ParamNotFoundError: when the key is not found.
    """

def _set_key_recursive(params: dict[Any, Any] | Munch, key: str, value: Any) -> None:
    """Puts the value into params at the dotted key.

    When the key or part of it does not exist in params, the new value replaces everything stored under that key; use _add_key_recursive to keep existing content.
    """

def _add_key_recursive(dictionary: dict[Any, Any], keys: str | list[str], value: Any) -> dict[str, Any]:
    """Puts the value into dictionary at the key, a dotted string or a list of levels; missing levels are added and existing content under the key remains."""
_FIELD_TYPE_MAPPING: dict[str, ABCMeta]

def _serialize_params(params: dict[Any, Any] | Munch, /) -> dict[str, Any]:
    """Walks the parameter set and serialises it recursively so that it can leave the system, for example as the JSON of a request.

    The serialised form of typed values (a GeoPoint becomes a mapping with 'lat' and 'lon') is internal and not part of the public interface.
    """

def _deserialize_params(param_types: dict[Any, Any] | None, params: dict[Any, Any] | Munch, api: _API | None = None) -> Munch:
    """Walks param_types and converts each parameter that it describes into its typed object where possible.

    param_types maps a dotted parameter path to a mapping with 'type' and, for 'DynamicArray' and 'table', 'sub_types': the mapping of each field within a row to its own mapping with 'type'.
    """

def _deserialize_summary(summary: dict[Any, Any], /) -> Munch:
    """Walks the items of an entity summary and converts them into a Munch."""
