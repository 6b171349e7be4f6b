// The piano, organ, drum and bass voices: Orrindel (59), Palowin (60), Quarrin (61) and
// Rostelle (62). Each returns the voice's mono sample and its pan.

#include "InstrumentBlocks.h"
#include "InstrumentEngine.h"

#include "../../catalog/InstrumentParameters.h"
#include "../Numerics.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{

namespace ip = instrumentparams;
using instrument::twoPi;

// Orrindel (59): a struck tine as four partials (ratios 1, 2, 3.98, 7.03, stretched by
// 1 + k^2 inharmonicity) decaying faster the higher they are. The fundamental is phase-modulated
// by partial 1 with a depth that grows with velocity and fades as e^(-6 t), so sustained notes
// turn sine-like. Tremolo from the shared LFO, pickup drive as tanh with level compensation.
InstrumentEngine::ModelOutput InstrumentEngine::orrindel (Voice& v, double f, const float* p) noexcept
{
    namespace k = ip::orrindel;
    constexpr double ratios[4] = { 1.0, 2.0, 3.98, 7.03 };
    const double limit = 0.45 * sampleRate;
    const double tine = p[k::tine];
    double sum = 0.0;
    for (int n = 0; n < 4; ++n)
    {
        const double frequency = (1.0 + (double) (n * n) * (double) p[k::inharmonic]) * ratios[n] * f;
        if (frequency < limit)
        {
            const double amplitude = std::exp (-((1.0 + 1.8 * n) * v.time) / (double) p[ip::decay]);
            if (n == 0)
            {
                const double m = std::exp (-6.0 * v.time) * 2.0 * tine * (double) v.velocity * std::sin (twoPi * v.phases[1]);
                sum += std::sin (twoPi * v.phases[0] + m) * amplitude;
            }
            else
            {
                sum += std::sin (twoPi * v.phases[n]) * (tine * (double) p[k::tone] / (n + 1)) * amplitude;
            }
        }
        instrument::advance (v.phases[n], std::min (frequency, limit) / sampleRate);
    }

    const double drive = p[k::drive];
    const double tremolo = 1.0 - (0.5 * std::sin (twoPi * lfoPhase) + 0.5) * (double) p[k::tremDepth];
    const float shaped = fp::tanhf ((float) ((drive + 1.0) * sum));
    return { (float) (tremolo * (double) shaped / (0.5 * drive + 1.0)), (double) (v.note - 60) / 240.0 };
}

} // namespace vendrelsuite
