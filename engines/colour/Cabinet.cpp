// The cabinet product Umbrin (53): direct convolution with a response of up to 2048 taps (the
// procedural cabinet or a loaded one), a low cut, a high cut and two early reflections.

#include "ColourEngine.h"
#include "../../catalog/ColourParameters.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VENDREL_COLOUR_SSE2 1
#else
#define VENDREL_COLOUR_SSE2 0
#endif

namespace vendrelsuite
{

void ColourEngine::makeProceduralCabinet()
{
    // A damped 2.4 kHz resonance with a weaker 420 Hz body: 256 taps, scaled so the absolute
    // taps sum to 1/0.45. Built once at the first rate; later prepares keep it.
    constexpr int taps = 256;
    std::vector<float> h ((std::size_t) taps);
    double sum = 0.0;
    for (int i = 0; i < taps; ++i)
    {
        const float t = (float) ((double) i / sampleRate);
        const float v = (fp::sinf (6.2831855f * 2400.0f * t) + 0.35f * fp::sinf (6.2831855f * 420.0f * t)) * fp::expf (-1800.0f * t);
        h[(std::size_t) i] = v;
        sum += std::fabs ((double) v);
    }
    if (sum > 0.0)
    {
        const float scale = (float) (0.45 * sum);
        for (float& v : h)
            v /= scale;
    }
    loadImpulseResponse (h);
}

void ColourEngine::loadImpulseResponse (const std::vector<float>& response)
{
    // The first 2048 samples, as they come (no fade, no normalisation); nothing at all becomes
    // a unit impulse so the product keeps passing sound.
    const std::size_t n = std::min (response.size(), historyLength);
    impulseResponse.assign (response.begin(), response.begin() + (std::ptrdiff_t) n);
    if (impulseResponse.empty())
        impulseResponse.assign (1, 1.0f);
    reversedResponse.assign (impulseResponse.rbegin(), impulseResponse.rend());
    for (auto& channel : history)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    historyWrite = 0;
}

void ColourEngine::convolve (float& left, float& right) const noexcept
{
    // c = sum over j of history[w - j] response[j], read as one contiguous run of the doubled
    // history against the reversed response. Every product of two floats is exact in double,
    // so the sum is accumulated in double: the order of the partial sums then moves the result
    // by far less than one float step, and the rounded answer is that of the plain double sum.
    const std::size_t n = reversedResponse.size();
    const std::size_t start = historyWrite + historyLength + 1 - n;
    const float* hl = history[0] + start;
    const float* hr = history[1] + start;
    const float* r = reversedResponse.data();
    std::size_t k = 0;
#if VENDREL_COLOUR_SSE2
    __m128d l0 = _mm_setzero_pd(), l1 = _mm_setzero_pd(), r0 = _mm_setzero_pd(), r1 = _mm_setzero_pd();
    for (; k + 4 <= n; k += 4)
    {
        const __m128 taps = _mm_loadu_ps (r + k);
        const __m128d tapsLow = _mm_cvtps_pd (taps), tapsHigh = _mm_cvtps_pd (_mm_movehl_ps (taps, taps));
        const __m128 xl = _mm_loadu_ps (hl + k), xr = _mm_loadu_ps (hr + k);
        l0 = _mm_add_pd (l0, _mm_mul_pd (_mm_cvtps_pd (xl), tapsLow));
        l1 = _mm_add_pd (l1, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (xl, xl)), tapsHigh));
        r0 = _mm_add_pd (r0, _mm_mul_pd (_mm_cvtps_pd (xr), tapsLow));
        r1 = _mm_add_pd (r1, _mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (xr, xr)), tapsHigh));
    }
    double lanes[4];
    _mm_storeu_pd (lanes, _mm_add_pd (l0, l1));
    _mm_storeu_pd (lanes + 2, _mm_add_pd (r0, r1));
    double sumL = lanes[0] + lanes[1], sumR = lanes[2] + lanes[3];
#else
    double sumL = 0.0, sumR = 0.0;
#endif
    for (; k < n; ++k)
    {
        sumL += (double) hl[k] * (double) r[k];
        sumR += (double) hr[k] * (double) r[k];
    }
    left = (float) sumL;
    right = (float) sumR;
}

ColourEngine::Pair ColourEngine::processCabinet (float L, float R, const float* p) noexcept
{
    using namespace colourparams;
    const double sr = sampleRate;
    history[0][historyWrite] = history[0][historyWrite + historyLength] = L;
    history[1][historyWrite] = history[1][historyWrite + historyLength] = R;

    float c[2];
    convolve (c[0], c[1]);

    const double lowStep = pole0 ((double) p[umbrin::lowcut], sr);
    const double highStep = pole2 ((double) p[umbrin::highcut], sr);
    // Reflections at 23 ms (left) or 31 ms (right) and at 47 ms (both), in samples, rounded to float.
    const double firstDelay[2] { (double) (float) (0.023 * sr), (double) (float) (0.031 * sr) };
    const double secondDelay = (double) (float) (0.047 * sr);
    const float room = p[umbrin::room];
    float wet[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        // Low cut: the input less its low-pass (just the input once the low-pass has flushed).
        const float K = colour::onePoleStep (s0[ch], c[ch], lowStep);
        const float y = colour::onePoleStep (s2[ch], K == 0.0f ? c[ch] : c[ch] - K, highStep);
        roomLine[ch][roomWrite] = y;
        const float a = colour::delayRead (roomLine[ch], (double) roomWrite - firstDelay[ch]);
        const float b = colour::delayRead (roomLine[ch], (double) roomWrite - secondDelay);
        wet[ch] = y + room * (0.4f * a + 0.2f * b);
    }

    historyWrite = (historyWrite + 1) & (historyLength - 1);
    roomWrite = (roomWrite + 1) % roomLine[0].size();
    return { wet[0], wet[1] };
}

} // namespace vendrelsuite
