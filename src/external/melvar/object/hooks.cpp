// The hand-written constructor rules: the load options of a load group and the load types of
// the permanent and variable load cases. Enumerations are looked up when the body runs.
#include "object.h"

namespace tarnel::melvar_object {

namespace {

Name load_group_name{"LoadGroup"}, load_case_name{"LoadCase"};
Name load_option_enum{"LoadOption"}, relation_enum{"RelationOption"},
    load_type_enum{"LoadTypeOption"};
Name permanent_type_enum{"PermanentLoadType"}, variable_type_enum{"VariableLoadType"},
    specification_enum{"Specification"};
Name permanent{"PERMANENT"}, variable{"VARIABLE"}, accidental{"ACCIDENTAL"}, seismic{"SEISMIC"};
Name exclusive{"EXCLUSIVE"}, together{"TOGETHER"};
Name self_weight{"SELF_WEIGHT"}, primary_effect{"PRIMARY_EFFECT"}, standard{"STANDARD"};
Name load_option_attr{"load_option"}, relation_attr{"_relation"}, load_type_attr{"_load_type"};
Name direction_attr{"_direction"}, primary_effect_attr{"_primary_effect"},
    specification_attr{"_specification"}, duration_attr{"_duration"};

nb::object member(nb::handle owner, Name& enumeration, Name& name) {
    return getattr(getattr(owner, enumeration), name);
}

[[noreturn]] void refuse(const char* prefix, nb::handle value, const char* suffix) {
    raise(PyExc_ValueError, std::string(prefix) + to_string(value) + suffix);
}

constexpr const char* no_primary_effect = "Primary effect must be a valid load case'";

} // namespace

nb::object load_group_options(Call& c) {
    nb::handle self = c.self(), option = c[3], relation = c[4], load_type = c[5];
    nb::object group = c.global(load_group_name);
    setattr(self, load_option_attr, option);
    nb::object none = nb::none();
    if (eq(option, member(group, load_option_enum, permanent))) {
        setattr(self, relation_attr, none);
        setattr(self, load_type_attr, none);
    } else if (eq(option, member(group, load_option_enum, variable))) {
        if (!is_instance(relation, getattr(group, relation_enum)))
            refuse("Relation type '", relation, "' is not a valid option'");
        setattr(self, relation_attr, relation);
        if (!is_instance(load_type, getattr(group, load_type_enum)))
            refuse("Load type '", load_type, "' is not a valid option'");
        setattr(self, load_type_attr, load_type);
    } else if (eq(option, member(group, load_option_enum, accidental))) {
        setattr(self, relation_attr, member(group, relation_enum, exclusive));
        setattr(self, load_type_attr, none);
    } else if (eq(option, member(group, load_option_enum, seismic))) {
        if (!eq(relation, member(group, relation_enum, exclusive)) &&
            !eq(relation, member(group, relation_enum, together)))
            refuse("Relation type '", relation,
                   "' is not valid in combination with load type 'seismic'");
        setattr(self, relation_attr, relation);
        setattr(self, load_type_attr, none);
    } else {
        refuse("Load option '", option, "' is currently not implemented");
    }
    return none;
}

nb::object permanent_load_type(Call& c) {
    nb::handle self = c.self(), load_type = c[5], direction = c[6], effect = c[7];
    nb::object cases = c.global(load_case_name);
    nb::object none = nb::none();
    if (eq(load_type, member(cases, permanent_type_enum, self_weight))) {
        setattr(self, direction_attr, direction);
        setattr(self, primary_effect_attr, none);
    } else if (eq(load_type, member(cases, permanent_type_enum, primary_effect))) {
        if (effect.is_none())
            raise(PyExc_ValueError, no_primary_effect);
        setattr(self, direction_attr, none);
        setattr(self, primary_effect_attr, effect);
    } else {
        setattr(self, direction_attr, none);
        setattr(self, primary_effect_attr, none);
    }
    return none;
}

nb::object variable_load_type(Call& c) {
    nb::handle self = c.self(), load_type = c[5], specification = c[6], duration = c[7],
               effect = c[8];
    nb::object cases = c.global(load_case_name);
    nb::object none = nb::none();
    nb::object standard_case = member(cases, specification_enum, standard);
    if (eq(load_type, member(cases, variable_type_enum, primary_effect))) {
        if (effect.is_none())
            raise(PyExc_ValueError, no_primary_effect);
        setattr(self, primary_effect_attr, effect);
        setattr(self, specification_attr, standard_case);
    } else {
        if (specification.is_none())
            refuse("Specification '", none, "' is not a valid option'");
        setattr(self, specification_attr, specification);
    }
    if (eq(specification, standard_case)) {
        if (duration.is_none())
            refuse("Duration '", none, "' is not a valid option'");
        setattr(self, duration_attr, duration);
    }
    return none;
}

} // namespace tarnel::melvar_object
