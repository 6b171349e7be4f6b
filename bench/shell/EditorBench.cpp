// Cost of painting the Brakka editor: one full repaint (panels and every child, as the host's
// window would redraw it) at the design width and at the largest window, and what the 30 Hz
// display timer costs as a share of one core.

#include "tools/snapshot/DemoFeed.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

// This thread's CPU time: the machine may be shared, and wall time would count the waits.
double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

void paintEditor (benchmark::State& state, bool withChildren)
{
    const int width = (int) state.range (0);
    vendrel::Processor processor (5);
    vendrel::Editor editor (processor);
    vendrel::demo::feedOneSecond (processor, &editor);
    editor.setSize (width, (int) ((double) width * editor.designHeight / 1100.0));

    juce::Image canvas (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double start = threadSeconds();
        {
            juce::Graphics g (canvas);
            if (withChildren)
                editor.paintEntireComponent (g, false);
            else
                editor.paint (g);
        }
        seconds += threadSeconds() - start;
        benchmark::DoNotOptimize (canvas.getPixelAt (10, 10));
    }

    const double perPaint = seconds / (double) state.iterations();
    state.counters["cpu_ms_per_paint"] = perPaint * 1e3;
    // The display timer repaints the whole window 30 times a second.
    state.counters["timer_core_percent"] = perPaint * 30.0 * 100.0;
    state.SetLabel (juce::String (editor.getWidth()).toStdString() + " x " + juce::String (editor.getHeight()).toStdString());
}

void BM_EditorFullRepaint (benchmark::State& state) { paintEditor (state, true); }
void BM_EditorPanelsOnly (benchmark::State& state) { paintEditor (state, false); }

// The timer tick itself: the reduction glide and the repaint request, without the paint.
void BM_EditorTimerTick (benchmark::State& state)
{
    vendrel::Processor processor (5);
    vendrel::Editor editor (processor);
    for (auto _ : state)
    {
        editor.timerCallback();
        benchmark::DoNotOptimize (editor.displayedReduction);
    }
}

} // namespace

BENCHMARK (BM_EditorFullRepaint)->Arg (1100)->Arg (1650)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_EditorPanelsOnly)->Arg (1100)->Arg (1650)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (BM_EditorTimerTick)->Unit (benchmark::kMicrosecond);
