// The pitch products: the tracker's analysis, the splice shifter, the scale quantiser and the
// pitch path of ColourEngine for 50 Yarrel (corrector) and 51 Wyncote (two harmony voices).

#include "ColourEngine.h"
#include "../../catalog/ColourParameters.h"

#include <algorithm>
#include <cmath>

#include "../CpuFeatures.h"

namespace vendrelsuite
{
namespace colour
{
namespace
{

inline double combine (const double* lanes) noexcept
{
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

#if VENDREL_HAS_AVX2_KERNELS
__attribute__ ((target ("avx2,fma"))) CorrelationSums sumsAvx2 (const double* a, const double* b) noexcept
{
    __m256d ab0 = _mm256_setzero_pd(), ab1 = _mm256_setzero_pd(), bb0 = _mm256_setzero_pd(), bb1 = _mm256_setzero_pd();
    for (std::size_t k = 0; k < PitchTracker::window; k += 8)
    {
        const __m256d a0 = _mm256_loadu_pd (a + k), a1 = _mm256_loadu_pd (a + k + 4);
        const __m256d b0 = _mm256_loadu_pd (b + k), b1 = _mm256_loadu_pd (b + k + 4);
        ab0 = _mm256_fmadd_pd (a0, b0, ab0);
        ab1 = _mm256_fmadd_pd (a1, b1, ab1);
        bb0 = _mm256_fmadd_pd (b0, b0, bb0);
        bb1 = _mm256_fmadd_pd (b1, b1, bb1);
    }
    double lanes[16];
    _mm256_storeu_pd (lanes, ab0);
    _mm256_storeu_pd (lanes + 4, ab1);
    _mm256_storeu_pd (lanes + 8, bb0);
    _mm256_storeu_pd (lanes + 12, bb1);
    return { combine (lanes), combine (lanes + 8) };
}
#endif

} // namespace

CorrelationSums correlationSumsPortable (const double* a, const double* b) noexcept
{
    double ab[8] {}, bb[8] {};
    for (std::size_t k = 0; k < PitchTracker::window; k += 8)
        for (std::size_t j = 0; j < 8; ++j)
        {
            ab[j] += a[k + j] * b[k + j];
            bb[j] += b[k + j] * b[k + j];
        }
    return { combine (ab), combine (bb) };
}

namespace
{

const bool haveAvx2 = processorHasAvx2Fma();

} // namespace

CorrelationSums correlationSums (const double* a, const double* b) noexcept
{
#if VENDREL_HAS_AVX2_KERNELS
    if (haveAvx2)
        return sumsAvx2 (a, b);
#endif
    return correlationSumsPortable (a, b);
}

void PitchTracker::prepare (double sampleRate) noexcept
{
    decimationFactor = std::max<std::int32_t> (1, (std::int32_t) (sampleRate / 8000.0));
    decimatedRate = sampleRate / (double) decimationFactor;
    std::fill (std::begin (ring), std::end (ring), 0.0);
    write = 0;
    decimationCounter = hopCounter = 0;
    detected = 0.0f;
}

float PitchTracker::analyse() const noexcept
{
    // The window: the 512 most recent values, oldest first, ending just before the write position.
    const double* a = ring + write + ringLength - window;
    const double energy = correlationSums (a, a).bb;
    if (energy < 1.0e-4)
        return 0.0f;

    // Lags from 1 ms (1000 Hz) to the period of 65 Hz, at most 400.
    const int maxLag = std::min (lagLimit, (int) (decimatedRate / 65.0));
    const int minLag = std::max (2, (int) (decimatedRate / 1000.0));
    if (maxLag < minLag)
        return 0.0f;

    // Peaks are judged when the lag after them arrives: the values rose into the previous lag
    // and fall after it. The first clear peak (above 0.88) is the period; without one, the best
    // peak above 0.7. A lag at either end of the range is never a peak: the first has no
    // neighbour before it and the last none after it. A monotone run there means the period
    // lies outside the range (a 40 Hz tone correlates at 0.97 at the 1 ms lag), not at its edge.
    double best = -1.0, previous = -1.0;
    int bestLag = 0, period = 0;
    bool rising = false;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        const CorrelationSums s = correlationSums (a, a - lag);
        const double product = energy * s.bb;
        const double r = s.ab / (product > 1.0e-20 ? std::sqrt (product) : 1.0e-10);
        if (rising && r < previous)
        {
            if (previous > 0.88)
            {
                period = lag - 1;
                break;
            }
            if (previous > best)
            {
                best = previous;
                bestLag = lag - 1;
            }
        }
        rising = lag > minLag && r > previous;
        previous = r;
    }
    if (period == 0)
    {
        if (! (best > 0.7))
            return 0.0f;
        period = bestLag;
    }
    return (float) (decimatedRate / (double) period);
}

void SplicePitchShifter::advance (double target, double tau, double sr, double windowLength) noexcept
{
    if (tau != smoothingTau || sr != smoothingRate)
    {
        smoothingTau = tau;
        smoothingRate = sr;
        smoothingGain = 1.0 - std::exp (-1.0 / (tau * sr));
    }
    ratio = (float) ((double) ratio + (target - (double) ratio) * smoothingGain);
    const double next = phase + (1.0 - (double) ratio) / windowLength;
    phase = next - std::floor (next);
}

void SplicePitchShifter::read (const std::vector<float> (&lines)[2], std::size_t writePosition, double windowLength, double minimumDelay, float (&out)[2]) const noexcept
{
    const double half = phase + 0.5;
    const double w = 0.5 - 0.5 * std::cos (6.283185307179586 * phase);
    const std::size_t length = lines[0].size();
    const LinePosition tapA ((double) writePosition - (phase * windowLength + minimumDelay), length);
    const LinePosition tapB ((double) writePosition - ((half - std::floor (half)) * windowLength + minimumDelay), length);
    for (int c = 0; c < 2; ++c)
        out[c] = (float) ((double) tapA (lines[c]) * w + (double) tapB (lines[c]) * (1.0 - w));
}

double quantiseToScale (double v, float key, float scale) noexcept
{
    const double nearest = std::round (v);
    const long s = std::lround ((double) scale);
    if (s == 0)
        return nearest;
    // Pitch classes as bits: major 0 2 4 5 7 9 11, minor 0 2 3 5 7 8 10.
    const unsigned members = s == 1 ? 0xab5u : 0x5adu;
    const long k = std::lround ((double) key);
    const long centre = (long) nearest - k;
    double best = 0.0, distance = HUGE_VAL;
    for (long j = centre - 7; j <= centre + 7; ++j)
    {
        if (((members >> (((j % 12) + 12) % 12)) & 1u) == 0)
            continue;
        const double candidate = (double) (k + j);
        if (std::fabs (candidate - v) < distance)
        {
            distance = std::fabs (candidate - v);
            best = candidate;
        }
    }
    return best;
}

} // namespace colour

ColourEngine::Pair ColourEngine::processPitch (float L, float R, const float* p, Pair& dry) noexcept
{
    using namespace colourparams;
    const double sr = sampleRate;
    const double W = 0.04 * sr, m0 = 0.01 * sr;

    tracker.push (L, R);
    pitchLine[0][pitchWrite] = L;
    pitchLine[1][pitchWrite] = R;
    const colour::LinePosition dryAt (pitchWrite, (std::size_t) latency, pitchLine[0].size());
    const float delayed[2] { dryAt (pitchLine[0]), dryAt (pitchLine[1]) };

    // The input's note as a fractional MIDI note; 60 when no pitch is heard. From it, the target
    // ratios: for the corrector 2^((t - n) amount / 12) towards the nearest scale note t (1
    // without a pitch), for each voice 2^((t_i - n) / 12) with t_i the note at its interval
    // moved into the scale.
    const float f = tracker.detected;
    const bool corrector = id == 50;
    const float inputs[colour::TargetCache::size] { f, p[0], p[1], p[2], p[3] }; // the controls before output and mix
    if (targets.changed (inputs))
    {
        const double n = f > 0.0f ? 69.0 + 12.0 * std::log2 ((double) f / 440.0) : 60.0;
        if (corrector)
            targets.ratio[0] = f > 0.0f ? std::pow (2.0, (colour::quantiseToScale (n, p[yarrel::key], p[yarrel::scale]) - n) * (double) p[yarrel::amount] / 12.0)
                                        : 1.0;
        else
            for (int i = 0; i < 2; ++i)
            {
                const double interval = (double) (i == 0 ? p[wyncote::interval1] : p[wyncote::interval2]);
                const double t = colour::quantiseToScale (n + interval, p[wyncote::key], p[wyncote::scale]);
                targets.ratio[i] = std::pow (2.0, (t - n) / 12.0);
            }
    }

    float wet[2];
    if (corrector)
    {
        // "retune" is the ratio's time constant in ms; it also sets how fast the ratio returns to
        // 1 when the pitch is lost. A ratio this close to 1 passes the delayed dry untouched.
        shifter.advance (targets.ratio[0], (double) p[yarrel::retune] * 0.001, sr, W);
        if (std::fabs ((double) shifter.ratio - 1.0) < 1.0e-4)
            std::copy (delayed, delayed + 2, wet);
        else
            shifter.read (pitchLine, pitchWrite, W, m0, wet);
    }
    else
    {
        // The main shifter idles back to 1; its output is not used.
        shifter.advance (1.0, 0.03, sr, W);
        float voice[2][2];
        for (int i = 0; i < 2; ++i)
        {
            harmony[i].advance (targets.ratio[i], 0.02, sr, W);
            harmony[i].read (pitchLine, pitchWrite, W, m0, voice[i]);
        }
        // Voice 1 belongs to the left, voice 2 to the right; "spread" takes each out of the other side.
        const double across = (double) (1.0f - p[wyncote::spread]);
        wet[0] = (float) (0.6 * ((double) voice[0][0] + across * (double) voice[1][0]));
        wet[1] = (float) (0.6 * (across * (double) voice[0][1] + (double) voice[1][1]));
    }

    pitchWrite = pitchWrite + 1 == pitchLine[0].size() ? 0 : pitchWrite + 1;
    dry = { delayed[0], delayed[1] };
    return { wet[0], wet[1] };
}

} // namespace vendrelsuite
