// Level-driven shapers without latency: the dual-envelope transient shaper, the hysteretic gate
// and expander, and the split-band de-esser. Each one works on the sanitised input of the call
// and hands its processed pair to the common output stage.

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

//==============================================================================
// Transient shaper: a fast envelope (0.3 ms up, 20 ms down) against a slow one (15 ms up,
// "length" down). Where the fast one leads, an attack is under way; where it trails, the sound
// is sustaining. Both differences are measured relative to the slow level plus a sensitivity
// floor, so quiet material is not shaped as hard as loud material.
DynamicsEngine::Processed DynamicsEngine::processTessoly (float L, float R, float peak, const float* p) noexcept
{
    auto& fastUp = timeCache[0];
    auto& fastDown = timeCache[1];
    auto& slowUp = timeCache[2];
    auto& slowDown = timeCache[3];

    float e0 = envelope[0];
    const float k0 = peak > e0 ? fastUp (0.3f, sampleRate, timeCoefficient) : fastDown (20.0f, sampleRate, timeCoefficient);
    e0 = flushed (followStep (e0, peak, k0));
    envelope[0] = e0;

    float e1 = envelope[1];
    const float k1 = peak > e1 ? slowUp (15.0f, sampleRate, timeCoefficient) : slowDown (p[tessoly::length], sampleRate, timeCoefficient);
    e1 = flushed (followStep (e1, peak, k1));
    envelope[1] = e1;

    // Sensitivity 0..100 % puts the floor between -55 dB and -30 dB.
    const float s = gainCache[0] (p[tessoly::sensitivity], sampleRate, [] (float sensitivity, double) noexcept {
        return fp::powf (10.0f, (0.25f * sensitivity - 55.0f) * 0.05f);
    });

    const float a = std::min (std::max ((e0 - e1) / (s + e1), 0.0f), 1.0f);
    // The sustain change fades out below the floor (e1 / s < 1), so a decaying tail does not
    // get pumped back up out of the noise.
    const float b = std::min (std::max ((e1 - e0) / (s + e1), 0.0f), 1.0f) * std::min (e1 / s, 1.0f);

    const float gainDb = a * p[tessoly::attack] + b * p[tessoly::sustain];
    const float g = gainFromDb (gainDb);
    const float o = gainCache[1] (p[tessoly::output], sampleRate, gainFromDb);

    return { L * g * o, R * g * o, 0.01f * p[tessoly::mix], gainDb < 0.0f ? -gainDb : 0.0f };
}

// Tessoly over a run with one parameter set: both followers frame by frame, the gains of the
// whole piece through the exact lanes (powf (10, 0.05 gdB) is exp10f of the same argument), then
// the output stage. Idle: with both levels exactly 0, a silent frame leaves them 0 (0 - (0 - 0) k
// is +0), gives a = b = 0, a gain of 1 and a delayed zero of either sign mixed to +0, and a
// reduction of 0 (a gdB of -0 is not below 0).
void DynamicsEngine::runTessoly (float* left, float* right, int n, const float* p) noexcept
{
    if (envelope[0] == 0.0f && envelope[1] == 0.0f && silentRunToZero (left, right, n))
    {
        if (n > 0)
            reductionDb = 0.0f;
        return;
    }

    const float fastUp = timeCache[0] (0.3f, sampleRate, timeCoefficient);
    const float fastDown = timeCache[1] (20.0f, sampleRate, timeCoefficient);
    const float slowUp = timeCache[2] (15.0f, sampleRate, timeCoefficient);
    const float slowDown = timeCache[3] (p[tessoly::length], sampleRate, timeCoefficient);
    const float s = gainCache[0] (p[tessoly::sensitivity], sampleRate, [] (float sensitivity, double) noexcept {
        return fp::powf (10.0f, (0.25f * sensitivity - 55.0f) * 0.05f);
    });
    const float o = gainCache[1] (p[tessoly::output], sampleRate, gainFromDb);
    const float attack = p[tessoly::attack], sustain = p[tessoly::sustain], mix = 0.01f * p[tessoly::mix];
    float e0 = envelope[0], e1 = envelope[1], gainDb = 0.0f;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float fast[runPiece], slow[runPiece], g[runPiece];
        for (int k = 0; k < m; ++k)
        {
            const float peak = std::max (std::fabs (inL[k]), std::fabs (inR[k]));
            fast[k] = e0 = flushed (followStep (e0, peak, peak > e0 ? fastUp : fastDown));
            slow[k] = e1 = flushed (followStep (e1, peak, peak > e1 ? slowUp : slowDown));
        }
        for (int k = 0; k < m; ++k)
        {
            const float a = std::min (std::max ((fast[k] - slow[k]) / (s + slow[k]), 0.0f), 1.0f);
            const float b = std::min (std::max ((slow[k] - fast[k]) / (s + slow[k]), 0.0f), 1.0f) * std::min (slow[k] / s, 1.0f);
            slow[k] = a * attack + b * sustain; // gdB
            g[k] = 0.05f * slow[k];
        }
        fp::lanes::exp10f (g, g, m);
        for (int k = 0; k < m; ++k)
        {
            outL[k] = inL[k] + (inL[k] * g[k] * o - inL[k]) * mix;
            outR[k] = inR[k] + (inR[k] * g[k] * o - inR[k]) * mix;
        }
        gainDb = slow[m - 1];
    });

    envelope[0] = e0;
    envelope[1] = e1;
    if (n > 0)
        reductionDb = gainDb < 0.0f ? -gainDb : 0.0f;
}

//==============================================================================
// Gate with hold and hysteresis: it opens at the threshold and closes only once the level has
// stayed below threshold - hysteresis for the hold time. Closed, it expands downwards by
// (expansion - 1) dB per dB under the threshold, never by more than "range".
// One sample of the gate's state machine on the level in dB: whether the gate is open on it.
inline bool DynamicsEngine::gateStep (float level, float threshold, float hysteresis, std::int32_t holdSamples) noexcept
{
    if (level >= threshold)
    {
        gateOpen = true;
        holdCounter = holdSamples;
        return true;
    }
    if (! gateOpen)
        return false;
    if (level >= threshold - hysteresis)
    {
        holdCounter = holdSamples; // inside the hysteresis band the hold keeps being re-armed
        return true;
    }
    if (holdCounter > 0)
    {
        --holdCounter;
        return true;
    }
    gateOpen = false; // closes on this very sample
    return false;
}

namespace
{
// The closed gate's downward expansion in dB below the threshold, limited to "range".
inline float orluneAttenuation (const float* p, float level) noexcept
{
    return std::min (std::max ((p[orlune::expansion] - 1.0f) * (p[orlune::threshold] - level), 0.0f), p[orlune::range]);
}

inline std::int32_t orluneHoldSamples (const float* p, double rate) noexcept
{
    return (std::int32_t) ((double) p[orlune::hold] * rate * 0.001);
}
} // namespace

DynamicsEngine::Processed DynamicsEngine::processOrlune (float L, float R, float peak, const float* p) noexcept
{
    float e = envelope[0];
    const float k = peak > e ? timeCache[0] (0.1f, sampleRate, timeCoefficient) : timeCache[1] (5.0f, sampleRate, timeCoefficient);
    e = flushed (followStep (e, peak, k));
    envelope[0] = e;
    const float level = levelDb (e);

    float target = 1.0f;
    if (! gateStep (level, p[orlune::threshold], p[orlune::hysteresis], orluneHoldSamples (p, sampleRate)))
        target = gainCache[0] (-orluneAttenuation (p, level), sampleRate, gainFromDb);

    // The gain glides with "attack" while opening and "release" while closing. Not flushed: its
    // targets are 1 or a positive gain of at least -90 dB, so it never decays into subnormals.
    const float kg = target > gain[0] ? timeCache[2] (p[orlune::attack], sampleRate, timeCoefficient)
                                      : timeCache[3] (p[orlune::release], sampleRate, timeCoefficient);
    const float g = followStep (gain[0], target, kg);
    gain[0] = g;

    const float reduction = -gainCache[1] (g, sampleRate, [] (float x, double) noexcept { return levelDb (x); });
    return { L * g, R * g, 0.01f * p[orlune::mix], reduction };
}

// Orlune over a run with one parameter set: the follower frame by frame and the piece's levels
// through the exact lanes; the closed gate's targets (powf (10, 0.05 x) is exp10f of the same
// argument) through the lanes for every frame, since the levels alone decide them; then the state
// machine, the gain's glide and the output stage frame by frame. The reduction is a pure function
// of the gain, so only the run's last gain is converted.
void DynamicsEngine::runOrlune (float* left, float* right, int n, const float* p) noexcept
{
    const float up = timeCache[0] (0.1f, sampleRate, timeCoefficient);
    const float down = timeCache[1] (5.0f, sampleRate, timeCoefficient);
    const float opening = timeCache[2] (p[orlune::attack], sampleRate, timeCoefficient);
    const float closing = timeCache[3] (p[orlune::release], sampleRate, timeCoefficient);
    const float threshold = p[orlune::threshold], hysteresis = p[orlune::hysteresis];
    const std::int32_t holdSamples = orluneHoldSamples (p, sampleRate);
    const float mix = 0.01f * p[orlune::mix];
    const auto reductionOf = [this] (float g) noexcept {
        const float r = -gainCache[1] (g, sampleRate, [] (float x, double) noexcept { return levelDb (x); });
        return r > 0.0f ? r : 0.0f;
    };

    // Idle: with the follower at exactly 0 a silent frame leaves it at +0 (0 - (0 - 0) k) and
    // reads -240 dB. Below the threshold a closed gate stays closed and its target is one fixed
    // value; when the gain's step towards it returns the gain itself, every frame of the run is
    // the same fixed point, and the output stage gives +0 for either zero of the input.
    float g = gain[0];
    if (envelope[0] == 0.0f && ! gateOpen)
    {
        const float quiet = levelDb (0.0f);
        const float target = gainCache[0] (-orluneAttenuation (p, quiet), sampleRate, gainFromDb);
        if (! (quiet >= threshold) && followStep (g, target, target > g ? opening : closing) == g
            && silentRunToZero (left, right, n))
        {
            if (n > 0)
                reductionDb = reductionOf (g);
            return;
        }
    }

    float e = envelope[0];
    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float level[runPiece], target[runPiece];
        for (int k = 0; k < m; ++k)
        {
            const float peak = std::max (std::fabs (inL[k]), std::fabs (inR[k]));
            level[k] = e = flushed (followStep (e, peak, peak > e ? up : down));
        }
        levelsDb (level, level, m);
        for (int k = 0; k < m; ++k)
            target[k] = 0.05f * -orluneAttenuation (p, level[k]);
        fp::lanes::exp10f (target, target, m);
        for (int k = 0; k < m; ++k)
        {
            const float t = gateStep (level[k], threshold, hysteresis, holdSamples) ? 1.0f : target[k];
            // A gain at its target stays there (g - (0 k) is g), so the step, a chain of three
            // dependent operations from frame to frame, is skipped while the gain is settled.
            if (t != g)
                g = followStep (g, t, t > g ? opening : closing);
            outL[k] = inL[k] + (inL[k] * g - inL[k]) * mix;
            outR[k] = inR[k] + (inR[k] * g - inR[k]) * mix;
        }
    });
    envelope[0] = e;
    gain[0] = g;
    if (n > 0)
        reductionDb = reductionOf (g);
}

//==============================================================================
// De-esser: a band-pass around "frequency" both detects the sibilance and is the only part of
// the signal that gets attenuated (an 8:1 knee, limited to "range"). "listen" crossfades to the
// band alone, so the user can hear what is being detected.
DynamicsEngine::Processed DynamicsEngine::processFerrow (float L, float R, const float* p) noexcept
{
    float bL = L, bR = R;
    processPair (0, Bandpass, (double) p[ferrow::frequency], (double) p[ferrow::width], 0.0, bL, bR);

    const float sp = std::max (std::fabs (bR), std::fabs (bL));
    float e = envelope[0];
    const float k = sp > e ? timeCache[0] (0.25f, sampleRate, timeCoefficient) : timeCache[1] (p[ferrow::release], sampleRate, timeCoefficient);
    e = flushed (followStep (e, sp, k));
    envelope[0] = e;

    const float over = levelDb (e) - p[ferrow::threshold];
    const float r = std::min (softKnee (over, 0.875f, 3.0f), p[ferrow::range]);
    const float g = gainFromDb (-r);

    // Subtract the attenuated share of the band from the full signal.
    const float cL = L - (1.0f - g) * bL;
    const float cR = R - (1.0f - g) * bR;

    const float wL = cL + (bL - cL) * p[ferrow::listen];
    const float wR = cR + (bR - cR) * p[ferrow::listen];
    return { wL, wR, 0.01f * p[ferrow::mix], r };
}

// The de-esser over a run with one parameter set: the band-pass pair and the follower (the
// recurrences) first, then the decibels, knee and gain of every frame in lanes, then the band's
// share taken out and the listen blend, with processFerrow's operations in the same order.
void DynamicsEngine::runFerrow (float* left, float* right, int n, const float* p) noexcept
{
    designPair (sections[0], sections[1], Bandpass, (double) p[ferrow::frequency], (double) p[ferrow::width], 0.0, sampleRate);
    const float rise = timeCache[0] (0.25f, sampleRate, timeCoefficient);
    const float fall = timeCache[1] (p[ferrow::release], sampleRate, timeCoefficient);
    const float threshold = p[ferrow::threshold], range = p[ferrow::range], listen = p[ferrow::listen];
    const float mix = 0.01f * p[ferrow::mix];
    float e = envelope[0], r = 0.0f;

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float bL[runPiece], bR[runPiece], work[runPiece];
        for (int k = 0; k < m; ++k)
        {
            bL[k] = (float) sections[0].run (inL[k]);
            bR[k] = (float) sections[1].run (inR[k]);
            const float sp = std::max (std::fabs (bR[k]), std::fabs (bL[k]));
            e = flushed (followStep (e, sp, sp > e ? rise : fall));
            work[k] = e;
        }

        levelsDb (work, work, m);
        float reduction[runPiece];
        for (int k = 0; k < m; ++k)
        {
            reduction[k] = std::min (softKnee (work[k] - threshold, 0.875f, 3.0f), range);
            work[k] = 0.05f * -reduction[k];
        }
        fp::lanes::exp10f (work, work, m);

        for (int k = 0; k < m; ++k)
        {
            const float cL = inL[k] - (1.0f - work[k]) * bL[k];
            const float cR = inR[k] - (1.0f - work[k]) * bR[k];
            const float wL = cL + (bL[k] - cL) * listen;
            const float wR = cR + (bR[k] - cR) * listen;
            outL[k] = inL[k] + (wL - inL[k]) * mix;
            outR[k] = inR[k] + (wR - inR[k]) * mix;
        }
        r = reduction[m - 1];
    });

    envelope[0] = e;
    if (n > 0)
        reductionDb = r > 0.0f ? r : 0.0f;
}

} // namespace vendrelsuite
