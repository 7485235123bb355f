// Enumeration templates shared by several classes; each use makes a distinct class.
#include "object.h"

namespace tarnel::melvar_object {

// Same Python name, members and values as cdef_edge. Only the member descriptions differ, so a
// record picks the template whose text fits a beam or a plane edge.
const Enumeration cdef_beam{
    "CDef",
    {{"ABSOLUTE", 0,
      "absolute, where the coordinate must lie between 0 and the length of the beam"},
     {"RELATIVE", 1, "relative, where the coordinate must lie between 0 and 1"}}};
const Enumeration cdef_edge{
    "CDef",
    {{"ABSOLUTE", 0,
      "absolute, where the coordinate must lie between 0 and the length "
      "of the plane edge"},
     {"RELATIVE", 1, "relative, where the coordinate must lie between 0 and 1"}}};
// Paired with origin_edge in the same way: the numbers agree and only the wording changes.
const Enumeration origin_beam{
    "Origin",
    {{"FROM_START", 0, "position is measured from the beginning of the beam"},
     {"FROM_END", 1, "position is measured from the end of the beam"}}};
const Enumeration origin_edge{
    "Origin",
    {{"FROM_START", 0, "position is measured from the beginning of the plane edge"},
     {"FROM_END", 1, "position is measured from the end of the plane edge"}}};
const Enumeration freedom{"Freedom",
                          {{"FREE", 0, "free in the direction, no constraint"},
                           {"RIGID", 1, "fully rigid in the direction"},
                           {"FLEXIBLE", 2,
                            "flexible (elastic) in the direction, the user has to give the "
                            "stiffness"}}};
const Enumeration csys{"CSys", {{"GLOBAL", 0}, {"LOCAL", 1}}};
const Enumeration constraint{"Constraint",
                             {{"FIXED", 0}, {"HINGED", 1}, {"SLIDING", 2}, {"CUSTOM", 3}}};
// Unsigned axes. LoadCase defines its own Direction with six signed members instead of using this
// one.
const Enumeration direction{"Direction", {{"X", 0}, {"Y", 1}, {"Z", 2}}};
const Enumeration distribution{"Distribution", {{"UNIFORM", 0}, {"TRAPEZOIDAL", 1}}};
// Takes the Python name Distribution, as the template above does, so one record can list just one
// of the two.
const Enumeration thermal_distribution{"Distribution", {{"CONSTANT", 0}, {"LINEAR", 1}}};
const Enumeration location{"Location", {{"LENGTH", 0}, {"PROJECTION", 1}}};
// Shares the name Type with force_type, which lacks SELF_WEIGHT. Listing the other template in a
// record changes which load types its class offers.
const Enumeration weight_type{"Type", {{"FORCE", 0}, {"SELF_WEIGHT", 1}}};
const Enumeration force_type{"Type", {{"FORCE", 0}}};

} // namespace tarnel::melvar_object
