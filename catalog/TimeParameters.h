#pragma once
// Named parameter positions of the time products (catalog IDs 31 to 48): the index of each
// parameter in its product's descriptor and ParameterSnapshot. The models read P[aurnel::size],
// never a bare number.

namespace vendrelsuite::timeparams
{

namespace aurnel   { enum : int { size, decay, predelay, damping, diffusion, width, mix }; }
namespace bristane { enum : int { decay, diffusion, predelay, damping, modulation, width, mix }; }
namespace colwyth  { enum : int { tension, decay, tone, dispersion, drive, width, mix }; }
namespace darnoch  { enum : int { size, earlyLate, damping, decay, predelay, width, mix }; }
namespace elvestra { enum : int { size, decay, modulation, width, damping, predelay, mix }; }
namespace gallomy  { enum : int { time, feedback, age, tone, wow, width, mix }; }
namespace hollen   { enum : int { time, feedback, colour, tone, noise, width, mix }; }
namespace istrel   { enum : int { timeL, timeR, feedback, crossfeed, damping, width, mix }; }
// Tap k (0 to 3) has its time, gain and pan at 3k, 3k + 1 and 3k + 2.
namespace jarrowe  { enum : int { time1, gain1, pan1, time2, gain2, pan2, time3, gain3, pan3, time4, gain4, pan4, feedback, damping, mix }; }
namespace kellish  { enum : int { shift, decay, feedback, damping, size, width, mix }; }
namespace lorvane  { enum : int { rate, depth, voices, width, delay, mix }; }
namespace mistrel  { enum : int { delay, depth, feedback, throughZero, rate, polarity, mix }; }
namespace norrick  { enum : int { stages, rate, depth, feedback, centre, spread, mix }; }
namespace ostrevin { enum : int { fast, acceleration, balance, mic, crossover, drive, mix }; }
namespace parlane  { enum : int { rate, shape, depth, phase, pan, mix }; }
namespace quellin  { enum : int { width, bassMono, frequency, rotation, output, mix }; }
namespace restow   { enum : int { detune, delay, spread, window, balance, mix }; }
namespace sallowen { enum : int { shift, fine, ring, stereo, output, mix }; }

} // namespace vendrelsuite::timeparams
