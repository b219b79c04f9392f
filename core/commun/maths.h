#pragma once
// Elementary functions that give the same bits on every platform. The C libraries differ in the last
// bits (one uses correctly rounded routines, another the classic fdlibm ones, a third picks an FMA
// variant at run time), so the engine's figures would change between the native build and core.wasm.
// These use plain IEEE double arithmetic only (+, −, ×, ÷, sqrt, floor: exactly rounded everywhere):
// Cody–Waite argument reduction (Payne–Hanek for huge angles), small tables of exact centres, minimax
// and Taylor polynomials evaluated in a fixed order, and double-double steps where a single double
// would lose the last bit. Accuracy: about one ulp (tan, asin, acos: two at most); special values
// (±0, ±∞, NaN, overflow, underflow) follow C99 Annex F.

namespace tessaro::maths {

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double expm1(double x);
double log(double x);
double log1p(double x);
double pow(double x, double y);

}  // namespace tessaro::maths
