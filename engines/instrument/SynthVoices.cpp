// The synthesiser voices besides Korvith: Lanquist (56), Marrowen (57) and Nessary (58). Each
// returns the voice's mono sample with pan 0; the engine applies level, velocity and output.

#include "InstrumentBlocks.h"
#include "InstrumentEngine.h"

#include "../../catalog/InstrumentParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vendrelsuite
{

namespace ip = instrumentparams;

// Lanquist (56): saw/pulse main oscillator and a square sub an octave down, mixed, driven
// through tanh and low-passed with the envelope opening the cutoff by "filterenv" octaves.
InstrumentEngine::ModelOutput InstrumentEngine::lanquist (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::lanquist;
    const double o = instrument::blepMix (v.phases[0], f / sampleRate, p[k::pulse], p[k::shape]);
    const double subStep = instrument::phaseStep (f / 2.0 / sampleRate);
    const double sub = instrument::blepPulse (v.phases[1], subStep, 0.5);
    instrument::advance (v.phases[1], subStep);

    const double mix = (double) p[k::sub];
    const float u = fp::tanhf ((float) ((o + mix * sub) / (1.0 + mix) * ((double) p[k::drive] + 1.0)));
    const double cutoff = (double) p[k::cutoff] * octavesUp (v, (double) v.level * (double) p[k::filterEnv]);
    return { filterSample (v, u, cutoff, p[k::resonance]), 0.0 };
}

// Marrowen (57): four sine operators run at twice the sample rate (two sub-steps per call, their
// mean is the sample). "algorithm" crossfades the chain 4 -> 3 -> 2 -> 1 into the parallel pairs
// 2 -> 1 and 4 -> 3; the modulation indices scale with an envelope E that decays from 1 to
// "modsustain" with the time constant "moddecay". Operator 4 feeds back its previous sub-step.
InstrumentEngine::ModelOutput InstrumentEngine::marrowen (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::marrowen;
    using instrument::twoPi;
    const double sustainPart = p[k::modSustain];
    const double e = sustainPart + (1.0 - sustainPart) * std::exp (-v.time / (double) p[k::modDecay]);
    const double i2 = (double) p[k::index2] * e, i3 = (double) p[k::index3] * e, i4 = (double) p[k::index4] * e;
    const double blend = p[k::algorithm];

    // The operators' steps, kept while the base frequency and the ratios hold still.
    if (f != v.stepKey || ! std::equal (v.stepParams, v.stepParams + 4, p + k::ratio1))
    {
        v.stepKey = f;
        std::copy (p + k::ratio1, p + k::ratio1 + 4, v.stepParams);
        for (int op = 0; op < 4; ++op)
            v.steps[op] = std::min ((double) p[k::ratio1 + op] * f, 0.8 * sampleRate) / (2.0 * sampleRate);
    }
    const double* steps = v.steps;

    double sum = 0.0;
    double* ph = v.phases;
    for (int sub = 0; sub < 2; ++sub)
    {
        const double op4 = std::sin (twoPi * ph[3] + (double) p[k::feedback] * (double) v.feedback);
        const double op3 = std::sin (twoPi * ph[2] + i4 * op4);
        const double op2 = std::sin (twoPi * ph[1] + i3 * op3);
        const double chain = std::sin (twoPi * ph[0] + i2 * op2);
        if (blend == 0.0)
        {
            sum += chain; // chain + (anything finite) * 0: the pairs need not be worked out
        }
        else
        {
            const double pair = std::sin (twoPi * ph[0] + i2 * std::sin (twoPi * ph[1]));
            sum += chain + ((pair + op3) / 2.0 - chain) * blend;
        }
        for (int op = 0; op < 4; ++op)
            instrument::advance (ph[op], steps[op]);
        v.feedback = (float) op4;
    }
    return { (float) (sum / 2.0), 0.0 };
}

// Nessary (58): three families of three spectral tables, each band-limited into eight mip
// levels (level L keeps harmonics 1 to 128 / 2^L).
//
// Harmonic amplitudes for family F, table j, harmonic m:
//   F = 0: m^-(1.2 + 0.45 j) (1 + 0.35 cos((0.6 + 0.3 j) m))
//   F = 1: (0.6 + 0.4 cos(0.7 m + j)) (m odd ? 1 : 0.12) e^(-m / (8 + 14 j)) / sqrt(m)
//   F = 2: (e^(-((m - 5 j - 3) / 3)^2) + 0.2) m^-1.1
// Sample i of a level is sum over its harmonics of a_m sin(2 pi m i / 1024), divided by
// S = sum of |a_m| over all 128. The argument m i is reduced modulo the period first (the sine
// of whole turns is exact that way), so one sine table of 1024 entries serves every term. The
// sums run in double from m = 1 up; a level's sum is a prefix of the next lower level's, so one
// pass over m fills all eight levels.
void InstrumentEngine::buildTables() noexcept
{
    double sine[tableSize];
    for (int k = 0; k < tableSize; ++k)
        sine[k] = std::sin (instrument::twoPi * (double) k / (double) tableSize);

    for (int family = 0; family < 3; ++family)
        for (int j = 0; j < 3; ++j)
        {
            double a[129] {};
            double total = 0.0;
            for (int m = 1; m <= 128; ++m)
            {
                const double dm = m;
                if (family == 0)
                    a[m] = std::pow (dm, -(1.2 + 0.45 * j)) * (1.0 + 0.35 * std::cos ((0.6 + 0.3 * j) * dm));
                else if (family == 1)
                    a[m] = (0.6 + 0.4 * std::cos (0.7 * dm + j)) * (m % 2 == 1 ? 1.0 : 0.12) * std::exp (-dm / (8.0 + 14.0 * j)) / std::sqrt (dm);
                else
                    a[m] = (std::exp (-((dm - 5.0 * j - 3.0) / 3.0) * ((dm - 5.0 * j - 3.0) / 3.0)) + 0.2) * std::pow (dm, -1.1);
                total += std::fabs (a[m]);
            }

            for (int i = 0; i < tableSize; ++i)
            {
                double sum = 0.0;
                for (int m = 1; m <= 128; ++m)
                {
                    sum += a[m] * sine[(m * i) % tableSize];
                    if ((m & (m - 1)) == 0) // m = 128 / 2^L: level L is complete
                    {
                        const int level = 7 - std::countr_zero ((unsigned) m);
                        tables[family][j][level][i] = (float) (sum / total);
                    }
                }
            }
            for (int level = 0; level < tableLevels; ++level)
                tables[family][j][level][tableSize] = tables[family][j][level][0];
        }
    tablesBuilt = true;
}

// The scan position at an LFO phase: q = clamp(position + depth sin(2 pi lfo), 0, 1), bent by
// q^(2^(2 warp - 1)); 2q picks the table pair and its blend, "table" the family pair. The
// exponent is kept while the warp holds still.
InstrumentEngine::Scan InstrumentEngine::scanAt (const float* p, double phase) noexcept
{
    namespace k = ip::nessary;
    if (p[k::warp] != warpValue)
    {
        warpValue = p[k::warp];
        warpExponent = std::exp2 (2.0 * (double) warpValue - 1.0);
    }
    double q = (double) p[k::position] + (double) p[k::scanDepth] * std::sin (instrument::twoPi * phase);
    q = std::clamp (q, 0.0, 1.0);
    q = std::pow (q, warpExponent);
    const double x = 2.0 * q;
    Scan s;
    s.table = std::min ((int) x, 1);
    s.tableBlend = x - s.table;
    s.family = std::min ((int) p[k::table], 1);
    s.familyBlend = (double) p[k::table] - s.family;
    return s;
}

InstrumentEngine::ModelOutput InstrumentEngine::nessary (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::nessary;
    // Mip level: 1 while 128 harmonics fit under 0.45 sr, then one level per octave up to 7.
    if (f != v.mipKey)
    {
        v.mipKey = f;
        const double top = 128.0 * f, limit = 0.45 * sampleRate;
        v.mipLevel = top > limit ? std::min (7.0, 1.0 + std::log2 (top / limit)) : 1.0;
    }
    const int lo = (int) v.mipLevel;
    const int hi = std::min (lo + 1, 7);
    const double levelBlend = v.mipLevel - lo;

    const double position = (double) tableSize * v.phases[0];
    const int i = (int) position;
    const double fraction = position - i;

    // Linear between samples, then between levels, tables and families; a blend of weight 0
    // returns its first operand exactly, so its second is not read.
    auto sample = [&] (int family, int table, int level) {
        const float* t = tables[family][table][level];
        return (double) t[i] + ((double) t[i + 1] - (double) t[i]) * fraction;
    };
    auto mip = [&] (int family, int table) {
        const double a = sample (family, table, lo);
        return levelBlend == 0.0 ? a : a + (sample (family, table, hi) - a) * levelBlend;
    };
    auto tablePair = [&] (int family) {
        const double a = mip (family, scan.table);
        return scan.tableBlend == 0.0 ? a : a + (mip (family, scan.table + 1) - a) * scan.tableBlend;
    };
    const double a = tablePair (scan.family);
    const double value = scan.familyBlend == 0.0 ? a : a + (tablePair (scan.family + 1) - a) * scan.familyBlend;

    v.phases[0] += f / sampleRate;
    if (v.phases[0] >= 1.0)
        v.phases[0] -= 1.0;

    return { filterSample (v, (float) value, (double) p[k::cutoff], p[k::resonance]), 0.0 };
}

} // namespace vendrelsuite
