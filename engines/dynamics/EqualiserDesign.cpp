#include "EqualiserDesign.h"
#include "../../catalog/DynamicsParameters.h"

#include <algorithm>
#include <cmath>

namespace vendrelsuite
{
namespace
{

// A band frequency "base times scale": the product in single precision, raised to 5 Hz if lower.
inline double scaledBand (float base, float scale) noexcept { return (double) std::max (base * scale, 5.0f); }

} // namespace

// Lintara: separate boost and cut controls on the same corner, as on a passive program
// equaliser. The cut shelf turns over higher than the boost (1.8x below, 1.3x above), so boosting
// and cutting together gives the dip-then-rise curves rather than cancelling.
EqualiserDesign lintaraDesign (const float* p) noexcept
{
    using namespace lintara;
    EqualiserDesign d;
    d.add (LowShelf, (double) p[lowFreq], 0.7, (double) p[lowBoost]);
    d.add (LowShelf, (double) (1.8f * p[lowFreq]), 0.55, (double) -p[lowCut]);
    d.add (Peak, (double) p[highFreq], (double) p[bandwidth], (double) p[highBoost]);
    d.add (HighShelf, (double) (1.3f * p[highFreq]), 0.65, (double) -p[highCut]);
    d.outputPosition = output;
    return d;
}

// Quoben: a fixed-Q 12 dB/octave high-pass, fixed low and high shelves and a swept mid bell.
// Q 0.707: alpha = sin w / 1.414 exactly, since 2 x 0.707 is the double nearest 1.414.
EqualiserDesign quobenDesign (const float* p) noexcept
{
    using namespace quoben;
    EqualiserDesign d;
    d.add (Highpass, (double) p[hpf], 0.707, 0.0);
    d.add (LowShelf, 110.0, 0.7, (double) p[low]);
    d.add (Peak, (double) p[midFreq], (double) p[midQ], (double) p[midGain]);
    d.add (HighShelf, 9000.0, 0.7, (double) p[high]);
    d.outputPosition = output;
    d.mixPosition = mix;
    return d;
}

// Sayle: one high shelf whose "slope" is handed to the design as its Q, i.e. the shelf slope.
EqualiserDesign sayleDesign (const float* p) noexcept
{
    using namespace sayle;
    EqualiserDesign d;
    d.add (HighShelf, (double) p[frequency], (double) p[slope], (double) p[gain]);
    d.outputPosition = output;
    d.mixPosition = mix;
    return d;
}

// Gorrim: a low cut whose Q is "resonance" (a bump just above the cutoff beyond 0.707) under a
// low shelf at the fundamental.
EqualiserDesign gorrimDesign (const float* p) noexcept
{
    using namespace gorrim;
    EqualiserDesign d;
    d.add (Highpass, (double) p[lowCut], (double) p[resonance], 0.0);
    d.add (LowShelf, (double) p[fundamental], 0.8, (double) p[boost]);
    d.outputPosition = output;
    d.mixPosition = mix;
    return d;
}

// Pelloc: six bells at fixed ratios, all moved together by "frequency" and sharing one Q.
EqualiserDesign pellocDesign (const float* p) noexcept
{
    using namespace pelloc;
    EqualiserDesign d;
    for (int b = 0; b < 6; ++b)
        d.add (Peak, scaledBand (pellocBands[b], p[frequency]), (double) p[q], (double) p[gain1 + b]);
    return d;
}

// Zantry: twelve bells whose Q grows with their gain (1.1 flat, 2.45 at +-15 dB, formed in single
// precision), so small moves stay broad and large ones narrow, as on a proportional-Q graphic.
EqualiserDesign zantryDesign (const float* p) noexcept
{
    using namespace zantry;
    EqualiserDesign d;
    for (int b = 0; b < 12; ++b)
    {
        const float g = p[gain1 + b];
        const float q = 1.1f + 0.09f * std::fabs (g);
        d.add (Peak, (double) zantryBands[b], (double) q, (double) g);
    }
    d.outputPosition = master;
    return d;
}

SectionRequest wessikBell (int band, const float* p, float gainDb) noexcept
{
    return { Peak, scaledBand (wessikBands[band], p[wessik::frequency]), (double) p[wessik::q], (double) gainDb };
}

SectionRequest wessikDetector (int band, const float* p) noexcept
{
    return { Bandpass, scaledBand (wessikBands[band], p[wessik::frequency]), (double) p[wessik::q], 0.0 };
}

EqualiserDesign wessikDesign (const float* p, const float* bandGains) noexcept
{
    EqualiserDesign d;
    for (int b = 0; b < 4; ++b)
    {
        const auto bell = wessikBell (b, p, bandGains != nullptr ? bandGains[b] : 0.0f);
        d.add (bell.type, bell.frequency, bell.q, bell.gainDb);
    }
    d.mixPosition = wessik::mix;
    return d;
}

EqualiserDesign ombrelDesign (const float* p, int channel) noexcept
{
    using namespace ombrel;
    const bool side = channel != 0;
    EqualiserDesign d;
    d.add (LowShelf, (double) p[lowFreq], 0.7, (double) p[side ? sideLow : midLow]);
    d.add (HighShelf, (double) p[highFreq], 0.7, (double) p[side ? sideHigh : midHigh]);
    d.outputPosition = output;
    d.mixPosition = mix;
    return d;
}

EqualiserDesign equaliserDesign (int catalogId, const float* p, int curve, const float* liveGains) noexcept
{
    switch (catalogId)
    {
        case 11: return lintaraDesign (p);
        case 12: return quobenDesign (p);
        case 13: return sayleDesign (p);
        case 14: return gorrimDesign (p);
        case 15: return pellocDesign (p);
        case 16: return zantryDesign (p);
        case 17: return wessikDesign (p, curve != 0 ? liveGains : p + wessik::range1);
        case 18: return ombrelDesign (p, curve);
        default: break;
    }
    return EqualiserDesign();
}

} // namespace vendrelsuite
