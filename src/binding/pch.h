// Precompiled once per build and given to every unit that links the binding layer: the
// interpreter's and nanobind's headers, the standard headers most units use, and the binding
// layer's stable headers. Units still include what they use; this only saves parsing it again.
#pragma once

#include <Python.h>
#include <nanobind/nanobind.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "binding/call.h"
#include "binding/classes.h"
#include "binding/context.h"
#include "binding/function.h"
#include "binding/iterator.h"
#include "binding/module.h"
#include "binding/services.h"
#include "binding/state.h"
