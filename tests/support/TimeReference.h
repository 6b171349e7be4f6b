/*
 * Models the time-family processors one stereo frame at a time: a Model is built for one catalog
 * id and sample rate, and each call to process clamps the parameter array, routes the frame by id
 * to a reverb, echo, tap or modulation routine, then crossfades dry and wet by the last parameter.
 * Lines, one-pole states, phases and the noise seed persist between calls, so frames must arrive
 * in order from construction, and the order of reads and writes inside a routine decides which
 * samples a tap sees. The helpers after the model build parameter arrays from catalog defaults and
 * a repeatable stereo programme to drive it.
 */
#pragma once
// A slow, independent model of the time family, written straight from the formulas: every line
// keeps the whole history of what was written to it (a ring position is only emulated to find
// the interpolation fraction), every coefficient and decay gain is recomputed on every call
// with exp and pow, and each product is one plain function. The engine must match it sample for
// sample. Precision is the engine's: samples and gains float, rates, phases, delay positions
// and coefficients double; one-pole states move by a double step and round once.

#include "catalog/Catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace timeref
{

constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Returns zero for magnitudes below 1e-25 and for NaN or infinity, so no feedback line or filter
// state ever carries a tiny or non-finite value into later calls.
inline float flush (float x) { return std::fabs (x) < 1.0e-25f || ! std::isfinite (x) ? 0.0f : x; }
// Works in double and rounds once to float.
inline float tanhF (float x) { return (float) std::tanh ((double) x); }
// Wraps into [0, 1) for negative inputs too, e.g. frac (-0.25) is 0.75, so phases stepped
// backwards stay in range.
inline double frac (double x) { return x - std::floor (x); }

// Every sample ever written, newest last. The ring the engine keeps would hold the last
// `length` of them, with zeros before the first write.
struct Line
{
    // Grows by one sample per write and is never trimmed, so memory grows linearly with the number
    // of frames processed.
    std::vector<float> history;
    // Emulated ring size in samples; the Model constructor never sets less than 8.
    long length = 8;

    float at (long callsAgo) const // the sample written that many calls ago (1 = last call)
    {
        // With three samples written, at (1) is the newest, at (3) the first and at (4) the zero
        // of an unwritten slot.
        const long n = (long) history.size();
        return callsAgo <= n ? history[(size_t) (n - callsAgo)] : 0.0f;
    }

    // A delay of d samples is turned into a ring slot and linearly interpolated between that slot
    // and the next newer one. Example: length 8 after 10 writes gives position 2; d = 1.5 gives q
    // = 0.5, slot 0 is the sample two calls ago and slot 1 the newest, so the result lies halfway
    // between them. Reading before writing in the same call makes d = 1 return the previous call's
    // sample.
    float read (double d) const
    {
        d = std::clamp (d, 1.0, (double) length - 2.0);
        const long position = (long) history.size() % length;
        double q = (double) position - d;
        if (q < 0)
            q += (double) length;
        const long i = (long) q;
        const long j = (i + 1) % length;
        // Slot s of the ring holds the sample written (position - s) mod length calls ago, a full
        // length ago when that is 0.
        auto slot = [&] (long s) { const long back = ((position - s) % length + length) % length; return at (back == 0 ? length : back); };
        const double a = slot (i);
        return (float) (a + (q - (double) i) * ((double) slot (j) - a));
    }

    // Appending advances the emulated ring position by one, which changes the slot mapping of
    // every later read.
    void write (float x) { history.push_back (x); }
};

// One instance per id and rate; the fields below are shared by the routines, and each routine uses
// only the ones its ids need.
struct Model
{
    int id;
    vendrelsuite::ProductDescriptor d;
    double sr = 48000.0;
    // Lengths are set by index group in the constructor: 0 and 1 for echoes and predelay, 2 and 3
    // for pitch-shift windows, 4 to 11 for tanks, 12 to 23 for allpasses.
    Line line[24];
    // One-pole states, each index being a separate filter driven through lp.
    float damp[8] {};
    // Phaser stage states per channel (up to 12 stages) and the per-channel feedback sample, used
    // by id 43.
    float ph[2][12] {}, phFb[2] {};
    float hold[2] {};
    // bucket is the sample-and-hold clock of id 37; drum and speed belong to id 44; shift holds
    // pitch-shifter window phases (ids 40, 47) or oscillator phases (the default modulation case).
    double bucket = 0, lfo = 0, drum = 0, speed = 0, shift[2] {};
    std::uint32_t noiseState = 1;
    // Full input history per channel for the 129-tap filter of the default modulation case.
    std::vector<float> hist[2];
    int latency = 0;
    // This call's clamped parameters; unused slots keep the last values written.
    float P[32] {};

    explicit Model (int catalogId, double rate) : id (catalogId), d (vendrelsuite::describeTime (catalogId))
    {
        // Non-finite rates fall back to 48000, then the rate is clamped to [8000, 384000].
        sr = std::clamp (std::isfinite (rate) ? rate : 48000.0, 8000.0, 384000.0);
        for (int i = 0; i < 24; ++i)
        {
            const double s = i < 2 ? 2.2 : i < 4 ? 0.3 : i < 12 ? 0.4 : 0.06;
            const long extra = i < 2 ? 256 : i < 4 ? 16 : i < 12 ? 256 : 16;
            line[i].length = std::max (8L, (long) (s * sr) + extra);
        }
        // Id 42 reports ceil (0.012 × rate), 576 samples at 48 kHz; id 48 reports the 64-sample
        // centre of its filter.
        latency = id == 42 ? (int) std::ceil (0.012 * sr) : id == 48 ? 64 : 0;
    }

    // Milliseconds to samples: 10 ms at 48 kHz is 480.
    double ms (double t) const { return t * 0.001 * sr; }
    // One-pole coefficient for a cutoff f capped at 0.45 of the rate; 1000 Hz at 48 kHz gives 1 -
    // exp (-0.1309), about 0.1227.
    double step (double f) const { return 1.0 - std::exp (-twoPi * std::min (0.45 * sr, f) / sr); }
    // The state reference is the filter, so passing the same damp slot from two places would merge
    // two filters into one.
    float lp (float& y, float x, double k) { y = flush ((float) ((double) y + k * ((double) x - (double) y))); return y; }
    // Feedback gain that makes a D-sample loop fall 60 dB in T seconds, capped at 0.9995; D = 4800
    // and T = 2 s at 48 kHz give 10^-0.15, about 0.708.
    float gain (double D, float T) const { return (float) std::min (0.9995, std::pow (10.0, -3.0 * D / ((double) T * sr))); }
    float allpass (int l, double D, float c, float x)
    {
        // Read happens before write, so the delay counts from the previous call's write.
        const float w = line[l].read (D);
        const float y = w - c * x;
        line[l].write (flush (x + c * y));
        return y;
    }
    // Advances a cycle phase by hz / rate and wraps it, e.g. 0.37 Hz at 48 kHz adds about 7.7e-6
    // per call.
    void tick (double& phase, double hz) { phase = frac (phase + hz / sr); }
    float noise()
    {
        // Linear congruential step; its sequence depends only on the seed of 1 and on how many
        // draws came before.
        noiseState = noiseState * 1664525u + 1013904223u;
        // The top 24 bits scaled by 2^-23 span [0, 2), shifted to [-1, 1).
        return (float) (noiseState >> 8) * (1.0f / 8388608.0f) - 1.0f;
    }
    static std::pair<float, float> widen (float L, float R, float w)
    {
        // Width 1 returns the inputs unchanged, 0 gives mono mid and 2 doubles the side.
        const float mid = (L + R) * 0.5f, side = w * (L - R) * 0.5f;
        return { mid + side, mid - side };
    }

    std::pair<float, float> process (float inL, float inR, const float* raw)
    {
        const int n = d.parameterCount;
        for (int j = 0; j < n; ++j)
        {
            const auto& s = d.parameters[j];
            // A null array takes every default; a NaN or infinite value also falls back to its
            // default, and finite ones are clamped to the catalog range.
            const float v = raw ? raw[j] : s.defaultValue;
            P[j] = std::isfinite (v) ? std::clamp (v, s.minimum, s.maximum) : s.defaultValue;
        }
        inL = std::isfinite (inL) ? inL : 0.0f;
        inR = std::isfinite (inR) ? inR : 0.0f;
        // Dry copies are passed by reference to modulation, where ids 42 and the default case
        // replace them with delayed input so dry and wet line up in the mix.
        float dryL = inL, dryR = inR;
        std::pair<float, float> w;
        if (id <= 35 || id == 40) w = reverb (inL, inR);
        else if (id <= 38) w = echo (inL, inR);
        else if (id == 39) w = taps (inL, inR);
        else w = modulation (inL, inR, dryL, dryR);
        // The mix is always the last parameter: 0 returns dry, 1 returns wet, and 0.25 with dry 1
        // and wet 0 gives 0.75.
        const float mix = P[n - 1];
        return { dryL + mix * (w.first - dryL), dryR + mix * (w.second - dryR) };
    }

    std::pair<float, float> echo (float inL, float inR)
    {
        // The LFO advances on every call whatever the id, so its phase depends only on the number
        // of frames processed.
        tick (lfo, 0.37);
        double tL = P[0], tR = P[0];
        if (id == 36)
        {
            // Id 36 swings each delay by up to 2 × P2 × P4 ms, the right side 0.11 cycle later.
            tL = (double) P[0] + 2.0 * (double) P[2] * (double) P[4] * std::sin (twoPi * lfo);
            tR = (double) P[0] + 2.0 * (double) P[2] * (double) P[4] * std::sin (twoPi * (lfo + 0.11));
        }
        if (id == 38)
            tL = P[0], tR = P[1];
        const float eL = line[0].read (ms (tL)), eR = line[1].read (ms (tR));
        // The feedback is saturated with drive 1 + 3 × P2 and divided back by it, keeping small
        // signals at unity gain; the output is the undamped echo.
        if (id == 36)
        {
            const double k = step (P[3]);
            const float yL = lp (damp[0], eL, k), yR = lp (damp[1], eR, k);
            const float s = 1.0f + 3.0f * P[2];
            line[0].write (flush (tanhF ((yL * P[1] + inL) * s) / s));
            line[1].write (flush (tanhF ((yR * P[1] + inR) * s) / s));
            return widen (eL, eR, P[5]);
        }
        if (id == 37)
        {
            // Clock rate C is 1024000 / P0 limited to [1000 Hz, rate]; with P0 = 512 it is 2000
            // Hz, so at 48 kHz the hold updates once every 24 calls.
            const double C = std::min (sr, std::max (1000.0, 1024000.0 / (double) P[0]));
            bucket += C / sr;
            if (bucket >= 1.0)
            {
                bucket -= 1.0;
                hold[0] = eL;
                hold[1] = eR;
            }
            // Cutoff is the lower of (0.45 - 0.3 × P2) × C and P3.
            const double fc = (0.45 - 0.3 * (double) P[2]) * C < (double) P[3] ? (0.45 - 0.3 * (double) P[2]) * C : (double) P[3];
            const double k = step (fc);
            const float yL = lp (damp[0], P[2] * hold[0] + (1.0f - P[2]) * eL, k);
            const float yR = lp (damp[1], P[2] * hold[1] + (1.0f - P[2]) * eR, k);
            // Two draws per call, left before right; swapping them changes every later sample.
            const float nL = noise() * P[4];
            const float nR = noise() * P[4];
            line[0].write (flush (tanhF (nL + yL * P[1] + inL)));
            line[1].write (flush (tanhF (nR + yR * P[1] + inR)));
            return widen (yL, yR, P[5]);
        }
        // Remaining echo ids: P3 cross-feeds each side's echo into the other's damped feedback
        // before the write.
        const double k = step (P[4]);
        const float c = P[3];
        const float yL = lp (damp[0], (1.0f - c) * eL + c * eR, k);
        line[0].write (flush (yL * P[2] + inL));
        const float yR = lp (damp[1], (1.0f - c) * eR + c * eL, k);
        line[1].write (flush (yR * P[2] + inR));
        return widen (eL, eR, P[5]);
    }

    std::pair<float, float> taps (float inL, float inR)
    {
        tick (lfo, 0.37);
        // Tap levels are divided by one plus the sum of their magnitudes; four taps at level 1
        // each get 0.2.
        const float n = 1.0f + std::fabs (P[1]) + std::fabs (P[4]) + std::fabs (P[7]) + std::fabs (P[10]);
        float L = 0, R = 0;
        for (int k = 0; k < 4; ++k)
        {
            const float v = line[0].read (ms (P[3 * k])) * (P[3 * k + 1] / n);
            // Equal-power pan: pan 0 gives sqrt (0.5), about 0.707, on both sides; pan 1 sends
            // everything right.
            L += (float) std::sqrt ((double) ((1.0f - P[3 * k + 2]) / 2.0f)) * v;
            R += (float) std::sqrt ((double) ((1.0f + P[3 * k + 2]) / 2.0f)) * v;
        }
        const float y = lp (damp[0], (L + R) / 2.0f, step (P[13]));
        // Feedback is the damped mono sum of the taps plus the mono input, so taps repeat in both
        // channels.
        line[0].write (flush (y * P[12] + (inL + inR) / 2.0f));
        return { L, R };
    }

    std::pair<float, float> reverb (float inL, float inR)
    {
        float T, s = 1, pd = 0, damping, c = 0.65f, mod = 0, width;
        // Maps each id's parameter positions onto decay, size, predelay, damping, diffusion,
        // modulation and width; the default case serves id 40.
        switch (id)
        {
            case 31: T = P[1]; s = P[0]; pd = P[2]; damping = P[3]; c = P[4]; width = P[5]; break;
            case 32: T = P[0]; pd = P[2]; damping = P[3]; c = P[1]; mod = P[4]; width = P[5]; break;
            case 33: T = P[1]; damping = P[2]; width = P[5]; break;
            case 34: T = P[3]; s = P[0]; pd = P[4]; damping = P[2]; width = P[5]; break;
            case 35: T = P[1]; s = P[0]; pd = P[5]; damping = P[4]; mod = P[2]; width = P[3]; break;
            default: T = P[1]; s = P[4]; damping = P[3]; width = P[5]; break;
        }
        float xL = inL, xR = inR;
        if (! (pd < 0.001f))
        {
            xL = line[0].read (ms (pd));
            xR = line[1].read (ms (pd));
        }
        line[0].write (inL);
        line[1].write (inR);
        const double k = step (damping);
        tick (lfo, 0.19);
        float L = 0, R = 0;

        // Feedback delay network: each tank line is damped, then written back with gain (D, T)
        // times its output minus twice the mean of all lines, plus 0.3 of the diffused input of
        // its parity side.
        if (id == 31 || id == 34 || id == 40)
        {
            const float dL = allpass (12, ms (3.7), c, xL), dR = allpass (13, ms (6.1), c, xR);
            const int N = id == 34 ? 4 : 8;
            double D[8];
            float dj[8], S = 0;
            for (int j = 0; j < N; ++j)
            {
                D[j] = id == 34 ? ms ((11 + 6.83 * j) * (double) s) : ms ((23 + 9.71 * j) * (double) s);
                dj[j] = lp (damp[j], line[4 + j].read (D[j]), k);
                S += dj[j];
            }
            float sh = 0;
            if (id == 40)
            {
                const float M = S / 8.0f;
                // P0 semitones set the ratio; 12 gives 2, stepping the window phase by -1 / 2880
                // per call at 48 kHz over a 60 ms window offset 2 ms.
                const double ratio = std::pow (2.0, (double) P[0] / 12.0);
                shift[0] = frac (shift[0] + (1.0 - ratio) / (0.06 * sr));
                const double phi = shift[0];
                const float a = line[2].read (phi * 0.06 * sr + 0.002 * sr);
                const float b = line[2].read (frac (phi + 0.5) * 0.06 * sr + 0.002 * sr);
                // Raised-cosine weights the two taps half a window apart so each fades out as its
                // window wraps.
                const float w = (float) (0.5 - 0.5 * std::cos (twoPi * phi));
                sh = a * w + b * (1.0f - w);
                line[2].write (flush (M));
            }
            for (int j = 0; j < N; ++j)
            {
                const float feed = 0.3f * (j % 2 == 0 ? dL : dR);
                float v;
                if (id == 40)
                    v = gain (D[j], T) * ((dj[j] - 2.0f * S / 8.0f) * (1.0f - P[2]) - (j % 2 == 0 ? 1.0f : -1.0f) * P[2] * sh) + feed;
                else
                    v = gain (D[j], T) * (dj[j] - 2.0f * S / (float) N) + feed;
                line[4 + j].write (flush (v));
                (j % 2 == 0 ? L : R) += 0.4f * dj[j];
            }
            // Six early reflections alternate source lines with weights from 0.24 down to 0.115;
            // P1 crossfades them against the tank output.
            if (id == 34)
            {
                float EL = 0, ER = 0;
                for (int m = 0; m < 6; ++m)
                {
                    const float wgt = 0.24f - 0.025f * (float) m;
                    const int a = m % 2 == 0 ? 0 : 1;
                    EL += wgt * line[a].read (ms ((4.7 * m + 3.1) * (double) s + (double) pd));
                    ER += wgt * line[1 - a].read (ms ((4.7 * m + 4.8) * (double) s + (double) pd));
                }
                L = EL * (1.0f - P[1]) + L * P[1];
                R = ER * (1.0f - P[1]) + R * P[1];
            }
        }
        else if (id == 32)
        {
            const float dL = allpass (13, ms (9.3), c, allpass (12, ms (4.7), c, xL));
            const float dR = allpass (15, ms (11.4), c, allpass (14, ms (6.0), c, xR));
            const double mu = 0.6 * (double) mod;
            const float tL = lp (damp[0], line[4].read (0.079 * sr + ms (mu * std::sin (twoPi * lfo))), k);
            const float tR = lp (damp[1], line[5].read (0.093 * sr + ms (mu * std::sin (twoPi * (lfo + 0.25)))), k);
            line[4].write (flush (allpass (16, ms (23), c, gain (0.079 * sr + 0.029 * sr, T) * tR + 0.5f * dL)));
            L = tL + 0.3f * line[5].read (ms (39));
            line[5].write (flush (allpass (17, ms (29), c, gain (0.093 * sr + 0.029 * sr, T) * tL + 0.5f * dR)));
            R = tR + 0.3f * line[4].read (ms (46));
        }
        else if (id == 33)
        {
            // Three loops of (31 + 13g) × e ms with e = 1.35 - 0.7 × P0; P0 = 0.5 gives e = 1 and
            // a 31 ms first loop.
            const double e = 1.35 - 0.7 * (double) P[0];
            const float u_in = 0.3f * (inL + inR), r = P[4];
            float v[3];
            for (int g = 0; g < 3; ++g)
            {
                const double D = ms ((31 + 13 * g) * e);
                v[g] = line[4 + g].read (D);
                const float dd = lp (damp[g], v[g], k);
                float u = tanhF ((u_in + gain (D, T) * dd) * r) / r;
                for (int i = 0; i < 4; ++i)
                    u = allpass (12 + 4 * g + i, ms (0.35 + i * (0.17 + 0.13 * g)), P[3], u);
                line[4 + g].write (flush (u));
            }
            L = 0.5f * v[0] - 0.25f * v[1] + 0.5f * v[2];
            R = -0.25f * v[0] + 0.5f * v[1] + 0.5f * v[2];
        }
        else
        {
            // Id 35: eight modulated lines fed with 0.22 of their parity side's predelayed input,
            // summed per side and diffused by two allpasses each.
            for (int j = 0; j < 8; ++j)
            {
                const double B = (41 + 7.91 * j) * (double) s;
                const float v = line[4 + j].read (ms (B + 0.7 * (double) mod * std::sin (twoPi * (lfo + 0.137 * j))));
                const float dd = lp (damp[j], v, k);
                line[4 + j].write (flush (gain (ms (B), T) * dd + 0.22f * (j % 2 == 0 ? xL : xR)));
                (j % 2 == 0 ? L : R) += 0.35f * v;
            }
            L = allpass (13, ms (4.3), 0.55f, allpass (12, ms (12.7), 0.65f, L));
            R = allpass (15, ms (5.3), 0.55f, allpass (14, ms (14.7), 0.65f, R));
        }
        return widen (L, R, width);
    }

    std::pair<float, float> modulation (float inL, float inR, float& dryL, float& dryR)
    {
        // Each case fills out; id 41 returns directly, and ids 42 and 48 also overwrite the dry
        // pair.
        const float in[2] { inL, inR };
        float out[2] {};
        switch (id)
        {
            case 41:
            {
                tick (lfo, P[0]);
                // P2 rounded gives the voice count; voice k reads the input of channel k mod 2 at
                // P4 plus a swept P1 ms, and fewer than one voice gives silence.
                const int n = (int) std::lround ((double) P[2]);
                float A = 0, B = 0;
                for (int k = 0; k < n; ++k)
                {
                    const float s = (float) std::sin (twoPi * k / 6.0), w = std::min (1.0f, P[3]);
                    const float v = line[k % 2].read (ms ((double) P[1] * std::sin (twoPi * (lfo + k / 6.0)) + (double) P[4]));
                    A += (1.0f - s * w) * v / (float) n;
                    B += (1.0f + s * w) * v / (float) n;
                }
                const float mid = (A + B) / 2.0f, side = (A - B) / 2.0f * P[3];
                line[0].write (inL);
                line[1].write (inR);
                return n < 1 ? std::pair<float, float> { 0.0f, 0.0f } : std::pair<float, float> { mid + side, mid - side };
            }
            case 42:
            {
                tick (lfo, P[4]);
                float dry[2];
                for (int c = 0; c < 2; ++c)
                {
                    // Dry is delayed by the reported latency, matching the wet read offset, so the
                    // mix in process stays aligned.
                    dry[c] = line[c].read (latency);
                    // P3 below 0.5 adds 11 ms to the base delay P0.
                    const double m = (double) P[1] * std::sin (twoPi * (lfo + 0.03 * c)) + (double) P[0] + (P[3] < 0.5f ? 11.0 : 0.0);
                    const float w = line[4 + c].read (ms (m) + latency);
                    line[c].write (in[c]);
                    line[4 + c].write (flush (w * P[2] + in[c]));
                    out[c] = w * P[5];
                }
                dryL = dry[0];
                dryR = dry[1];
                break;
            }
            case 43:
            {
                tick (lfo, P[1]);
                const int n = (int) std::lround ((double) P[0]);
                for (int c = 0; c < 2; ++c)
                {
                    const double l = std::sin (twoPi * lfo + pi * c * (double) P[5] / 180.0);
                    // Centre P4 swept by ±3 × P2 octaves, right channel offset by P5 degrees,
                    // clamped to [20 Hz, 0.4 × rate].
                    const double f = std::min (std::max (20.0, (double) P[4] * std::pow (2.0, 3.0 * (double) P[2] * l)), 0.4 * sr);
                    // First-order allpass coefficient; f at a quarter of the rate gives t = 1 and
                    // a = 0.
                    const double t = std::tan (pi * f / sr), a = (1 - t) / (1 + t);
                    float x = in[c] + P[3] * phFb[c];
                    for (int k = 0; k < n; ++k)
                    {
                        const float y = (float) (ph[c][k] - a * x);
                        ph[c][k] = flush ((float) (x + a * y));
                        x = y;
                    }
                    phFb[c] = flush (x);
                    out[c] = x;
                }
                break;
            }
            case 44:
            {
                const double target = P[0] >= 0.5f ? 6.3 : 0.75;
                // Speed eases toward 6.3 or 0.75 Hz with a time constant of P1 seconds.
                speed = target + std::exp (-1.0 / ((double) P[1] * sr)) * (speed - target);
                tick (lfo, speed);
                tick (drum, 0.78 * speed);
                const float m = tanhF ((inL + inR) * 0.5f * P[5]) / P[5];
                const float low = lp (damp[0], m, step (P[4])), high = m - low;
                const double th = twoPi * lfo, td = twoPi * drum, k = P[3];
                const float hA = line[0].read (ms (1.2 * k * std::sin (th) + 3)), dA = line[1].read (ms (0.4 * k * std::sin (td) + 4));
                const float hB = line[0].read (ms (1.2 * k * std::sin (th + pi) + 3)), dB = line[1].read (ms (0.4 * k * std::sin (td + pi) + 4));
                line[0].write (high);
                line[1].write (low);
                // P2 balances the two paths: 0.5 gives both a weight of 1.
                const float bh = 2.0f * P[2], bd = 2.0f * (1.0f - P[2]);
                out[0] = (float) (1 + 0.5 * k * std::sin (th)) * hA * bh + (float) (1 + 0.25 * k * std::sin (td)) * dA * bd;
                out[1] = (float) (1 + 0.5 * k * std::sin (th + pi)) * hB * bh + (float) (1 + 0.25 * k * std::sin (td + pi)) * dB * bd;
                break;
            }
            case 45:
            {
                tick (lfo, P[0]);
                const double th = twoPi * lfo, o = P[4] >= 0.5f ? pi : (double) P[3] * pi / 180.0, k = P[1];
                // Sine plus k/3 of the third and k/5 of the fifth harmonic, divided by 1 + 8k/15
                // so k = 1 peaks near 1.
                auto w = [k] (double x) { return (float) ((std::sin (x) + k * std::sin (3 * x) / 3 + k * std::sin (5 * x) / 5) / (1 + 0.5333333333333333 * k)); };
                // Gain moves between 1 and 1 - P2; the right side is offset by half a cycle when
                // P4 is at least 0.5, otherwise by P3 degrees.
                out[0] = inL * (1.0f - P[2] * (w (th) + 1.0f) / 2.0f);
                out[1] = inR * (1.0f - P[2] * (w (th + o) + 1.0f) / 2.0f);
                break;
            }
            case 46:
            {
                // Literal mid-side form in double; the engine's rearranged float form is compared
                // within a tolerance (see the Quellin tests).
                const double side = ((double) inL - inR) / 2, mid = ((double) inL + inR) / 2;
                // Low-passed side scaled by P1 is subtracted, P0 scales the result and P4 is
                // output gain in dB; positive P3 attenuates left, e.g. 0.25 gives left × 0.75.
                const float sl = lp (damp[0], (inL - inR) / 2.0f, step (P[2]));
                const double s2 = (side - (double) P[1] * sl) * P[0], g = std::pow (10.0, 0.05 * (double) P[4]);
                double L = (mid + s2) * g, R = (mid - s2) * g;
                if (P[3] > 0) L *= 1.0 - P[3];
                if (P[3] < 0) R *= 1.0 + P[3];
                out[0] = (float) L;
                out[1] = (float) R;
                break;
            }
            case 47:
            {
                const double W = ms (P[3]), B = ms (P[1]);
                float y[2];
                for (int v = 0; v < 2; ++v)
                {
                    // Left shifts down and right up by P0 cents, e.g. 10 cents gives a left ratio
                    // of about 0.99424, within P3 ms windows after P1 ms.
                    const double ratio = std::pow (2.0, (v == 0 ? -(double) P[0] : (double) P[0]) / 1200.0);
                    shift[v] = frac (shift[v] + (1 - ratio) / W);
                    const float t1 = line[2 + v].read (shift[v] * W + B), t2 = line[2 + v].read (frac (shift[v] + 0.5) * W + B);
                    const float w = (float) (0.5 - 0.5 * std::cos (twoPi * shift[v]));
                    y[v] = t1 * w + t2 * (1.0f - w);
                    line[2 + v].write (in[v]);
                }
                const float mid = (y[0] + y[1]) / 2.0f, side = (y[0] - y[1]) / 2.0f * P[2];
                out[0] = mid + side;
                out[1] = mid - side;
                // Positive P4 lowers left, negative lowers right.
                if (P[4] > 0) out[0] *= 1.0f - P[4];
                if (P[4] < 0) out[1] *= 1.0f + P[4];
                break;
            }
            default:
            {
                const float g = (float) std::pow (10.0, (double) (0.05f * P[4]));
                float D[2];
                for (int c = 0; c < 2; ++c)
                {
                    hist[c].push_back (in[c]);
                    const long n = (long) hist[c].size();
                    auto back = [&] (long j) { return n - 1 - j >= 0 ? hist[c][(size_t) (n - 1 - j)] : 0.0f; };
                    // Odd m only; the taps summed in four interleaved partial sums, tap j into sum
                    // ((j - 1) / 2) mod 4, then (s0 + s1) + (s2 + s3).
                    double part[4] {};
                    for (int j = 0; j <= 128; ++j)
                    {
                        // m runs from -64 to 64, so j = 64 is the centre tap and back (64) is the
                        // input 64 samples ago.
                        const int m = j - 64;
                        if (m % 2 != 0)
                            part[((j - 1) / 2) % 4] += (2.0 / (pi * m)) * (0.42 - 0.5 * std::cos (twoPi * j / 128.0) + 0.08 * std::cos (2.0 * twoPi * j / 128.0)) * (double) back (j);
                    }
                    const double H = (part[0] + part[1]) + (part[2] + part[3]);
                    D[c] = back (64);
                    tick (shift[c], (double) P[0] + (double) P[1] + (c == 1 ? (double) P[3] : 0.0));
                    const float I = (float) ((double) D[c] * std::cos (twoPi * shift[c]));
                    const float Q = (float) (H * std::sin (twoPi * shift[c]));
                    // P2 = 0 gives I - Q alone; P2 = 1 keeps only I; P4 is output gain in dB.
                    out[c] = ((I - Q) * (1.0f - P[2]) + I * P[2]) * g;
                }
                dryL = D[0];
                dryR = D[1];
            }
        }
        return { out[0], out[1] };
    }
};

} // namespace timeref

namespace timeref
{

// The time IDs that have a real row (and so a model).
inline std::vector<int> modelledIds()
{
    // Ids 31 to 48 are checked; only those with a catalog row are returned.
    std::vector<int> ids;
    for (int id = 31; id <= 48; ++id)
        if (vendrelsuite::timeHasRow (id))
            ids.push_back (id);
    return ids;
}

inline std::vector<float> defaultsOf (int id)
{
    const auto d = vendrelsuite::describeTime (id);
    // Sized 32 to match P, with slots past the parameter count left at zero.
    std::vector<float> p (32, 0.0f);
    for (int j = 0; j < d.parameterCount; ++j)
        p[(size_t) j] = d.parameters[j].defaultValue;
    return p;
}

inline int positionOf (int id, const char* parameterId)
{
    const auto d = vendrelsuite::describeTime (id);
    // Linear search by parameter id string; -1 when the product lacks it.
    for (int j = 0; j < d.parameterCount; ++j)
        if (std::string (d.parameters[j].id) == parameterId)
            return j;
    return -1;
}

// The defaults with some parameters set by id; ids the product does not have are skipped, so
// one list of settings can serve several products.
using Settings = std::vector<std::pair<const char*, float>>;

inline std::vector<float> parametersWith (int id, const Settings& settings)
{
    auto p = defaultsOf (id);
    // Settings apply in order, so a later entry for the same id wins.
    for (auto [name, value] : settings)
    {
        const int j = positionOf (id, name);
        if (j >= 0)
            p[(size_t) j] = value;
    }
    return p;
}

// Decaying noise bursts, a bass and a tone, about -3 dBFS at the peaks.
struct Programme
{
    std::vector<float> left, right;
    Programme (int frames, double rate) : left ((size_t) frames), right ((size_t) frames)
    {
        // Has its own seed, separate from any Model's noise, so every Programme of the same length
        // and rate is identical.
        std::uint32_t seed = 777u;
        for (int i = 0; i < frames; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            const float noise = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f;
            const double t = i / rate;
            const float hit = (float) std::exp (-std::fmod (t, 0.125) * 40.0) * noise;
            left[(size_t) i] = 0.5f * hit + 0.2f * (float) std::sin (twoPi * 110.0 * t);
            // Right uses a smaller burst and an inverted 660 Hz tone, so the channels differ for
            // width and cross-feed checks.
            right[(size_t) i] = 0.4f * hit - 0.2f * (float) std::sin (twoPi * 660.0 * t);
        }
    }
};

} // namespace timeref
