// Every product of the dynamics family (catalog IDs 2 to 20) through the real processor, at every
// sample rate from 8 kHz to 384 kHz and with every parameter at its minimum, maximum and default:
// silence stays exactly silent (also after a burst has rung out), hostile input never leaks NaN,
// infinities or subnormals, the output does not depend on how the host cuts the blocks, and a
// second prepare starts from exactly the same state as the first.

#include "shell/Processor.h"
#include "support/ProcessorInspection.h"
#include "engines/dynamics/DynamicsEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using vendrel::Processor;

namespace
{

const double everyRate[] = { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 };

struct Setting
{
    std::string name;
    std::vector<float> values;
};

// Defaults, everything at its minimum, everything at its maximum, then each parameter alone at
// either end with the others at their defaults.
std::vector<Setting> settingsFor (const vendrelsuite::ProductDescriptor& d)
{
    const int n = d.parameterCount;
    Setting defaults { "defaults", {} }, low { "all minimum", {} }, high { "all maximum", {} };
    for (int j = 0; j < n; ++j)
    {
        defaults.values.push_back (d.parameters[j].defaultValue);
        low.values.push_back (d.parameters[j].minimum);
        high.values.push_back (d.parameters[j].maximum);
    }
    std::vector<Setting> settings { defaults, low, high };
    for (int j = 0; j < n; ++j)
    {
        for (bool top : { false, true })
        {
            Setting s { std::string (d.parameters[j].id) + (top ? " maximum" : " minimum"), defaults.values };
            s.values[(size_t) j] = top ? d.parameters[j].maximum : d.parameters[j].minimum;
            settings.push_back (s);
        }
    }
    return settings;
}

struct Stereo
{
    std::vector<float> left, right;
    size_t size() const { return left.size(); }
};

// About 40 ms of drum-like bursts, a bass and a tone, peaking near full scale: enough to drive
// every detector into attack and release.
Stereo programme (int frames, double rate)
{
    Stereo s { std::vector<float> ((size_t) frames), std::vector<float> ((size_t) frames) };
    std::uint32_t seed = 2024u;
    for (int i = 0; i < frames; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const float noise = (float) (seed >> 8) * (1.0f / 8388608.0f) - 1.0f;
        const double t = i / rate;
        const float hit = (float) std::exp (-std::fmod (t, 0.02) * 200.0) * noise;
        const float bass = 0.3f * (float) std::sin (6.283185307179586 * 70.0 * t);
        const float tone = 0.2f * (float) std::sin (6.283185307179586 * 1300.0 * t);
        s.left[(size_t) i] = 0.6f * hit + bass + tone;
        s.right[(size_t) i] = 0.5f * hit + bass - tone;
    }
    return s;
}

Stereo silence (int frames) { return { std::vector<float> ((size_t) frames, 0.0f), std::vector<float> ((size_t) frames, 0.0f) }; }

Stereo hostile (int frames)
{
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 0.5f, 1e-40f, -0.25f,
                             std::numeric_limits<float>::max(), -1.0f };
    Stereo s = silence (frames);
    for (int i = 0; i < frames; ++i)
    {
        s.left[(size_t) i] = values[(size_t) i % 10];
        s.right[(size_t) i] = values[(size_t) (i * 3 + 1) % 10];
    }
    return s;
}

bool isSubnormal (float x) { return std::fpclassify (x) == FP_SUBNORMAL; }

// One processor per product, prepared again for every setting and rate (prepare is the engine's
// only reset, which the last test checks on its own).
class Rig
{
public:
    explicit Rig (int id) : processor (id) {}

    void apply (const std::vector<float>& values)
    {
        // The raw values themselves, so the ends of each range arrive exactly (no host-side snapping).
        for (size_t j = 0; j < values.size(); ++j)
            inspect (processor).rawValues[j]->store (values[j]);
    }

    void prepare (double rate) { processor.prepareToPlay (rate, 512); }

    // Processes the signal in place, cut into blocks of the given sizes (repeated as needed).
    void run (Stereo& s, const std::vector<int>& blocks = { 512 })
    {
        juce::MidiBuffer midi;
        size_t start = 0, k = 0;
        while (start < s.size())
        {
            const int n = (int) std::min ((size_t) blocks[k++ % blocks.size()], s.size() - start);
            float* channels[] = { s.left.data() + start, s.right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, n);
            processor.processBlock (buffer, midi);
            start += (size_t) n;
        }
    }

    bool publishedValuesFinite() const
    {
        bool ok = std::isfinite (processor.published.reductionLevel.load()) && std::isfinite (processor.published.outputPeak.load());
        for (const auto& m : processor.published.engineMeters)
            ok = ok && std::isfinite (m.load());
        return ok;
    }

    // The processor turns a non-finite output into silence and the output stage reports a NaN
    // reduction as 0, so a level or filter state poisoned by hostile input would only show as a
    // product gone quiet for good. Look at the engine's own state instead.
    bool engineStateFinite() const
    {
        const auto* model = dynamic_cast<const vendrel::Model<vendrelsuite::DynamicsEngine>*> (&inspect (processor).engine);
        if (model == nullptr)
            return false;
        const auto& e = model->engine;
        bool ok = std::isfinite (e.lfoPhase) && std::isfinite (e.reductionDb) && std::isfinite (e.feedbackPeak);
        auto all = [&ok] (const auto& values)
        {
            for (const auto& v : values)
                ok = ok && std::isfinite (v);
        };
        all (e.bandMeters);
        all (e.envelope);
        all (e.gain);
        all (e.crossover);
        for (const auto& channel : e.ladder)
            all (channel);
        all (e.halfBandPrevious);
        all (e.halfBandSmooth);
        all (e.peakTree);
        for (const auto& s : e.sections)
            ok = ok && std::isfinite (s.z1) && std::isfinite (s.z2) && std::isfinite (s.b0) && std::isfinite (s.a1);
        for (const auto& pair : e.lookaheadRing)
            ok = ok && std::isfinite (pair.first) && std::isfinite (pair.second);
        return ok;
    }

    Processor processor;
};

// Index of the first sample that fails the predicate, or -1.
template <typename Predicate>
long firstFailing (const Stereo& s, Predicate ok)
{
    for (size_t i = 0; i < s.size(); ++i)
        if (! ok (s.left[i]) || ! ok (s.right[i]))
            return (long) i;
    return -1;
}

long firstDifference (const Stereo& a, const Stereo& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a.left[i] != b.left[i] || a.right[i] != b.right[i])
            return (long) i;
    return -1;
}

class DynamicsFamilySweep : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P (DynamicsFamilySweep, SilenceAndHostileInputAtEveryRateAndSetting)
{
    const int id = GetParam();
    Rig rig (id);
    const auto settings = settingsFor (rig.processor.descriptor);
    auto finite = [] (float x) { return std::isfinite (x); };
    auto clean = [] (float x) { return std::isfinite (x) && ! isSubnormal (x); };
    auto zero = [] (float x) { return x == 0.0f; };

    for (const auto& setting : settings)
    {
        for (const double rate : everyRate)
        {
            const auto where = [&] { return "id " + std::to_string (id) + ", " + setting.name + ", " + std::to_string ((int) rate) + " Hz"; };
            rig.apply (setting.values);
            rig.prepare (rate);

            // Silence from a fresh state is exact silence from the first sample on.
            auto quiet = silence (1024);
            rig.run (quiet);
            ASSERT_EQ (firstFailing (quiet, zero), -1) << where() << ": silence in, sound out";

            // A burst, then silence: the output rings out to exact zeros (never through subnormals)
            // within ten seconds and stays there. The slowest ring-down of the family is a
            // linear one, not a fault: Pelloc with every bell at +18 dB and Q 10 puts a bell at
            // 90 Hz whose poles are about 3 Hz wide (a 0.1 s time constant), and its tail takes
            // about 5.3 s to fall from full scale to the 1e-25 flush level.
            auto burst = programme (2048, rate);
            rig.run (burst);
            ASSERT_EQ (firstFailing (burst, clean), -1) << where() << ": the burst";
            const int budget = (int) (10.0 * rate);
            int silentRun = 0, elapsed = 0;
            while (silentRun < 4096 && elapsed < budget)
            {
                auto tail = silence (512);
                rig.run (tail);
                ASSERT_EQ (firstFailing (tail, clean), -1) << where() << ": the tail at " << elapsed;
                silentRun = firstFailing (tail, zero) == -1 ? silentRun + 512 : 0;
                elapsed += 512;
            }
            ASSERT_GE (silentRun, 4096) << where() << ": the tail never reached exact silence";
            ASSERT_TRUE (rig.publishedValuesFinite()) << where();

            // NaN, infinities, 1e30 and the largest float in, finite out, and finite afterwards.
            auto bad = hostile (1024);
            rig.run (bad);
            ASSERT_EQ (firstFailing (bad, finite), -1) << where() << ": hostile input";
            ASSERT_TRUE (rig.publishedValuesFinite()) << where() << ": hostile input";
            ASSERT_TRUE (rig.engineStateFinite()) << where() << ": hostile input left a non-finite engine state";
            auto after = programme (1024, rate);
            rig.run (after);
            ASSERT_EQ (firstFailing (after, finite), -1) << where() << ": after hostile input";
            ASSERT_TRUE (rig.publishedValuesFinite()) << where() << ": after hostile input";
            ASSERT_TRUE (rig.engineStateFinite()) << where() << ": after hostile input";
        }
    }
}

TEST_P (DynamicsFamilySweep, OutputDoesNotDependOnTheBlockSizes)
{
    const int id = GetParam();
    Rig rig (id);
    const auto settings = settingsFor (rig.processor.descriptor);
    std::mt19937 random ((unsigned) id);
    std::uniform_int_distribution<int> size (1, 512);

    for (const auto& setting : settings)
    {
        // Every setting at 48 kHz; the defaults at every rate.
        std::vector<double> rates { 48000.0 };
        if (setting.name == "defaults")
            rates.assign (std::begin (everyRate), std::end (everyRate));

        for (const double rate : rates)
        {
            auto input = programme (3072, rate);
            input.left.resize (4096, 0.0f);
            input.right.resize (4096, 0.0f);

            rig.apply (setting.values);
            rig.prepare (rate);
            auto reference = input;
            rig.run (reference, { 512 });
            const float reduction = rig.processor.published.reductionLevel.load();

            std::vector<std::vector<int>> patterns { { 1 }, { 7 }, { 64 } };
            for (int k = 0; k < 3; ++k)
            {
                std::vector<int> split;
                for (int i = 0; i < 40; ++i)
                    split.push_back (size (random));
                patterns.push_back (split);
            }
            for (const auto& pattern : patterns)
            {
                rig.prepare (rate);
                auto cut = input;
                rig.run (cut, pattern);
                ASSERT_EQ (firstDifference (reference, cut), -1)
                    << "id " << id << ", " << setting.name << ", " << rate << " Hz, blocks of " << pattern.front()
                    << (pattern.size() > 1 ? " and random sizes" : "");
                ASSERT_EQ (rig.processor.published.reductionLevel.load(), reduction) << "id " << id << ", " << setting.name;
            }
        }
    }
}

TEST_P (DynamicsFamilySweep, PrepareTwiceGivesIdenticalOutput)
{
    const int id = GetParam();
    Rig rig (id);
    const auto settings = settingsFor (rig.processor.descriptor);
    const auto input = programme (4096, 48000.0);

    for (size_t s : { (size_t) 0, (size_t) 2 }) // defaults and everything at its maximum
    {
        for (const double rate : { 44100.0, 96000.0 })
        {
            rig.apply (settings[s].values);
            rig.prepare (rate);
            auto first = input;
            rig.run (first);

            // Prepared twice in a row, after audio has run.
            rig.prepare (rate);
            rig.prepare (rate);
            auto second = input;
            rig.run (second);
            ASSERT_EQ (firstDifference (first, second), -1) << "id " << id << ", " << settings[s].name << ", " << rate;

            // After a detour to another rate, with other audio and other settings.
            rig.apply (settings[1].values);
            rig.prepare (rate == 44100.0 ? 192000.0 : 8000.0);
            auto detour = hostile (777);
            rig.run (detour);
            rig.apply (settings[s].values);
            rig.prepare (rate);
            auto third = input;
            rig.run (third);
            ASSERT_EQ (firstDifference (first, third), -1) << "id " << id << ", " << settings[s].name << ", " << rate << " after a detour";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (EveryProduct, DynamicsFamilySweep, ::testing::Range (2, 21),
                          [] (const ::testing::TestParamInfo<int>& info)
                          { return "Id" + std::to_string (info.param) + vendrelsuite::describeDynamics (info.param).name; });
