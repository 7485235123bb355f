// The closed-form measures of revolved surfaces and cones on plain doubles. Every expression
// keeps the operation order of the interpreter-level definition (powers as the interpreter's
// float power, products left to right), so that results agree bit for bit with float
// arithmetic.
#pragma once

#include "kernels.h"

namespace tarnel::geometry::kernels {

// Why a measure of a revolve is undefined.
enum class Undefined { None, PointRevolve, Horizontal, InnerOriented, LongArc, NotSameSide };

// The exterior area of the segment (sx, sy)-(ex, ey) revolved a full turn about the y-axis,
// signed as its integral of 2 pi x ds.
double line_revolve_area(const Vec2& s, const Vec2& e, Undefined& why, Fault& fault);
// The volume between that surface and the axis.
double line_revolve_volume(const Vec2& s, const Vec2& e, Undefined& why, Fault& fault);

double cone_volume(double r, double h, Fault& fault);
double cone_side_area(double r, double h, Fault& fault);

// |2 pi r ((R theta2 + r sin theta2) - (R theta1 + r sin theta1))|. A `domain` fault stands for
// math.sin's ValueError on an infinite angle.
double dome_area(double theta1, double theta2, double r, double R, Undefined& why, bool& domain);

// The placed centre, start and end point of an arc in the x-y plane.
struct ArcProfile {
    Vec2 m, s, e;
};
// Why the arc's volume is undefined, tested in the definition's order.
Undefined arc_volume_check(const ArcProfile& arc, bool short_arc);
// The volume between the surface of a full turn of the arc (of radius r) and the axis.
double arc_revolve_volume(const ArcProfile& arc, double r, Fault& fault);
// The vertical extent of the arc judged by its end angles.
double arc_height(const ArcProfile& arc, double r);

} // namespace tarnel::geometry::kernels
