// The instrument engines alone: ns per stereo frame at 48 kHz, default settings, with no notes
// (idle), and with 1, 3, 8 and 16 voices sounding (a spread chord; drum pieces for Quarrin; the
// monophonic products have one voice). Every iteration renders one second from note-on, in
// blocks of 512 frames as a host would call: `instrument` frame by frame through process (the
// path the processor takes while a parameter still moves), `instrumentBlock` one processBlock
// run per block (the path once the parameters have settled and no MIDI event cuts the block).

#include "engines/instrument/InstrumentEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

std::vector<int> chord (int id, int voices)
{
    std::vector<int> notes;
    for (int n = 35; id == 61 && (int) notes.size() < voices; ++n)
        if (n != 42 && n != 44 && n != 54 && n != 58) // the closed hats would choke the open one
            notes.push_back (n);
    for (int k = 0; id != 61 && k < voices; ++k)
        notes.push_back (36 + 5 * k);
    return notes;
}

template <bool wholeBlocks>
void runInstrument (benchmark::State& state)
{
    const int id = (int) state.range (0), voices = (int) state.range (1);
    constexpr int frames = 48000, block = 512;
    auto engine = std::make_unique<vendrelsuite::InstrumentEngine> (id);
    engine->prepare (48000.0);
    float params[vendrelsuite::maxParameters] {};
    for (int i = 0; i < engine->descriptor.parameterCount; ++i)
        params[i] = engine->descriptor.parameters[i].defaultValue;
    const auto notes = chord (id, voices);

    for (auto _ : state)
    {
        engine->allNotesOff();
        for (const int n : notes)
            engine->noteOn (n, 0.8f);
        for (int start = 0; start < frames; start += block)
        {
            const int end = start + block < frames ? start + block : frames;
            if constexpr (wholeBlocks)
            {
                float l[block], r[block];
                engine->processBlock (l, r, end - start, params);
                benchmark::DoNotOptimize (l);
                benchmark::DoNotOptimize (r);
            }
            else
            {
                for (int i = start; i < end; ++i)
                {
                    float l = 0.0f, r = 0.0f;
                    engine->process (&l, &r, params);
                    benchmark::DoNotOptimize (l);
                    benchmark::DoNotOptimize (r);
                }
            }
        }
    }
    state.counters["ns_per_frame"] = benchmark::Counter ((double) frames * (double) state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["voices"] = engine->activeVoices();
}

void instrument (benchmark::State& state) { runInstrument<false> (state); }
void instrumentBlock (benchmark::State& state) { runInstrument<true> (state); }

void products (benchmark::internal::Benchmark* b)
{
    for (int id = 55; id <= 62; ++id)
        for (const int voices : { 0, 1, 3, 8, 16 }) // 3: the peers' chord
            if (voices <= 1 || (id != 56 && id != 62))
                b->Args ({ id, voices });
}

} // namespace

BENCHMARK (instrument)->Apply (products)->Unit (benchmark::kMillisecond)->ArgNames ({ "id", "voices" });
BENCHMARK (instrumentBlock)->Apply (products)->Unit (benchmark::kMillisecond)->ArgNames ({ "id", "voices" });
