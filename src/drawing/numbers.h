// Reading numbers out of record and text bytes: decimal reals as the C
// library reads them (no inf, nan or hexadecimal forms), and 16-bit integers.
#pragma once

// Each scanner skips leading white space, reads the longest number at p and
// moves p past it. On failure p is left where it was and false is returned.
bool scanReal(const char*& p, double& value);   // also fails when it overflows a float
bool scanInteger(const char*& p, int& value);   // decimal, -32768..32767
bool scanHexInteger(const char*& p, int& value);  // hexadecimal, -32768..32767
// The value of the longest prefix that reads as a real, 0.0 when there is none.
double numberInText(const char* text);
