// The file header, the soil material and the profile layer.
#include "brondel.h"

namespace tarnel::brondel {

namespace {

// Metadata ------------------------------------------------------------------------------------

// A text longer than its limit, refused with its length.
#define TOO_LONG(param_, prefix_, limit_)                                                          \
    {                                                                                              \
        .kind = Step::Kind::Check, .check = at_most_length, .params = {param_},                    \
        .exception = "ModelError", .prefix = prefix_, .suffix = ").", .constants = {limit_}        \
    }

constexpr Constructor metadata_init{
    .params = {self_(), arg("file_name", Ann::str()).def("-"), arg("company", Ann::str()).def("-"),
               arg("title_1", Ann::str()).def("-"), arg("title_2", Ann::str()).def("-"),
               arg("geotechnical_consultant", Ann::str()).def(""),
               arg("design_engineer", Ann::str()).def(""), arg("principal", Ann::str()).def(""),
               arg("project_id", Ann::str()).def(""), arg("location", Ann::str()).def(""),
               arg("current_date", Ann::bool_()).def(false),
               arg("current_time", Ann::bool_()).def(false)},
    .steps = {TOO_LONG("title_1", "Maximum amount of characters for title is 50 (", "50"),
              TOO_LONG("title_2", "Maximum amount of characters for title is 50 (", "50"),
              TOO_LONG("project_id", "Maximum amount of characters for project_id is 20 (", "20"),
              store("_file_name", value_of("file_name")), store("_company", value_of("company")),
              store("_title_1", value_of("title_1")), store("_title_2", value_of("title_2")),
              store("_project_id", value_of("project_id")),
              store("_geotechnical_consultant", value_of("geotechnical_consultant")),
              store("_design_engineer", value_of("design_engineer")),
              store("_principal", value_of("principal")), store("_location", value_of("location")),
              store("_current_date", value_of("current_date")),
              store("_current_time", value_of("current_time"))},
    .ret = Ann::returns_none(),
};

// The header record: the clock read once, first; the flags read when it is written.
nb::object metadata_serialize(Call& c) {
    static Name datetime{"datetime"}, now{"now"}, strftime{"strftime"},
        current_date{"_current_date"}, current_time{"_current_time"};
    static constexpr const char* texts[][2] = {
        {"file_name", "_file_name"},
        {"company", "_company"},
        {"title_1", "_title_1"},
        {"title_2", "_title_2"},
        {"project_id", "_project_id"},
        {"geotechnical_consultant", "_geotechnical_consultant"},
        {"design_engineer", "_design_engineer"},
        {"principal", "_principal"},
        {"location", "_location"}};
    nb::handle self = c.self();
    nb::handle clock = c.find_global(datetime);
    if (!clock.is_valid())
        raise(nb::handle(PyExc_NameError), "name 'datetime' is not defined");
    nb::object instant = call_method(clock, now);
    nb::object out = checked(PyDict_New());
    nb::object date = truth(getattr(self, current_date))
                          ? call_method(instant, strftime, {make_str("%d/%m/%Y")})
                          : make_str("01/01/1900");
    checked_status(PyDict_SetItemString(out.ptr(), "date", date.ptr()));
    nb::object time = truth(getattr(self, current_time))
                          ? call_method(instant, strftime, {make_str("%H:%M:%S")})
                          : make_str("00:00:00");
    checked_status(PyDict_SetItemString(out.ptr(), "time", time.ptr()));
    for (const auto& [key, attribute] : texts) {
        nb::object v = checked(PyObject_GetAttrString(self.ptr(), attribute));
        checked_status(PyDict_SetItemString(out.ptr(), key, v.ptr()));
    }
    return out;
}

constexpr RecordTable metadata{
    .name = "Metadata",
    .init = &metadata_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "_serialize",
                 .impl = metadata_serialize,
                 .params = {self_()},
                 .ret = Ann::expr("Dict[str, Any]")}},
};

#undef TOO_LONG

// _Material -----------------------------------------------------------------------------------

constexpr Constructor material_init{
    .params = {self_(), arg("soil_type", Ann::expr("SoilType")), arg("gam_dry", Ann::float_()),
               arg("gam_wet", Ann::float_()), arg("color", Ann::expr("Color")).def_none(),
               kwonly("e0", Ann::float_()).def(0.001001),
               kwonly("diameter_d50", Ann::float_()).def(0.2),
               kwonly("min_void_ratio", Ann::float_()).def(0.4),
               kwonly("max_void_ratio", Ann::float_()).def(0.8),
               kwonly("cohesion", Ann::float_()).def(0.0), kwonly("phi", Ann::float_()).def(20.0),
               kwonly("cu", Ann::float_()).def(0.0),
               kwonly("max_cone_resist_type", Ann::expr("MaxConeResistType"))
                   .def_expr("MaxConeResistType.STANDARD"),
               kwonly("max_cone_resist", Ann::float_()).def(0.0),
               kwonly("use_tension", Ann::bool_()).def(true), kwonly("ca", Ann::float_()).def(1.0),
               kwonly("cc", Ann::float_()).def(1.0)},
    .steps = {store("_soil_type", value_of("soil_type")), store("_gam_dry", value_of("gam_dry")),
              store("_gam_wet", value_of("gam_wet")),
              store("_color", truthy_or_call("color", "Color.white")), store("_e0", value_of("e0")),
              store("_diameter_d50", value_of("diameter_d50")),
              store("_min_void_ratio", value_of("min_void_ratio")),
              store("_max_void_ratio", value_of("max_void_ratio")),
              store("_cohesion", value_of("cohesion")), store("_phi", value_of("phi")),
              store("_cu", value_of("cu")),
              store("_max_cone_resist_type", value_of("max_cone_resist_type")),
              store("_max_cone_resist", value_of("max_cone_resist")),
              store("_use_tension", value_of("use_tension")), store("_ca", value_of("ca")),
              store("_cc", value_of("cc"))},
    .ret = Ann::returns_none(),
};
constexpr Serializer material_wire{
    .keys = {{.key = "color", .source = "_color", .wire = Wire::Attribute, .name = "hollant"},
             {"soil_type", "_soil_type", Wire::EnumValue},
             {"gam_dry", "_gam_dry"},
             {"gam_wet", "_gam_wet"},
             {"e0", "_e0"},
             {"diameter_d50", "_diameter_d50"},
             {"min_void_ratio", "_min_void_ratio"},
             {"max_void_ratio", "_max_void_ratio"},
             {"cohesion", "_cohesion"},
             {"phi", "_phi"},
             {"cu", "_cu"},
             {"max_cone_resist_type", "_max_cone_resist_type", Wire::EnumValue},
             {"max_cone_resist", "_max_cone_resist"},
             {"use_tension", "_use_tension"},
             {"ca", "_ca"},
             {"cc", "_cc"}},
};
constexpr RecordTable material{
    .name = "_Material",
    .init = &material_init,
    .members = {stored_property("color", "_color", Ann::expr("Color")),
                serializer("serialize", material_wire, Ann::expr("Dict[str, Any]"))},
};

} // namespace

void bind_records(Module& m) {
    for (const RecordTable* table : {&metadata, &material})
        make_record(m, *table);
}

} // namespace tarnel::brondel
