// Material: physical and visual properties, turned into a metallic-roughness glTF material.
#include "geometry.h"

namespace tarnel::geometry {

namespace {

Name name_attr{"name"}, density{"density"}, price{"price"}, roughness{"roughness"},
    metalness{"metalness"}, opacity{"opacity"}, rgb{"rgb"}, visual{"visual"},
    PBRMaterial{"PBRMaterial"}, TextureVisuals{"TextureVisuals"}, metallicFactor{"metallicFactor"},
    roughnessFactor{"roughnessFactor"}, alphaMode{"alphaMode"}, alphaCutoff{"alphaCutoff"},
    baseColorFactor{"baseColorFactor"};

// The deprecated threejs_type is accepted and ignored.
nb::object init(Call& c) {
    auto [self, name, density_value, price_value, threejs_type, roughness_value, metalness_value,
          opacity_value, color] = c.args<9>();
    setattr(self, names::uuid, call_method(c.global(names::uuid), names::uuid1, {}));
    setattr(self, name_attr, name);
    setattr(self, density, density_value);
    setattr(self, price, price_value);
    setattr(self, names::color, color);
    setattr(self, roughness, roughness_value);
    setattr(self, metalness, metalness_value);
    setattr(self, opacity, opacity_value);
    return nb::none();
}

nb::object to_trimesh(Call& c) {
    auto [self] = c.args<1>();
    nb::object alpha_opacity = getattr(self, opacity);
    const char* mode = isclose(to_double(alpha_opacity), 1.0) ? "OPAQUE" : "BLEND";
    nb::object rgb_values[3];
    unpack(getattr(getattr(self, names::color), rgb), rgb_values, 3);
    nb::object scale = nb::int_(255);
    nb::list factor;
    for (nb::object& v : rgb_values)
        factor.append(true_divide(v, scale));
    factor.append(getattr(self, opacity));
    nb::object visual_module = getattr(c.global(names::trimesh), visual);
    nb::object pbr = call_kw(getattr(getattr(visual_module, names::material), PBRMaterial), {},
                             {{name_attr, getattr(self, name_attr)},
                              {metallicFactor, getattr(self, metalness)},
                              {roughnessFactor, getattr(self, roughness)},
                              {alphaMode, make_str(mode)},
                              {alphaCutoff, make_float(1.0)},
                              {baseColorFactor, factor}});
    return call_kw(getattr(visual_module, TextureVisuals), {}, {{names::material, pbr}});
}

} // namespace

void bind_material(Module& m) {
    nb::object renamed = m.globals()["_renamed_argument_deprecation"];
    nb::object removed = m.globals()["_removed_argument_deprecation"];
    nb::object version = nb::int_(87);
    auto rename = [&](const char* old_name, const char* new_name) {
        return call(renamed, {make_str(old_name), make_str(new_name), version});
    };
    nb::object deprecations[4] = {
        rename("threejs_roughness", "roughness"),
        rename("threejs_metalness", "metalness"),
        rename("threejs_opacity", "opacity"),
        call(removed, {make_str("threejs_type"), nb::int_(4), version}),
    };
    ClassBuilder cls(m, "Material");
    cls.decorated(
           {"__init__",
            init,
            {self_(), arg("name", Ann::str()).def_none(), arg("density", Ann::float_()).def_none(),
             arg("price", Ann::float_()).def_none(),
             kwonly("threejs_type", Ann::str()).def("MeshStandardMaterial"),
             kwonly("roughness", Ann::float_()).def(1.0),
             kwonly("metalness", Ann::float_()).def(0.5), kwonly("opacity", Ann::float_()).def(1.0),
             kwonly("color", Ann::expr("Color")).def_expr("Color(221, 221, 221)")},
            Ann::returns_none(),
            "A material with physical and visual properties.\n\n"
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
            ":param color: the colour of the material.\n"},
           {deprecations[0], deprecations[1], deprecations[2], deprecations[3]})
        .method({"_to_trimesh", to_trimesh, {self_()}, Ann::expr("trimesh.visual.TextureVisuals")});
    finish(cls, Own::Material);
}

} // namespace tarnel::geometry
