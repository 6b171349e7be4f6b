#include "Processor.h"

#include <cmath>

namespace vendrel
{
juce::AudioProcessor::BusesProperties Processor::busesFor (int catalogId)
{
    // Instruments have no audio input: their engines render from MIDI alone.
    if (! vendrelsuite::traitsOf (catalogId).audioInput)
        return juce::AudioProcessor::BusesProperties()
            .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    return juce::AudioProcessor::BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

namespace
{

// The framework's snap to the 0.001 step, made to leave its own results alone. It computes
// start + interval·floor((v − start)/interval + 0.5) in single precision, and from about 8192 up a
// float's spacing is close to the step: snapping one of its results again can move it one float
// (8225.515625 goes to 8225.5166). A value the framework's snap can give (an end of the range, or
// start + interval·k for one of the few k around the one it would pick) is therefore kept as it
// stands; anything else is snapped as the framework does.
float snapToStep (const juce::NormalisableRange<float>& mapping, float value)
{
    if (value >= mapping.start && value <= mapping.end)
    {
        if (value == mapping.start || value == mapping.end)
            return value;
        // k ± 2 rounds to the neighbouring floats above 2^24 steps, where k is spaced two apart.
        const float k = std::floor ((value - mapping.start) / mapping.interval + 0.5f);
        for (const float offset : { -2.0f, -1.0f, 0.0f, 1.0f, 2.0f })
            if (mapping.start + mapping.interval * (k + offset) == value)
                return value;
    }
    return mapping.snapToLegalValue (value);
}

// The value a normalised position stands for, as the framework's parameter computes it: the
// range's mapping, then the snap to the step.
float legalValueAt (const juce::NormalisableRange<float>& mapping, float proportion)
{
    return snapToStep (mapping, mapping.convertFrom0to1 (proportion));
}

// The normalised position of a value, chosen so that the value comes back from it exactly.
// The framework's parameter keeps its value as from(to(v)) (see legalValueAt) whenever it is
// set in units, and a restored state is set that way: the plain inverse, pow(proportion, skew)
// in single precision, may land one position off, and that position snaps to the neighbouring
// 0.001 step, or, where a step is narrower than a float's spacing, to a neighbouring float. So
// the floats next to the position are tried, then the position is moved one float at a time
// towards the value. Over a longer run the mapping is monotonic, so the walk ends where the
// target is met or passed over (where a step spans many positions); a value no
// position reaches (off the step, or where one position spans several steps) gets the nearer of
// the two positions around it, and the value found there then comes back exactly from its own.
float positionOf (const juce::NormalisableRange<float>& mapping, float target)
{
    float proportion = mapping.convertTo0to1 (target);
    float reached = legalValueAt (mapping, proportion);
    // Where a float's spacing is close to the step, the snap is not monotonic to the last float:
    // the nearest floats on both sides are looked at first.
    float below = proportion, above = proportion;
    for (int step = 0; step < 8 && reached != target; ++step)
    {
        below = std::nextafter (below, 0.0f);
        above = std::nextafter (above, 1.0f);
        if (legalValueAt (mapping, below) == target)
            return below;
        if (legalValueAt (mapping, above) == target)
            return above;
    }
    // A few floats suffice: the inverse is off by at most a few roundings.
    for (int step = 0; step < 64 && reached != target; ++step)
    {
        const float next = std::nextafter (proportion, reached < target ? 1.0f : 0.0f);
        if (next == proportion)
            break;
        const float there = legalValueAt (mapping, next);
        if ((reached < target) != (there < target) && there != target)
        {
            if (std::abs (there - target) < std::abs (reached - target))
                proportion = next;
            break;
        }
        proportion = next;
        reached = there;
    }
    return proportion;
}

// A knob's mapping between the host's normalised value and the parameter's own units: the
// framework's linear or skewed range with a 0.001 step, plus two rules of ours. A value set in
// units comes back exactly (snapToStep, positionOf), so a saved state restores every parameter bit
// for bit.
// A normalised value that is not a number (a host's broken automation lane) counts as the
// parameter's default. Taken as it comes, it would become the parameter's value: the block
// routine's smoothing would stay NaN from then on, whatever the host sent later, and the saved
// state would carry it.
juce::NormalisableRange<float> rangeFor (const vendrelsuite::ParameterSpec& spec)
{
    const juce::String unit (spec.unit);
    // Times and frequencies get a skewed knob so the short and low end has room.
    const float skew = (unit == "Hz" || unit == "ms") ? 0.45f : 1.0f;
    const juce::NormalisableRange<float> mapping (spec.minimum, spec.maximum, 0.001f, skew, false);
    const float fallback = spec.defaultValue;

    juce::NormalisableRange<float> range (
        spec.minimum, spec.maximum,
        [mapping, fallback] (float, float, float proportion)
        { return std::isnan (proportion) ? fallback : mapping.convertFrom0to1 (proportion); },
        [mapping, fallback] (float, float, float value)
        { return positionOf (mapping, std::isnan (value) ? fallback : value); },
        [mapping, fallback] (float, float, float value)
        { return std::isnan (value) ? fallback : snapToStep (mapping, value); });
    // Read by the editor's sliders and the framework's value texts, as for a plain range.
    range.interval = mapping.interval;
    range.skew = mapping.skew;
    return range;
}

// "bypass" as the host sees it: off or on. The framework's boolean parameter stores whatever
// normalised value it is handed, NaN included, and passes it on as its raw value; this one stores
// only 0 or 1: on from 0.5 up, off below and for NaN (its default).
class BypassParameter final : public juce::AudioParameterBool
{
public:
    BypassParameter() : juce::AudioParameterBool (juce::ParameterID { "bypass", 1 }, "Bypass", false) {}

private:
    // The host, the attachments and the parameter tree all go through these two; the base class's
    // own stored value (get(), operator bool) is not used anywhere.
    float getValue() const override { return on.load(); }
    void setValue (float newValue) override { on.store (newValue >= 0.5f ? 1.0f : 0.0f); }

    std::atomic<float> on { 0.0f };
};

} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int catalogId)
{
    const auto descriptor = vendrelsuite::describe (catalogId);
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (int j = 0; j < descriptor.parameterCount; ++j)
    {
        const auto& spec = descriptor.parameters[j];
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { spec.id, 1 }, spec.label,
                                                                 rangeFor (spec), spec.defaultValue));
    }

    layout.add (std::make_unique<BypassParameter>());
    return layout;
}

Processor::Processor (int id, std::unique_ptr<Engine> engineToRun)
    : juce::AudioProcessor (busesFor (id)),
      catalogId (id),
      descriptor (vendrelsuite::describe (id)),
      parameterState (*this, nullptr, "VendrelState", createParameterLayout (id)),
      cabinetName ("Original procedural cabinet"),
      engine (engineToRun != nullptr ? std::move (engineToRun) : createEngine (id))
{
    for (int j = 0; j < descriptor.parameterCount; ++j)
        rawValues[(size_t) j] = parameterState.getRawParameterValue (descriptor.parameters[j].id);
    bypassValue = parameterState.getRawParameterValue ("bypass");
    bypassParameter = parameterState.getParameter ("bypass");
}

Processor::~Processor() = default;

const juce::String Processor::getName() const
{
    return juce::String ("Vendrel ") + descriptor.name;
}

void Processor::releaseResources()
{
    engine->allNotesOff();
}

double Processor::getTailLengthSeconds() const
{
    return descriptor.traits.tailSeconds;
}

bool Processor::acceptsMidi() const { return descriptor.traits.midiInput; }
bool Processor::producesMidi() const { return false; }

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    // The framework's LV2 client, when a plug-in names a bypass parameter, sets that parameter
    // from the "enabled" port before every block (an unconnected port counts as enabled): the
    // host's patch:Set of "bypass" or the editor's Bypass button would be overwritten before the
    // block that should hear it, and every block would pay a notifying parameter change with its
    // lock and a message back to the host. Under LV2 we name none: the client then calls
    // processBlockBypassed while the host disables the plug-in, which runs the same crossfade,
    // and "bypass" stays an ordinary parameter that works.
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter;
}

bool Processor::hasEditor() const { return true; }
int Processor::getNumPrograms() { return 1; }
int Processor::getCurrentProgram() { return 0; }
void Processor::setCurrentProgram (int) {}
const juce::String Processor::getProgramName (int) { return "Default"; }
void Processor::changeProgramName (int, const juce::String&) {}

bool Processor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto out = layout.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::stereo() && out != juce::AudioChannelSet::mono())
        return false;
    if (! descriptor.traits.audioInput)
        return true;
    return layout.getMainInputChannelSet() == out;
}

//==============================================================================
std::vector<float> resampleLinear (const std::vector<float>& x, double fromRate, double toRate)
{
    const auto n = x.size();
    if (n == 0)
        return {};

    // m = trunc(n to / from), limited to 1..2048; the comparisons also catch a NaN ratio.
    const double wanted = std::trunc ((double) n * toRate / fromRate);
    const std::size_t m = wanted >= 2048.0 ? 2048 : (wanted >= 1.0 ? (std::size_t) wanted : 1);

    std::vector<float> y (m);
    const auto last = n - 1;
    for (std::size_t i = 0; i < m; ++i)
    {
        const double p = (double) i * fromRate / toRate;
        const double whole = std::trunc (p);
        const std::size_t i0 = whole >= (double) last ? last : (whole > 0.0 ? (std::size_t) whole : 0);
        const std::size_t i1 = std::min (i0 + 1, last);
        const float f = (float) (p - std::floor (p));
        y[i] = f * (x[i1] - x[i0]) + x[i0];
    }
    return y;
}

void Processor::cabinetToEngine()
{
    if (! cabinetIR.empty())
        engine->loadImpulseResponse (resampleLinear (cabinetIR, cabinetRate, currentRate));
}

void Processor::installCabinet (std::vector<float> samples, double rate, const juce::String& name)
{
    suspendProcessing (true);
    const juce::ScopedLock lock (getCallbackLock());
    cabinetIR = std::move (samples);
    cabinetRate = rate;
    cabinetToEngine();
    cabinetName = name;
    suspendProcessing (false);
}

} // namespace vendrel
