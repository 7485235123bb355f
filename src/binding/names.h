// The interned names of the binding layer's own units.
#pragma once

#include "binding/function.h"

namespace tarnel::binding::names {

inline Name init{"__init__"}, getattribute{"__getattribute__"}, fget{"fget"},
    object_id{"object_id"}, value{"value"}, _value_{"_value_"}, keys{"keys"}, values{"values"},
    update{"update"}, append{"append"}, items{"items"}, _file_content{"_file_content"};
// The clock-stamped header.
inline Name datetime{"datetime"}, now{"now"}, strftime{"strftime"}, date{"date"}, time{"time"},
    date_format{"%d/%m/%Y"}, time_format{"%H:%M:%S"}, no_date{"01/01/1900"}, no_time{"00:00:00"};

} // namespace tarnel::binding::names
