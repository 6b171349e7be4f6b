#pragma once
// Offline rendering through a Processor, driven the way a host drives it: buses set for the
// material, prepareToPlay, then processBlock block after block under the callback lock. The
// processor's latency is compensated in what comes out: the first `latency` output frames are
// dropped and `latency` frames of silence are fed after the input, so the output lines up with
// the input and has its length.

#include "shell/Processor.h"

#include <functional>
#include <vector>

namespace vendrel::render
{

// Figures for the summary.
struct Figures
{
    float inputPeak = 0.0f;        // linear, over the input frames
    float outputPeak = 0.0f;       // linear, over the output frames that are kept
    // dB: the largest gain reduction the processor published after a block. Like a host's meter
    // it is read once per block, so unlike the audio it can depend on the block size.
    float largestReduction = 0.0f;
    int latency = 0;               // samples, as reported after prepareToPlay
};

struct Stream
{
    double sampleRate = 48000.0;
    int channels = 2;        // 1 or 2; the processor's buses are set to match (instruments: output only)
    juce::int64 frames = 0;  // input length, and so output length
    // Block lengths, taken in turn and repeated (a host's block size is {512}). Each is at least 1.
    std::vector<int> blockSizes { 512 };

    // Each callback may stop the render by returning a failed result, whose message the render
    // passes on.
    // Fills frames [0, count) of `block` with input frames [start, start + count). Null: the
    // input is silence (instruments).
    std::function<juce::Result (juce::AudioBuffer<float>& block, juce::int64 start, int count)> read;
    // Takes output frames [offset, offset + count) of `block`, in order.
    std::function<juce::Result (const juce::AudioBuffer<float>& block, int offset, int count)> write;
    // Called after every block with the share done (0 to 1); may be null.
    std::function<juce::Result (double done)> progress;
    // Instruments: MIDI events with timestamps in samples from the start of the input.
    const juce::MidiMessageSequence* midi = nullptr;
};

// Renders the stream through the processor and fills the figures. Fails when the processor
// cannot take the channel layout or a callback stopped the render.
juce::Result render (Processor& processor, const Stream& stream, Figures& figures);

// The whole input in memory: the output has the input's channels and length (no channels and
// no frames when the processor cannot take the layout).
juce::AudioBuffer<float> renderBuffer (Processor& processor, const juce::AudioBuffer<float>& input,
                                       double sampleRate, std::vector<int> blockSizes = { 512 },
                                       Figures* figures = nullptr, const juce::MidiMessageSequence* midi = nullptr);

} // namespace vendrel::render
