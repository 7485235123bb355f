// The model document (Model._serialize) and the input files that the add-on service makes of it
// (Model.generate_xml_input).
#include "model.h"

#include "json/json.h"

namespace tarnel::melvar_model {

namespace names {
// Gathers the model's lists into one ordered dict and trades that dict for an input file and a def
// file at the add-on endpoint. serialize walks the document_members table and lets the From value
// of a row decide how its value is fetched or filtered. generate_xml_input gets the document by
// calling _serialize on the model object, posts it, and unpacks the answer by one of two routes,
// chosen by as_file. Neither function changes the registries they read.
inline Name Concrete{"Concrete"}, NumericalCrossSection{"NumericalCrossSection"},
    post_addon{"_post_on_addon_endpoint"}, InternalError{"InternalError"},
    StreamedDict{"_StreamedDict"}, ECPart{"ECPart"}, ec_part{"ec_part"},
    concrete_materials{"_concrete_materials"}, cross_sections{"_cross_sections"},
    serialize{"_serialize"}, from_dict{"from_dict"}, get_value_as_file{"get_value_as_file"},
    b64decode{"b64decode"}, decompress{"decompress"}, timeout{"timeout"};
} // namespace names

namespace {

// The members of the document, in order, and where each comes from.
struct DocumentMember {
    // Registry and Property are fetched the same way and differ only as information for the
    // reader. NotNumerical and Numerical split one list between two keys, so an object lands under
    // exactly one of them.
    enum class From : uint8_t {
        Registry,     // the registry list itself
        Property,     // a property of the model, read through self
        Part,         // the concrete materials whose ec_part is the enumeration member `member`
        NotNumerical, // the cross sections that are no NumericalCrossSection
        Numerical,    // the cross sections that are
    };
    // Becomes the dict key as it stands, so renaming it changes the document that is sent, while
    // the attribute can be renamed on the Python side independently.
    const char* key;
    From from;
    // Must be set for Registry, Property and Part rows, because serialize hands it straight to
    // nb::getattr; the two cross section rows leave it null and it is not read for them.
    const char* attribute = nullptr; // the registry, the property or the ECPart member
};

using F = DocumentMember::From;
// Row order is document order, since a Python dict keeps insertion order. A new registry reaches
// the document only through a row here, and a repeated key would overwrite the earlier value.
constexpr DocumentMember document_members[] = {
    {"concrete_en1992_1_1", F::Part, "GENERAL"},
    {"concrete_en1992_2", F::Part, "BRIDGES"},
    {"layers", F::Property, "layers"},
    {"nonlinear_functions", F::Registry, "_nonlinear_functions"},
    {"subsoils", F::Registry, "_subsoils"},
    {"orthotropy_objects", F::Registry, "_orthotropy_objects"},
    {"selections", F::Registry, "_selections"},
    {"cross_sections", F::NotNumerical},
    {"numerical_cross_sections", F::Numerical},
    {"nodes", F::Registry, "_nodes"},
    {"beams", F::Registry, "_beams"},
    {"cross_links", F::Registry, "_cross_links"},
    {"arbitrary_profiles", F::Registry, "_arbitrary_profiles"},
    {"hinges_on_beam", F::Registry, "_hinges_on_beam"},
    {"sections_on_beam", F::Registry, "_sections_on_beam"},
    {"planes", F::Registry, "_planes"},
    {"open_slabs", F::Registry, "_open_slabs"},
    {"internal_edges", F::Registry, "_internal_edges"},
    {"rigid_arms", F::Registry, "_rigid_arms"},
    {"point_supports", F::Registry, "_point_supports"},
    {"point_supports_line", F::Registry, "_point_supports_line"},
    {"line_supports_line", F::Registry, "_line_supports_line"},
    {"line_supports_surface", F::Registry, "_line_supports_surface"},
    {"surface_supports", F::Registry, "_surface_supports"},
    {"hinges_on_plane", F::Registry, "_hinges_on_plane"},
    {"load_cases", F::Registry, "_load_cases"},
    {"load_groups", F::Registry, "_load_groups"},
    {"load_combinations", F::Registry, "_load_combinations"},
    {"nonlinear_load_combinations", F::Registry, "_nonlinear_load_combinations"},
    {"result_classes", F::Registry, "_result_classes"},
    {"point_loads_node", F::Registry, "_point_loads_node"},
    {"point_loads", F::Registry, "_point_loads"},
    {"point_moments_node", F::Registry, "_point_moments_node"},
    {"line_loads", F::Registry, "_line_loads"},
    {"line_moments_on_beam", F::Registry, "_line_moments_on_beam"},
    {"line_moments_on_plane", F::Registry, "_line_moments_on_plane"},
    {"line_force_surface_list", F::Registry, "_line_force_surface_list"},
    {"surface_loads", F::Registry, "_surface_loads"},
    {"thermal_loads", F::Registry, "_thermal_loads"},
    {"thermal_surface_loads", F::Registry, "_thermal_surface_loads"},
    {"free_surface_loads", F::Registry, "_free_surface_loads"},
    {"free_line_loads", F::Registry, "_free_line_loads"},
    {"free_point_loads", F::Registry, "_free_point_loads"},
    {"integration_strips", F::Registry, "_integration_strips"},
    {"averaging_strips", F::Registry, "_averaging_strips"},
    {"sections_on_plane", F::Registry, "_sections_on_plane"},
    {"mesh_setup", F::Registry, "_mesh_setup"},
    {"solver_setup", F::Registry, "_solver_setup"},
    {"project_data", F::Registry, "_project_data"},
};

// The objects of `registry` whose ec_part equals `part`.
nb::object concrete_part(nb::handle registry, nb::handle part) {
    // A new list is filled so that the registry stays untouched; it keeps registry order.
    nb::list out;
    nb::object walk = iterate(registry);
    // The loop ends on a null handle, not on Python truthiness, so an object that counts as false
    // in Python is still visited.
    while (nb::object obj = next_item(walk))
        if (eq(getattr(obj, names::ec_part), part))
            out.append(obj);
    // Without a match this is an empty list, and the key still appears in the document.
    return out;
}

// The objects of `registry` that are instances of `cls` (or, with `numerical` false, are not).
nb::object sections(nb::handle registry, nb::handle cls, bool numerical) {
    nb::list out;
    nb::object walk = iterate(registry);
    // Comparing the test with the flag serves both halves: for an ordinary section is_instance
    // gives false, which equals numerical = false and keeps it in "cross_sections", while the pass
    // with true skips it.
    while (nb::object obj = next_item(walk))
        if (is_instance(obj, cls) == numerical)
            out.append(obj);
    return out;
}

} // namespace

nb::object serialize(Call& c) {
    nb::handle self = c.self();
    nb::object ec_part = getattr(c.global(names::Concrete), names::ECPart);
    // Both lists are fetched once ahead of the loop because two table rows draw on each of them.
    nb::object concrete = getattr(self, names::concrete_materials);
    nb::object cross_sections = getattr(self, names::cross_sections);
    nb::object numerical = c.global(names::NumericalCrossSection);
    nb::dict doc;
    for (const DocumentMember& member : document_members) {
        nb::object value;
        switch (member.from) {
        case F::Registry:
        case F::Property:
            // The attribute object itself goes into doc, without a copy.
            value = nb::getattr(self, member.attribute);
            break;
        case F::Part:
            // For the key "concrete_en1992_2" this looks up ECPart.BRIDGES and keeps the materials
            // whose ec_part compares equal to it.
            value = concrete_part(concrete, nb::getattr(ec_part, member.attribute));
            break;
        case F::NotNumerical:
        case F::Numerical:
            value = sections(cross_sections, numerical, member.from == F::Numerical);
            break;
        }
        doc[member.key] = value;
    }
    return json::plain(doc, names::serialize);
}

nb::object generate_xml_input(Call& c) {
    auto [self, as_file] = c.args<2>();
    // Called through the Python attribute rather than as the C++ function, so an override in a
    // subclass takes effect.
    nb::object doc = call_method(self, names::serialize);
    nb::dict body;
    body["input"] = doc;
    nb::object answer;
    try {
        answer =
            call_kw(c.global(names::post_addon), {nb::str("fillmelvartemplate/v8/jobs/"), body},
                    {{names::timeout, nb::int_(60)}});
    } catch (nb::python_error& e) {
        // Only InternalError is reworded for the user; other Python errors, such as one for a
        // timeout, pass on unchanged. The class is looked up only once a call has failed.
        if (!e.matches(c.global(names::InternalError)))
            throw;
        raise_from(PyExc_Exception, "Input file could not be generated, please check your model",
                   e.value());
    }
    nb::object streamed = call_method(c.global(names::StreamedDict), names::from_dict, {answer});
    nb::str input_key("input_file"), def_key("def_file");
    if (truth(as_file)) {
        // Both files are fetched before either is tested, so when both come back as None the
        // message about the input file is the one raised.
        nb::object input_file = call_method_kw(streamed, names::get_value_as_file, {input_key},
                                               {{names::decompress, nb::bool_(true)}});
        nb::object def_file = call_method_kw(streamed, names::get_value_as_file, {def_key},
                                             {{names::decompress, nb::bool_(true)}});
        if (input_file.is_none())
            raise(nb::handle(PyExc_ValueError), "Could not generate xml input file");
        if (def_file.is_none())
            raise(nb::handle(PyExc_ValueError), "Could not generate def-file");
        return nb::make_tuple(input_file, def_file);
    }
    ModuleState& state = c.state();
    nb::handle base64 = state.object(Kept::Base64), gzip = state.object(Kept::Gzip);
    // The order undoes the packing from the outside in: the text is base64 around gzip data, so it
    // has to be decoded before it can be decompressed.
    auto decoded = [&](nb::handle key) {
        nb::object text = get_item(streamed, key);
        nb::object compressed = call_method(base64, names::b64decode, {text});
        return call_method(gzip, names::decompress, {compressed});
    };
    nb::object input_bytes = decoded(input_key);
    nb::object def_bytes = decoded(def_key);
    nb::handle bytes_io = state.object(Kept::BytesIO);
    // Both contents are unpacked by now, so a failure in either leaves no half-built result. The
    // pair has the same order as on the file route: input first, def second.
    return nb::make_tuple(call(bytes_io, {input_bytes}), call(bytes_io, {def_bytes}));
}

} // namespace tarnel::melvar_model
