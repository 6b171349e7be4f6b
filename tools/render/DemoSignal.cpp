#include "DemoSignal.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace vendrel::render
{
namespace
{

constexpr double twoPi = 6.283185307179586476925286766559;
constexpr double beatSeconds = 0.5; // 120 BPM
constexpr int beatsPerBar = 4;

// xorshift32 with a fixed seed per voice: the demo depends on no library generator and no clock.
struct Noise
{
    std::uint32_t state;

    double next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (double) state * (2.0 / 4294967295.0) - 1.0;
    }
};

// The mix is built in double and converted once at the end.
struct Mix
{
    std::vector<double> left, right;

    // Adds voice(t) from `start` for `seconds`, panned by the two gains; t is seconds since start.
    template <typename Voice>
    void add (double rate, double startSeconds, double seconds, double gainL, double gainR, Voice&& voice)
    {
        const auto first = (std::int64_t) std::llround (startSeconds * rate);
        const auto count = (std::int64_t) std::llround (seconds * rate);
        const auto size = (std::int64_t) left.size();
        for (std::int64_t i = 0; i < count && first + i < size; ++i)
        {
            const double v = voice ((double) i / rate);
            left[(size_t) (first + i)] += gainL * v;
            right[(size_t) (first + i)] += gainR * v;
        }
    }
};

} // namespace

juce::AudioBuffer<float> makeDemoSignal (double sampleRate)
{
    const auto frames = (int) std::llround (demoSeconds * sampleRate);
    Mix mix { std::vector<double> ((size_t) frames), std::vector<double> ((size_t) frames) };
    const double rate = sampleRate;
    const int beats = (int) (demoSeconds / beatSeconds);

    Noise kickNoise { 0x9e3779b9u }, snareNoise { 0x85ebca6bu }, hatNoise { 0xc2b2ae35u };

    for (int b = 0; b < beats; ++b)
    {
        const double at = b * beatSeconds;
        const int inBar = b % beatsPerBar;

        // Kick on 1 and 3 and the "and" of 3: a sine swept from about 150 Hz down to 48 Hz
        // (phase accumulated, so the sweep has no steps) with a 2 ms noise click on top.
        const auto kick = [&] (double start)
        {
            double phase = 0.0;
            mix.add (rate, start, 0.6, 0.9, 0.9, [&] (double t)
            {
                phase += twoPi * (48.0 + 100.0 * std::exp (-t / 0.04)) / rate;
                return std::sin (phase) * std::exp (-t / 0.3) + 0.3 * kickNoise.next() * std::exp (-t / 0.002);
            });
        };
        if (inBar == 0 || inBar == 2)
            kick (at);
        if (inBar == 2)
            kick (at + 0.5 * beatSeconds);

        // Snare on 2 and 4: a noise burst over a 185 Hz body.
        if (inBar == 1 || inBar == 3)
            mix.add (rate, at, 0.4, 0.5, 0.5, [&] (double t)
            {
                return 0.5 * snareNoise.next() * std::exp (-t / 0.1) + 0.4 * std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.06);
            });

        // Hats on every eighth, off-beats a little open and to the right: differentiated noise
        // (a first-order high-pass) under a short decay.
        for (int e = 0; e < 2; ++e)
        {
            const double decay = e == 0 ? 0.025 : 0.06;
            double previous = 0.0;
            mix.add (rate, at + e * 0.5 * beatSeconds, 0.15, e == 0 ? 0.15 : 0.09, e == 0 ? 0.12 : 0.16, [&] (double t)
            {
                const double n = hatNoise.next();
                const double high = n - previous;
                previous = n;
                return high * std::exp (-t / decay);
            });
        }
    }

    // Bass: eighth notes around A1 (55 Hz), five harmonics of a saw, a 3 ms attack, a pluck that
    // settles at 55 % and a 20 ms release at the end of each note.
    static constexpr int bassLine[2][8] = { { 0, 0, 12, 0, 3, 0, 5, 7 }, { 0, 0, 12, 0, 3, 5, 3, -2 } };
    const double eighth = 0.5 * beatSeconds;
    for (int n = 0; n < (int) (demoSeconds / eighth); ++n)
    {
        const int bar = n / 8;
        const double frequency = 55.0 * std::pow (2.0, bassLine[bar % 2][n % 8] / 12.0);
        mix.add (rate, n * eighth, eighth, 0.35, 0.35, [&] (double t)
        {
            double saw = 0.0;
            for (int k = 1; k <= 5; ++k)
                saw += std::sin (twoPi * frequency * k * t) / k;
            const double attack = std::min (1.0, t / 0.003);
            const double release = std::min (1.0, (eighth - t) / 0.02);
            return saw * attack * release * (0.55 + 0.45 * std::exp (-t / 0.08));
        });
    }

    // Sustained tone: an A minor triad held for the whole demo, the right side detuned by 0.2 %
    // for width, faded in over a second and out over the last half second.
    for (const double frequency : { 220.0, 261.6255653005986, 329.6275569128699 })
    {
        const auto envelope = [] (double t) { return std::min ({ 1.0, t / 1.0, (demoSeconds - t) / 0.5 }); };
        mix.add (rate, 0.0, demoSeconds, 0.07, 0.0, [&] (double t) { return std::sin (twoPi * frequency * t) * envelope (t); });
        mix.add (rate, 0.0, demoSeconds, 0.0, 0.07, [&] (double t) { return std::sin (twoPi * frequency * 1.002 * t) * envelope (t); });
    }

    // Scaled so the loudest sample sits at -1 dBFS.
    double peak = 0.0;
    for (int i = 0; i < frames; ++i)
        peak = std::max ({ peak, std::abs (mix.left[(size_t) i]), std::abs (mix.right[(size_t) i]) });
    const double scale = peak > 0.0 ? std::pow (10.0, -1.0 / 20.0) / peak : 0.0;

    juce::AudioBuffer<float> demo (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        demo.setSample (0, i, (float) (mix.left[(size_t) i] * scale));
        demo.setSample (1, i, (float) (mix.right[(size_t) i] * scale));
    }
    return demo;
}

juce::MidiMessageSequence makeDemoPhrase (double sampleRate)
{
    juce::MidiMessageSequence phrase;
    const auto at = [sampleRate] (double beats) { return (double) std::llround (beats * beatSeconds * sampleRate); };
    const auto note = [&] (int number, double startBeat, double lengthBeats, juce::uint8 velocity)
    {
        phrase.addEvent (juce::MidiMessage::noteOn (1, number, velocity), at (startBeat));
        phrase.addEvent (juce::MidiMessage::noteOff (1, number), at (startBeat + lengthBeats));
    };

    // Am, F, C, G, two beats each, over a bass note on every beat; the last note ends at 4 s.
    static constexpr int chords[4][3] = { { 57, 60, 64 }, { 53, 57, 60 }, { 55, 60, 64 }, { 55, 59, 62 } };
    static constexpr int roots[4] = { 45, 41, 48, 43 };
    for (int c = 0; c < 4; ++c)
    {
        for (const int n : chords[c])
            note (n, 2.0 * c, 1.75, 90);
        note (roots[c], 2.0 * c, 0.4, 110);
        note (roots[c], 2.0 * c + 1.0, 0.4, 80);
    }
    phrase.sort();
    return phrase;
}

} // namespace vendrel::render
