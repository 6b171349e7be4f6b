// The built VST3 module loaded through the framework's VST3 hosting, the way a DAW loads it: what
// the host lists, the parameters it sees, audio through the module against the same processor
// run in-process, state carried from one hosted instance to a fresh one, and the editor.

#include "HostSupport.h"

#include "catalog/Catalog.h"
#include "shell/Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

const auto& build = hosttest::expectedBuild();
constexpr double rate = 48000.0;
constexpr int maxBlock = 512;

std::unique_ptr<juce::PluginDescription> describeBundle (juce::VST3PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, hosttest::hostedPluginPath());
    if (found.size() != 1)
        return nullptr;
    return std::make_unique<juce::PluginDescription> (*found[0]);
}

class HostedPlugin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        description = describeBundle (format);
        ASSERT_NE (description, nullptr) << "the host does not list exactly one plug-in in " << hosttest::hostedPluginPath();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, rate, maxBlock, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::VST3PluginFormat format;
    std::unique_ptr<juce::PluginDescription> description;
};

// The id a VST3 host stores automation under: the framework's VST3 client hashes the string id
// and clears the top bit (some hosts refuse negative ids).
juce::String vst3ParameterId (const std::string& id)
{
    return juce::String ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu);
}

//==============================================================================
// A few seconds that look like a mix bus: kick and snare hits, a bass line and a sustained tone
// with vibrato, slightly different per side. Peaks reach about -2 dBFS, quiet passages sit far
// below, so a compressor moves in and out of reduction.
juce::AudioBuffer<float> programSignal (double seconds, double sampleRate = rate)
{
    const int frames = (int) (seconds * sampleRate);
    juce::AudioBuffer<float> signal (2, frames);
    juce::Random random (0x5eed);
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < frames; ++i)
    {
        const double t = i / sampleRate;
        const double beat = std::fmod (t, 0.5);
        const double kick = std::sin (twoPi * 50.0 * beat * (1.0 + 2.0 * std::exp (-beat * 40.0))) * std::exp (-beat * 9.0);
        const double offbeat = std::fmod (t + 0.25, 0.5);
        const double snare = (random.nextDouble() * 2.0 - 1.0) * std::exp (-offbeat * 25.0);
        const double bass = 0.25 * std::sin (twoPi * (t < 1.0 ? 41.2 : 55.0) * t);
        const double tone = 0.12 * std::sin (twoPi * 440.0 * t + 0.6 * std::sin (twoPi * 5.0 * t));
        signal.setSample (0, i, (float) (0.55 * kick + 0.35 * snare + bass + tone));
        signal.setSample (1, i, (float) (0.55 * kick + 0.25 * snare + 0.9 * bass + 1.2 * tone));
    }
    return signal;
}

// Index of the first sample that differs between the first channels of a and b, or -1.
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channels, int& channel)
{
    for (channel = 0; channel < channels; ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (! (a.getSample (channel, i) == b.getSample (channel, i)))
                return i;
    return -1;
}

// A non-default normalised value for every product parameter.
// A normalised value for parameter `index` spread over the range; never the parameter's default
// (a product whose default happens to sit on the spread gets the value half a range away).
float nonDefaultValue (const juce::AudioProcessor& processor, int index)
{
    const float spread = (float) std::fmod (0.83 + 0.37 * index, 1.0);
    const float normalisedDefault = processor.getParameters()[index]->getDefaultValue();
    return std::abs (spread - normalisedDefault) > 0.01f ? spread : (float) std::fmod (spread + 0.5, 1.0);
}

void setNormalised (juce::AudioProcessor& processor, int index, float value)
{
    processor.getParameters()[index]->setValueNotifyingHost (value);
}

// Runs the same blocks through the hosted instance and the in-process processor and returns a
// description of the first difference, or an empty string when every sample matched. `beforeBlock`
// may change parameters on both sides; `bypassedBlock` says which blocks go through
// processBlockBypassed.
template <typename BeforeBlock, typename BypassedBlock>
std::string processSideBySide (juce::AudioProcessor& hosted, juce::AudioProcessor& reference,
                               const juce::AudioBuffer<float>& input, BeforeBlock&& beforeBlock,
                               BypassedBlock&& bypassedBlock, bool& anyProcessing)
{
    // Block sizes a host may use, a single sample and an empty block among them.
    const int sizes[] = { 512, 100, 1, 333, 64, 0, 511, 256 };
    const int channels = hosted.getTotalNumOutputChannels();
    if (channels != reference.getTotalNumOutputChannels() || channels < 1)
        return "the two sides have different layouts";
    juce::AudioBuffer<float> a (channels, maxBlock), b (channels, maxBlock);
    juce::MidiBuffer midiA, midiB;
    anyProcessing = false;

    int position = 0;
    for (int block = 0; position < input.getNumSamples(); ++block)
    {
        const int n = std::min (sizes[block % std::size (sizes)], input.getNumSamples() - position);
        beforeBlock (block);

        a.setSize (channels, n, false, false, true);
        b.setSize (channels, n, false, false, true);
        for (int c = 0; c < channels; ++c)
        {
            a.copyFrom (c, 0, input, build.instrument ? 0 : c, position, n);
            b.copyFrom (c, 0, input, build.instrument ? 0 : c, position, n);
        }
        midiA.clear();
        midiB.clear();
        if (build.instrument && n >= 8)
        {
            // Instruments: the host turns notes into VST3 note events (each at its own sample),
            // and the pedal and the bend into changes of the framework's controller parameters,
            // which the module turns back into MIDI. The framework's VST3 host carries one value
            // per parameter and block, at the block's first sample, so controllers change only
            // at sample 0 of blocks where no note starts: what the module receives is then
            // exactly what the in-process processor receives.
            const int note = 48 + block % 24;
            for (auto* midi : { &midiA, &midiB })
            {
                switch (block % 4)
                {
                    case 0:
                        midi->addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                        midi->addEvent (juce::MidiMessage::noteOff (1, note - 8), n / 3);
                        break;
                    case 1:
                        midi->addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
                        midi->addEvent (juce::MidiMessage::pitchWheel (1, (block * 1031) % 16384), 0);
                        break;
                    case 2:
                        midi->addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
                        break;
                    default:
                        break;
                }
            }
        }

        if (bypassedBlock (block))
        {
            hosted.processBlockBypassed (a, midiA);
            reference.processBlockBypassed (b, midiB);
        }
        else
        {
            hosted.processBlock (a, midiA);
            reference.processBlock (b, midiB);
        }

        int channel = 0;
        if (const int i = firstDifference (a, b, channels, channel); i >= 0)
            return "block " + std::to_string (block) + " (frames " + std::to_string (position) + "+" + std::to_string (n)
                 + "), channel " + std::to_string (channel) + ", sample " + std::to_string (i) + ": hosted "
                 + juce::String (a.getSample (channel, i), 9).toStdString() + ", in-process "
                 + juce::String (b.getSample (channel, i), 9).toStdString();

        // Processing shows as any difference from the input, as the host's delay compensation
        // lines it up (bypassed output is the input, delayed by the reported latency).
        const int latency = reference.getLatencySamples();
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const int source = position + i - latency;
                const float dry = source >= 0 ? input.getSample (build.instrument ? 0 : c, source) : 0.0f;
                anyProcessing = anyProcessing || a.getSample (c, i) != dry;
            }
        position += n;
    }
    return {};
}

// What each product reports at 48 kHz, worked from its delay: the lookahead limiter's 10 ms
// rounded up, the tape models' trunc(0.004 x rate), the flanger's ceil(0.012 x rate), the
// sideband shifter's fixed 64-tap Hilbert centre, the pitch products' trunc(0.03 x rate). Every
// other product answers at once.
int latencyAt48k (int catalogId)
{
    struct Case { int id; int samples; };
    constexpr Case cases[] { { 9, 480 }, { 21, 192 }, { 23, 192 }, { 42, 576 }, { 48, 64 }, { 50, 1440 }, { 51, 1440 } };
    for (const auto& c : cases)
        if (c.id == catalogId)
            return c.samples;
    return 0;
}

//==============================================================================
TEST_F (HostedPlugin, HostListsOnePlugInOfThisBuild)
{
    EXPECT_EQ (description->name.toStdString(), build.name);
    EXPECT_EQ (description->descriptiveName.toStdString(), build.name);
    EXPECT_EQ (description->manufacturerName, hosttest::vendor);
    EXPECT_EQ (description->version, hosttest::version);
    EXPECT_EQ (description->category.toStdString(), build.subCategories);
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_EQ (description->isInstrument, build.instrument);
    EXPECT_EQ (description->numInputChannels, build.instrument ? 0 : 2);
    EXPECT_EQ (description->numOutputChannels, 2);
}

TEST_F (HostedPlugin, LoadedInstanceProperties)
{
    auto hosted = load();
    ASSERT_NE (hosted, nullptr);
    vendrel::Processor reference (build.catalogId);

    EXPECT_EQ (hosted->getName().toStdString(), build.name);
    EXPECT_EQ (hosted->getPluginDescription().manufacturerName, hosttest::vendor);
    EXPECT_EQ (hosted->getTotalNumInputChannels(), build.instrument ? 0 : 2);
    EXPECT_EQ (hosted->getTotalNumOutputChannels(), 2);
    // No MIDI buses for effects; instruments take notes and never send any.
    EXPECT_EQ (hosted->acceptsMidi(), build.instrument);
    EXPECT_FALSE (hosted->producesMidi());

    hosted->prepareToPlay (rate, maxBlock);
    reference.prepareToPlay (rate, maxBlock);
    // The latency the module found in prepareToPlay reaches the host through its event loop.
    hosttest::runHostEventLoop (200);
    EXPECT_EQ (hosted->getLatencySamples(), reference.getLatencySamples());
    EXPECT_EQ (hosted->getLatencySamples(), latencyAt48k (build.catalogId));
    EXPECT_DOUBLE_EQ (hosted->getTailLengthSeconds(), reference.getTailLengthSeconds());

    auto* bypass = hosted->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_EQ (bypass, hosted->getParameters()[(int) build.parameterIds.size() - 1]) << "bypass comes after the product's own";
    hosted->releaseResources();
}

TEST_F (HostedPlugin, ParametersInOrderAsTheHostSeesThem)
{
    auto hosted = load();
    ASSERT_NE (hosted, nullptr);
    vendrel::Processor reference (build.catalogId);

    if (build.catalogId == 5)
    {
        // The headline build, spelled out.
        const std::vector<std::string> names { "Crush", "Attack", "Sustain", "Blend", "Tone", "Output", "Bypass" };
        EXPECT_EQ (build.parameterNames, names);
    }

    const auto& params = hosted->getParameters();
    const auto& own = reference.getParameters();
    const int ours = (int) build.parameterNames.size();
    ASSERT_EQ (own.size(), ours);
    ASSERT_EQ (params.size(), ours + build.midiControllerParameters);

    for (int j = 0; j < ours; ++j)
    {
        SCOPED_TRACE ("parameter " + std::to_string (j) + " " + build.parameterIds[(size_t) j]);
        auto* p = params[j];
        EXPECT_EQ (p->getName (100).toStdString(), build.parameterNames[(size_t) j]);
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vst3ParameterId (build.parameterIds[(size_t) j]));

        EXPECT_FLOAT_EQ (p->getDefaultValue(), own[j]->getDefaultValue());
        EXPECT_EQ (p->getValue(), own[j]->getValue()) << "a fresh instance starts at the defaults";
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_EQ (p->isDiscrete(), own[j]->isDiscrete());
        if (own[j]->isDiscrete())
            EXPECT_EQ (p->getNumSteps(), own[j]->getNumSteps());
        // The host shows the plug-in's own value text.
        EXPECT_EQ (p->getText (p->getDefaultValue(), 128), own[j]->getText (own[j]->getDefaultValue(), 128));
    }

    // Whatever follows is the framework's MIDI controller emulation, hidden from automation.
    for (int j = ours; j < params.size(); ++j)
    {
        EXPECT_TRUE (params[j]->getName (100).startsWith ("MIDI CC ")) << params[j]->getName (100);
        EXPECT_FALSE (params[j]->isAutomatable());
    }
}

struct ProcessingCase
{
    const char* what;
    double rate;
    int channels;
};

class HostedProcessing : public HostedPlugin, public ::testing::WithParamInterface<ProcessingCase>
{
};

TEST_P (HostedProcessing, AudioThroughTheModuleEqualsTheProcessorInProcess)
{
    const auto& c = GetParam();
    auto hosted = load();
    ASSERT_NE (hosted, nullptr);
    vendrel::Processor reference (build.catalogId);

    // The layout the host asks for: mono or stereo, on the input too unless it is an instrument.
    juce::AudioProcessor::BusesLayout layout;
    const auto set = c.channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! build.instrument)
        layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    ASSERT_TRUE (hosted->setBusesLayout (layout));
    ASSERT_TRUE (reference.setBusesLayout (layout));

    hosted->prepareToPlay (c.rate, maxBlock);
    reference.prepareToPlay (c.rate, maxBlock);

    const int productParameters = (int) build.parameterIds.size() - 1;
    const int bypassIndex = productParameters;
    const auto input = programSignal (2.5, c.rate);

    // Parameters move at the start, move again mid-stream, bypass is switched on and off by its
    // parameter, and a stretch runs through processBlockBypassed: on both sides at the same blocks.
    auto beforeBlock = [&] (int block)
    {
        for (auto* side : { (juce::AudioProcessor*) hosted.get(), (juce::AudioProcessor*) &reference })
        {
            if (block == 0)
                for (int j = 0; j < productParameters; ++j)
                    setNormalised (*side, j, nonDefaultValue (*side, j));
            if (block == 40)
                for (int j = 0; j < productParameters; ++j)
                    setNormalised (*side, j, std::fmod (nonDefaultValue (*side, j) + 0.45f, 1.0f));
            if (block == 90)
                setNormalised (*side, bypassIndex, 1.0f);
            if (block == 120)
                setNormalised (*side, bypassIndex, 0.0f);
        }
    };
    auto bypassedBlock = [] (int block) { return block >= 160 && block < 190; };

    bool anyProcessing = false;
    EXPECT_EQ (processSideBySide (*hosted, reference, input, beforeBlock, bypassedBlock, anyProcessing), "");
    if (! build.instrument) // an instrument has no input to differ from
        EXPECT_TRUE (anyProcessing) << "the output never differed from the input";
    hosted->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (RatesAndLayouts, HostedProcessing,
                          ::testing::Values (ProcessingCase { "stereo48k", 48000.0, 2 },
                                             ProcessingCase { "stereo44k1", 44100.0, 2 },
                                             ProcessingCase { "mono96k", 96000.0, 1 }),
                          [] (const auto& info) { return std::string (info.param.what); });

struct StateCase
{
    const char* what;
    bool bypass;
};

class HostedState : public HostedPlugin, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P (HostedState, FreshInstanceGetsBackEveryParameter)
{
    const int count = (int) build.parameterIds.size();
    const int bypassIndex = count - 1;

    // Every product parameter away from its default, bypass as the case says.
    auto configure = [&] (juce::AudioProcessor& processor)
    {
        for (int j = 0; j < bypassIndex; ++j)
            setNormalised (processor, j, nonDefaultValue (processor, j));
        setNormalised (processor, bypassIndex, GetParam().bypass ? 1.0f : 0.0f);
    };

    juce::MemoryBlock hostedState;
    {
        auto saved = load();
        ASSERT_NE (saved, nullptr);
        configure (*saved);
        saved->getStateInformation (hostedState);
    }

    // The same settings through the in-process processor's own state: what the fresh hosted
    // instance must end up with.
    vendrel::Processor configured (build.catalogId);
    configure (configured);
    juce::MemoryBlock ownState;
    configured.getStateInformation (ownState);
    vendrel::Processor reference (build.catalogId);
    reference.setStateInformation (ownState.getData(), (int) ownState.getSize());

    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (hostedState.getData(), (int) hostedState.getSize());

    const auto& params = restored->getParameters();
    ASSERT_EQ (params.size(), count + build.midiControllerParameters);
    for (int j = 0; j < count; ++j)
    {
        SCOPED_TRACE ("parameter " + build.parameterIds[(size_t) j]);
        auto* own = reference.getParameters()[j];
        EXPECT_EQ (params[j]->getValue(), own->getValue());
        if (j < bypassIndex)
            EXPECT_NE (params[j]->getValue(), own->getDefaultValue()) << "the case must move every parameter";
    }

    // Not only the host's view: the processor inside the module runs with the restored values.
    restored->prepareToPlay (rate, maxBlock);
    reference.prepareToPlay (rate, maxBlock);
    bool anyProcessing = false;
    EXPECT_EQ (processSideBySide (*restored, reference, programSignal (1.0), [] (int) {}, [] (int) { return false; },
                                  anyProcessing),
               "");
    if (! build.instrument)
        EXPECT_EQ (anyProcessing, ! GetParam().bypass);
    restored->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Bypass, HostedState,
                          ::testing::Values (StateCase { "processing", false }, StateCase { "bypassed", true }),
                          [] (const auto& info) { return std::string (info.param.what); });

} // namespace

namespace
{

// The state a VST3 host writes for a module: the component's stream under "IComponent", base64,
// in the framework's binary-wrapped XML (what a DAW's project keeps).
juce::MemoryBlock hostStateHolding (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

TEST_F (HostedPlugin, LoadedImpulseResponseComesBackInAFreshInstance)
{
    if (! vendrelsuite::traitsOf (build.catalogId).impulseResponse)
        GTEST_SKIP() << "this product loads no impulse response";

    // A response no procedural cabinet makes, recorded at 44.1 kHz so it is resampled on the way
    // in at 48 kHz: a decaying ring 300 taps long.
    std::vector<float> response (300);
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = (float) (std::exp (-(double) i / 40.0) * std::cos (0.37 * (double) i));

    vendrel::Processor configured (build.catalogId);
    configured.installCabinet (response, 44100.0, "ring.wav");
    juce::MemoryBlock ownState;
    configured.getStateInformation (ownState);

    // The response reaches a hosted instance in its state, the module saves it again, and a
    // fresh instance restored from what the module saved plays it.
    juce::MemoryBlock savedByModule;
    {
        auto first = load();
        ASSERT_NE (first, nullptr);
        const auto blob = hostStateHolding (ownState);
        first->setStateInformation (blob.getData(), (int) blob.getSize());
        first->getStateInformation (savedByModule);
    }
    auto restored = load();
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (savedByModule.getData(), (int) savedByModule.getSize());

    vendrel::Processor reference (build.catalogId);
    reference.setStateInformation (ownState.getData(), (int) ownState.getSize());
    restored->prepareToPlay (rate, maxBlock);
    reference.prepareToPlay (rate, maxBlock);
    const auto input = programSignal (1.0);
    bool anyProcessing = false;
    EXPECT_EQ (processSideBySide (*restored, reference, input, [] (int) {}, [] (int) { return false; }, anyProcessing), "");

    // And it is the loaded response that plays, not the procedural cabinet.
    vendrel::Processor procedural (build.catalogId);
    procedural.prepareToPlay (rate, maxBlock);
    vendrel::Processor loaded (build.catalogId);
    loaded.setStateInformation (ownState.getData(), (int) ownState.getSize());
    loaded.prepareToPlay (rate, maxBlock);
    EXPECT_NE (processSideBySide (loaded, procedural, input, [] (int) {}, [] (int) { return false; }, anyProcessing), "");
    restored->releaseResources();
}

} // namespace
