#pragma once
// Single-precision transcendental functions, defined as the double-precision function of the
// widened argument, rounded once to float. The engines are compared sample for sample against
// reference values worked in exactly this way; glibc's own float overloads (tanhf, log10f,
// powf, expf...) are not correctly rounded and disagree with this definition on a measurable
// share of inputs, so engine code never calls them.
//
// tanhf, log10f, powf with base 10, expf and expm1ToFloat run through FastMath.h, which returns
// exactly the same float as the defining expression for every input, several times faster (as
// does its fp::fast::sinToFloat for (float) sin of a double).

#include "FastMath.h"

#include <cmath>
#include <limits>

namespace vendrelsuite::fp
{

inline float powf (float base, float exponent) noexcept { return fast::powf (base, exponent); }
inline float log10f (float x) noexcept { return fast::log10f (x); }
inline float tanhf (float x) noexcept { return fast::tanhf (x); }
using fast::FloatPair;
inline FloatPair tanhf (float x0, float x1) noexcept { return fast::tanhf (x0, x1); } // two at once, same floats
inline float expf (float x) noexcept { return fast::expf (x); }
inline float expm1ToFloat (double a) noexcept { return fast::expm1ToFloat (a); }
inline float logf (float x) noexcept { return (float) std::log ((double) x); }
inline float sinf (float x) noexcept { return (float) std::sin ((double) x); }
inline float cosf (float x) noexcept { return (float) std::cos ((double) x); }
inline float sqrtf (float x) noexcept { return (float) std::sqrt ((double) x); }

constexpr float largestFloat = std::numeric_limits<float>::max();

// "Finite" in the engines' sense: magnitude at most the largest float. NaN fails the comparison.
inline bool isFinite (float x) noexcept { return std::fabs (x) <= largestFloat; }

inline float finiteOrZero (float x) noexcept { return isFinite (x) ? x : 0.0f; }

} // namespace vendrelsuite::fp
