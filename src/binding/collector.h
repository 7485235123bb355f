// Holding the cyclic collector off while a large result of new containers is built.
#pragma once

#include <Python.h>

namespace tarnel::binding {

// The collector's passes would scan the growing result again and again while it is built; they
// run again, as the interpreter had them, when the pause ends. The result holds no cycles.
class CollectorPause {
  public:
    CollectorPause() : enabled_(PyGC_Disable()) {}
    ~CollectorPause() {
        if (enabled_)
            PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

  private:
    int enabled_;
};

} // namespace tarnel::binding
