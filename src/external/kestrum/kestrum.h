// tarnel.external.kestrum: a kestrum model recorded as calls of the program's API, made from
// record tables (handles.cpp) and recording tables (recorder.h, interfaces.cpp).
#pragma once

#include "binding/binding.h"
#include "binding/record.h"

namespace tarnel::kestrum {

using namespace tarnel::binding;
using namespace tarnel::binding::record;

// The class docstrings, each on a line of its own between line breaks with indentation.
#define KESTRUM_DOC(text) "\n    " text "\n    "
#define KESTRUM_HANDLE_DOC                                                                         \
    KESTRUM_DOC("Do not use this __init__ directly, but create the object from :class:`Model`")
#define KESTRUM_INTERFACE_DOC(property)                                                            \
    KESTRUM_DOC("Do not use this __init__ directly, but use :attr:`Model." property "`")

// The module state's slots.
enum Own : int {
    own_point,        // _Point3D, the module's own while the namespace binds it
    own_instructions, // _InstructionList, the module's own while the namespace binds it
    own_add_function, // its add_function and add_property as made
    own_add_property,
};

// Records (name, value) in the instruction list `list`, as list.add_function (or add_property)
// does: appended in place while `list` is exactly the module's own instruction list with its own
// methods, else through the method.
class Appender {
  public:
    Appender(Call& c, nb::handle list, bool property);
    void operator()(nb::handle name, nb::handle value);

  private:
    nb::handle list_;
    bool direct_ = false;
    bool property_;
    nb::object method_;
};

// `_Point3D.from_tuple(xyz).serialize()`, the names looked up when it runs.
nb::object point_record(const Call& c, nb::handle xyz);

// KestrumAnalysis, the first class of the namespace.
void bind_analysis(Module& m);
// The value classes, the instruction list, the object and reference classes, in binding order.
void bind_values(Module& m);
// The thirteen handle classes with their nested enumerations.
void bind_handles(Module& m);
// _Interface, the twelve object interfaces, the result and calculation interfaces.
void bind_interfaces(Module& m);
// Model.
void bind_model(Module& m);

} // namespace tarnel::kestrum
