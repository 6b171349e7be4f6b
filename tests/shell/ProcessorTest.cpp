// The processor as the host sees it: name, parameters, buses, tail, programs, the parameter
// layout built from the catalog, and the cabinet resampler.

#include "shell/Processor.h"
#include "support/ProcessorInspection.h"

#include <gtest/gtest.h>

#include <cmath>

using vendrel::Processor;

// Catalog ID 5 as a host queries it: no MIDI either way, no tail, and a single program that
// answers "Default" for any index, index 3 included although only one program exists.
TEST (Processor, BrakkaAsTheHostSeesIt)
{
    Processor p (5);
    EXPECT_EQ (p.getName(), "Vendrel Brakka");
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (3), "Default");
    EXPECT_TRUE (p.hasEditor());

    // The host's list is in position order with bypass last; each entry must carry an id, so the
    // cast below stops the test at the first one that does not. The name is asked for with a
    // 64-character limit and every version hint is 1.
    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 7);
    const char* ids[] = { "crush", "attack", "sustain", "blend", "tone", "output", "bypass" };
    const char* names[] = { "Crush", "Attack", "Sustain", "Blend", "Tone", "Output", "Bypass" };
    for (int i = 0; i < 7; ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->paramID, ids[i]);
        EXPECT_EQ (withId->getName (64), names[i]);
        EXPECT_EQ (withId->getVersionHint(), 1);
    }
    // The host's bypass is the same object as the last listed parameter, not a second one, so
    // automating either moves both.
    EXPECT_EQ (p.getBypassParameter(), params[6]);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    // The main input bus starts with two channels, so a fresh instance is stereo in.
    EXPECT_EQ (p.getMainBusNumInputChannels(), 2);
}

// One row per family: tail seconds, MIDI input, input bus count and name. IDs 55 and 70 take MIDI
// and have no input bus, ID 70 still gets a name, and ID 0 gets a name of its own; every row has
// exactly one output bus.
TEST (Processor, FamilyPropertiesByCatalogId)
{
    struct Case { int id; double tail; bool midi; int inputBuses; const char* name; };
    for (const auto c : { Case { 5, 0.0, false, 1, "Vendrel Brakka" }, Case { 31, 30.0, false, 1, "Vendrel Aurnel" },
                          Case { 35, 30.0, false, 1, "Vendrel Elvestra" }, Case { 40, 30.0, false, 1, "Vendrel Kellish" },
                          Case { 41, 0.0, false, 1, "Vendrel Lorvane" }, Case { 45, 0.0, false, 1, "Vendrel Parlane" },
                          Case { 48, 0.0, false, 1, "Vendrel Sallowen" },
                          Case { 25, 0.0, false, 1, "Vendrel Delvish" }, Case { 53, 0.0, false, 1, "Vendrel Umbrin" },
                          Case { 55, 10.0, true, 0, "Vendrel Korvith" }, Case { 70, 10.0, true, 0, "Vendrel Unknown Instrument" },
                          Case { 0, 0.0, false, 1, "Vendrel Dynamics / EQ" } })
    {
        // A fresh instance per row, so no state carries from one ID to the next.
        Processor p (c.id);
        EXPECT_EQ (p.getTailLengthSeconds(), c.tail) << c.id;
        EXPECT_EQ (p.acceptsMidi(), c.midi) << c.id;
        EXPECT_EQ (p.getBusCount (true), c.inputBuses) << c.id;
        EXPECT_EQ (p.getBusCount (false), 1) << c.id;
        EXPECT_EQ (p.getName(), c.name) << c.id;
    }
}

// IDs 0, 1 and -4 each build a processor without throwing, and their whole list is the bypass
// parameter.
TEST (Processor, PlaceholderIdsHaveOnlyBypass)
{
    for (int id : { 0, 1, -4 })
    {
        Processor p (id);
        ASSERT_EQ (p.getParameters().size(), 1) << id;
        EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (p.getParameters()[0])->paramID, "bypass");
    }
}

// Product 5 accepts only equal mono or stereo on both sides and refuses mixed, surround and
// no-input layouts; product 55 takes no input and accepts mono or stereo out but not 5.1.
TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { int id; Set in, out; bool accepted; };
    const Case cases[] = {
        { 5, Set::stereo(), Set::stereo(), true },    { 5, Set::mono(), Set::mono(), true },
        { 5, Set::mono(), Set::stereo(), false },     { 5, Set::stereo(), Set::mono(), false },
        { 5, Set::create5point1(), Set::create5point1(), false },
        { 5, Set::disabled(), Set::stereo(), false },
        { 55, Set::disabled(), Set::stereo(), true }, { 55, Set::disabled(), Set::mono(), true },
        { 55, Set::disabled(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        Processor p (c.id);
        juce::AudioProcessor::BusesLayout layout;
        // Only product 5 gets an input bus here; product 55 is given none, matching the zero input
        // buses of its family above.
        if (c.id <= 54)
            layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.accepted)
            << c.id << " " << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

// Ranges of product 5: attack, sustain and tone skew at 0.45, the other three are linear.
TEST (ParameterLayout, RangesSkewAndNormalisedDefaults)
{
    Processor p (5);
    auto range = [&] (const char* id) { return p.parameterState.getParameterRange (id); };

    const auto attack = range ("attack");
    EXPECT_EQ (attack.skew, 0.45f);
    EXPECT_EQ (attack.interval, 0.001f);
    EXPECT_FALSE (attack.symmetricSkew);
    // A skewed default maps to ((default - start) / (end - start)) ^ skew: attack at 3 in 0.1 to
    // 50 gives (2.9 / 49.9) ^ 0.45, about 0.278.
    EXPECT_NEAR (p.parameterState.getParameter ("attack")->getDefaultValue(),
                 std::pow ((3.0 - 0.1) / (50.0 - 0.1), 0.45), 1e-6);
    EXPECT_EQ (range ("sustain").skew, 0.45f);
    EXPECT_EQ (range ("tone").skew, 0.45f);
    for (const char* linear : { "crush", "blend", "output" })
        EXPECT_EQ (range (linear).skew, 1.0f) << linear;
    // For the linear crush the default position is just its fraction of the range.
    EXPECT_NEAR (p.parameterState.getParameter ("crush")->getDefaultValue(), 0.6f, 1e-6);
    EXPECT_EQ (p.parameterState.getParameter ("bypass")->getDefaultValue(), 0.0f);

    // The unit is not passed on as a label, and every value starts at its default (up to the
    // framework's float round trip through the normalised range and the 0.001 grid).
    EXPECT_EQ (p.parameterState.getParameter ("tone")->getLabel(), "");
    // Tone reads back near 8000 and output near 0 rather than exactly, after the trip through the
    // normalised range.
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("tone")->load(), 8000.0f, 1e-3f);
    EXPECT_NEAR (p.parameterState.getRawParameterValue ("output")->load(), 0.0f, 1e-5f);
}

// A host's automation lane may hand over NaN. Taken as a value, it would stick in the block
// routine's smoothing (NaN plus anything stays NaN until the next prepare) and in the saved
// state; it counts as the parameter's default instead. Bypass holds only 0 or 1.
TEST (ParameterLayout, NotANumberFromTheHostCountsAsTheDefault)
{
    // Blocks of 4800 samples at 48 kHz are 100 ms long, the length the smoothing note below relies
    // on.
    Processor p (5);
    p.prepareToPlay (48000.0, 4800);
    auto* tone = p.parameterState.getParameter ("tone");
    auto* bypass = p.getBypassParameter();
    auto raw = [&] (const char* id) { return p.parameterState.getRawParameterValue (id)->load(); };

    // Tone and bypass are moved off their defaults first, so the NaN must bring the default back
    // rather than just leave an earlier value in place.
    tone->setValueNotifyingHost (tone->convertTo0to1 (2000.0f));
    bypass->setValueNotifyingHost (1.0f);
    tone->setValueNotifyingHost (std::nanf (""));
    bypass->setValueNotifyingHost (std::nanf (""));
    // Both the raw value and bypass's normalised value read as the defaults, so a save made now
    // would hold no NaN.
    EXPECT_NEAR (raw ("tone"), 8000.0f, 1e-3f);
    EXPECT_EQ (raw ("bypass"), 0.0f);
    EXPECT_EQ (bypass->getValue(), 0.0f);

    juce::AudioBuffer<float> buffer (2, 4800);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);
    // The snapshot's entry 4 staying finite shows that no NaN reached the block routine.
    EXPECT_TRUE (std::isfinite (inspect (p).snapshot[4]));

    // Beyond the ends the framework's clamp applies; the smoothing follows (100 ms is more than
    // six 15 ms time constants).
    tone->setValueNotifyingHost (1.0e30f);
    bypass->setValueNotifyingHost (0.7f);
    EXPECT_EQ (raw ("tone"), 18000.0f);
    EXPECT_EQ (raw ("bypass"), 1.0f);
    EXPECT_EQ (bypass->getValue(), 1.0f);
    buffer.clear();
    p.processBlock (buffer, midi);
    // Tolerance is 0.01 * 10000 = 100 Hz.
    EXPECT_NEAR (inspect (p).snapshot[4], 18000.0f, 0.01f * 10000.0f);
}

// At equal rates a one-sample response comes back unchanged.
TEST (ResampleLinear, Cases)
{
    EXPECT_EQ (vendrel::resampleLinear ({ 0.5f }, 48000.0, 48000.0), std::vector<float> { 0.5f });

    // 4096 samples at equal rates come back as only their first 2048, unchanged: the output is cut
    // off at 2048 samples.
    std::vector<float> long4096 (4096);
    for (size_t i = 0; i < long4096.size(); ++i)
        long4096[i] = (float) i * 0.001f;
    const auto first = vendrel::resampleLinear (long4096, 44100.0, 44100.0);
    ASSERT_EQ (first.size(), 2048u);
    EXPECT_TRUE (std::equal (first.begin(), first.end(), long4096.begin()));

    std::vector<float> hundred (100);
    for (size_t i = 0; i < hundred.size(); ++i)
        hundred[i] = std::sin ((float) i);
    // 100 samples from 44.1 to 96 kHz give 217, and the last one equals the last input exactly.
    const auto up = vendrel::resampleLinear (hundred, 44100.0, 96000.0);
    ASSERT_EQ (up.size(), 217u);
    EXPECT_EQ (up.back(), hundred[99]);
    // Sample 1 lies at 0.459375 of the way from input 0 to input 1.
    const float f = (float) (44100.0 / 96000.0);
    // Output sample k reads input position k * 44100 / 96000, interpolated linearly between the
    // two neighbours.
    EXPECT_EQ (up[1], f * (hundred[1] - hundred[0]) + hundred[0]);

    // Downsampling never yields fewer than one sample, and an empty response stays empty.
    EXPECT_EQ (vendrel::resampleLinear ({ 1.0f, 2.0f }, 384000.0, 8000.0).size(), 1u);
    EXPECT_TRUE (vendrel::resampleLinear ({}, 48000.0, 44100.0).empty());
}
