// The equalisers' spectrum view: geometry and the top frequency, the response curves against
// values worked from the filter designs, the spectrum analysis and its FIFO, every mouse rule
// with the gestures the host sees, and the product-specific node behaviour.

#include "EditorTestSupport.h"
#include "editor/SpectrumView.h"

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <string>

using namespace vendrel;
using vendrelspectrum::View;
using vendrel::testing::colourDistance;

namespace
{

// At the editor's design size the view is 990 x 240: the plot spans x 42..948 (906 pixels) and
// y 28..208 (180 pixels), so the equaliser scale is 3.75 pixels per dB and 0 dB lies at y 118.
constexpr int viewWidth = 990, viewHeight = 240;
constexpr float zeroDbY = 118.0f, pixelsPerDb = 3.75f;

float yOf (float dB) { return zeroDbY - pixelsPerDb * dB; }

// What the host sees: every change and the gesture brackets around it, by parameter index.
struct HostLog : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("set " + std::to_string (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + std::to_string (index));
        ++open[index];
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + std::to_string (index));
        --open[index];
    }

    // The begin and end events only, in order.
    std::vector<std::string> gestures() const
    {
        std::vector<std::string> g;
        for (const auto& e : events)
            if (e.rfind ("set", 0) != 0)
                g.push_back (e);
        return g;
    }
    bool anySet() const
    {
        return std::any_of (events.begin(), events.end(), [] (const std::string& e) { return e.rfind ("set", 0) == 0; });
    }
    bool allClosed() const
    {
        return std::all_of (open.begin(), open.end(), [] (const auto& o) { return o.second == 0; });
    }

    std::vector<std::string> events;
    std::map<int, int> open;
};

// A processor of one product prepared at a rate, with its view at the design size and the host's
// listener attached.
struct Rig
{
    explicit Rig (int id, double rate = 48000.0) : processor (id)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        processor.prepareToPlay (rate, 512);
        view = std::make_unique<View> (processor);
        view->setSize (viewWidth, viewHeight);
        processor.addListener (&host);
    }

    ~Rig()
    {
        view.reset(); // closes whatever gestures are still open while the host still listens
        processor.removeListener (&host);
    }

    float value (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    void set (const char* id, float v)
    {
        auto* p = processor.parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    juce::MouseEvent at (juce::Point<float> p, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), p, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 view.get(), view.get(), now, p, now, clicks, false };
    }

    void press (juce::Point<float> p) { view->mouseDown (at (p)); }
    void drag (juce::Point<float> p) { view->mouseDrag (at (p)); }
    void release (juce::Point<float> p) { view->mouseUp (at (p)); }
    void doubleClick (juce::Point<float> p) { view->mouseDoubleClick (at (p, 2)); }
    void wheel (juce::Point<float> p, float deltaY)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = deltaY;
        view->mouseWheelMove (at (p), w);
    }

    // Press on a node, drag it to a point and let go.
    void dragNode (int node, juce::Point<float> to)
    {
        const auto from = view->nodePosition (node);
        press (from);
        drag (to);
        release (to);
    }

    juce::Image picture() { return view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f); }

    // Pushes stereo frames through the processor as the host would.
    void play (const std::function<float (int)>& signal, int frames, int blockSize = 512)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < frames; start += blockSize)
        {
            const int n = std::min (blockSize, frames - start);
            buffer.setSize (2, n, false, false, true);
            for (int i = 0; i < n; ++i)
                buffer.setSample (0, i, signal (start + i)), buffer.setSample (1, i, signal (start + i));
            processor.processBlock (buffer, midi);
        }
    }

    Processor processor;
    HostLog host;
    std::unique_ptr<View> view;
};

// The row of column x whose colour is nearest to the wanted one inside the plot, with that
// distance: where a curve of that colour crosses the column.
std::pair<int, int> rowNearest (const juce::Image& image, int x, juce::Colour wanted)
{
    int best = -1, bestDistance = 1000;
    for (int y = 28; y <= 208; ++y)
    {
        const int d = colourDistance (image.getPixelAt (x, y), wanted);
        if (d < bestDistance)
            best = y, bestDistance = d;
    }
    return { best, bestDistance };
}

const juce::Colour gold (0xffefc478), teal (0xff82d9cf);

// A peaking section straight from the cookbook formulas, evaluated as |H| in dB: an independent
// reference for the designs the view multiplies.
double cookbookPeakDb (double f0, double q, double gainDb, double fs, double f)
{
    const double w0 = 2.0 * std::numbers::pi * f0 / fs, alpha = std::sin (w0) / (2.0 * q);
    const double A = std::pow (10.0, gainDb / 40.0);
    const std::complex<double> z = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    const auto b = (1.0 + alpha * A) - 2.0 * std::cos (w0) * z + (1.0 - alpha * A) * z * z;
    const auto a = (1.0 + alpha / A) - 2.0 * std::cos (w0) * z + (1.0 - alpha / A) * z * z;
    return 20.0 * std::log10 (std::abs (b / a));
}

// The product's default values with some positions replaced.
std::array<float, vendrelsuite::maxParameters> valuesFor (int id, std::initializer_list<std::pair<int, float>> changes)
{
    const auto d = vendrelsuite::describe (id);
    std::array<float, vendrelsuite::maxParameters> v {};
    for (int i = 0; i < d.parameterCount; ++i)
        v[(size_t) i] = d.parameters[i].defaultValue;
    for (const auto& [position, value] : changes)
        v[(size_t) position] = value;
    return v;
}

} // namespace

//==============================================================================
TEST (SpectrumView, TopFrequencyIsTheLowerOfTwentyKilohertzAndNearlyNyquist)
{
    EXPECT_NEAR (View::topFrequency (44100.0), 19845.0, 1e-9);
    EXPECT_NEAR (View::topFrequency (48000.0), 20000.0, 1e-9);
    EXPECT_NEAR (View::topFrequency (96000.0), 20000.0, 1e-9);
    EXPECT_NEAR (View::topFrequency (32000.0), 14400.0, 1e-9);

    // The right edge of the plot is T: dragging Sayle's shelf there (or beyond) sets exactly T.
    for (const auto& [rate, top] : { std::pair { 44100.0, 19845.0f }, std::pair { 48000.0, 20000.0f } })
    {
        SCOPED_TRACE (rate);
        Rig rig (13, rate);
        const float y = rig.view->nodePosition (0).y;
        rig.dragNode (0, { 948.0f, y });
        EXPECT_NEAR (rig.value ("frequency"), top, 0.01f);
        rig.set ("frequency", 10000.0f);
        rig.dragNode (0, { 2000.0f, y });
        EXPECT_NEAR (rig.value ("frequency"), top, 0.01f);
        // The left edge is 20 Hz, clamped into the parameter's 2 kHz minimum.
        rig.dragNode (0, { 42.0f, y });
        EXPECT_NEAR (rig.value ("frequency"), 2000.0f, 0.01f);
        // 20 kHz is beyond the plot at 44.1 kHz: the node stops at the right edge.
        rig.set ("frequency", 20000.0f);
        EXPECT_FLOAT_EQ (rig.view->nodePosition (0).x, 948.0f);
    }

    // The 20k grid label is drawn only where 20 kHz fits: at 48 kHz, not at 44.1 kHz.
    auto labelPixels = [] (double rate)
    {
        Rig rig (12, rate);
        const auto image = rig.picture();
        int count = 0;
        for (int x = 930; x <= 950; ++x)
            for (int y = 214; y <= 226; ++y)
                count += colourDistance (image.getPixelAt (x, y), juce::Colour (0xffb0bec5)) < 90 ? 1 : 0;
        return count;
    };
    EXPECT_GT (labelPixels (48000.0), 5);
    EXPECT_EQ (labelPixels (44100.0), 0);

    // A rate the engine would not run (not finite, or below 8 kHz) is drawn as the 44.1 kHz the
    // engine runs instead: no division by zero, no plot narrower than its 20 Hz edge.
    Rig odd (16);
    for (double rate : { 0.0, -1.0, 10.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() })
    {
        odd.processor.published.spectrumTap.rate = rate;
        EXPECT_NEAR (odd.view->top(), 19845.0, 1e-9) << rate;
        odd.processor.published.spectrumTap.push (0.5f, 0.5f);
        odd.view->updateSpectrum();
        const auto image = odd.picture();
        EXPECT_NEAR (rowNearest (image, (int) odd.view->xOfFrequency (1400.0), gold).first, zeroDbY, 1.5f) << rate;
    }
}

TEST (SpectrumView, NodesUseTheProductsParametersAtTheirPositions)
{
    // (gain id, frequency id or fixed Hz, Q id, frequency scale, gain scale) per node.
    struct Node { const char* gain; const char* freq; float fixed; const char* q; float fScale; float gScale; };
    const struct { int id; std::vector<Node> nodes; } cases[] = {
        { 11, { { "low_boost", "low_freq", 0, nullptr, 1, 1 }, { "low_cut", "low_freq", 0, nullptr, 1.8f, -1 },
                { "high_boost", "high_freq", 0, "bandwidth", 1, 1 }, { "high_cut", "high_freq", 0, nullptr, 1.3f, -1 } } },
        { 12, { { nullptr, "hpf", 0, nullptr, 1, 1 }, { "low", nullptr, 110, nullptr, 1, 1 },
                { "mid_gain", "mid_freq", 0, "mid_q", 1, 1 }, { "high", nullptr, 9000, nullptr, 1, 1 } } },
        { 13, { { "gain", "frequency", 0, "slope", 1, 1 } } },
        { 14, { { nullptr, "low_cut", 0, "resonance", 1, 1 }, { "boost", "fundamental", 0, nullptr, 1, 1 } } },
        { 15, { { "gain1", "frequency", 0, "q", 60, 1 }, { "gain2", "frequency", 0, "q", 180, 1 }, { "gain3", "frequency", 0, "q", 540, 1 },
                { "gain4", "frequency", 0, "q", 1600, 1 }, { "gain5", "frequency", 0, "q", 4800, 1 }, { "gain6", "frequency", 0, "q", 12000, 1 } } },
        { 16, { { "gain1", nullptr, 31, nullptr, 1, 1 }, { "gain2", nullptr, 63, nullptr, 1, 1 }, { "gain3", nullptr, 125, nullptr, 1, 1 },
                { "gain4", nullptr, 250, nullptr, 1, 1 }, { "gain5", nullptr, 500, nullptr, 1, 1 }, { "gain6", nullptr, 1000, nullptr, 1, 1 },
                { "gain7", nullptr, 2000, nullptr, 1, 1 }, { "gain8", nullptr, 3000, nullptr, 1, 1 }, { "gain9", nullptr, 4000, nullptr, 1, 1 },
                { "gain10", nullptr, 6000, nullptr, 1, 1 }, { "gain11", nullptr, 8000, nullptr, 1, 1 }, { "gain12", nullptr, 16000, nullptr, 1, 1 } } },
        { 17, { { "range1", "frequency", 0, "q", 120, 1 }, { "range2", "frequency", 0, "q", 600, 1 },
                { "range3", "frequency", 0, "q", 2800, 1 }, { "range4", "frequency", 0, "q", 9000, 1 } } },
        { 18, { { "mid_low", "low_freq", 0, nullptr, 1, 1 }, { "mid_high", "high_freq", 0, nullptr, 1, 1 },
                { "side_low", "low_freq", 0, nullptr, 1, 1 }, { "side_high", "high_freq", 0, nullptr, 1, 1 } } },
    };

    auto idAt = [] (const vendrelsuite::ProductDescriptor& d, int position) -> std::string
    {
        return position < 0 ? "" : d.parameters[position].id;
    };
    for (const auto& c : cases)
    {
        const auto d = vendrelsuite::describe (c.id);
        const auto nodes = vendrelspectrum::buildNodes (c.id);
        ASSERT_EQ (nodes.size(), c.nodes.size()) << "ID " << c.id;
        for (size_t k = 0; k < nodes.size(); ++k)
        {
            SCOPED_TRACE ("ID " + std::to_string (c.id) + " node " + std::to_string (k + 1));
            const auto& want = c.nodes[k];
            EXPECT_EQ (idAt (d, nodes[k].gainParam), want.gain ? want.gain : "");
            EXPECT_EQ (idAt (d, nodes[k].freqParam), want.freq ? want.freq : "");
            EXPECT_EQ (idAt (d, nodes[k].qParam), want.q ? want.q : "");
            if (want.freq == nullptr)
                EXPECT_EQ (nodes[k].fixedFrequency, want.fixed);
            EXPECT_EQ (nodes[k].frequencyScale, want.fScale);
            EXPECT_EQ (nodes[k].gainScale, want.gScale);
        }
    }
    for (int id : { 2, 5, 10, 19, 20, 40 })
        EXPECT_TRUE (vendrelspectrum::buildNodes (id).empty()) << id;
}

TEST (SpectrumView, ResponseMeetsValuesWorkedFromTheDesigns)
{
    // Anchors that hold exactly for the cookbook sections: a bell is A^2 at its centre and 1 at
    // DC and Nyquist, a low shelf A^2 at DC and 1 at Nyquist, a high shelf the reverse, a
    // high-pass 0 at DC and 1 at Nyquist, and any section at 0 dB is the identity.
    constexpr double fs = 48000.0, nyquist = 24000.0;
    const auto blendDb = [] (double mix, double linear) { return 20.0 * std::log10 (1.0 - mix + mix * linear); };
    const struct { int id; std::initializer_list<std::pair<int, float>> values; double f; int curve; double dB; const char* what; } cases[] = {
        { 11, { { 0, 10 }, { 1, 4 }, { 7, -2 } }, 0.0, 0, 4.0, "low boost minus low cut plus output at DC" },
        { 11, { { 3, 9 }, { 4, 6 }, { 7, -2 } }, nyquist, 0, -8.0, "high cut and output at Nyquist" },
        { 11, { { 3, 9 }, { 5, 4000 } }, 4000.0, 0, 9.0, "high bell at its centre, cut shelf flat" },
        { 12, { { 0, 400 }, { 1, 12 }, { 3, -9 }, { 5, 6 }, { 7, 0 } }, 1000.0, 0, 0.0, "mix 0 is the dry signal" },
        { 12, { { 5, 6 }, { 6, -3 } }, nyquist, 0, 3.0, "fixed high shelf and output at Nyquist" },
        // Blends are checked where every section is real (its phase would enter the sum).
        { 12, { { 5, 6 }, { 6, 6.0206f }, { 7, 50 } }, nyquist, 0,
          blendDb (0.5, std::pow (10.0, 6.0206f / 20.0) * std::pow (10.0, 6.0 / 20.0)), "blend of the high shelf" },
        { 13, { { 1, 12 } }, nyquist, 0, 12.0, "shelf at Nyquist" },
        { 13, { { 1, 12 } }, 0.0, 0, 0.0, "shelf at DC" },
        { 13, { { 1, 12 }, { 4, 50 } }, nyquist, 0, blendDb (0.5, std::pow (10.0, 0.6)), "shelf blended half" },
        { 14, { { 2, 6 }, { 4, 4 } }, nyquist, 0, 4.0, "output at Nyquist" },
        { 15, {}, 1000.0, 0, 0.0, "six flat bells" },
        { 15, { { 2, 9 } }, 540.0, 0, 9.0, "third bell at 540 Hz" },
        { 15, { { 2, 9 }, { 6, 0.5f } }, 270.0, 0, 9.0, "frequency scale halves every band" },
        { 15, { { 5, -7 }, { 6, 1.5f } }, 18000.0, 0, -7.0, "top band at 1.5 x 12 kHz" },
        { 16, { { 5, -12 }, { 12, 3 } }, 1000.0, 0, -9.0, "1 kHz band and master" },
        // Proportional Q: 1.1 + 0.09 |g|, the same for boost and cut.
        { 16, { { 5, 15 } }, 1400.0, 0, cookbookPeakDb (1000, 2.45, 15, fs, 1400), "Q 2.45 at +15 dB" },
        { 16, { { 5, -15 } }, 1400.0, 0, cookbookPeakDb (1000, 2.45, -15, fs, 1400), "Q 2.45 at -15 dB" },
        { 16, { { 5, 5 } }, 1400.0, 0, cookbookPeakDb (1000, 1.55, 5, fs, 1400), "Q 1.55 at +5 dB" },
        { 17, { { 0, -6 }, { 1, 0 }, { 2, 0 }, { 3, 0 } }, 120.0, 0, -6.0, "gold: first range" },
        { 17, { { 1, 0 }, { 2, 0 }, { 3, 0 } }, 120.0, 1, -9.0, "teal: first live gain" },
        { 17, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 12 }, { 4, 2 } }, 18000.0, 0, 12.0, "scaled top band" },
        { 17, { { 0, -6 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 7, 50 } }, 120.0, 0, blendDb (0.5, std::pow (10.0, -0.3)), "blend" },
        { 18, { { 0, 5 }, { 1, -3 }, { 2, -7 }, { 3, 9 }, { 6, 1 } }, 0.0, 0, 6.0, "mid low" },
        { 18, { { 0, 5 }, { 1, -3 }, { 2, -7 }, { 3, 9 }, { 6, 1 } }, nyquist, 0, -2.0, "mid high" },
        { 18, { { 0, 5 }, { 1, -3 }, { 2, -7 }, { 3, 9 }, { 6, 1 } }, 0.0, 1, -6.0, "side low" },
        { 18, { { 0, 5 }, { 1, -3 }, { 2, -7 }, { 3, 9 }, { 6, 1 } }, nyquist, 1, 10.0, "side high" },
    };
    const float live[4] = { -9.0f, 0.0f, 0.0f, 0.0f };
    for (const auto& c : cases)
    {
        const auto v = valuesFor (c.id, c.values);
        const auto h = vendrelspectrum::responseAt (c.id, v.data(), c.f, fs, live, c.curve);
        EXPECT_NEAR (20.0 * std::log10 (std::abs (h)), c.dB, 1e-4) << "ID " << c.id << ": " << c.what;
    }

    // A high-pass has a zero at DC: the curve is drawn at the bottom edge there.
    const auto quoben = valuesFor (12, { { 0, 100 } });
    EXPECT_LT (std::abs (vendrelspectrum::responseAt (12, quoben.data(), 0.0, fs, nullptr, 0)), 1e-12);
    // Anything else is flat.
    for (int id : { 5, 10, 19 })
        EXPECT_EQ (vendrelspectrum::responseAt (id, quoben.data(), 500.0, fs, nullptr, 0), std::complex<double> (1.0, 0.0));
}

TEST (SpectrumView, TitleAndHelpLineNameWhatTheCurvesShow)
{
    EXPECT_EQ (vendrelspectrum::titleText (17), "DYNAMIC EQ  /  gold: range  |  teal: active response");
    EXPECT_EQ (vendrelspectrum::titleText (18), "MID / SIDE EQ  /  gold: mid  |  teal: side");
    EXPECT_EQ (vendrelspectrum::titleText (12), "SPECTRUM EQ  /  gold: filter response");
    EXPECT_EQ (vendrelspectrum::helpText (15), "Frequency and Q are linked across bands  |  vertical drag: individual gain  |  FFT: output");
    EXPECT_EQ (vendrelspectrum::helpText (17), "Frequency and Q are linked across bands  |  vertical drag: individual range  |  FFT: output");
    EXPECT_EQ (vendrelspectrum::helpText (16), "Drag nodes: gain / frequency  |  wheel: Q  |  double-click: reset   |   FFT: stereo output, dBFS");
}

//==============================================================================
TEST (SpectrumView, CurvesAreDrawnFromTheValuesAndFlatWhenBypassed)
{
    Rig rig (15);
    rig.set ("gain3", 12.0f);
    const int bell = (int) rig.view->xOfFrequency (540.0);

    auto image = rig.picture();
    // Beside the node (which sits on the peak), the gold curve is still near the top of the bell.
    const auto [peakRow, peakDistance] = rowNearest (image, bell + 10, gold);
    EXPECT_LT (peakDistance, 40);
    EXPECT_NEAR (peakRow, yOf (11.5f), 4.0f);

    // Bypass: the curve lies on the 0 dB line everywhere, the nodes still show the settings.
    rig.set ("bypass", 1.0f);
    image = rig.picture();
    for (int x = 50; x < 940; x += 37)
    {
        bool nearNode = false;
        for (int k = 0; k < 6; ++k)
            nearNode = nearNode || std::abs ((float) x - rig.view->nodePosition (k).x) < 10.0f;
        if (nearNode)
            continue;
        const auto [row, distance] = rowNearest (image, x, gold);
        EXPECT_LT (distance, 40) << "x " << x;
        EXPECT_NEAR (row, zeroDbY, 1.5f) << "x " << x;
    }
    EXPECT_FLOAT_EQ (rig.view->nodePosition (2).y, yOf (12.0f));

    // ...and they still respond.
    rig.dragNode (2, { rig.view->xOfFrequency (540.0), yOf (-6.0f) });
    EXPECT_NEAR (rig.value ("gain3"), -6.0f, 1e-3f);
    EXPECT_NEAR (rig.value ("frequency"), 1.0f, 1e-3f);
}

TEST (SpectrumView, DynamicEqTealCurveFollowsTheLiveBandGains)
{
    Rig rig (17);
    const int low = (int) rig.view->xOfFrequency (120.0);
    const int high = (int) rig.view->xOfFrequency (9000.0);

    // The published band meters are what the bells apply right now.
    auto publish = [&] (float a, float b, float c, float d)
    {
        const float m[4] = { a, b, c, d };
        for (int k = 0; k < 4; ++k)
            rig.processor.published.engineMeters[(size_t) k].store (m[k]);
    };

    publish (-9.0f, 0.0f, 0.0f, 0.0f);
    auto image = rig.picture();
    auto [row, distance] = rowNearest (image, low, teal);
    EXPECT_LT (distance, 40);
    EXPECT_NEAR (row, yOf (-9.0f), 2.0f);
    std::tie (row, distance) = rowNearest (image, high, teal);
    EXPECT_NEAR (row, zeroDbY, 2.0f);

    publish (0.0f, 0.0f, 0.0f, 12.0f);
    image = rig.picture();
    std::tie (row, distance) = rowNearest (image, high, teal);
    EXPECT_LT (distance, 40);
    EXPECT_NEAR (row, yOf (12.0f), 2.0f);
    std::tie (row, distance) = rowNearest (image, low, teal);
    EXPECT_NEAR (row, zeroDbY, 2.0f);

    // The gold curve keeps showing the full ranges (-6 dB each by default), whatever plays.
    const int between = (int) rig.view->xOfFrequency (120.0 * 0.8);
    std::tie (row, distance) = rowNearest (image, between, gold);
    EXPECT_LT (distance, 40);
    EXPECT_GT (row, zeroDbY + 10.0f);

    // While audio plays, the processor publishes the engine's band gains and the teal curve
    // follows them: a loud 600 Hz tone over a -60 dB threshold drives the second band to its
    // full +9 dB and its neighbours part of the way.
    rig.set ("threshold", -60.0f);
    rig.set ("range2", 9.0f);
    rig.play ([] (int i) { return 0.25f * (float) std::sin (2.0 * std::numbers::pi * 600.0 * i / 48000.0); }, 24000);
    float live[4];
    for (int b = 0; b < 4; ++b)
        live[b] = rig.processor.published.engineMeters[(size_t) b].load();
    EXPECT_NEAR (live[1], 9.0f, 1e-3f); // the smoothed range settles within float steps of 9
    EXPECT_LT (live[0], 0.0f);
    EXPECT_GT (live[0], -6.0f);

    std::array<float, vendrelsuite::maxParameters> values {};
    for (int i = 0; i < 8; ++i)
        values[(size_t) i] = rig.view->parameterValue (i);
    image = rig.picture();
    for (double f : { 300.0, 1200.0, 5000.0 }) // between the nodes
    {
        const auto dB = (float) (20.0 * std::log10 (std::abs (vendrelspectrum::responseAt (17, values.data(), f, 48000.0, live, 1))));
        std::tie (row, distance) = rowNearest (image, (int) rig.view->xOfFrequency (f), teal);
        EXPECT_LT (distance, 40) << f;
        EXPECT_NEAR (row, yOf (dB), 2.0f) << f;
    }
}

//==============================================================================
TEST (SpectrumView, PressDragReleaseBracketTheEditsInHostGestures)
{
    Rig rig (12);
    auto& host = rig.host;
    const auto mid = rig.view->nodePosition (2); // gain 3 "mid_gain", frequency 2 "mid_freq", Q 4 "mid_q"
    EXPECT_EQ (mid, juce::Point<float> (rig.view->xOfFrequency (1000.0), zeroDbY));

    rig.press (mid);
    EXPECT_EQ (rig.view->selectedNode, 2);
    EXPECT_EQ (host.gestures(), (std::vector<std::string> { "begin 3", "begin 2" }));
    EXPECT_EQ (rig.view->gestureParams, (std::vector<int> { 3, 2 }));

    const float x2k = rig.view->xOfFrequency (2000.0);
    rig.drag ({ x2k, yOf (6.0f) });
    EXPECT_NEAR (rig.value ("mid_freq"), 2000.0f, 0.5f);
    EXPECT_NEAR (rig.value ("mid_gain"), 6.0f, 1e-3f);
    rig.drag ({ x2k, -500.0f }); // far above: clamped to the parameter's range
    EXPECT_NEAR (rig.value ("mid_gain"), 18.0f, 1e-4f);
    rig.release ({ x2k, -500.0f });
    EXPECT_EQ (host.gestures(), (std::vector<std::string> { "begin 3", "begin 2", "end 3", "end 2" }));
    EXPECT_TRUE (rig.view->gestureParams.empty());
    EXPECT_EQ (rig.view->selectedNode, 2); // kept until the next press

    // The wheel over a node changes its Q by 2^deltaY in a gesture of its own.
    host.events.clear();
    const auto node = rig.view->nodePosition (2);
    rig.wheel (node, 1.0f);
    EXPECT_NEAR (rig.value ("mid_q"), 1.6f, 1e-4f);
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin 4", "set 4", "end 4" }));
    // Away from every node it turns the selected node's Q.
    rig.wheel ({ 60.0f, 60.0f }, -2.0f);
    EXPECT_NEAR (rig.value ("mid_q"), 0.4f, 1e-4f);
    rig.wheel ({ 60.0f, 60.0f }, -5.0f);
    EXPECT_NEAR (rig.value ("mid_q"), 0.3f, 1e-4f); // the range's lower end

    // Double-click resets gain, frequency and Q, in that order, each in its own gesture.
    host.events.clear();
    rig.doubleClick (node);
    EXPECT_NEAR (rig.value ("mid_gain"), 0.0f, 1e-4f);
    EXPECT_NEAR (rig.value ("mid_freq"), 1000.0f, 1e-2f);
    EXPECT_NEAR (rig.value ("mid_q"), 0.8f, 1e-4f);
    EXPECT_EQ (host.gestures(), (std::vector<std::string> { "begin 3", "begin 2", "begin 4", "end 3", "end 2", "end 4" }));

    // A press that misses deselects; then the wheel away from nodes has nothing to turn.
    host.events.clear();
    rig.press ({ 60.0f, 60.0f });
    EXPECT_EQ (rig.view->selectedNode, -1);
    rig.wheel ({ 60.0f, 60.0f }, 1.0f);
    EXPECT_TRUE (host.events.empty());

    // A fresh press closes what an unfinished one left open; the view's end closes the rest.
    rig.press (rig.view->nodePosition (1)); // "low": gain only, fixed 110 Hz
    rig.press (rig.view->nodePosition (3)); // "high"
    EXPECT_EQ (host.gestures(), (std::vector<std::string> { "begin 1", "end 1", "begin 5" }));
    rig.view.reset();
    EXPECT_EQ (host.gestures().back(), "end 5");
    EXPECT_TRUE (host.allClosed());
}

TEST (SpectrumView, HitTestTakesTheNearestNodeWithin24Pixels)
{
    Rig rig (18); // nodes 1 and 3 share "low_freq"; the side node sits 7 pixels lower
    const auto midLow = rig.view->nodePosition (0);
    const auto sideLow = rig.view->nodePosition (2);
    EXPECT_EQ (sideLow, midLow.translated (0.0f, 7.0f));

    EXPECT_EQ (rig.view->nodeAt (midLow), 0);
    EXPECT_EQ (rig.view->nodeAt (sideLow), 2);
    EXPECT_EQ (rig.view->nodeAt (midLow.translated (0.0f, 3.5f)), 0); // a tie: the earlier node
    EXPECT_EQ (rig.view->nodeAt (midLow.translated (0.0f, 3.6f)), 2);
    EXPECT_EQ (rig.view->nodeAt (midLow.translated (-23.9f, 0.0f)), 0);
    EXPECT_EQ (rig.view->nodeAt (midLow.translated (-24.0f, 0.0f)), -1);

    // A press farther than 24 pixels deselects; a double-click there changes nothing.
    rig.press (sideLow);
    EXPECT_EQ (rig.view->selectedNode, 2);
    rig.release (sideLow);
    rig.host.events.clear();
    const auto away = midLow.translated (-24.0f, 0.0f);
    rig.set ("mid_low", 4.0f);
    rig.host.events.clear();
    rig.press (away);
    EXPECT_EQ (rig.view->selectedNode, -1);
    rig.drag (away.translated (0.0f, -50.0f));
    rig.release (away);
    rig.doubleClick (away);
    EXPECT_TRUE (rig.host.events.empty());
    EXPECT_NEAR (rig.value ("mid_low"), 4.0f, 1e-4f);

    // Dragging a side node: its 7-pixel offset is taken back out of the gain.
    rig.dragNode (2, { sideLow.x, yOf (6.0f) + 7.0f });
    EXPECT_NEAR (rig.value ("side_low"), 6.0f, 1e-3f);
    EXPECT_NEAR (rig.value ("mid_low"), 4.0f, 1e-4f);
}

//==============================================================================
TEST (SpectrumView, LintaraLowCutNodeSitsAbove1_8xAndMovesAgainstItsParameter)
{
    Rig rig (11);
    rig.set ("low_freq", 100.0f);
    rig.set ("low_cut", 9.0f);
    EXPECT_FLOAT_EQ (rig.view->nodePosition (1).x, rig.view->xOfFrequency (180.0));
    EXPECT_FLOAT_EQ (rig.view->nodePosition (1).y, yOf (-9.0f));

    // Up by 4.8 dB reduces the cut by 4.8 dB; sideways sets the shared frequency / 1.8.
    const float x = rig.view->xOfFrequency (360.0);
    rig.dragNode (1, { x, yOf (-9.0f) - 4.8f * pixelsPerDb });
    EXPECT_NEAR (rig.value ("low_cut"), 4.2f, 1e-3f);
    EXPECT_NEAR (rig.value ("low_freq"), 200.0f, 0.1f);
    EXPECT_NEAR (rig.view->nodePosition (0).x, rig.view->xOfFrequency (200.0), 1e-3f);
    // Above 0 dB there is no cut left.
    rig.dragNode (1, { x, yOf (5.0f) });
    EXPECT_NEAR (rig.value ("low_cut"), 0.0f, 1e-6f);
    EXPECT_NEAR (rig.value ("low_boost"), 0.0f, 1e-6f);
}

TEST (SpectrumView, QuobenHighPassNodeHasNoGain)
{
    Rig rig (12);
    for (float hpf : { 20.0f, 80.0f, 400.0f })
    {
        rig.set ("hpf", hpf);
        EXPECT_FLOAT_EQ (rig.view->nodePosition (0).y, zeroDbY);
        EXPECT_FLOAT_EQ (rig.view->nodePosition (0).x, rig.view->xOfFrequency (hpf));
    }

    rig.set ("hpf", 80.0f);
    rig.host.events.clear();
    rig.dragNode (0, { rig.view->xOfFrequency (150.0), yOf (12.0f) });
    EXPECT_NEAR (rig.value ("hpf"), 150.0f, 0.05f);
    EXPECT_EQ (rig.host.gestures(), (std::vector<std::string> { "begin 0", "end 0" }));
    for (const char* id : { "low", "mid_gain", "high", "output" })
        EXPECT_NEAR (rig.value (id), 0.0f, 1e-5f) << id;
    EXPECT_FLOAT_EQ (rig.view->nodePosition (0).y, zeroDbY);
    // Nothing for the wheel: the high-pass has a fixed Q.
    rig.host.events.clear();
    rig.wheel (rig.view->nodePosition (0), 1.0f);
    EXPECT_TRUE (rig.host.events.empty());
}

TEST (SpectrumView, PellocSidewaysDragMovesAllSixBands)
{
    Rig rig (15);
    std::array<float, 6> before {};
    for (int k = 0; k < 6; ++k)
        before[(size_t) k] = rig.view->nodePosition (k).x;

    // 60 pixels left on the log axis is one common factor for every band.
    const auto node = rig.view->nodePosition (3);
    rig.host.events.clear();
    rig.dragNode (3, { node.x - 60.0f, yOf (3.0f) });
    EXPECT_EQ (rig.host.gestures(), (std::vector<std::string> { "begin 3", "begin 6", "end 3", "end 6" }));
    // The parameter keeps steps of 0.001, so the bands land within a fraction of a pixel of the
    // mouse, all by the same distance.
    const double expected = rig.view->frequencyOfX (node.x - 60.0f) / 1600.0;
    EXPECT_NEAR (rig.value ("frequency"), (float) expected, 5e-4f);
    EXPECT_LT (expected, 0.7);
    const float moved = rig.view->nodePosition (3).x - before[3];
    EXPECT_NEAR (moved, -60.0f, 0.2f);
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR (rig.view->nodePosition (k).x - before[(size_t) k], moved, 1e-3f) << "band " << k + 1;
    EXPECT_NEAR (rig.value ("gain4"), 3.0f, 1e-3f);
    for (const char* id : { "gain1", "gain2", "gain3", "gain5", "gain6" })
        EXPECT_NEAR (rig.value (id), 0.0f, 1e-5f) << id;
    EXPECT_NEAR (rig.value ("q"), 1.0f, 1e-5f);

    // The shared scale stops at 1.5: the top band at 18 kHz.
    rig.dragNode (0, { 2000.0f, zeroDbY });
    EXPECT_NEAR (rig.value ("frequency"), 1.5f, 1e-6f);
    EXPECT_NEAR (rig.view->nodePosition (5).x, rig.view->xOfFrequency (18000.0), 1e-3f);

    // The wheel turns the shared Q from any band.
    rig.wheel (rig.view->nodePosition (4), 1.0f);
    EXPECT_NEAR (rig.value ("q"), 2.0f, 1e-4f);
}

TEST (SpectrumView, ZantrySidewaysDragChangesNothingAndTheWheelIsIdle)
{
    Rig rig (16);
    rig.set ("gain6", 4.0f);
    const auto node = rig.view->nodePosition (5); // 1 kHz
    EXPECT_EQ (node, juce::Point<float> (rig.view->xOfFrequency (1000.0), yOf (4.0f)));

    rig.host.events.clear();
    rig.dragNode (5, { node.x + 150.0f, node.y });
    EXPECT_EQ (rig.host.gestures(), (std::vector<std::string> { "begin 5", "end 5" }));
    EXPECT_NEAR (rig.value ("gain6"), 4.0f, 1e-4f);
    EXPECT_EQ (rig.view->nodePosition (5).x, node.x);

    // Vertical drag sets that band's gain only (clamped to its +-15 dB).
    rig.dragNode (5, { node.x, yOf (-9.5f) });
    EXPECT_NEAR (rig.value ("gain6"), -9.5f, 1e-3f);
    rig.dragNode (5, { node.x, yOf (20.0f) });
    EXPECT_NEAR (rig.value ("gain6"), 15.0f, 1e-6f);
    // (The parameters' 0.001 steps count from the range's lower end, so "0" is a hair above.)
    for (const char* id : { "gain5", "gain7", "master" })
        EXPECT_NEAR (rig.value (id), 0.0f, 1e-5f) << id;

    rig.host.events.clear();
    rig.wheel (rig.view->nodePosition (5), 1.0f);
    rig.wheel ({ 60.0f, 60.0f }, 1.0f); // the selected node has no Q either
    EXPECT_TRUE (rig.host.events.empty());

    // Double-click resets just the gain.
    rig.doubleClick (rig.view->nodePosition (5));
    EXPECT_NEAR (rig.value ("gain6"), 0.0f, 1e-5f);
    EXPECT_EQ (rig.host.gestures(), (std::vector<std::string> { "begin 5", "end 5" }));
}

//==============================================================================
TEST (SpectrumView, SpectrumReadsLevelsInDbfsWithPeakHoldAndSinksToMinus100)
{
    Rig rig (15);
    for (float level : rig.view->spectrumDb)
        ASSERT_EQ (level, -100.0f);

    // A bin-centred sine (bin 64 at 48 kHz: 1500 Hz) of amplitude 0.5 on both channels reads
    // 20 log10(0.5) = -6.02 dBFS through the window's coherent gain.
    constexpr double frequency = 48000.0 * 64 / 2048;
    rig.play ([] (int i) { return 0.5f * (float) std::sin (2.0 * std::numbers::pi * frequency * i / 48000.0); }, 4 * 2048);
    rig.view->timerCallback();
    EXPECT_EQ (rig.processor.published.spectrumTap.fillLevel(), 0u);
    const auto& db = rig.view->spectrumDb;
    EXPECT_NEAR (db[64], -6.02f, 0.05f);
    EXPECT_LT (db[80], -70.0f);
    for (float level : db)
        EXPECT_TRUE (std::isfinite (level) && level >= -100.0f && level <= 1.0f);

    // Silence: the peak falls 4 dB per analysed block down to -100 and stays there.
    const float peak = db[64];
    rig.play ([] (int) { return 0.0f; }, 2 * 2048);
    rig.view->updateSpectrum();
    EXPECT_NEAR (db[64], peak - 8.0f, 1e-4f);
    for (int chunk = 0; chunk < 3; ++chunk) // 24 more blocks, a FIFO's worth at a time
    {
        rig.play ([] (int) { return 0.0f; }, 8 * 2048);
        rig.view->updateSpectrum();
    }
    for (float level : db)
        ASSERT_EQ (level, -100.0f);

    // Without new audio the picture sinks 1.5 dB per tick, and never below -100.
    rig.play ([] (int i) { return 0.5f * (float) std::sin (2.0 * std::numbers::pi * frequency * i / 48000.0); }, 2048);
    rig.view->updateSpectrum();
    const float held = db[64];
    for (int tick = 1; tick <= 10; ++tick)
    {
        rig.view->updateSpectrum();
        EXPECT_NEAR (db[64], held - 1.5f * (float) tick, 1e-3f);
    }
    for (int tick = 0; tick < 100; ++tick)
        rig.view->updateSpectrum();
    for (float level : db)
        ASSERT_EQ (level, -100.0f);
}

TEST (SpectrumView, FifoIsTakenInWholeBlocksAtMostEightPerTickAcrossTheCounterWrap)
{
    Rig rig (11);
    auto& tap = rig.processor.published.spectrumTap;
    // Counters just short of 2^32: the blocks cross the wrap.
    const std::uint32_t start = 0xffffffffu - 3000u;
    tap.writeCount = start;
    tap.readCount = start;

    // A full FIFO: 16384 frames are eight blocks, all taken in one tick; the rest was dropped.
    constexpr double frequency = 48000.0 * 100 / 2048;
    for (int i = 0; i < 20000; ++i)
    {
        const float s = 0.25f * (float) std::sin (2.0 * std::numbers::pi * frequency * i / 48000.0);
        tap.push (s, s);
    }
    EXPECT_EQ (tap.fillLevel(), 16384u);
    rig.view->updateSpectrum();
    EXPECT_EQ (tap.readCount.load(), start + 16384u);
    EXPECT_EQ (tap.fillLevel(), 0u);
    // The frames came out in order across the wrap: a clean sine of amplitude 0.25.
    EXPECT_NEAR (rig.view->spectrumDb[100], -12.04f, 0.05f);
    EXPECT_LT (rig.view->spectrumDb[130], -70.0f);

    // Only whole blocks: 3000 frames give one, 952 wait for more.
    for (int i = 0; i < 3000; ++i)
        tap.push (0.0f, 0.0f);
    rig.view->updateSpectrum();
    EXPECT_EQ (tap.fillLevel(), 952u);
    for (int i = 0; i < 1100; ++i)
        tap.push (0.0f, 0.0f);
    rig.view->updateSpectrum();
    EXPECT_EQ (tap.fillLevel(), 4u);

    // A consumer twenty blocks behind catches up over three ticks, eight blocks at most each.
    tap.writeCount = tap.readCount.load() + 20u * 2048u + 4u;
    const std::uint32_t expected[] = { 12u * 2048u + 4u, 4u * 2048u + 4u, 4u, 4u };
    for (auto fill : expected)
    {
        rig.view->updateSpectrum();
        EXPECT_EQ (tap.fillLevel(), fill);
    }
}

//==============================================================================
TEST (SpectrumView, EditorShowsItForTheEqualisersOnly)
{
    for (int id = 9; id <= 20; ++id)
    {
        SCOPED_TRACE (id);
        Processor processor (id);
        Editor editor (processor);
        const bool equaliser = id >= 11 && id <= 18;
        ASSERT_EQ (editor.spectrumView != nullptr, equaliser);
        if (! equaliser)
            continue;
        EXPECT_TRUE (editor.spectrumView->isVisible());
        EXPECT_EQ (editor.spectrumView->getParentComponent(), &editor);
        EXPECT_EQ (editor.spectrumView->getName(), "Interactive spectrum EQ");
        EXPECT_EQ (editor.spectrumView->getBounds(), vendrel::testing::rect (55, 120, 990, 240));
        EXPECT_EQ (editor.spectrumView->nodes.size(), vendrelspectrum::buildNodes (id).size());
        EXPECT_TRUE (editor.spectrumView->isTimerRunning());
        EXPECT_EQ (editor.spectrumView->getTimerInterval(), 33);

        editor.setSize (1650, (int) (1.5 * editor.designHeight));
        const float sy = (float) editor.getHeight() / (float) editor.designHeight;
        EXPECT_EQ (editor.spectrumView->getBounds(), vendrel::testing::rect (82, (int) (120 * sy), 1485, (int) (240 * sy)));
    }
}

//==============================================================================
// The curves against the products' own processing: steady sines through each product's engine,
// the gain measured by correlating the output with the input tone, compared with |responseAt|.
// A model and a view that disagree about a section, a scale, a sign or the blend show here.
namespace
{

// The gain (dB) of the left output for a sine of frequency f on the left input; the right input
// carries the same tone, or its negative for a side-channel probe.
double measuredGainDb (vendrelsuite::DynamicsEngine& engine, const float* values, double f, double rate, bool side)
{
    const double w = 2.0 * std::numbers::pi * f / rate;
    const int settle = (int) (0.6 * rate);
    const int frames = (int) std::lround (std::max (20, (int) (0.25 * f)) * rate / f); // whole cycles
    std::complex<double> in {}, out {};
    for (int i = 0; i < settle + frames; ++i)
    {
        const float x = 0.25f * (float) std::sin (w * i);
        float l = x, r = side ? -x : x;
        engine.process (&l, &r, values);
        if (i >= settle)
        {
            const auto turn = std::polar (1.0, -w * i);
            in += (double) x * turn;
            out += (double) l * turn;
        }
    }
    return 20.0 * std::log10 (std::abs (out) / std::abs (in));
}

} // namespace

TEST (SpectrumView, ResponseAtAgreesWithTheRealModels)
{
    struct Setting { int id; std::vector<float> values; int curve; double rate; };
    const std::vector<Setting> settings {
        { 11, { 10, 6, 60, 12, 8, 6000, 0.6f, -2 }, 0, 48000 },
        { 11, { 4, 12, 200, 6, 14, 12000, 2.5f, 3 }, 0, 44100 },
        { 12, { 120, -6, 800, 9, 2.5f, 5, 3, 100 }, 0, 48000 },
        { 12, { 20, 8, 3000, -12, 0.5f, -8, -4, 60 }, 0, 44100 },
        { 13, { 4000, -12, 0.3f, 2, 100 }, 0, 48000 },
        { 13, { 16000, 15, 1, -3, 40 }, 0, 44100 },
        { 14, { 60, 120, 6, 2.5f, 0, 100 }, 0, 48000 },
        { 14, { 25, 80, -9, 0.5f, 5, 70 }, 0, 44100 },
        { 15, { 12, -9, 6, -18, 3, 9, 0.75f, 2 }, 0, 48000 },
        { 15, { -6, 12, -3, 9, -12, 18, 1.5f, 0.4f }, 0, 44100 },
        { 16, { 15, -15, 6, 0, -6, 3, 0, 9, -9, 12, -3, 6, -4 }, 0, 48000 },
        { 16, { -3, 6, -9, 12, -15, 15, 4, -4, 8, -8, 10, -10, 6 }, 0, 44100 },
        // Ombrel: a mono tone is all mid (the first curve), L = -R all side (the second).
        { 18, { 9, -6, -12, 8, 300, 4000, 1, 100 }, 0, 48000 },
        { 18, { 9, -6, -12, 8, 300, 4000, 1, 100 }, 1, 48000 },
        { 18, { -15, 12, 6, -9, 80, 12000, -2, 50 }, 1, 44100 },
    };
    const double probes[] = { 40, 70, 110, 200, 350, 600, 1000, 1700, 3000, 5000, 8000, 12000, 16000, 19000 };

    for (const auto& s : settings)
    {
        int compared = 0;
        for (const double f : probes)
        {
            const double expected = 20.0 * std::log10 (std::abs (
                vendrelspectrum::responseAt (s.id, s.values.data(), f, s.rate, nullptr, s.curve)));
            if (expected < -40.0) // deep in a high-pass's stop band the tone is lost in rounding
                continue;
            vendrelsuite::DynamicsEngine engine (s.id);
            engine.prepare (s.rate);
            const double measured = measuredGainDb (engine, s.values.data(), f, s.rate, s.curve == 1);
            EXPECT_NEAR (measured, expected, 0.02) << "ID " << s.id << " curve " << s.curve << " at " << f
                                                   << " Hz, " << s.rate << " Hz";
            ++compared;
        }
        EXPECT_GE (compared, 10) << "ID " << s.id;
    }

    // Wessik: what a steady tone makes the detectors apply is what its published band meters
    // say, and the second curve drawn from those meters is what the tone goes through. With
    // the threshold at -60 dB the band around the tone applies its full range, the others part.
    struct Dynamic { std::vector<float> values; double f; };
    const std::vector<Dynamic> tones {
        { { -9, 6, -12, 9, 1, 1.5f, -60, 100 }, 150 },
        { { -9, 6, -12, 9, 1, 1.5f, -60, 100 }, 600 },
        { { -9, 6, -12, 9, 1, 1.5f, -60, 100 }, 2800 },
        { { -9, 6, -12, 9, 1.6f, 0.8f, -40, 50 }, 4500 },
        { { 12, -18, 3, -6, 0.5f, 3, -30, 100 }, 300 },
    };
    for (const auto& t : tones)
    {
        vendrelsuite::DynamicsEngine engine (17);
        engine.prepare (48000.0);
        const double measured = measuredGainDb (engine, t.values.data(), t.f, 48000.0, false);
        float live[4];
        for (int b = 0; b < 4; ++b)
            live[b] = engine.meterValue (b);
        const double teal = 20.0 * std::log10 (std::abs (vendrelspectrum::responseAt (17, t.values.data(), t.f, 48000.0, live, 1)));
        EXPECT_NEAR (measured, teal, 0.02) << "Wessik at " << t.f << " Hz";
        EXPECT_TRUE (std::any_of (live, live + 4, [] (float g) { return g != 0.0f; }));
    }
}
