// The default soil materials of the two model kinds: 56 rows each, the same names, soil types
// and colour codes in the same order, their own numbers.
#include "brondel.h"

namespace tarnel::brondel {

namespace {

// The order of the enumerators matters: rows_of casts a value to int and uses it as an index into
// names::soil_type_members. GRAVEL is 0, SAND 1, LOAM 2, CLAY 3 and PEAT 4, so a CLAY row picks
// the fourth entry of that array. Inserting or reordering a value here without the same change
// there would give rows the wrong soil type, or read past the end of the array, and the compiler
// would not object.
enum class Soil : uint8_t { GRAVEL, SAND, LOAM, CLAY, PEAT };

// name, soil type, gam_dry, gam_wet, phi, cohesion, cu, cc, ca, e0, colour code.
struct Row {
    // Points at a string literal, which lives as long as the program, so a row owns nothing and
    // the tables can be constexpr. Names are unique within each table. The docstrings of
    // create_material allow at most 25 characters, and the longest name here, "BGravel, ve sil,
    // moderate", uses exactly 25, so there is no room to lengthen it.
    const char* name;
    // Stored as a small local value because the matching Python member can only be looked up at
    // run time; rows_of does that for each row.
    Soil soil;
    // The rows are filled by position, so two swapped numbers among these eight still compile. In
    // both tables e0 goes with the gap between gam_wet and gam_dry: a gap of 2.0 has 0.256082, a
    // gap of 1.5 has 0.180505 and equal weights have 0.001001. "Undetermined" is the exception,
    // with a gap of 0.01 and an e0 of 0.0. Look at e0 again when changing either unit weight.
    double gam_dry, gam_wet, phi, cohesion, cu, cc, ca, e0;
    // One integer per colour, turned into a Color object only in rows_of. The largest value in the
    // tables is 16777215, which fits a long even where that type has 32 bits.
    long colour;
};

// In the rows whose names start with B, cohesion equals cu, and cc and ca are both 1.0; the other
// rows, apart from "Undetermined", carry separate figures for these. Some neighbours differ only
// in name and colour: "BClay, clean, modstiff" and "BClay, clean, stiff" both have 19.0, 19.0,
// 20.0, 15.0 and 15.0. They are still separate materials and should not be merged, since the name
// is what tells them apart.
constexpr Row bearing_rows[] = {
    {"BClay, clean, moderate", Soil::CLAY, 18.0, 18.0, 20.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     10871211},
    {"BClay, clean, modstiff", Soil::CLAY, 19.0, 19.0, 20.0, 15.0, 15.0, 1.0, 1.0, 0.001001,
     12837291},
    {"BClay, clean, stiff", Soil::CLAY, 19.0, 19.0, 20.0, 15.0, 15.0, 1.0, 1.0, 0.001001, 11526571},
    {"BClay, clean, weak", Soil::CLAY, 17.0, 17.0, 20.0, 4.0, 4.0, 1.0, 1.0, 0.001001, 12181931},
    {"BClay, sl san, moderate", Soil::CLAY, 18.0, 18.0, 22.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     11527851},
    {"BClay, sl san, modstiff", Soil::CLAY, 19.0, 19.0, 22.0, 15.0, 15.0, 1.0, 1.0, 0.001001,
     13493931},
    {"BClay, sl san, stiff", Soil::CLAY, 19.0, 19.0, 22.0, 15.0, 15.0, 1.0, 1.0, 0.001001,
     12183211},
    {"BClay, sl san, weak", Soil::CLAY, 17.0, 17.0, 22.0, 4.0, 4.0, 1.0, 1.0, 0.001001, 12838571},
    {"BGravel, clean, moderate", Soil::GRAVEL, 19.0, 21.0, 40.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9205895},
    {"BGravel, clean, stiff", Soil::GRAVEL, 19.0, 21.0, 40.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9861255},
    {"BGravel, ve sil, moderate", Soil::GRAVEL, 20.0, 22.0, 37.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     8549255},
    {"BGravel, ve sil, stiff", Soil::GRAVEL, 20.0, 22.0, 37.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9204615},
    {"BLoam, clean, moderate", Soil::LOAM, 19.0, 19.0, 22.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     10850182},
    {"BLoam, clean, modstiff", Soil::LOAM, 20.0, 20.0, 22.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     12816262},
    {"BLoam, clean, stiff", Soil::LOAM, 20.0, 20.0, 22.0, 8.0, 8.0, 1.0, 1.0, 0.001001, 11505542},
    {"BLoam, clean, weak", Soil::LOAM, 18.0, 18.0, 22.0, 2.0, 2.0, 1.0, 1.0, 0.001001, 12160902},
    {"BLoam, sl san, moderate", Soil::LOAM, 19.0, 19.0, 25.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     11506822},
    {"BLoam, sl san, modstiff", Soil::LOAM, 20.0, 20.0, 25.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     13472902},
    {"BLoam, sl san, stiff", Soil::LOAM, 20.0, 20.0, 25.0, 8.0, 8.0, 1.0, 1.0, 0.001001, 12162182},
    {"BLoam, sl san, weak", Soil::LOAM, 18.0, 18.0, 25.0, 2.0, 2.0, 1.0, 1.0, 0.001001, 12817542},
    {"BPeat, sl san, moderate", Soil::PEAT, 14.0, 14.0, 15.0, 10.0, 10.0, 1.0, 1.0, 0.001001,
     3418799},
    {"BPeat, sl san, stiff", Soil::PEAT, 14.0, 14.0, 15.0, 10.0, 10.0, 1.0, 1.0, 0.001001, 4074159},
    {"BPeat, sl san, weak", Soil::PEAT, 12.0, 12.0, 15.0, 5.0, 5.0, 1.0, 1.0, 0.001001, 4729519},
    {"BSand, clean, loose", Soil::SAND, 17.0, 19.0, 30.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 1368569},
    {"BSand, clean, moderate", Soil::SAND, 18.0, 20.0, 35.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2023929},
    {"BSand, clean, stiff", Soil::SAND, 18.0, 20.0, 35.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2679289},
    {"BSand, ve sil, loose", Soil::SAND, 17.0, 19.0, 27.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 711929},
    {"BSand, ve sil, moderate", Soil::SAND, 18.0, 20.0, 30.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     1367289},
    {"BSand, ve sil, stiff", Soil::SAND, 18.0, 20.0, 30.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2022649},
    {"Clay, clean, moderate", Soil::CLAY, 19.0, 19.0, 17.5, 13.0, 100.0, 0.0921, 0.0037, 0.001001,
     10871201},
    {"Clay, clean, stiff", Soil::CLAY, 20.0, 20.0, 25.0, 15.0, 200.0, 0.0768, 0.0031, 0.001001,
     11526561},
    {"Clay, clean, weak", Soil::CLAY, 17.0, 17.0, 17.5, 5.0, 50.0, 0.1535, 0.0061, 0.001001,
     12181921},
    {"Clay, organ, moderate", Soil::CLAY, 16.0, 16.0, 15.0, 1.0, 30.0, 0.1535, 0.0077, 0.001001,
     12841121},
    {"Clay, organ, weak", Soil::CLAY, 15.0, 15.0, 15.0, 1.0, 25.0, 0.2302, 0.0115, 0.001001,
     14151841},
    {"Clay, sl san, moderate", Soil::CLAY, 20.0, 20.0, 22.5, 13.0, 120.0, 0.0768, 0.0031, 0.001001,
     11527841},
    {"Clay, sl san, stiff", Soil::CLAY, 21.0, 21.0, 27.5, 15.0, 170.0, 0.046, 0.0018, 0.001001,
     12183201},
    {"Clay, sl san, weak", Soil::CLAY, 18.0, 18.0, 22.5, 5.0, 80.0, 0.1151, 0.0046, 0.001001,
     12838561},
    {"Clay, ve san, stiff", Soil::CLAY, 20.0, 20.0, 32.5, 1.0, 10.0, 0.0164, 0.0007, 0.001001,
     12839841},
    {"Gravel, sl sil, loose", Soil::GRAVEL, 18.0, 20.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082,
     7237245},
    {"Gravel, sl sil, moderate", Soil::GRAVEL, 19.0, 21.0, 37.5, 0.0, 0.0, 0.0024, 0.0, 0.256082,
     7892605},
    {"Gravel, sl sil, stiff", Soil::GRAVEL, 20.0, 22.0, 40.0, 0.0, 0.0, 0.002, 0.0, 0.256082,
     8547965},
    {"Gravel, ve sil, loose", Soil::GRAVEL, 19.0, 21.0, 32.5, 0.0, 0.0, 0.0048, 0.0, 0.256082,
     7893885},
    {"Gravel, ve sil, moderate", Soil::GRAVEL, 20.0, 22.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082,
     8549245},
    {"Gravel, ve sil, stiff", Soil::GRAVEL, 21.0, 22.5, 40.0, 0.0, 0.0, 0.0018, 0.0, 0.180505,
     9204605},
    {"Loam, sl san, moderate", Soil::LOAM, 21.0, 21.0, 32.5, 2.5, 200.0, 0.0329, 0.0013, 0.001001,
     11506812},
    {"Loam, sl san, stiff", Soil::LOAM, 22.0, 22.0, 35.0, 3.8, 300.0, 0.023, 0.0009, 0.001001,
     12162172},
    {"Loam, sl san, weak", Soil::LOAM, 20.0, 20.0, 30.0, 1.0, 100.0, 0.0512, 0.002, 0.001001,
     12817532},
    {"Loam, ve san, stiff", Soil::LOAM, 20.0, 20.0, 35.0, 1.0, 100.0, 0.0329, 0.0013, 0.001001,
     12818812},
    {"Peat, mod pl, moderate", Soil::PEAT, 13.0, 13.0, 15.0, 5.0, 30.0, 0.2302, 0.0115, 0.001001,
     6045349},
    {"Peat, not pl, weak", Soil::PEAT, 12.0, 12.0, 15.0, 2.5, 20.0, 0.307, 0.0153, 0.001001,
     6699429},
    {"Sand, clean, loose", Soil::SAND, 18.0, 20.0, 32.5, 0.0, 0.0, 0.0048, 0.0, 0.256082, 1368559},
    {"Sand, clean, moderate", Soil::SAND, 19.0, 21.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082,
     2023919},
    {"Sand, clean, stiff", Soil::SAND, 20.0, 22.0, 40.0, 0.0, 0.0, 0.0019, 0.0, 0.256082, 2679279},
    {"Sand, sl sil, moderate", Soil::SAND, 19.0, 21.0, 32.5, 0.0, 0.0, 0.0044, 0.0, 0.256082,
     710639},
    {"Sand, ve sil, loose", Soil::SAND, 19.0, 21.0, 30.0, 0.0, 0.0, 0.0073, 0.0, 0.256082, 711919},
    {"Undetermined", Soil::LOAM, 0.01, 0.02, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 16777215},
};

// Nothing ties this table to bearing_rows at compile time: each array takes its length from its
// own initialiser. A row added, renamed or recoloured in one must be changed by hand in the other
// to keep them parallel. The numbers are meant to differ: "Sand, clean, loose" has phi 30.0 and cc
// 0.0144 here, against 32.5 and 0.0048 for bearing. "BClay, clean, modstiff" and "BClay, clean,
// stiff", alike there, differ here in weight and cohesion.
constexpr Row tension_rows[] = {
    {"BClay, clean, moderate", Soil::CLAY, 17.0, 17.0, 20.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     10871211},
    {"BClay, clean, modstiff", Soil::CLAY, 18.0, 18.0, 20.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     12837291},
    {"BClay, clean, stiff", Soil::CLAY, 19.0, 19.0, 20.0, 15.0, 15.0, 1.0, 1.0, 0.001001, 11526571},
    {"BClay, clean, weak", Soil::CLAY, 16.0, 16.0, 20.0, 2.0, 2.0, 1.0, 1.0, 0.001001, 12181931},
    {"BClay, sl san, moderate", Soil::CLAY, 17.0, 17.0, 22.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     11527851},
    {"BClay, sl san, modstiff", Soil::CLAY, 18.0, 18.0, 22.0, 8.0, 8.0, 1.0, 1.0, 0.001001,
     13493931},
    {"BClay, sl san, stiff", Soil::CLAY, 19.0, 19.0, 22.0, 15.0, 15.0, 1.0, 1.0, 0.001001,
     12183211},
    {"BClay, sl san, weak", Soil::CLAY, 16.0, 16.0, 22.0, 2.0, 2.0, 1.0, 1.0, 0.001001, 12838571},
    {"BGravel, clean, moderate", Soil::GRAVEL, 18.0, 20.0, 35.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9205895},
    {"BGravel, clean, stiff", Soil::GRAVEL, 19.0, 21.0, 40.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9861255},
    {"BGravel, ve sil, moderate", Soil::GRAVEL, 19.0, 21.0, 32.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     8549255},
    {"BGravel, ve sil, stiff", Soil::GRAVEL, 20.0, 22.0, 37.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     9204615},
    {"BLoam, clean, moderate", Soil::LOAM, 18.0, 18.0, 22.0, 2.0, 2.0, 1.0, 1.0, 0.001001,
     10850182},
    {"BLoam, clean, modstiff", Soil::LOAM, 19.0, 19.0, 22.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     12816262},
    {"BLoam, clean, stiff", Soil::LOAM, 20.0, 20.0, 22.0, 8.0, 8.0, 1.0, 1.0, 0.001001, 11505542},
    {"BLoam, clean, weak", Soil::LOAM, 17.0, 17.0, 22.0, 0.0, 0.0, 1.0, 1.0, 0.001001, 12160902},
    {"BLoam, sl san, moderate", Soil::LOAM, 18.0, 18.0, 25.0, 2.0, 2.0, 1.0, 1.0, 0.001001,
     11506822},
    {"BLoam, sl san, modstiff", Soil::LOAM, 19.0, 19.0, 25.0, 4.0, 4.0, 1.0, 1.0, 0.001001,
     13472902},
    {"BLoam, sl san, stiff", Soil::LOAM, 20.0, 20.0, 25.0, 8.0, 8.0, 1.0, 1.0, 0.001001, 12162182},
    {"BLoam, sl san, weak", Soil::LOAM, 17.0, 17.0, 25.0, 0.0, 0.0, 1.0, 1.0, 0.001001, 12817542},
    {"BPeat, sl san, moderate", Soil::PEAT, 12.0, 12.0, 15.0, 5.0, 5.0, 1.0, 1.0, 0.001001,
     3418799},
    {"BPeat, sl san, stiff", Soil::PEAT, 14.0, 14.0, 15.0, 10.0, 10.0, 1.0, 1.0, 0.001001, 4074159},
    {"BPeat, sl san, weak", Soil::PEAT, 10.0, 10.0, 15.0, 2.0, 2.0, 1.0, 1.0, 0.001001, 4729519},
    {"BSand, clean, loose", Soil::SAND, 16.0, 18.0, 27.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 1368569},
    {"BSand, clean, moderate", Soil::SAND, 17.0, 19.0, 30.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2023929},
    {"BSand, clean, stiff", Soil::SAND, 18.0, 20.0, 35.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2679289},
    {"BSand, ve sil, loose", Soil::SAND, 16.0, 18.0, 25.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 711929},
    {"BSand, ve sil, moderate", Soil::SAND, 17.0, 19.0, 27.0, 0.0, 0.0, 1.0, 1.0, 0.256082,
     1367289},
    {"BSand, ve sil, stiff", Soil::SAND, 18.0, 20.0, 30.0, 0.0, 0.0, 1.0, 1.0, 0.256082, 2022649},
    {"Clay, clean, moderate", Soil::CLAY, 17.0, 17.0, 17.5, 5.0, 50.0, 0.1535, 0.0061, 0.001001,
     10871201},
    {"Clay, clean, stiff", Soil::CLAY, 19.0, 19.0, 17.5, 13.0, 100.0, 0.0921, 0.0037, 0.001001,
     11526561},
    {"Clay, clean, weak", Soil::CLAY, 14.0, 14.0, 17.5, 0.0, 25.0, 0.3289, 0.0131, 0.001001,
     12181921},
    {"Clay, organ, moderate", Soil::CLAY, 15.0, 15.0, 15.0, 0.0, 25.0, 0.2302, 0.0115, 0.001001,
     12841121},
    {"Clay, organ, weak", Soil::CLAY, 13.0, 13.0, 15.0, 0.0, 10.0, 0.307, 0.0153, 0.001001,
     14151841},
    {"Clay, sl san, moderate", Soil::CLAY, 18.0, 18.0, 22.5, 5.0, 80.0, 0.1151, 0.0046, 0.001001,
     11527841},
    {"Clay, sl san, stiff", Soil::CLAY, 20.0, 20.0, 22.5, 13.0, 120.0, 0.0768, 0.0031, 0.001001,
     12183201},
    {"Clay, sl san, weak", Soil::CLAY, 15.0, 15.0, 22.5, 0.0, 40.0, 0.2302, 0.0092, 0.001001,
     12838561},
    {"Clay, ve san, stiff", Soil::CLAY, 18.0, 18.0, 27.5, 0.0, 0.0, 0.0921, 0.0037, 0.001001,
     12839841},
    {"Gravel, sl sil, loose", Soil::GRAVEL, 17.0, 19.0, 32.5, 0.0, 0.0, 0.0058, 0.0, 0.256082,
     7237245},
    {"Gravel, sl sil, moderate", Soil::GRAVEL, 18.0, 20.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082,
     7892605},
    {"Gravel, sl sil, stiff", Soil::GRAVEL, 19.0, 21.0, 37.5, 0.0, 0.0, 0.0024, 0.0, 0.256082,
     8547965},
    {"Gravel, ve sil, loose", Soil::GRAVEL, 18.0, 20.0, 30.0, 0.0, 0.0, 0.0073, 0.0, 0.256082,
     7893885},
    {"Gravel, ve sil, moderate", Soil::GRAVEL, 19.0, 21.0, 32.5, 0.0, 0.0, 0.0048, 0.0, 0.256082,
     8549245},
    {"Gravel, ve sil, stiff", Soil::GRAVEL, 20.0, 22.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082,
     9204605},
    {"Loam, sl san, moderate", Soil::LOAM, 20.0, 20.0, 27.5, 1.0, 100.0, 0.0512, 0.002, 0.001001,
     11506812},
    {"Loam, sl san, stiff", Soil::LOAM, 21.0, 21.0, 27.5, 2.5, 200.0, 0.0329, 0.0013, 0.001001,
     12162172},
    {"Loam, sl san, weak", Soil::LOAM, 19.0, 19.0, 27.5, 0.0, 50.0, 0.0921, 0.0037, 0.001001,
     12817532},
    {"Loam, ve san, stiff", Soil::LOAM, 19.0, 19.0, 27.5, 0.0, 50.0, 0.0512, 0.002, 0.001001,
     12818812},
    {"Peat, mod pl, moderate", Soil::PEAT, 12.0, 12.0, 15.0, 2.5, 20.0, 0.307, 0.0153, 0.001001,
     6045349},
    {"Peat, not pl, weak", Soil::PEAT, 10.0, 10.0, 15.0, 1.0, 10.0, 0.4605, 0.023, 0.001001,
     6699429},
    {"Sand, clean, loose", Soil::SAND, 17.0, 19.0, 30.0, 0.0, 0.0, 0.0144, 0.0, 0.256082, 1368559},
    {"Sand, clean, moderate", Soil::SAND, 18.0, 20.0, 32.5, 0.0, 0.0, 0.0048, 0.0, 0.256082,
     2023919},
    {"Sand, clean, stiff", Soil::SAND, 19.0, 21.0, 35.0, 0.0, 0.0, 0.0029, 0.0, 0.256082, 2679279},
    {"Sand, sl sil, moderate", Soil::SAND, 18.0, 20.0, 27.0, 0.0, 0.0, 0.0064, 0.0, 0.256082,
     710639},
    {"Sand, ve sil, loose", Soil::SAND, 18.0, 20.0, 25.0, 0.0, 0.0, 0.0144, 0.0, 0.256082, 711919},
    {"Undetermined", Soil::LOAM, 0.01, 0.02, 0.0, 0.0, 0.0, 1.0, 1.0, 0.0, 16777215},
};

// A new list of the rows as tuples, with the SoilType member and a new Color per row.
template <size_t N> nb::object rows_of(Call& c, const Row (&rows)[N]) {
    // Both globals are fetched once, ahead of the loop, so that the 56 rows share one lookup of
    // each.
    nb::object kinds = c.global(names::SoilType);
    nb::object colours = c.global(names::Color);
    // The list starts empty and grows by appending. A list created at full length would hold null
    // slots until each was filled, and an error halfway through would leave it in that state.
    // PyList_New reports failure by returning null with a Python error set, which is why its
    // result goes through checked.
    nb::object out = checked(PyList_New(0));
    for (const Row& r : rows) {
        // The code is wrapped as a Python int and handed to the from_hollant method of Color; for
        // the first row of either table that is 10871211. The call is made afresh for each row,
        // before the tuple is built, as the result becomes the tuple's last item.
        nb::object colour = call_method(colours, names::from_hollant, {nb::int_(r.colour)});
        // The tuple has eleven items in the order of the fields of Row: name at 0, soil type at 1,
        // the eight numbers at 2 to 9 and the colour at 10. Code that unpacks it relies on these
        // positions, so a new field changes the layout for every reader. The first bearing row
        // starts with its name, the CLAY member (index 3), 18.0, 18.0, 20.0, 8.0 and 8.0.
        nb::object row = nb::make_tuple(
            make_str(r.name), getattr(kinds, names::soil_type_members[static_cast<int>(r.soil)]),
            make_float(r.gam_dry), make_float(r.gam_wet), make_float(r.phi), make_float(r.cohesion),
            make_float(r.cu), make_float(r.cc), make_float(r.ca), make_float(r.e0), colour);
        // PyList_Append takes its own reference and does not steal the one held by row, so row can
        // drop its reference at the end of the pass while the list keeps the tuple alive. It
        // returns -1 with a Python error set on failure, hence checked_status.
        checked_status(PyList_Append(out.ptr(), row.ptr()));
    }
    // The list keeps the order of the table, so "Undetermined" comes last.
    return out;
}

} // namespace

// Builds the list anew on each call, so a caller may append to it or remove entries without
// changing the constexpr table or what the next call returns.
nb::object bearing_default_materials(Call& c) {
    return rows_of(c, bearing_rows);
}
// The tension counterpart, with the same tuple layout, so one piece of calling code can read
// either list.
nb::object tension_default_materials(Call& c) {
    // Both tables have 56 rows, so this call and the bearing one use the same instantiation of
    // rows_of; if the lengths ever differed, N would simply be deduced separately for each.
    return rows_of(c, tension_rows);
}

} // namespace tarnel::brondel
