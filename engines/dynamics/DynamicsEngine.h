#pragma once
// Per-sample DSP for every catalog ID below 21: compressors, transient shaper, gate, de-esser,
// lookahead limiter, three-band compressor, equalisers and filters. Plain C++, no JUCE.

#include "../../catalog/Catalog.h"
#include "../FastMathLanes.h"
#include "../Numerics.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace vendrelsuite
{

enum FilterType : std::int32_t
{
    Lowpass = 0,
    Highpass = 1,
    Bandpass = 2,
    Peak = 3,
    LowShelf = 4,
    HighShelf = 5
};

// One second-order section, transposed direct form II, with its own design cache. The cache
// starts at values no real design can have, so the first request always computes coefficients.
struct BiquadSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
    double frequency = -1.0;
    double q = -1.0;
    double gainDb = -999.0;
    double designRate = -1.0;
    std::int32_t type = Lowpass;
    // The part of a design that depends on frequency, Q and rate alone (cos w, sin w and
    // alpha), kept with the inputs it came from. A bell whose gain moves on every sample (the
    // dynamic equaliser) reuses it instead of calling cos and sin again: the same doubles,
    // so the same coefficients. Keyed apart from the design cache above, which pairs copy.
    double warpFrequency = -1.0, warpQ = -1.0, warpRate = -1.0;
    double cosW = 1.0, sinW = 0.0, alpha = 0.0;

    // y = b0 x + z1; z1 = b1 x - a1 y + z2; z2 = b2 x - a2 y. Once both states have decayed
    // below 1e-25 they are stored as exact zeros, so a fading signal ends in true silence and
    // never leaves subnormals behind. Both at once: zeroing z2 alone takes the damping out of
    // the recursion (with x = 0 and z2 = 0, y(n+1) = -a1 y(n), and |a1| > 1 for any section
    // tuned low against the rate), so the output would grow back and circle around the
    // threshold for ever instead of reaching zero.
    double run (float input) noexcept
    {
        const double x = (double) input;
        const double y = b0 * x + z1;
        double n1 = b1 * x - a1 * y + z2;
        double n2 = b2 * x - a2 * y;
        if (n1 < 1e-25 && n1 > -1e-25 && n2 < 1e-25 && n2 > -1e-25)
            n1 = n2 = 0.0;
        z1 = n1;
        z2 = n2;
        return y;
    }
};

// Cookbook designs in double precision. Frequency is held in [5 Hz, 0.45 rate] and Q in
// [0.2, 20]; nothing is recomputed when the clamped request equals the cached design. The
// check runs per section per sample, so it is inline; a changed design takes the call.
void computeSection (BiquadSection& section, FilterType type, double f, double Q, double gainDb, double rate) noexcept;

inline double clampedFrequency (double frequency, double rate) noexcept { return std::min (0.45 * rate, std::max (frequency, 5.0)); }
inline double clampedQ (double q) noexcept { return q < 0.2 ? 0.2 : std::min (20.0, q); }

inline void designSection (BiquadSection& s, FilterType type, double frequency, double q, double gainDb, double rate) noexcept
{
    const double f = clampedFrequency (frequency, rate);
    const double Q = clampedQ (q);
#if VENDREL_FASTMATH_SSE2
    // The four cached doubles lie side by side: two equality compares of pairs (NaN never equal).
    const __m128d same = _mm_and_pd (_mm_cmpeq_pd (_mm_loadu_pd (&s.frequency), _mm_setr_pd (f, Q)),
                                     _mm_cmpeq_pd (_mm_loadu_pd (&s.gainDb), _mm_setr_pd (gainDb, rate)));
    if (s.type != (std::int32_t) type || _mm_movemask_pd (same) != 3)
#else
    if (s.type != (std::int32_t) type || s.frequency != f || s.q != Q || s.gainDb != gainDb || s.designRate != rate)
#endif
        computeSection (s, type, f, Q, gainDb, rate);
}

// Two sections of a pair get the same request, so the right one takes the left one's design
// (coefficients and cache alike) instead of working it out a second time; its state is its own.
inline void copyDesign (const BiquadSection& l, BiquadSection& r) noexcept
{
    r.b0 = l.b0; r.b1 = l.b1; r.b2 = l.b2; r.a1 = l.a1; r.a2 = l.a2;
    r.frequency = l.frequency; r.q = l.q; r.gainDb = l.gainDb; r.designRate = l.designRate; r.type = l.type;
}

inline void designPair (BiquadSection& l, BiquadSection& r, FilterType type, double frequency, double q, double gainDb, double rate) noexcept
{
    designSection (l, type, frequency, q, gainDb, rate);
    copyDesign (l, r);
}

// expm1(-1 / (t rate 0.001)) rounded to float: the per-sample step of a one-pole follower with
// time constant t milliseconds, as a negative fraction (-1, 0). Times at or below 0.001 ms are
// raised to 0.001 ms so the exponent never divides by zero.
float timeCoefficient (float milliseconds, double rate) noexcept;

// 20 log10(max(level, 1e-12)): silence reads -240 dB instead of -inf.
inline float levelDb (float level) noexcept
{
    return 20.0f * fp::log10f (std::max (level, 1.0e-12f));
}

// The largest level whose levelDb is at most -18 dB. levelDb is monotonic (a larger level never
// reads fewer decibels), so a level reads -18 dB or less exactly when it is at most this float;
// one comparison then answers what the logarithm would. Found and held by an exhaustive test over
// every float within an octave of it; further away the logarithm is at least 6 dB off -18.
constexpr float levelAtMinus18Db = 0x1.01d3f4p-3f;

// levelDb of n levels at once, the logarithms in lanes: the same floats, element by element.
inline void levelsDb (const float* level, float* db, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        db[k] = std::max (level[k], 1.0e-12f);
    fp::lanes::log10f (db, db, n);
    for (int k = 0; k < n; ++k)
        db[k] = 20.0f * db[k];
}

// powf(10, 0.05 dB): decibels to a linear gain. The unused rate lets it serve as a cached
// computation (CachedByInput) as well as a plain call.
// Inline, so the per-sample calls of the level-driven models inline the fast exp10f.
inline float gainFromDb (float db, double = 0.0) noexcept
{
    return fp::powf (10.0f, 0.05f * db);
}

// One follower step towards x: e - (x - e) k moves e by the fraction -k of the distance.
inline float followStep (float e, float x, float k) noexcept { return e - (x - e) * k; }

// Follower and filter states below 1e-25 in magnitude become exact zeros.
inline float flushed (float e) noexcept { return (e < 1.0e-25f && e > -1.0e-25f) ? 0.0f : e; }

// Soft knee of half-width h dB: 0 below the knee, slope (over + h)^2 / 4h inside it, slope over
// above it; slope = 1 - 1/ratio. A NaN "over" falls into the first case.
inline float softKnee (float over, float slope, float halfWidth) noexcept
{
    if (! (over > -halfWidth))
        return 0.0f;
    if (over < halfWidth)
    {
        const float x = over + halfWidth;
        return slope * (x * x) / (4.0f * halfWidth);
    }
    return slope * over;
}

// Remembers the last answer of a pure function of one float (and the rate): parameters arrive
// smoothed and settle, so most samples ask the same question again. Returning the cached
// result is bit-identical to recomputing it.
template <typename Function>
struct CachedByInput
{
    float input = std::numeric_limits<float>::quiet_NaN(); // NaN never compares equal: first call computes
    double rate = -1.0;
    float output = 0.0f;

    float operator() (float x, double sampleRate, Function f) noexcept
    {
        if (x != input || sampleRate != rate)
        {
            input = x;
            rate = sampleRate;
            output = f (x, sampleRate);
        }
        return output;
    }
};

// Idle runs: when every sample of the run is a zero of either sign, the run becomes +0 throughout
// and the answer is true. A kernel asks only once its state is provably fixed at exactly 0, where
// its per-sample model gives +0 for every frame of such a run.
//
// The question is asked of the bits: the OR of every sample's bits is 0 exactly when all of them
// are +0, and leaves at most the sign bit when all are zeros of either sign (a subnormal is not a
// zero here, so such a run takes the kernel's full path, which is exact whatever the mode). A
// step of 32 frames has no branch inside, so it runs in vector lanes, and the first step holding
// a non-zero sample ends the scan. A run that is +0 already (what hosts send as silence) is left
// as it is instead of being written again.
inline bool silentRunToZero (float* left, float* right, int n) noexcept
{
    constexpr int runStep = 32;
    std::uint32_t any = 0;
    int i = 0;
#if VENDREL_LANES_VECTOR
    typedef std::uint32_t Bits __attribute__ ((vector_size (16)));
    const auto load = [] (const float* p) noexcept
    {
        Bits v;
        std::memcpy (&v, p, sizeof v);
        return v;
    };
    for (; i + runStep <= n; i += runStep)
    {
        Bits v {};
        for (int k = 0; k < runStep; k += 4)
            v |= load (left + i + k) | load (right + i + k);
        const std::uint32_t bits = v[0] | v[1] | v[2] | v[3];
        if ((bits & 0x7fffffffu) != 0)
            return false;
        any |= bits;
    }
#endif
    for (; i < n; ++i)
    {
        const std::uint32_t bits = std::bit_cast<std::uint32_t> (left[i]) | std::bit_cast<std::uint32_t> (right[i]);
        if ((bits & 0x7fffffffu) != 0)
            return false;
        any |= bits;
    }
    if (any != 0)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    return true;
}

// A kernel's run in pieces of up to runPiece (or Piece) frames: each piece's input, sanitised as
// process does (non-finite samples become 0), goes to inL and inR, then
// f (outL, outR, inL, inR, m) works out the m frames of the piece and writes them to outL, outR.
// Pieces keep a kernel's per-frame arrays on the stack and in the first-level cache.
constexpr int runPiece = 64;

template <int Piece = runPiece, typename F>
inline void inPieces (float* left, float* right, int n, F&& f) noexcept
{
    float inL[Piece], inR[Piece];
    for (int start = 0; start < n; start += Piece)
    {
        const int m = std::min (Piece, n - start);
        for (int k = 0; k < m; ++k)
        {
            inL[k] = fp::finiteOrZero (left[start + k]);
            inR[k] = fp::finiteOrZero (right[start + k]);
        }
        f (left + start, right + start, inL, inR, m);
    }
}

struct EqualiserDesign;

class DynamicsEngine
{
public:
    explicit DynamicsEngine (int catalogId) noexcept;

    void prepare (double rate);
    void process (float* left, float* right, const float* params) noexcept;
    // n frames in place with one snapshot: the bits of n calls of process, in fewer steps.
    void processBlock (float* left, float* right, int n, const float* params) noexcept;

    float meterValue (int index) const noexcept;
    int latencySamples() const noexcept { return latency; }
    float gainReduction() const noexcept;
    // The ladder's cutoff in Hz as last designed: after envelope tracking and the range limits.
    double ladderCutoff() const noexcept { return ladderDesign.cutoff; }

    // Members are public so tests can inspect the model state directly.
    std::int32_t id;
    ProductDescriptor descriptor;
    double sampleRate = 44100.0;
    double lfoPhase = 0.0;
    std::int32_t latency = 0;
    std::int32_t holdCounter = 0;
    bool gateOpen = false;
    std::uint64_t writeCount = 0;
    float reductionDb = 0.0f; // the limiter's is derived from gain[0] when read (gainReduction)
    float feedbackPeak = 0.0f;
    float bandMeters[4] {};
    BiquadSection sections[32] {};
    float envelope[8] {};
    float gain[8] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    float crossover[4] {};
    double ladder[2][4] {};
    float halfBandPrevious[2] {};
    double halfBandSmooth[2] {};
    std::vector<std::pair<float, float>> lookaheadRing;
    std::vector<float> peakTree;
    std::size_t treeLeaves = 1;

    // Designs sections 2k (left) and 2k+1 (right) alike and runs the pair in place.
    void processPair (int k, FilterType type, double frequency, double q, double gainDb, float& left, float& right) noexcept;

private:
    using Computation = float (*) (float, double) noexcept;

    // Per-sample results cached on their inputs (see CachedByInput). Not state of the sound:
    // prepare leaves them alone, since a hit can only ever return what would be recomputed.
    CachedByInput<Computation> attackCoefficient, releaseCoefficient, outputGain, quietGain;
    // The compressors' further settings: input drive, makeup, stereo balance, the programme
    // follower's two times, and the reduction gain (constant while nothing is reduced).
    CachedByInput<Computation> inputGain, makeupGain, balanceGain, programmeAttack, programmeRelease, reductionGain;

    // Brakka's settings, worked out from its six clamped parameters and the rate, and kept
    // while those stay equal (smoothed parameters settle, so nearly every sample hits).
    struct BrakkaSettings
    {
        float parameters[8] { std::numeric_limits<float>::quiet_NaN() }; // NaN never equal: first call computes
        double rate = -1.0;
        float threshold = 0, slope = 0, makeup = 0, kneeFloor = 0, attack = 0, release = 0, output = 0, blend = 0;
    } brakka;
    void updateBrakkaSettings (const float* p) noexcept;

    // The clamped parameter copy of the current sample. Positions from the product's count on
    // are never written, so they stay 0 without being cleared on every call (a local array
    // cleared per call compiles to a string store that costs as much as a simple model). The
    // descriptor's ranges and defaults are laid out side by side so the intake clamps four at a time.
    float intake[maxParameters] {};
    float intakeMinimum[maxParameters] {}, intakeMaximum[maxParameters] {}, intakeDefault[maxParameters] {};

    // The clamped copy of a snapshot into intake, and one frame of the product's model on it.
    void takeParameters (const float* params) noexcept;
    void processFrame (float* left, float* right, const float* p) noexcept;

    // What a model hands to the common output stage.
    struct Processed
    {
        float left, right;
        float mix;
        float reduction;
    };

    Processed processBrakka (float L, float R, float peak, const float* p) noexcept;
    // Brakka over a run of frames with one parameter set (the kernel of processBlock).
    void runBrakka (float* left, float* right, int n, const float* p) noexcept;
    Processed processKelmar (float L, float R, const float* p) noexcept;
    Processed processDrossin (float L, float R, const float* p) noexcept;
    Processed processVannet (float L, float R, const float* p) noexcept;
    void runKelmar (float* left, float* right, int n, const float* p) noexcept;
    void runDrossin (float* left, float* right, int n, const float* p) noexcept;
    void runVannet (float* left, float* right, int n, const float* p) noexcept;

    // Vannet's 2x oversampled tanh stage for one channel (0 left, 1 right).
    float halfBandSaturate (int channel, float input, double drive) noexcept;

    // Transient shaper, gate, de-esser, limiter and three-band compressor.
    Processed processTessoly (float L, float R, float peak, const float* p) noexcept;
    void runTessoly (float* left, float* right, int n, const float* p) noexcept;
    Processed processOrlune (float L, float R, float peak, const float* p) noexcept;
    void runOrlune (float* left, float* right, int n, const float* p) noexcept;
    bool gateStep (float level, float threshold, float hysteresis, std::int32_t holdSamples) noexcept;
    Processed processFerrow (float L, float R, const float* p) noexcept;
    void runFerrow (float* left, float* right, int n, const float* p) noexcept;
    Processed processMurrent (float L, float R, const float* p) noexcept;
    void runMurrent (float* left, float* right, int n, const float* p) noexcept;
    // The limiter writes its own output: its dry term is the delayed sample, not this call's input.
    void processHaskeld (float* left, float* right, float L, float R, float peak, const float* p) noexcept;
    float windowPeak (std::size_t first, std::size_t last) const noexcept;
    float circularPeak (std::size_t first, std::size_t count) const noexcept;
    void rebuildPeaks (std::size_t first, std::size_t last) noexcept;
    void updateLookahead (const float* p) noexcept;
    void runHaskeld (float* left, float* right, int n, const float* p) noexcept;
    // Inputs in a row whose peak was exactly 0: from the ring's size on, every slot holds a zero.
    std::uint64_t quietFrames = 0;
    // The limiter's reduction in dB for its gain: 240 below 1e-12, else -levelDb(g), at least 0.
    static float limiterReduction (float g) noexcept;

    // Filters.
    Processed processFenvari (float L, float R, float peak, const float* p) noexcept;
    Processed processJostra (float L, float R, const float* p) noexcept;
    void runJostra (float* left, float* right, int n, const float* p) noexcept;

    // Cache slots for these models (see CachedByInput). One engine runs one model for its whole
    // life, so each slot only ever sees one function. timeCache holds follower coefficients
    // (constant times hit every sample), gainCache level conversions and filter coefficients.
    CachedByInput<Computation> timeCache[6], gainCache[4];

    // The limiter's window length in samples, kept with the "lookahead" value and rate it came from.
    float lookaheadInput = std::numeric_limits<float>::quiet_NaN();
    double lookaheadRate = -1.0;
    long lookaheadSamples = 1;
    // The ladder's coefficients, recomputed only when the cutoff, the resonance or the rate move.
    struct LadderDesign
    {
        double cutoff = -1.0, resonance = -1.0, rate = -1.0;
        double g = 0.0, onePlusG = 1.0, G = 0.0, G2 = 0.0, G3 = 0.0, K = 0.0, N = 1.0, C = 1.0;
    } ladderDesign;
    float runLadder (int channel, float x, double drive) noexcept;

    // Slot of the next write, always writeCount mod ring size; saves a 64-bit division per sample.
    std::size_t ringWrite = 0;
    // The previous sample's window maximum and length (0 after prepare: no previous window).
    float windowMax = 0.0f;
    long windowLength = 0;

    // Equalisers.
    Processed runStaticEqualiser (EqualiserDesign (*designOf) (const float*) noexcept, int designInputs,
                                  float L, float R, const float* p) noexcept;
    // The running static cascade: its number of section pairs and where its output level and
    // blend sit among the parameters (-1: none), from the last design.
    struct Cascade
    {
        int length = 0, outputPosition = -1, mixPosition = -1;
    } cascade;
    // The static cascades (IDs 11 to 16) over a run with one parameter set.
    void runStaticCascade (float* left, float* right, int n, const float* p) noexcept;
    Processed processLintara (float L, float R, const float* p) noexcept;
    Processed processQuoben (float L, float R, const float* p) noexcept;
    Processed processSayle (float L, float R, const float* p) noexcept;
    Processed processGorrim (float L, float R, const float* p) noexcept;
    Processed processPelloc (float L, float R, const float* p) noexcept;
    Processed processZantry (float L, float R, const float* p) noexcept;
    Processed processWessik (float L, float R, const float* p) noexcept;
    Processed processOmbrel (float L, float R, const float* p) noexcept;
    void runWessik (float* left, float* right, int n, const float* p) noexcept;
    void runOmbrel (float* left, float* right, int n, const float* p) noexcept;
    // The design passes the per-frame models and their run kernels share.
    void designWessikDetectors (const float* p) noexcept;
    void designOmbrel (const float* p) noexcept;

    // The equalisers' design inputs (parameter values and rate) of the last design pass; while
    // they hold, the sections already carry their designs and the requests are skipped.
    bool designInputsMoved (const float* p, int first, int last, int watch) noexcept;
    float designedInputs[maxParameters] {};
    double designedRate = -1.0;
};

} // namespace vendrelsuite
