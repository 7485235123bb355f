// Shared declarations of the tarnel.parametrization module: the form vocabulary.
#pragma once

#include "binding/binding.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tarnel::parametrization {

namespace nb = nanobind;
using namespace tarnel::binding;

// Interned names: the module-level ones first (looked up in the module namespace when a
// function runs), then the attributes, methods, keywords and keys of the form classes.
namespace names {
inline Name Group{"_Group"}, Field{"Field"}, OutputField{"OutputField"},
    DynamicArray{"DynamicArray"}, HiddenField{"HiddenField"}, Page{"Page"}, Tab{"Tab"},
    Section{"Section"}, blacklist{"_PARAMS_BLACKLIST"}, param_not_found{"_ParamNotFoundError"},
    add_key{"_add_key_recursive"}, signature{"signature"}, attr_group{"_AttrGroup"},
    ordered_dict{"OrderedDict"}, get_key{"_get_key_recursive"}, warnings{"warnings"},
    logger{"logger"}, user_error{"UserError"}, Lookup{"Lookup"}, FunctionLookup{"FunctionLookup"},
    RowLookup{"RowLookup"}, BoolOperator{"BoolOperator"},
    DynamicArrayConstraint{"DynamicArrayConstraint"}, getfullargspec{"getfullargspec"},
    check_string{"_check_string_in_params"}, Text{"Text"}, Image{"Image"},
    ChildEntityManager{"ChildEntityManager"};
inline Name set_key{"_set_key_recursive"}, munchify{"munchify"};
inline Name view{"_view"}, selection{"_selection"}, min_select{"_min_select"},
    max_select{"_max_select"}, ui_name{"_ui_name"}, method{"_method"}, longpoll{"_longpoll"},
    visible{"_visible"}, always_available{"_always_available"}, flex{"_flex"},
    _description{"_description"}, interaction{"_interaction"}, button_type{"_button_type"},
    entity_type_name{"_entity_type_name"}, _serialize{"_serialize"}, Interaction{"Interaction"},
    ActionButton{"_ActionButton"};
inline Name kw_ui_name{"ui_name"}, kw_visible{"visible"};
inline Name k_view{"view"}, k_include{"include"}, k_min_select{"min_select"},
    k_max_select{"max_select"}, k_method{"method"}, k_longpoll{"longpoll"},
    k_always{"alwaysAvailable"}, k_flex{"flex"}, k_interaction{"interaction"},
    k_entity_type_name{"entity_type_name"};
inline Name target{"_target"}, nargs{"_nargs"}, ndefaults{"_ndefaults"}, func{"_func"},
    func_args{"_func_args"}, array_name{"_dynamic_array_name"}, operand{"_operand"},
    operands{"_operands"}, operand1{"_operand1"}, operand2{"_operand2"}, evaluate{"_evaluate"},
    args{"args"}, defaults{"defaults"}, warn{"warn"}, np{"np"}, allclose{"allclose"}, row{"$row"};
inline Name _name{"_name"}, prefix{"_prefix"}, suffix{"_suffix"}, default_{"_default"}, key{"_key"},
    handle_visible{"_handle_visible_constraint"}, get_visibility{"_get_visibility"},
    valid_visible{"_get_valid_visible_evaluation"}, valid_min_max{"_get_valid_min_max_evaluation"},
    exception{"exception"}, replace{"replace"};
inline Name kw_params{"params"}, kw_exc_info{"exc_info"};
inline Name origin{"origin"}, message{"message"}, label{"label"}, entity{"entity"}, empty{""},
    dot{"."};
inline Name _value{"_value"}, path{"_path"}, align{"_align"}, caption{"_caption"},
    max_width{"_max_width"};
inline Name k_disabled{"disabled"}, k_prefix{"prefix"}, k_suffix{"suffix"}, k_options{"options"},
    k_value{"value"}, k_path{"path"}, k_align{"align"}, k_caption{"caption"},
    k_max_width{"max_width"}, line_break{"lineBreak"};
inline Name min{"_min"}, max{"_max"}, copylast{"_copylast"}, row_label{"_row_label"},
    get_min_max{"_get_min_max"}, handle_min{"_handle_min_constraint"},
    handle_max{"_handle_max_constraint"}, handle_min_max{"_handle_min_max_constraint"},
    update{"update"};
inline Name kw_param_path{"param_path"}, kw_dynamic_array_name{"dynamic_array_name"};
inline Name k_row_label{"row_label"}, k_dynamic{"dynamic"}, k_array_items{"arrayItems"},
    k_default{"default"}, k_copylast{"copylast"}, k_min{"min"}, k_max{"max"};
inline Name EntityField{"_EntityField"}, EntitySelectField{"_EntitySelectField"},
    entity_type_names{"_entity_type_names"}, common_ancestor{"_common_ancestor_type"}, id{"id"},
    get_entity{"get_entity"}, API{"API"}, _serialize_param{"_serialize_param"},
    deserialize{"_deserialize_param"};
inline Name kw_name{"name"}, kw_entity_type_names{"entity_type_names"};
inline Name k_allowed{"allowed_types"}, k_common_ancestor{"common_ancestor_type"},
    k_allow_all{"allow_all_types"};
inline Name NumberField{"NumberField"}, IntegerField{"IntegerField"}, TextField{"TextField"},
    BooleanField{"BooleanField"}, DateField{"DateField"}, ColorField{"ColorField"},
    SelectField{"_SelectField"}, OptionField{"OptionField"}, OptionListElement{"OptionListElement"},
    numbers{"numbers"}, Number{"Number"}, _type{"_type"}, dunder_class{"__class__"},
    entity_id{"entity_id"}, entity_name{"entity_name"};
inline Name file_types{"_file_types"}, max_size{"_max_size"}, source_id{"_source_id"},
    FileResource{"FileResource"}, file_field{"FileField"};
inline Name k_extensions{"allowed_file_extensions"}, k_max_size{"max_size_bytes"};
inline Name geo_field{"_GeoField"}, geo_multi_field{"_GeoMultiField"}, point_field{"GeoPointField"},
    polyline_field{"GeoPolylineField"}, polygon_field{"GeoPolygonField"}, GeoPoint{"GeoPoint"},
    GeoPolyline{"GeoPolyline"}, GeoPolygon{"GeoPolygon"}, points{"_points"}, lat{"lat"}, lon{"lon"};
inline Name step{"_step"}, num_decimals{"_num_decimals"}, variant{"_variant"},
    validate_parameters{"_validate_parameters"}, atol{"ISCLOSE_ATOL"};
inline Name kw_step{"step"}, kw_num_decimals{"num_decimals"}, kw_variant{"variant"};
inline Name attrs{"_attrs"}, fields{"__fields__"}, _title{"_title"}, _views{"_views"},
    _previous_label{"_previous_label"}, _next_label{"_next_label"}, on_next{"_on_next"},
    width{"_width"}, generate_entity_type{"_generate_entity_type"}, generate{"_generate"},
    validate{"_validate"}, specific_validation{"_specific_validation"},
    validate_field_name{"_validate_field_name"}, dunder_name{"__name__"}, dunder_init{"__init__"},
    get{"get"}, split{"split"};
inline Name kw_views{"views"}, kw_description{"description"};
inline Name content{"content"}, parametrization{"parametrization"},
    callback_exceptions{"callback_exceptions"}, constraint_violations{"constraint_violations"},
    title{"title"}, type{"type"}, parametrization_path{"parametrization_path"},
    previous_label{"previous_label"}, next_label{"next_label"}, has_on_next{"has_on_next"},
    url{"url"}, is_processed{"_is_processed"};
inline Name _label{"_label"}, multiple{"_multiple"}, options{"_options"},
    dynamic_options{"_dynamic_options"}, autoselect{"_autoselect_single_option"},
    is_visible{"_is_visible"}, sanitize{"_sanitize_and_check_options"},
    handle_options{"_handle_options_constraint"};
inline Name kw_multiple{"multiple"};
inline Name k_autoselect{"autoselect_single_option"};
inline Name Color{"Color"}, Entity{"Entity"}, ndarray{"ndarray"}, floating{"floating"},
    integer{"integer"}, bool_{"bool_"}, datetime{"datetime"}, date{"date"}, tolist{"tolist"},
    isnan{"isnan"}, any{"any"}, isoformat{"isoformat"}, items{"items"}, keys{"keys"},
    extend{"extend"}, make{"_make"}, copy{"copy"}, deepcopy{"deepcopy"}, munch{"Munch"},
    mapping{"_FIELD_TYPE_MAPPING"}, Table{"Table"}, mapping_class{"Mapping"};
inline Name EntityOptionField{"_EntityOptionField"};
inline Name k_sub_types{"sub_types"};
inline Name default_generate{"_default_generate"}, strptime{"strptime"},
    date_format{"_DATE_FORMAT"}, r{"r"}, g{"g"}, b{"b"};
inline Name supported{"_SUPPORTED_FIELDS"}, validate_column{"_validate_column"};
inline Name k_column_fields{"column_fields"};
inline Name IsEqual{"IsEqual"}, kwargs_marker{"**kwargs"}, abc{"abc"},
    get_cache_token{"get_cache_token"}, dunder_instancecheck{"__instancecheck__"},
    startswith{"startswith"}, underscore{"_"}, dunder_getattr{"__getattr__"},
    dunder_getattribute{"__getattribute__"};
} // namespace names

// The module's own objects that fast paths rely on, and its private caches.
enum class Kept : int {
    AddKey,
    Components,
    MissClass,
    // The fast paths of fast.h, from here on.
    GetKey,
    ParamNotFound,
    Numbers,
    Field,
    NumberField,
    IntegerField,
    TextField,
    BooleanField,
    DateField,
    ColorField,
    SelectField,
    OptionField,
    OutputField,
    OptionListElement,
    Lookup,
    FunctionLookup,
    RowLookup,
    DynamicArrayConstraint,
    BoolOperator,
    Group,
    Page,
    Tab,
    Section,
    DynamicArray,
    HiddenField,
    CallbackKeywords, // ("params", "entity_id", "entity_name")
    Number,           // numbers.Number as the module loaded it
    InstanceCheck,    // ABCMeta.__instancecheck__ as the module loaded it
    SetKey,
    Munchify,
    MunchClass,
    Mapping,
    FieldTypes,
    Converters,
    CacheToken, // abc.get_cache_token as the module loaded it
    // Templates of the definition entries (fast.h, shaped), made at first use.
    NumberEntry,
    NumberEntryStep,        // ... with "step"
    NumberEntryVariant,     // ... with "variant"
    NumberEntryStepVariant, // ... with both
    NumberLimits,           // {"min", "max"}
    NumberMin,              // {"min"}
    NumberMax,              // {"max"}
    ColorValue,             // {"r", "g", "b"}
    GroupEntry,             // the definition of a tab or a section
    TextEntry,
    BooleanEntry,
    DateEntry,
    ColorEntry,
    OptionEntry,
    OutputEntry,
    EvaluatedShape, // {"parametrization", "callback_exceptions", "constraint_violations"}
    MissAttributes, // {"_key": None}, the template of a quick miss's attribute dict
};

// One entry of a class body, in order. Signatures are written as a class statement writes
// them (annotations and defaults are expressions evaluated while the module body runs), so
// the tables stay literal text.
struct Member {
    enum class Kind : uint8_t {
        Method,
        Abstract,         // wrapped by abstractmethod
        Static,           // wrapped by staticmethod
        ClassMethod,      // wrapped by classmethod
        Property,         // a read-only property
        AbstractProperty, // abstractmethod, then property
        Attribute,        // a class attribute: the value of the expression `params`
        DocOf,            // sets __doc__ of the member `name` to the expression `params`
    };
    Kind kind;
    const char* name;
    const char* params = ""; // the parameter list, self included
    const char* ret = nullptr;
    const char* doc = nullptr;
    Impl impl = nullptr; // null: the body is still to come (NotImplementedError)
};

struct ClassDecl {
    const char* name;
    std::initializer_list<const char*> bases = {}; // module names
    const char* doc = nullptr;
    std::initializer_list<Member> members = {};
    const char* metaclass = nullptr;   // a module name; default: derived from the bases
    const char* second_name = nullptr; // bound to the same class directly after it
};

constexpr Member method(const char* name, const char* params, const char* ret = nullptr,
                        const char* doc = nullptr, Impl impl = nullptr) {
    return {Member::Kind::Method, name, params, ret, doc, impl};
}
constexpr Member abstract(const char* name, const char* params, const char* ret = nullptr,
                          const char* doc = nullptr, Impl impl = nullptr) {
    return {Member::Kind::Abstract, name, params, ret, doc, impl};
}
constexpr Member static_method(const char* name, const char* params, const char* ret = nullptr,
                               const char* doc = nullptr, Impl impl = nullptr) {
    return {Member::Kind::Static, name, params, ret, doc, impl};
}
constexpr Member class_method(const char* name, const char* params, const char* ret = nullptr,
                              const char* doc = nullptr, Impl impl = nullptr) {
    return {Member::Kind::ClassMethod, name, params, ret, doc, impl};
}
constexpr Member abstract_property(const char* name, const char* ret, const char* doc = nullptr,
                                   Impl impl = nullptr) {
    return {Member::Kind::AbstractProperty, name, "self", ret, doc, impl};
}
constexpr Member property(const char* name, const char* ret, const char* doc = nullptr,
                          Impl impl = nullptr) {
    return {Member::Kind::Property, name, "self", ret, doc, impl};
}
constexpr Member attribute(const char* name, const char* expr) {
    return {Member::Kind::Attribute, name, expr};
}
constexpr Member doc_of(const char* name, const char* expr) {
    return {Member::Kind::DocOf, name, expr};
}

// Makes the class of `decl` by calling its metaclass, binds it (and its second name) and
// returns it.
nb::object declare(Module& m, const ClassDecl& decl);
// A module-level function from a signature text.
nb::object declare_function(Module& m, const char* name, const char* params, const char* ret,
                            const char* doc, Impl impl);

// The class families, each binding its classes in order.
void bind_actions(Module& m);
void bind_conditions(Module& m);
void bind_fields(Module& m);
void bind_composites(Module& m);
void bind_forms(Module& m);
void bind_functions(Module& m);

// Bodies of the attribute store and of the dotted keys.
extern const ClassDecl attr_group_decl;
// Gives a class of the module that reads through the attribute store its fast read slot.
void read_through_store(nb::handle cls);
// The (key, element) pairs of a store whose key does not start with "_", in store order.
std::vector<std::pair<nb::object, nb::object>> public_entries(nb::handle self);
nb::object get_key_body(Call& c);
// _get_key_recursive(params, key) through its module name; the module's own function runs
// without a call.
nb::object read_key(Call& c, nb::handle params, nb::handle key);
nb::object set_key_body(Call& c);
nb::object add_key_body(Call& c);
// The value at a dotted key, or an invalid object where _get_key_recursive raises
// _ParamNotFoundError; and _set_key_recursive. Both take a key already checked to be a str.
nb::object find_key(Call& c, nb::handle params, nb::handle key);
void put_key(Call& c, nb::handle params, nb::handle key, nb::handle value);
// The same with the key's components given, as split_key gives them (uncached: for walks over
// many keys that are each used once or twice).
nb::object split_key(nb::handle key);
nb::object find_key(nb::handle params, nb::handle key, nb::handle parts);
void put_key(nb::handle params, nb::handle key, nb::handle parts, nb::handle value);

// Bodies of the parameter-set converters; keep_munch keeps munch's objects that their fast
// paths rely on.
nb::object serialize_params_body(Call& c);
nb::object deserialize_params_body(Call& c);
nb::object deserialize_summary_body(Call& c);
void keep_munch(Module& m);

// Bodies of the field base and its constraint evaluation.
nb::object field_init(Call& c);
nb::object field_handle_visible(Call& c);
nb::object field_get_visibility(Call& c);
nb::object field_valid_visible(Call& c);
nb::object field_get_min_max(Call& c);
nb::object field_valid_min_max(Call& c);
nb::object field_validate(Call& c);
// While Field._validate hands a row cell of a dynamic array to a `_specific_validation` that is
// not one of the module's own bodies (an override, a method wrapped on its class), the row, so
// that the select bodies the call reaches validate it as a row cell all the same; nested scopes
// restore the outer row.
class RowCellScope {
  public:
    explicit RowCellScope(nb::handle row);
    ~RowCellScope();
    RowCellScope(const RowCellScope&) = delete;
    RowCellScope& operator=(const RowCellScope&) = delete;
    // `params` is the row of the innermost scope.
    static bool holds(nb::handle params);

  private:
    PyObject* outer_;
};
nb::object field_default_generate(Call& c);
nb::object empty_body(Call& c);
// warnings.warn(message), through the module's `warnings`; the message may hold surrogates
// (to_text).
void warn_user(Call& c, const std::string& message);
// Whether obj.<name> is the module's own `impl` bound as a method, not an override.
bool runs_own(nb::handle obj, Name& name, Impl impl);
// The ValueError of a text longer than its limit: lead + label + "' exceeds ...".
void check_limit(const char* lead, const std::string& label, nb::handle text, Py_ssize_t limit);
// The TypeError of a callback whose signature text lacks "**kwargs".
void check_signature(Call& c, nb::handle callback, nb::handle ui_name);
// The report {"origin", "message"} of a failed callback, with its error line in the log.
nb::object failure_report(Call& c, nb::handle origin, nb::python_error& e);
// The leading keys of a field entry (name, description, path, type, label) and its trailing
// placeholders (visible, callback_exceptions) that the evaluation fills in.
nb::dict entry_head(nb::handle self, nb::handle name);
void entry_tail(nb::dict& entry);
// (visibility, report) from Field._handle_visible_constraint; without an array name (an
// invalid handle) the operand is evaluated once for the whole form.
std::pair<nb::object, nb::object> handled_visibility(Call& c, nb::handle visible, nb::handle params,
                                                     nb::handle array_name, nb::handle entity_id,
                                                     nb::handle entity_name);
// One {"label", "parametrization_path", "message"} summary per callback report, appended to `out`.
void add_report_summaries(nb::list& out, nb::handle label, nb::handle path, nb::handle reports);
// {"label", "parametrization_path"}: the summary of a violated limit.
nb::dict violation_summary(nb::handle label, nb::handle path);
// A field's evaluation: {"parametrization": entry, "callback_exceptions": summaries,
// "constraint_violations": violations}.
nb::object evaluation_result(nb::handle entry, nb::handle summaries, nb::handle violations);
// The same, copied from the module's model of the result.
nb::object evaluation_result(Call& c, nb::handle entry, nb::handle summaries,
                             nb::handle violations);
// ValueError lead + format(value) + middle + format(type(value)) + tail.
[[noreturn]] void refuse(const char* lead, nb::handle value, const char* middle,
                         const char* tail = "");
// The entry's "name": the field's own non-empty `name`, else the path.
nb::object own_name_or(nb::handle self, nb::handle name);
// The entry's "default": None, or `_default` through the instance's _serialize_param.
nb::object serialized_default(nb::handle self);

// Bodies of the output field, the display elements, the line break and the hidden field.
nb::object output_init(Call& c);
nb::object output_entry(Call& c);
nb::object output_generate(Call& c);
nb::object output_validate(Call& c);
nb::object text_init(Call& c);
nb::object text_display_entry(Call& c);
nb::object image_init(Call& c);
nb::object image_entry(Call& c);
nb::object line_break_entry(Call& c);
nb::object plain_generate(Call& c);
nb::object hidden_init(Call& c);
nb::object hidden_entry(Call& c);
nb::object hidden_validate(Call& c);

// Bodies of the select fields and their options.
nb::object option_element_init(Call& c);
nb::object option_element_label(Call& c);
nb::object option_element_value(Call& c);
nb::object option_element_is_visible(Call& c);
nb::object option_element_serialize(Call& c);
nb::object select_init(Call& c);
nb::object option_field_init(Call& c);
nb::object multi_select_init(Call& c);
nb::object autocomplete_init(Call& c);
nb::object select_sanitize(Call& c);
nb::object select_handle_options(Call& c);
nb::object select_entry(Call& c);
nb::object option_field_entry(Call& c);
nb::object select_generate(Call& c);
nb::object select_validation_body(Call& c);
nb::object multi_select_validation(Call& c);
// Validates a row value of a dynamic array when the field's validation is the module's own
// select validation; false when it is not.
bool validate_select_row(Call& c, nb::handle self, nb::handle value, nb::handle row);

// Whether `obj` is a str equal to the ASCII `text`.
bool text_equals(nb::handle obj, const char* text);
// The (limit, report, broken) tuple of a limit handler.
nb::object triple(nb::handle a, nb::handle b, bool flag);

// Bodies of the number fields.
// The value test of a number field (its _specific_validation).
void check_number_value(Call& c, nb::handle self, nb::handle value, nb::handle params);
nb::object number_init(Call& c);
nb::object integer_init(Call& c);
nb::object number_validate_parameters(Call& c);
nb::object number_entry(Call& c);
nb::object number_generate(Call& c);
nb::object number_handle_min_max(Call& c);
nb::object number_handle_min(Call& c);
nb::object number_handle_max(Call& c);
nb::object number_validation(Call& c);

// Bodies of the text, boolean, date and colour fields.
nb::object text_field_init(Call& c);
nb::object text_area_init(Call& c);
nb::object boolean_init(Call& c);
nb::object typed_field_init(Call& c);
nb::object field_generate_default(Call& c);
nb::object text_entry(Call& c);
nb::object text_area_entry(Call& c);
nb::object boolean_entry(Call& c);
nb::object date_entry(Call& c);
nb::object color_entry(Call& c);
nb::object text_validation(Call& c);
nb::object text_area_validation(Call& c);
nb::object boolean_validation(Call& c);
nb::object date_serialize(Call& c);
nb::object date_deserialize(Call& c);
nb::object color_serialize(Call& c);
nb::object color_deserialize(Call& c);

// Bodies of the dynamic array and the table.
nb::object array_init(Call& c);
nb::object array_entry(Call& c);
nb::object array_generate(Call& c);
nb::object array_validate(Call& c);
nb::object array_handle_min_max(Call& c);
nb::object array_handle_min(Call& c);
nb::object array_handle_max(Call& c);
nb::object table_init(Call& c);
nb::object table_validate_column(Call& c);
nb::object table_entry(Call& c);
nb::object table_generate(Call& c);

// Bodies of the interactions, the buttons and the child entity manager.
nb::object interaction_init(Call& c);
nb::object interaction_serialize(Call& c);
nb::object map_select_init(Call& c);
nb::object map_select_serialize(Call& c);
nb::object button_base_init(Call& c);
nb::object button_init(Call& c);
nb::object button_entry(Call& c);
nb::object button_generate(Call& c);
nb::object child_manager_init(Call& c);
nb::object child_manager_entry(Call& c);

// Bodies of the geographic fields.
nb::object geo_base_init(Call& c);
nb::object geo_multi_base_init(Call& c);
nb::object geo_single_init(Call& c);
nb::object geo_multi_init(Call& c);
nb::object geo_entry(Call& c);
nb::object geo_point_serialize(Call& c);
nb::object geo_point_deserialize(Call& c);
nb::object geo_polyline_serialize(Call& c);
nb::object geo_polyline_deserialize(Call& c);
nb::object geo_polygon_serialize(Call& c);
nb::object geo_polygon_deserialize(Call& c);
nb::object geo_multi_point_serialize(Call& c);
nb::object geo_multi_point_deserialize(Call& c);
nb::object geo_multi_polyline_serialize(Call& c);
nb::object geo_multi_polyline_deserialize(Call& c);
nb::object geo_multi_polygon_serialize(Call& c);
nb::object geo_multi_polygon_deserialize(Call& c);

// Bodies of the file and entity fields, and what they share.
// iter(value), or `raise TypeError(message) from None` when value cannot be iterated.
nb::object iterator_or_refuse(nb::handle value, const char* message);
// `raise TypeError(message) from None` while handling `e`.
[[noreturn]] void refuse_iteration(nb::python_error& e, const char* message);
// "name", "description", "parametrization_path", "ui_name", "flex", "type".
nb::dict reference_entry_head(nb::handle self, nb::handle name);
nb::object file_init(Call& c);
nb::object file_entry(Call& c);
nb::object file_validation(Call& c);
nb::object multi_file_validation(Call& c);
nb::object file_serialize(Call& c);
nb::object file_deserialize(Call& c);
nb::object multi_file_serialize(Call& c);
nb::object multi_file_deserialize(Call& c);
nb::object entity_base_init(Call& c);
nb::object entity_option_init(Call& c);
nb::object entity_multi_select_init(Call& c);
nb::object entity_scoped_init(Call& c);
nb::object entity_entry(Call& c);
nb::object entity_generic_entry(Call& c);
nb::object entity_scoped_entry(Call& c);
nb::object entity_select_validation(Call& c);
nb::object entity_multi_validation(Call& c);
nb::object entity_serialize(Call& c);
nb::object entity_deserialize(Call& c);
nb::object entity_multi_serialize(Call& c);
nb::object entity_multi_deserialize(Call& c);

// Bodies of the lookups.
nb::object lookup_init(Call& c);
nb::object lookup_repr(Call& c);
nb::object row_lookup_repr(Call& c);
nb::object lookup_evaluate(Call& c);
nb::object function_lookup_init(Call& c);
nb::object function_lookup_repr(Call& c);
nb::object function_lookup_evaluate(Call& c);
nb::object array_constraint_init(Call& c);
nb::object array_constraint_repr(Call& c);
nb::object array_constraint_evaluate(Call& c);
nb::object check_string_body(Call& c);
nb::object and_init(Call& c);
nb::object and_evaluate(Call& c);
nb::object or_evaluate(Call& c);
nb::object not_init(Call& c);
nb::object not_evaluate(Call& c);
nb::object is_equal_init(Call& c);
nb::object is_equal_evaluate(Call& c);
nb::object is_not_equal_evaluate(Call& c);
nb::object is_true_init(Call& c);
nb::object is_false_init(Call& c);
nb::object is_not_none_init(Call& c);

} // namespace tarnel::parametrization
