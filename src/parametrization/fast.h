// Guarded fast paths of the form walks and the field bodies. While the module names that the
// bodies use still bind the objects the module bound and the module's own classes are unchanged
// since it loaded, the bodies call one another's C++ directly and read the attributes of the
// module's own instances from their __dict__; otherwise they take the generic route through
// Python calls, attribute lookups and module names.
#pragma once

#include "parametrization.h"

#include "binding/access.h"

#include <array>
#include <initializer_list>
#include <vector>

namespace tarnel::parametrization {

// Keeps the module's own objects for the fast paths and records the version tags of its own
// classes; called once the body has bound everything.
void keep_own_objects(Module& m);

// What the fast paths keep of the module's classes and of the classes they meet, with the module.
struct FastCaches : ModuleState::Native {
    // The version tag of each own class when the module loaded.
    std::array<unsigned int, 64> load_tags{};
    // Answers of isinstance(x, cls) for abstract classes, by the version tags of x's class and of
    // cls (each unique to one state of one class) and the abstract classes' cache token (which
    // every registration changes).
    struct Answer {
        unsigned int tag = 0, cls_tag = 0;
        long long token = -1;
        bool answer = false;
    };
    std::array<Answer, 16> answers{};
    // Where the field bodies found the attributes they read, a place per class a body reads.
    binding::HeldPlace option_field, boolean_field, simple_fields[3], number_fields[2],
        output_field, function_lookup, group_store;
};

class Fast {
  public:
    explicit Fast(Call& call);
    uint64_t mask;
    Call& c;
    ModuleState& state;
    FastCaches& caches;
    // The module names hold the module's own objects; asked at each use, so that a name patched
    // during a walk is seen at once.
    bool on() const { return state.holds(mask); }

    nb::handle own(Kept k) const { return state.object(k); }
    // The module's `Field`, on which the select and output fields call the visibility.
    nb::object field_class() const {
        return on() ? nb::borrow(own(Kept::Field)) : c.global(names::Field);
    }
    // obj's class is exactly the own class `k`, unchanged since the module loaded.
    bool is(nb::handle obj, Kept k) const {
        PyTypeObject* cls = Py_TYPE(obj.ptr());
        return reinterpret_cast<PyObject*>(cls) == state.object(k) && tagged_as(cls, k);
    }
    // The own class `k` is unchanged since the module loaded.
    bool unchanged(Kept k) const {
        return tagged_as(reinterpret_cast<PyTypeObject*>(state.object(k)), k);
    }
    // `cls` is one of the module's own field classes (Field included), unchanged.
    bool own_field_class(nb::handle cls) const;
    // The class attribute `_type` of an instance that `is` an own class.
    static nb::handle type_text(nb::handle obj);
    // Where the own Lookup's instances keep `_target`, found at the first one read.
    mutable binding::AttributeSlot lookup_target;
    // While a form definition is built: the names of its definitions in the order the name check
    // reads them, and whether every definition so far was made here (so that the names are all).
    mutable std::vector<nb::object>* names = nullptr;
    mutable bool names_complete = true;

  private:
    bool tagged_as(PyTypeObject* cls, Kept k) const {
        const unsigned int tag = type_tag(cls);
        return tag != 0 && tag == caches.load_tags[static_cast<int>(k)];
    }
};

// The values of the instance's attributes `names`, in order, when its __dict__ holds exactly
// these names (so that no instance attribute shadows a method); false otherwise.
bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out);
// The same for a call site that always reads the same names and keeps where they sat.
bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out,
                binding::HeldPlace& place);
// The same for a call site read with instances of a few classes: a place for each.
template <size_t N>
bool read_attrs(nb::handle obj, std::initializer_list<Name*> names, nb::object* out,
                binding::HeldPlace (&places)[N]) {
    binding::HeldPlace* place = &places[0];
    for (binding::HeldPlace& p : places)
        if (p.type == Py_TYPE(obj.ptr()) || !p.type) {
            place = &p;
            break;
        }
    return read_attrs(obj, names, out, *place);
}

// A new dict of `keys` mapped to `values` (one per key, in order), copied from a template of
// the keys kept in slot `k` (made at its first use): the copy clones the template's key table in
// one piece, where building the dict inserts key by key.
nb::object shaped(const Fast& f, Kept k, std::initializer_list<Name*> keys,
                  std::initializer_list<nb::handle> values);
// The same for `n` keys and values in arrays.
nb::object shaped(const Fast& f, Kept k, Name* const* keys, const nb::handle* values, size_t n);

// isinstance(obj, numbers.Number), through the module's `numbers`; the built-in numbers answer
// without the abstract class's check while `numbers.Number` is the class the module loaded.
bool is_number(Call& c, nb::handle obj);

// isinstance(obj, cls) for a class made by ABCMeta, answered once per class of obj while no
// registration, class change or patched instance check can change the answer.
bool abc_isinstance(Call& c, nb::handle obj, nb::handle cls);

// The dotted-key helpers: the module's own functions run directly, anything else bound under
// their names is called.
nb::object get_key(const Fast& f, nb::handle params, nb::handle key);
// The same, or an invalid object when the path is missing (_ParamNotFoundError).
nb::object find_key(const Fast& f, nb::handle params, nb::handle key);
void add_key(const Fast& f, nb::handle dictionary, nb::handle key, nb::handle value);
// The bodies of keys.cpp: the value at a dotted key, or invalid when it is missing; and
// _add_key_recursive for a text key.
nb::object find_checked_key(Call& c, nb::handle params, nb::handle key);
void store_key(Call& c, nb::handle dictionary, nb::handle key, nb::handle value);

// callback(params=..., entity_id=..., entity_name=...).
nb::object call_callback(Call& c, nb::handle callback, nb::handle params, nb::handle entity_id,
                         nb::handle entity_name);

// The constraint evaluation of constraints.cpp; `cls` is the class the operations are called on.
nb::object handle_visible(const Fast& f, nb::handle cls, nb::handle constraint, nb::handle params,
                          nb::handle array_name, nb::handle entity_id, nb::handle entity_name,
                          nb::object& report);
nb::object get_visibility(const Fast& f, nb::handle cls, nb::handle visible, nb::handle params,
                          nb::handle array_name, nb::handle entity_id, nb::handle entity_name);
nb::object valid_visible(const Fast& f, nb::handle operand, nb::handle params, nb::handle entity_id,
                         nb::handle entity_name);
nb::object get_min_max(const Fast& f, nb::handle cls, nb::handle constraint, nb::handle params,
                       nb::handle array_name, nb::handle entity_id, nb::handle entity_name);
// A FunctionLookup of the module evaluated directly (conditions.cpp), or invalid.
nb::object function_lookup_fast(const Fast& f, nb::handle self, nb::handle params);
// operand._evaluate(params), direct for the module's own lookups.
nb::object evaluate(const Fast& f, nb::handle operand, nb::handle params);
// The placeholder entity of validation.
nb::handle placeholder_id();
nb::handle placeholder_name();

// Field._default_generate for a field whose entry is built: visibility, reports, result.
nb::object default_generate_fast(const Fast& f, nb::handle self, nb::handle entry,
                                 nb::handle visible, nb::handle label, nb::handle name,
                                 nb::handle params, nb::handle entity_id, nb::handle entity_name);
// Field._validate up to its value test, outside a dynamic array: the stored value of a visible
// field, or invalid when it is not visible; `path` receives the path of the value.
nb::object visible_value(const Fast& f, nb::handle self, nb::handle own_name, nb::handle visible,
                         nb::handle name, nb::handle params, nb::object& path);

// The field bodies for instances of the module's own classes: each returns an invalid object
// when `element` is not one it handles directly.
nb::object fast_entry(const Fast& f, nb::handle element, nb::handle name);
nb::object fast_generate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                         nb::handle entity_id, nb::handle entity_name);
// _generate of a row element (dynamic_array_name given); invalid for the generic route.
nb::object fast_row_generate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                             nb::handle array_name, nb::handle entity_id, nb::handle entity_name);
nb::object fast_validate(const Fast& f, nb::handle element, nb::handle name, nb::handle params,
                         nb::handle valid);

// What building the definition entry of an own element does besides building it (its checks
// and the calls it makes), for an entry that is thrown away: true when done, false when the
// entry is to be built.
bool fast_check(const Fast& f, nb::handle element);

// Per family (number.cpp, simple_fields.cpp, select.cpp, display.cpp).
bool number_check_fast(const Fast& f, nb::handle self);
bool simple_check_fast(const Fast& f, nb::handle self);
bool option_check_fast(const Fast& f, nb::handle self);
bool output_check_fast(const Fast& f, nb::handle self);
nb::object number_entry_fast(const Fast& f, nb::handle self, nb::handle name);
nb::object number_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name,
                                nb::handle array_name = nb::handle(Py_None));
// The value test of one row cell of an own number field, or false when it takes the generic route.
bool number_cell_fast(const Fast& f, nb::handle self, nb::handle value, nb::handle row);
nb::object number_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid);
nb::object simple_entry_fast(const Fast& f, nb::handle self, nb::handle name);
nb::object simple_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name);
nb::object simple_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid);
nb::object option_entry_fast(const Fast& f, nb::handle self, nb::handle name);
nb::object option_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name);
nb::object option_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid);
nb::object output_entry_fast(const Fast& f, nb::handle self, nb::handle name);
nb::object output_generate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle entity_id, nb::handle entity_name);
nb::object output_validate_fast(const Fast& f, nb::handle self, nb::handle name, nb::handle params,
                                nb::handle valid);

} // namespace tarnel::parametrization
