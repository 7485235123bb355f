// Material: physical and visual properties, turned into a metallic-roughness glTF material.
#include "binding/record.h"
#include "geometry.h"

namespace tarnel::geometry {

namespace {

using namespace record;

// Passed to computed() as the first constructor step, so the id comes from a uuid1 call and not
// from an argument.
nb::object new_uuid(Call& c) {
    return call_method(c.global(names::uuid), names::uuid1);
}

// Reads the attributes stored by the constructor steps, builds a PBRMaterial from them and wraps
// it in a TextureVisuals. Nothing is written back to self.
nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object alpha_opacity = getattr(self, names::opacity);
    // An opacity that isclose accepts as 1.0 counts as opaque, so rounding noise does not switch
    // on blending. An opacity of 0.5 gives BLEND.
    const char* mode = isclose(to_double(alpha_opacity), 1.0) ? "OPAQUE" : "BLEND";
    nb::object rgb_values[3];
    unpack(getattr(getattr(self, names::color), names::rgb), rgb_values, 3);
    // The scale is a Python int because the division below works on Python objects. The default
    // colour component 221 becomes 221 / 255, about 0.867.
    nb::object scale = nb::int_(255);
    nb::list factor;
    // The components are not clamped: a value above 255 gives a factor above 1.
    for (nb::object& v : rgb_values)
        factor.append(true_divide(v, scale));
    // Alpha has to come fourth, after red, green and blue. The attribute is passed on as stored,
    // not as the double used for the mode, so the default material yields about [0.867, 0.867,
    // 0.867, 1.0].
    factor.append(getattr(self, names::opacity));
    nb::object visual_module = getattr(c.global(names::trimesh), names::visual_name);
    // All arguments go by keyword; the positional list is empty. In glTF the alpha cutoff matters
    // only in MASK mode, which is not chosen here, so 1.0 has no effect on either OPAQUE or BLEND.
    nb::object pbr =
        call_kw(getattr(getattr(visual_module, names::material), names::PBRMaterial), {},
                {{names::name_kw, getattr(self, names::name_kw)},
                 {names::metallicFactor, getattr(self, names::metalness)},
                 {names::roughnessFactor, getattr(self, names::roughness)},
                 {names::alphaMode, make_str(mode)},
                 {names::alphaCutoff, make_float(1.0)},
                 {names::baseColorFactor, factor}});
    return call_kw(getattr(visual_module, names::TextureVisuals), {}, {{names::material, pbr}});
}

// The deprecated threejs_type is accepted and ignored.
constexpr Constructor material_init{
    .params = {self_(), arg("name", Ann::str()).def_none(),
               arg("density", Ann::float_()).def_none(), arg("price", Ann::float_()).def_none(),
               kwonly("threejs_type", Ann::str()).def("MeshStandardMaterial"),
               kwonly("roughness", Ann::float_()).def(1.0),
               kwonly("metalness", Ann::float_()).def(0.5),
               kwonly("opacity", Ann::float_()).def(1.0),
               kwonly("color", Ann::expr("Color")).def_expr("Color(221, 221, 221)")},
    .steps = {store("uuid", computed(new_uuid)), store("name", value_of("name")),
              store("density", value_of("density")), store("price", value_of("price")),
              store("color", value_of("color")), store("roughness", value_of("roughness")),
              store("metalness", value_of("metalness")), store("opacity", value_of("opacity"))},
    .ret = Ann::returns_none(),
    .doc = "A material with physical and visual properties.\n\n"
           ":param name: optional name.\n"
           ":param density: optional density.\n"
           ":param price: optional price.\n"
           ":param threejs_type: deprecated, ignored.\n"
           ":param roughness: from 0 to 1; closer to 1 gives a rough texture (formerly "
           "threejs_roughness).\n"
           ":param metalness: from 0 to 1; closer to 1 gives a shiny metal look (formerly "
           "threejs_metalness).\n"
           ":param opacity: from 0 to 1; closer to 0 makes the material less visible (formerly "
           "threejs_opacity).\n"
           ":param color: the colour of the material.\n",
    .decorators = {"_renamed_argument_deprecation('threejs_roughness', 'roughness', 87)",
                   "_renamed_argument_deprecation('threejs_metalness', 'metalness', 87)",
                   "_renamed_argument_deprecation('threejs_opacity', 'opacity', 87)",
                   "_removed_argument_deprecation('threejs_type', 4, 87)"},
};

// Ties the constructor to the one method. The table has static storage, so a reference to it stays
// valid after bind_material returns.
constexpr RecordTable material{
    .name = "Material",
    .init = &material_init,
    .members = {{.kind = Member::Kind::Method,
                 .name = "_to_trimesh",
                 .impl = to_trimesh,
                 .params = {self_()},
                 .ret = Ann::expr("trimesh.visual.TextureVisuals")}},
};

} // namespace

void bind_material(Module& m) {
    finish(m, material, Own::Material);
}

} // namespace tarnel::geometry
