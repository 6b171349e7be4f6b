// The spectrum FIFO between the two threads that share it: the audio thread produces through
// processBlock while the message thread runs the view's timer, paints it and drags its nodes.
// Meant to run under ThreadSanitizer as well (frames, counters, rate, meters and parameters
// are all atomics); the stream must arrive whole, so the spectrum of a steady tone is clean.

#include "editor/EditorTestSupport.h"
#include "editor/SpectrumView.h"

#include <numbers>
#include <thread>

using namespace vendrel;

TEST (SpectrumThreads, AudioThreadProducesWhileTheViewConsumesAndEdits)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocks = 1500; // 8 seconds of audio, produced as fast as the consumer allows
    // Pelloc with every gain at 0 dB is the identity whatever its shared frequency and Q, so the
    // message thread can drag and turn the nodes while the tone passes unchanged: bin 64.
    constexpr double frequency = rate * 64 / 2048;

    Processor processor (15);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    vendrelspectrum::View view (processor);
    view.setSize (990, 240);

    // Frame n of the tone, block by block through the processor (n carries on across calls).
    long long n = 0;
    auto processToneBlock = [&processor, &n]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int i = 0; i < blockSize; ++i, ++n)
        {
            const auto x = 0.5f * (float) std::sin (2.0 * std::numbers::pi * frequency * (double) n / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        processor.processBlock (buffer, midi);
    };

    std::atomic<bool> finished { false };
    std::thread audio ([&]
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The host side of the test waits instead of overrunning the FIFO, so no frame is
            // dropped and the tone stays continuous; the block routine itself never waits.
            while (processor.published.spectrumTap.fillLevel() > vendrel::SpectrumTap::capacity - blockSize)
                std::this_thread::yield();
            processToneBlock();
        }
        finished = true;
    });

    juce::Image canvas (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    const auto now = juce::Time::getCurrentTime();
    auto event = [&] (juce::Point<float> p)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &view, &view, now, p, now, 1, false);
    };

    int ticks = 0;
    while (! finished.load())
    {
        view.timerCallback();
        {
            juce::Graphics g (canvas);
            view.paintEntireComponent (g, false);
        }
        // Drag the 1.6 kHz node along the 0 dB line and turn the shared Q.
        const auto node = view.nodePosition (3);
        view.mouseDown (event (node));
        view.mouseDrag (event ({ 300.0f + (float) (ticks % 400), node.y }));
        view.mouseUp (event (node));
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = (ticks % 2 == 0) ? 0.5f : -0.5f;
        view.mouseWheelMove (event (node), wheel);
        ++ticks;
    }
    audio.join();
    // The view's last tick may have found no whole window waiting after the last one it analysed,
    // and a tick without audio lets the picture sink by 1.5 dB: how the two threads interleave
    // decides that. So the tone goes on here, with the audio thread stopped, until a whole window
    // waits, and the view analyses what is left, its last window reaching back into the frames
    // the audio thread wrote.
    int extraBlocks = 0;
    for (; processor.published.spectrumTap.fillLevel() < 2048u; ++extraBlocks)
        processToneBlock();
    while (processor.published.spectrumTap.fillLevel() >= 2048u)
        view.updateSpectrum();

    EXPECT_GT (ticks, 0);
    EXPECT_EQ (processor.published.spectrumTap.writeCount.load(), (std::uint32_t) ((blocks + extraBlocks) * blockSize));
    EXPECT_LT (processor.published.spectrumTap.fillLevel(), 2048u);
    // Every block arrived whole and in order: one clean line at -6.02 dBFS, nothing elsewhere.
    EXPECT_NEAR (view.spectrumDb[64], -6.02f, 0.05f);
    for (int k = 1; k < 1024; ++k)
        if (k < 60 || k > 68)
            EXPECT_LT (view.spectrumDb[(size_t) k], -60.0f) << "bin " << k;
    EXPECT_TRUE (view.gestureParams.empty());
}
