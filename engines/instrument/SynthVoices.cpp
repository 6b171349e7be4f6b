// The synthesiser voices besides Korvith: Lanquist (56), Marrowen (57) and Nessary (58). Each
// returns the voice's mono sample with pan 0; the engine applies level, velocity and output.

#include "InstrumentBlocks.h"
#include "InstrumentEngine.h"

#include "../../catalog/InstrumentParameters.h"
#include "../Numerics.h"

#include <algorithm>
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
    const double cutoff = (double) p[k::cutoff] * std::exp2 ((double) v.level * (double) p[k::filterEnv]);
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

    double steps[4];
    for (int op = 0; op < 4; ++op)
        steps[op] = std::min ((double) p[k::ratio1 + op] * f, 0.8 * sampleRate) / (2.0 * sampleRate);

    double sum = 0.0;
    double* ph = v.phases;
    for (int sub = 0; sub < 2; ++sub)
    {
        const double op4 = std::sin (twoPi * ph[3] + (double) p[k::feedback] * (double) v.feedback);
        const double op3 = std::sin (twoPi * ph[2] + i4 * op4);
        const double op2 = std::sin (twoPi * ph[1] + i3 * op3);
        const double chain = std::sin (twoPi * ph[0] + i2 * op2);
        const double pair = std::sin (twoPi * ph[0] + i2 * std::sin (twoPi * ph[1]));
        sum += chain + ((pair + op3) / 2.0 - chain) * blend;
        for (int op = 0; op < 4; ++op)
            instrument::advance (ph[op], steps[op]);
        v.feedback = (float) op4;
    }
    return { (float) (sum / 2.0), 0.0 };
}

} // namespace vendrelsuite
