#pragma once
// Snapshot positions of the colour products' parameters, by product. The rows in
// ColourCatalog.cpp list the parameters in exactly this order; every product ends with
// "output" and "mix", which the engine's output stage reads at count - 2 and count - 1.

namespace vendrelsuite::colourparams
{

namespace zephyne  { enum : int { drive, speed, bias, wow, tone, output, mix, count }; }
namespace abernel  { enum : int { drive, bump, air, softness, output, mix, count }; }
namespace bellwyn  { enum : int { drive, age, noise, flutter, bandwidth, output, mix, count }; }
namespace corrovan { enum : int { drive, bias, tone, output, mix, count }; }
namespace delvish  { enum : int { drive, low, damp, output, mix, count }; }
namespace ellamor  { enum : int { input, tone, drive, output, mix, count }; }
namespace fressel  { enum : int { drive, symmetry, tone, output, mix, count }; }
namespace gantrel  { enum : int { fuzz, bias, tone, output, mix, count }; }
namespace harnow   { enum : int { fold, symmetry, offset, output, mix, count }; }
namespace illoway  { enum : int { bits, rate, jitter, filter, output, mix, count }; }
namespace taverly  { enum : int { front, clarity, weight, body, output, mix, count }; }
namespace yarrel   { enum : int { key, scale, retune, amount, output, mix, count }; }
namespace wyncote  { enum : int { key, scale, interval1, interval2, spread, output, mix, count }; }
namespace valdera  { enum : int { gain, bass, mid, treble, presence, output, mix, count }; }
namespace umbrin   { enum : int { lowcut, highcut, room, output, mix, count }; }
namespace jessamor { enum : int { drive, low, mid, high, output, mix, count }; }

} // namespace vendrelsuite::colourparams
