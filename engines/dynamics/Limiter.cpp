// Lookahead sample-peak limiter. The signal runs through a fixed delay of latency samples
// (10 ms, set by the rate alone so the host's delay compensation never moves); a max tree over
// the delay ring finds the largest peak of the next "lookahead" samples in O(log n), the gain
// drops to its target at once (the window has seen the peak before it leaves the delay) and
// recovers with the release time.

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

// Largest peak of ring slots first..last (inclusive, first <= last): the bottom-up range query.
// Leaves past the ring's end stay 0 and are never inside a query; 0 is the neutral element
// because peaks are magnitudes.
float DynamicsEngine::windowPeak (std::size_t first, std::size_t last) const noexcept
{
    const float* tree = peakTree.data();
    std::size_t lo = first + treeLeaves;
    std::size_t hi = last + treeLeaves + 1;
    float m = 0.0f;
    while (lo < hi)
    {
        if (lo & 1u) m = std::max (m, tree[lo++]);
        if (hi & 1u) m = std::max (m, tree[--hi]);
        lo >>= 1;
        hi >>= 1;
    }
    return m;
}

float DynamicsEngine::limiterReduction (float g) noexcept
{
    if (g < 1.0e-12f)
        return 240.0f;
    const float r = -levelDb (g);
    return r > 0.0f ? r : 0.0f;
}

// Window: the delayed sample and the la samples that follow it, la in 1..latency.
void DynamicsEngine::updateLookahead (const float* p) noexcept
{
    if (! (p[haskeld::lookahead] == lookaheadInput && sampleRate == lookaheadRate))
    {
        lookaheadInput = p[haskeld::lookahead];
        lookaheadRate = sampleRate;
        const long la = std::lround ((double) p[haskeld::lookahead] * sampleRate * 0.001);
        lookaheadSamples = std::min (std::max (la, 1L), (long) latency);
    }
}

void DynamicsEngine::processHaskeld (float* left, float* right, float L, float R, float peak, const float* p) noexcept
{
    const float ceiling = gainCache[0] (p[haskeld::ceiling], sampleRate, gainFromDb);

    // Never prepared: no ring to delay through, so only clip. No gain, no meter.
    if (lookaheadRing.empty())
    {
        *left = std::min (std::max (L, -ceiling), ceiling);
        *right = std::min (std::max (R, -ceiling), ceiling);
        return;
    }

    const std::size_t n = lookaheadRing.size();

    // Write the new sample and its peak, then repair the maxima on the leaf's path to the root.
    const std::size_t i = ringWrite;
    lookaheadRing[i] = { L, R };
    quietFrames = peak == 0.0f ? quietFrames + 1 : 0;
    float* tree = peakTree.data();
    const float leaving = tree[treeLeaves + i]; // the oldest peak: it just left the window
    // The running maximum stays in a register and each level reads only the sibling, so the
    // walk never waits for its own store to come back from memory.
    std::size_t node = treeLeaves + i;
    float m = peak;
    tree[node] = m;
    for (; node > 1; node >>= 1)
    {
        m = std::max (m, tree[node ^ 1u]);
        tree[node >> 1] = m;
    }

    // The oldest slot is the one after the write: delayed by n - 1 = latency samples.
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    const auto [dL, dR] = lookaheadRing[j];

    updateLookahead (p);
    // The window slid by one slot since the last sample: the previous start left it and slot
    // j + la entered (the new write itself when la is the whole latency). While the length is
    // unchanged and the peak that left was below the previous maximum, that maximum is still
    // inside, so the new one is the larger of it and the entering peak: the same value the tree
    // query gives, without walking it. Otherwise the tree answers.
    const std::size_t end = j + (std::size_t) lookaheadSamples;
    const std::size_t entering = end < n ? end : end - n;
    float wmax;
    if (lookaheadSamples == windowLength && leaving < windowMax)
        wmax = std::max (windowMax, tree[treeLeaves + entering]);
    else
        wmax = end < n ? windowPeak (j, end) : std::max (windowPeak (j, n - 1), windowPeak (0, entering));
    windowMax = wmax;
    windowLength = lookaheadSamples;

    const float inputGain = gainCache[1] (p[haskeld::input], sampleRate, gainFromDb);
    float pk = wmax * inputGain;
    if (pk < 1.0e-20f)
        pk = 1.0e-20f;
    const float target = std::min (ceiling / pk, 1.0f);

    // Instant attack, exponential release (not flushed: the target is a positive gain).
    float g = gain[0];
    if (g > target)
        g = target;
    else
        g = followStep (g, target, timeCache[0] (p[haskeld::release], sampleRate, timeCoefficient));
    gain[0] = g;

    // The dry part of the mix is the delayed sample too, so both parts stay aligned; the clamp
    // after the mix keeps even a partial blend under the ceiling.
    const float mix = 0.01f * p[haskeld::mix];
    const float wL = dL * inputGain * g;
    const float wR = dR * inputGain * g;
    const float oL = dL + (wL - dL) * mix;
    const float oR = dR + (wR - dR) * mix;
    *left = std::min (std::max (oL, -ceiling), ceiling);
    *right = std::min (std::max (oR, -ceiling), ceiling);

    ringWrite = j;
    ++writeCount;
}

// A run with one parameter set. Idle: once every slot of the delay holds a zero (the last
// ring-size inputs were all zero, so every leaf and node of the tree is 0 too), the gain rests at
// exactly 1 and the target of a silent window is 1 as well, a silent run changes nothing but the
// write position: each frame would write a zero, find a window maximum of 0, step the gain from 1
// to 1 - 0 k = 1, and give a delayed zero of either sign mixed and clamped to +0.
void DynamicsEngine::runHaskeld (float* left, float* right, int n, const float* p) noexcept
{
    const std::size_t size = lookaheadRing.size();
    if (size > 0 && quietFrames >= size && gain[0] == 1.0f && windowMax == 0.0f)
    {
        updateLookahead (p);
        const float ceiling = gainCache[0] (p[haskeld::ceiling], sampleRate, gainFromDb);
        int k = 0;
        while (k < n && fp::finiteOrZero (left[k]) == 0.0f && fp::finiteOrZero (right[k]) == 0.0f)
            ++k;
        if (k == n && windowLength == lookaheadSamples && std::min (ceiling / 1.0e-20f, 1.0f) == 1.0f)
        {
            std::fill (left, left + n, 0.0f);
            std::fill (right, right + n, 0.0f);
            ringWrite = (ringWrite + (std::size_t) n) % size;
            writeCount += (std::uint64_t) n;
            quietFrames += (std::uint64_t) n;
            return;
        }
    }
    for (int i = 0; i < n; ++i)
        processFrame (left + i, right + i, p);
}

} // namespace vendrelsuite
