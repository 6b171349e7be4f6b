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
        wmax = circularPeak (j, (std::size_t) lookaheadSamples + 1);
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

// The window of ring slots first, first + 1, ..., first + count - 1, counted circularly
// (count at most the ring's size): one range query, or two when it wraps past the last slot.
float DynamicsEngine::circularPeak (std::size_t first, std::size_t count) const noexcept
{
    const std::size_t size = lookaheadRing.size();
    const std::size_t last = first + count - 1;
    return last < size ? windowPeak (first, last) : std::max (windowPeak (first, size - 1), windowPeak (0, last - size));
}

// Every inner node above the leaves of ring slots first..last (first <= last) becomes the larger
// of its two children again, level by level. Each inner node is the maximum of its children after
// every per-frame write, so rebuilding the ancestors of a whole stretch of new leaves at once
// leaves exactly the tree those writes would have left, in about two node updates per leaf
// instead of one walk of the tree's height per leaf.
void DynamicsEngine::rebuildPeaks (std::size_t first, std::size_t last) noexcept
{
    float* tree = peakTree.data();
    for (std::size_t lo = (first + treeLeaves) >> 1, hi = (last + treeLeaves) >> 1; lo >= 1; lo >>= 1, hi >>= 1)
        for (std::size_t node = lo; node <= hi; ++node)
            tree[node] = std::max (tree[2 * node], tree[2 * node + 1]);
}

// A run with one parameter set, in pieces of up to runPiece frames, each in passes over its
// frames: the detector peaks; the delayed samples (read before any of the piece's writes, which
// land on the slots the following frames read, so a piece stays shorter than the ring); the
// window maxima with the gain follower; the output; then the ring and the leaves are written and
// the tree above them rebuilt once.
//
// The window of frame k (time t) holds the peaks of times t - latency to t - d, d = latency - la.
// Those before the piece are still in the tree as it was when the piece began; those from the
// piece are the first k - d + 1 new peaks, whose running maximum is kept. The window maximum is
// a maximum of a set of floats (non-negative, never NaN), so every way of taking it gives the
// same bits; the passes take it as the per-frame path does: from the previous maximum and the
// entering peak while the peak that left was below it, else by query.
//
// Idle: once every slot of the delay holds a zero (the last ring-size inputs were all zero, so
// every leaf and node of the tree is 0 too), the target of a silent window is
// min(ceiling / 1e-20, 1) = 1, and a silent run changes nothing but the write position when the
// gain is a fixed point of its step towards 1. That is not only the resting gain of 1: after a
// release the step (1 - g) k falls below half a float step short of 1 (at 100 ms and 48 kHz some
// 1.5e-4 below it) and leaves g where it is for good. Each frame would then write a zero, find a
// window maximum of 0, keep the gain, and give a delayed zero of either sign mixed and clamped
// to +0 (the delayed zero's sign never reaches the output, so the slots keep the zeros they have).
void DynamicsEngine::runHaskeld (float* left, float* right, int n, const float* p) noexcept
{
    const std::size_t size = lookaheadRing.size();
    if (size == 0)
    {
        for (int i = 0; i < n; ++i)
            processFrame (left + i, right + i, p);
        return;
    }

    const float ceiling = gainCache[0] (p[haskeld::ceiling], sampleRate, gainFromDb);
    updateLookahead (p);
    const float inputGain = gainCache[1] (p[haskeld::input], sampleRate, gainFromDb);
    const float release = timeCache[0] (p[haskeld::release], sampleRate, timeCoefficient);
    const float mix = 0.01f * p[haskeld::mix];
    const auto nextGain = [release] (float g, float target) noexcept { return g > target ? target : followStep (g, target, release); };

    if (quietFrames >= size && windowMax == 0.0f && windowLength == lookaheadSamples)
    {
        const float g = gain[0];
        if (nextGain (g, std::min (ceiling / 1.0e-20f, 1.0f)) == g && silentRunToZero (left, right, n))
        {
            ringWrite = (ringWrite + (std::size_t) n) % size;
            writeCount += (std::uint64_t) n;
            quietFrames += (std::uint64_t) n;
            return;
        }
    }

    const std::size_t la = (std::size_t) lookaheadSamples;
    const std::size_t d = (std::size_t) latency - la;
    float* const tree = peakTree.data();
    const float* const leaf = tree + treeLeaves;
    auto* const ring = lookaheadRing.data();
    const auto wrap = [size] (std::size_t slot) noexcept { return slot < size ? slot : slot - size; };

    float g = gain[0], wmax = windowMax;
    bool sameWindow = (long) la == windowLength;
    std::uint64_t quiet = quietFrames;
    std::size_t first = ringWrite; // the piece's first write slot

    // f (slot, k, count) for the stretches of m consecutive ring slots from `start` (at most two:
    // the ring wraps at most once inside a piece).
    const auto stretches = [size] (std::size_t start, int m, auto&& f) noexcept
    {
        for (int k = 0; k < m; start = 0)
        {
            const int count = std::min (m - k, (int) (size - start));
            f (start, k, count);
            k += count;
        }
    };

    float lastTarget = -1.0f; // no target yet: the first frame steps the gain
    bool settled = false;     // the gain is a fixed point of its step towards lastTarget

    inPieces (left, right, n, [&] (float* outL, float* outR, const float* inL, const float* inR, int m) noexcept
    {
        float peak[runPiece], dL[runPiece], dR[runPiece], gains[runPiece];
        for (int k = 0; k < m; ++k)
            peak[k] = std::max (std::fabs (inL[k]), std::fabs (inR[k]));
        stretches (wrap (first + 1), m, [&] (std::size_t slot, int k, int count) noexcept
        {
            for (int q = 0; q < count; ++q)
            {
                dL[k + q] = ring[slot + (std::size_t) q].first;
                dR[k + q] = ring[slot + (std::size_t) q].second;
            }
        });

        // Frame by frame, two chains side by side: the window maximum and the gain. Slot i is
        // frame k's write, j = i + 1 the window's start, e = j + la its newest slot, which holds a
        // peak of this piece from frame d on.
        std::size_t i = first, j = wrap (first + 1), e = wrap (j + la);
        for (int k = 0; k < m; ++k)
        {
            const bool old = (std::size_t) k < d;
            const float entering = old ? leaf[e] : peak[(std::size_t) k - d];
            if (sameWindow && leaf[i] < wmax)
                wmax = std::max (wmax, entering);
            else if (old)
                wmax = circularPeak (j, la + 1);
            else
            {
                // The old part ends at the slot before the piece's first write.
                float fresh = 0.0f;
                for (std::size_t q = 0; q <= (std::size_t) k - d; ++q)
                    fresh = std::max (fresh, peak[q]);
                wmax = std::max (circularPeak (j, (std::size_t) (latency - k)), fresh);
            }
            sameWindow = true;

            float pk = wmax * inputGain;
            if (pk < 1.0e-20f)
                pk = 1.0e-20f;
            const float target = std::min (ceiling / pk, 1.0f);

            // A gain its step leaves where it was stays there while the target repeats (the step
            // is a function of the two alone): no limiting at all (gain and target 1), a held
            // reduction, or the stalled end of a release. The follower chain then waits for nothing.
            if (! (settled && target == lastTarget))
            {
                const float next = nextGain (g, target);
                settled = next == g;
                lastTarget = target;
                g = next;
            }
            gains[k] = g;

            i = j;
            j = wrap (j + 1);
            e = wrap (e + 1);
        }

        for (int k = 0; k < m; ++k)
        {
            const float wL = dL[k] * inputGain * gains[k];
            const float wR = dR[k] * inputGain * gains[k];
            const float oL = dL[k] + (wL - dL[k]) * mix;
            const float oR = dR[k] + (wR - dR[k]) * mix;
            outL[k] = std::min (std::max (oL, -ceiling), ceiling);
            outR[k] = std::min (std::max (oR, -ceiling), ceiling);
        }

        for (int k = 0; k < m; ++k)
            quiet = peak[k] == 0.0f ? quiet + 1 : 0;
        stretches (first, m, [&] (std::size_t slot, int k, int count) noexcept
        {
            for (int q = 0; q < count; ++q)
            {
                ring[slot + (std::size_t) q] = { inL[k + q], inR[k + q] };
                tree[treeLeaves + slot + (std::size_t) q] = peak[k + q];
            }
            rebuildPeaks (slot, slot + (std::size_t) count - 1);
        });
        first = wrap (first + (std::size_t) m);
    });

    gain[0] = g;
    if (n > 0)
    {
        windowMax = wmax;
        windowLength = lookaheadSamples;
    }
    quietFrames = quiet;
    ringWrite = first;
    writeCount += (std::uint64_t) n;
}

} // namespace vendrelsuite
