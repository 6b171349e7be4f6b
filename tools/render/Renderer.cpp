/*
 * Runs a stream through a processor block by block and reports peaks, latency and gain reduction.
 * render first checks the channel count and block sizes and sets the buses. It then prepares the
 * processor once for the largest block and walks input plus latency frames, cycling through
 * blockSizes. Each block is read in, given the MIDI events due in it, processed, and written
 * without the frames still owed to latency. renderBuffer wraps render with read and write
 * callbacks over in-memory buffers.
 */
#include "Renderer.h"

#include <algorithm>
#include <cmath>

namespace vendrel::render
{
namespace
{

// Largest absolute sample of frames [offset, offset + count) over all channels. A NaN never
// wins the comparison, so it cannot hide the real peak.
float peakOf (const juce::AudioBuffer<float>& block, int offset, int count)
{
    float peak = 0.0f;
    for (int c = 0; c < block.getNumChannels(); ++c)
    {
        const float* x = block.getReadPointer (c, offset);
        for (int i = 0; i < count; ++i)
            peak = std::max (peak, std::abs (x[i]));
    }
    return peak;
}

} // namespace

juce::Result render (Processor& processor, const Stream& stream, Figures& figures)
{
    // Reset before any check, so a call that fails validation reports zeros rather than figures
    // left over from an earlier run.
    figures = {};
    if (stream.channels != 1 && stream.channels != 2)
        return juce::Result::fail ("only mono and stereo can be rendered, not " + juce::String (stream.channels) + " channels");
    // An empty list would make the modulo below divide by zero, and a size of 0 would never
    // advance position.
    if (stream.blockSizes.empty() || *std::min_element (stream.blockSizes.begin(), stream.blockSizes.end()) < 1)
        return juce::Result::fail ("block sizes must be at least 1");

    // Buses as a host sets them for this material: mono in and out, or stereo in and out;
    // instruments have an output bus only.
    const auto set = stream.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    if (processor.getBusCount (true) > 0)
        layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // This runs before prepareToPlay, so failing here needs no releaseResources.
    if (! processor.setBusesLayout (layout))
        return juce::Result::fail (processor.getName() + " cannot process " + set.getDescription().toLowerCase());

    // Preparing for the largest size means every block in the cycle fits both storage and what
    // prepareToPlay was told.
    const int largestBlock = *std::max_element (stream.blockSizes.begin(), stream.blockSizes.end());
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (stream.sampleRate, largestBlock);
    processor.prepareToPlay (stream.sampleRate, largestBlock);

    // A negative reported latency is treated as none.
    const int latency = std::max (0, processor.getLatencySamples());
    figures.latency = latency;

    // The input, then `latency` frames of silence to flush out the last input frames.
    const juce::int64 total = stream.frames + latency;
    // Allocated once; each block below is a view onto these channel pointers with n frames, so the
    // loop allocates no audio memory.
    juce::AudioBuffer<float> storage (stream.channels, largestBlock);
    juce::MidiBuffer midi;
    int nextEvent = 0;
    auto result = juce::Result::ok();

    juce::int64 position = 0;
    for (size_t k = 0; position < total && result.wasOk(); ++k)
    {
        // Sizes repeat and the last block is cut to what remains: {512, 100} over 1000 frames
        // gives 512, 100, then 388.
        const int n = (int) std::min<juce::int64> (stream.blockSizes[k % stream.blockSizes.size()], total - position);
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), stream.channels, n);
        // Clearing leaves silence wherever read does not write: the latency tail, or the whole
        // block when read is null.
        block.clear();

        // With 1000 input frames, position 960 and n 100, 40 frames come from the input and 60
        // stay silent as flush.
        const int fromInput = (int) std::clamp<juce::int64> (stream.frames - position, 0, n);
        if (fromInput > 0 && stream.read != nullptr)
        {
            result = stream.read (block, position, fromInput);
            if (result.failed())
                break;
            figures.inputPeak = std::max (figures.inputPeak, peakOf (block, 0, fromInput));
        }

        // MIDI events due in this block, at their offsets inside it.
        midi.clear();
        if (stream.midi != nullptr)
        {
            // nextEvent carries over between blocks, so each event is taken once; events timed at
            // or after the end of the render are never delivered.
            for (; nextEvent < stream.midi->getNumEvents(); ++nextEvent)
            {
                const auto when = (juce::int64) stream.midi->getEventTime (nextEvent);
                if (when >= position + n)
                    break;
                // An event timed before the block start still plays, at offset 0.
                midi.addEvent (stream.midi->getEventPointer (nextEvent)->message, (int) std::max<juce::int64> (0, when - position));
            }
        }

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }
        // The meter is sampled after each block, and only its maximum is kept.
        figures.largestReduction = std::max (figures.largestReduction, processor.published.reductionLevel.load());

        // Output frame j of the processor is output frame j - latency of the render.
        const int dropped = (int) std::clamp<juce::int64> (latency - position, 0, n);
        if (dropped < n)
        {
            figures.outputPeak = std::max (figures.outputPeak, peakOf (block, dropped, n - dropped));
            if (stream.write != nullptr)
                result = stream.write (block, dropped, n - dropped);
        }

        position += n;
        // Progress is skipped once a write fails, and the loop condition then ends the render.
        if (result.wasOk() && stream.progress != nullptr)
            result = stream.progress ((double) position / (double) total);
    }

    // Reached after a callback failure too, since break leaves the loop; the early returns above
    // happen before prepareToPlay.
    processor.releaseResources();
    return result;
}

juce::AudioBuffer<float> renderBuffer (Processor& processor, const juce::AudioBuffer<float>& input, double sampleRate,
                                       std::vector<int> blockSizes, Figures* figures, const juce::MidiMessageSequence* midi)
{
    juce::AudioBuffer<float> output (input.getNumChannels(), input.getNumSamples());
    output.clear();
    // Where the next written frame goes; dropped latency frames equal the silent tail, so it ends
    // at the input's length.
    int written = 0;

    Stream stream;
    stream.sampleRate = sampleRate;
    stream.channels = input.getNumChannels();
    stream.frames = input.getNumSamples();
    stream.blockSizes = std::move (blockSizes);
    stream.midi = midi;
    stream.read = [&] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, input, c, (int) start, count);
        return juce::Result::ok();
    };
    stream.write = [&] (const juce::AudioBuffer<float>& block, int offset, int count)
    {
        for (int c = 0; c < output.getNumChannels(); ++c)
            output.copyFrom (c, written, block, c, offset, count);
        written += count;
        return juce::Result::ok();
    };

    Figures local;
    // The in-memory callbacks never fail, so an empty result means the channel count, block sizes
    // or bus layout were refused.
    if (render (processor, stream, figures != nullptr ? *figures : local).failed())
        output.setSize (0, 0);
    return output;
}

} // namespace vendrel::render
