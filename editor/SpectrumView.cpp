#include "SpectrumView.h"
#include "../catalog/DynamicsParameters.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace vendrelspectrum
{
namespace
{


constexpr std::uint32_t fifoCapacity = vendrel::SpectrumTap::capacity;
constexpr int fftOrder = 11; // 2048 points

// The plot's margins inside the view: 42 pixels left and right, 28 above, 32 below.
constexpr float plotLeft = 42.0f;
constexpr float plotTop = 28.0f;
constexpr float plotRightMargin = 42.0f;
constexpr float plotBottomMargin = 32.0f;

// Every drawn gain is held to +-24 dB: the plot's full height is 48 dB.
constexpr float gainRange = 24.0f;

const juce::Colour backgroundColour (0xff0d151b);
const juce::Colour labelColour (0xffb0bec5);
const juce::Colour spectrumColour (0xff69aab5);
const juce::Colour goldColour (0xffefc478);
const juce::Colour tealColour (0xff82d9cf);
const juce::Colour textColour (0xffd5e1e5);

double decibelsToGain (float dB) noexcept
{
    return std::pow (10.0, (double) dB / 20.0);
}

juce::String frequencyLabel (int f)
{
    return f >= 1000 ? juce::String (f / 1000) + "k" : juce::String (f);
}

} // namespace

//==============================================================================
namespace
{

EqNode node (int gain, int freq, int q, float fixed = 0.0f, float fScale = 1.0f, float gScale = 1.0f) noexcept
{
    EqNode n;
    n.gainParam = gain;
    n.freqParam = freq;
    n.qParam = q;
    n.fixedFrequency = fixed;
    n.frequencyScale = fScale;
    n.gainScale = gScale;
    return n;
}

// Low boost and the interacting cut at 1.8x; high bell and the cut shelf at 1.3x.
std::vector<EqNode> lintaraNodes()
{
    using namespace vendrelsuite::lintara;
    return { node (lowBoost, lowFreq, -1), node (lowCut, lowFreq, -1, 0.0f, 1.8f, -1.0f),
             node (highBoost, highFreq, bandwidth), node (highCut, highFreq, -1, 0.0f, 1.3f, -1.0f) };
}

// High-pass (no gain), fixed low shelf, sweepable mid, fixed high shelf.
std::vector<EqNode> quobenNodes()
{
    using namespace vendrelsuite::quoben;
    return { node (-1, hpf, -1), node (low, -1, -1, 110.0f), node (midGain, midFreq, midQ), node (high, -1, -1, 9000.0f) };
}

std::vector<EqNode> sayleNodes()
{
    using namespace vendrelsuite::sayle;
    return { node (gain, frequency, slope) };
}

std::vector<EqNode> gorrimNodes()
{
    using namespace vendrelsuite::gorrim;
    return { node (-1, lowCut, resonance), node (boost, fundamental, -1) };
}

// One shared frequency scale and Q: sideways drags move every band.
std::vector<EqNode> pellocNodes()
{
    using namespace vendrelsuite::pelloc;
    std::vector<EqNode> nodes;
    for (int k = 0; k < 6; ++k)
        nodes.push_back (node (gain1 + k, frequency, q, 0.0f, vendrelsuite::pellocBands[k]));
    return nodes;
}

// Fixed bands, Q follows gain: only the gain is free.
std::vector<EqNode> zantryNodes()
{
    std::vector<EqNode> nodes;
    for (int k = 0; k < 12; ++k)
        nodes.push_back (node (vendrelsuite::zantry::gain1 + k, -1, -1, vendrelsuite::zantryBands[k]));
    return nodes;
}

std::vector<EqNode> wessikNodes()
{
    using namespace vendrelsuite::wessik;
    std::vector<EqNode> nodes;
    for (int k = 0; k < 4; ++k)
        nodes.push_back (node (range1 + k, frequency, q, 0.0f, vendrelsuite::wessikBands[k]));
    return nodes;
}

// Mid low, mid high, side low, side high.
std::vector<EqNode> ombrelNodes()
{
    using namespace vendrelsuite::ombrel;
    return { node (midLow, lowFreq, -1), node (midHigh, highFreq, -1), node (sideLow, lowFreq, -1), node (sideHigh, highFreq, -1) };
}

constexpr const char* plainTitle = "SPECTRUM EQ  /  gold: filter response";
constexpr const char* plainHelp = "Drag nodes: gain / frequency  |  wheel: Q  |  double-click: reset   |   FFT: stereo output, dBFS";
constexpr const char* linkedHelp = "Frequency and Q are linked across bands  |  vertical drag: individual ";

// How the view presents each equaliser: its title and help line, its draggable nodes, whether a
// second curve shows the engine's live band gains or the side channel, and from which node on
// the nodes sit 7 pixels lower (so Ombrel's side nodes never hide the mid nodes at equal settings).
struct ViewRow
{
    int catalogId;
    const char* title;
    const char* help;        // plainHelp, or linkedHelp followed by `linkedName`
    const char* linkedName;
    std::vector<EqNode> (*nodes)();
    int curves = 1;
    bool liveGains = false;
    int loweredFrom = -1;
};

const ViewRow viewRows[] = {
    { 11, plainTitle, plainHelp, nullptr, lintaraNodes },
    { 12, plainTitle, plainHelp, nullptr, quobenNodes },
    { 13, plainTitle, plainHelp, nullptr, sayleNodes },
    { 14, plainTitle, plainHelp, nullptr, gorrimNodes },
    { 15, plainTitle, linkedHelp, "gain", pellocNodes },
    { 16, plainTitle, plainHelp, nullptr, zantryNodes },
    { 17, "DYNAMIC EQ  /  gold: range  |  teal: active response", linkedHelp, "range", wessikNodes, 2, true },
    { 18, "MID / SIDE EQ  /  gold: mid  |  teal: side", plainHelp, nullptr, ombrelNodes, 2, false, 2 },
};

const ViewRow* viewRowFor (int catalogId) noexcept
{
    for (const auto& row : viewRows)
        if (row.catalogId == catalogId)
            return &row;
    return nullptr;
}

} // namespace

std::vector<EqNode> buildNodes (int catalogId)
{
    const auto* row = viewRowFor (catalogId);
    return row != nullptr ? row->nodes() : std::vector<EqNode> {};
}

int curveCount (int catalogId) noexcept
{
    const auto* row = viewRowFor (catalogId);
    return row != nullptr ? row->curves : 1;
}

bool showsLiveGains (int catalogId) noexcept
{
    const auto* row = viewRowFor (catalogId);
    return row != nullptr && row->liveGains;
}

float nodeOffset (int catalogId, int node) noexcept
{
    const auto* row = viewRowFor (catalogId);
    return (row != nullptr && row->loweredFrom >= 0 && node >= row->loweredFrom) ? 7.0f : 0.0f;
}

//==============================================================================
Response::Response (int catalogId, const float* p, double sampleRate, const float* liveGains, int curve) noexcept
    : rate (sampleRate)
{
    // The engine's own design of the cascade (no equaliser: no sections, H = 1).
    const auto design = vendrelsuite::equaliserDesign (catalogId, p, curve, liveGains);
    for (int k = 0; k < design.count; ++k)
        add (design.sections[k]);
    if (design.outputPosition >= 0)
        outputGain = decibelsToGain (p[design.outputPosition]);
    if (design.mixPosition >= 0)
        mix = 0.01 * p[design.mixPosition];
}

void Response::add (const vendrelsuite::SectionRequest& request) noexcept
{
    if (sectionCount < (int) sections.size())
        vendrelsuite::designSection (sections[(size_t) sectionCount++], request, rate);
}

std::complex<double> Response::at (double frequency) const noexcept
{
    // Each section is b(z) / a(z) at z^-1 = e^(-j w); the cascade is their product.
    const double w = 6.283185307179586 * frequency / rate;
    const std::complex<double> z1 (std::cos (w), -std::sin (w));
    const std::complex<double> z2 = z1 * z1;

    // b / a is written out as b conj(a) / |a|^2: a is never 0 on the unit circle for these
    // stable designs, so the library's guarded complex division has nothing to guard here.
    std::complex<double> h (1.0, 0.0);
    for (int k = 0; k < sectionCount; ++k)
    {
        const auto& s = sections[(size_t) k];
        const auto b = s.b0 + s.b1 * z1 + s.b2 * z2;
        const auto a = 1.0 + s.a1 * z1 + s.a2 * z2;
        h *= b * std::conj (a) / std::norm (a);
    }

    // Output gain, then the blend with the dry path: 1 - m + m G H.
    return (1.0 - mix) + mix * outputGain * h;
}

std::complex<double> responseAt (int catalogId, const float* values, double f, double fs,
                                 const float* liveGains, int curve) noexcept
{
    return Response (catalogId, values, fs, liveGains, curve).at (f);
}

//==============================================================================
juce::String titleText (int catalogId)
{
    const auto* row = viewRowFor (catalogId);
    return row != nullptr ? row->title : plainTitle;
}

juce::String helpText (int catalogId)
{
    const auto* row = viewRowFor (catalogId);
    if (row != nullptr && row->linkedName != nullptr)
        return juce::String (linkedHelp) + row->linkedName + "  |  FFT: output";
    return plainHelp;
}

//==============================================================================
View::View (vendrel::Processor& processor)
    : catalogId (processor.catalogId),
      descriptor (processor.descriptor),
      parameterState (processor.parameterState),
      spectrumTap (processor.published.spectrumTap),
      engineMeters (processor.published.engineMeters),
      fft (std::make_unique<juce::dsp::FFT> (fftOrder))
{
    spectrumDb.fill (-100.0f);
    nodes = buildNodes (catalogId);

    const int count = std::clamp ((int) descriptor.parameterCount, 0, vendrelsuite::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        const juce::String id (juce::CharPointer_UTF8 (descriptor.parameters[i].id));
        parameters[(size_t) i] = parameterState.getParameter (id);
        rawValues[(size_t) i] = parameterState.getRawParameterValue (id);
    }
    bypass = parameterState.getRawParameterValue ("bypass");

    // Hann window over the 2048 samples of a block, symmetric (period 2047).
    for (int i = 0; i < blockFrames; ++i)
        window[(size_t) i] = (float) (0.5 - 0.5 * std::cos (6.283185307179586 * i / (blockFrames - 1)));

    setName ("Interactive spectrum EQ");
    updateSpectrum();
    startTimerHz (30);
}

View::~View()
{
    stopTimer();
    closeAllGestures();
}

void View::timerCallback()
{
    updateSpectrum();
    repaint();
}

//==============================================================================
void View::updateSpectrum()
{
    int analysed = 0;
    for (; analysed < maxBlocksPerTick; ++analysed)
    {
        // Acquire pairs with the producer's release: every frame below writeCount is visible.
        const auto written = spectrumTap.writeCount.load (std::memory_order_acquire);
        const auto read = spectrumTap.readCount.load (std::memory_order_relaxed);
        if (written - read < (std::uint32_t) blockFrames)
            break;

        // 2^32 is a multiple of the capacity, so the slot stays continuous across the wrap.
        for (int i = 0; i < blockFrames; ++i)
        {
            const auto& frame = spectrumTap.frames[(read + (std::uint32_t) i) % fifoCapacity];
            block[0][(size_t) i] = frame[0].load (std::memory_order_relaxed);
            block[1][(size_t) i] = frame[1].load (std::memory_order_relaxed);
        }
        // Released only once the frames are copied: the producer may then overwrite them.
        spectrumTap.readCount.store (read + (std::uint32_t) blockFrames, std::memory_order_release);

        analyseBlock();
    }

    // A stopped transport: the picture sinks away at 1.5 dB per tick, 45 dB a second.
    if (analysed == 0)
        for (auto& level : spectrumDb)
            level = std::max (level - 1.5f, -100.0f);
}

void View::analyseBlock()
{
    // Both channels in one complex transform: Z = FFT(wL + j wR). Per bin pair the channels'
    // powers add up without separating them, since with XL(k) = (Z(k) + Z*(N-k)) / 2 and
    // XR(k) = (Z(k) - Z*(N-k)) / 2j,
    //     |XL(k)|^2 + |XR(k)|^2 = (|Z(k)|^2 + |Z(N-k)|^2) / 2,
    // the same sum two separate transforms would give, for half the work.
    for (int i = 0; i < blockFrames; ++i)
        packed[(size_t) i] = { block[0][(size_t) i] * window[(size_t) i], block[1][(size_t) i] * window[(size_t) i] };
    fft->perform (packed.data(), transform.data(), false);

    // 8 |X(k)|^2 / N^2 per channel: a bin-centred stereo sine of amplitude a sums to a^2, so
    // full scale reads 0 dBFS through the Hann window's coherent gain of one half.
    constexpr double scale = 8.0 / ((double) blockFrames * (double) blockFrames);
    for (size_t k = 0; k < spectrumDb.size(); ++k)
    {
        const auto& z = transform[k];
        const auto& mirror = transform[(blockFrames - k) % blockFrames];
        const double re = z.real(), im = z.imag(), mre = mirror.real(), mim = mirror.imag();
        const double power = scale * 0.5 * (re * re + im * im + mre * mre + mim * mim);

        // Peak hold: a bin falls at most 4 dB per analysed block.
        const auto level = (float) (10.0 * std::log10 (std::max (power, 1e-10)));
        spectrumDb[k] = std::max (spectrumDb[k] - 4.0f, level);
    }
}

//==============================================================================
double View::topFrequency (double sampleRate) noexcept
{
    return std::min (0.45 * sampleRate, 20000.0);
}

double View::sampleRate() const noexcept
{
    // The engine runs a rate that is not finite or is below 8 kHz as 44.1 kHz, so the view draws
    // that too; it also keeps T above the plot's 20 Hz left edge and every bin index finite.
    const double fs = spectrumTap.rate.load();
    return std::isfinite (fs) && fs >= 8000.0 ? fs : 44100.0;
}

double View::top() const noexcept
{
    return topFrequency (sampleRate());
}

float View::xOfFrequency (double f) const noexcept
{
    const double T = top();
    const double clamped = std::clamp (f, 20.0, T);
    const float plotWidth = (float) getWidth() - plotLeft - plotRightMargin;
    return plotLeft + plotWidth * (float) (std::log (clamped / 20.0) / std::log (T / 20.0));
}

double View::frequencyOfX (float x) const noexcept
{
    const float plotWidth = (float) getWidth() - plotLeft - plotRightMargin;
    const double u = std::clamp ((double) ((x - plotLeft) / plotWidth), 0.0, 1.0);
    return 20.0 * std::pow (top() / 20.0, u);
}

float View::yOfGain (float gainDb) const noexcept
{
    const float plotHeight = (float) getHeight() - plotTop - plotBottomMargin;
    const float g = std::clamp (gainDb, -gainRange, gainRange);
    return plotTop + plotHeight / 2.0f - plotHeight * g / (2.0f * gainRange);
}

float View::yOfLevel (float dbfs) const noexcept
{
    const float plotHeight = (float) getHeight() - plotTop - plotBottomMargin;
    return ((float) getHeight() - plotBottomMargin) - plotHeight * std::clamp ((dbfs + 96.0f) / 96.0f, 0.0f, 1.0f);
}

float View::parameterValue (int position) const noexcept
{
    if (position < 0 || position >= vendrelsuite::maxParameters || rawValues[(size_t) position] == nullptr)
        return 0.0f;
    return rawValues[(size_t) position]->load (std::memory_order_relaxed);
}

juce::Point<float> View::nodePosition (int k) const noexcept
{
    const auto& n = nodes[(size_t) k];
    const double f = n.freqParam >= 0 ? (double) (parameterValue (n.freqParam) * n.frequencyScale)
                                      : (double) n.fixedFrequency;
    const float gain = n.gainParam >= 0 ? std::clamp (parameterValue (n.gainParam) * n.gainScale, -gainRange, gainRange)
                                        : 0.0f;
    const float offset = nodeOffset (catalogId, k);
    return { xOfFrequency (f), yOfGain (gain) + offset };
}

int View::nodeAt (juce::Point<float> point) const noexcept
{
    int nearest = -1;
    float nearestDistance = 24.0f;
    for (int k = 0; k < (int) nodes.size(); ++k)
    {
        // Strictly nearer only: on equal distances the earlier node wins.
        const float d = nodePosition (k).getDistanceFrom (point);
        if (d < nearestDistance)
        {
            nearest = k;
            nearestDistance = d;
        }
    }
    return nearest;
}

//==============================================================================
juce::RangedAudioParameter* View::parameter (int position) const noexcept
{
    if (position < 0 || position >= vendrelsuite::maxParameters)
        return nullptr;
    return parameters[(size_t) position];
}

void View::setParameter (int position, float value)
{
    auto* p = parameter (position);
    if (p == nullptr || ! std::isfinite (value))
        return;
    const auto& spec = descriptor.parameters[position];
    const float clamped = std::clamp (value, spec.minimum, spec.maximum);
    p->setValueNotifyingHost (p->convertTo0to1 (clamped));
}

void View::openGesture (int position)
{
    // One gesture per parameter at a time: the host sees begins and ends in pairs.
    auto* p = parameter (position);
    if (p == nullptr || std::find (gestureParams.begin(), gestureParams.end(), position) != gestureParams.end())
        return;
    p->beginChangeGesture();
    gestureParams.push_back (position);
}

void View::closeAllGestures()
{
    for (int position : gestureParams)
        if (auto* p = parameter (position))
            p->endChangeGesture();
    gestureParams.clear();
}

void View::mouseDown (const juce::MouseEvent& e)
{
    closeAllGestures();
    selectedNode = nodeAt (e.position);
    if (selectedNode >= 0)
    {
        const auto& n = nodes[(size_t) selectedNode];
        if (n.gainParam >= 0)
            openGesture (n.gainParam);
        if (n.freqParam >= 0)
            openGesture (n.freqParam);
    }
    repaint();
}

void View::mouseDrag (const juce::MouseEvent& e)
{
    if (selectedNode < 0 || selectedNode >= (int) nodes.size())
        return;
    const float plotWidth = (float) getWidth() - plotLeft - plotRightMargin;
    const float plotHeight = (float) getHeight() - plotTop - plotBottomMargin;
    if (plotWidth <= 0.0f || plotHeight <= 0.0f)
        return; // no plot to map the mouse onto

    const auto& n = nodes[(size_t) selectedNode];
    if (n.freqParam >= 0)
        setParameter (n.freqParam, (float) (frequencyOfX (e.position.x) / n.frequencyScale));
    if (n.gainParam >= 0)
    {
        // The inverse of yOfGain, including the side nodes' 7-pixel offset.
        const float offset = nodeOffset (catalogId, selectedNode);
        const float gain = ((plotHeight / 2.0f + plotTop) - e.position.y + offset) * (2.0f * gainRange) / plotHeight;
        setParameter (n.gainParam, gain / n.gainScale);
    }
    repaint();
}

void View::mouseUp (const juce::MouseEvent&)
{
    closeAllGestures();
}

void View::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    int k = nodeAt (e.position);
    if (k < 0)
        k = selectedNode;
    if (k < 0 || k >= (int) nodes.size() || nodes[(size_t) k].qParam < 0)
        return;

    const int q = nodes[(size_t) k].qParam;
    closeAllGestures();
    openGesture (q);
    setParameter (q, parameterValue (q) * std::pow (2.0f, wheel.deltaY));
    closeAllGestures();
    repaint();
}

void View::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int k = nodeAt (e.position);
    if (k < 0)
        return;

    closeAllGestures();
    const auto& n = nodes[(size_t) k];
    for (int position : { n.gainParam, n.freqParam, n.qParam })
    {
        if (position < 0)
            continue;
        openGesture (position);
        setParameter (position, descriptor.parameters[position].defaultValue);
    }
    closeAllGestures();
    repaint();
}

//==============================================================================
void View::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int plotWidth = W - 84;
    const float plotHeight = (float) H - plotTop - plotBottomMargin;
    const float right = (float) W - plotRightMargin;
    const float bottom = (float) H - plotBottomMargin;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    if (plotWidth <= 0 || plotHeight <= 0.0f)
        return; // too small for a plot

    const double fs = sampleRate();
    const double T = topFrequency (fs);
    auto frequencyOfColumn = [T, plotWidth] (int j) { return 20.0 * std::pow (T / 20.0, (double) j / plotWidth); };

    // Frequency grid: decades and their 2 and 5 steps, as far as the plot reaches.
    g.setFont (juce::Font (11.0f));
    for (int f : { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 })
    {
        if (f > T)
            continue;
        const int x = (int) xOfFrequency (f);
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawVerticalLine (x, plotTop, bottom);
        g.setColour (labelColour);
        g.drawText (frequencyLabel (f), juce::Rectangle<int> (x - 18, (int) bottom + 3, 36, 16),
                    juce::Justification::centred, false);
    }

    // Level grid: equaliser gain on the left, spectrum level on the right of the same lines.
    for (int row = 0; row < 5; ++row)
    {
        const int gain = -24 + 12 * row;
        const int level = -96 + 24 * row;
        const int y = (int) yOfGain ((float) gain);
        g.setColour (juce::Colours::white.withAlpha (gain == 0 ? 0.25f : 0.08f));
        g.drawHorizontalLine (y, plotLeft, right);
        g.setColour (labelColour);
        g.drawText (juce::String (gain), juce::Rectangle<int> (0, y - 7, 37, 14), juce::Justification::centredRight, false);
        g.drawText (juce::String (level), juce::Rectangle<int> (W - 38, y - 7, 35, 14), juce::Justification::centredLeft, false);
    }

    // The output spectrum, one point per pixel column, filled down to the bottom edge.
    {
        juce::Path spectrum;
        spectrum.startNewSubPath (plotLeft, bottom);
        for (int j = 0; j <= plotWidth; ++j)
        {
            const int bin = std::clamp ((int) (frequencyOfColumn (j) * blockFrames / fs), 1, blockFrames / 2 - 1);
            spectrum.lineTo (plotLeft + (float) j, yOfLevel (spectrumDb[(size_t) bin]));
        }
        spectrum.lineTo (right, bottom);
        spectrum.closeSubPath();
        g.setColour (spectrumColour.withAlpha (0.28f));
        g.fillPath (spectrum);
    }

    // Current settings, and for the dynamic equaliser what its bands apply right now.
    std::array<float, vendrelsuite::maxParameters> values {};
    for (int i = 0; i < vendrelsuite::maxParameters; ++i)
        values[(size_t) i] = parameterValue (i);
    float live[4] {};
    if (showsLiveGains (catalogId))
        for (int b = 0; b < 4; ++b)
            live[b] = engineMeters[(size_t) b].load();

    const bool bypassed = bypass != nullptr && bypass->load() > 0.5f;
    const int curves = curveCount (catalogId);
    for (int curve = 0; curve < curves; ++curve)
    {
        const Response response (catalogId, values.data(), fs, live, curve);
        juce::Path path;
        for (int j = 0; j <= plotWidth; j += 2)
        {
            float gain = 0.0f;
            if (! bypassed)
            {
                const double magnitude = std::abs (response.at (frequencyOfColumn (j)));
                gain = magnitude <= 1e-8 ? -gainRange
                                         : std::clamp ((float) (20.0 * std::log10 (magnitude)), -gainRange, gainRange);
            }
            const juce::Point<float> point (plotLeft + (float) j, yOfGain (gain));
            if (j == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }
        g.setColour (curve == 0 ? goldColour : tealColour);
        g.strokePath (path, juce::PathStrokeType (curve == 0 ? 2.0f : 2.5f));
    }

    // Numbered nodes, each in its own hue; the selected one ringed in white.
    for (int k = 0; k < (int) nodes.size(); ++k)
    {
        const auto centre = nodePosition (k);
        float hue = 0.09f + 0.155f * (float) k;
        hue -= std::floor (hue);
        g.setColour (juce::Colour (hue, 0.65f, 0.98f, 1.0f));
        g.fillEllipse (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f);
        if (k == selectedNode)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (centre.x - 10.0f, centre.y - 10.0f, 20.0f, 20.0f, 1.5f);
        }
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (10.0f));
        g.drawText (juce::String (k + 1), juce::Rectangle<float> (centre.x - 7.0f, centre.y - 7.0f, 14.0f, 14.0f),
                    juce::Justification::centred, false);
    }

    g.setColour (textColour);
    g.setFont (juce::Font (11.0f));
    g.drawText (titleText (catalogId), juce::Rectangle<int> (14, 5, W - 28, 18), juce::Justification::centredLeft, false);
    g.drawText (helpText (catalogId), juce::Rectangle<int> (12, H - 19, W - 24, 16), juce::Justification::centredLeft, false);
}

} // namespace vendrelspectrum
