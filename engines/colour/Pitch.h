#pragma once
// The pitch products' two building blocks (IDs 50 Yarrel and 51 Wyncote). Plain C++, no JUCE.
//
// PitchTracker: the mono input is decimated to about 8 kHz and kept in a ring of 1024 values;
// every 128 stored values a normalised autocorrelation over the 512 most recent ones picks the
// period. SplicePitchShifter: two taps sweep through a delay line half a window apart, crossfaded
// by a raised cosine, so the tap that jumps back at the window's edge is silent when it jumps.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vendrelsuite::colour
{

// The correlation sums over one 512-value window, in double: ab = sum of a[k] b[k] and
// bb = sum of b[k]^2 for k = 0 to 511 (oldest first). Each sum is kept in eight lanes, lane j
// holding the terms k = j mod 8 in ascending k, and the lanes meet as ((0+1)+(2+3))+((4+5)+(6+7)).
// The values are floats widened to double, so every product is exact and a fused multiply-add
// rounds exactly as a multiply and an add would: the AVX2 form (taken when the processor has it)
// and the portable form give the same bits.
struct CorrelationSums
{
    double ab, bb;
};

CorrelationSums correlationSums (const double* a, const double* b) noexcept;
CorrelationSums correlationSumsPortable (const double* a, const double* b) noexcept;

class PitchTracker
{
public:
    static constexpr std::size_t ringLength = 1024;
    static constexpr std::size_t window = 512; // values per analysis
    static constexpr int hop = 128;            // stored values between analyses
    static constexpr int lagLimit = 400;

    // Clears the ring and the counters, forgets the pitch and sets the decimation factor
    // trunc(sr / 8000), at least 1.
    void prepare (double sampleRate) noexcept;

    // One input frame: every D-th frame stores (left + right) 0.5; every 128th stored value
    // runs an analysis. The detected frequency holds between analyses.
    void push (float left, float right) noexcept
    {
        if (++decimationCounter < decimationFactor)
            return;
        decimationCounter = 0;
        store ((left + right) * 0.5f);
        if (++hopCounter > hop - 1)
        {
            hopCounter = 0;
            detected = analyse();
        }
    }

    // The frequency in Hz of the 512 most recently stored values, or 0 for none.
    float analyse() const noexcept;

    std::int32_t decimationFactor = 6;
    float detected = 0.0f; // Hz, 0 meaning no pitch

private:
    void store (float value) noexcept
    {
        ring[write] = ring[write + ringLength] = (double) value;
        write = (write + 1) & (ringLength - 1);
    }

    // Each stored value sits twice, at j and j + 1024, widened to double (exactly), so the
    // window and every lagged copy of it are one contiguous run with no wrap inside.
    double ring[2 * ringLength] {};
    std::size_t write = 0;
    std::int32_t decimationCounter = 0, hopCounter = 0;
    double decimatedRate = 8000.0;
};

// A fractional position in a line, worked out once and read from both channels' lines. It is
// the arithmetic of delayRead for a position q within one length of the line (the write position
// minus a delay shorter than the line), without delayRead's division by the length.
struct LinePosition
{
    std::size_t i, next;
    double fraction;

    LinePosition (double q, std::size_t length) noexcept
    {
        if (q < 0.0)
            q += (double) length;
        const double whole = std::floor (q);
        i = (std::size_t) whole;
        if (i >= length) // q a hair below 0 can round up to the length itself
            i -= length;
        next = i + 1 == length ? 0 : i + 1;
        fraction = q - whole;
    }

    // A whole number of samples back from the write position w (delay d < length): the
    // position the double form gives for q = w - d, with fraction +0, without the floor.
    LinePosition (std::size_t w, std::size_t d, std::size_t length) noexcept
        : i (w >= d ? w - d : w + length - d), next (i + 1 == length ? 0 : i + 1), fraction (0.0)
    {
    }

    float operator() (const std::vector<float>& line) const noexcept
    {
        const double a = (double) line[i];
        return (float) (a + fraction * ((double) line[next] - a));
    }
};

struct SplicePitchShifter
{
    float ratio = 1.0f; // smoothed pitch ratio
    double phase = 0.0; // position of tap A within the window, 0 to 1

    void reset() noexcept
    {
        ratio = 1.0f;
        phase = 0.0;
    }

    // rho <- rho + (R - rho)(1 - exp(-1 / (tau sr))); phi <- frac(phi + (1 - rho) / W).
    // A ratio above 1 shortens the delay every sample, which raises the pitch.
    void advance (double target, double tau, double sr, double windowLength) noexcept;

    // For both lines: tapA w + tapB (1 - w), w = 0.5 - 0.5 cos(2 pi phi), tapA at the delay
    // phi W + m0 and tapB half a window further round.
    void read (const std::vector<float> (&lines)[2], std::size_t writePosition, double windowLength, double minimumDelay, float (&out)[2]) const noexcept;

private:
    double smoothingTau = -1.0, smoothingRate = -1.0, smoothingGain = 0.0;
};

// The values the shifters' target ratios come from (the detected frequency and the controls):
// they change only at an analysis or when a control moves, so the log2, the quantiser and the
// pow run only then. The kept ratios are the same doubles a fresh computation gives.
struct TargetCache
{
    static constexpr int size = 5;
    float inputs[size];
    double ratio[2] {};

    TargetCache() noexcept { forget(); }
    void forget() noexcept { std::fill (inputs, inputs + size, std::numeric_limits<float>::quiet_NaN()); }

    // True (and the new values kept) when any value differs from the last call's.
    bool changed (const float (&now)[size]) noexcept
    {
        if (std::equal (now, now + size, inputs))
            return false;
        std::copy (now, now + size, inputs);
        return true;
    }
};

// The member of the scale (0 chromatic, 1 major, 2 minor) in the key nearest to the note value
// v; the lower one wins a tie. Key and scale are rounded to whole numbers, halves away from zero.
double quantiseToScale (double v, float key, float scale) noexcept;

} // namespace vendrelsuite::colour
