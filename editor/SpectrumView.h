#pragma once
// The equalisers' interactive display (catalog IDs 11 to 18): the live spectrum of the stereo
// output on a logarithmic frequency axis, the magnitude response of the product's equaliser
// drawn from the current parameter values, and numbered nodes that the mouse drags (gain and
// frequency), turns (Q) and double-clicks (reset). Every edit reaches the host as a gesture.

#include "../engines/dynamics/EqualiserDesign.h"
#include "../shell/Processor.h"

#include <array>
#include <atomic>
#include <complex>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace vendrelspectrum
{

// One draggable node: which parameters it moves and how their values map onto the plot.
struct EqNode
{
    int gainParam = -1;          // position of the gain parameter; -1: the node sits at 0 dB
    int freqParam = -1;          // position of the frequency parameter; -1: fixedFrequency
    int qParam = -1;             // position the mouse wheel changes; -1: none
    float fixedFrequency = 0.0f; // Hz, when freqParam is -1
    float frequencyScale = 1.0f; // node frequency = value of freqParam x frequencyScale
    float gainScale = 1.0f;      // node gain in dB = value of gainParam x gainScale
};

// The nodes of a product, in drawing order; other IDs get none.
std::vector<EqNode> buildNodes (int catalogId);

// How many response curves the view draws (2 for the dynamic and the mid/side equaliser).
int curveCount (int catalogId) noexcept;
// True when the second curve shows the band gains the engine applies now (its meter values).
bool showsLiveGains (int catalogId) noexcept;
// How many pixels below its gain a node sits.
float nodeOffset (int catalogId, int node) noexcept;

// The product's equaliser as the engine builds it: the engine's own design (EqualiserDesign.h)
// of its second-order sections for a set of parameter values, then the output gain and the blend
// with the dry signal. Evaluating
// it at many frequencies costs one complex polynomial ratio per section and frequency.
class Response
{
public:
    // values: parameter values by position; liveGains: for catalog ID 17, the four band gains in
    // dB the dynamic equaliser applies right now (may be null: 0 dB); curve 0 is the first
    // (gold) curve, 1 the second (teal: the live bands of 17, the side channel of 18).
    Response (int catalogId, const float* values, double sampleRate, const float* liveGains, int curve) noexcept;

    std::complex<double> at (double frequency) const noexcept;

private:
    void add (const vendrelsuite::SectionRequest& request) noexcept;

    std::array<vendrelsuite::BiquadSection, 12> sections {};
    int sectionCount = 0;
    double rate;
    double outputGain = 1.0;
    double mix = 1.0;
};

// The complex response H at frequency f of the product's equaliser with these values.
std::complex<double> responseAt (int catalogId, const float* values, double f, double fs,
                                 const float* liveGains, int curve) noexcept;

// The title over the plot and the help line under it.
juce::String titleText (int catalogId);
juce::String helpText (int catalogId);

class View : public juce::Component, public juce::Timer
{
public:
    explicit View (vendrel::Processor& processor);
    ~View() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Takes up to eight 2048-frame blocks from the spectrum FIFO and folds them into spectrumDb
    // with peak hold; without new audio the spectrum sinks by 1.5 dB.
    void updateSpectrum();

    // Geometry in view pixels, for the current size and the FIFO's sample rate.
    static double topFrequency (double sampleRate) noexcept; // min(0.45 fs, 20 kHz)
    double sampleRate() const noexcept; // the FIFO's rate as the engine runs it
    double top() const noexcept;
    float xOfFrequency (double f) const noexcept;
    double frequencyOfX (float x) const noexcept;
    float yOfGain (float gainDb) const noexcept;
    float yOfLevel (float dbfs) const noexcept;
    juce::Point<float> nodePosition (int node) const noexcept;
    // The node nearest to the point if it lies within 24 pixels, else -1.
    int nodeAt (juce::Point<float> point) const noexcept;

    float parameterValue (int position) const noexcept;

    const int catalogId;
    const vendrelsuite::ProductDescriptor descriptor;
    juce::AudioProcessorValueTreeState& parameterState;
    vendrel::SpectrumTap& spectrumTap;
    std::array<std::atomic<float>, 4>& engineMeters;
    std::array<float, 1024> spectrumDb {};
    std::vector<EqNode> nodes;
    int selectedNode = -1;
    std::vector<int> gestureParams;

    static constexpr int blockFrames = 2048;
    static constexpr int maxBlocksPerTick = 8;

private:
    juce::RangedAudioParameter* parameter (int position) const noexcept;
    void setParameter (int position, float value);
    void openGesture (int position);
    void closeAllGestures();
    void analyseBlock();

    // Looked up once: the tree's parameters and raw values by position, and "bypass".
    std::array<juce::RangedAudioParameter*, vendrelsuite::maxParameters> parameters {};
    std::array<std::atomic<float>*, vendrelsuite::maxParameters> rawValues {};
    std::atomic<float>* bypass = nullptr;

    // Fixed work buffers of the analysis: one block, the window, the packed input and its transform.
    std::unique_ptr<juce::dsp::FFT> fft;
    std::array<std::array<float, blockFrames>, 2> block {};
    std::array<float, blockFrames> window {};
    std::array<std::complex<float>, blockFrames> packed {}, transform {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (View)
};

} // namespace vendrelspectrum
