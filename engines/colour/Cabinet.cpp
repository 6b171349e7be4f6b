// The cabinet product Umbrin (53): direct convolution with a response of up to 2048 taps (the
// procedural cabinet or a loaded one), a low cut, a high cut and two early reflections.

#include "ColourEngine.h"
#include "../../catalog/ColourParameters.h"

#include "../CpuFeatures.h"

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
    // Reversed and padded in front with zeros to a whole number of 8-tap steps.
    const std::size_t padded = (impulseResponse.size() + 7) / 8 * 8;
    reversedResponse.assign (padded - impulseResponse.size(), 0.0);
    for (auto tap = impulseResponse.rbegin(); tap != impulseResponse.rend(); ++tap)
        reversedResponse.push_back ((double) *tap);
    for (auto& channel : history)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    historyWrite = 0;
}

namespace
{

// c = sum over k of x[k] h[k] for both channels, in eight interleaved double lanes: lane j
// holds the taps k = j mod 8, and the lanes are combined in one fixed order at the end. Every
// product of two floats is exact in double, so a fused multiply-add rounds exactly as a
// multiply and an add would, and the AVX2 and the portable forms below give the same bits. The
// order differs from one sequential double sum only in how the partial sums meet; rounded to float
// the result is that of the sequential sum except at rare ties (one step at most).
struct Sums
{
    double left, right;
};

inline double combine (const double* lanes) noexcept
{
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

#if VENDREL_HAS_AVX2_KERNELS
__attribute__ ((target ("avx2,fma"))) Sums dotAvx2 (const float* xl, const float* xr, const double* h, std::size_t n) noexcept
{
    __m256d l0 = _mm256_setzero_pd(), l1 = _mm256_setzero_pd(), r0 = _mm256_setzero_pd(), r1 = _mm256_setzero_pd();
    for (std::size_t k = 0; k < n; k += 8)
    {
        const __m256d h0 = _mm256_loadu_pd (h + k), h1 = _mm256_loadu_pd (h + k + 4);
        l0 = _mm256_fmadd_pd (_mm256_cvtps_pd (_mm_loadu_ps (xl + k)), h0, l0);
        l1 = _mm256_fmadd_pd (_mm256_cvtps_pd (_mm_loadu_ps (xl + k + 4)), h1, l1);
        r0 = _mm256_fmadd_pd (_mm256_cvtps_pd (_mm_loadu_ps (xr + k)), h0, r0);
        r1 = _mm256_fmadd_pd (_mm256_cvtps_pd (_mm_loadu_ps (xr + k + 4)), h1, r1);
    }
    double lanes[16];
    _mm256_storeu_pd (lanes, l0);
    _mm256_storeu_pd (lanes + 4, l1);
    _mm256_storeu_pd (lanes + 8, r0);
    _mm256_storeu_pd (lanes + 12, r1);
    return { combine (lanes), combine (lanes + 8) };
}
#endif

Sums dotPortable (const float* xl, const float* xr, const double* h, std::size_t n) noexcept
{
    double left[8] {}, right[8] {};
    for (std::size_t k = 0; k < n; k += 8)
        for (std::size_t j = 0; j < 8; ++j)
        {
            left[j] += (double) xl[k + j] * h[k + j];
            right[j] += (double) xr[k + j] * h[k + j];
        }
    return { combine (left), combine (right) };
}

const bool haveAvx2 = processorHasAvx2Fma();

} // namespace

void ColourEngine::convolve (float& left, float& right) const noexcept
{
    // The reversed response is padded with leading zeros to a multiple of 8 taps (see
    // loadImpulseResponse); the zeros multiply inputs older than the response and add nothing.
    const std::size_t n = reversedResponse.size();
    const std::size_t start = historyWrite + historyLength + 1 - n;
    Sums s;
#if VENDREL_HAS_AVX2_KERNELS
    if (haveAvx2)
        s = dotAvx2 (history[0] + start, history[1] + start, reversedResponse.data(), n);
    else
#endif
        s = dotPortable (history[0] + start, history[1] + start, reversedResponse.data(), n);
    left = (float) s.left;
    right = (float) s.right;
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
