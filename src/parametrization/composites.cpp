// Declarations of the entity, file, table, geographic and display elements.
#include "parametrization.h"

namespace tarnel::parametrization {

namespace {

// Python parameter list shared by the _generate declarations in the table below, whichever native
// body stands behind them: field_generate_default, table_generate or plain_generate. entity_id and
// entity_name follow the bare star without a default, so a caller must pass both by keyword;
// dynamic_array_name is keyword-only too but may be left out. The text is joined from adjacent
// literals, so the space before each closing quote separates the parameters. Because the string is
// shared, adding, removing or moving a parameter changes what all those bodies are declared to
// receive, not just one class.
constexpr const char* field_generate =
    "self, name: str, params: Munch, *, entity_id: int, entity_name: str, "
    "dynamic_array_name: str = None";
// Parameter list of _specific_validation for classes where params has to be given. Abstract
// declarations, real checks such as file_validation and classes that use empty_body all share it,
// so an override keeps the call form of the base it replaces. The return annotation is not part of
// the string: each declaration passes it as the separate argument that follows, here "None".
constexpr const char* validate_params = "self, value: Any, params: Union[dict, Munch]";
// The same list with params optional, so a value can be validated on its own. Table,
// _GeoMultiField and TextAreaField use it. A body declared with this form has to cope with params
// being None; of the three, only TextAreaField names a body other than empty_body. _GeoMultiField
// replaces the declaration of _GeoField with the same empty_body, so the optional params is all
// that differs there.
constexpr const char* validate_optional = "self, value: Any, params: Union[dict, Munch] = None";
// Parameter list of _deserialize_param. It has no self, so it belongs with static_method and would
// not fit method, which declares self as first parameter throughout this table. The api argument
// may be left out and is then None, so a body that needs it must allow for that. What comes back
// is annotated per class: the single-value fields declare an Optional result, for example
// Optional[Entity], while the multi-value fields declare a list, for example List[Entity].
constexpr const char* deserialize = "value: Any, api: _API = None";
// Docstring shared by the abstract _type properties of the intermediate classes. A concrete class
// replaces that property with a plain attribute, such as 'file' in FileField. The attribute's
// value is written as Python expression text, which is why the string carries its own inner
// quotes; without them the word would read as a name instead of a string.
constexpr const char* frontend_type = "Type of select field required for frontend.";

// Constructor parameters for EntityOptionField and EntityMultiSelectField, where the list of types
// is required and may be the second positional argument after self: EntityOptionField('Pile',
// ['Pile']) is complete. Everything after the star must be given by keyword, so a name passed as a
// third positional argument is a TypeError. The values run self, ui_name, entity_type_names, name,
// visible, flex, description, and the two init bodies behind this signature have to follow that
// order.
constexpr const char* entity_types_first =
    "self, ui_name: str, entity_type_names: List[str], *, name: str = None, "
    "visible: VisibleType = True, flex: int = None, description: str = None";
// Constructor parameters for _EntityOptionField and _EntityMultiSelectField, and through them for
// the child and sibling fields, which declare no __init__ of their own. Here the second positional
// argument after ui_name's place is name, and the types are optional and keyword-only:
// ChildEntityOptionField('Pile', ['Pile']) would therefore bind the list to name, not to the
// types. Counting self, entity_type_names is the sixth value in this list but the third in
// entity_types_first, so the bodies for the two forms cannot be exchanged without reordering what
// they unpack.
constexpr const char* entity_types_later =
    "self, ui_name: str, name: str = None, visible: VisibleType = True, flex: int = None, *, "
    "entity_type_names: List[str] = None, description: str = None";
// Docstring that goes with entity_types_later. It explains None because the list of types has that
// default there; the two classes using entity_types_first carry docstrings of their own, as their
// list is required. The concrete child and sibling classes describe themselves in .doc instead and
// inherit this constructor text. Line breaks and leading spaces inside the literals are part of
// the Python docstring.
constexpr const char* entity_types_doc =
    "\n    See Field for the common parameters.\n"
    "    :param entity_type_names: the user can select only entities of the types in this "
    "list; None means all entities.\n    ";

// One entry per Python class, with bases given as names. Every base that is itself in this table
// stands above the classes derived from it, as with _EntityField, then _EntitySelectField, then
// EntityOptionField; keep that when adding or moving entries, since bind_composites goes through
// the array from top to bottom. Signatures describe the Python side and the last argument of a
// method names its native body, which must unpack values in signature order: child_manager_init
// reads self, entity_type_name, visible just as declared here. Designated initializers must also
// follow the member order of ClassDecl: name, bases, doc, members, second_name.
const ClassDecl composite_decls[] = {
    {.name = "_EntityField",
     .bases = {"Field", "ABC"},
     .members = {method("__init__",
                        "self, *, ui_name: str, name: str = None, visible: VisibleType = True, "
                        "flex: int = None, entity_type_names: List[str] = None, "
                        "description: str = None",
                        nullptr, nullptr, entity_base_init),
                 abstract_property("_type", "str", frontend_type, empty_body),
                 abstract("_specific_validation", validate_params, "None", nullptr, abstract_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, entity_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "_EntitySelectField",
     .bases = {"_EntityField", "ABC"},
     .members = {abstract_property("_type", "str", frontend_type, empty_body),
                 method("_specific_validation", validate_params, "None", nullptr,
                        entity_select_validation),
                 static_method("_serialize_param", "value: Entity", "int", nullptr,
                               entity_serialize),
                 static_method("_deserialize_param", deserialize, "Optional[Entity]", nullptr,
                               entity_deserialize)}},
    {.name = "EntityOptionField",
     .bases = {"_EntitySelectField"},
     .members = {attribute("_type", "'generic_entity'"),
                 method("__init__", entity_types_first, nullptr,
                        "Field to select any entity of the given type(s); a sole option is not "
                        "pre-selected automatically.\n\n"
                        "    See Field for the common parameters.\n"
                        "    :param entity_type_names: the user can select only entities of the "
                        "types in this list.\n\n"
                        "    Data: an Entity, or None when nothing is selected.\n    ",
                        entity_option_init),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        entity_generic_entry)}},
    {.name = "_EntityOptionField",
     .bases = {"_EntitySelectField", "ABC"},
     .members = {method("__init__", entity_types_later, nullptr, entity_types_doc,
                        entity_scoped_init),
                 abstract_property("_type", "str", frontend_type, empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        entity_scoped_entry)}},
    {.name = "ChildEntityOptionField",
     .bases = {"_EntityOptionField"},
     .doc = "Field to select a child entity of the given type(s); a sole option is not "
            "pre-selected automatically. Data: an Entity, or None when nothing is selected.",
     .members = {attribute("_type", "'child_entity'")}},
    {.name = "SiblingEntityOptionField",
     .bases = {"_EntityOptionField"},
     .doc = "Field to select a sibling entity of the given type(s); a sole option is not "
            "pre-selected automatically. Data: an Entity, or None when nothing is selected.",
     .members = {attribute("_type", "'sibling_entity'")}},
    {.name = "_EntityMultiField",
     .bases = {"_EntityField", "ABC"},
     .members = {abstract_property("_type", "str", frontend_type, empty_body),
                 method("_specific_validation", validate_params, "None", nullptr,
                        entity_multi_validation),
                 static_method("_serialize_param", "value: List[Entity]", "List[int]", nullptr,
                               entity_multi_serialize),
                 static_method("_deserialize_param", deserialize, "List[Entity]", nullptr,
                               entity_multi_deserialize)}},
    {.name = "_EntityMultiSelectField",
     .bases = {"_EntityMultiField", "ABC"},
     .members = {method("__init__", entity_types_later, nullptr, entity_types_doc,
                        entity_scoped_init),
                 abstract_property("_type", "str", frontend_type, empty_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        entity_scoped_entry)}},
    {.name = "EntityMultiSelectField",
     .bases = {"_EntityMultiField"},
     .members = {attribute("_type", "'multi_generic_entity'"),
                 method("__init__", entity_types_first, nullptr,
                        "Field to select zero or more entities of the given type(s).\n\n"
                        "    See Field for the common parameters.\n"
                        "    :param entity_type_names: the user can select only entities of the "
                        "types in this list.\n\n"
                        "    Data: a list of Entity objects, empty when nothing is selected.\n"
                        "    ",
                        entity_multi_select_init),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr,
                        entity_generic_entry)}},
    {.name = "ChildEntityMultiSelectField",
     .bases = {"_EntityMultiSelectField"},
     .doc = "Field to select zero or more child entities of the given type(s); up to 5000 "
            "entities can be shown in the dropdown. Data: a list of Entity objects, empty when "
            "nothing is selected.",
     .members = {attribute("_type", "'multi_child_entity'")}},
    {.name = "ChildEntityManager",
     .bases = {"Field"},
     .members = {attribute("_type", "'child_entity_manager'"),
                 method("__init__", "self, entity_type_name: str, *, visible: VisibleType = True",
                        nullptr,
                        "Manager in which the user can create, inspect and delete child "
                        "entities of one type.\n\n"
                        "    :param entity_type_name: the user can manage only entities of this "
                        "type.\n"
                        "    :param visible: visibility, static or depending on other input "
                        "fields.\n    ",
                        child_manager_init),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "Dict[str, Any]", nullptr,
                        child_manager_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "SiblingEntityMultiSelectField",
     .bases = {"_EntityMultiSelectField"},
     .doc = "Field to select zero or more sibling entities of the given type(s); up to 5000 "
            "entities can be shown in the dropdown. Data: a list of Entity objects, empty when "
            "nothing is selected.",
     .members = {attribute("_type", "'multi_sibling_entity'")}},
    {.name = "_FileField",
     .bases = {"Field", "ABC"},
     .members =
         {method("__init__",
                 "self, ui_name: str, file_types: Sequence[str] = None, *, max_size: int = None, "
                 "name: str = None, visible: VisibleType = True, flex: int = None, "
                 "description: str = None",
                 nullptr,
                 "\n    See Field for the common parameters.\n"
                 "    :param file_types: optional restriction on the file type(s), as a list of "
                 "extensions with their dot (e.g. ['.png', '.jpg', '.jpeg']), case-insensitive.\n"
                 "    :param max_size: optional restriction on the file size in bytes (10 MB = "
                 "10_000_000 bytes).\n    ",
                 file_init),
          abstract_property("_type", "str", frontend_type, empty_body),
          abstract("_specific_validation", validate_params, "None", nullptr, abstract_body),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, file_entry),
          method("_generate", field_generate, "Dict[str, Any]", nullptr, field_generate_default)}},
    {.name = "FileField",
     .bases = {"_FileField"},
     .doc = "FileField can be used to let the user upload a file. Data: a FileResource, or "
            "None when nothing is uploaded.",
     .members = {attribute("_type", "'file'"),
                 method("_specific_validation", validate_params, "None", nullptr, file_validation),
                 static_method("_serialize_param", "value: FileResource", "int", nullptr,
                               file_serialize),
                 static_method("_deserialize_param", deserialize, "Optional[FileResource]", nullptr,
                               file_deserialize)}},
    {.name = "MultiFileField",
     .bases = {"_FileField"},
     .doc = "MultiFileField can be used to let the user upload several files. Data: a list of "
            "FileResource objects, empty when nothing is uploaded.",
     .members = {attribute("_type", "'multi_file'"),
                 method("_specific_validation", validate_params, "None", nullptr,
                        multi_file_validation),
                 static_method("_serialize_param", "value: List[FileResource]", "List[int]",
                               nullptr, multi_file_serialize),
                 static_method("_deserialize_param", deserialize, "List[FileResource]", nullptr,
                               multi_file_deserialize)}},
    {.name = "Table",
     .bases = {"Field", "_AttrGroup"},
     .doc = "A table is created with its label and filled with columns by attribute "
            "assignment, the attribute name being the column's key:\n\n"
            "        table = Table('Layers')\n"
            "        table.name = TextField('Name')\n"
            "        table.depth = NumberField('Depth', suffix='m')\n\n"
            "    Default content is a list of row dictionaries keyed by the column names. "
            "Supported fields: TextField, NumberField, IntegerField, BooleanField, OptionField "
            "and AutocompleteField. A default or constraints on a field within a table are not "
            "supported.\n    ",
     .members = {attribute("_type", "'table'"),
                 attribute("_SUPPORTED_FIELDS",
                           "{TextField, NumberField, IntegerField, BooleanField, OptionField, "
                           "AutocompleteField}"),
                 method("__init__",
                        "self, ui_name: str, name: str = None, *, default: List[dict] = None, "
                        "visible: VisibleType = True, description: str = None",
                        nullptr,
                        "\n    See Field for the parameters.\n\n    Data: a list of "
                        "dictionaries, an empty list without rows; an empty cell holds the empty "
                        "value of its column's field type.\n    ",
                        table_init),
                 method("_specific_validation", validate_optional, "None", nullptr, empty_body),
                 method("_validate_column", "self, field_name: str", "None", nullptr,
                        table_validate_column),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, table_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr, table_generate)},
     .second_name = "TableInput"},
    {.name = "_GeoField",
     .bases = {"Field"},
     .members = {abstract("__init__",
                          "self, ui_name: str, *, name: str = None, "
                          "default: Union['GeoPoint', 'GeoPolyline', 'GeoPolygon', "
                          "List['GeoPoint'], List['GeoPolyline'], List['GeoPolygon']] = None, "
                          "visible: VisibleType = True, description: str = None",
                          nullptr, nullptr, geo_base_init),
                 abstract_property("_type", "str", frontend_type, empty_body),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 static_method("_serialize_param", "value: Any", "Optional[Union[dict, list]]",
                               nullptr, abstract_body),
                 static_method("_deserialize_param", deserialize, "Any", nullptr, abstract_body),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, geo_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "GeoPointField",
     .bases = {"_GeoField"},
     .members = {attribute("_type", "'geo_point'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, default: 'GeoPoint' = None, "
                        "visible: VisibleType = True, description: str = None",
                        nullptr,
                        "GeoPointField can be used for the selection of a geographical location "
                        "on a MapView.\n\n    See Field for the parameters.\n\n"
                        "    Data: GeoPoint\n    ",
                        geo_single_init),
                 static_method("_serialize_param", "value: 'GeoPoint'", "dict", nullptr,
                               geo_point_serialize),
                 static_method("_deserialize_param", deserialize, "Optional['GeoPoint']", nullptr,
                               geo_point_deserialize)}},
    {.name = "GeoPolylineField",
     .bases = {"_GeoField"},
     .members = {attribute("_type", "'geo_polyline'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, default: 'GeoPolyline' = None, "
                        "visible: VisibleType = True, description: str = None",
                        nullptr,
                        "GeoPolylineField can be used for the selection of a geographical "
                        "(poly)line on a MapView.\n\n    See Field for the parameters.\n\n"
                        "    Data: GeoPolyline\n    ",
                        geo_single_init),
                 static_method("_serialize_param", "value: 'GeoPolyline'", "List[dict]", nullptr,
                               geo_polyline_serialize),
                 static_method("_deserialize_param", deserialize, "Optional['GeoPolyline']",
                               nullptr, geo_polyline_deserialize)}},
    {.name = "GeoPolygonField",
     .bases = {"_GeoField"},
     .members = {attribute("_type", "'geo_polygon'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, default: 'GeoPolygon' = None, "
                        "visible: VisibleType = True, description: str = None",
                        nullptr,
                        "GeoPolygonField can be used for the selection of a geographical "
                        "polygon on a MapView.\n\n    See Field for the parameters.\n\n"
                        "    Data: GeoPolygon\n    ",
                        geo_single_init),
                 static_method("_serialize_param", "value: 'GeoPolygon'", "List[dict]", nullptr,
                               geo_polygon_serialize),
                 static_method("_deserialize_param", deserialize, "Optional['GeoPolygon']", nullptr,
                               geo_polygon_deserialize)}},
    {.name = "_GeoMultiField",
     .bases = {"_GeoField"},
     .members = {abstract("__init__",
                          "self, ui_name: str, *, name: str = None, "
                          "default: Union[List['GeoPoint'], List['GeoPolyline'], "
                          "List['GeoPolygon']] = None, visible: VisibleType = True, "
                          "description: str = None",
                          nullptr, nullptr, geo_multi_base_init),
                 abstract_property("_type", "str", frontend_type, empty_body),
                 method("_specific_validation", validate_optional, "None", nullptr, empty_body)}},
    {.name = "_GeoMultiPointField",
     .bases = {"_GeoMultiField"},
     .members = {attribute("_type", "'geo_multi_point'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, "
                        "default: List['GeoPoint'] = None, visible: VisibleType = True, "
                        "description: str = None",
                        nullptr,
                        "_GeoMultiPointField can be used for the selection of multiple "
                        "geographical locations on a MapView.\n\n    See Field for the "
                        "parameters.\n\n    Data: List[GeoPoint]\n    ",
                        geo_multi_init),
                 static_method("_serialize_param", "value: List['GeoPoint']", "List[dict]", nullptr,
                               geo_multi_point_serialize),
                 static_method("_deserialize_param", deserialize, "List['GeoPoint']", nullptr,
                               geo_multi_point_deserialize)}},
    {.name = "_GeoMultiPolylineField",
     .bases = {"_GeoMultiField"},
     .members = {attribute("_type", "'geo_multi_polyline'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, "
                        "default: List['GeoPolyline'] = None, visible: VisibleType = True, "
                        "description: str = None",
                        nullptr,
                        "_GeoMultiPolylineField can be used for the selection of multiple "
                        "(poly)lines on a MapView.\n\n    See Field for the parameters.\n\n"
                        "    Data: List[GeoPolyline]\n    ",
                        geo_multi_init),
                 static_method("_serialize_param", "value: List['GeoPolyline']", "List[List[dict]]",
                               nullptr, geo_multi_polyline_serialize),
                 static_method("_deserialize_param", deserialize, "List['GeoPolyline']", nullptr,
                               geo_multi_polyline_deserialize)}},
    {.name = "_GeoMultiPolygonField",
     .bases = {"_GeoMultiField"},
     .members = {attribute("_type", "'geo_multi_polygon'"),
                 method("__init__",
                        "self, ui_name: str, *, name: str = None, "
                        "default: List['GeoPolygon'] = None, visible: VisibleType = True, "
                        "description: str = None",
                        nullptr,
                        "_GeoMultiPolygonField can be used for the selection of multiple "
                        "polygons on a MapView.\n\n    See Field for the parameters.\n\n"
                        "    Data: List[GeoPolygon]\n    ",
                        geo_multi_init),
                 static_method("_serialize_param", "value: List['GeoPolygon']", "List[List[dict]]",
                               nullptr, geo_multi_polygon_serialize),
                 static_method("_deserialize_param", deserialize, "List['GeoPolygon']", nullptr,
                               geo_multi_polygon_deserialize)}},
    {.name = "TextAreaField",
     .bases = {"Field"},
     .doc = "Multiple lines textual input. For one line use TextField.",
     .members =
         {attribute("_type", "'textarea'"),
          method("__init__",
                 "self, ui_name: str, name: str = None, default: str = None, "
                 "visible: VisibleType = True, flex: int = 100, *, description: str = None",
                 nullptr,
                 "\n    See Field for the parameters.\n\n    Data: a string, the empty "
                 "string when the field is empty.\n    ",
                 text_area_init),
          method("_generate_entity_type", "self, name: str", "dict", nullptr, text_area_entry),
          method("_generate", field_generate, "Dict[str, Any]", nullptr, field_generate_default),
          method("_specific_validation", validate_optional, "None", nullptr, text_area_validation)},
     .second_name = "TextAreaInput"},
    {.name = "Text",
     .bases = {"Field"},
     .members = {attribute("_type", "'text_output'"),
                 method("__init__",
                        "self, value: str, *, visible: VisibleType = True, "
                        "flex: int = 100",
                        nullptr,
                        "Field that displays a static text (max. 1800 characters); it is not "
                        "included in the params.\n\n    :param value: text to be shown.\n"
                        "    See Field for the other parameters.\n    ",
                        text_init),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "Dict[str, Any]", nullptr,
                        text_display_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "Image",
     .bases = {"Field"},
     .members = {attribute("_type", "'image_output'"),
                 method("__init__",
                        "self, path: str, *, align: Literal['left', 'center', 'right'] = "
                        "'center', caption: str = None, flex: int = 100, max_width: int = None, "
                        "visible: VisibleType = True",
                        nullptr,
                        "Field that displays a static image.\n\n"
                        "    :param path: path of the image relative to the application's "
                        "assets directory; path traversal is not allowed.\n"
                        "    :param align: alignment of the image: 'left', 'center' or "
                        "'right'.\n"
                        "    :param caption: caption of the image (max. 200 characters).\n"
                        "    :param flex: width of the image as a percentage of the "
                        "parametrization component.\n"
                        "    :param max_width: maximum width in pixels, which keeps the image "
                        "from ending up pixelated.\n"
                        "    :param visible: visibility, depending on other inputs.\n    ",
                        image_init),
                 method("_specific_validation", validate_params, "None", nullptr, empty_body),
                 method("_generate_entity_type", "self, name: str", "Dict[str, Any]", nullptr,
                        image_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr,
                        field_generate_default)}},
    {.name = "HiddenField",
     .doc = "A hidden field stores data in the parametrization without showing it in the "
            "editor.\n\n    Warning: do not store large amounts of data when that is not "
            "necessary; it makes the application slow and possibly unstable.\n    ",
     .members = {attribute("_type", "'hidden'"),
                 method("__init__", "self, ui_name: str, name: str = None", nullptr,
                        "\n    :param ui_name: user-defined name of the field.\n"
                        "    :param name: position of the parameter in the stored parameter "
                        "set.\n    ",
                        hidden_init),
                 method("_validate",
                        "self, name: str, params: Union[dict, Munch], valid_params: dict", "dict",
                        "A hidden field is always added to the valid parameters and may hold a "
                        "value of any type; the field's own name, when given, replaces `name`.",
                        hidden_validate),
                 method("_generate_entity_type", "self, name: str", "dict", nullptr, hidden_entry),
                 method("_generate", field_generate, "Dict[str, Any]", nullptr, plain_generate)}},
    {.name = "OptionListElement",
     .members = {method("__init__",
                        "self, value: Union[float, str], label: str = None, "
                        "visible: Union[bool, 'BoolOperator', 'Lookup', 'FunctionLookup'] = True",
                        nullptr,
                        "Creates an option for use inside an option field.\n\n"
                        "    :param value: identifier under which the chosen option is stored "
                        "and retrieved.\n"
                        "    :param label: text shown to the user; without a label the value "
                        "converted to a string is shown.\n"
                        "    :param visible: whether the option is visible, mostly a "
                        "condition.\n\n"
                        "    OptionListElement('apple') has the value and label 'apple'; "
                        "OptionListElement(33) has the value 33 and the label '33'; "
                        "OptionListElement('apple', 'Delicious apple') keeps both.\n    ",
                        option_element_init),
                 property("label", "str",
                          "Text shown to the user: the given label, or else the value as a "
                          "string.",
                          option_element_label),
                 property("value", "Union[float, str]",
                          "Identifier under which the chosen option is stored and retrieved.",
                          option_element_value),
                 method("_is_visible", "self, params: Union[dict, Munch]", "bool",
                        "Returns the visibility of the option.", option_element_is_visible),
                 method("_serialize", "self, params: Union[dict, Munch]", "dict",
                        "Convert option to a dictionary format which is used for communication "
                        "with the frontend.",
                        option_element_serialize)}},
};

} // namespace

// Sends the whole table to the module in array order, which hands a base such as _GeoField to
// declare before GeoPointField and the other classes that name it. Field, _AttrGroup and ABC are
// used as bases but have no entry in the table, so this function does not declare them. The table
// has internal linkage, which makes this function the way in for the rest of the program. There is
// no rollback: if declare throws, the loop ends there and the entries before the failing one have
// already been handed over.
void bind_composites(Module& m) {
    for (const ClassDecl& decl : composite_decls)
        declare(m, decl);
}

} // namespace tarnel::parametrization
