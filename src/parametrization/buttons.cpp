// Bodies of the interactions, the action buttons and the child entity manager: elements that
// hold no value of their own and only declare themselves to the front end.
#include "parametrization.h"

#include <string>

namespace tarnel::parametrization {

namespace {

// Fetches an attribute from a class object looked up by name, not from an instance. A method taken
// this way is not bound, so callers put self first in the argument list. This is how
// map_select_init and map_select_serialize reach the Interaction versions of methods they replace;
// a lookup through self would find the replacing method again and recurse.
nb::object class_member(Call& c, Name& cls, Name& member) {
    return getattr(c.global(cls), member);
}

} // namespace

// ---- Interactions ---------------------------------------------------------------------------

nb::object interaction_init(Call& c) {
    auto [self, view, selection] = c.args<3>();
    setattr(self, names::view, view);
    // Stored as given, without a check for emptiness; interaction_serialize later treats None and
    // an empty list alike.
    setattr(self, names::selection, selection);
    return nb::none();
}

nb::object interaction_serialize(Call& c) {
    nb::handle self = c.self();
    nb::dict out;
    // The tag is read through self, so a subclass with its own _type is serialized under that tag
    // by this same body.
    set_item(out, names::type, getattr(self, names::_type));
    set_item(out, names::k_view, getattr(self, names::view));
    nb::object selection = getattr(self, names::selection);
    // Selection is tested for truth, not for None: an empty list goes out as None, while a list
    // with one entry goes out unchanged.
    set_item(out, names::k_include, truth(selection) ? nb::handle(selection) : nb::none());
    return std::move(out);
}

nb::object map_select_init(Call& c) {
    // The base __init__ runs first and sets view and selection; only then are the two limits
    // checked. A minimum of 0 is refused, 2 with a maximum of 1 is refused, and 3 with a maximum
    // of 3 passes.
    auto [self, view, selection, min_select, max_select] = c.args<5>();
    call(class_member(c, names::Interaction, names::dunder_init), {self, view, selection});
    // The limits arrive as Python objects, so the bound has to be a Python integer too for the
    // rich comparison.
    nb::object one = checked(PyLong_FromLong(1));
    if (compare(min_select, one, Py_LT))
        raise(PyExc_ValueError, "min_select must be >= 1");
    setattr(self, names::min_select, min_select);
    // None means no upper limit and must be tested first, because Python cannot order None against
    // an integer. As min_select has passed its own check by now, an accepted maximum is at least 1
    // as well.
    if (!max_select.is_none() && compare(max_select, min_select, Py_LT))
        raise(PyExc_ValueError, "max_select must be >= min_select");
    setattr(self, names::max_select, max_select);
    return nb::none();
}

nb::object map_select_serialize(Call& c) {
    nb::handle self = c.self();
    // The dictionary built by the base method is extended in place, so the type, view and
    // selection keys stay defined in one spot.
    nb::object out = call(class_member(c, names::Interaction, names::_serialize), {self});
    set_item(out, names::k_min_select, getattr(self, names::min_select));
    set_item(out, names::k_max_select, getattr(self, names::max_select));
    return out;
}

// ---- Buttons --------------------------------------------------------------------------------

nb::object button_base_init(Call& c) {
    auto [self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction] = c.args<9>();
    // Both checks come before the first setattr, so a button refused here has had none of its
    // attributes written by this body.
    check_signature(c, visible, ui_name);
    // The limit handed over for the description is 200; the button's name goes along so that the
    // message can tell which button is meant.
    check_limit("The 'description' in button '", to_text(ui_name), description, 200);
    setattr(self, names::ui_name, ui_name);
    setattr(self, names::method, method);
    setattr(self, names::longpoll, longpoll);
    setattr(self, names::visible, visible);
    setattr(self, names::always_available, always_available);
    setattr(self, names::flex, flex);
    setattr(self, names::_description, description);
    // May be None for a button without an interaction; button_entry tests for that before it
    // serializes.
    setattr(self, names::interaction, interaction);
    return nb::none();
}

// The four buttons hand their eight values on in order.
nb::object button_init(Call& c) {
    auto [self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction] = c.args<9>();
    // The values are passed by position, so this list must keep the order in which
    // button_base_init unpacks them. Swapping neighbours such as longpoll and visible would still
    // compile and would store each under the other's attribute.
    call(class_member(c, names::ActionButton, names::dunder_init),
         {self, ui_name, method, longpoll, visible, always_available, flex, description,
          interaction});
    return nb::none();
}

nb::object button_entry(Call& c) {
    // Builds the part of the entry that does not depend on params; button_generate adds the
    // visibility and the callback reports afterwards.
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, names::kw_name, name);
    // The same name fills both keys, so a button's path is simply the name it was generated under.
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::kw_ui_name, getattr(self, names::ui_name));
    set_item(entry, names::kw_description, getattr(self, names::_description));
    set_item(entry, names::k_method, getattr(self, names::method));
    set_item(entry, names::k_longpoll, getattr(self, names::longpoll));
    // The type comes from an attribute of the instance that button_base_init does not set.
    set_item(entry, names::type, getattr(self, names::button_type));
    set_item(entry, names::k_always, getattr(self, names::always_available));
    set_item(entry, names::k_flex, getattr(self, names::flex));
    entry_tail(entry);
    nb::object interaction = getattr(self, names::interaction);
    // Without an interaction the key is left out altogether, rather than set to None. The call
    // goes through the instance, so a map selection adds its minimum and maximum by way of
    // map_select_serialize.
    if (truth(interaction))
        set_item(entry, names::k_interaction, call_method(interaction, names::_serialize));
    return std::move(entry);
}

nb::object button_generate(Call& c) {
    auto [self, name, params, entity_id, entity_name] = c.args<5>();
    // Called through the instance, so a subclass that replaces this method supplies its own entry
    // and still gets the visibility handling below.
    nb::object entry = call_method(self, names::generate_entity_type, {name});
    auto [visible, report] =
        handled_visibility(c, getattr(self, names::visible), params, {}, entity_id, entity_name);
    // Holds at most one report, the one from the visibility evaluation. The list is written into
    // the entry even when empty, so the key is present either way.
    nb::list reports;
    if (truth(report))
        reports.append(report);
    set_item(entry, names::kw_visible, visible);
    set_item(entry, names::callback_exceptions, reports);
    nb::list summary;
    // The summary is filled from the same reports as the entry, labelled with both the button's
    // ui_name and its name.
    add_report_summaries(summary, getattr(self, names::ui_name), name, reports);
    return evaluation_result(entry, summary, nb::list());
}

// ---- Child entity manager -------------------------------------------------------------------

nb::object child_manager_init(Call& c) {
    auto [self, entity_type_name, visible] = c.args<3>();
    setattr(self, names::entity_type_name, entity_type_name);
    // The caller gives no label for this element, so one is derived from the type: for 'Pile' it
    // reads ChildEntityManager ('Pile').
    nb::object label = str_passing("ChildEntityManager ('" + to_text(entity_type_name) + "')");
    // Field's __init__ is called on the class with self passed explicitly, and by keyword, so the
    // parameters not named here keep the defaults declared there.
    call_kw(getattr(c.global(names::Field), names::dunder_init), {self},
            {{names::kw_ui_name, label}, {names::kw_visible, visible}});
    return nb::none();
}

nb::object child_manager_entry(Call& c) {
    auto [self, name] = c.args<2>();
    nb::dict entry;
    set_item(entry, names::type, getattr(self, names::_type));
    set_item(entry, names::k_entity_type_name, getattr(self, names::entity_type_name));
    // The visible value stored on the element is not evaluated in this body: the entry starts with
    // None here and with a new empty list of callback exceptions below.
    set_item(entry, names::kw_visible, nb::none());
    set_item(entry, names::parametrization_path, name);
    set_item(entry, names::callback_exceptions, nb::list());
    return std::move(entry);
}

} // namespace tarnel::parametrization
