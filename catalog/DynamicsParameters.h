#pragma once
// Named parameter positions of the dynamics and EQ products: one enum per catalog row, in the
// row's order, so a model reads p[brakka::crush] rather than p[0]. DynamicsCatalog.cpp checks at
// compile time that each row has exactly `parameterCount` parameters, and the catalog test checks
// that every name sits at the position of the parameter id it is named after: renaming or
// reordering a row without its enum fails the build or the test.

namespace vendrelsuite
{

namespace kelmar { enum Parameter : int { input, attack, release, ratio, output, colour, mix, parameterCount }; }
namespace drossin { enum Parameter : int { threshold, ratio, attack, release, scHpf, knee, makeup, mix, parameterCount }; }
namespace vannet { enum Parameter : int { drive, threshold, recovery, balance, attack, warmth, output, mix, parameterCount }; }
namespace brakka { enum Parameter : int { crush, attack, sustain, blend, tone, output, parameterCount }; }
namespace tessoly { enum Parameter : int { attack, sustain, sensitivity, length, output, mix, parameterCount }; }
namespace orlune { enum Parameter : int { threshold, range, hold, release, attack, hysteresis, expansion, mix, parameterCount }; }
namespace ferrow { enum Parameter : int { frequency, threshold, range, listen, width, release, mix, parameterCount }; }
namespace haskeld { enum Parameter : int { ceiling, lookahead, release, input, mix, parameterCount }; }
namespace murrent { enum Parameter : int { lowX, highX, lowThreshold, midThreshold, highThreshold, ratio, makeup, mix, parameterCount }; }
namespace lintara { enum Parameter : int { lowBoost, lowCut, lowFreq, highBoost, highCut, highFreq, bandwidth, output, parameterCount }; }
namespace quoben { enum Parameter : int { hpf, low, midFreq, midGain, midQ, high, output, mix, parameterCount }; }
namespace sayle { enum Parameter : int { frequency, gain, slope, output, mix, parameterCount }; }
namespace gorrim { enum Parameter : int { lowCut, fundamental, boost, resonance, output, mix, parameterCount }; }
namespace pelloc { enum Parameter : int { gain1, gain2, gain3, gain4, gain5, gain6, frequency, q, parameterCount }; }
namespace zantry { enum Parameter : int { gain1, gain2, gain3, gain4, gain5, gain6, gain7, gain8, gain9, gain10, gain11, gain12, master, parameterCount }; }
namespace wessik { enum Parameter : int { range1, range2, range3, range4, frequency, q, threshold, mix, parameterCount }; }
namespace ombrel { enum Parameter : int { midLow, midHigh, sideLow, sideHigh, lowFreq, highFreq, output, mix, parameterCount }; }
namespace fenvari { enum Parameter : int { cutoff, resonance, drive, tracking, response, output, mix, parameterCount }; }
namespace jostra { enum Parameter : int { vowel, morph, rate, depth, resonance, shift, output, mix, parameterCount }; }

} // namespace vendrelsuite
