#include "InstrumentEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vendrelsuite
{

void InstrumentEngine::prepare (double rate)
{
    sampleRate = (std::isfinite (rate) && rate >= 8000.0) ? rate : 44100.0;
    allNotesOff();
}

void InstrumentEngine::process (float* left, float* right, const float*) noexcept
{
    *left = 0.0f;
    *right = 0.0f;
}

void InstrumentEngine::noteOn (int note, float) noexcept
{
    if (note >= 0 && note < 128)
        noteDown[note] = true;
}

void InstrumentEngine::noteOff (int note) noexcept
{
    if (note >= 0 && note < 128)
        noteDown[note] = false;
}

void InstrumentEngine::allNotesOff() noexcept
{
    std::fill (std::begin (noteDown), std::end (noteDown), false);
}

void InstrumentEngine::pitchBend (float semitones) noexcept
{
    if (! std::isfinite (semitones))
        bend = 0.0;
    else
        bend = std::clamp ((double) semitones, -48.0, 48.0);
}

} // namespace vendrelsuite
