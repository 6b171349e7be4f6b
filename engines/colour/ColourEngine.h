#pragma once
// Colour family (catalog IDs 21 to 30 and 49 to 54): tape, tube, console, clipper, fuzz,
// wavefolder, lo-fi, vocal, pitch, amplifier, bass and cabinet processors. Plain C++, no JUCE.
//
// Every product is one per-sample path (pre-filter, four-times oversampled curve, post-filter,
// DC blocker; or a modulated tape delay, a sample-and-hold, a level-driven vocal EQ, a
// convolution, a pitch tracker driving splice shifters) ending in the shared output stage
// dry + mix (wet gain - dry). IDs without a catalog row pass audio through untouched.
// processBlock runs these paths over a run of frames with one parameter set; process is a run
// of one frame, so the two give the same bits by construction of the run (tests hold them to it).

#include "../../catalog/Catalog.h"
#include "../Numerics.h"
#include "Pitch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace vendrelsuite
{

namespace colour
{

// Filter, follower and shaper states whose magnitude falls below this are stored as exact
// zeros: a decaying signal ends in true silence and never reaches subnormal numbers.
constexpr double flushThreshold = 1.0e-20;

inline float flushed (float y) noexcept { return (y < 1.0e-20f && y > -1.0e-20f) ? 0.0f : y; }

// exp(-2 pi min(0.45 sr, max(5, f)) / sr) in double: the pole of a one-pole low-pass at f Hz.
inline double onePolePole (double f, double sr) noexcept
{
    const double limited = std::min (0.45 * sr, std::max (5.0, f));
    return std::exp (-6.283185307179586 * limited / sr);
}

// The pole and its complement 1 - a for the cutoff and rate they came from. Cutoffs arrive
// smoothed and settle, so nearly every sample asks for the same pole again; the cached answer
// is the same double the exp would give. NaN never compares equal, so the first call computes.
struct OnePoleCoefficient
{
    double cutoff = std::numeric_limits<double>::quiet_NaN();
    double rate = -1.0;
    double gain = 0.0; // 1 - a

    double operator() (double f, double sr) noexcept
    {
        if (f != cutoff || sr != rate)
        {
            cutoff = f;
            rate = sr;
            gain = 1.0 - onePolePole (f, sr);
        }
        return gain;
    }
};

// y <- y + (1 - a)(input - y), worked in double (the coefficient is a double) and stored in
// single precision; a result below 1e-20 in magnitude is stored as 0.
inline float onePoleStep (float& y, float input, double oneMinusA) noexcept
{
    const double next = (double) y + oneMinusA * ((double) input - (double) y);
    y = (next < flushThreshold && next > -flushThreshold) ? 0.0f : (float) next;
    return y;
}

// onePoleStep on both channels at once: two double lanes holding floats, the same operations
// lane by lane (the NaN test of the flush is "not below": a NaN is kept, as the scalar form keeps it).
struct StereoPole
{
#if VENDREL_FASTMATH_SSE2
    __m128d y;

    StereoPole (float left, float right) noexcept : y (_mm_cvtps_pd (_mm_setr_ps (left, right, 0.0f, 0.0f))) {}

    // x: two adjacent floats, left then right.
    void step (const float* x, __m128d oneMinusA) noexcept
    {
        step (_mm_cvtps_pd (_mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) x))), oneMinusA);
    }

    void step (__m128d x, __m128d oneMinusA) noexcept
    {
        const __m128d next = _mm_add_pd (y, _mm_mul_pd (oneMinusA, _mm_sub_pd (x, y)));
        const __m128d keep = _mm_cmpnlt_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), next), _mm_set1_pd (flushThreshold));
        y = _mm_and_pd (_mm_cvtps_pd (_mm_cvtpd_ps (next)), keep);
    }

    // The two floats, left then right.
    void store (float* out) const noexcept { _mm_storel_epi64 ((__m128i*) out, _mm_castps_si128 (_mm_cvtpd_ps (y))); }
    static __m128d coefficient (double oneMinusA) noexcept { return _mm_set1_pd (oneMinusA); }
#else
    float y[2];

    StereoPole (float left, float right) noexcept : y { left, right } {}
    void step (const float* x, double oneMinusA) noexcept
    {
        onePoleStep (y[0], x[0], oneMinusA);
        onePoleStep (y[1], x[1], oneMinusA);
    }
    void store (float* out) const noexcept { out[0] = y[0]; out[1] = y[1]; }
    static double coefficient (double oneMinusA) noexcept { return oneMinusA; }
#endif
};

// Linear-interpolating read of a ring at the fractional position q (the write position minus a
// delay). The interpolation runs in double (q and its fraction are doubles) and rounds once.
inline float delayRead (const std::vector<float>& line, double q) noexcept
{
    const double length = (double) line.size();
    while (q < 0.0)
        q += length;
    const double whole = std::floor (q);
    const std::size_t i = (std::size_t) whole % line.size();
    const std::size_t next = (i + 1) % line.size();
    const double a = (double) line[i];
    return (float) (a + (q - whole) * ((double) line[next] - a));
}

// The cabinet's lane sums for `frames` consecutive frames over a double window: frame f sums
// x[f + k] h[k], k < n (n a multiple of 8), in the eight lanes of ColourEngine::convolve, and
// rounds each channel's total to float. `fastest` takes AVX2 where the processor has it, else
// SSE2; the others pin a form (the tests hold every form to the same bits).
enum class WindowKernel
{
    fastest,
    sse2,
    portable
};

void windowConvolution (const double* xl, const double* xr, const double* h, std::size_t n, int frames, float* left, float* right,
                        WindowKernel kernel = WindowKernel::fastest) noexcept;

} // namespace colour

class ColourEngine
{
public:
    explicit ColourEngine (int catalogId) noexcept;

    void prepare (double rate);
    // One frame is a run of one: both paths are the same code.
    void process (float* left, float* right, const float* params) noexcept { processBlock (left, right, 1, params); }
    // A run of n frames in place with one parameter set: the guard, the coefficients and the
    // output gain once per run; the shaper products evaluate their curves in batches (see shaperRun).
    void processBlock (float* left, float* right, int n, const float* params) noexcept;
    int latencySamples() const noexcept { return latency; }
    float meterValue (int) const noexcept { return 0.0f; }
    float gainReduction() const noexcept { return 0.0f; }
    void loadImpulseResponse (const std::vector<float>& response);

    // Products whose output carries a noise source: their silence is hiss, not zeros.
    static bool usesNoise (int catalogId) noexcept { return catalogId == 23; }

    // Members are public so tests can inspect the model state directly.
    std::int32_t id;
    ProductDescriptor descriptor;
    std::int32_t parameterCount;
    bool modelled; // the ID has a catalog row and a model; otherwise audio passes through
    double sampleRate = 48000.0;

    // Per-channel states, [0] left and [1] right.
    float s0[2] {}, s1[2] {}, s2[2] {};   // model filters
    float os1[2] {}, os2[2] {};           // the shaper's two decimation low-passes
    float osPrev[2] {};                   // the shaper's previous input
    float dcIn[2] {}, dcOut[2] {};        // DC blocker memories
    float held[2] {};                     // lo-fi sample-and-hold values

    double modulationClock = 0.0;
    double lofiPhase = 0.0;
    std::uint32_t noiseState = 73919u;
    std::vector<float> tapeLine[2], roomLine[2];
    std::size_t tapeWrite = 0, roomWrite = 0;
    float vocalEnvelope = 0.0f;
    std::int32_t latency = 0;

    // The pitch products: the tracker, the main shifter, the two harmony voices and the line
    // both channels are written into (0.12 sr + 4 samples, one write position for both).
    colour::PitchTracker tracker;
    colour::SplicePitchShifter shifter, harmony[2];
    colour::TargetCache targets;
    std::vector<float> pitchLine[2];
    std::size_t pitchWrite = 0;

    // The cabinet's response and input history. The history keeps each input twice, at w and
    // w + 2048, so the 2048 most recent inputs always lie side by side, oldest first, ending at
    // w + 2048: the convolution reads one contiguous run against the reversed response, which
    // is kept widened to double (exactly). The history stays in float: both rings and the
    // response then fit the first-level cache together.
    static constexpr std::size_t historyLength = 2048;
    std::vector<float> impulseResponse;
    std::vector<double> reversedResponse;
    float history[2][2 * historyLength] {};
    // A run's inputs in double: the 2048 inputs before the chunk, then the chunk's own (see cabinetRun).
    static constexpr int cabinetChunk = 64;
    double window[2][historyLength + cabinetChunk] {};
    std::size_t historyWrite = 0;

    // The building blocks, per channel c (0 left, 1 right).
    //
    // The four-times oversampled shaper over a run, in chunks of up to `shaperChunk` frames. Per
    // frame, `input (frame, s)` gives the shaper inputs s[0], s[1] (pre-filters, tape reads) and
    // returns the dry pair; each channel's input is interpolated linearly from the previous one
    // to four sub-samples u_k = prev + (s - prev) k/4, k = 1..4. `curve (u, count)` then maps
    // the chunk's sub-samples of both channels in place (one batch, so the transcendental
    // functions run several lanes at a time with the same floats), and the sub-samples pass the
    // two decimation low-passes in order, both channels side by side. `finish (c, y)` turns the
    // decimated output into the value the DC blocker takes; the output stage mixes it with the
    // dry pair. Every filter keeps its own order of operations, so a run gives the bits of the
    // same frames one at a time.
    static constexpr int shaperChunk = 64;
    template <typename Input, typename Curve, typename Finish>
    void shaperRun (float* left, float* right, int n, Input input, Curve curve, Finish finish) noexcept
    {
        constexpr int chunk = shaperChunk;
        float u[8 * chunk]; // sub-sample k of frame i: left at 8 i + 2 k, right just after
        Pair dry[chunk];
        colour::StereoPole y1 (os1[0], os1[1]), y2 (os2[0], os2[1]);
        const auto gain = colour::StereoPole::coefficient (shaperGain);
        for (int start = 0; start < n; start += chunk)
        {
            const int m = std::min (chunk, n - start);
            for (int i = 0; i < m; ++i)
            {
                float s[2];
                dry[i] = input (intakeFrame (left + start + i, right + start + i), s);
                for (int c = 0; c < 2; ++c)
                {
                    const float previous = osPrev[c];
                    for (int k = 1; k <= 4; ++k)
                        u[8 * i + 2 * (k - 1) + c] = previous + (s[c] - previous) * (float) k * 0.25f;
                    osPrev[c] = s[c];
                }
            }
            curve (u, 8 * m);
            for (int i = 0; i < m; ++i)
            {
                for (int k = 0; k < 4; ++k)
                {
                    y1.step (u + 8 * i + 2 * k, gain);
                    y2.step (y1.y, gain);
                }
                float decimated[2], wet[2];
                y2.store (decimated);
                for (int c = 0; c < 2; ++c)
                    wet[c] = dcBlock (c, finish (c, decimated[c]));
                output (left + start + i, right + start + i, dry[i], { wet[0], wet[1] });
            }
        }
        y1.store (os1);
        y2.store (os2);
    }

    float dcBlock (int c, float d) noexcept
    {
        // y = d - dcIn + 0.995 dcOut: a zero at DC and a pole just inside it. The recursion
        // alone decays geometrically towards the subnormal range, so it is flushed like a filter.
        const float y = colour::flushed ((d - dcIn[c]) + 0.995f * dcOut[c]);
        dcIn[c] = d;
        dcOut[c] = y;
        return y;
    }

    // The cabinet's convolution of both channels' histories with the response.
    void convolve (float& left, float& right) const noexcept;

    // xorshift32; r = state 2^-31 - 1 lies in [-1, 1).
    double noise() noexcept
    {
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        return (double) noiseState * (1.0 / 2147483648.0) - 1.0;
    }

private:
    struct Pair
    {
        float left, right;
    };

    // One frame's input: the finite pair (non-finite samples become 0) and the pair the models
    // see, limited to +-1e30.
    struct Frame
    {
        float L, R, xl, xr;
    };

    // Reads a frame (writing back its finite pair) and advances the modulation clock.
    Frame intakeFrame (float* left, float* right) noexcept;
    void guard (const float* params) noexcept;
    // dry + mix (wet G - dry) into the frame.
    void output (float* left, float* right, Pair dry, Pair wet) const noexcept
    {
        const float m = intake[parameterCount - 1];
        *left = dry.left + m * (wet.left * outputGain - dry.left);
        *right = dry.right + m * (wet.right * outputGain - dry.right);
    }

    // The clamped parameter copy of the current sample (see process).
    float intake[maxParameters] {};

    // Pole caches, one per filter role.
    colour::OnePoleCoefficient pole0, pole1, pole2;
    double shaperGain = 0.0; // 1 - a of the shaper's low-passes, fixed by the rate

    // Output gain cache: dB(output) for the last output value.
    float outputDb = std::numeric_limits<float>::quiet_NaN();
    float outputGain = 1.0f;

    void updateShaperGain() noexcept;
    void makeProceduralCabinet();

    void saturationRun (float* left, float* right, int n) noexcept;
    void tapeRun (float* left, float* right, int n) noexcept;
    Pair processLoFi (float L, float R, const float* p) noexcept;
    Pair processVocal (float L, float R, const float* p) noexcept;
    Pair processCabinet (float L, float R, const float* p) noexcept;
    void cabinetRun (float* left, float* right, int n) noexcept;
    void writeHistory (float L, float R) noexcept;
    // Low cut, high cut and the reflections after the convolution c of one frame.
    Pair cabinetTail (const float (&c)[2], const float* p) noexcept;
    Pair processPitch (float L, float R, const float* p, Pair& dry) noexcept;
};

} // namespace vendrelsuite
