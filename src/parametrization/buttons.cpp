// Bodies of the interactions, the action buttons and the child entity manager: elements that
// hold no value of their own and only declare themselves to the front end.
#include "parametrization.h"

#include <string>

namespace tarnel::parametrization {

namespace {

namespace battrs {
inline Name view{"_view"}, selection{"_selection"}, min_select{"_min_select"},
    max_select{"_max_select"}, ui_name{"_ui_name"}, method{"_method"}, longpoll{"_longpoll"},
    visible{"_visible"}, always_available{"_always_available"}, flex{"_flex"},
    description{"_description"}, interaction{"_interaction"}, button_type{"_button_type"},
    entity_type_name{"_entity_type_name"}, serialize{"_serialize"}, Interaction{"Interaction"},
    ActionButton{"_ActionButton"};
inline Name kw_ui_name{"ui_name"}, kw_visible{"visible"};
inline Name k_view{"view"}, k_include{"include"}, k_min_select{"min_select"},
    k_max_select{"max_select"}, k_ui_name{"ui_name"}, k_method{"method"}, k_longpoll{"longpoll"},
    k_always{"alwaysAvailable"}, k_flex{"flex"}, k_visible{"visible"}, k_interaction{"interaction"},
    k_entity_type_name{"entity_type_name"};
} // namespace battrs

nb::object class_member(Call& c, Name& cls, Name& member) {
    return getattr(c.global(cls), member);
}

} // namespace

// ---- Interactions ---------------------------------------------------------------------------

nb::object interaction_init(Call& c) {
    auto [self, view, selection] = c.args<3>();
    setattr(self, battrs::view, view);
    setattr(self, battrs::selection, selection);
    return nb::none();
}

nb::object interaction_serialize(Call& c) {
    nb::handle self = c.self();
    nb::dict out;
    set_item(out, keys::type, getattr(self, attrs::type));
    set_item(out, battrs::k_view, getattr(self, battrs::view));
    nb::object selection = getattr(self, battrs::selection);
    set_item(out, battrs::k_include, truth(selection) ? nb::handle(selection) : nb::none());
    return std::move(out);
}

nb::object map_select_init(Call& c) {
    auto [self, view, selection, min_select, max_select] = c.args<5>();
    call(class_member(c, battrs::Interaction, attrs::dunder_init), {self, view, selection});
    nb::object one = checked(PyLong_FromLong(1));
    if (compare(min_select, one, Py_LT))
        raise(PyExc_ValueError, "min_select must be >= 1");
    setattr(self, battrs::min_select, min_select);
    if (!max_select.is_none() && compare(max_select, min_select, Py_LT))
        raise(PyExc_ValueError, "max_select must be >= min_select");
    setattr(self, battrs::max_select, max_select);
    return nb::none();
}

nb::object map_select_serialize(Call& c) {
    nb::handle self = c.self();
    nb::object out = call(class_member(c, battrs::Interaction, battrs::serialize), {self});
    set_item(out, battrs::k_min_select, getattr(self, battrs::min_select));
    set_item(out, battrs::k_max_select, getattr(self, battrs::max_select));
    return out;
}

// ---- Buttons --------------------------------------------------------------------------------

nb::object button_base_init(Call& c) {
    auto [self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction] = c.args<9>();
    check_signature(c, visible, ui_name);
    check_limit("The 'description' in button '", to_string(ui_name), description, 200);
    setattr(self, battrs::ui_name, ui_name);
    setattr(self, battrs::method, method);
    setattr(self, battrs::longpoll, longpoll);
    setattr(self, battrs::visible, visible);
    setattr(self, battrs::always_available, always_available);
    setattr(self, battrs::flex, flex);
    setattr(self, battrs::description, description);
    setattr(self, battrs::interaction, interaction);
    return nb::none();
}

// The four buttons hand their eight values on in order.
nb::object button_init(Call& c) {
    auto [self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction] = c.args<9>();
    call(class_member(c, battrs::ActionButton, attrs::dunder_init),
         {self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction});
    return nb::none();
}

nb::object button_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, keys::name, name);
    set_item(entry, keys::parametrization_path, name);
    set_item(entry, battrs::k_ui_name, getattr(self, battrs::ui_name));
    set_item(entry, keys::description, getattr(self, battrs::description));
    set_item(entry, battrs::k_method, getattr(self, battrs::method));
    set_item(entry, battrs::k_longpoll, getattr(self, battrs::longpoll));
    set_item(entry, keys::type, getattr(self, battrs::button_type));
    set_item(entry, battrs::k_always, getattr(self, battrs::always_available));
    set_item(entry, battrs::k_flex, getattr(self, battrs::flex));
    entry_tail(entry);
    nb::object interaction = getattr(self, battrs::interaction);
    if (truth(interaction))
        set_item(entry, battrs::k_interaction, call_method(interaction, battrs::serialize));
    return std::move(entry);
}

nb::object button_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name] = c.args<5>();
    nb::object entry = call_method(self, attrs::generate_entity_type, {name});
    auto [visible, report] =
        handled_visibility(c, getattr(self, battrs::visible), params, {}, entity_id, entity_name);
    nb::list reports;
    if (truth(report))
        reports.append(report);
    set_item(entry, battrs::k_visible, visible);
    set_item(entry, keys::callback_exceptions, reports);
    nb::list summary;
    add_report_summaries(summary, getattr(self, battrs::ui_name), name, reports);
    return evaluation_result(entry, summary, nb::list());
}

// ---- Child entity manager -------------------------------------------------------------------

nb::object child_manager_init(Call& c) {
    auto [self, entity_type_name, visible] = c.args<3>();
    setattr(self, battrs::entity_type_name, entity_type_name);
    nb::object label = make_str("ChildEntityManager ('" + to_string(entity_type_name) + "')");
    call_kw(getattr(c.global(names::Field), attrs::dunder_init), {self},
            {{battrs::kw_ui_name, label}, {battrs::kw_visible, visible}});
    return nb::none();
}

nb::object child_manager_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, keys::type, getattr(self, attrs::type));
    set_item(entry, battrs::k_entity_type_name, getattr(self, battrs::entity_type_name));
    set_item(entry, battrs::k_visible, nb::none());
    set_item(entry, keys::parametrization_path, name);
    set_item(entry, keys::callback_exceptions, nb::list());
    return std::move(entry);
}

} // namespace tarnel::parametrization
