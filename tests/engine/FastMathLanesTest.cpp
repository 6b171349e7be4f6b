// The array forms of the fast functions (engines/FastMathLanes.h) against their definitions, on
// both copies of the lanes: the baseline (SSE2) one, which every x86-64 runs and which is forced
// here whatever the processor has, and the AVX2 one where this processor has AVX2. Each input
// sits in every lane position among inputs of every kind (specials, saturated, next to a halfway
// point), and the arrays have lengths that leave a partial group at the end.

#include "engines/FastMathLanes.h"
#include "engines/Numerics.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace fp = vendrelsuite::fp;
namespace lanes = vendrelsuite::fp::lanes;

namespace
{

std::uint32_t bits (float x) { return std::bit_cast<std::uint32_t> (x); }

struct ArrayFunction
{
    const char* name;
    void (*lanes) (const float*, float*, int) noexcept;
    float (*definition) (float);
};

float libmTanh (float x) { return fp::libm::tanhf (x); }
float libmLog10 (float x) { return fp::libm::log10f (x); }
float libmExp10 (float y) { return fp::libm::powf (10.0f, y); }
float libmExp (float x) { return fp::libm::expf (x); }

const ArrayFunction functions[] {
    { "tanhf", lanes::tanhf, libmTanh },
    { "log10f", lanes::log10f, libmLog10 },
    { "exp10f", lanes::exp10f, libmExp10 },
    { "expf", lanes::expf, libmExp },
};

// Restores the processor's own path when a test ends.
struct PathScope
{
    explicit PathScope (lanes::Path p) : previous (lanes::usePath (p)) {}
    ~PathScope() { lanes::usePath (previous); }
    lanes::Path previous;
};

std::vector<lanes::Path> pathsOfThisProcessor()
{
    std::vector<lanes::Path> paths { lanes::Path::baseline };
    if (lanes::avx2Available())
        paths.push_back (lanes::Path::avx2);
    return paths;
}

const float inf = std::numeric_limits<float>::infinity();
const float quietNan = std::numeric_limits<float>::quiet_NaN();

// Every kind of input the scalar functions tell apart, for every function: specials, the edges
// of the fast ranges, and the inputs whose results lie next to a halfway point (found by the
// run over every float in FastMathTest), which must leave the lanes for the definition.
std::vector<float> hardInputs()
{
    return { 0.0f, -0.0f, inf, -inf, quietNan, -quietNan, std::bit_cast<float> (0x7fa00000u),
             std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
             std::bit_cast<float> (0x007fffffu), std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
             -std::numeric_limits<float>::max(), 1.0f, -1.0f, 1e-12f, 0x1p-125f, 0x1.fffffep-126f, -0x1p-125f,
             9.1f, std::nextafter (9.1f, 0.0f), -9.1f, 30.0f, -37.9f, std::nextafter (-37.9f, -100.0f), 38.5f,
             std::nextafter (38.5f, 100.0f), -87.0f, std::nextafter (-87.0f, -100.0f), 88.5f, std::nextafter (88.5f, 100.0f), 0x1.86fbc4p-10f, -0x1.dc0accp-2f, 0x1.a83722p-6f, 0x1.5969ap+2f,
             0x1.fddcf4p-98f, 0x1.7bdb9p+12f, 0x1.0acfc8p+67f, 0x1.4d83bap+70f, 0x1.292424p-33f, 0x1.f451d2p+5f,
             0x1.fafecp+3f, -0x1.4d89c6p-25f, -0x1.898cb8p-10f, -0x1.46110cp-1f, 0x1.bcb7bp-26f };
}

// The working ranges of the kernels (levels, decibel exponents, saturator inputs) stepped
// densely, and random bit patterns over the whole float range.
std::vector<float> sweepInputs()
{
    std::vector<float> inputs;
    for (std::uint32_t b = 0; b < bits (12.0f); b += 997)
    {
        inputs.push_back (std::bit_cast<float> (b));
        inputs.push_back (-std::bit_cast<float> (b));
    }
    for (float y = -90.0f; y < 90.0f; y += 0.00137f)
        inputs.push_back (y);
    std::mt19937 random (4242u);
    for (int i = 0; i < 200000; ++i)
        inputs.push_back (std::bit_cast<float> ((std::uint32_t) random()));
    return inputs;
}

void expectDefinition (const ArrayFunction& f, const std::vector<float>& in, const std::vector<float>& out, const std::string& where)
{
    int failures = 0;
    for (size_t i = 0; i < in.size() && failures < 5; ++i)
    {
        if (bits (out[i]) != bits (f.definition (in[i])))
        {
            ++failures;
            ADD_FAILURE() << f.name << " " << where << " (" << std::hexfloat << in[i] << ") = " << out[i]
                          << ", definition gives " << f.definition (in[i]) << " (position " << i << ")";
        }
    }
}

} // namespace

TEST (FastMathLanes, EveryElementIsTheDefinitionOnEveryPath)
{
    const auto sweep = sweepInputs();
    for (const auto path : pathsOfThisProcessor())
    {
        const PathScope scope (path);
        const std::string where = path == lanes::Path::avx2 ? "on AVX2" : "on the baseline";
        for (const auto& f : functions)
        {
            std::vector<float> out (sweep.size());
            f.lanes (sweep.data(), out.data(), (int) sweep.size());
            expectDefinition (f, sweep, out, where);
        }
    }
}

// A lane that must leave for the definition does so alone: its group's other lanes keep their
// own answers, wherever in the group it sits, and the partial group at the end is answered too.
TEST (FastMathLanes, HardInputsInEveryLanePositionAndPartialGroups)
{
    const auto hard = hardInputs();
    const float partners[] { 0.5f, -3.0f, 7.25f, 1e-3f };
    for (const auto path : pathsOfThisProcessor())
    {
        const PathScope scope (path);
        const std::string where = path == lanes::Path::avx2 ? "on AVX2" : "on the baseline";
        for (const auto& f : functions)
        {
            for (int length = 1; length <= 9; ++length)
            {
                for (float x : hard)
                {
                    for (int position = 0; position < length; ++position)
                    {
                        std::vector<float> in ((size_t) length);
                        for (int k = 0; k < length; ++k)
                            in[(size_t) k] = k == position ? x : (k % 2 == 0 ? partners[k % 4] : hard[(size_t) k * 5 % hard.size()]);
                        std::vector<float> out = in;
                        f.lanes (out.data(), out.data(), length); // in place
                        expectDefinition (f, in, out, where + ", length " + std::to_string (length));
                    }
                }
            }
        }
    }
}

// Long arrays worked in place: the lanes read each group's arguments in more than one pass, so a
// store that landed before a later read of the same or a following group would show here. Lengths
// across several passes, with a partial last one and a scalar tail; hard inputs among ordinary ones.
TEST (FastMathLanes, LongArraysInPlaceKeepEveryArgumentUntilItsResult)
{
    const auto hard = hardInputs();
    const auto sweep = sweepInputs();
    for (const auto path : pathsOfThisProcessor())
    {
        const PathScope scope (path);
        const std::string where = path == lanes::Path::avx2 ? "on AVX2" : "on the baseline";
        for (const auto& f : functions)
        {
            for (const int length : { 64, 65, 131, 143, 300 })
            {
                std::vector<float> in ((size_t) length);
                for (size_t k = 0; k < in.size(); ++k)
                    in[k] = k % 7 == 3 ? hard[k * 3 % hard.size()] : sweep[k * 101 % sweep.size()];
                std::vector<float> out = in;
                f.lanes (out.data(), out.data(), length);
                expectDefinition (f, in, out, where + ", in place, length " + std::to_string (length));
            }
        }
    }
}

TEST (FastMathLanes, TheBaselineCanBeChosenAndAvx2OnlyWhereThereIs)
{
    const PathScope scope (lanes::Path::baseline);
    EXPECT_EQ (lanes::activePath(), lanes::Path::baseline);
    lanes::usePath (lanes::Path::avx2);
    EXPECT_EQ (lanes::activePath(), lanes::avx2Available() ? lanes::Path::avx2 : lanes::Path::baseline);
}
