// The parameters of create_bar and create_bar_layer. ReinforcedCrossSection declares them, and
// the fennick module's Member, which passes its bars on to one, takes them from here: constants
// in a header, no link between the two modules.
#pragma once

#include "binding/function.h"

#include <initializer_list>

namespace tarnel::fennick_objects {

inline constexpr std::initializer_list<binding::Param> create_bar_params = {
    binding::self_(), binding::arg("coordinates", binding::Ann::expr("Tuple[float, float]")),
    binding::arg("diameter", binding::Ann::float_()),
    binding::arg("material", binding::Ann::expr("MatReinforcement"))};

inline constexpr std::initializer_list<binding::Param> create_bar_layer_params = {
    binding::self_(),
    binding::kwonly("origin", binding::Ann::expr("Tuple[float, float]")),
    binding::kwonly("diameter", binding::Ann::float_()),
    binding::kwonly("material", binding::Ann::expr("MatReinforcement")),
    binding::kwonly("number_of_bars", binding::Ann::int_()),
    binding::kwonly("delta_y", binding::Ann::float_()).def_none(),
    binding::kwonly("delta_z", binding::Ann::float_()).def_none()};

} // namespace tarnel::fennick_objects
