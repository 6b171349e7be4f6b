#pragma once
// A slow second implementation of the pitch products 50 Yarrel and 51 Wyncote, written straight
// from the formulas: a plain ring of 1024 floats read with modular indices, every lag's sums
// formed afresh, every smoothing coefficient recomputed with exp on every use, the delay line
// read by the textbook rule. The correlation sums are the engine's documented order (eight
// double lanes by the term's position in the window, oldest first, lanes met pairwise), since
// the text leaves the order open and the two must agree sample for sample.

#include "catalog/Catalog.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace colourpitchref
{

inline float readLine (const std::vector<float>& b, double q)
{
    const double n = (double) b.size();
    while (q < 0.0)
        q += n;
    const double f = std::floor (q);
    const std::size_t i = (std::size_t) std::fmod (f, n);
    return (float) ((double) b[i] + (q - f) * ((double) b[(i + 1) % b.size()] - (double) b[i]));
}

// Nearest scale member to v by brute force over every note within an octave and a half.
inline double quantise (double v, float key, float scale)
{
    const long s = std::lround (scale);
    if (s == 0)
        return std::round (v);
    const int major[] = { 0, 2, 4, 5, 7, 9, 11 }, minor[] = { 0, 2, 3, 5, 7, 8, 10 };
    const long k = std::lround (key);
    double best = 0.0;
    bool found = false;
    for (long j = (long) std::round (v) - k - 7; j <= (long) std::round (v) - k + 7; ++j)
    {
        const long pc = ((j % 12) + 12) % 12;
        const int* set = s == 1 ? major : minor;
        if (std::find (set, set + 7, (int) pc) == set + 7)
            continue;
        if (! found || std::fabs ((double) (k + j) - v) < std::fabs (best - v))
            best = (double) (k + j);
        found = true;
    }
    return best;
}

struct Tracker
{
    float ring[1024] {};
    int J = 0, dec = 0, hops = 0, D = 1;
    double Fd = 8000.0;
    float f = 0.0f;

    float at (int index) const { return ring[((index % 1024) + 1024) % 1024]; }

    // Sum over n = 512 down to 1 of x(n) y(n), the term of n in lane (512 - n) mod 8.
    template <typename X, typename Y>
    static double laneSum (X x, Y y)
    {
        double lane[8] {};
        for (int n = 512; n >= 1; --n)
            lane[(512 - n) % 8] += (double) x (n) * (double) y (n);
        return ((lane[0] + lane[1]) + (lane[2] + lane[3])) + ((lane[4] + lane[5]) + (lane[6] + lane[7]));
    }

    float analyse() const
    {
        auto a = [&] (int n) { return at (J - n); };
        const double E = laneSum (a, a);
        if (E < 1e-4)
            return 0.0f;
        const int maxLag = std::min (400, (int) std::trunc (Fd / 65.0));
        const int minLag = std::max (2, (int) std::trunc (Fd / 1000.0));
        if (maxLag < minLag)
            return 0.0f;
        // r over the whole range first, then the peaks: interior lags above both neighbours.
        std::vector<double> r;
        for (int lag = minLag; lag <= maxLag; ++lag)
        {
            auto b = [&] (int n) { return at (J - n - lag); };
            const double ab = laneSum (a, b), bb = laneSum (b, b);
            const double root = E * bb > 1e-20 ? std::sqrt (E * bb) : 1e-10;
            r.push_back (ab / root);
        }
        double best = -1.0;
        int bestLag = 0;
        for (std::size_t i = 1; i + 1 < r.size(); ++i)
        {
            if (! (r[i] > r[i - 1] && r[i + 1] < r[i]))
                continue;
            if (r[i] > 0.88)
                return (float) (Fd / (double) (minLag + (int) i));
            if (r[i] > best)
            {
                best = r[i];
                bestLag = minLag + (int) i;
            }
        }
        return best > 0.7 ? (float) (Fd / (double) bestLag) : 0.0f;
    }

    void push (float l, float r)
    {
        if (++dec < D)
            return;
        dec = 0;
        ring[J] = (l + r) * 0.5f;
        J = (J + 1) % 1024;
        if (++hops > 127)
        {
            hops = 0;
            f = analyse();
        }
    }
};

struct Shifter
{
    float rho = 1.0f;
    double phi = 0.0;

    void step (double R, double tau, double sr)
    {
        rho = (float) ((double) rho + (R - (double) rho) * (1.0 - std::exp (-1.0 / (tau * sr))));
        const double x = phi + (1.0 - (double) rho) / (0.04 * sr);
        phi = x - std::floor (x);
    }

    float out (const std::vector<float>& line, double w0, double sr) const
    {
        const double W = 0.04 * sr, m0 = 0.01 * sr;
        const double other = (phi + 0.5) - std::floor (phi + 0.5);
        const double a = readLine (line, w0 - (phi * W + m0)), b = readLine (line, w0 - (other * W + m0));
        const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * phi);
        return (float) (a * w + b * (1.0 - w));
    }
};

class Reference
{
public:
    Reference (int catalogId, double rate) : id (catalogId), sr (rate), d (vendrelsuite::describe (catalogId))
    {
        for (auto& l : line)
            l.assign ((std::size_t) (0.12 * sr) + 4, 0.0f);
        latency = (int) (0.03 * sr);
        tracker.D = std::max (1, (int) (sr / 8000.0));
        tracker.Fd = sr / tracker.D;
    }

    void run (float& left, float& right, const float* raw)
    {
        float p[32] {};
        const int count = d.parameterCount;
        for (int i = 0; i < count; ++i)
        {
            const auto& s = d.parameters[i];
            p[i] = std::isfinite (raw[i]) ? std::clamp (raw[i], s.minimum, s.maximum) : s.defaultValue;
        }
        const float x[2] = { std::isfinite (left) ? std::clamp (left, -1e30f, 1e30f) : 0.0f,
                             std::isfinite (right) ? std::clamp (right, -1e30f, 1e30f) : 0.0f };

        tracker.push (x[0], x[1]);
        const std::size_t w = write;
        line[0][w] = x[0];
        line[1][w] = x[1];
        float dry[2], wet[2];
        for (int c = 0; c < 2; ++c)
            dry[c] = readLine (line[c], (double) w - latency);
        const double n = tracker.f > 0.0f ? 69.0 + 12.0 * std::log2 ((double) tracker.f / 440.0) : 60.0;

        if (id == 50)
        {
            const double R = tracker.f > 0.0f ? std::pow (2.0, (quantise (n, p[0], p[1]) - n) * p[3] / 12.0) : 1.0;
            main.step (R, p[2] * 0.001, sr);
            for (int c = 0; c < 2; ++c)
                wet[c] = std::fabs (main.rho - 1.0) < 1e-4 ? dry[c] : main.out (line[c], (double) w, sr);
        }
        else
        {
            main.step (1.0, 0.03, sr);
            for (int i = 0; i < 2; ++i)
                voice[i].step (std::pow (2.0, (quantise (n + p[2 + i], p[0], p[1]) - n) / 12.0), 0.02, sr);
            for (int c = 0; c < 2; ++c)
            {
                double sum = 0.0;
                for (int i = 0; i < 2; ++i)
                    sum += (i == c ? 1.0 : (double) (1.0f - p[4])) * (double) voice[i].out (line[c], (double) w, sr);
                wet[c] = (float) (0.6 * sum);
            }
        }
        write = (w + 1) % line[0].size();

        const float G = (float) std::pow (10.0, (double) (float) (p[count - 2] * 0.05f));
        const float m = p[count - 1];
        left = dry[0] + m * (wet[0] * G - dry[0]);
        right = dry[1] + m * (wet[1] * G - dry[1]);
    }

    int latency;
    Tracker tracker;
    Shifter main, voice[2];

private:
    int id;
    double sr;
    vendrelsuite::ProductDescriptor d;
    std::vector<float> line[2];
    std::size_t write = 0;
};

} // namespace colourpitchref
