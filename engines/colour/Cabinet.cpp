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

// The same lane sums over a run's double window (see cabinetRun): frame f's inputs start at
// x + f, at most cabinetChunk frames. Two frames at a time on AVX2, so eight independent chains
// of fused multiply-adds keep the pipes busy (one frame's four chains would each wait on the
// last add); the SSE2 form runs
// a frame's eight lanes as four pairs with a separate multiply and add (exact products again).
#if VENDREL_HAS_AVX2_KERNELS
// The taps go in blocks of 256 so that the block's response and inputs stay in the first-level
// cache while every frame of the run passes over them; each frame's lanes are carried from
// block to block in `lanes`, so every lane still adds its terms in ascending k.
__attribute__ ((target ("avx2,fma"))) void windowAvx2 (const double* xl, const double* xr, const double* h, std::size_t n, int frames, float* left, float* right) noexcept
{
    constexpr std::size_t tapBlock = 256;
    alignas (32) double lanes[ColourEngine::cabinetChunk][16] {}; // per frame: left's eight, then right's
    for (std::size_t from = 0; from < n; from += tapBlock)
    {
        const std::size_t to = std::min (n, from + tapBlock);
        int f = 0;
        for (; f + 1 < frames; f += 2)
        {
            const double *la = xl + f, *ra = xr + f;
            double* const sa = lanes[f];
            double* const sb = lanes[f + 1];
            __m256d a0 = _mm256_load_pd (sa), a1 = _mm256_load_pd (sa + 4), a2 = _mm256_load_pd (sa + 8), a3 = _mm256_load_pd (sa + 12);
            __m256d b0 = _mm256_load_pd (sb), b1 = _mm256_load_pd (sb + 4), b2 = _mm256_load_pd (sb + 8), b3 = _mm256_load_pd (sb + 12);
            for (std::size_t k = from; k < to; k += 8)
            {
                const __m256d h0 = _mm256_loadu_pd (h + k), h1 = _mm256_loadu_pd (h + k + 4);
                a0 = _mm256_fmadd_pd (_mm256_loadu_pd (la + k), h0, a0);
                a1 = _mm256_fmadd_pd (_mm256_loadu_pd (la + k + 4), h1, a1);
                a2 = _mm256_fmadd_pd (_mm256_loadu_pd (ra + k), h0, a2);
                a3 = _mm256_fmadd_pd (_mm256_loadu_pd (ra + k + 4), h1, a3);
                b0 = _mm256_fmadd_pd (_mm256_loadu_pd (la + k + 1), h0, b0);
                b1 = _mm256_fmadd_pd (_mm256_loadu_pd (la + k + 5), h1, b1);
                b2 = _mm256_fmadd_pd (_mm256_loadu_pd (ra + k + 1), h0, b2);
                b3 = _mm256_fmadd_pd (_mm256_loadu_pd (ra + k + 5), h1, b3);
            }
            _mm256_store_pd (sa, a0);
            _mm256_store_pd (sa + 4, a1);
            _mm256_store_pd (sa + 8, a2);
            _mm256_store_pd (sa + 12, a3);
            _mm256_store_pd (sb, b0);
            _mm256_store_pd (sb + 4, b1);
            _mm256_store_pd (sb + 8, b2);
            _mm256_store_pd (sb + 12, b3);
        }
        for (; f < frames; ++f)
        {
            double* const sa = lanes[f];
            __m256d a0 = _mm256_load_pd (sa), a1 = _mm256_load_pd (sa + 4), a2 = _mm256_load_pd (sa + 8), a3 = _mm256_load_pd (sa + 12);
            for (std::size_t k = from; k < to; k += 8)
            {
                const __m256d h0 = _mm256_loadu_pd (h + k), h1 = _mm256_loadu_pd (h + k + 4);
                a0 = _mm256_fmadd_pd (_mm256_loadu_pd (xl + f + k), h0, a0);
                a1 = _mm256_fmadd_pd (_mm256_loadu_pd (xl + f + k + 4), h1, a1);
                a2 = _mm256_fmadd_pd (_mm256_loadu_pd (xr + f + k), h0, a2);
                a3 = _mm256_fmadd_pd (_mm256_loadu_pd (xr + f + k + 4), h1, a3);
            }
            _mm256_store_pd (sa, a0);
            _mm256_store_pd (sa + 4, a1);
            _mm256_store_pd (sa + 8, a2);
            _mm256_store_pd (sa + 12, a3);
        }
    }
    for (int f = 0; f < frames; ++f)
    {
        left[f] = (float) combine (lanes[f]);
        right[f] = (float) combine (lanes[f] + 8);
    }
}
#endif

#if VENDREL_FASTMATH_SSE2
void windowSse2 (const double* xl, const double* xr, const double* h, std::size_t n, int frames, float* left, float* right) noexcept
{
    for (int f = 0; f < frames; ++f)
    {
        __m128d l[4], r[4];
        for (int j = 0; j < 4; ++j)
            l[j] = r[j] = _mm_setzero_pd();
        for (std::size_t k = 0; k < n; k += 8)
            for (int j = 0; j < 4; ++j)
            {
                const __m128d hj = _mm_loadu_pd (h + k + 2 * j);
                l[j] = _mm_add_pd (l[j], _mm_mul_pd (_mm_loadu_pd (xl + f + k + 2 * j), hj));
                r[j] = _mm_add_pd (r[j], _mm_mul_pd (_mm_loadu_pd (xr + f + k + 2 * j), hj));
            }
        double lanes[16];
        for (int j = 0; j < 4; ++j)
        {
            _mm_storeu_pd (lanes + 2 * j, l[j]);
            _mm_storeu_pd (lanes + 8 + 2 * j, r[j]);
        }
        left[f] = (float) combine (lanes);
        right[f] = (float) combine (lanes + 8);
    }
}
#endif

void windowPortable (const double* xl, const double* xr, const double* h, std::size_t n, int frames, float* left, float* right) noexcept
{
    for (int f = 0; f < frames; ++f)
    {
        double l[8] {}, r[8] {};
        for (std::size_t k = 0; k < n; k += 8)
            for (std::size_t j = 0; j < 8; ++j)
            {
                l[j] += xl[f + k + j] * h[k + j];
                r[j] += xr[f + k + j] * h[k + j];
            }
        left[f] = (float) combine (l);
        right[f] = (float) combine (r);
    }
}

const bool haveAvx2 = processorHasAvx2Fma();

} // namespace

namespace colour
{

void windowConvolution (const double* xl, const double* xr, const double* h, std::size_t n, int frames, float* left, float* right, WindowKernel kernel) noexcept
{
#if VENDREL_HAS_AVX2_KERNELS
    if (kernel == WindowKernel::fastest && haveAvx2)
        return windowAvx2 (xl, xr, h, n, frames, left, right);
#endif
#if VENDREL_FASTMATH_SSE2
    if (kernel != WindowKernel::portable)
        return windowSse2 (xl, xr, h, n, frames, left, right);
#endif
    windowPortable (xl, xr, h, n, frames, left, right);
}

} // namespace colour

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

void ColourEngine::writeHistory (float L, float R) noexcept
{
    history[0][historyWrite] = history[0][historyWrite + historyLength] = L;
    history[1][historyWrite] = history[1][historyWrite + historyLength] = R;
}

ColourEngine::Pair ColourEngine::processCabinet (float L, float R, const float* p) noexcept
{
    writeHistory (L, R);
    float c[2];
    convolve (c[0], c[1]);
    historyWrite = (historyWrite + 1) & (historyLength - 1);
    return cabinetTail (c, p);
}

void ColourEngine::cabinetRun (float* left, float* right, int n) noexcept
{
    // Runs of a few frames convolve straight from the history. Longer runs go in chunks of up to
    // 64 frames: the 2048 inputs before the chunk and the chunk's own are widened once into a
    // double window, where frame f's products start at f, and the lane sums of all the chunk's
    // frames come from one kernel call. Same lanes, same order: the same floats.
    constexpr int chunk = cabinetChunk;
    const std::size_t taps = reversedResponse.size();
    for (int start = 0; start < n; start += chunk)
    {
        const int m = std::min (chunk, n - start);
        if (m < 8)
        {
            for (int i = start; i < start + m; ++i)
            {
                const Frame f = intakeFrame (left + i, right + i);
                output (left + i, right + i, { f.L, f.R }, processCabinet (f.xl, f.xr, intake));
            }
            return;
        }
        // Before the chunk's first write, history[w .. w + 2047] holds the 2048 latest inputs, oldest first.
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < historyLength; ++i)
                window[c][i] = (double) history[c][historyWrite + i];
        Pair dry[chunk];
        for (int i = 0; i < m; ++i)
        {
            const Frame f = intakeFrame (left + start + i, right + start + i);
            dry[i] = { f.L, f.R };
            window[0][historyLength + (std::size_t) i] = (double) f.xl;
            window[1][historyLength + (std::size_t) i] = (double) f.xr;
            writeHistory (f.xl, f.xr);
            historyWrite = (historyWrite + 1) & (historyLength - 1);
        }
        // Frame i's newest input sits at 2048 + i, so its taps start at 2048 + i + 1 - taps.
        float sums[2][chunk];
        const std::size_t first = historyLength + 1 - taps;
        colour::windowConvolution (window[0] + first, window[1] + first, reversedResponse.data(), taps, m, sums[0], sums[1]);
        for (int i = 0; i < m; ++i)
        {
            const float c[2] { sums[0][i], sums[1][i] };
            output (left + start + i, right + start + i, dry[i], cabinetTail (c, intake));
        }
    }
}

ColourEngine::Pair ColourEngine::cabinetTail (const float (&c)[2], const float* p) noexcept
{
    using namespace colourparams;
    const double sr = sampleRate;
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
    roomWrite = (roomWrite + 1) % roomLine[0].size();
    return { wet[0], wet[1] };
}

} // namespace vendrelsuite
