// The fast tanhf, log10f and powf (base 10) against their definitions: the double-precision
// libm function of the widened argument, rounded once to float. Every comparison is on the
// bit pattern, so a sign of zero or a NaN payload counts too.

#include "engines/FastMathLanes.h"
#include "engines/Numerics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace fp = vendrelsuite::fp;

namespace
{

using Unary = float (*) (float);

struct Function
{
    const char* name;
    Unary fast;
    Unary definition;
};

float fastExp10 (float y) { return fp::powf (10.0f, y); }
float libmExp10 (float y) { return fp::libm::powf (10.0f, y); }
float fastTanh (float x) { return fp::tanhf (x); }
float libmTanh (float x) { return fp::libm::tanhf (x); }
float fastLog10 (float x) { return fp::log10f (x); }
float libmLog10 (float x) { return fp::libm::log10f (x); }

float fastExp (float x) { return fp::expf (x); }
float libmExp (float x) { return fp::libm::expf (x); }

const Function tanhFunction { "tanhf", fastTanh, libmTanh };
const Function log10Function { "log10f", fastLog10, libmLog10 };
const Function exp10Function { "powf(10, y)", fastExp10, libmExp10 };
const Function expFunction { "expf", fastExp, libmExp };
float fastAttenuation (float y) { return fp::fast::exp10fAttenuation (y); }
float fastLog10Short (float x) { return fp::fast::log10fShort (x); }
const Function attenuationFunction { "exp10fAttenuation", fastAttenuation, libmExp10 };
const Function log10ShortFunction { "log10fShort", fastLog10Short, libmLog10 };
const Function allFunctions[] { tanhFunction, log10Function, exp10Function, expFunction, attenuationFunction, log10ShortFunction };

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

// Steps through the floats of [from, to] (both of one sign, from <= to in magnitude) by
// `stride` bit patterns and reports the first few inputs where the two sides differ.
void expectSameOverRange (const Function& f, float from, float to, std::uint32_t stride)
{
    int failures = 0;
    for (std::uint64_t b = bits (from); b <= bits (to) && failures < 5; b += stride)
    {
        const float x = std::bit_cast<float> ((std::uint32_t) b);
        const float got = f.fast (x), want = f.definition (x);
        if (bits (got) != bits (want))
        {
            ++failures;
            ADD_FAILURE() << f.name << " (" << std::hexfloat << x << ") = " << got << ", definition gives " << want;
        }
    }
}

void expectSameAt (const Function& f, const std::vector<float>& inputs)
{
    for (float x : inputs)
        EXPECT_EQ (bits (f.fast (x)), bits (f.definition (x))) << f.name << " (" << std::hexfloat << x << ")";
}

const float inf = std::numeric_limits<float>::infinity();
const float quietNan = std::numeric_limits<float>::quiet_NaN();

// The special inputs every function must pass through unchanged from the definition.
const std::vector<float> specials {
    0.0f, -0.0f, inf, -inf, quietNan, -quietNan, std::bit_cast<float> (0x7fa00000u) /* signalling */,
    std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
    std::bit_cast<float> (0x007fffffu), std::bit_cast<float> (0x807fffffu),
    std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
    std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
    1.0f, -1.0f, 10.0f, 0.1f, 1e-12f, 1e-30f, 1e30f,
};

} // namespace

//==============================================================================
TEST (FastMath, TanhEqualsTheDefinitionOverStructuredSweeps)
{
    const struct
    {
        float from, to;
        std::uint32_t stride;
    } ranges[] {
        { 0x1p-126f, 10.0f, 97 },      // every scale from the smallest normal to past saturation
        { 0.25f, 4.0f, 3 },            // the saturator's working range, densely
        { 0.0026f, 0.0029f, 1 },       // where the table index first leaves 0
        { 8.95f, 9.2f, 1 },            // the last floats below 1 and the switch to exactly 1
        { 0x1p-126f, 0x1p-124f, 61 },  // the lower edge of the fast range
        { 10.0f, inf, 4099 },          // saturated, up to infinity
        { std::numeric_limits<float>::denorm_min(), 0x1p-126f, 4099 },
    };
    for (const auto& r : ranges)
    {
        expectSameOverRange (tanhFunction, r.from, r.to, r.stride);
        expectSameOverRange (tanhFunction, -r.from, -r.to, r.stride);
    }
}

TEST (FastMath, Log10EqualsTheDefinitionOverEveryExponent)
{
    // Both forms (the short-chain one's rows are four times finer, its row of 1.0 placed
    // differently). Every binade from the subnormals to infinity, 2048 mantissas each, plus every
    // float around 1 where the result shrinks towards 0 and only the series carries it.
    std::vector<float> powersOfTen;
    for (int n = -45; n <= 38; ++n)
    {
        const float p = std::strtof (("1e" + std::to_string (n)).c_str(), nullptr);
        powersOfTen.insert (powersOfTen.end(), { p, std::nextafter (p, 0.0f), std::nextafter (p, inf) });
    }
    for (const auto& f : { log10Function, log10ShortFunction })
    {
        expectSameOverRange (f, std::numeric_limits<float>::denorm_min(), inf, 4093);
        expectSameOverRange (f, 0.98f, 1.02f, 1);
        expectSameOverRange (f, 1.0e-12f, 1.2e-12f, 7); // the level floor of the dB meters
        expectSameOverRange (f, -0.0f, -inf, 65521);    // negative: NaN, -0: -inf
        expectSameAt (f, powersOfTen);
    }
    // The levels a compressor's detector holds between -24 and +6 dB, densely.
    expectSameOverRange (log10ShortFunction, 0.06f, 2.0f, 13);
}

TEST (FastMath, Exp10EqualsTheDefinitionOverTheDecibelRange)
{
    // y = 0.05 dB: -300 dB .. +300 dB densely, every float near 0 dB, then every scale of y
    // out to the float overflow and underflow of the result and beyond.
    expectSameOverRange (exp10Function, 0.0f, 15.0f, 211);
    expectSameOverRange (exp10Function, -0.0f, -15.0f, 211);
    expectSameOverRange (exp10Function, -0x1p-40f, -0.01f, 61);
    expectSameOverRange (exp10Function, 0x1p-40f, 0.01f, 61);
    expectSameOverRange (exp10Function, 37.5f, 39.0f, 1);   // around float overflow (38.53)
    expectSameOverRange (exp10Function, -37.5f, -46.0f, 1); // into subnormal results and 0
    expectSameOverRange (exp10Function, 0.0f, inf, 4093);
    expectSameOverRange (exp10Function, -0.0f, -inf, 4093);

    std::vector<float> whole;
    for (int n = -45; n <= 39; ++n)
        whole.push_back ((float) n); // exact powers of ten and their neighbourhood of the grid
    expectSameAt (exp10Function, whole);
}

TEST (FastMath, AttenuationEqualsTheDefinitionOverItsRangeAndAroundIt)
{
    // Its own range [-4, 0] densely, every float next to its ends, and every float next to
    // each point halfway between two table steps, where the split rounds to either neighbour.
    // Outside the range it is exp10f. (All of [-4, 0]: DISABLED_EveryFloat.)
    expectSameOverRange (attenuationFunction, -0.0f, -4.0f, 61);
    expectSameOverRange (attenuationFunction, -3.99f, -4.01f, 1);
    expectSameOverRange (attenuationFunction, -0.0f, -0x1p-100f, 1);
    expectSameOverRange (attenuationFunction, 0.0f, 0x1p-100f, 1);
    for (int j = 0; j < 512; ++j)
    {
        const float between = -((float) j + 0.5f) / 128.0f;
        expectSameOverRange (attenuationFunction, between * (1.0f - 0x1p-20f), between / (1.0f - 0x1p-20f), 1);
    }
    expectSameOverRange (attenuationFunction, 0.0f, inf, 4093);
    expectSameOverRange (attenuationFunction, -0.0f, -inf, 4093);
}

TEST (FastMath, ExpEqualsTheDefinitionOverItsWholeRange)
{
    // Densely where the models call it (the variable-mu curve, the formant interpolation),
    // every float near 0, then every scale out to the float overflow and underflow and beyond.
    expectSameOverRange (expFunction, 0.0f, 12.0f, 211);
    expectSameOverRange (expFunction, -0.0f, -12.0f, 211);
    expectSameOverRange (expFunction, 0x1p-40f, 0.01f, 61);
    expectSameOverRange (expFunction, -0x1p-40f, -0.01f, 61);
    expectSameOverRange (expFunction, 86.5f, 89.0f, 1);   // around float overflow (88.72)
    expectSameOverRange (expFunction, -86.5f, -104.0f, 1); // into subnormal results and 0
    expectSameOverRange (expFunction, 0.0f, inf, 4093);
    expectSameOverRange (expFunction, -0.0f, -inf, 4093);
}

// The follower coefficient expm1(-1 / n) rounded to float, over every time constant the models
// can ask for: arguments from -125 (0.001 ms at 8 kHz) to the smallest a huge rate can give,
// densely where the audible times lie, plus the edges of the fast range and specials.
TEST (FastMath, Expm1ToFloatEqualsTheDefinitionForFollowerArguments)
{
    int failures = 0;
    const auto check = [&] (double a)
    {
        const float got = fp::expm1ToFloat (a), want = fp::libm::expm1ToFloat (a);
        if (bits (got) != bits (want) && failures++ < 5)
            ADD_FAILURE() << "expm1ToFloat (" << std::hexfloat << a << ") = " << got << ", definition gives " << want;
    };
    const double rates[] { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0, 1.0e7 };
    for (double rate : rates)
        for (std::uint32_t b = bits (0.001f); b <= bits (10000.0f); b += 53)
            check (-1.0 / ((double) std::bit_cast<float> (b) * rate * 0.001));

    std::mt19937_64 random (7u);
    std::uniform_real_distribution<double> wide (-130.0, 0.0), narrow (-0.02, 0.0);
    for (int i = 0; i < 200000; ++i)
    {
        check (wide (random));
        check (narrow (random));
        check (-std::ldexp (1.0, -(int) (random() % 80)) * (1.0 + (double) (random() % 1000) / 1000.0));
    }
    const double edges[] { -100.0, std::nextafter (-100.0, 0.0), std::nextafter (-100.0, -200.0), -0x1p-60, std::nextafter (-0x1p-60, 0.0),
                           -0x1p-61, 0.0, -0.0, 1e-3, 0.5, -17.32868, -1e300, -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::denorm_min() };
    for (double a : edges)
        check (a);
}

// The sine of an oscillator phase rounded to float: random phases over the fast range and
// beyond it, phases of wheels at every rate (2 pi times a running sum of steps), arguments next
// to the multiples of pi/2 (where the reduction cancels) and specials; and the approximation
// within its bound wherever the fast path uses it.
TEST (FastMath, SinToFloatEqualsTheDefinitionForOscillatorPhases)
{
    namespace d = fp::fast::detail;
    int failures = 0;
    long double worst = 0;
    const auto check = [&] (double x)
    {
        const float got = fp::fast::sinToFloat (x), want = fp::libm::sinToFloat (x);
        if (bits (got) != bits (want) && failures++ < 5)
            ADD_FAILURE() << "sinToFloat (" << std::hexfloat << x << ") = " << got << ", definition gives " << want;
        // The reduction is only defined on the fast range (its quotient is an int).
        if (! (x >= 0.0 && x < 8.0))
            return;
        const auto q = d::sinReduce (x);
        if (std::fabs (q.r) >= 0x1p-20)
        {
            const long double want = sinl ((long double) x);
            worst = std::max (worst, fabsl ((d::sinApproximation (q) - want) / want));
        }
    };

    std::mt19937_64 random (31u);
    std::uniform_real_distribution<double> turn (0.0, 2.0 * M_PI), wide (-1.0, 9.0);
    for (int i = 0; i < 1000000; ++i)
        check (turn (random));
    for (int i = 0; i < 100000; ++i)
        check (wide (random));
    for (double step : { 8.176 / 8000.0, 440.0 / 44100.0, 0.1234567, 0.9999, 3951.0 / 96000.0 })
    {
        double phase = 0.0;
        for (int i = 0; i < 20000; ++i)
        {
            check (2.0 * M_PI * phase);
            phase += step;
            if (phase >= 1.0)
                phase -= 1.0;
        }
    }
    for (int k = 0; k <= 5; ++k)
        for (int e = 1; e < 60; ++e)
            for (double sign : { -1.0, 1.0 })
                check (k * (M_PI / 2.0) + sign * std::ldexp (1.0, -e));
    for (double x : { 0.0, -0.0, 8.0, std::nextafter (8.0, 0.0), -1.0e-300, 1.0e300, std::numeric_limits<double>::denorm_min(),
                      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), M_PI, 2.0 * M_PI })
        check (x);
    EXPECT_LT (worst, 0x1p-46L);
}

TEST (FastMath, EveryFunctionEqualsTheDefinitionOnSpecialsAndRandomBitPatterns)
{
    std::mt19937 random (20240611u);
    std::vector<float> inputs = specials;
    for (int i = 0; i < 300000; ++i)
        inputs.push_back (std::bit_cast<float> ((std::uint32_t) random()));

    for (const auto& f : allFunctions)
        expectSameAt (f, inputs);
}

TEST (FastMath, InputsWhoseResultsLieNextToAHalfwayPointTakeTheDefinition)
{
    // The inputs of each function whose libm result lies closest to a point halfway between two
    // floats (distance in double ulps in the comments), found by the run over all 2^32 floats
    // (DISABLED_EveryFloat below). No approximation can decide these: the fast path must see
    // it and ask libm, and the result must still be the definition's.
    namespace d = fp::fast::detail;
    const float tanhHard[] { 0x1.86fbc4p-10f /* 5 */, -0x1.dc0accp-2f /* 9 */, 0x1.a83722p-6f /* 13 */, 0x1.5969ap+2f /* 14 */ };
    const float log10Hard[] { 0x1.fddcf4p-98f /* 0 */, 0x1.7bdb9p+12f /* 0 */, 0x1.0acfc8p+67f /* 0 */, 0x1.4d83bap+70f /* 0 */,
                              0x1.292424p-33f /* 1 */, 0x1.f451d2p+5f /* 1 */ };
    const float exp10Hard[] { 0x1.fafecp+3f /* 1 */, -0x1.4d89c6p-25f /* 1 */, -0x1.898cb8p-10f /* 1 */, -0x1.46110cp-1f /* 2 */,
                              0x1.bcb7bp-26f /* 4 */ };

    for (float x : tanhHard)
    {
        EXPECT_TRUE (d::nearHalfway (d::tanhApproximation (std::fabs (x)), d::tanhTolerance)) << std::hexfloat << x;
        expectSameAt (tanhFunction, { x, -x });
    }
    for (float x : log10Hard)
    {
        EXPECT_TRUE (d::nearHalfway (d::log10Approximation (bits (x)), d::log10Tolerance)) << std::hexfloat << x;
        expectSameAt (log10Function, { x });
    }
    for (float y : exp10Hard)
    {
        EXPECT_TRUE (d::nearHalfway (d::exp10Approximation (y), d::exp10Tolerance)) << std::hexfloat << y;
        expectSameAt (exp10Function, { y });
    }
}

// The stereo form runs two lanes through one vector pass; each lane must still be the
// definition, whatever its partner is (saturated, zero, NaN, tiny, next to a halfway point).
TEST (FastMath, TanhOfAPairEqualsTheDefinitionInBothLanes)
{
    const float partners[] { 0.5f, -0.0f, 0.0f, 9.5f, -1e30f, inf, quietNan, 0x1p-127f, 0x1.86fbc4p-10f, -0x1.dc0accp-2f, 9.0f };
    int failures = 0;
    const auto check = [&] (float a, float b)
    {
        const auto [ta, tb] = fp::tanhf (a, b);
        if ((bits (ta) != bits (libmTanh (a)) || bits (tb) != bits (libmTanh (b))) && failures++ < 5)
            ADD_FAILURE() << "tanhf (" << std::hexfloat << a << ", " << b << ") = " << ta << ", " << tb;
    };
    for (std::uint32_t b = 0; b < bits (10.0f); b += 4093)
    {
        const float x = std::bit_cast<float> (b);
        for (float partner : partners)
        {
            check (x, partner);
            check (-partner, -x);
        }
    }
    std::mt19937 random (99u);
    for (int i = 0; i < 100000; ++i)
        check (std::bit_cast<float> ((std::uint32_t) random()), std::bit_cast<float> ((std::uint32_t) random()));
}

#if defined(__SSE__)
// The array forms, in place, run in lanes (AVX2 where the processor has it) and redo lanes the
// fast path cannot settle one by one; every element must be the scalar function's float,
// whatever sits beside it and at whatever lane it lands (the lengths shift the lanes, odd
// lengths leave a tail), in every floating-point mode the audio thread may run with.
TEST (FastMath, ArrayFormsGiveTheScalarFloatsInEveryLane)
{
    std::vector<float> inputs;
    for (std::uint64_t b = 0; b <= 0xffffffffu; b += 65521)
        inputs.push_back (std::bit_cast<float> ((std::uint32_t) b));
    for (float x : { 0x1.86fbc4p-10f, -0x1.dc0accp-2f, 9.1f, -9.099999f, 88.5f, -87.0f, -87.00001f, 0x1p-125f, -0x1p-126f })
        inputs.insert (inputs.begin() + (std::ptrdiff_t) (inputs.size() / 2), x);

    using ArrayForm = void (*) (float*, int);
    const std::pair<ArrayForm, Unary> forms[] { { [] (float* x, int n) { fp::lanes::tanhf (x, x, n); }, fastTanh },
                                                { [] (float* x, int n) { fp::lanes::expf (x, x, n); }, fastExp } };
    const unsigned saved = _mm_getcsr();
    for (unsigned mode : { 0x0000u, 0x8040u })
    {
        _mm_setcsr ((saved & ~0x8040u) | mode);
        for (const auto& [array, scalar] : forms)
            for (int length : { 1, 3, 4, 7, 256 })
            {
                int failures = 0;
                for (std::size_t start = 0; start + (std::size_t) length <= inputs.size(); start += (std::size_t) length + 1)
                {
                    float batch[256];
                    std::copy (inputs.begin() + (std::ptrdiff_t) start, inputs.begin() + (std::ptrdiff_t) start + length, batch);
                    array (batch, length);
                    for (int k = 0; k < length; ++k)
                        if (bits (batch[k]) != bits (scalar (inputs[start + (std::size_t) k])) && failures++ < 5)
                            ADD_FAILURE() << "length " << length << " mode " << mode << ": " << std::hexfloat << inputs[start + (std::size_t) k];
                }
            }
    }
    _mm_setcsr (saved);
}
#endif

TEST (FastMath, OtherBasesOfPowfKeepTheDefinition)
{
    const float bases[] { 2.0f, 0.5f, 9.999999f, 10.000001f, -10.0f, 0.0f, -0.0f, 1.0f, inf, quietNan, 1e-12f };
    const float exponents[] { 0.0f, -0.0f, 0.5f, -2.0f, 3.0f, 0.05f, 1e10f, -inf, inf, quietNan };
    for (float b : bases)
        for (float e : exponents)
            EXPECT_EQ (bits (fp::powf (b, e)), bits (fp::libm::powf (b, e))) << b << " ^ " << e;
}

#if defined(__SSE__)
// The audio thread runs with flush-to-zero and denormals-are-zero set. Both change what the
// definition returns for tiny arguments and results; the fast paths must follow.
TEST (FastMath, FlushToZeroAndDenormalsAreZeroModesChangeNothing)
{
    const unsigned saved = _mm_getcsr();
    const unsigned modes[] { 0x8000u /* FTZ */, 0x0040u /* DAZ */, 0x8040u };
    for (unsigned mode : modes)
    {
        _mm_setcsr ((saved & ~0x8040u) | mode);
        for (const auto& f : allFunctions)
        {
            expectSameAt (f, specials);
            expectSameOverRange (f, std::numeric_limits<float>::denorm_min(), 0x1p-124f, 9973);
            expectSameOverRange (f, -std::numeric_limits<float>::denorm_min(), -0x1p-124f, 9973);
        }
        expectSameOverRange (exp10Function, -37.0f, -46.0f, 7);
    }
    _mm_setcsr (saved);
}
#endif

//==============================================================================
// The premise of the construction: each double approximation stays within its stated
// relative error bound of the true value (long double reference, 2^-63 accurate), checked on
// the same kind of sweep.
TEST (FastMath, ApproximationsStayWithinTheirErrorBounds)
{
    namespace d = fp::fast::detail;
    long double worstTanh = 0, worstLog = 0, worstExp = 0;

    for (std::uint32_t b = bits (0x1p-125f); b < bits (9.1f); b += 997)
    {
        const float x = std::bit_cast<float> (b);
        const long double want = tanhl ((long double) x);
        worstTanh = std::max (worstTanh, fabsl ((d::tanhApproximation (x) - want) / want));
    }
    // Both logarithms over every binade (x = 1 is exactly 0 in both, checked apart).
    const auto worstLog10 = [] (double (*approximation) (std::uint32_t))
    {
        long double worst = 0;
        for (std::uint32_t b = bits (0x1p-126f); b < bits (inf); b += 997)
        {
            const float x = std::bit_cast<float> (b);
            const long double want = log10l ((long double) x);
            if (x != 1.0f)
                worst = std::max (worst, fabsl ((approximation (b) - want) / want));
        }
        return worst;
    };
    worstLog = worstLog10 (d::log10Approximation);
    const long double worstShortLog = worstLog10 (d::log10ShortApproximation);
    EXPECT_EQ (d::log10Approximation (bits (1.0f)), 0.0);
    EXPECT_EQ (d::log10ShortApproximation (bits (1.0f)), 0.0);
    EXPECT_LT (worstShortLog, 0x1p-42L);
    for (std::uint32_t b = 0; b < bits (38.5f); b += 997)
    {
        for (float y : { std::bit_cast<float> (b), -std::bit_cast<float> (b) })
        {
            const long double want = powl (10.0L, (long double) y);
            worstExp = std::max (worstExp, fabsl ((d::exp10Approximation (y) - want) / want));
        }
    }

    long double worstAttenuation = 0;
    for (std::uint32_t b = bits (-0.0f); b <= bits (-4.0f); b += 997)
    {
        const float y = std::bit_cast<float> (b);
        const long double want = powl (10.0L, (long double) y);
        worstAttenuation = std::max (worstAttenuation, fabsl ((d::attenuationApproximation (y) - want) / want));
    }
    EXPECT_LT (worstAttenuation, 0x1p-48L);

    long double worstE = 0, worstM1 = 0;
    for (std::uint32_t b = 0; b < bits (88.5f); b += 997)
    {
        for (float x : { std::bit_cast<float> (b), -std::bit_cast<float> (b) })
        {
            if (x < -87.0f)
                continue;
            const long double want = expl ((long double) x);
            worstE = std::max (worstE, fabsl ((d::expApproximation (x) - want) / want));
        }
    }
    for (std::uint64_t b = std::bit_cast<std::uint64_t> (0x1p-60); b < std::bit_cast<std::uint64_t> (100.0); b += 0x3f1234567ull)
    {
        const double a = -std::bit_cast<double> (b);
        const long double want = expm1l ((long double) a);
        worstM1 = std::max (worstM1, fabsl ((d::expm1Approximation (a) - want) / want));
    }
    EXPECT_LT (worstE, 0x1p-50L);
    EXPECT_LT (worstM1, 0x1p-45L);

    EXPECT_LT (worstTanh, 0x1p-43L);
    EXPECT_LT (worstLog, 0x1p-47L);
    EXPECT_LT (worstExp, 0x1p-50L);
}

TEST (FastMath, TablesHoldTheNearestDoubles)
{
    namespace d = fp::fast::detail;
    for (int j = 0; j < 64; ++j)
    {
        const long double exact = exp2l ((long double) j / 64.0L);
        EXPECT_LE (fabsl (d::exp2Table[j] - exact), std::ldexp (1.0, std::ilogb (d::exp2Table[j]) - 53)) << j;
    }
    for (int j = 0; j <= 512; ++j)
    {
        const long double exact = powl (10.0L, (long double) -j / 128.0L);
        EXPECT_LE (fabsl (d::attenuationTable[j] - exact), std::ldexp (1.0, std::ilogb (d::attenuationTable[j]) - 53)) << j;
    }
    for (const auto& row : d::fineLogTable)
    {
        const long double exact = -log10l ((long double) row.inverse);
        EXPECT_LE (fabsl (row.log10c - exact), row.log10c == 0.0 ? 0.0L : std::ldexp (1.0, std::ilogb (row.log10c) - 53));
        EXPECT_EQ (std::bit_cast<std::uint64_t> (row.inverse) & ((1ull << 33) - 1), 0u);
    }
    for (int i = 0; i < 128; ++i)
    {
        const auto& row = d::logTable[i];
        const long double exact = -log10l ((long double) row.inverse);
        EXPECT_LE (fabsl (row.log10c - exact), row.log10c == 0.0 ? 0.0L : std::ldexp (1.0, std::ilogb (row.log10c) - 53)) << i;
        // 20 significant bits, so that a float mantissa times the inverse is exact in double.
        EXPECT_EQ (std::bit_cast<std::uint64_t> (row.inverse) & ((1ull << 33) - 1), 0u) << i;
    }
}

//==============================================================================
// All 2^32 floats for each function: a few minutes, so not part of the regular run. Run with
// --gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*'.
TEST (FastMath, DISABLED_EveryFloat)
{
    for (const auto& f : allFunctions)
    {
        std::uint64_t mismatches = 0;
        for (std::uint64_t b = 0; b <= 0xffffffffu; ++b)
        {
            const float x = std::bit_cast<float> ((std::uint32_t) b);
            if (bits (f.fast (x)) != bits (f.definition (x)) && mismatches++ < 5)
                ADD_FAILURE() << f.name << " (" << std::hexfloat << x << ")";
        }
        EXPECT_EQ (mismatches, 0u) << f.name;
    }

    // The stereo tanh: every float in each lane, its partner running through the floats in
    // reverse bit order so both lanes meet every kind of neighbour.
    std::uint64_t mismatches = 0;
    for (std::uint64_t b = 0; b <= 0xffffffffu; ++b)
    {
        const float x = std::bit_cast<float> ((std::uint32_t) b), y = std::bit_cast<float> (~(std::uint32_t) b);
        const auto [tx, ty] = fp::tanhf (x, y);
        if ((bits (tx) != bits (libmTanh (x)) || bits (ty) != bits (libmTanh (y))) && mismatches++ < 5)
            ADD_FAILURE() << "tanhf (" << std::hexfloat << x << ", " << y << ")";
    }
    EXPECT_EQ (mismatches, 0u) << "tanhf pair";
}
