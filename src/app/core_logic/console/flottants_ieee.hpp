// What the writing of amounts and the reading of typed numbers count on, checked when the program
// is built: they compute with doubles exactly, so the build stops where the arithmetic is not the
// one they are written for.
#pragma once

#include <cfloat>
#include <limits>

// ecrireMontant rounds an amount to its cents by adding 2^52, which leaves no bit below the
// units only in IEEE binary64; valeurDirecte gets strtod's value from one multiplication or
// division of exact doubles, rounded once only in IEEE arithmetic.
static_assert(std::numeric_limits<double>::is_iec559, "doubles must be IEEE binary64");
static_assert(std::numeric_limits<float>::is_iec559, "floats must be IEEE binary32");

// Both round as printf and strtod do, to the nearest, ties to even: the processor's default mode,
// which nothing in the program changes.
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "doubles must round to the nearest");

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
