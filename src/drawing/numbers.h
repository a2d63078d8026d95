// Reading numbers out of record and text bytes: decimal reals as the C
// library reads them (no inf, nan or hexadecimal forms, none beyond
// RealLimit, those below RealFloor as 0), and 16-bit integers.
#pragma once

// The largest magnitude a real may have. Far beyond any drawing (a thousand
// kilometres in millimetres), and small enough that the products and frame
// transforms built from such values stay within single precision, so that no
// value of the scene becomes infinite or not a number.
constexpr double RealLimit = 1e9;
// Magnitudes below this read as 0: far below any drawing's precision, and
// without them no quotient of the scene's values leaves single precision.
constexpr double RealFloor = 1e-9;

// Each scanner skips leading white space, reads the longest number at p and
// moves p past it. On failure p is left where it was and false is returned.
bool scanReal(const char*& p, double& value);     // fails beyond RealLimit
bool scanInteger(const char*& p, int& value);     // decimal, -32768..32767
bool scanHexInteger(const char*& p, int& value);  // hexadecimal, -32768..32767
// The value of the longest prefix that reads as a real, 0.0 when there is none.
double numberInText(const char* text);
