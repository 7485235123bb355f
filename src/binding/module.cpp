#include "binding/module.h"

#include "binding/cpython/internals.h"

#include "binding/call.h"
#include "binding/interpreter.h"
#include "binding/state.h"

#include <frameobject.h>

#include <cstdio>
#include <string>

namespace tarnel::binding {

namespace {

// Each extension module links its own copy of this library, so the frame is per module. It
// owns no Python object: the module's objects live in its state, and what the frame makes in an
// interpreter is a part of the binding layer's state there.
struct Frame {
    PyModuleDef def;
    PyModuleDef_Slot slots[3];
    const ModuleSpec* definition = nullptr;
    PyObject* module = nullptr; // the one initialised module object (not owned)
    int64_t interpreter = -1;   // the interpreter that loads or loaded the module
    bool loaded = false;        // a load succeeded there: the process is that interpreter's
};
Frame frame;

// nanobind keeps the record of the kit's domain in a capsule of the interpreter's dict and frees
// records only when the process exits. The record of an ended interpreter, emptied there by its
// last anchor, is handed to the next interpreter, where nanobind readies it again: interpreters
// do not each leave one behind.
struct Record {
    std::string key;            // of its capsule in the interpreter's dict
    const char* name = nullptr; // the capsule's name
    void* pointer = nullptr;
    int64_t interpreter = -1; // where it was used
};
Record spare; // an ended interpreter's record, or none

bool interpreter_lives(int64_t id) {
    for (PyInterpreterState* i = PyInterpreterState_Head(); i; i = PyInterpreterState_Next(i))
        if (PyInterpreterState_GetID(i) == id)
            return true;
    return false;
}

// The spare record, published where nanobind looks for one, in an interpreter that has none yet.
void offer_spare(PyObject* registry) {
    if (!spare.pointer || interpreter_lives(spare.interpreter) ||
        PyDict_GetItemString(registry, spare.key.c_str()))
        return;
    PyObject* capsule = PyCapsule_New(spare.pointer, spare.name, nullptr);
    if (!capsule || PyDict_SetItemString(registry, spare.key.c_str(), capsule) < 0)
        PyErr_Clear(); // nanobind makes a record of its own
    Py_XDECREF(capsule);
}

// The record that this copy's nanobind joined, as the interpreter's dict holds it.
Record joined_record(PyObject* registry, int64_t interpreter) {
    PyObject *key, *value;
    Py_ssize_t pos = 0;
    while (PyDict_Next(registry, &pos, &key, &value)) {
        if (!PyCapsule_CheckExact(value) || !PyUnicode_Check(key))
            continue;
        const char* name = PyCapsule_GetName(value);
        void* pointer = PyCapsule_GetPointer(value, name);
        const char* text = pointer == nb::detail::internals ? PyUnicode_AsUTF8(key) : nullptr;
        if (text)
            return {text, name, pointer, interpreter};
        PyErr_Clear();
    }
    return {};
}

// What the frame made in one interpreter, released while that interpreter ends.
struct Made : InterpreterState::Part {
    int64_t interpreter = -1;
    PyObject* anchor = nullptr; // private module holding this module's share of nanobind's record
    Record record;
    bool claims = false; // a load succeeded here: the process is this interpreter's
    ~Made() override;
};

ModuleState** state_slot(PyObject* m) {
    return static_cast<ModuleState**>(PyModule_GetState(m));
}

void clear_state(PyObject* m) {
    ModuleState** slot = state_slot(m);
    if (slot && *slot)
        (*slot)->clear();
}

Made::~Made() {
    if (frame.interpreter == interpreter) {
        // The module outlives its cleared namespace while kept objects hold it in cycles that
        // pass through C++: released now, the interpreter's last collection frees it. It is held
        // meanwhile, since what its state releases may be the last to hold it.
        if (PyObject* module = frame.module) {
            Py_INCREF(module);
            clear_state(module);
            frame.module = nullptr;
            Py_DECREF(module);
        }
        if (claims)
            frame.loaded = false; // another interpreter may load the module
    }
    Py_XDECREF(anchor);
    if (record.pointer && !spare.pointer)
        spare = record;
}

const char* leaf_name(const char* dotted) {
    const char* dot = strrchr(dotted, '.');
    return dot ? dot + 1 : dotted;
}

PyObject* frame_create(PyObject* import_spec, PyModuleDef*) {
    int64_t current = PyInterpreterState_GetID(PyInterpreterState_Get());
    if (current == -1)
        return nullptr;
    if (frame.interpreter != current) {
        if (frame.loaded) {
            PyErr_SetString(PyExc_ImportError, "Interpreter change detected - this module can only "
                                               "be loaded into one interpreter per process.");
            return nullptr;
        }
        // Only a load that succeeds claims the process, while its interpreter lives: what a failed
        // load left stays with its interpreter, which releases it as it ends, and this one starts
        // afresh.
        if (frame.interpreter != -1)
            InterpreterState::leave();
        frame.interpreter = current;
    }
    PyObject* name = PyObject_GetAttrString(import_spec, "name");
    if (!name)
        return nullptr;
    PyObject* m = PyModule_NewObject(name);
    Py_DECREF(name);
    return m;
}

// Adds a traceback entry "init <dotted name>" to the pending error.
void add_init_traceback(PyObject* globals) {
    std::string what = std::string("init ") + frame.definition->name;
    PyCodeObject* code = PyCode_NewEmpty(frame.definition->name, what.c_str(), 1);
    if (!code)
        return;
    PyObject *type, *value, *tb;
    PyErr_Fetch(&type, &value, &tb);
    PyFrameObject* f = PyFrame_New(PyThreadState_Get(), code, globals, nullptr);
    Py_DECREF(code);
    PyErr_Restore(type, value, tb);
    if (f) {
        PyTraceBack_Here(f);
        Py_DECREF(f);
    }
}

int frame_traverse(PyObject* m, visitproc visit, void* arg) {
    ModuleState** slot = state_slot(m);
    return slot && *slot ? (*slot)->traverse(visit, arg) : 0;
}

int frame_clear(PyObject* m) {
    clear_state(m);
    return 0;
}

void frame_free(void* module) {
    auto* m = static_cast<PyObject*>(module);
    ModuleState** slot = state_slot(m);
    if (slot) {
        delete *slot;
        *slot = nullptr;
    }
    if (frame.module == m)
        frame.module = nullptr;
}

int frame_exec(PyObject* m) {
    if (frame.module) {
        if (frame.module == m)
            return 0;
        PyErr_Format(PyExc_RuntimeError,
                     "Module '%s' has already been imported. Re-initialisation is not supported.",
                     leaf_name(frame.definition->name));
        return -1;
    }
    frame.module = m;
    PyObject* globals = PyModule_GetDict(m);
    try {
        *state_slot(m) = new ModuleState(globals);
        Made* made = InterpreterState::part<Made>();
        if (!made) {
            PyErr_SetString(PyExc_ImportError, "the interpreter keeps no state now");
            throw_pending();
        }
        made->interpreter = frame.interpreter;
        if (!made->anchor) {
            PyObject* registry = PyInterpreterState_GetDict(PyInterpreterState_Get());
            if (!registry)
                throw_pending();
            offer_spare(registry);
            std::string anchor = std::string(frame.definition->name) + "._nanobind";
            made->anchor = PyModule_New(anchor.c_str());
            if (!made->anchor || !nb::register_module(made->anchor))
                throw_pending();
            made->record = joined_record(registry, frame.interpreter);
            if (made->record.pointer == spare.pointer)
                spare = {};
        }
        init_function_type();
        check_layouts();
        if (PyDict_SetItemString(globals, "__builtins__", PyEval_GetBuiltins()) < 0)
            throw_pending();
        Module module(m, *frame.definition);
        frame.definition->body(module);
        made->claims = true;
        frame.loaded = true;
        return 0;
    } catch (nb::python_error& e) {
        e.restore();
    } catch (...) {
    }
    if (!PyErr_Occurred())
        PyErr_Format(PyExc_ImportError, "init %s", frame.definition->name);
    add_init_traceback(globals);
    // What the failed body kept goes now: the module object goes with the failed import.
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    clear_state(m);
    PyErr_Restore(type, value, traceback);
    frame.module = nullptr;
    return -1;
}

} // namespace

PyObject* module_init(const ModuleSpec& definition) {
    if (!frame.definition) {
        frame.definition = &definition;
        frame.slots[0] = {Py_mod_create, reinterpret_cast<void*>(frame_create)};
        frame.slots[1] = {Py_mod_exec, reinterpret_cast<void*>(frame_exec)};
        frame.slots[2] = {0, nullptr};
        frame.def = {PyModuleDef_HEAD_INIT};
        frame.def.m_name = leaf_name(definition.name);
        frame.def.m_doc = definition.doc;
        frame.def.m_size = sizeof(ModuleState*);
        frame.def.m_slots = frame.slots;
        frame.def.m_traverse = frame_traverse;
        frame.def.m_clear = frame_clear;
        frame.def.m_free = frame_free;
    }
    return PyModuleDef_Init(&frame.def);
}

Module::Module(nb::handle module, const ModuleSpec& definition)
    : module_(module), globals_(PyModule_GetDict(module.ptr())), name_(nb::str(definition.name)),
      spec_(definition) {}

void Module::bind(const char* name, nb::handle value) {
    if (PyDict_SetItemString(globals_.ptr(), name, value.ptr()) < 0)
        throw_pending();
}

nb::object Module::import_hidden(const char* name) {
    PyObject* m = PyImport_ImportModule(name);
    if (!m)
        throw_pending();
    return nb::steal(m);
}

nb::object Module::import(const char* name, const char* alias) {
    nb::object leaf = import_hidden(name);
    const char* dot = strchr(name, '.');
    if (alias || !dot) {
        bind(alias ? alias : name, leaf);
        return leaf;
    }
    // `import a.b` binds the top-level package.
    std::string top(name, dot);
    bind(top.c_str(), import_hidden(top.c_str()));
    return leaf;
}

nb::object Module::import_name(const char* module, const char* name, int level) {
    nb::object fromlist = nb::make_tuple(nb::str(name));
    PyObject* raw =
        PyImport_ImportModuleLevel(module, globals_.ptr(), nullptr, fromlist.ptr(), level);
    if (!raw)
        throw_pending();
    nb::object mod = nb::steal(raw);
    PyObject* value = PyObject_GetAttrString(mod.ptr(), name);
    if (value)
        return nb::steal(value);
    if (!PyErr_ExceptionMatches(PyExc_AttributeError))
        throw_pending();
    PyErr_Clear();
    // A submodule that is imported but not yet an attribute of its package.
    nb::object package = nb::steal(PyObject_GetAttrString(mod.ptr(), "__name__"));
    if (package.is_valid()) {
        nb::str full = nb::str("{}.{}").format(package, name);
        PyObject* sub = PyImport_GetModule(full.ptr());
        if (sub)
            return nb::steal(sub);
    }
    PyErr_Clear();
    PyErr_Format(PyExc_ImportError, "cannot import name %S", nb::str(name).ptr());
    throw_pending();
}

void Module::from_import(const char* module, std::initializer_list<const char*> names, int level) {
    for (const char* name : names)
        bind(name, import_name(module, name, level));
}

ModuleState& Module::state() const {
    return module_state(module_.ptr());
}

nb::object Module::make_function(const FunctionDef& def, const char* qualname, nb::handle locals) {
    return binding::make_function(def, module_, qualname, spec_.style, locals);
}

nb::object Module::function(const FunctionDef& def) {
    nb::object f = make_function(def);
    bind(def.name, f);
    return f;
}

nb::object Module::logger(const char* name) {
    nb::object logging = import_hidden("logging");
    return logging.attr("getLogger")(name);
}

} // namespace tarnel::binding
