// The hand-written constructor rules: the load options of a load group and the load types of
// the permanent and variable load cases. Enumerations are looked up when the body runs.
#include "object.h"

#include "binding/access.h"
#include "binding/class_path.h"

namespace tarnel::melvar_object {

namespace names {
inline Name LoadGroup{"LoadGroup"}, LoadCase{"LoadCase"};
inline Name LoadOption{"LoadOption"}, RelationOption{"RelationOption"},
    LoadTypeOption{"LoadTypeOption"};
inline Name PermanentLoadType{"PermanentLoadType"}, VariableLoadType{"VariableLoadType"},
    Specification{"Specification"};
inline Name PERMANENT{"PERMANENT"}, VARIABLE{"VARIABLE"}, ACCIDENTAL{"ACCIDENTAL"},
    SEISMIC{"SEISMIC"};
inline Name EXCLUSIVE{"EXCLUSIVE"}, TOGETHER{"TOGETHER"};
inline Name SELF_WEIGHT{"SELF_WEIGHT"}, PRIMARY_EFFECT{"PRIMARY_EFFECT"}, STANDARD{"STANDARD"};
inline Name load_option{"load_option"}, _relation{"_relation"}, _load_type{"_load_type"};
inline Name _direction{"_direction"}, _primary_effect{"_primary_effect"},
    _specification{"_specification"}, _duration{"_duration"};
} // namespace names

namespace {

// owner.<enumeration>, or owner.<enumeration>.<name>, remembered while the owner is the same
// object and the path of class attributes it was found by holds.
class Lookup {
  public:
    // Without a name, get() gives the enumeration class itself, as an isinstance test needs. With
    // one, it gives that member. Both names are held by reference or pointer and must outlive the
    // lookup.
    Lookup(Name& enumeration, Name* name = nullptr) : enumeration_(enumeration), name_(name) {}
    // The three raw pointers own references, so a copied lookup would release them twice.
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;
    ~Lookup() {
        Py_XDECREF(owner_);
        Py_XDECREF(through_);
        Py_XDECREF(value_);
    }

    nb::object get(nb::handle owner) {
        // An empty entry has a null owner_, which matches no real owner, so the first call goes on
        // to the full lookup.
        if (owner.ptr() == owner_ && path_.holds())
            return nb::borrow(value_);
        nb::object e = getattr(owner, enumeration_);
        nb::object v = name_ ? getattr(e, *name_) : e;
        // The owner is dropped before the path is rebuilt, so an entry that is half replaced
        // cannot be taken for a valid one.
        Py_CLEAR(owner_);
        path_.clear();
        // The result is remembered only if walking the class attributes reaches the very objects
        // getattr returned. An owner or enumeration that answers in another way is looked up
        // afresh on each call.
        if (path_.from_class(owner.ptr(), enumeration_.ptr()) == e.ptr() &&
            (!name_ || path_.from_class(e.ptr(), name_->ptr()) == v.ptr())) {
            Py_XSETREF(value_, Py_NewRef(v.ptr()));
            Py_XSETREF(through_, Py_NewRef(e.ptr()));
            // Set last, since a matching owner_ is what makes the entry usable.
            owner_ = Py_NewRef(owner.ptr());
        }
        return v;
    }

    int traverse(visitproc visit, void* arg) const {
        // Reports the owned references to Python's cycle collector. Py_VISIT skips null pointers
        // and returns early when the visitor gives a nonzero result.
        Py_VISIT(owner_);
        Py_VISIT(through_);
        Py_VISIT(value_);
        return 0;
    }

  private:
    Name& enumeration_;
    Name* name_;
    PyObject* owner_ = nullptr; // with the two below: strong references
    PyObject* through_ = nullptr;
    PyObject* value_ = nullptr;
    ClassPath path_;
};

nb::object member(nb::handle owner, Name& enumeration, Name& name) {
    return getattr(getattr(owner, enumeration), name);
}

// What the load group's constructor step looks up and where its instances keep what it stores.
struct GroupSites : ModuleState::Native {
    // Each lookup remembers one owner and one result, so every member the constructor compares
    // with has its own. The last two have no member name and yield the classes for the instance
    // tests.
    Lookup option_permanent{names::LoadOption, &names::PERMANENT},
        option_variable{names::LoadOption, &names::VARIABLE},
        option_accidental{names::LoadOption, &names::ACCIDENTAL},
        option_seismic{names::LoadOption, &names::SEISMIC},
        relation_exclusive{names::RelationOption, &names::EXCLUSIVE},
        relation_together{names::RelationOption, &names::TOGETHER},
        relation_class{names::RelationOption}, load_type_class{names::LoadTypeOption};
    // One slot for each stored attribute. A slot must be passed to store() together with the same
    // attribute name each time.
    AttributeSlot load_option_slot, relation_slot, load_type_slot;

    int traverse(visitproc visit, void* arg) override {
        // A Lookup added to this struct must be listed here too, or the collector would not see
        // the references it holds.
        for (const Lookup* l :
             {&option_permanent, &option_variable, &option_accidental, &option_seismic,
              &relation_exclusive, &relation_together, &relation_class, &load_type_class})
            if (int r = l->traverse(visit, arg))
                return r;
        return 0;
    }
};

// A store as setattr makes it, straight into the instance where its class allows.
void store(nb::handle self, Name& name, AttributeSlot& slot, nb::handle value) {
    if (!direct_set(self.ptr(), name.ptr(), value.ptr(), slot))
        setattr(self, name, value);
}

[[noreturn]] void refuse(const char* prefix, nb::handle value, const char* suffix) {
    raise(PyExc_ValueError, std::string(prefix) + to_text(value) + suffix);
}

constexpr const char* no_primary_effect = "Primary effect must be a valid load case'";

} // namespace

nb::object load_group_options(Call& c) {
    // The indices follow the parameter order of load_group_init, where self is 0, so load_option
    // is 3, relation 4 and load_type 5. Reordering those parameters means changing these numbers.
    nb::handle self = c.self(), option = c[3], relation = c[4], load_type = c[5];
    GroupSites& s = c.state().native<GroupSites>();
    nb::object group = c.global(names::LoadGroup);
    store(self, names::load_option, s.load_option_slot, option);
    nb::object none = nb::none();
    // A permanent group drops whatever relation and load type were passed and stores None for
    // both.
    if (eq(option, s.option_permanent.get(group))) {
        store(self, names::_relation, s.relation_slot, none);
        store(self, names::_load_type, s.load_type_slot, none);
    } else if (eq(option, s.option_variable.get(group))) {
        // A variable group needs both arguments. None is no instance of either enumeration, so
        // leaving one out is refused here.
        if (!is_instance(relation, s.relation_class.get(group)))
            refuse("Relation type '", relation, "' is not a valid option'");
        store(self, names::_relation, s.relation_slot, relation);
        if (!is_instance(load_type, s.load_type_class.get(group)))
            refuse("Load type '", load_type, "' is not a valid option'");
        store(self, names::_load_type, s.load_type_slot, load_type);
    } else if (eq(option, s.option_accidental.get(group))) {
        // An accidental group is exclusive whatever relation the caller passed.
        store(self, names::_relation, s.relation_slot, s.relation_exclusive.get(group));
        store(self, names::_load_type, s.load_type_slot, none);
    } else if (eq(option, s.option_seismic.get(group))) {
        // STANDARD and None are both refused for a seismic group. The load type argument is not
        // looked at, and None is stored.
        if (!eq(relation, s.relation_exclusive.get(group)) &&
            !eq(relation, s.relation_together.get(group)))
            refuse("Relation type '", relation,
                   "' is not valid in combination with load type 'seismic'");
        store(self, names::_relation, s.relation_slot, relation);
        store(self, names::_load_type, s.load_type_slot, none);
    } else {
        refuse("Load option '", option, "' is currently not implemented");
    }
    return none;
}

nb::object permanent_load_type(Call& c) {
    // Positions in permanent_load_case_init: load_type is 5, direction 6 and primary_effect 7.
    nb::handle self = c.self(), load_type = c[5], direction = c[6], effect = c[7];
    nb::object cases = c.global(names::LoadCase);
    nb::object none = nb::none();
    if (eq(load_type, member(cases, names::PermanentLoadType, names::SELF_WEIGHT))) {
        // The direction is stored as given, None included, and a primary effect passed along with
        // it is dropped.
        setattr(self, names::_direction, direction);
        setattr(self, names::_primary_effect, none);
    } else if (eq(load_type, member(cases, names::PermanentLoadType, names::PRIMARY_EFFECT))) {
        if (effect.is_none())
            raise(PyExc_ValueError, no_primary_effect);
        setattr(self, names::_direction, none);
        setattr(self, names::_primary_effect, effect);
    } else {
        // Reached for STANDARD: neither a direction nor a primary effect is kept, even if one was
        // passed.
        setattr(self, names::_direction, none);
        setattr(self, names::_primary_effect, none);
    }
    return none;
}

nb::object variable_load_type(Call& c) {
    // Positions in variable_load_case_init. The master argument at 9 is stored by the
    // constructor's own step and not read here.
    nb::handle self = c.self(), load_type = c[5], specification = c[6], duration = c[7],
               effect = c[8];
    nb::object cases = c.global(names::LoadCase);
    nb::object none = nb::none();
    nb::object standard_case = member(cases, names::Specification, names::STANDARD);
    if (eq(load_type, member(cases, names::VariableLoadType, names::PRIMARY_EFFECT))) {
        if (effect.is_none())
            raise(PyExc_ValueError, no_primary_effect);
        setattr(self, names::_primary_effect, effect);
        // A primary effect case is stored as STANDARD whatever specification was passed.
        setattr(self, names::_specification, standard_case);
    } else {
        if (specification.is_none())
            refuse("Specification '", none, "' is not a valid option'");
        setattr(self, names::_specification, specification);
    }
    // The argument is tested, not the stored _specification. A primary effect case created without
    // a specification therefore needs no duration and keeps the None stored before this hook ran.
    if (eq(specification, standard_case)) {
        if (duration.is_none())
            refuse("Duration '", none, "' is not a valid option'");
        setattr(self, names::_duration, duration);
    }
    return none;
}

} // namespace tarnel::melvar_object
