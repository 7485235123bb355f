// The binding layer: what every extension module of the kit builds on.
#pragma once

#include "binding/classes.h"
#include "binding/function.h"
#include "binding/iterator.h"
#include "binding/module.h"
#include "binding/services.h"
