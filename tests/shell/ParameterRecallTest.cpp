// Exact recall: a value a parameter holds comes back bit for bit from its normalised position,
// which is the way the framework restores a saved state. The plain inverse of a skewed range in
// single precision lands one float off for some values (a skewed "Hz" knob at 2219.49, the
// default 4500 Hz of a 30 to 18000 Hz cutoff), and those then snap to a neighbouring value.

#include "support/CatalogSweep.h"
#include "support/TestEngines.h"

#include <gtest/gtest.h>

#include <cstring>

using vendrel::Processor;

namespace
{

juce::uint32 bitsOf (float value)
{
    juce::uint32 bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

juce::MemoryBlock blobOf (Processor& p)
{
    juce::MemoryBlock m;
    p.getStateInformation (m);
    return m;
}

} // namespace

// Every value a parameter can take (here: those at 40001 evenly spaced positions and the 64
// floats at each end of the normalised range) maps back onto itself, for every parameter of
// every product: linear and skewed, small and wide ranges, negative starts.
TEST (ParameterRecall, EveryReachableValueComesBackFromItsPosition)
{
    for (int id : vendreltest::distinctProducts())
    {
        Processor p (id);
        for (int j = 0; j < p.descriptor.parameterCount; ++j)
        {
            const auto& spec = p.descriptor.parameters[j];
            const auto& parameter = *p.parameterState.getParameter (spec.id);
            int failures = 0;
            const auto check = [&] (float position)
            {
                const float value = parameter.convertFrom0to1 (position);
                const float back = parameter.convertFrom0to1 (parameter.convertTo0to1 (value));
                if (bitsOf (back) != bitsOf (value) && ++failures <= 3)
                    ADD_FAILURE() << id << " \"" << spec.id << "\": " << juce::String (value, 9) << " comes back as "
                                  << juce::String (back, 9) << " (position " << position << ")";
            };
            for (int k = 0; k <= 40000; ++k)
                check ((float) k / 40000.0f);
            float low = 0.0f, high = 1.0f;
            for (int k = 0; k < 64; ++k, low = std::nextafter (low, 1.0f), high = std::nextafter (high, 0.0f))
            {
                check (low);
                check (high);
            }
        }
    }
}

// The values the stress suite first found, and one of each kind of range, set in units as an
// editor or a host would: a save restores them bit for bit in a fresh instance, which then saves
// the very same bytes.
TEST (ParameterRecall, ASavedValueRestoresBitForBit)
{
    struct Case
    {
        int id;
        const char* parameter;
        float value;
    };
    const Case cases[] = {
        { 39, "damping", 2219.49f }, // skewed "Hz", 500 to 18000
        { 55, "cutoff", 4500.0f },   // skewed "Hz", 30 to 18000, at its default
        { 5, "tone", 17999.9f },     // skewed "Hz" near the top, where a position spans several steps
        { 5, "attack", 0.137f },     // skewed "ms" near the bottom, where many positions share a step
        { 5, "output", -7.321f },    // linear across zero
    };
    for (const auto& c : cases)
    {
        Processor original (c.id);
        vendreltest::setParameter (original, c.parameter, c.value);
        const float set = original.parameterState.getRawParameterValue (c.parameter)->load();
        EXPECT_NEAR (set, c.value, 0.003f) << c.id << " \"" << c.parameter << "\"";
        const auto saved = blobOf (original);

        Processor reopened (c.id);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        const float restored = reopened.parameterState.getRawParameterValue (c.parameter)->load();
        EXPECT_EQ (bitsOf (restored), bitsOf (set))
            << c.id << " \"" << c.parameter << "\": " << juce::String (set, 9) << " restores as " << juce::String (restored, 9);
        EXPECT_TRUE (blobOf (reopened) == saved) << c.id << " \"" << c.parameter << "\": the reopened instance saves other bytes";
    }
}
