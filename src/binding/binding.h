// The binding layer: what every extension module of the kit builds on. The record-class engine
// is binding/record.h, included by the units that declare tables.
#pragma once

#include "binding/call.h"
#include "binding/classes.h"
#include "binding/context.h"
#include "binding/function.h"
#include "binding/iterator.h"
#include "binding/module.h"
#include "binding/services.h"
#include "binding/state.h"
