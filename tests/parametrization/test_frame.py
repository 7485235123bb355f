"""The module namespace: imports, constants, the class table, second names and the type table."""

import abc
import collections
import datetime
import inspect
import re
import subprocess
import sys
import typing
from typing import Any, Callable, ForwardRef, List, Optional, Union

import munch
import numpy
import pytest

import tarnel.core
import tarnel.errors
import tarnel.geometry
import tarnel.parametrization as p
import tarnel.quenlo
from tests.interpreter import running

IMPORTS = [
    "copy", "datetime", "logging", "math", "numbers", "warnings", "ABC", "abstractmethod",
    "OrderedDict", "getfullargspec", "signature", "Any", "Callable", "cast", "Dict", "List",
    "Optional", "Union", "Tuple", "Sequence", "Literal", "Entity", "_API", "API", "FileResource",
    "ISCLOSE_ATOL", "_OrderedClass", "Color", "_ParamNotFoundError", "UserError", "GeoPoint",
    "GeoPolyline", "GeoPolygon", "np", "Munch", "munchify",
]
CONSTANTS = ["logger", "MinMaxType", "VisibleType", "_DATE_FORMAT", "_PARAMS_BLACKLIST"]

# name, bases, metaclass, type tag (None: neither; "abstract": an abstract property)
CLASSES = [
    ("_AttrGroup", (), type, None),
    ("Interaction", ("ABC",), abc.ABCMeta, "abstract"),
    ("MapSelectInteraction", ("Interaction",), abc.ABCMeta, "map_select"),
    ("_ActionButton", ("ABC",), abc.ABCMeta, "abstract"),
    ("DownloadButton", ("_ActionButton",), abc.ABCMeta, "download-button"),
    ("ActionButton", ("_ActionButton",), abc.ABCMeta, "analyse-button"),
    ("OptimizationButton", ("_ActionButton",), abc.ABCMeta, "optimise-button"),
    ("SetParamsButton", ("_ActionButton",), abc.ABCMeta, "set-params-button"),
    ("Lookup", (), type, None),
    ("FunctionLookup", (), type, None),
    ("RowLookup", (), type, None),
    ("BoolOperator", ("ABC",), abc.ABCMeta, None),
    ("And", ("BoolOperator",), abc.ABCMeta, None),
    ("Or", ("BoolOperator",), abc.ABCMeta, None),
    ("Not", ("BoolOperator",), abc.ABCMeta, None),
    ("IsEqual", ("BoolOperator",), abc.ABCMeta, None),
    ("IsNotEqual", ("IsEqual",), abc.ABCMeta, None),
    ("IsTrue", ("IsEqual",), abc.ABCMeta, None),
    ("IsFalse", ("IsEqual",), abc.ABCMeta, None),
    ("IsNotNone", ("IsNotEqual",), abc.ABCMeta, None),
    ("DynamicArrayConstraint", (), type, None),
    ("DynamicArray", ("_AttrGroup",), type, "DynamicArray"),
    ("Field", ("ABC",), abc.ABCMeta, "abstract"),
    ("ColorField", ("Field",), abc.ABCMeta, "color"),
    ("DateField", ("Field",), abc.ABCMeta, "date"),
    ("NumberField", ("Field",), abc.ABCMeta, "number"),
    ("IntegerField", ("NumberField",), abc.ABCMeta, "integer"),
    ("TextField", ("Field",), abc.ABCMeta, "text"),
    ("OutputField", (), type, "output"),
    ("LineBreak", (), type, "lineBreak"),
    ("BooleanField", ("Field",), abc.ABCMeta, "toggle"),
    ("_SelectField", ("Field", "ABC"), abc.ABCMeta, "abstract"),
    ("OptionField", ("_SelectField",), abc.ABCMeta, "select"),
    ("MultiSelectField", ("_SelectField",), abc.ABCMeta, "select"),
    ("AutocompleteField", ("_SelectField",), abc.ABCMeta, "autocomplete"),
    ("_EntityField", ("Field", "ABC"), abc.ABCMeta, "abstract"),
    ("_EntitySelectField", ("_EntityField", "ABC"), abc.ABCMeta, "abstract"),
    ("EntityOptionField", ("_EntitySelectField",), abc.ABCMeta, "generic_entity"),
    ("_EntityOptionField", ("_EntitySelectField", "ABC"), abc.ABCMeta, "abstract"),
    ("ChildEntityOptionField", ("_EntityOptionField",), abc.ABCMeta, "child_entity"),
    ("SiblingEntityOptionField", ("_EntityOptionField",), abc.ABCMeta, "sibling_entity"),
    ("_EntityMultiField", ("_EntityField", "ABC"), abc.ABCMeta, "abstract"),
    ("_EntityMultiSelectField", ("_EntityMultiField", "ABC"), abc.ABCMeta, "abstract"),
    ("EntityMultiSelectField", ("_EntityMultiField",), abc.ABCMeta, "multi_generic_entity"),
    ("ChildEntityMultiSelectField", ("_EntityMultiSelectField",), abc.ABCMeta,
     "multi_child_entity"),
    ("ChildEntityManager", ("Field",), abc.ABCMeta, "child_entity_manager"),
    ("SiblingEntityMultiSelectField", ("_EntityMultiSelectField",), abc.ABCMeta,
     "multi_sibling_entity"),
    ("_FileField", ("Field", "ABC"), abc.ABCMeta, "abstract"),
    ("FileField", ("_FileField",), abc.ABCMeta, "file"),
    ("MultiFileField", ("_FileField",), abc.ABCMeta, "multi_file"),
    ("Table", ("Field", "_AttrGroup"), abc.ABCMeta, "table"),
    ("_GeoField", ("Field",), abc.ABCMeta, "abstract"),
    ("GeoPointField", ("_GeoField",), abc.ABCMeta, "geo_point"),
    ("GeoPolylineField", ("_GeoField",), abc.ABCMeta, "geo_polyline"),
    ("GeoPolygonField", ("_GeoField",), abc.ABCMeta, "geo_polygon"),
    ("_GeoMultiField", ("_GeoField",), abc.ABCMeta, "abstract"),
    ("_GeoMultiPointField", ("_GeoMultiField",), abc.ABCMeta, "geo_multi_point"),
    ("_GeoMultiPolylineField", ("_GeoMultiField",), abc.ABCMeta, "geo_multi_polyline"),
    ("_GeoMultiPolygonField", ("_GeoMultiField",), abc.ABCMeta, "geo_multi_polygon"),
    ("TextAreaField", ("Field",), abc.ABCMeta, "textarea"),
    ("Text", ("Field",), abc.ABCMeta, "text_output"),
    ("Image", ("Field",), abc.ABCMeta, "image_output"),
    ("HiddenField", (), type, "hidden"),
    ("OptionListElement", (), type, None),
    ("Parametrization", (), tarnel.core._OrderedClass, None),
    ("_Group", ("_AttrGroup",), type, "abstract"),
    ("Page", ("_Group",), type, "page"),
    ("Step", ("Page",), type, "step"),
    ("Tab", ("_Group",), type, "tab"),
    ("Section", ("_Group",), type, "section"),
]

SECOND_NAMES = {
    "AnalyseButton": "ActionButton", "OptimiseButton": "OptimizationButton",
    "ToggleButton": "BooleanField", "MultipleSelectField": "MultiSelectField",
    "TableInput": "Table", "TextAreaInput": "TextAreaField",
    "TarnelParametrization": "Parametrization",
}

FUNCTIONS = ["_get_key_recursive", "_set_key_recursive", "_add_key_recursive",
             "_FIELD_TYPE_MAPPING", "_serialize_params", "_deserialize_params",
             "_deserialize_summary"]


def expected_names():
    names = IMPORTS + CONSTANTS
    by_class = {v: k for k, v in SECOND_NAMES.items()}
    for name, *_ in CLASSES:
        names.append(name)
        if name in by_class:
            names.append(by_class[name])
        if name == "IsEqual":
            names.append("_check_string_in_params")
    return names + FUNCTIONS


def test_namespace_holds_exactly_the_names_in_binding_order():
    names = [n for n in vars(p) if not (n.startswith("__") and n.endswith("__"))]
    assert names == expected_names()
    assert p.__doc__ is None
    assert not hasattr(p, "__all__")


@pytest.mark.parametrize("name, value", [
    ("datetime", datetime), ("OrderedDict", collections.OrderedDict), ("signature", inspect.signature),
    ("Literal", typing.Literal), ("Entity", tarnel.quenlo.Entity), ("_API", tarnel.quenlo._API),
    ("API", tarnel.quenlo.API), ("FileResource", tarnel.quenlo.FileResource),
    ("ISCLOSE_ATOL", tarnel.core.ISCLOSE_ATOL), ("_OrderedClass", tarnel.core._OrderedClass),
    ("Color", tarnel.core.Color), ("_ParamNotFoundError", tarnel.errors._ParamNotFoundError),
    ("UserError", tarnel.errors.UserError), ("GeoPoint", tarnel.geometry.GeoPoint),
    ("GeoPolygon", tarnel.geometry.GeoPolygon), ("np", numpy), ("Munch", munch.Munch),
    ("munchify", munch.munchify), ("ABC", abc.ABC), ("abstractmethod", abc.abstractmethod),
])
def test_imports_bind_the_objects_themselves(name, value):
    assert getattr(p, name) is value


def test_constants_and_aliases():
    assert p.logger.name == "tarnel.parametrization"
    assert p._DATE_FORMAT == "%Y-%m-%d"
    assert p._PARAMS_BLACKLIST == {"name", "filename"} and type(p._PARAMS_BLACKLIST) is set
    assert p.MinMaxType == Union[float, "Lookup", "FunctionLookup", "RowLookup", Callable]
    assert typing.get_args(p.VisibleType) == (
        bool, ForwardRef("BoolOperator"), ForwardRef("Lookup"), ForwardRef("FunctionLookup"),
        ForwardRef("DynamicArrayConstraint"), ForwardRef("RowLookup"), Callable)


@pytest.mark.parametrize("name, bases, meta, tag", CLASSES, ids=[c[0] for c in CLASSES])
def test_class_table(name, bases, meta, tag):
    cls = getattr(p, name)
    assert cls.__name__ == cls.__qualname__ == name
    assert cls.__module__ == "tarnel.parametrization"
    assert cls.__bases__ == tuple(getattr(p, b) for b in bases) if bases else cls.__bases__ == (object,)
    assert type(cls) is meta
    attribute = "_button_type" if "Button" in name else "_type"
    own = cls.__dict__.get(attribute)
    if tag is None:
        assert own is None
    elif tag == "abstract":
        assert isinstance(own, property) and own.fget.__isabstractmethod__
        assert own.fget.__annotations__ == {"return": str}
    else:
        assert own == tag and getattr(cls, attribute) == tag


@pytest.mark.parametrize("second, first", SECOND_NAMES.items())
def test_second_names_are_the_classes_themselves(second, first):
    assert getattr(p, second) is getattr(p, first)
    assert getattr(p, second).__name__ == first


def test_field_type_mapping():
    assert list(p._FIELD_TYPE_MAPPING.items()) == [
        ("geo_point", p.GeoPointField), ("geo_polyline", p.GeoPolylineField),
        ("geo_polygon", p.GeoPolygonField), ("geo_multi_point", p._GeoMultiPointField),
        ("geo_multi_polyline", p._GeoMultiPolylineField),
        ("geo_multi_polygon", p._GeoMultiPolygonField), ("color", p.ColorField),
        ("date", p.DateField), ("generic_entity", p.EntityOptionField),
        ("child_entity", p.ChildEntityOptionField), ("sibling_entity", p.SiblingEntityOptionField),
        ("multi_generic_entity", p.EntityMultiSelectField),
        ("multi_child_entity", p.ChildEntityMultiSelectField),
        ("multi_sibling_entity", p.SiblingEntityMultiSelectField), ("file", p.FileField),
        ("multi_file", p.MultiFileField),
    ]


ABSTRACT = {
    "Interaction": {"__init__", "_type", "_serialize"},
    "_ActionButton": {"_button_type"},
    "BoolOperator": {"_evaluate"},
    "Field": {"_type", "_specific_validation", "_generate_entity_type", "_generate"},
    "_SelectField": {"__init__", "_type"},
    "_EntityField": {"_type", "_specific_validation"},
    "_EntitySelectField": {"_type"},
    "_EntityOptionField": {"_type"},
    "_EntityMultiField": {"_type"},
    "_EntityMultiSelectField": {"_type"},
    "_FileField": {"_type", "_specific_validation"},
    "_GeoField": {"__init__", "_type"},
    "_GeoMultiField": {"__init__", "_type"},
}


@pytest.mark.parametrize("name", [c[0] for c in CLASSES if c[2] is abc.ABCMeta])
def test_abstractness_is_enforced_by_abcmeta(name, abstract_refusal):
    cls = getattr(p, name)
    assert set(cls.__abstractmethods__) == ABSTRACT.get(name, set())
    if name in ABSTRACT:
        expected = abstract_refusal(name, *ABSTRACT[name])
        with pytest.raises(TypeError, match=f"^{re.escape(expected)}$"):
            cls()


def test_group_markers_are_present_and_unenforced():
    assert p._Group._type.fget.__isabstractmethod__
    assert p._Group._specific_validation.__isabstractmethod__
    assert not hasattr(p._Group, "__abstractmethods__") or not p._Group.__abstractmethods__
    group = p._Group("title")
    with pytest.raises(NotImplementedError):
        group._type
    with pytest.raises(NotImplementedError):
        group._specific_validation("g")


def sig(obj):
    return str(inspect.signature(obj))


VIS = ("Union[bool, ForwardRef('BoolOperator'), ForwardRef('Lookup'), ForwardRef('FunctionLookup'), "
       "ForwardRef('DynamicArrayConstraint'), ForwardRef('RowLookup'), Callable]")
MINMAX = "Union[float, ForwardRef('Lookup'), ForwardRef('FunctionLookup'), ForwardRef('RowLookup'), Callable]"
GEN = ("(self, name: str, params: munch.Munch, *, entity_id: int, entity_name: str, "
       "dynamic_array_name: str = None)")

SIGNATURES = [
    ("Interaction.__init__", "(self, view: str, selection: Sequence[str] = None)"),
    ("MapSelectInteraction.__init__",
     "(self, view: str, *, selection: Sequence[str] = None, min_select: int = 1, max_select: int = None)"),
    ("_ActionButton.__init__",
     f"(self, ui_name: str, method: str, longpoll: bool, visible: {VIS}, always_available: bool, "
     "flex: Optional[int], description: Optional[str], "
     "interaction: tarnel.parametrization.Interaction = None)"),
    ("DownloadButton.__init__",
     f"(self, ui_name: str, method: str, longpoll: bool = False, *, visible: {VIS} = True, "
     "always_available: bool = False, flex: int = None, description: str = None, "
     "interaction: tarnel.parametrization.Interaction = None)"),
    ("_ActionButton._generate",
     "(self, name: str, params: munch.Munch, *, entity_id: int, entity_name: str) -> dict"),
    ("FunctionLookup.__init__", "(self, func: Callable, *func_args: Any, **kwargs: Any)"),
    ("And.__init__",
     "(self, *operands: Union[tarnel.parametrization.Lookup, tarnel.parametrization.BoolOperator, bool])"),
    ("_check_string_in_params",
     "(params: munch.Munch, *operands: Union[tarnel.parametrization.Lookup, ForwardRef('BoolOperator'), Any]) -> None"),
    ("DynamicArrayConstraint._evaluate",
     "(self, params: munch.Munch) -> Union[List[bool], List[int], List[float], bool, int, float]"),
    ("DynamicArray.__init__",
     "(self, ui_name: str, min: Union[int, tarnel.parametrization.Lookup, "
     "tarnel.parametrization.FunctionLookup, Callable] = None, max: Union[int, "
     "tarnel.parametrization.Lookup, tarnel.parametrization.FunctionLookup, Callable] = None, "
     "copylast: bool = None, visible: Union[bool, tarnel.parametrization.BoolOperator, "
     "tarnel.parametrization.Lookup, tarnel.parametrization.FunctionLookup, Callable] = True, "
     "default: List[dict] = None, *, description: str = None, row_label: str = None)"),
    ("Field.__init__",
     f"(self, *, ui_name: str, name: str = None, prefix: str = None, suffix: str = None, "
     f"default: Any = None, flex: int = None, visible: {VIS} = True, description: str = None)"),
    ("Field._get_visibility",
     f"(visible: {VIS}, params: munch.Munch, dynamic_array_name: Optional[str], *, "
     "entity_id: int, entity_name: str) -> Union[bool, List[bool]]"),
    ("Field._get_min_max",
     f"(constraint: {MINMAX[:-1]}, NoneType], params: munch.Munch, dynamic_array_name: str = None, *, "
     "entity_id: int, entity_name: str) -> Union[float, list, NoneType]"),
    ("Field._generate", GEN + " -> Dict[str, Union[dict, list]]"),
    ("DateField._deserialize_param", "(value: Any, api: tarnel.quenlo._API = None) -> Optional[datetime.date]"),
    ("ColorField._serialize_param", "(value: tarnel.core.Color) -> Dict[str, int]"),
    ("NumberField._handle_min_constraint",
     "(self, params: munch.Munch, dynamic_array_name: str = None, *, entity_id: int, "
     "entity_name: str, param_path: str) -> Tuple[Union[float, list, NoneType], Optional[dict], bool]"),
    ("IntegerField.__init__",
     f"(self, ui_name: str, name: str = None, prefix: str = None, *, suffix: str = None, "
     f"default: int = None, step: int = None, min: {MINMAX} = None, max: {MINMAX} = None, "
     f"visible: {VIS} = True, flex: int = None, description: str = None)"),
    ("LineBreak.__init__", "(self) -> None"),
    ("_SelectField._sanitize_and_check_options",
     "(options: List[Union[float, str, ForwardRef('OptionListElement')]], field_name: str = '') "
     "-> List[ForwardRef('OptionListElement')]"),
    ("ChildEntityManager.__init__", f"(self, entity_type_name: str, *, visible: {VIS} = True)"),
    ("_EntityMultiField._serialize_param", "(value: List[tarnel.quenlo.Entity]) -> List[int]"),
    ("_FileField.__init__",
     f"(self, ui_name: str, file_types: Sequence[str] = None, *, max_size: int = None, "
     f"name: str = None, visible: {VIS} = True, flex: int = None, description: str = None)"),
    ("FileField._deserialize_param",
     "(value: Any, api: tarnel.quenlo._API = None) -> Optional[tarnel.quenlo.FileResource]"),
    ("GeoPointField.__init__",
     f"(self, ui_name: str, *, name: str = None, default: 'GeoPoint' = None, visible: {VIS} = True, "
     "description: str = None)"),
    ("_GeoMultiPolygonField._serialize_param",
     "(value: List[ForwardRef('GeoPolygon')]) -> List[List[dict]]"),
    ("Image.__init__",
     f"(self, path: str, *, align: Literal['left', 'center', 'right'] = 'center', caption: str = None, "
     f"flex: int = 100, max_width: int = None, visible: {VIS} = True)"),
    ("OptionListElement.__init__",
     "(self, value: Union[float, str], label: str = None, visible: Union[bool, "
     "ForwardRef('BoolOperator'), ForwardRef('Lookup'), ForwardRef('FunctionLookup')] = True)"),
    ("Parametrization.__init__", "(self, *, width: int = None)"),
    ("Parametrization._generate",
     "(self, params: munch.Munch, entity_id: int, entity_name: str) -> Dict[str, Union[dict, list]]"),
    ("_Group.__init__", "(self, title: str, description: str = None)"),
    ("Step.__init__",
     "(self, title: str, *, views: Union[str, Sequence[str]] = None, description: str = None, "
     "previous_label: str = None, next_label: str = None, on_next: Callable = None)"),
    ("_AttrGroup.__getattr__", "(self, name: str) -> Any"),
    ("_add_key_recursive", "(dictionary: dict, keys: Union[str, List[str]], value: Any) -> dict"),
    ("_serialize_params", "(params: Union[dict, munch.Munch], /) -> dict"),
    ("_deserialize_params",
     "(param_types: Optional[dict], params: Union[dict, munch.Munch], api: tarnel.quenlo._API = None) "
     "-> munch.Munch"),
    ("_deserialize_summary", "(summary: dict, /) -> munch.Munch"),
]


def member(path):
    obj = p
    for part in path.split("."):
        obj = getattr(obj, part)
    return obj


@pytest.mark.parametrize("path, text", SIGNATURES, ids=[s[0] for s in SIGNATURES])
def test_signatures(path, text):
    function = member(path)
    assert sig(function) == running(text)
    assert function.__module__ == "tarnel.parametrization"
    if "." in path:
        assert function.__qualname__ == path


def test_defaults_are_those_of_the_declaration():
    init = p.OptionField.__init__
    assert init.__defaults__ == (None, None, None, None, True, None)
    assert init.__kwdefaults__ == {"description": None, "variant": "standard",
                                   "autoselect_single_option": False}
    assert p.NumberField.__init__.__kwdefaults__["variant"] == "standard"
    assert p.ActionButton.__init__.__defaults__ == (True,)
    assert p.DownloadButton.__init__.__defaults__ == (False,)


@pytest.mark.parametrize("kind, path", [
    (staticmethod, "Field._get_valid_visible_evaluation"),
    (staticmethod, "_GeoField._serialize_param"),
    (classmethod, "Field._handle_visible_constraint"),
    (classmethod, "Field._get_min_max"),
    (property, "OptionListElement.label"),
    (property, "OptionListElement.value"),
])
def test_decorated_members(kind, path):
    owner, name = path.split(".")
    assert isinstance(getattr(p, owner).__dict__[name], kind)


@pytest.mark.parametrize("path, doc", [
    ("BoolOperator._evaluate", "Evaluate the operator."),
    ("OptionListElement._is_visible", "Returns the visibility of the option."),
    ("OptionListElement._serialize",
     "Convert option to a dictionary format which is used for communication with the frontend."),
])
def test_quoted_docstrings(path, doc):
    assert member(path).__doc__ == doc


def test_documentation_facts():
    assert p._SelectField.__doc__ == "Base-class for fields with distinct choices."
    assert p.TextAreaField.__doc__ == "Multiple lines textual input. For one line use TextField."
    assert p.Interaction._type.__doc__ == "Type of interaction, required for frontend."
    assert p._ActionButton._button_type.__doc__ == "Type definition necessary for frontend"
    assert p._GeoField._type.__doc__ == "Type of select field required for frontend."
    assert p.GeoPointField.__init__.__doc__.startswith(
        "GeoPointField can be used for the selection of a geographical location on a MapView.")
    for name in ("Field", "Interaction", "ColorField", "EntityOptionField", "EntityMultiSelectField",
                 "_AttrGroup", "Tab", "Section", "_GeoField"):
        assert getattr(p, name).__doc__ is None, name
    for name in ("DownloadButton", "ActionButton", "OptimizationButton", "SetParamsButton"):
        assert getattr(p, name).__init__.__doc__ == p._ActionButton.__init__.__doc__
    assert p._ActionButton.__init__.__doc__


def test_table_supported_fields():
    assert p.Table._SUPPORTED_FIELDS == {p.TextField, p.NumberField, p.IntegerField,
                                         p.BooleanField, p.OptionField, p.AutocompleteField}
    assert type(p.Table._SUPPORTED_FIELDS) is set
    assert p.Table.__mro__ == (p.Table, p.Field, abc.ABC, p._AttrGroup, object)


TYPE_TEXT = "Argument '{}' has incorrect type (expected {}, got {})"


@pytest.mark.parametrize("call, name, expected, got", [
    (lambda: p.ActionButton(5, "run"), "ui_name", "str", "int"),
    (lambda: p.Lookup(1), "target", "str", "int"),
    (lambda: p.DynamicArrayConstraint(1, None), "dynamic_array_name", "str", "int"),
    (lambda: p.DynamicArray("a", row_label=3), "row_label", "str", "int"),
    (lambda: p.NumberField("n", variant=1), "variant", "str", "int"),
    (lambda: p.TextField("t", default=1.5), "default", "str", "float"),
    (lambda: p.Field.__init__(None, ui_name="x", name=3), "name", "str", "int"),
    (lambda: p.OutputField("o", prefix=2), "prefix", "str", "int"),
    (lambda: p.Page(b"t"), "title", "str", "bytes"),
    (lambda: p._add_key_recursive(munch.Munch(), "a", 1), "dictionary", "dict", "Munch"),
    (lambda: p._deserialize_summary(munch.Munch()), "summary", "dict", "Munch"),
    (lambda: p.Parametrization()._create_valid_params(munch.Munch()), "params", "dict", "Munch"),
])
def test_argument_type_checks(call, name, expected, got):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == TYPE_TEXT.format(name, expected, got)


@pytest.mark.parametrize("call, text", [
    (lambda: p.DownloadButton("a", "b", False, True),
     "__init__() takes at most 4 positional arguments (5 given)"),
    (lambda: p.MapSelectInteraction("view", ["points"]),
     "__init__() takes exactly 2 positional arguments (3 given)"),
    (lambda: p.NumberField("a", "b", "c", "d"),
     "__init__() takes at most 4 positional arguments (5 given)"),
    (lambda: p.Field.__init__(None, "x"),
     "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: p.IntegerField("i", num_decimals=2),
     "__init__() got an unexpected keyword argument 'num_decimals'"),
    (lambda: p.EntityOptionField("e"),
     "__init__() takes exactly 3 positional arguments (2 given)"),
    (lambda: p.Parametrization(30), "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda: p.Page("t", "views"), "__init__() takes exactly 2 positional arguments (3 given)"),
    (lambda: p.Tab("t")._generate("t", {}), "_generate() needs keyword-only argument entity_id"),
    (lambda: p.Field._get_visibility(True, {}, entity_id=1, entity_name="e"),
     "_get_visibility() takes exactly 4 positional arguments (3 given)"),
])
def test_call_shapes(call, text):
    with pytest.raises(TypeError) as info:
        call()
    assert str(info.value) == text


def test_import_restores_the_warning_filters():
    # The sibling modules first: requests adds a filter of its own when it is imported.
    script = ("import warnings, tarnel.quenlo, tarnel.geometry; "
              "warnings.simplefilter('error', UserWarning); "
              "before = list(warnings.filters); import tarnel.parametrization; "
              "assert warnings.filters == before, warnings.filters[:3]")
    subprocess.run([sys.executable, "-c", script], check=True)


def test_form_classes_carry_their_body_names():
    assert p.Parametrization.__fields__ == [
        "_create_valid_params", "_validate_field_name", "_generate_entity_type", "_generate"]

    class Form(p.TarnelParametrization):
        b = 1
        a = 2

    assert Form.__fields__ == ["b", "a"]
    assert type(Form) is tarnel.core._OrderedClass


GENERATE = ["_generate_entity_type", "_generate"]
CONVERTERS = ["_serialize_param", "_deserialize_param"]
BUTTON = ["_button_type", "__init__"]
LOOKUP = ["__init__", "__repr__", "_evaluate"]
CONDITION = ["__init__", "_evaluate"]
CONSTRAINTS = ["_handle_min_max_constraint", "_handle_min_constraint", "_handle_max_constraint"]
SCALAR = ["_type", "__init__", "_specific_validation"] + GENERATE
GEO = ["_type", "__init__"] + CONVERTERS

MEMBERS = {
    "_AttrGroup": ["__init__", "__getattr__", "__setattr__"],
    "Interaction": ["__init__", "_type", "_serialize"],
    "MapSelectInteraction": ["_type", "__init__", "_serialize"],
    "_ActionButton": ["__init__", "_button_type"] + GENERATE,
    "DownloadButton": BUTTON, "ActionButton": BUTTON, "OptimizationButton": BUTTON,
    "SetParamsButton": BUTTON,
    "Lookup": LOOKUP, "FunctionLookup": LOOKUP, "RowLookup": LOOKUP,
    "BoolOperator": ["_evaluate"],
    "And": CONDITION, "Or": CONDITION, "Not": CONDITION, "IsEqual": CONDITION,
    "IsNotEqual": ["_evaluate"], "IsTrue": ["__init__"], "IsFalse": ["__init__"],
    "IsNotNone": ["__init__"],
    "DynamicArrayConstraint": LOOKUP,
    "DynamicArray": ["_type", "__init__", "_validate"] + GENERATE + CONSTRAINTS,
    "Field": ["__init__", "_type", "_handle_visible_constraint", "_get_visibility",
              "_get_valid_visible_evaluation", "_get_min_max", "_get_valid_min_max_evaluation",
              "_validate", "_specific_validation"] + GENERATE + ["_default_generate"],
    "ColorField": SCALAR + CONVERTERS, "DateField": SCALAR + CONVERTERS,
    "NumberField": ["_type", "__init__", "_validate_parameters", "_specific_validation"]
    + GENERATE + CONSTRAINTS,
    "IntegerField": ["_type", "__init__"],
    "TextField": SCALAR,
    "OutputField": ["_type", "__init__", "_validate"] + GENERATE,
    "LineBreak": ["_type", "__init__", "_validate"] + GENERATE,
    "BooleanField": SCALAR,
    "_SelectField": ["__init__", "_type"] + GENERATE + [
        "_specific_validation", "_sanitize_and_check_options", "_handle_options_constraint"],
    "OptionField": ["_type", "__init__", "_generate_entity_type"],
    "MultiSelectField": ["_type", "__init__", "_specific_validation"],
    "AutocompleteField": ["_type", "__init__"],
    "_EntityField": ["__init__", "_type", "_specific_validation"] + GENERATE,
    "_EntitySelectField": ["_type", "_specific_validation"] + CONVERTERS,
    "EntityOptionField": ["_type", "__init__", "_generate_entity_type"],
    "_EntityOptionField": ["__init__", "_type", "_generate_entity_type"],
    "ChildEntityOptionField": ["_type"], "SiblingEntityOptionField": ["_type"],
    "_EntityMultiField": ["_type", "_specific_validation"] + CONVERTERS,
    "_EntityMultiSelectField": ["__init__", "_type", "_generate_entity_type"],
    "EntityMultiSelectField": ["_type", "__init__", "_generate_entity_type"],
    "ChildEntityMultiSelectField": ["_type"],
    "ChildEntityManager": SCALAR,
    "SiblingEntityMultiSelectField": ["_type"],
    "_FileField": ["__init__", "_type", "_specific_validation"] + GENERATE,
    "FileField": ["_type", "_specific_validation"] + CONVERTERS,
    "MultiFileField": ["_type", "_specific_validation"] + CONVERTERS,
    "Table": ["_type", "_SUPPORTED_FIELDS", "__init__", "_specific_validation",
              "_validate_column"] + GENERATE,
    "_GeoField": ["__init__", "_type", "_specific_validation"] + CONVERTERS + GENERATE,
    "GeoPointField": GEO, "GeoPolylineField": GEO, "GeoPolygonField": GEO,
    "_GeoMultiField": ["__init__", "_type", "_specific_validation"],
    "_GeoMultiPointField": GEO, "_GeoMultiPolylineField": GEO, "_GeoMultiPolygonField": GEO,
    "TextAreaField": ["_type", "__init__"] + GENERATE + ["_specific_validation"],
    "Text": SCALAR, "Image": SCALAR,
    "HiddenField": ["_type", "__init__", "_validate"] + GENERATE,
    "OptionListElement": ["__init__", "label", "value", "_is_visible", "_serialize"],
    "Parametrization": ["__init__", "_create_valid_params", "_validate_field_name"] + GENERATE,
    "_Group": ["__init__", "_type", "_specific_validation", "_validate"] + GENERATE,
    "Page": ["_type", "__init__", "_specific_validation"] + GENERATE,
    "Step": ["_type", "__init__", "_generate_entity_type"],
    "Tab": ["_type", "__init__", "_specific_validation"],
    "Section": ["_type", "__init__", "_specific_validation"],
}

CLASS_MACHINERY = {"__module__", "__qualname__", "__doc__", "__dict__", "__weakref__",
                   "__abstractmethods__", "_abc_impl", "__fields__"}


@pytest.mark.parametrize("name", MEMBERS)
def test_members_in_class_body_order(name):
    namespace = vars(getattr(p, name))
    assert [m for m in namespace if m not in CLASS_MACHINERY] == MEMBERS[name]
    for member, value in namespace.items():
        function = getattr(value, "fget", getattr(value, "__func__", value))
        if callable(function) and member not in CLASS_MACHINERY and not isinstance(value, set):
            assert type(function) is type(p._get_key_recursive), member
            assert function.__qualname__ == f"{name}.{member}"


def test_members_cover_the_class_table():
    assert list(MEMBERS) == [c[0] for c in CLASSES]
