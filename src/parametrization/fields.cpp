// Declarations of the dynamic array, the field base, the scalar, output and select fields.
#include "parametrization.h"

namespace tarnel::parametrization {

namespace {

// Shared by the declarations of `_generate` on Field, ColorField, DateField, NumberField,
// TextField, OutputField, LineBreak, BooleanField and `_SelectField`, and by `_default_generate`,
// so an edit here changes all their signatures together. Everything after the bare `*` is
// keyword-only, `dynamic_array_name` included: `_generate('x', params, entity_id=1,
// entity_name='a')` fits the text, while a third positional argument after `self` does not.
// DynamicArray spells out its own shorter signature, without `dynamic_array_name`. The two
// literals are joined with nothing between them, so the blank that ends the first one separates
// the parameters.
constexpr const char* field_generate =
    "self, name: str, params: Munch, *, entity_id: int, entity_name: str, "
    "dynamic_array_name: str = None";
// Return annotation of DynamicArray's three min/max handlers. The bound is a single number here
// because it limits the number of rows of the whole array, so there is one value and not one per
// row. Both Optionals admit None: the first for an array without that bound, the second for an
// evaluation that raised no report. The third member is a plain bool, so a caller unpacks three
// values even when nothing went wrong. The visibility handler of Field differs in this: it returns
// a pair, without a violation flag.
constexpr const char* constraint_triple = "Tuple[Optional[float], Optional[dict], bool]";
// The counterpart for NumberField's three handlers, which IntegerField inherits because it
// declares none of its own. The first member may also be a list, since a number field can stand
// inside a dynamic array, where `_get_min_max` yields one bound per row: with three rows the
// constraint can be a list of three numbers, outside an array it is one number or None. Code that
// compares a value with this bound has to tell the two shapes apart first. The handlers
// accordingly take `dynamic_array_name`, which the array's own handlers lack.
constexpr const char* number_triple = "Tuple[Optional[Union[float, list]], Optional[dict], bool]";
// Signature of `_specific_validation` where `params` must be passed: the abstract declaration on
// Field and the overrides of ColorField and DateField, which both use `empty_body` and so add no
// check of their own in this table. Since Field declares the method abstract, a concrete field
// class needs an override even when it has nothing to test; Python refuses to instantiate an ABC
// subclass that leaves an abstract method open. Code that handles a field of unknown class should
// pass `params`, because this form has no default for it.
constexpr const char* validate_params = "self, value: Any, params: Union[dict, Munch]";
// The same parameters with `params` defaulting to None, for the overrides of NumberField,
// TextField, BooleanField, `_SelectField` and MultiSelectField. A call with the value alone, such
// as `_specific_validation(5)`, fits these signatures but not the stricter form above. A body
// declared with this text must therefore cope with None in `params`. IntegerField gets it through
// NumberField, and OptionField and AutocompleteField through `_SelectField`, so a change here
// reaches them too, although their entries do not mention the method.
constexpr const char* validate_optional = "self, value: Any, params: Union[dict, Munch] = None";

// Docstring of the initialisers of ColorField, DateField and TextField, whose parameters are all
// explained on Field already; a subclass with parameters of its own writes a full text in its
// entry instead. The leading newline and the four blanks give it the layout of an indented Python
// docstring, which `inspect.getdoc` strips on display. The longer docstrings in the table begin
// and end the same way, so keep that frame when editing one.
constexpr const char* field_params_doc = "\n    See Field for the parameters.\n    ";
// Used by IntegerField's initialiser alone, and separate from the text above because `step`, `min`
// and `max` are explained on NumberField and not on Field. A reader following it reaches the
// common parameters in two steps, as NumberField's text refers on to Field. The integer signature
// is narrower than the one it refers to: `num_decimals` and `variant` are not accepted, and
// `default` and `step` are annotated as int.
constexpr const char* number_params_doc = "\n    See NumberField for the parameters.\n    ";

// Each entry gives a class its bases by name, its docs and its members; a method lists name,
// signature, return annotation, doc and C++ body, with nullptr for an annotation or doc left out.
// Keep a base above the classes that name it: Field before its subclasses, NumberField before
// IntegerField, `_SelectField` before the three select fields. OutputField and LineBreak name no
// base, so they inherit nothing from Field and declare `_validate`, `_generate_entity_type` and
// `_generate` themselves. C++ wants designated initialisers in the order of the struct's fields,
// hence `.second_name` after `.members`. The inner quotes of `"'number'"` belong to the text.
const ClassDecl field_decls[] = {
    {.name = "DynamicArray",
     .bases = {"_AttrGroup"},
     .doc = "Fields can be added under a dynamic array; each row holds one value of every "
            "field. These elements cannot be added to it: ActionButton, DownloadButton, "
            "OptimizationButton, SetParamsButton, OutputField, HiddenField, Text, Image, "
            "ChildEntityManager, another DynamicArray and layout groups.",
     .members =
         {attribute("_type", "'DynamicArray'"),
          method("__init__",
                 "self, ui_name: str, min: Union[int, Lookup, FunctionLookup, Callable] = None, "
                 "max: Union[int, Lookup, FunctionLookup, Callable] = None, copylast: bool = None, "
                 "visible: Union[bool, BoolOperator, Lookup, FunctionLookup, Callable] = True, "
                 "default: List[dict] = None, *, description: str = None, row_label: str = None",
                 nullptr,
                 "\n    :param ui_name: label visible in the user interface.\n"
                 "    :param min: minimum number of rows.\n"
                 "    :param max: maximum number of rows.\n"
                 "    :param copylast: copy the last row when the user clicks the add button; "
                 "takes precedence over the fields' defaults.\n"
                 "    :param visible: visibility, static or depending on other input fields.\n"
                 "    :param default: default rows of the whole array, filled in before user "
                 "interaction.\n"
                 "    :param description: more information shown in a tooltip on hover (max. "
                 "200 characters).\n"
                 "    :param row_label: label shown at each row, followed by the row number "
                 "(max. 30 characters).\n\n"
                 "    Data: a list of dictionaries, one per row; an empty list without rows.\n    ",
                 array_init),
          method("_validate", "self, name: str, params: Union[dict, Munch], valid_params: dict",
                 "dict",
                 "Adds the parameters of this dynamic array to the valid parameters when they are "
                 "valid, and raises a specific error otherwise; every row field validates its "
                 "value through _specific_validation.",
                 array_validate),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, array_entry),
          method("_generate", "self, name: str, params: Munch, *, entity_id: int, entity_name: str",
                 "dict", nullptr, array_generate),
          method("_handle_min_max_constraint",
                 "self, params: Munch, *, origin: str, entity_id: int, entity_name: str, "
                 "param_path: str",
                 constraint_triple,
                 "Min/max constraint handler; returns (constraint, exception, "
                 "constraint_violated), the exception None or a dict with 'origin' and "
                 "'message'.",
                 array_handle_min_max),
          method("_handle_min_constraint",
                 "self, params: Munch, *, entity_id: int, entity_name: str, param_path: str",
                 constraint_triple, "Min constraint handler.", array_handle_min),
          method("_handle_max_constraint",
                 "self, params: Munch, *, entity_id: int, entity_name: str, param_path: str",
                 constraint_triple, "Max constraint handler.", array_handle_max)}},
    {.name = "Field",
     .bases = {"ABC"},
     .members =
         {method("__init__",
                 "self, *, ui_name: str, name: str = None, prefix: str = None, suffix: str = None, "
                 "default: Any = None, flex: int = None, visible: VisibleType = True, "
                 "description: str = None",
                 nullptr,
                 "\n    :param ui_name: label visible in the user interface.\n"
                 "    :param name: position of the parameter in the stored parameter set; "
                 "replaces the attribute name when given.\n"
                 "    :param prefix: text in front of the label, such as a currency sign (not "
                 "yet working for input fields).\n"
                 "    :param suffix: text behind the label, such as a unit.\n"
                 "    :param default: value filled in as the default input.\n"
                 "    :param flex: width of the field, a value between 0 and 100 (default: "
                 "33).\n"
                 "    :param visible: visibility, static or depending on other input fields.\n"
                 "    :param description: more information shown in a tooltip on hover (max. "
                 "200 characters).\n    ",
                 field_init),
          abstract_property("_type", "str", "Type of field, required for frontend.", empty_body),
          class_method("_handle_visible_constraint",
                       "cls, constraint: VisibleType, params: Munch, dynamic_array_name: str = "
                       "None, *, entity_id: int, entity_name: str",
                       "Tuple[Optional[Union[bool, List[bool]]], Optional[dict]]",
                       "Visibility constraint handler; returns (visible, exception), the "
                       "exception None or a dict with 'origin' 'visible' and 'message'.",
                       field_handle_visible),
          class_method("_get_visibility",
                       "cls, visible: VisibleType, params: Munch, "
                       "dynamic_array_name: Optional[str], *, entity_id: int, entity_name: str",
                       "Union[bool, List[bool]]",
                       "Determines the visibility of a field inside or outside a dynamic array: "
                       "one bool, or a list of bools, one per row.",
                       field_get_visibility),
          static_method("_get_valid_visible_evaluation",
                        "operand: VisibleType, params: Munch, *, entity_id: int, entity_name: str",
                        "Union[bool, List[bool]]",
                        "Obtains a valid visibility from a constraint and the parameters; "
                        "exceptions of a wrongly used constraint are caught here.",
                        field_valid_visible),
          class_method("_get_min_max",
                       "cls, constraint: Optional[MinMaxType], params: Munch, "
                       "dynamic_array_name: str = None, *, entity_id: int, entity_name: str",
                       "Optional[Union[float, list]]",
                       "Determines the minimum or maximum of a constraint: a number, or a list "
                       "of numbers, one per row of a dynamic array.",
                       field_get_min_max),
          static_method("_get_valid_min_max_evaluation",
                        "operand: Union[Lookup, FunctionLookup, RowLookup, Callable], "
                        "params: Munch, *, entity_id: int, entity_name: str",
                        "Optional[float]",
                        "Obtains a valid boundary from a min/max constraint and the parameters; "
                        "exceptions of a wrongly used constraint are caught here.",
                        field_valid_min_max),
          method("_validate",
                 "self, name: str, params: Union[dict, Munch], valid_params: dict, "
                 "dynamic_array_name: str = None",
                 "Union[dict, list]",
                 "Adds the value of this field to the valid parameters when it is valid, and "
                 "raises an error saying what is wrong when it is not.",
                 field_validate),
          abstract("_specific_validation", validate_params, "None",
                   "Validation of one concrete field class; returns nothing when the value is "
                   "valid and raises an error saying what is wrong when it is not.",
                   empty_body),
          abstract("_generate_entity_type", "self, name: str", "dict",
                   "Returns the field's specification needed to set up the entity type.",
                   empty_body),
          abstract("_generate", field_generate, "Dict[str, Union[dict, list]]",
                   "Generates the field.", empty_body),
          method("_default_generate", field_generate, "dict", "The default generation of a field.",
                 field_default_generate)}},
    {.name = "ColorField",
     .bases = {"Field"},
     .members = {attribute("_type", "'color'"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, *, default: Color = None, "
                        "flex: int = None, visible: VisibleType = True, description: str = None",
                        nullptr, field_params_doc, typed_field_init),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, color_entry),
                 method("_generate", field_generate, "dict", nullptr, field_generate_default),
                 static_method("_serialize_param", "value: Color", "Dict[str, int]", nullptr,
                               color_serialize),
                 static_method("_deserialize_param", "value: Any, api: _API = None",
                               "Optional[Color]", nullptr, color_deserialize)}},
    {.name = "DateField",
     .bases = {"Field"},
     .members = {attribute("_type", "'date'"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, *, default: datetime.date = None, "
                        "flex: int = None, visible: VisibleType = True, description: str = None",
                        nullptr, field_params_doc, typed_field_init),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, date_entry),
                 method("_generate", field_generate, "dict", nullptr, field_generate_default),
                 static_method("_serialize_param", "value: datetime.date", "str", nullptr,
                               date_serialize),
                 static_method("_deserialize_param", "value: Any, api: _API = None",
                               "Optional[datetime.date]", nullptr, date_deserialize)}},
    {.name = "NumberField",
     .bases = {"Field"},
     .members =
         {attribute("_type", "'number'"),
          method("__init__",
                 "self, ui_name: str, name: str = None, prefix: str = None, *, suffix: str = None, "
                 "default: float = None, step: float = None, min: MinMaxType = None, "
                 "max: MinMaxType = None, num_decimals: int = None, visible: VisibleType = True, "
                 "flex: int = None, variant: str = 'standard', description: str = None",
                 nullptr,
                 "\n    See Field for the common parameters.\n"
                 "    :param step: stepping interval of the up and down spinner buttons.\n"
                 "    :param min: minimum value constraint.\n"
                 "    :param max: maximum value constraint.\n"
                 "    :param num_decimals: number of decimals.\n"
                 "    :param variant: look of the input: 'standard' (default) or 'slider' "
                 "(ignored inside a Table).\n    ",
                 number_init),
          method("_validate_parameters", "self", "None", nullptr, number_validate_parameters),
          method("_specific_validation", validate_optional, "None", nullptr, number_validation),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, number_entry),
          method("_generate", field_generate, "Dict[str, Union[dict, list]]", nullptr,
                 number_generate),
          method("_handle_min_max_constraint",
                 "self, params: Munch, dynamic_array_name: str = None, *, origin: str, "
                 "entity_id: int, entity_name: str, param_path: str",
                 number_triple,
                 "Min/max constraint handler; returns (constraint, exception, "
                 "constraint_violated), the exception None or a dict with 'origin' and "
                 "'message'.",
                 number_handle_min_max),
          method("_handle_min_constraint",
                 "self, params: Munch, dynamic_array_name: str = None, *, entity_id: int, "
                 "entity_name: str, param_path: str",
                 number_triple, "Min constraint handler.", number_handle_min),
          method("_handle_max_constraint",
                 "self, params: Munch, dynamic_array_name: str = None, *, entity_id: int, "
                 "entity_name: str, param_path: str",
                 number_triple, "Max constraint handler.", number_handle_max)}},
    {.name = "IntegerField",
     .bases = {"NumberField"},
     .members = {attribute("_type", "'integer'"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, prefix: str = None, *, "
                        "suffix: str = None, default: int = None, step: int = None, "
                        "min: MinMaxType = None, max: MinMaxType = None, "
                        "visible: VisibleType = True, flex: int = None, description: str = None",
                        nullptr, number_params_doc, integer_init)}},
    {.name = "TextField",
     .bases = {"Field"},
     .members = {attribute("_type", "'text'"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, prefix: str = None, *, "
                        "suffix: str = None, default: str = None, visible: VisibleType = True, "
                        "flex: int = None, description: str = None",
                        nullptr, field_params_doc, text_field_init),
                 method("_specific_validation", validate_optional, "None", nullptr,
                        text_validation),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, text_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "OutputField",
     .members =
         {attribute("_type", "'output'"),
          method("__init__",
                 "self, ui_name: str, *, "
                 "value: Union[float, str, BoolOperator, Lookup, FunctionLookup, Callable] = None, "
                 "prefix: str = None, suffix: str = None, visible: VisibleType = True, "
                 "flex: int = None, description: str = None",
                 nullptr,
                 "\n    See Field for the other parameters.\n"
                 "    :param value: value presented in the interface, hard-coded or calculated: "
                 "a Lookup of another field's name, or a callback that receives the params and "
                 "the entity id and further keyword arguments (func(params, entity_id, "
                 "**kwargs)) and returns the value to show.\n    ",
                 output_init),
          method("_validate", "self, name: str, params: Union[dict, Munch], valid_params: dict",
                 "dict",
                 "Adds the parameter of this element to the valid parameters when it is valid; "
                 "a value that is not found raises an error, since it should be present.",
                 output_validate),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, output_entry),
          method("_generate", field_generate, "Dict[str, Any]", nullptr, output_generate)}},
    {.name = "LineBreak",
     .members = {attribute("_type", "'lineBreak'"),
                 method("__init__", "self", "None",
                        "Line breaks force input fields to be placed on the next row, for a "
                        "cleaner looking editor; declare one as a class attribute between two "
                        "fields.",
                        empty_body),
                 method("_validate", "self, value: Any", "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        line_break_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr, plain_generate)}},
    {.name = "BooleanField",
     .bases = {"Field"},
     .members = {attribute("_type", "'toggle'"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, *, default: bool = None, "
                        "visible: VisibleType = True, flex: int = None, "
                        "always_available: bool = False, description: str = None",
                        nullptr,
                        "\n    See Field for the common parameters.\n"
                        "    :param always_available: True keeps the toggle usable for users "
                        "who may not change anything in the editor, for example to switch "
                        "labels in a visualisation on and off.\n    ",
                        boolean_init),
                 method("_specific_validation", validate_optional, "None", nullptr,
                        boolean_validation),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, boolean_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)},
     .second_name = "ToggleButton"},
    {.name = "_SelectField",
     .bases = {"Field", "ABC"},
     .doc = "Base-class for fields with distinct choices.",
     .members = {abstract("__init__",
                          "self, *, ui_name: str, name: Optional[str], prefix: Optional[str], "
                          "suffix: Optional[str], "
                          "options: Union[List[Union[float, str, 'OptionListElement']], Callable], "
                          "default: Optional[Union[List[Union[float, str]], float, str]], "
                          "flex: Optional[int], visible: VisibleType, multiple: bool = True, "
                          "description: str = None",
                          nullptr, nullptr, select_init),
                 abstract_property("_type", "str", "Type of select field required for frontend.",
                                   empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, select_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr, select_generate),
                 method("_specific_validation", validate_optional, "None", nullptr,
                        select_validation_body),
                 static_method(
                     "_sanitize_and_check_options",
                     "options: List[Union[float, str, 'OptionListElement']], "
                     "field_name: str = ''",
                     "List['OptionListElement']",
                     "Checks the options and strips double values: a value may occur only "
                     "once, the first occurrence stays and a warning is logged for the "
                     "others; mixing option types logs a warning.",
                     select_sanitize),
                 method("_handle_options_constraint",
                        "self, params: Munch, dynamic_array_name: str = None, *, entity_id: int, "
                        "entity_name: str, param_path: str",
                        "Tuple[list, Optional[dict], bool]",
                        "Options constraint handler; exceptions are caught and logged; returns "
                        "(options, exception, options_violated), the exception None or a dict with "
                        "'origin' 'options' and 'message'.",
                        select_handle_options)}},
    {.name = "OptionField",
     .bases = {"_SelectField"},
     .doc = "Presents a dropdown list with options for the user. For several selections use "
            "MultiSelectField; options may be OptionListElement objects to store a value that "
            "differs from the name shown.",
     .members =
         {attribute("_type", "'select'"),
          method("__init__",
                 "self, ui_name: str, options: Union[List[Union[float, str, 'OptionListElement']], "
                 "Callable], name: str = None, prefix: str = None, suffix: str = None, "
                 "default: Union[float, str] = None, visible: VisibleType = True, "
                 "flex: int = None, *, description: str = None, variant: str = 'standard', "
                 "autoselect_single_option: bool = False",
                 nullptr,
                 "\n    See Field for the common parameters.\n"
                 "    :param options: numbers, strings or OptionListElement objects, or a "
                 "function that returns them.\n"
                 "    :param default: value of the option selected at first.\n"
                 "    :param variant: 'standard' (dropdown, default), 'radio' (radio buttons "
                 "one below the other) or 'radio-inline' (side by side); the radio variants are "
                 "ignored inside a Table.\n"
                 "    :param autoselect_single_option: True selects a sole option "
                 "automatically, for static and dynamic options alike.\n\n"
                 "    Data: the value of the selected option, or None.\n    ",
                 option_field_init),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, option_field_entry)}},
    {.name = "MultiSelectField",
     .bases = {"_SelectField"},
     .doc = "Presents a dropdown list in which several options can be selected. A sole option "
            "is not selected automatically; the default is a list of option values.",
     .members = {attribute("_type", "'select'"),
                 method("__init__",
                        "self, ui_name: str, options: Union[List[Union[float, str, "
                        "'OptionListElement']], Callable], name: str = None, prefix: str = None, "
                        "suffix: str = None, default: List[Union[float, str]] = None, "
                        "visible: VisibleType = True, flex: int = None, *, "
                        "description: str = None",
                        nullptr,
                        "\n    See Field for the common parameters and OptionField for the "
                        "options.\n\n    Data: the list of the selected options' values, empty "
                        "when none is selected.\n    ",
                        multi_select_init),
                 method("_specific_validation", validate_optional, "None",
                        "The value of a multiple select field always is a list; its elements "
                        "are validated one by one as values of an option field.",
                        multi_select_validation)},
     .second_name = "MultipleSelectField"},
    {.name = "AutocompleteField",
     .bases = {"_SelectField"},
     .doc = "Like OptionField, except that the user can type to search for an option and that "
            "a sole option is not pre-selected.",
     .members = {attribute("_type", "'autocomplete'"),
                 method("__init__",
                        "self, ui_name: str, options: Union[List[Union[float, str, "
                        "'OptionListElement']], Callable], name: str = None, prefix: str = None, "
                        "suffix: str = None, default: Union[float, str] = None, "
                        "visible: VisibleType = True, flex: int = None, *, "
                        "description: str = None",
                        nullptr,
                        "\n    See Field for the common parameters and OptionField for the "
                        "options.\n\n    Data: the value of the selected option, or None.\n    ",
                        autocomplete_init)}},
};

} // namespace

// Has to run before `keep_own_objects`, which records the version tags of the module's classes
// once everything is bound. `Fast::is` and `Fast::unchanged` compare a class's current tag with
// the recorded one, and CPython gives a class a new tag after its attributes change. A member
// added to one of these classes after the recording would thus make the comparison fail and send
// its instances down the generic route. The names from outside the table, `_AttrGroup` and `ABC`,
// are bases here as well, so they belong in the module before this call.
void bind_fields(Module& m) {
    // Walks the table from top to bottom, which is what gives the order of its entries a meaning:
    // Python builds a class from base objects that exist already. Field is the second entry and
    // ColorField the third; `_SelectField` is the eleventh, followed by OptionField,
    // MultiSelectField and AutocompleteField. Moving `_SelectField` below them would have them
    // declared ahead of their base. The loop takes its length from the array, so a new class needs
    // only an entry in the right place. An exception leaving `declare` ends the loop, and nothing
    // here undoes the classes declared before it.
    for (const ClassDecl& decl : field_decls)
        declare(m, decl);
}

} // namespace tarnel::parametrization
