// tarnel.external.melvar.melvar: the melvar model builder. Shared declarations of the Model
// table and the files that hold its creation rows.
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::melvar_model {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// Interned names that several units of the module read; each unit keeps its own at its top.
namespace names {
inline Name ParseError{"ParseError"}, tell{"tell"}, seek{"seek"}, name{"name"};
} // namespace names

// Parameters that many creation methods share.
inline constexpr Param name = arg("name", Ann::str());
inline constexpr Param optional_name = kwonly("name", Ann::str()).def_none();
constexpr Param optional_float(const char* param) {
    return arg(param, Ann::float_()).def_none();
}

// Reference rows: the argument in the registry, else ValueError(message).
constexpr Reference required(const char* param, const char* registry, const char* message) {
    return {Reference::Kind::Required, param, registry, message};
}
constexpr Reference when_truthy(const char* param, const char* registry, const char* message) {
    return {Reference::Kind::WhenTruthy, param, registry, message};
}
constexpr Reference each_item(const char* param, const char* registry, const char* message) {
    return {Reference::Kind::EachItem, param, registry, message};
}

// Build arguments: the new object's id and name, a parameter by position or by keyword.
inline constexpr BaseArgument id_argument{nullptr, the_id()};
inline constexpr BaseArgument name_argument{nullptr, the_name()};
constexpr BaseArgument given(const char* param) {
    return {nullptr, value_of(param)};
}
constexpr BaseArgument keyword(const char* param) {
    return {param, value_of(param)};
}

// Every item the argument yields is in the registry; a false argument (None, an empty list) is
// not looked at.
constexpr Reference each_truthy_item(const char* param, const char* registry, const char* message) {
    return {Reference::Kind::EachItemWhenTruthy, param, registry, message};
}

// The creation rows of planes.h and loads.h live in namespace rows, named as their methods.

// create_selection's objects, described: one {"id", "name", "type"} mapping per object.
nb::object selection_objects(Call& c);

// The module state's slots: the standard library objects that generate_xml_input calls, and
// xml.etree.ElementTree (its ParseError, and the elements of the output parser's slow path).
enum class Kept { Base64, Gzip, BytesIO, ElementTree };

// Model._serialize and Model.generate_xml_input (document.cpp).
nb::object serialize(Call& c);
nb::object generate_xml_input(Call& c);

// Makes Model and binds it in the module namespace.
void bind_model(Module& m);

// Binds CalcSetting, ResultType and MelvarAnalysis (analysis.cpp).
void bind_analysis(Module& m);

// Binds OutputFileParser (parser.cpp).
void bind_output_parser(Module& m);

// The XML namespace of melvar's documents: the output XML's elements, the input XML's def.
inline constexpr const char* output_namespace = "urn:tarnel:melvar:io";

} // namespace tarnel::melvar_model
