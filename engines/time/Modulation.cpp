// Modulation and stereo tools (41 Lorvane to 48 Sallowen). Mistrel and Sallowen delay their
// input by the latency they report and hand that copy back as the dry pair, so the mix stays
// aligned with the wet path.

#include "TimeEngine.h"

#include <cmath>

namespace vendrelsuite
{

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Rounds halves away from zero.
int roundedCount (float x) noexcept { return (int) std::lround ((double) x); }

// sin(2 pi k / 6) rounded to float: where the ensemble's voice k sits across the image.
const float voicePlacement[6] = { (float) std::sin (twoPi * 0 / 6.0), (float) std::sin (twoPi * 1 / 6.0), (float) std::sin (twoPi * 2 / 6.0),
                                  (float) std::sin (twoPi * 3 / 6.0), (float) std::sin (twoPi * 4 / 6.0), (float) std::sin (twoPi * 5 / 6.0) };
} // namespace

// powf(10, 0.05 dB), recomputed only when "output" changes.
float TimeEngine::outputGain (float db) noexcept
{
    if (db != outputCache.db)
    {
        outputCache.db = db;
        outputCache.gain = fp::powf (10.0f, 0.05f * db);
    }
    return outputCache.gain;
}

// A balance b above 0 turns the left side down by 1 - b, below 0 the right by 1 + b.
TimeEngine::Pair TimeEngine::balanced (Pair x, float b) noexcept
{
    if (b > 0.0f)
        x.left *= 1.0f - b;
    else if (b < 0.0f)
        x.right *= 1.0f + b;
    return x;
}

TimeEngine::Pair TimeEngine::processModulation (float inL, float inR, Pair& dry) noexcept
{
    switch (id)
    {
        case 41: return ensemble (inL, inR);
        case 42: return flanger (inL, inR, dry);
        case 43: return phaser (inL, inR);
        case 44: return rotor (inL, inR);
        case 45: return tremolo (inL, inR);
        case 46: return midSide (inL, inR);
        case 47: return doubler (inL, inR);
        default: return hilbertShifter (inL, inR, dry);
    }
}

// Up to six voices a sixth of a cycle apart; even voices read the left input's line, odd ones
// the right's, each placed across the image by sin(2 pi k / 6) times "width".
TimeEngine::Pair TimeEngine::ensemble (float inL, float inR) noexcept
{
    namespace q = timeparams::lorvane;
    advance (lfoPhase, P[q::rate]);
    const int n = roundedCount (P[q::voices]);
    Pair wet { 0.0f, 0.0f };
    if (n >= 1)
    {
        const float w = std::min (1.0f, P[q::width]);
        float A = 0.0f, B = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const float s = voicePlacement[k];
            const double delay = (double) P[q::depth] * std::sin (twoPi * (lfoPhase + k / 6.0)) + (double) P[q::delay];
            const float v = lines[k % 2].read (ms (delay));
            A += (1.0f - s * w) * v / (float) n;
            B += (1.0f + s * w) * v / (float) n;
        }
        const float mid = (A + B) / 2.0f;
        const float side = (A - B) / 2.0f * P[q::width];
        wet = { mid + side, mid - side };
    }
    lines[0].write (inL);
    lines[1].write (inR);
    return wet;
}

// The dry tap sits at the latency; the swept tap moves around it by "offset" and "depth" (11 ms
// later without through-zero), so with through-zero on the two cross and cancel.
TimeEngine::Pair TimeEngine::flanger (float inL, float inR, Pair& dry) noexcept
{
    namespace q = timeparams::mistrel;
    advance (lfoPhase, P[q::rate]);
    const double lat = (double) latency;
    const double extra = P[q::throughZero] < 0.5f ? 11.0 : 0.0;
    const float in[2] { inL, inR };
    float wet[2], aligned[2];
    for (int c = 0; c < 2; ++c)
    {
        aligned[c] = lines[c].read (lat);
        const double m = (double) P[q::depth] * std::sin (twoPi * (lfoPhase + 0.03 * c)) + (double) P[q::delay] + extra;
        wet[c] = lines[4 + c].read (ms (m) + lat);
        lines[c].write (in[c]);
        lines[4 + c].write (settled (wet[c] * P[q::feedback] + in[c]));
    }
    dry = { aligned[0], aligned[1] };
    return { wet[0] * P[q::polarity], wet[1] * P[q::polarity] };
}

// 2 to 12 first-order all-passes per channel, all at one swept frequency, with feedback from the
// last stage; "stereo phase" offsets the right channel's sweep.
TimeEngine::Pair TimeEngine::phaser (float inL, float inR) noexcept
{
    namespace q = timeparams::norrick;
    advance (lfoPhase, P[q::rate]);
    const int n = roundedCount (P[q::stages]);
    const float in[2] { inL, inR };
    float out[2];
    for (int c = 0; c < 2; ++c)
    {
        const double l = std::sin (twoPi * lfoPhase + pi * c * (double) P[q::spread] / 180.0);
        double f = std::max (20.0, (double) P[q::centre] * std::pow (2.0, 3.0 * (double) P[q::depth] * l));
        f = std::min (f, 0.4 * sampleRate);
        const double t = std::tan (pi * f / sampleRate);
        const double a = (1.0 - t) / (1.0 + t);
        float x = in[c] + P[q::feedback] * phaserFeedback[c];
        for (int k = 0; k < n; ++k)
        {
            float& s = phaserState[c][k];
            const auto y = (float) ((double) s - a * (double) x);
            s = settled ((float) ((double) x + a * (double) y));
            x = y;
        }
        phaserFeedback[c] = settled (x);
        out[c] = x;
    }
    return { out[0], out[1] };
}

// Horn (high band, line 0) and drum (low band, line 1) each read through a swaying distance
// and level, both rotors easing towards 0.75 or 6.3 Hz with the "acceleration" time constant.
TimeEngine::Pair TimeEngine::rotor (float inL, float inR) noexcept
{
    namespace q = timeparams::ostrevin;
    const double target = P[q::fast] >= 0.5f ? 6.3 : 0.75;
    // exp(-1 / (acceleration sr)), recomputed only when "acceleration" or the rate changes.
    if ((double) P[q::acceleration] != rotorCache.acceleration || sampleRate != rotorCache.rate)
    {
        rotorCache.acceleration = (double) P[q::acceleration];
        rotorCache.rate = sampleRate;
        rotorCache.coefficient = std::exp (-1.0 / (rotorCache.acceleration * sampleRate));
    }
    rotorSpeed = target + rotorCache.coefficient * (rotorSpeed - target);
    advance (lfoPhase, rotorSpeed);
    advance (drumPhase, 0.78 * rotorSpeed);

    const float drive = P[q::drive];
    const float m = fp::tanhf ((inL + inR) * 0.5f * drive) / drive;
    const float low = lowPass (damp[0], m, dampingStep (P[q::crossover], 0));
    const float high = m - low;

    const double th = twoPi * lfoPhase, td = twoPi * drumPhase, k = (double) P[q::mic];
    const float hA = lines[0].read (ms (1.2 * k * std::sin (th) + 3.0));
    const float dA = lines[1].read (ms (0.4 * k * std::sin (td) + 4.0));
    const float hB = lines[0].read (ms (1.2 * k * std::sin (th + pi) + 3.0));
    const float dB = lines[1].read (ms (0.4 * k * std::sin (td + pi) + 4.0));
    lines[0].write (high);
    lines[1].write (low);

    const float bh = 2.0f * P[q::balance];
    const float bd = 2.0f * (1.0f - P[q::balance]);
    const auto level = [k] (double scale, double angle) { return (float) (1.0 + scale * k * std::sin (angle)); };
    return { level (0.5, th) * hA * bh + level (0.25, td) * dA * bd,
             level (0.5, th + pi) * hB * bh + level (0.25, td + pi) * dB * bd };
}

// Gain 1 - depth (w + 1)/2 with w a sine leaning towards a square wave as "shape" adds the
// third and fifth harmonics (normalised by 1 + 8/15 shape). "Pan mode" puts the right channel
// half a cycle away.
TimeEngine::Pair TimeEngine::tremolo (float inL, float inR) noexcept
{
    namespace q = timeparams::parlane;
    advance (lfoPhase, P[q::rate]);
    const double theta = twoPi * lfoPhase;
    const double offset = P[q::pan] >= 0.5f ? pi : (double) P[q::phase] * pi / 180.0;
    const double k = (double) P[q::shape];
    const auto wave = [k] (double x)
    { return (float) ((std::sin (x) + k * std::sin (3.0 * x) / 3.0 + k * std::sin (5.0 * x) / 5.0) / (1.0 + 0.5333333333333333 * k)); };
    const float depth = P[q::depth];
    return { inL * (1.0f - depth * (wave (theta) + 1.0f) / 2.0f), inR * (1.0f - depth * (wave (theta + offset) + 1.0f) / 2.0f) };
}

// Mid-side width with the side's low band removed by "bass mono". mid + side' and mid - side'
// are formed as inL - (1 - width) side - width bass sl and its mirror: the same sums, but at
// width 1 and bass mono 0 both correction terms are exact zeros, so the input comes back bit
// for bit (mid + side rounds twice and can lose a quiet channel beside a loud one).
TimeEngine::Pair TimeEngine::midSide (float inL, float inR) noexcept
{
    namespace q = timeparams::quellin;
    const float side = (inL - inR) / 2.0f;
    const float sl = lowPass (damp[0], side, dampingStep (P[q::frequency], 0));
    const float width = P[q::width];
    const float correction = (1.0f - width) * side + width * P[q::bassMono] * sl;
    const float gain = outputGain (P[q::output]);
    return balanced ({ (inL - correction) * gain, (inR + correction) * gain }, P[q::rotation]);
}

// Two voices, left detuned down and right up by "detune" cents, each a pair of taps half a
// window apart on its own line, crossfaded by a raised cosine of the shifter phase.
TimeEngine::Pair TimeEngine::doubler (float inL, float inR) noexcept
{
    namespace q = timeparams::restow;
    const double W = ms (P[q::window]);
    const double B = ms (P[q::delay]);
    const float in[2] { inL, inR };
    float y[2];
    for (int v = 0; v < 2; ++v)
    {
        // 2^(cents / 1200) for each voice, recomputed only when "detune" changes.
        if ((double) P[q::detune] != doublerCache.detune)
        {
            doublerCache.detune = (double) P[q::detune];
            doublerCache.ratio[0] = std::pow (2.0, -doublerCache.detune / 1200.0);
            doublerCache.ratio[1] = std::pow (2.0, doublerCache.detune / 1200.0);
        }
        const double ratio = doublerCache.ratio[v];
        shiftPhase[v] = frac (shiftPhase[v] + (1.0 - ratio) / W);
        const double other = frac (shiftPhase[v] + 0.5);
        const float tap1 = lines[2 + v].read (shiftPhase[v] * W + B);
        const float tap2 = lines[2 + v].read (other * W + B);
        const auto w = (float) (0.5 - 0.5 * std::cos (twoPi * shiftPhase[v]));
        y[v] = tap1 * w + tap2 * (1.0f - w);
        lines[2 + v].write (in[v]);
    }
    const float mid = (y[0] + y[1]) / 2.0f;
    const float side = (y[0] - y[1]) / 2.0f * P[q::spread];
    return balanced ({ mid + side, mid - side }, P[q::balance]);
}

// A 129-tap Blackman-windowed Hilbert transformer gives the quadrature partner H of the input
// delayed by 64 samples (D); D cos - H sin shifts every component up by f.
void TimeEngine::fillHilbertCoefficients() noexcept
{
    for (int j = 0; j <= 128; ++j)
    {
        const int m = j - 64;
        hilbertCoefficients[j] = (m % 2 == 0) ? 0.0
            : (2.0 / (pi * m)) * (0.42 - 0.5 * std::cos (twoPi * j / 128.0) + 0.08 * std::cos (2.0 * twoPi * j / 128.0));
    }
}

TimeEngine::Pair TimeEngine::hilbertShifter (float inL, float inR, Pair& dry) noexcept
{
    namespace q = timeparams::sallowen;
    const float in[2] { inL, inR };
    const float gain = outputGain (P[q::output]);
    const float ring = P[q::ring];
    const int p = hilbertPosition;
    float wet[2], delayed[2];
    for (int c = 0; c < 2; ++c)
    {
        float* history = hilbertHistory[c];
        history[p] = in[c];
        // Only odd m contribute: j = 1, 3, ..., 127. The sum runs in double, in four partial
        // sums (taps j = 1, 9, 17... in the first, 3, 11, 19... in the second and so on) added as
        // (s0 + s1) + (s2 + s3): four short chains of additions instead of one of 64, whose
        // latency would set the cost of the whole model.
        double s[4] {};
        for (int j = 1; j < 129; j += 8)
            for (int k = 0; k < 4; ++k)
            {
                const int t = j + 2 * k;
                const int i = p - t < 0 ? p - t + 129 : p - t;
                s[k] += hilbertCoefficients[t] * (double) history[i];
            }
        const double H = (s[0] + s[1]) + (s[2] + s[3]);
        delayed[c] = history[p - 64 < 0 ? p - 64 + 129 : p - 64];
        const double f = (double) P[q::shift] + (double) P[q::fine] + (c == 1 ? (double) P[q::stereo] : 0.0);
        const double angle = twoPi * advance (shiftPhase[c], f);
        const auto I = (float) ((double) delayed[c] * std::cos (angle));
        const auto Q = (float) (H * std::sin (angle));
        wet[c] = ((I - Q) * (1.0f - ring) + I * ring) * gain;
    }
    hilbertPosition = p == 128 ? 0 : p + 1;
    dry = { delayed[0], delayed[1] };
    return { wet[0], wet[1] };
}

} // namespace vendrelsuite
