// The IEEE arithmetic that the writing of amounts, the reading of typed numbers and the client
// core's single precision count on, checked at build time.
#pragma once

#include <cfloat>
#include <limits>

// ecrireMontant rounds to the cent by adding 2^52, and valeurDirecte rounds once as strtod does:
// both only in IEEE arithmetic.
static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE binary64");
static_assert(std::numeric_limits<float>::is_iec559, "floats must be IEEE binary32");

// To the nearest, ties to even, as printf and strtod round: the processor's default mode.
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "doubles must round to the nearest");

// A double handed on in single precision (the budget, a changed kitty) rounds to the nearest float,
// infinite from the midpoint to 2^128 on (an infinite kitty is refused, a nan budget is none).
static_assert(static_cast<float>(double{std::numeric_limits<float>::max()}) ==
                  std::numeric_limits<float>::max(),
              "the largest float converts to itself");
static_assert(static_cast<float>(0x1.fffffefffffffp127) == std::numeric_limits<float>::max(),
              "a double just below the midpoint to 2^128 converts to the largest float");
static_assert(static_cast<float>(0x1.ffffffp127) == std::numeric_limits<float>::infinity(),
              "the midpoint between the largest float and 2^128 converts to infinity");
static_assert(static_cast<float>(1e39) == std::numeric_limits<float>::infinity(),
              "a double past the midpoint converts to infinity");
static_assert(static_cast<float>(std::numeric_limits<double>::infinity()) ==
                  std::numeric_limits<float>::infinity(),
              "an infinity stays infinite");
static_assert(static_cast<float>(std::numeric_limits<double>::quiet_NaN()) !=
                  static_cast<float>(std::numeric_limits<double>::quiet_NaN()),
              "a nan stays a nan");

// A double is computed in double precision, not in longer registers (x87), where adding 2^52
// would round at the wrong bit.
#if FLT_EVAL_METHOD != 0
#error "boutique needs FLT_EVAL_METHOD == 0: IEEE doubles evaluated in double precision (SSE2)"
#endif

// -ffast-math lets the compiler take (x + 2^52) - 2^52 for x, and reorder the exact operations:
// 0.01 would then be written 0.00.
#ifdef __FAST_MATH__
#error "boutique cannot be built with -ffast-math: its IEEE rounding of amounts would be lost"
#endif
