// Declarations of the interactions, action buttons, lookups and visibility conditions.
#include "parametrization.h"

namespace tarnel::parametrization {

namespace {

// Runtime data: this becomes the Python docstring of Interaction.__init__, so an edit here changes
// what help() shows. The leading newline and the four spaces after the last one give the text the
// shape of an indented docstring. MapSelectInteraction does not share it, so a change to the
// meaning of `selection` has to be made in map_select_init_doc as well.
constexpr const char* interaction_init_doc =
    "\n    :param view: name of the controller method of the view that is interacted with.\n"
    "    :param selection: limits the interaction to the features or objects within the named\n"
    "        interaction groups, which a view result creates under its 'interaction_groups'.\n"
    "        None (default) enables interaction with all features or objects that have an\n"
    "        'identifier', ignoring interaction groups.\n    ";

// The example passes `selection` by name because the signature in action_decls has a bare `*`
// after `view`; the base Interaction takes it by position too. The bounds described here match the
// defaults in that signature: `min_select` is 1 and `max_select` is None. Text and signature are
// separate strings, so a changed default must be edited in both.
constexpr const char* map_select_init_doc =
    "Interaction for the selection of features in a map view.\n\n"
    "    Example: ActionButton('Run', 'run', interaction=MapSelectInteraction('my_map_view',\n"
    "    selection=['points']))\n\n"
    "    :param view: name of the controller method of the view that is interacted with.\n"
    "    :param selection: limits the interaction to the features or objects within the named\n"
    "        interaction groups; None (default) enables interaction with all of them.\n"
    "    :param min_select: minimum number of features that the user must select (at least 1).\n"
    "    :param max_select: maximum number of features that the user may select, None (default)\n"
    "        for no limit.\n    ";

// Attached once, to _ActionButton.__init__; the four concrete buttons pass no text of their own
// and take this one through doc_of, so an edit here reaches all of them. It gives no default for
// `longpoll` because the buttons differ: False for DownloadButton, True for the other three.
constexpr const char* button_init_doc =
    "\n    :param ui_name: name which is visible in the user interface.\n"
    "    :param method: name of the method, defined in the controller, that the button invokes.\n"
    "    :param longpoll: set to True when the invoked process cannot be completed within the\n"
    "        timeout limit.\n"
    "    :param visible: visibility of the button. A constraint can be used when the visibility\n"
    "        depends on other input fields.\n"
    "    :param always_available: set to True when the button has to remain available to users\n"
    "        who may not change anything in the editor, so that they can still, for example,\n"
    "        download reports.\n"
    "    :param flex: width of the button, a value between 0 and 100 (default: 33).\n"
    "    :param description: more information shown to the user through a tooltip on hover (max.\n"
    "        200 characters).\n"
    "    :param interaction: an Interaction that enables view interaction through this button.\n"
    "    ";

// The base signature gives a default to `interaction` alone, so a class that calls it must pass
// the other seven arguments after self; the defaults users see live in the concrete buttons'
// signatures. There is no bare `*` here, so the seven can go by position, and their order matches
// the order in long_button. Inserting a parameter in the middle would shift the positional
// arguments of such a call.
constexpr const char* button_params =
    "self, ui_name: str, method: str, longpoll: bool, visible: VisibleType, "
    "always_available: bool, flex: Optional[int], description: Optional[str], "
    "interaction: Interaction = None";

// Shared by ActionButton, OptimizationButton and SetParamsButton; DownloadButton spells out its
// own copy because its `longpoll` defaults to False. A new parameter therefore has to be added
// here, in that copy and in button_params. The bare `*` ends the positional arguments after
// `longpoll`: ActionButton('Run', 'run', False) fits, while a fourth positional value does not.
constexpr const char* long_button =
    "self, ui_name: str, method: str, longpoll: bool = True, *, visible: VisibleType = True, "
    "always_available: bool = False, flex: int = None, description: str = None, "
    "interaction: Interaction = None";

// The bare `*` makes `entity_id` and `entity_name` keyword-only, and neither has a default, so a
// caller must name both. That keeps the two from being swapped by position.
constexpr const char* generate_button =
    "self, name: str, params: Munch, *, entity_id: int, entity_name: str";

// Bases are given by name, and Python needs a base class to exist before a class derived from it,
// so Interaction stands before MapSelectInteraction and _ActionButton before its four buttons. A
// concrete class has to replace each abstract member or it cannot be instantiated:
// MapSelectInteraction replaces all three of Interaction's, and each button replaces
// `_button_type` with an attribute. Attribute values are Python source, hence the inner quotes in
// "'map_select'". Designated initialisers must follow the field order of ClassDecl, which is why
// `.second_name` comes after `.members`.
const ClassDecl action_decls[] = {
    {.name = "Interaction",
     .bases = {"ABC"},
     .members = {abstract("__init__", "self, view: str, selection: Sequence[str] = None", nullptr,
                          interaction_init_doc, interaction_init),
                 abstract_property("_type", "str", "Type of interaction, required for frontend.",
                                   empty_body),
                 abstract("_serialize", "self", "dict", nullptr, interaction_serialize)}},
    {.name = "MapSelectInteraction",
     .bases = {"Interaction"},
     .members = {attribute("_type", "'map_select'"),
                 method("__init__",
                        "self, view: str, *, selection: Sequence[str] = None, min_select: int = 1, "
                        "max_select: int = None",
                        nullptr, map_select_init_doc, map_select_init),
                 method("_serialize", "self", "dict", nullptr, map_select_serialize)}},
    {.name = "_ActionButton",
     .bases = {"ABC"},
     .doc = "Base class of a button that invokes a job when the user presses it; see the "
            "subclasses for example uses.",
     .members = {method("__init__", button_params, nullptr, button_init_doc, button_base_init),
                 abstract_property("_button_type", "str", "Type definition necessary for frontend",
                                   empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, button_entry),
                 method("_generate", generate_button, "dict", nullptr, button_generate)}},
    {.name = "DownloadButton",
     .bases = {"_ActionButton"},
     .doc = "Button that downloads a result to a file. Its controller method takes the params "
            "and keyword arguments and returns a DownloadResult with the file content and the "
            "file name.",
     .members = {attribute("_button_type", "'download-button'"),
                 method("__init__",
                        "self, ui_name: str, method: str, longpoll: bool = False, *, "
                        "visible: VisibleType = True, always_available: bool = False, "
                        "flex: int = None, description: str = None, "
                        "interaction: Interaction = None",
                        nullptr, nullptr, button_init),
                 doc_of("__init__", "_ActionButton.__init__.__doc__")}},
    {.name = "ActionButton",
     .bases = {"_ActionButton"},
     .doc = "Button that performs a (heavy) calculation without returning a result. Its "
            "controller method needs no return value.",
     .members = {attribute("_button_type", "'analyse-button'"),
                 method("__init__", long_button, nullptr, nullptr, button_init),
                 doc_of("__init__", "_ActionButton.__init__.__doc__")},
     .second_name = "AnalyseButton"},
    {.name = "OptimizationButton",
     .bases = {"_ActionButton"},
     .doc = "Button that performs an optimisation routine. Its controller method returns an "
            "OptimizationResult with the results.",
     .members = {attribute("_button_type", "'optimise-button'"),
                 method("__init__", long_button, nullptr, nullptr, button_init),
                 doc_of("__init__", "_ActionButton.__init__.__doc__")},
     .second_name = "OptimiseButton"},
    {.name = "SetParamsButton",
     .bases = {"_ActionButton"},
     .doc = "Button that performs an analysis and overrides current input fields. Its "
            "controller method returns a SetParamsResult with the updated parameter set.",
     .members = {attribute("_button_type", "'set-params-button'"),
                 method("__init__", long_button, nullptr, nullptr, button_init),
                 doc_of("__init__", "_ActionButton.__init__.__doc__")}},
};

// Shared by And and Or, whose constructors take any number of operands, so the wording has to suit
// both.
constexpr const char* operands_doc = "\n    :param operands: operands to be evaluated.\n    ";
// Used by Not in lookup_decls and by IsTrue, IsFalse and IsNotNone in condition_decls, so it says
// nothing about what the operand is compared with.
constexpr const char* operand_doc = "\n    :param operand: operand to be evaluated.\n    ";
// The constructor signature of IsTrue, IsFalse and IsNotNone. Not has a signature of its own,
// because its operand is annotated as a bool where these accept Any.
constexpr const char* one_operand = "self, operand: Union[Lookup, BoolOperator, Any]";

// Some bodies serve two classes, so a change to one reaches both: lookup_init and lookup_evaluate
// back Lookup and RowLookup, and and_init backs And and Or, which differ only in how they
// evaluate. RowLookup names its argument `row_params`, but the same body receives it. RowLookup
// and FunctionLookup do not derive from Lookup, so an isinstance() test for Lookup does not accept
// them. BoolOperator has to precede the operators that name it as their base.
const ClassDecl lookup_decls[] = {
    {.name = "Lookup",
     .doc = "Looks up the value of an input field. It can set the visibility of a field (the "
            "looked-up field then holds a boolean, for example a BooleanField) or a minimum or "
            "maximum boundary of a NumberField, for example NumberField('x', "
            "visible=Lookup('field_1')) or NumberField('x', min=Lookup('field_1')).",
     .members = {method("__init__", "self, target: str", nullptr,
                        "\n    :param target: name of the input field.\n    ", lookup_init),
                 method("__repr__", "self", "str", nullptr, lookup_repr),
                 method("_evaluate", "self, params: Munch", "Any", nullptr, lookup_evaluate)}},
    {.name = "FunctionLookup",
     .doc = "Lookup constraint whose value is any function of several input fields, for example "
            "with f(a, b=2): NumberField('x', min=FunctionLookup(f, Lookup('f1'), Lookup('f2'))), "
            "NumberField('x', min=FunctionLookup(f, Lookup('f1'))) using the default of b, or "
            "NumberField('x', min=FunctionLookup(f, 1, Lookup('f2'))).",
     .members = {method("__init__", "self, func: Callable, *func_args: Any, **kwargs: Any", nullptr,
                        "\n    :param func: Python function or lambda expression, whose arguments "
                        "may have default values.\n"
                        "    :param func_args: arguments that are given to the function; "
                        "arguments of type Lookup or BoolOperator are evaluated first (a Lookup "
                        "refers to the value of a field in the editor).\n    ",
                        function_lookup_init),
                 method("__repr__", "self", "str", nullptr, function_lookup_repr),
                 method("_evaluate", "self, params: Munch", "Any", nullptr,
                        function_lookup_evaluate)}},
    {.name = "RowLookup",
     .doc = "Looks up the value of an input field within the same row of a dynamic array. It "
            "can set the visibility of a field and a minimum or maximum boundary of a "
            "NumberField, for example the second of two number fields in a DynamicArray with "
            "min=RowLookup('field_1'). For more complex constructions a callback function is "
            "advised.",
     .members = {method("__init__", "self, target: str", nullptr,
                        "\n    :param target: name of the input field within the dynamic array.\n"
                        "    ",
                        lookup_init),
                 method("__repr__", "self", "str", nullptr, row_lookup_repr),
                 method("_evaluate", "self, row_params: Munch", "Any", nullptr, lookup_evaluate)}},
    {.name = "BoolOperator",
     .bases = {"ABC"},
     .doc = "Warning: do not use this class directly in an application. It is the base class of "
            "the operators that can be used for field visibility and minimum or maximum; see "
            "its subclasses for examples.",
     .members = {abstract("_evaluate", "self, params: Munch", "bool", "Evaluate the operator.")}},
    {.name = "And",
     .bases = {"BoolOperator"},
     .doc = "Evaluates whether all operands are True, for example a NumberField with "
            "visible=And(IsEqual(Lookup('field_1'), 5), Lookup('field_2')), field_2 being a "
            "BooleanField.",
     .members = {method("__init__", "self, *operands: Union[Lookup, BoolOperator, bool]", nullptr,
                        operands_doc, and_init),
                 method("_evaluate", "self, params: Munch", "bool", nullptr, and_evaluate)}},
    {.name = "Or",
     .bases = {"BoolOperator"},
     .doc = "Evaluates whether at least one operand is True, for example a NumberField with "
            "visible=Or(IsEqual(Lookup('field_1'), 5), Lookup('field_2')), field_2 being a "
            "BooleanField.",
     .members = {method("__init__", "self, *operands: Union[Lookup, BoolOperator, bool]", nullptr,
                        operands_doc, and_init),
                 method("_evaluate", "self, params: Munch", "bool", nullptr, or_evaluate)}},
    {.name = "Not",
     .bases = {"BoolOperator"},
     .doc = "Evaluates whether an operand is False, for example Not(IsEqual(Lookup('field_1'), "
            "5)), which is the same as IsNotEqual(Lookup('field_1'), 5).",
     .members = {method("__init__", "self, operand: Union[Lookup, BoolOperator, bool]", nullptr,
                        operand_doc, not_init),
                 method("_evaluate", "self, params: Munch", "bool", nullptr, not_evaluate)}},
    {.name = "IsEqual",
     .bases = {"BoolOperator"},
     .doc = "Evaluates whether two operands are equal, for example a field with "
            "visible=IsEqual(Lookup('field_1'), 5).",
     .members = {method("__init__",
                        "self, operand1: Union[Lookup, BoolOperator, Any], "
                        "operand2: Union[Lookup, BoolOperator, Any]",
                        nullptr,
                        "\n    :param operand1: first operand to be evaluated.\n"
                        "    :param operand2: second operand to be evaluated.\n    ",
                        is_equal_init),
                 method("_evaluate", "self, params: Munch", "bool", nullptr, is_equal_evaluate)}},
};

// These classes reuse evaluation by inheritance. IsNotEqual keeps the two-operand constructor of
// IsEqual and replaces only `_evaluate`; IsTrue and IsFalse do the reverse, so
// IsTrue(Lookup('field_1')) is built by is_true_init and evaluated by is_equal_evaluate. IsNotNone
// gets its evaluation from IsNotEqual, which must therefore come earlier in the table. A change to
// is_equal_evaluate thus also changes IsTrue and IsFalse. DynamicArrayConstraint has no base here,
// so it is not a BoolOperator, and its result may be a list as well as a single value.
const ClassDecl condition_decls[] = {
    {.name = "IsNotEqual",
     .bases = {"IsEqual"},
     .doc = "Evaluates whether two operands are not equal, for example a field with "
            "visible=IsNotEqual(Lookup('field_1'), 5).",
     .members = {method("_evaluate", "self, params: Munch", "bool", nullptr,
                        is_not_equal_evaluate)}},
    {.name = "IsTrue",
     .bases = {"IsEqual"},
     .doc = "Evaluates whether an operand is True, for example a field with "
            "visible=IsTrue(Lookup('field_1')).",
     .members = {method("__init__", one_operand, nullptr, operand_doc, is_true_init)}},
    {.name = "IsFalse",
     .bases = {"IsEqual"},
     .doc = "Evaluates whether an operand is False, for example a field with "
            "visible=IsFalse(Lookup('field_1')).",
     .members = {method("__init__", one_operand, nullptr, operand_doc, is_false_init)}},
    {.name = "IsNotNone",
     .bases = {"IsNotEqual"},
     .doc = "Evaluates whether an operand is not None, for example a field with "
            "visible=IsNotNone(Lookup('field_1')).",
     .members = {method("__init__", one_operand, nullptr, operand_doc, is_not_none_init)}},
    {.name = "DynamicArrayConstraint",
     .doc = "Makes other constraints usable within a row of a dynamic array. It can only be "
            "used for the visibility of the components of a DynamicArray, for example a "
            "NumberField of the array 'array' with visible=DynamicArrayConstraint('array', "
            "IsTrue(Lookup('$row.param_x'))), next to the BooleanField param_x.",
     .members = {method("__init__",
                        "self, dynamic_array_name: str, "
                        "operand: Union[Lookup, BoolOperator, FunctionLookup]",
                        nullptr,
                        "\n    :param dynamic_array_name: name of the dynamic array to which the "
                        "constraint applies.\n"
                        "    :param operand: the constraint; every target field is written as "
                        "'$row.' followed by the field's name, so that it addresses the field "
                        "in the current row.\n    ",
                        array_constraint_init),
                 method("__repr__", "self", "str", nullptr, array_constraint_repr),
                 method("_evaluate", "self, params: Munch",
                        "Union[List[bool], List[int], List[float], bool, int, float]", nullptr,
                        array_constraint_evaluate)}},
};

} // namespace

// The bases named in action_decls are ABC or classes of that same table, so no base class has to
// come from bind_conditions first.
void bind_actions(Module& m) {
    // Table order is declaration order: Interaction goes first because the second entry derives
    // from it. The entries have static storage, so references to them stay valid after this
    // function returns.
    for (const ClassDecl& decl : action_decls)
        declare(m, decl);
}

// The three steps are ordered: the second table derives from classes of the first, and the helper
// function is declared between them.
void bind_conditions(Module& m) {
    // IsEqual, the last entry of this table, is the base of the first three entries of
    // condition_decls, so this loop cannot be moved below the other.
    for (const ClassDecl& decl : lookup_decls)
        declare(m, decl);
    // Declared after Lookup and BoolOperator, the two classes its signature names. BoolOperator is
    // written there as a string, Python's form for a forward reference, while Lookup is a plain
    // name. Merging the two tables into one would lose this place between IsEqual and IsNotEqual.
    declare_function(m, "_check_string_in_params",
                     "params: Munch, *operands: Union[Lookup, 'BoolOperator', Any]", "None",
                     nullptr, check_string_body);
    // Bases come from both loops: IsNotEqual, IsTrue and IsFalse need IsEqual from the first,
    // while IsNotNone, the fourth entry here, needs IsNotEqual, declared three steps earlier in
    // this one.
    for (const ClassDecl& decl : condition_decls)
        declare(m, decl);
}

} // namespace tarnel::parametrization
