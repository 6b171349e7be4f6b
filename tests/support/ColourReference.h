/*
 * Recomputes one stereo sample per run call. run clamps the raw snapshot against the catalog
 * descriptor and sends the input either to a tape, lo-fi, vocal or cabinet path chosen by catalog
 * ID, or to the per-channel saturate path. It then blends dry and wet using the last two
 * parameters as output gain in dB and mix amount. The saturating paths share shaper, which runs
 * four interpolated sub-steps of the ID's curve through two low-passes, and dcBlock. Each channel
 * keeps its filter, delay and history state in its own Channel, while the clock, noise state,
 * envelope and write positions are shared by both channels.
 */
#pragma once
// A slow second implementation of the colour products, written straight from the formulas:
// every coefficient is recomputed with exp on every use, the delay lines are plain vectors read
// by the textbook rule, the convolution is one sequential double sum. Single-precision steps are
// spelled out with explicit float casts; the transcendental functions are the double-precision
// ones rounded once, as in the engines. The engine must agree with it sample for sample.

#include "catalog/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace colourref
{

// The product v * 0.05 is rounded to float before pow runs in double, so dB(6) is 10^0.3, about
// 1.995.
inline float dB (float v) { return (float) std::pow (10.0, (double) (float) (v * 0.05f)); }
inline float th (float x) { return (float) std::tanh ((double) x); }
inline float sq (float x) { return (float) std::sqrt ((double) x); }
inline float ex (float x) { return (float) std::exp ((double) x); }

constexpr double twoPi = 6.283185307179586;

// One-pole low-pass y += (1 - a)(x - y) in double, stored in float, flushed below 1e-20.
inline float lowPass (float& y, float x, double f, double sr)
{
    // The cutoff is held between 5 Hz and 0.45 times the rate before a = exp(-2 pi f / sr) is
    // formed; for example, 1000 Hz at 48 kHz gives a of about 0.877, so each step closes about 12%
    // of the gap.
    const double a = std::exp (-twoPi * std::min (0.45 * sr, std::max (5.0, f)) / sr);
    double v = (double) y + (1.0 - a) * ((double) x - (double) y);
    if (std::fabs (v) < 1e-20)
        v = 0.0;
    y = (float) v;
    return y;
}

// Reads a circular buffer at a fractional position, with linear interpolation towards the next
// slot. For example, with size 100, q = -2.5 is wrapped to 97.5 and returns b[97] + 0.5 (b[98] -
// b[97]).
inline float readLine (const std::vector<float>& b, double q)
{
    const double n = (double) b.size();
    while (q < 0.0)
        q += n;
    const double f = std::floor (q);
    // fmod wraps positions at or past the end, and the modulo on the next index wraps the
    // interpolation partner from the last slot back to slot 0.
    const std::size_t i = (std::size_t) std::fmod (f, n);
    const double frac = q - f;
    return (float) ((double) b[i] + frac * ((double) b[(i + 1) % b.size()] - (double) b[i]));
}

// s0, s1 and s2 are low-pass states used per path, o1 and o2 are shaper's two oversampled stages,
// prev is shaper's last input, dcX and dcY belong to dcBlock, and hold is the lo-fi held sample;
// tape and room are sized by the constructor.
struct Channel
{
    float s0 = 0, s1 = 0, s2 = 0, o1 = 0, o2 = 0, prev = 0, dcX = 0, dcY = 0, hold = 0;
    std::vector<float> tape, room;
    // The 2048 slots match the cap that load puts on the impulse, so every tap has a history
    // sample to multiply.
    std::vector<float> hist = std::vector<float> (2048, 0.0f);
};

class Reference
{
public:
    // Sizes the delay lines to 0.12 s and 0.1 s plus four spare slots, and builds a default
    // 256-tap impulse from two decaying sines before any call to load.
    Reference (int catalogId, double rate) : id (catalogId), sr (rate), d (vendrelsuite::describe (catalogId))
    {
        for (auto& c : ch)
        {
            c.tape.assign ((std::size_t) (0.12 * sr) + 4, 0.0f);
            c.room.assign ((std::size_t) (0.1 * sr) + 4, 0.0f);
        }
        // Only the tape IDs report latency, 4 ms of it, which is 192 samples at 48 kHz; tape reads
        // dry and wet that far back so the two stay aligned.
        latency = (id == 21 || id == 23) ? (int) (0.004 * sr) : 0;
        for (int i = 0; i < 256; ++i)
        {
            const float t = (float) ((double) i / sr);
            const float twoPiF = (float) twoPi;
            const float v = ((float) std::sin ((double) (twoPiF * 2400.0f * t))
                             + 0.35f * (float) std::sin ((double) (twoPiF * 420.0f * t)))
                            * (float) std::exp ((double) (-1800.0f * t));
            ir.push_back (v);
        }
        double S = 0.0;
        for (float v : ir)
            S += std::fabs ((double) v);
        // Each tap is divided by 0.45 times the sum of absolute taps, so the absolute taps then
        // sum to 1 / 0.45, about 2.22.
        for (float& v : ir)
            v = v / (float) (0.45 * S);
    }

    void load (const std::vector<float>& r)
    {
        // Keeps at most 2048 taps, which is the length of the history; an empty response becomes a
        // single unit tap that passes the signal through.
        ir.assign (r.begin(), r.begin() + (long) std::min<std::size_t> (r.size(), 2048));
        if (ir.empty())
            ir = { 1.0f };
        // Clearing the histories and resetting pos keeps old input from being convolved with the
        // new taps.
        for (auto& c : ch)
            std::fill (c.hist.begin(), c.hist.end(), 0.0f);
        pos = 0;
    }

    // One stereo sample; p is the raw snapshot (clamped here like the engine's guard).
    void run (float& left, float& right, const float* raw)
    {
        // Slots beyond parameterCount stay 0, and p[n - 2] and p[n - 1] are the last two described
        // parameters.
        float p[32] {};
        const int n = d.parameterCount;
        for (int i = 0; i < n; ++i)
        {
            const auto& s = d.parameters[i];
            p[i] = std::isfinite (raw[i]) ? std::clamp (raw[i], s.minimum, s.maximum) : s.defaultValue;
        }
        // Non-finite input samples become 0 before anything, including the dry path, can see them.
        float x[2] = { std::isfinite (left) ? left : 0.0f, std::isfinite (right) ? right : 0.0f };
        clock += 1.0 / sr;
        // Over 1000 s the tape sines at 0.8 Hz and 7.3 Hz make 800 and 7300 whole cycles, so the
        // wrap keeps clock small without a jump in phase.
        if (clock > 1000.0)
            clock -= 1000.0;

        // dry is copied before the ±1e30 clamp below; tape replaces it with its own delayed read.
        float dry[2] = { x[0], x[1] };
        for (float& v : x)
            v = std::clamp (v, -1e30f, 1e30f);
        float wet[2] = { 0, 0 };
        if (id == 21 || id == 23)
            tape (x, p, dry, wet);
        else if (id == 30)
            lofi (x, p, wet);
        else if (id == 49)
            vocal (x, p, wet);
        else if (id == 53)
            cabinet (x, p, wet);
        else
            for (int c = 0; c < 2; ++c)
                wet[c] = saturate (c, x[c], p);

        const float G = dB (p[n - 2]);
        const float m = p[n - 1];
        // With G = 1 and m = 0.5, left = dry + 0.5 (wet - dry), which is the average of the two; m
        // = 0 gives pure dry whatever G is.
        left = dry[0] + m * (wet[0] * G - dry[0]);
        right = dry[1] + m * (wet[1] * G - dry[1]);
    }

    int latency = 0;
    std::vector<float> ir;

private:
    // Most cases divide by sqrt(g), so raising the drive g raises the output less than the input;
    // the biased cases subtract the curve's value at zero so that u = 0 still maps to 0.
    float curve (float u, const float* p) const
    {
        // ID 26 reads its curve drive from p[2], because saturate already multiplies its input by
        // dB(p[0]).
        const float g = dB (p[id == 26 ? 2 : 0]);
        switch (id)
        {
            case 21: return (th (g * u + 0.2f * p[2]) - th (0.2f * p[2])) / sq (g);
            case 22: return th (g * u * p[3]) / (p[3] * sq (g));
            case 23: return th (g * u * (1.0f + p[1])) / sq (g);
            case 24: return (th (g * u + p[1]) - th (p[1])) / sq (g);
            case 25: case 54: return th (g * u) / sq (g);
            case 26: return (float) std::atan ((double) (g * u)) / sq (g);
            case 27:
            {
                const float v = g * u;
                // Positive inputs saturate towards 1 and negative ones towards -p[1]; with p[1] =
                // 0.5 the negative limit is -0.5.
                const float y = v >= 0.0f ? 1.0f - ex (-v) : -p[1] * (1.0f - ex (v / p[1]));
                return y / sq (g);
            }
            case 28: return (th (3.0f * th (g * u + p[1])) - th (3.0f * th (p[1]))) * 0.55f;
            case 29:
            {
                float c = p[0] * (u + p[2]);
                if (c < 0.0f)
                    c = c * p[1];
                // asin(sin(c pi/2)) * 2/pi folds c into [-1, 1] as a triangle wave; c = 1.5 folds
                // to 0.5. Negative c is first scaled by p[1].
                return (float) (std::asin (std::sin ((double) c * M_PI / 2.0)) * 2.0 / M_PI);
            }
            case 52: return th (1.5f * (th (2.0f * th (0.4f * g * u) + 0.08f) - 0.07982977f)) * 0.55f;
        }
        return u;
    }

    // Interpolates four points from prev to s, which are 0.25, 0.5, 0.75 and 1 of the step. Each
    // point's curve output goes through two one-pole stages whose cutoff is 0.42 sr on a 4 sr
    // clock. Only the state after the fourth point is returned.
    float shaper (Channel& c, float s, const float* p)
    {
        for (int k = 1; k <= 4; ++k)
        {
            const float u = c.prev + (s - c.prev) * (float) k * 0.25f;
            lowPass (c.o1, curve (u, p), 0.42 * sr, 4.0 * sr);
            lowPass (c.o2, c.o1, 0.42 * sr, 4.0 * sr);
        }
        c.prev = s;
        return c.o2;
    }

    float dcBlock (Channel& c, float v)
    {
        // y = x - x1 + 0.995 y1 is a one-pole high-pass that removes any offset the asymmetric
        // curves leave.
        float y = v - c.dcX + 0.995f * c.dcY;
        if (std::fabs (y) < 1e-20f)
            y = 0.0f;
        c.dcX = v;
        c.dcY = y;
        return y;
    }

    double noise()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // A 32-bit xorshift step is scaled into [-1, 1) by dividing by 2^31 and subtracting 1; the
        // state starts nonzero.
        return (double) state / 2147483648.0 - 1.0;
    }

    float saturate (int k, float x, const float* p)
    {
        Channel& c = ch[k];
        float v = 0.0f;
        switch (id)
        {
            case 22:
            {
                v = shaper (c, x, p);
                const float Z = lowPass (c.s0, v, 90.0, sr);
                const float M = lowPass (c.s2, v, 6500.0, sr);
                // The terms (dB(p[1]) - 1) and (dB(p[2]) - 1) are 0 at 0 dB, so a neutral setting
                // adds no low band below 90 Hz and no highs above 6.5 kHz.
                v = v + (dB (p[2]) - 1.0f) * (v - M) + (dB (p[1]) - 1.0f) * Z;
                break;
            }
            case 24:
            {
                v = shaper (c, x, p);
                const float M = lowPass (c.s2, v, 3000.0, sr);
                v = v + 0.75f * p[2] * (v - M);
                break;
            }
            case 25:
            {
                const float M = lowPass (c.s0, x, 180.0, sr);
                v = lowPass (c.s2, shaper (c, x + (dB (p[1]) - 1.0f) * M, p), p[2], sr);
                break;
            }
            case 26:
            {
                const float xi = x * dB (p[0]);
                const float W = lowPass (c.s0, xi, 1500.0, sr);
                v = shaper (c, xi + (dB (p[1]) - 1.0f) * (xi - W), p);
                break;
            }
            case 27: case 28: v = lowPass (c.s2, shaper (c, x, p), p[2], sr); break;
            case 29: v = shaper (c, x, p); break;
            case 52: case 54:
            {
                const float U = lowPass (c.s0, x, id == 52 ? 180.0 : 120.0, sr);
                const float M = lowPass (c.s1, x, 2200.0, sr);
                // With all three gains at 0 dB, U + (M - U) + (x - M) adds back up to x, so the
                // three-band split alone leaves the signal unchanged.
                v = shaper (c, dB (p[1]) * U + dB (p[2]) * (M - U) + dB (p[3]) * (x - M), p);
                if (id == 52)
                    v = lowPass (c.s2, v, 5000.0 * p[4] + 4500.0, sr);
                break;
            }
            default: return x;
        }
        return dcBlock (c, v);
    }

    void tape (const float* x, const float* p, float* dry, float* wet)
    {
        const double D = id == 21 ? p[3] : (0.3 + p[1]) * p[3];
        // The delay swing in samples is sr times D milliseconds times at most 1.15; at 48 kHz with
        // D = 1 that is about ±55 samples around the latency.
        const double mod = 0.001 * sr * D * (std::sin (twoPi * 0.8 * clock) + 0.15 * std::sin (twoPi * 7.3 * clock));
        for (int k = 0; k < 2; ++k)
        {
            Channel& c = ch[k];
            // Writing before reading lets a read at exactly tapeW return the current sample.
            c.tape[tapeW] = x[k];
            dry[k] = readLine (c.tape, (double) tapeW - latency);
            float v = shaper (c, readLine (c.tape, (double) tapeW - (mod + latency)), p);
            if (id == 21)
            {
                const float L = lowPass (c.s2, v, 250.0 * p[1] + 7000.0, sr);
                v = L + (dB (p[4]) - 1.0f) * (v - L);
            }
            else
            {
                const float L = lowPass (c.s2, v, (1.0 - 0.4 * p[1]) * p[4], sr);
                v = L + (float) (noise() * p[2] * 0.003);
            }
            wet[k] = dcBlock (c, v);
        }
        // tapeW is shared by both channels because both tape lines have the same size.
        tapeW = (tapeW + 1) % ch[0].tape.size();
    }

    void lofi (const float* x, const float* p, float* wet)
    {
        // phase counts in periods of the hold rate p[1], capped at sr. At each wrap, p[2] jitters
        // where the next period starts. The held value is quantised to steps of 1 / 2^(round(p[0])
        // - 1); for example, p[0] = 4 gives Q = 8, so 0.3 holds round(2.4) / 8 = 0.25.
        phase += std::min (sr, (double) p[1]) / sr;
        if (phase >= 1.0)
        {
            const double r = noise();
            phase = (phase - 1.0) + r * p[2] * 0.05;
            const float Q = (float) std::pow (2.0, std::round (p[0]) - 1.0);
            for (int k = 0; k < 2; ++k)
                ch[k].hold = std::round (x[k] * Q) / Q;
        }
        for (int k = 0; k < 2; ++k)
            wet[k] = lowPass (ch[k].s2, ch[k].hold, p[3], sr);
    }

    void vocal (const float* x, const float* p, float* wet)
    {
        const float m = std::max (std::fabs (x[0]), std::fabs (x[1]));
        // One envelope follows the louder channel, with a 6 ms time constant rising and 180 ms
        // falling, so both channels get the same gain.
        const double coeff = std::exp (-1.0 / ((m > env ? 0.006 : 0.18) * sr));
        env = (float) ((double) env + (1.0 - coeff) * ((double) m - (double) env));
        if (std::fabs (env) < 1e-20f)
            env = 0.0f;
        const float level = 20.0f * (float) std::log10 ((double) std::max (1e-9f, env));
        const float over = level + 24.0f * p[0];
        // For example, with p[0] = 1 and env 0.5, level is about -6.02 dB and over is 17.98, so
        // the gain is 3 - 10.79 = -7.79 dB.
        const float gain = dB (3.0f * p[0] - (over > 0.0f ? 0.6f * over * p[0] : 0.0f));
        for (int k = 0; k < 2; ++k)
        {
            const float B = lowPass (ch[k].s0, x[k], p[3], sr);
            const float H = lowPass (ch[k].s1, x[k], 3500.0, sr);
            wet[k] = (x[k] + (dB (p[2]) - 1.0f) * B + (dB (p[1]) - 1.0f) * (x[k] - H)) * gain;
        }
    }

    void cabinet (const float* x, const float* p, float* wet)
    {
        for (int k = 0; k < 2; ++k)
        {
            Channel& c = ch[k];
            // hist is a circular window and pos is its newest sample; tap j multiplies the input
            // from j samples earlier.
            c.hist[pos] = x[k];
            double sum = 0.0;
            for (std::size_t j = 0; j < ir.size(); ++j)
                sum += (double) c.hist[(pos + 2048 - j) % 2048] * (double) ir[j];
            const float conv = (float) sum;
            const float K = lowPass (c.s0, conv, p[0], sr);
            // Subtracting the p[0] low-pass high-passes the convolved signal, and the p[1]
            // low-pass then caps the top.
            const float y = lowPass (c.s2, conv - K, p[1], sr);
            c.room[roomW] = y;
            const float a = readLine (c.room, (double) roomW - (double) (float) ((k == 0 ? 0.023 : 0.031) * sr));
            const float b = readLine (c.room, (double) roomW - (double) (float) (0.047 * sr));
            // Left reads the room line at 23 ms and right at 31 ms, both also read at 47 ms, and
            // p[2] scales these echoes onto y.
            wet[k] = y + p[2] * (0.4f * a + 0.2f * b);
        }
        pos = (pos + 1) % 2048;
        roomW = (roomW + 1) % ch[0].room.size();
    }

    int id;
    double sr;
    vendrelsuite::ProductDescriptor d;
    Channel ch[2];
    double clock = 0.0, phase = 0.0;
    // The noise state is shared by both tape channels, so left draws its value before right in
    // every sample.
    std::uint32_t state = 73919u;
    float env = 0.0f;
    std::size_t tapeW = 0, roomW = 0, pos = 0;
};

} // namespace colourref
