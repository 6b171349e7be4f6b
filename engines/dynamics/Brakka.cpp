// Parallel crush: a fast, heavily ratioed compressor driven into a fixed tanh saturator and a
// tone low-pass, blended with the untouched input of the same sample (no lookahead, no delay,
// so the blend never combs).

#include "DynamicsEngine.h"
#include "../../catalog/DynamicsParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vendrelsuite
{

// 10^y, as a computation the engine's caches can hold (the rate is unused).
static float tenTo (float y, double) noexcept { return fp::powf (10.0f, y); }

// Everything that depends on the parameters and the rate alone.
void DynamicsEngine::updateBrakkaSettings (const float* p) noexcept
{
    auto& s = brakka;
    std::copy (p, p + 8, s.parameters);
    s.rate = sampleRate;

    const float crush = p[brakka::crush];
    s.threshold = -12.0f - 0.36f * crush;           // -12 dB .. -48 dB
    const float ratio = 4.0f + 0.36f * crush;       // 4:1 .. 40:1
    s.slope = 1.0f - 1.0f / ratio;
    s.makeup = 0.24f * crush;                       // 0 dB .. 24 dB
    s.attack = timeCoefficient (p[brakka::attack], sampleRate);
    s.release = timeCoefficient (p[brakka::sustain], sampleRate);
    s.output = fp::powf (10.0f, 0.05f * p[brakka::output]);
    s.blend = 0.01f * p[brakka::blend];

    // Below the knee the reduction is exactly 0 and the gain depends on crush alone. A level
    // under 10^((threshold - 1.6) / 20), less 0.1 %, is 0.1 dB under the knee's lower edge,
    // far more than the float roundings of levelDb and the subtraction (under 1e-4 dB) could
    // ever make up, so there the logarithm is skipped and the gain read from its cache.
    s.kneeFloor = (float) (std::pow (10.0, ((double) s.threshold - 1.6) / 20.0) * 0.999);
}

DynamicsEngine::Processed DynamicsEngine::processBrakka (float L, float R, float peak, const float* p) noexcept
{
    // p is the engine's 32-float intake, so reading eight positions stays inside it (the last
    // two are never written for this product and stay 0).
    const auto& s = brakka;
#if VENDREL_FASTMATH_SSE2
    const __m128 same = _mm_and_ps (_mm_cmpeq_ps (_mm_loadu_ps (p), _mm_loadu_ps (s.parameters)),
                                    _mm_cmpeq_ps (_mm_loadu_ps (p + 4), _mm_loadu_ps (s.parameters + 4)));
    if (_mm_movemask_ps (same) != 15 || s.rate != sampleRate) [[unlikely]]
#else
    if (! std::equal (p, p + 8, s.parameters) || s.rate != sampleRate) [[unlikely]]
#endif
        updateBrakkaSettings (p);

    // Linked peak detector: the attack time only while the peak is strictly above the level.
    float e = envelope[0];
    const float k = e >= peak ? s.release : s.attack;
    e = e - (peak - e) * k;
    if (std::fabs (e) < 1.0e-25f)
        e = 0.0f;
    envelope[0] = e;

    const bool belowKnee = e < s.kneeFloor;
    const float reduction = belowKnee ? 0.0f : softKnee (levelDb (e) - s.threshold, s.slope, 1.5f);

    // Makeup goes in before the saturator, so high crush settings drive it hard.
    const float exponent = (s.makeup - reduction) * 0.05f;
    const float g = belowKnee ? quietGain (exponent, sampleRate, tenTo)
                              : fp::powf (10.0f, exponent);

    designSection (sections[0], Lowpass, (double) p[brakka::tone], 0.707, 0.0, sampleRate);
    designSection (sections[1], Lowpass, (double) p[brakka::tone], 0.707, 0.0, sampleRate);

    // Both saturators in one two-lane pass; each result is the float the one-argument tanhf gives.
    const auto [sL, sR] = fp::tanhf (L * g * 1.5f, R * g * 1.5f);
    float wL = (float) sections[0].run (sL / 1.5f);
    float wR = (float) sections[1].run (sR / 1.5f);

    wL = wL * s.output;
    wR = wR * s.output;

    return { wL, wR, s.blend, reduction };
}

} // namespace vendrelsuite

namespace vendrelsuite
{

namespace
{

#if VENDREL_FASTMATH_SSE2
// One frame through both tone sections at once, lane 0 the left section and lane 1 the right:
// BiquadSection::run on each lane, every lane operation the scalar IEEE operation in the same
// order (no fused multiply-add), so each lane gives the scalar bits. The two channels' chains
// run in one register instead of two.
struct TonePair
{
    __m128d b0, b1, b2, a1, a2, z1, z2;

    explicit TonePair (const BiquadSection* s) noexcept
        : b0 (_mm_setr_pd (s[0].b0, s[1].b0)), b1 (_mm_setr_pd (s[0].b1, s[1].b1)), b2 (_mm_setr_pd (s[0].b2, s[1].b2)),
          a1 (_mm_setr_pd (s[0].a1, s[1].a1)), a2 (_mm_setr_pd (s[0].a2, s[1].a2)),
          z1 (_mm_setr_pd (s[0].z1, s[1].z1)), z2 (_mm_setr_pd (s[0].z2, s[1].z2))
    {
    }

    void store (BiquadSection* s) const noexcept
    {
        _mm_storel_pd (&s[0].z1, z1);
        _mm_storeh_pd (&s[1].z1, z1);
        _mm_storel_pd (&s[0].z2, z2);
        _mm_storeh_pd (&s[1].z2, z2);
    }

    // in[0], in[1]: the left and right inputs; out[0], out[1]: the outputs rounded to single.
    void run (const float* in, float* out) noexcept
    {
        const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
        const __m128d flushLevel = _mm_set1_pd (1e-25);
        const __m128d x = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (in)));
        const __m128d y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        const __m128d n1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        const __m128d n2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        // Both states of a lane become +0 together once both are below 1e-25 (NaN never is). A
        // branch, not a mask: it is almost never taken, so the next frame's chain (z1 into y)
        // need not wait for the comparisons.
        const __m128d settled = _mm_and_pd (_mm_cmplt_pd (_mm_and_pd (n1, absMask), flushLevel),
                                            _mm_cmplt_pd (_mm_and_pd (n2, absMask), flushLevel));
        z1 = n1;
        z2 = n2;
        if (_mm_movemask_pd (settled) != 0) [[unlikely]]
        {
            z1 = _mm_andnot_pd (settled, n1);
            z2 = _mm_andnot_pd (settled, n2);
        }
        _mm_storel_pi (reinterpret_cast<__m64*> (out), _mm_cvtpd_ps (y));
    }
};
#else
struct TonePair
{
    BiquadSection* s;
    explicit TonePair (BiquadSection* sections) noexcept : s (sections) {}
    void store (BiquadSection*) const noexcept {}
    void run (const float* in, float* out) noexcept
    {
        out[0] = (float) s[0].run (in[0]);
        out[1] = (float) s[1].run (in[1]);
    }
};
#endif

} // namespace

// The same model over a run with one parameter set, in passes over pieces of the run: the
// follower (the one recurrence of the level path), then the knee, logarithm, gain and saturator
// of every frame (independent of one another, so they run in lanes), and last the tone filters
// (the other recurrence) with the output stage. The two recurrences are each a chain of
// dependent steps, so the follower of the next piece runs in the same loop as the filters of
// this one and the processor overlaps the two chains. Everything that is not a recurrence (the
// saturator's division by 1.5, the output level and the blend) runs in its own pass over the
// piece, element by element, where the compiler can put it in vector registers. Each frame sees
// the operations of processBrakka in the same order, so the bits are the same.
void DynamicsEngine::runBrakka (float* left, float* right, int n, const float* p) noexcept
{
    auto& s = brakka;
    if (! std::equal (p, p + 8, s.parameters) || s.rate != sampleRate)
        updateBrakkaSettings (p);

    // Idle: with an exactly silent input, a follower at exactly 0 and both tone filters at
    // exactly 0, every frame stays there: the follower steps 0 - 0 k = 0, the level is below
    // the knee, tanh(0) is 0, the filters leave (0, 0) in place and the output stage gives +0
    // for either zero of the input. Nothing moves until a sample that is not 0 arrives.
    if (envelope[0] == 0.0f && sections[0].z1 == 0.0 && sections[0].z2 == 0.0 && sections[1].z1 == 0.0 && sections[1].z2 == 0.0
        && silentRunToZero (left, right, n))
    {
        reductionDb = 0.0f;
        return;
    }
    if (n <= 0)
        return;

    designSection (sections[0], Lowpass, (double) p[brakka::tone], 0.707, 0.0, sampleRate);
    designSection (sections[1], Lowpass, (double) p[brakka::tone], 0.707, 0.0, sampleRate);

    // Below the knee the exponent is (makeup - 0) x 0.05 on every frame, so its gain is one float.
    const float quiet = quietGain ((s.makeup - 0.0f) * 0.05f, sampleRate, tenTo);

    // Two pieces in flight: the one whose filters run and the next, whose follower runs beside them.
    struct Piece
    {
        float inL[runPiece], inR[runPiece], level[runPiece];
        int start = 0, m = 0;
    } pieces[2];

    // A run of one piece would run its two chains one after the other (the follower, then the
    // filters); in two halves the second half's follower runs beside the first half's filters.
    // Halves rounded up to whole groups of four, the width of the lanes; below 32 frames the
    // second piece's own passes cost more than the overlap saves.
    const int length = n > runPiece ? runPiece : n < 32 ? n : ((n + 1) / 2 + 3) & ~3;

    float e = envelope[0];
    const auto take = [&] (Piece& piece, int start) noexcept
    {
        piece.start = start;
        piece.m = std::min (length, n - start);
        for (int k = 0; k < piece.m; ++k)
        {
            piece.inL[k] = fp::finiteOrZero (left[start + k]);
            piece.inR[k] = fp::finiteOrZero (right[start + k]);
        }
    };
    const auto follow = [&] (Piece& piece, int k) noexcept
    {
        const float peak = std::max (std::fabs (piece.inL[k]), std::fabs (piece.inR[k]));
        const float c = e >= peak ? s.release : s.attack;
        e = e - (peak - e) * c;
        if (std::fabs (e) < 1.0e-25f)
            e = 0.0f;
        piece.level[k] = e;
    };

    take (pieces[0], 0);
    for (int k = 0; k < pieces[0].m; ++k)
        follow (pieces[0], k);

    TonePair tone (sections);
    float lastReduction = reductionDb;
    for (int current = 0;; current ^= 1)
    {
        Piece& piece = pieces[current];
        Piece& next = pieces[current ^ 1];
        const int m = piece.m;

        // The gain of every frame. A piece whose levels all lie below the knee floor needs no
        // logarithm and no 10^x: each frame's reduction is 0 and its gain the quiet one. Otherwise
        // the knee, logarithm and gain of every frame, the transcendental steps in lanes; a frame
        // below the knee takes the logarithm too, unused: its reduction is 0, so its exponent is
        // makeup x 0.05 and its gain the very float the quiet gain holds.
        float gain[runPiece];
        // Levels are finite and never negative, so "every level below the floor" is "the loudest
        // below the floor"; asked as an or of comparisons, which runs in vector registers, where
        // a running maximum would be one long chain.
        int anyAtFloor = 0;
        for (int k = 0; k < m; ++k)
            anyAtFloor |= piece.level[k] >= s.kneeFloor ? 1 : 0;
        if (anyAtFloor == 0)
        {
            std::fill (gain, gain + m, quiet);
            lastReduction = 0.0f;
        }
        else
        {
            // softKnee with half-width 1.5 dB on four frames at a time: all three cases worked out
            // and one chosen by masks, so no branch waits on a level near the knee. The inner case
            // is (slope x^2) / (4 x 1.5), and 4 x 1.5 is exactly 6; a NaN over fails over > -1.5
            // and takes 0, as softKnee does.
            float db[runPiece];
            levelsDb (piece.level, db, m);
            const float threshold = s.threshold, slope = s.slope, makeup = s.makeup, kneeFloor = s.kneeFloor;
            int k = 0;
#if defined(__GNUC__)
            typedef float Four __attribute__ ((vector_size (16)));
            typedef std::int32_t Mask __attribute__ ((vector_size (16)));
            for (; k + 4 <= m; k += 4)
            {
                Four level, over;
                std::memcpy (&level, piece.level + k, sizeof level);
                std::memcpy (&over, db + k, sizeof over);
                over = over - threshold;
                const Four x = over + 1.5f;
                const Four inside = slope * (x * x) / 6.0f;
                const Four above = slope * over;
                const Mask reduced = (over > -1.5f) & ~(level < kneeFloor);
                const Four r = reduced ? (over < 1.5f ? inside : above) : Four {};
                const Four g = (makeup - r) * 0.05f;
                std::memcpy (gain + k, &g, sizeof g);
            }
#endif
            for (; k < m; ++k)
            {
                const float r = piece.level[k] < kneeFloor ? 0.0f : softKnee (db[k] - threshold, slope, 1.5f);
                gain[k] = (makeup - r) * 0.05f;
            }
            lastReduction = piece.level[m - 1] < kneeFloor ? 0.0f : softKnee (db[m - 1] - threshold, slope, 1.5f);
            fp::lanes::exp10f (gain, gain, m);
        }

        // Both saturators in one pass of the lanes, the channels interleaved (left, right of each
        // frame side by side, as the filter pair reads them), then the division by 1.5.
        float sat[2 * runPiece], wet[2 * runPiece];
        for (int k = 0; k < m; ++k)
        {
            sat[2 * k] = piece.inL[k] * gain[k] * 1.5f;
            sat[2 * k + 1] = piece.inR[k] * gain[k] * 1.5f;
        }
        fp::lanes::tanhf (sat, sat, 2 * m);
        for (int k = 0; k < 2 * m; ++k)
            sat[k] = sat[k] / 1.5f;

        const int nextStart = piece.start + m;
        next.m = 0;
        if (nextStart < n)
            take (next, nextStart);

        const int both = std::min (m, next.m);
        for (int k = 0; k < both; ++k)
        {
            follow (next, k);
            tone.run (sat + 2 * k, wet + 2 * k);
        }
        for (int k = both; k < next.m; ++k)
            follow (next, k);
        for (int k = both; k < m; ++k)
            tone.run (sat + 2 * k, wet + 2 * k);

        float* outL = left + piece.start;
        float* outR = right + piece.start;
        for (int k = 0; k < m; ++k)
        {
            const float wL = wet[2 * k] * s.output;
            const float wR = wet[2 * k + 1] * s.output;
            outL[k] = piece.inL[k] + (wL - piece.inL[k]) * s.blend;
            outR[k] = piece.inR[k] + (wR - piece.inR[k]) * s.blend;
        }

        if (next.m == 0)
            break;
    }
    tone.store (sections);

    envelope[0] = e;
    reductionDb = lastReduction > 0.0f ? lastReduction : 0.0f;
}

} // namespace vendrelsuite
