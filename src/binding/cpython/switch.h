// The build's switch for the layout routes, seen by the units of this folder alone.
#pragma once

#include <Python.h>

#ifndef TARNEL_LAYOUTS
#error "TARNEL_LAYOUTS is set by the build"
#endif
#if TARNEL_LAYOUTS && (PY_VERSION_HEX < 0x030B0000 || PY_VERSION_HEX >= 0x03100000)
#error "the layout routes know the layouts of CPython 3.11 to 3.15 only"
#endif
#ifdef Py_GIL_DISABLED
// The layouts known here are those of builds with the GIL: a free-threaded build takes the
// public routes.
#undef TARNEL_LAYOUTS
#define TARNEL_LAYOUTS 0
#endif
