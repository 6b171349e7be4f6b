#pragma once
// Named snapshot positions of the instrument products. Positions 0 to 4 are shared by every
// instrument (Quarrin names 3 and 4 "body" and "tail"); the rest are each product's own.

namespace vendrelsuite::instrumentparams
{

enum Common
{
    output = 0,
    attack = 1,
    decay = 2,
    sustain = 3,
    release = 4
};

namespace korvith
{
enum { shape = 5, detune, pulse, cutoff, resonance, filterEnv, tracking, lfoRate, lfoDepth, spread };
}

namespace lanquist
{
enum { shape = 5, pulse, sub, cutoff, resonance, filterEnv, glide, drive };
}

namespace marrowen
{
enum { ratio1 = 5, ratio2, ratio3, ratio4, index2, index3, index4, feedback, algorithm, modDecay, modSustain };
}

namespace nessary
{
enum { table = 5, position, warp, cutoff, resonance, scanRate, scanDepth };
}

namespace orrindel
{
enum { tone = 5, tine, inharmonic, tremRate, tremDepth, drive };
}

namespace palowin
{
enum { draw16 = 5, draw513, draw8, draw4, draw223, draw2, draw135, draw113, draw1,
       percussion, percHarmonic, percDecay, leakage, rotary, depth };
}

namespace quarrin
{
enum { body = 3, tail = 4, pitch = 5, tone, kick, snare, hat, clap, tom, metal };
}

namespace rostelle
{
enum { pitch = 5, drop, dropDecay, glide, drive, click };
}

} // namespace vendrelsuite::instrumentparams
