// No zipper noise: a host that jumps a parameter from its minimum to its maximum mid-signal
// hears a glide, not a click. The block routine moves every parameter towards the host's value
// with a 15 ms one-pole, so for every dynamics product and every parameter, a steady sine in,
// the output's sharpest corner while the parameter glides is no sharper than the product gives
// at either end of the range settled, plus the little the glide's per-sample change adds.
//
// The sharpness of a corner is the second difference y[n+1] - 2 y[n] + y[n-1] relative to the
// output's recent peak level: about (2 pi f / fs)^2 = 0.0008 for a clean 220 Hz sine at 48 kHz,
// more where a product adds harmonics, and about the relative size of the step for a jump, so an
// unsmoothed parameter (a step of tens of percent) stands out by orders of magnitude. Relative,
// because a compressor whose detector lags the rising drive may overshoot for a moment: a louder
// sine, not a click.
//
// Some glides are sharp by nature: the one-pole moves a parameter in its own units, so a cutoff
// gliding up from 20 Hz more than doubles in the first sample, and a fast feedback detector
// answers a 48 dB rise of its input within a few samples. There the glide must still be far
// smoother than the same jump handed straight to the engine: at most a quarter as sharp.

#include "shell/Engine.h"
#include "shell/Processor.h"
#include "support/TestEngines.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using vendrel::Processor;

namespace
{

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// The corner measure over a stream of output samples. The peak level follows |y| at once and
// decays by 0.1 % per sample (to 80 % over one period of the sine); it counts as at least 0.001
// so near-silence does not magnify rounding.
struct CornerMeter
{
    float sharpest = 0.0f, y1 = 0.0f, y2 = 0.0f, peak = 0.0f;

    void add (float y, bool counted) noexcept
    {
        peak = std::max (std::abs (y), 0.999f * peak);
        if (counted)
            sharpest = std::max (sharpest, std::abs (y - 2.0f * y1 + y2) / std::max (peak, 0.001f));
        y2 = y1;
        y1 = y;
    }
};

// The sharpest corner of the left output over samples from..to-1, the parameter set to `start`
// before preparing and to `jump` (if not NaN) at sample `jumpAt`.
float sharpestCorner (int id, const char* parameter, float start, float jump, int jumpAt, int from, int to)
{
    Processor p (id);
    vendreltest::setParameter (p, parameter, start);
    p.prepareToPlay (rate, blockSize);
    const auto x = vendreltest::sine (to, rate, 220.0, 0.25f);

    CornerMeter meter;
    for (int begin = 0; begin < to; begin += blockSize)
    {
        if (! std::isnan (jump) && jumpAt >= begin && jumpAt < begin + blockSize)
            vendreltest::setParameter (p, parameter, jump);
        juce::AudioBuffer<float> b (2, blockSize);
        for (int i = 0; i < blockSize; ++i)
            for (int c = 0; c < 2; ++c)
                b.setSample (c, i, x[(size_t) std::min (begin + i, to - 1)]);
        juce::MidiBuffer midi;
        p.processBlock (b, midi);
        for (int i = 0; i < blockSize && begin + i < to; ++i)
            meter.add (b.getSample (0, i), begin + i >= from);
    }
    return meter.sharpest;
}

// The same corner measure for the jump handed straight to the family's engine: what the host's
// jump would do without the block routine's smoothing.
float sharpestCornerUnsmoothed (int id, int parameter, float start, float jump, int jumpAt, int from, int to)
{
    const auto d = vendrelsuite::describe (id);
    auto engine = vendrel::createEngine (id);
    engine->prepare (rate);
    std::array<float, vendrelsuite::maxParameters> p {};
    for (int j = 0; j < d.parameterCount; ++j)
        p[(size_t) j] = d.parameters[j].defaultValue;
    const auto x = vendreltest::sine (to, rate, 220.0, 0.25f);

    CornerMeter meter;
    for (int n = 0; n < to; ++n)
    {
        p[(size_t) parameter] = n < jumpAt ? start : jump;
        float l = x[(size_t) n], r = l;
        engine->process (&l, &r, p.data());
        meter.add (l, n >= from);
    }
    return meter.sharpest;
}

} // namespace

TEST (NoZipper, EveryDynamicsParameterGlidesFromMinimumToMaximum)
{
    // The jump reaches the processor with the block that holds jumpAt (the host's automation
    // arrives between blocks), so the measured span starts a block earlier.
    const int jumpAt = (int) (0.5 * rate);
    const int from = jumpAt - blockSize;
    const int end = (int) (1.0 * rate);
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
    {
        const auto d = vendrelsuite::describe (id);
        if (d.traits.family != vendrelsuite::Family::dynamics || ! vendrelsuite::hasCatalogRow (id))
            continue;
        for (int j = 0; j < d.parameterCount; ++j)
        {
            const auto& spec = d.parameters[j];
            // The settled ends: the last half second at the minimum and at the maximum.
            const float atMinimum = sharpestCorner (id, spec.id, spec.minimum, NAN, 0, from, end);
            const float atMaximum = sharpestCorner (id, spec.id, spec.maximum, NAN, 0, from, end);
            const float gliding = sharpestCorner (id, spec.id, spec.minimum, spec.maximum, jumpAt, from, end);
            const float jumped = sharpestCornerUnsmoothed (id, j, spec.minimum, spec.maximum, jumpAt - jumpAt % blockSize, from, end);
            EXPECT_LE (gliding, std::max (1.5f * std::max (atMinimum, atMaximum) + 0.01f, 0.25f * jumped))
                << "catalog ID " << id << " \"" << spec.id << "\": settled corners " << atMinimum << " and "
                << atMaximum << ", unsmoothed jump " << jumped;
        }
    }
}
