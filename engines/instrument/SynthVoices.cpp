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

} // namespace vendrelsuite
