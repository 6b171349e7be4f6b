// Cost of one display tick of the equalisers' spectrum view: updateSpectrum (taking the blocks
// waiting in the FIFO, two 2048-point transforms each) and one paint, in this thread's CPU time.
// At 48 kHz and 30 ticks a second a tick finds 1600 frames on average, so most ticks analyse
// one block or none; eight blocks is the most a tick ever takes (a FIFO that fell behind).

#include "editor/SpectrumView.h"
#include "tools/snapshot/DemoFeed.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

// Arguments: catalog ID, blocks waiting per tick, view width (the height follows 990 x 240).
void BM_SpectrumViewTick (benchmark::State& state)
{
    const int id = (int) state.range (0);
    const int blocksPerTick = (int) state.range (1);
    const int width = (int) state.range (2);

    vendrel::Processor processor (id);
    vendrel::Editor editor (processor);
    vendrel::demo::feedOneSecond (processor, &editor); // a lived-in spectrum and settled meters
    auto& view = *editor.spectrumView;
    view.setSize (width, width * 240 / 990);

    const auto signal = vendrel::render::makeDemoSignal (48000.0);
    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    auto& tap = processor.published.spectrumTap;
    int position = 0;
    double seconds = 0.0;

    for (auto _ : state)
    {
        // The audio thread's share, outside the measurement: the frames of this tick.
        for (int i = 0; i < blocksPerTick * vendrelspectrum::View::blockFrames; ++i)
        {
            tap.push (signal.getSample (0, position), signal.getSample (1, position));
            position = (position + 1) % signal.getNumSamples();
        }

        const double start = threadSeconds();
        view.updateSpectrum();
        {
            juce::Graphics g (canvas);
            view.paintEntireComponent (g, false);
        }
        seconds += threadSeconds() - start;
        benchmark::DoNotOptimize (canvas.getPixelAt (10, 10));
    }

    const double perTick = seconds / (double) state.iterations();
    state.counters["cpu_ms_per_tick"] = perTick * 1e3;
    state.counters["core_percent_at_30Hz"] = perTick * 30.0 * 100.0;
    state.SetLabel (std::string (processor.descriptor.name) + " " + std::to_string (view.getWidth()) + " x "
                    + std::to_string (view.getHeight()));
}

// The analysis alone: eight blocks, the most one tick takes.
void BM_SpectrumViewAnalysis (benchmark::State& state)
{
    vendrel::Processor processor (15);
    vendrelspectrum::View view (processor);
    auto& tap = processor.published.spectrumTap;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 8 * vendrelspectrum::View::blockFrames; ++i)
            tap.push (0.1f, -0.1f);
        state.ResumeTiming();
        view.updateSpectrum();
        benchmark::DoNotOptimize (view.spectrumDb[100]);
    }
}

void tickArguments (benchmark::internal::Benchmark* b)
{
    for (int id = 11; id <= 18; ++id)
        b->Args ({ id, 1, 990 });
    for (int id : { 16, 17 }) // the most sections, the two curves
    {
        b->Args ({ id, 8, 990 });
        b->Args ({ id, 8, 1485 });
    }
}

} // namespace

BENCHMARK (BM_SpectrumViewTick)->Apply (tickArguments)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (BM_SpectrumViewAnalysis)->Unit (benchmark::kMicrosecond);
