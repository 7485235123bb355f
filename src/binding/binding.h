// The binding layer: what every extension module of the kit builds on.
#pragma once

#include "binding/call.h"
#include "binding/classes.h"
#include "binding/context.h"
#include "binding/function.h"
#include "binding/iterator.h"
#include "binding/module.h"
#include "binding/record.h"
#include "binding/services.h"
#include "binding/state.h"
