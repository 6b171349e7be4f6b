#pragma once
// Time family (catalog IDs 31 to 48): reverbs, echoes, modulation and stereo tools, one stereo
// sample per call. Plain C++, no JUCE.
//
// Precision: samples, gains and mixing are single precision; the rate, phases, delay positions
// and filter coefficients are double. A one-pole state is a float moved by a double step and
// rounded once; a delay read interpolates in double and rounds once.

#include "../../catalog/Catalog.h"
#include "../../catalog/TimeParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrelsuite
{

// What a loop or filter state keeps of a new value. Magnitudes below 1e-25 (-500 dB) are stored
// as exact zeros, so a loop that is left alone rings down to true silence instead of into
// subnormals. A value that overflowed (finite inputs near the largest float, summed) is stored
// as 0 too: kept, it would turn into NaN one pass later and silence the product for good.
// Branch-free: in a tank the values change sign at random, so a compare-and-jump per state would
// mispredict on about every second sample.
inline float settled (float x) noexcept
{
#if VENDREL_FASTMATH_SSE2
    const __m128 v = _mm_set_ss (x);
    const __m128 a = _mm_andnot_ps (_mm_set_ss (-0.0f), v);
    const __m128 keep = _mm_and_ps (_mm_cmpge_ss (a, _mm_set_ss (1.0e-25f)), _mm_cmple_ss (a, _mm_set_ss (fp::largestFloat)));
    return _mm_cvtss_f32 (_mm_and_ps (keep, v));
#else
    const float a = std::fabs (x);
    return (a >= 1.0e-25f && a <= fp::largestFloat) ? x : 0.0f; // NaN fails both comparisons
#endif
}

struct DelayLine
{
    std::vector<float> buffer;
    std::int32_t position = 0;

    void reset (std::size_t length)
    {
        buffer.assign (length, 0.0f);
        position = 0;
    }

    void write (float x) noexcept
    {
        buffer[(std::size_t) position] = x;
        if (++position == (std::int32_t) buffer.size())
            position = 0;
    }

    // Linear interpolation d samples back; d is held in [1, length - 2], so an integer d returns
    // the sample written d calls earlier (every model reads a line before writing it).
    float read (double d) const noexcept
    {
        const auto length = (std::int32_t) buffer.size();
        return readHeld (buffer.data(), length, position, held (d, length));
    }

    // The delay a read at d uses: d held in [1, length - 2], a NaN position read as 1. A kernel
    // holds a delay that stays put over a run once, then reads with readHeld.
    static double held (double d, std::int32_t length) noexcept
    {
        return d >= 1.0 ? (d <= length - 2.0 ? d : length - 2.0) : 1.0;
    }

    static float readHeld (const float* b, std::int32_t length, std::int32_t position, double d) noexcept
    {
        double q = (double) position - d;
        if (q < 0.0)
        {
            // position - d a hair below 0 plus the length can round up to exactly the length
            // (e.g. d = 12348.000000000002 = 280 ms at 44.1 kHz): that is slot 0, not one past the end.
            q += (double) length;
            if (q >= (double) length)
                q -= (double) length;
        }
        const auto i = (std::int32_t) q;
        const auto j = i + 1 == length ? 0 : i + 1;
        const double a = (double) b[i];
        return (float) (a + (q - (double) i) * ((double) b[j] - a));
    }
};

// A delay line taken over by a kernel for one run: the buffer, its length and the write position
// in locals, so the compiler keeps them in registers across the run's stores; store() hands the
// position back. Reads and writes are DelayLine's, bit for bit.
struct LineCursor
{
    float* b = nullptr;
    std::int32_t length = 0, position = 0;

    LineCursor() = default;
    explicit LineCursor (DelayLine& line) noexcept
        : b (line.buffer.data()), length ((std::int32_t) line.buffer.size()), position (line.position) {}
    void store (DelayLine& line) const noexcept { line.position = position; }
    double held (double d) const noexcept { return DelayLine::held (d, length); }
    float readHeld (double d) const noexcept { return DelayLine::readHeld (b, length, position, d); }
    float read (double d) const noexcept { return readHeld (held (d)); }
    void write (float x) noexcept
    {
        b[position] = x;
        if (++position == length)
            position = 0;
    }
    // The all-pass of the shared blocks at a held delay d with coefficient c.
    float allPass (double d, float c, float x) noexcept
    {
        const float w = readHeld (d);
        const float y = w - c * x;
        write (settled (x + c * y));
        return y;
    }
};

// The decay gain of one loop and one damping coefficient, kept with the inputs they came from.
// Smoothed parameters settle, so a running reverb nearly always asks again for what it asked
// on the previous sample; answering from here returns the very same float or double.
struct DecayGainCache
{
    double samples = -1.0, seconds = -1.0, rate = -1.0;
    float gain = 0.0f;
};

struct DampingCache
{
    double frequency = -1.0, rate = -1.0;
    double step = 0.0;
};

class TimeEngine
{
public:
    explicit TimeEngine (int catalogId) noexcept;

    void prepare (double rate);
    void process (float* left, float* right, const float* params) noexcept;
    // A run of n frames with one parameter set: the same bits as n calls of process. The guard
    // runs once; the reverbs have kernels that work out their delays, gains and damping once and
    // keep the lines' positions and the filter states in locals.
    void processBlock (float* left, float* right, int n, const float* params) noexcept;
    int latencySamples() const noexcept { return latency; }
    float meterValue (int) const noexcept { return 0.0f; }
    float gainReduction() const noexcept { return 0.0f; }

    // Members are public so tests can inspect the model state directly.
    std::int32_t id;
    ProductDescriptor descriptor;
    double sampleRate = 48000.0;
    bool prepared = false;
    std::int32_t latency = 0;
    DelayLine lines[24];
    float damp[8] {};
    float phaserState[2][12] {};
    float phaserFeedback[2] {};
    float bucketHold[2] {};
    double bucketPhase = 0.0;
    double lfoPhase = 0.0;
    double drumPhase = 0.0;
    double rotorSpeed = 0.0;
    double shiftPhase[2] {};
    std::uint32_t noiseState = 1;
    float hilbertHistory[2][129] {};
    double hilbertCoefficients[129] {};
    std::int32_t hilbertPosition = 0;

    // Bank lengths in samples for a rate: A (lines 0, 1), B (2, 3), C (4 to 11), D (12 to 23).
    static std::size_t bankLength (int line, double rate) noexcept;

    // Shared blocks (public for the tests).
    // 1 - exp(-2 pi min(0.45 sr, f) / sr), the step of the damping low-pass.
    double dampingStep (double frequency, int cacheSlot) noexcept
    {
        auto& c = dampingCache[cacheSlot];
        const double f = std::min (0.45 * sampleRate, frequency);
        if (f != c.frequency || sampleRate != c.rate)
            computeDampingStep (c, f);
        return c.step;
    }
    // g = min(0.9995, 10^(-3 D / (T sr))): the loop of D samples loses 60 dB in T seconds. Worked
    // in double and rounded once to a float gain; the cap keeps every loop strictly decaying.
    float decayGain (double loopSamples, float seconds, int cacheSlot) noexcept
    {
        auto& c = gainCache[cacheSlot];
        const double t = (double) seconds;
        if (loopSamples != c.samples || t != c.seconds || sampleRate != c.rate)
            computeDecayGain (c, loopSamples, t);
        return c.gain;
    }
    float lowPass (float& state, float x, double step) noexcept
    {
        state = settled ((float) ((double) state + step * ((double) x - (double) state)));
        return state;
    }
    float allPass (int line, double delaySamples, float c, float x) noexcept
    {
        const float w = lines[line].read (delaySamples);
        const float y = w - c * x;
        lines[line].write (settled (x + c * y));
        return y;
    }
    float noise() noexcept
    {
        noiseState = noiseState * 1664525u + 1013904223u;
        return (float) (noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    // Moves an oscillator phase on by hz / sr and wraps it with frac.
    double advance (double& phase, double hz) noexcept
    {
        phase = frac (phase + hz / sampleRate);
        return phase;
    }
    static double frac (double x) noexcept { return x - std::floor (x); }
    // Milliseconds to samples, as t 0.001 sr left to right.
    double ms (double milliseconds) const noexcept { return milliseconds * 0.001 * sampleRate; }

private:
    struct Pair
    {
        float left, right;
    };

    // The clamped parameter copy of the current call, with the ranges and defaults side by side.
    float P[maxParameters] {};
    float minimum[maxParameters] {}, maximum[maxParameters] {}, fallback[maxParameters] {};
    bool modelled = false;

    DecayGainCache gainCache[8];
    DampingCache dampingCache[4];
    void computeDampingStep (DampingCache& c, double frequency) noexcept;
    void computeDecayGain (DecayGainCache& c, double loopSamples, double seconds) noexcept;
    double kellishShift = 0.0;     // the "shift" the cached ratio 2^(shift / 12) belongs to
    double kellishRatio = 1.0;
    // 2^(shift / 12), worked again only when "shift" changes: one pow on a change, not per frame.
    double kellishPitchRatio (float shift) noexcept
    {
        if ((double) shift != kellishShift)
        {
            kellishShift = (double) shift;
            kellishRatio = std::pow (2.0, kellishShift / 12.0);
        }
        return kellishRatio;
    }
    struct { double acceleration = -1.0, rate = -1.0, coefficient = 0.0; } rotorCache;
    struct { double detune = 0.0, ratio[2] { 1.0, 1.0 }; } doublerCache;
    struct { float db = 0.0f, gain = 1.0f; } outputCache; // powf(10, 0) = 1
    float outputGain (float db) noexcept;

    void guard (const float* params) noexcept;
    // One frame with the guarded parameters in P.
    void frame (float* left, float* right) noexcept;
    // mid = (L + R)/2, side = width (L - R)/2; L = mid + side, R = mid - side.
    static Pair widen (Pair x, float width) noexcept
    {
        const float mid = (x.left + x.right) * 0.5f;
        const float side = width * (x.left - x.right) * 0.5f;
        return { mid + side, mid - side };
    }
    static Pair balanced (Pair x, float balance) noexcept;

    // Echoes and taps (TimeEngine.cpp).
    Pair processEcho (float inL, float inR) noexcept;
    Pair processTaps (float inL, float inR) noexcept;

    // Reverbs (Reverbs.cpp).
    Pair processReverb (float inL, float inR) noexcept;
    Pair scatteringTank (Pair x, float size, float decay, float diffusion, double damping) noexcept;
    Pair plate (Pair x, float decay, float diffusion, float modulation, double damping) noexcept;
    Pair waveguides (float inL, float inR, float decay, double damping) noexcept;
    Pair combBank (Pair x, float size, float decay, float modulation, double damping) noexcept;
    // Run kernels (false: no kernel for this ID, take the frames one by one).
    bool reverbRun (float* left, float* right, int n) noexcept;
    template <int N, bool room, bool shimmer>
    void scatteringRun (float* left, float* right, int n) noexcept;
    void plateRun (float* left, float* right, int n) noexcept;
    void waveguideRun (float* left, float* right, int n) noexcept;
    void combRun (float* left, float* right, int n) noexcept;
    // The reverbs' front and back end over a run around a model(x, inL, inL, lfoPhase, pre):
    // input, predelay on lines 0 and 1 (pre, for reads after this frame's input went in), the
    // slow oscillator, then the width stage and the mix.
    template <typename Model>
    void reverbFrames (float* left, float* right, int n, float predelay, float width, Model&& model) noexcept;

    // Modulation and stereo tools (Modulation.cpp). The two latency models set the dry pair.
    Pair processModulation (float inL, float inR, Pair& dry) noexcept;
    Pair ensemble (float inL, float inR) noexcept;
    Pair flanger (float inL, float inR, Pair& dry) noexcept;
    Pair phaser (float inL, float inR) noexcept;
    Pair rotor (float inL, float inR) noexcept;
    Pair tremolo (float inL, float inR) noexcept;
    Pair midSide (float inL, float inR) noexcept;
    Pair doubler (float inL, float inR) noexcept;
    Pair hilbertShifter (float inL, float inR, Pair& dry) noexcept;
    void fillHilbertCoefficients() noexcept;
};

} // namespace vendrelsuite
