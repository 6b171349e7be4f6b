#pragma once
// The plug-in's audio processor: one per instance, built for one catalog ID for its whole life.

#include "Engine.h"
#include "SpectrumTap.h"
#include "../catalog/Catalog.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vendrel
{

// What the audio thread publishes for the editor (and the tools) to read: level peaks of the last
// block, the engine's gain reduction and meters, a ring of every eighth output sample and the
// spectrum FIFO. Each value is a single atomic; the readers never wait for the audio thread.
struct PublishedValues
{
    std::atomic<float> inputPeak { 0.0f }, outputPeak { 0.0f }, reductionLevel { 0.0f };
    std::array<std::atomic<float>, 4> engineMeters {};
    std::array<std::atomic<float>, 256> waveform {};
    std::atomic<std::uint32_t> waveformWrite { 0 };
    SpectrumTap spectrumTap;
};

class Processor : public juce::AudioProcessor
{
public:
    // The processor runs the engine the catalog's family gives the ID, or the engine handed in
    // (tests and benchmarks drive the block routine with engines of their own).
    explicit Processor (int catalogId, std::unique_ptr<Engine> engineToRun = nullptr);
    ~Processor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    // Defined on the editor's side (editor/Editor.cpp): the shell never sees the editor's headers.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    // Replaces the stored cabinet response while processing is suspended and the callback lock
    // is held, then hands the engine its copy at the current rate.
    void installCabinet (std::vector<float> samples, double rate, const juce::String& name);

    //==============================================================================
    // Presets: exactly the bytes of a state blob, in a file ending ".vendrelpreset".
    enum class PresetLoadResult
    {
        loaded,
        unreadable,  // the file could not be read: nothing happens, nothing is reported
        wrongProduct // not a blob of this product: the editor says "Wrong preset"
    };

    static constexpr const char* presetExtension = "vendrelpreset";

    // Writes the current state to the file with its extension replaced by ".vendrelpreset";
    // the target is replaced as a whole or not at all. False when it could not be written.
    bool savePreset (const juce::File& chosenFile);
    PresetLoadResult loadPreset (const juce::File& file);

    // True when the bytes are a state blob whose "product" (default 0) is this product.
    bool isPresetForThisProduct (const void* data, size_t size) const;

    //==============================================================================
    const int catalogId;
    const vendrelsuite::ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState parameterState;
    juce::MidiKeyboardState keyboardState;
    PublishedValues published;

    // The rate of the last prepare and the stored cabinet response: written only while
    // processing is suspended (prepare, installCabinet, state restore), read by the editor's
    // import and by the state.
    double currentRate = 48000.0;
    double cabinetRate = 48000.0;
    std::vector<float> cabinetIR;
    juce::String cabinetName;

private:
    // Audio-thread state: only prepareToPlay and the block routine touch it. Tests read it
    // through ProcessorInspection (tests/support), never write it.
    friend struct ProcessorInspection;

    std::unique_ptr<Engine> engine;
    std::array<std::atomic<float>*, vendrelsuite::maxParameters> rawValues {};
    std::array<float, vendrelsuite::maxParameters> snapshot {};
    std::atomic<float>* bypassValue = nullptr;
    // The host's bypass parameter, found once: hosts ask for it on every block (the framework's
    // LV2 client does), and finding it by its id means a search with string comparisons.
    juce::AudioProcessorParameter* bypassParameter = nullptr;
    float smoothingCoefficient = 0.001f;
    float wetAmount = 1.0f;
    std::vector<float> dryLeft, dryRight;
    std::uint64_t dryPosition = 0;
    std::array<bool, 128> keyHeld {};
    std::array<bool, 128> keySustained {};
    bool sustainPedal = false;
    std::uint32_t waveformCounter = 0;
    // One run of the block routine: the input frames handed to the engine (processed in place)
    // and the dry frames the crossfade blends them with. A longer run is cut into pieces of this size.
    static constexpr int runCapacity = 256;
    std::array<float, runCapacity> runWetLeft {}, runWetRight {}, runDryLeft {}, runDryRight {};

    static BusesProperties busesFor (int catalogId);
    void processSamples (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;
    void handleMidiEvent (const juce::MidiMessage& message) noexcept;
    void cabinetToEngine();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

// The XML inside a state blob or preset file, or null when there is none. Reads the framework's
// wrapper as getXmlFromBinary does (the "VC2!" magic, the text's length, above 0 and limited to
// what follows, then the text) and checks the text before the framework's XML parser sees it,
// since that parser is not safe on every input: well-formed UTF-8 and the plain XML a value tree
// is written as (State.cpp lists what is refused). Blobs this program writes always pass.
std::unique_ptr<juce::XmlElement> xmlFromStateBlob (const void* data, size_t size);

// The loudest cabinet response sample a state blob carries (larger ones, and non-finite ones, are
// refused on restore); the file import refuses such responses too, so whatever is installed
// survives the session's save and reload.
constexpr float largestCabinetSample = 4.0f;

// Linear resampling of a cabinet response to another rate: at least 1 and at most 2048 samples.
std::vector<float> resampleLinear (const std::vector<float>& x, double fromRate, double toRate);

// The host parameters of a product: its descriptor's parameters in order, then "bypass".
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (int catalogId);

// Set by the build: the catalog ID this plug-in binary is.
int buildCatalogId() noexcept;

} // namespace vendrel
