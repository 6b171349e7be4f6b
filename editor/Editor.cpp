/*
 * Builds the window for one catalog product: a slider and caption for each descriptor parameter,
 * bound by parameter ID to the processor's parameter state, plus preset, default and bypass
 * controls. An impulse-response button, a keyboard and a spectrum view are added when the traits
 * ask for them. Every position is given on a canvas 1100 wide and as high as designHeightFor
 * returns; place and applyDesignScale stretch that canvas to the window, whose aspect ratio is
 * locked. paint draws the unchanging parts once into a cached image at device pixel density, then
 * draws the meters, waveform and cabinet name each frame from the processor's published atomic
 * values. A 30 Hz timer smooths the reduction reading and asks for each repaint.
 */
#include "Editor.h"
#include "Panels.h"
#include "SectionLayout.h"

namespace vendrel
{
namespace
{

// Width of the design canvas in which every rectangle in this file is given; the height is set per
// product.
constexpr float designWidth = 1100.0f;

juce::String text (const char* s)
{
    // A null pointer gives an empty string; catalog text is read as UTF-8.
    return s != nullptr ? juce::String (juce::CharPointer_UTF8 (s)) : juce::String();
}

} // namespace

juce::Slider::SliderStyle Editor::sliderStyleFor (int catalogId, int i) noexcept
{
    // The catalog marks banks of gains and drawbars as faders; everything else is a knob.
    return vendrelsuite::traitsOf (catalogId).isFader (i) ? juce::Slider::LinearVertical
                                                          : juce::Slider::RotaryHorizontalVerticalDrag;
}

Editor::Editor (Processor& owner)
    : juce::AudioProcessorEditor (owner),
      processor (owner)
{
    // These colours go on the shared look-and-feel, so they reach every child; the sliders below
    // override their text-box colours one by one.
    look.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffeee7d3));
    look.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff242825));
    look.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff71716a));
    look.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffeee7d3));
    look.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff282c29));
    look.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff73736c));

    // The message box opens asynchronously, so the caller returns at once.
    warn = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
    };

    setLookAndFeel (&look);

    const int id = processor.catalogId;
    const auto& descriptor = processor.descriptor;
    // Here the layout is needed only for the design height; resized builds it again to place the
    // sliders.
    const auto layout = buildSectionLayout (id, descriptor);
    designHeight = designHeightFor (id, layout);

    const auto accent = juce::Colour (descriptor.accentColour);
    background = renderBackground ((int) designWidth, designHeight, accent.brighter (0.2f), (juce::int64) id * 1249);
    const auto textColour = accentTextColour (accent);

    // Clamped to 0 through maxParameters so a bad count cannot index past the parameter array.
    // Sliders, labels and attachments are pushed in the same loop, so index i means the same
    // parameter in each of them and in the layout's bounds.
    const int count = juce::jlimit (0, vendrelsuite::maxParameters, (int) descriptor.parameterCount);
    for (int i = 0; i < count; ++i)
    {
        const auto& spec = descriptor.parameters[i];
        const auto label = text (spec.label);

        auto slider = std::make_unique<juce::Slider>();
        slider->setSliderStyle (sliderStyleFor (id, i));
        slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 115, 25);
        slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0xff232b2b));
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xfffffff0));
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0xff78827a));
        // With an empty unit the suffix is a lone space.
        slider->setTextValueSuffix (" " + text (spec.unit));
        slider->setName (label);
        slider->setTooltip (label + ": Shift-drag for fine control; double-click resets; type in the value box.");
        // Double-click and the framework's Alt-click both return to the catalog default.
        slider->setDoubleClickReturnValue (true, (double) spec.defaultValue);
        // Shift-drag is the fine adjustment the tooltip promises: the framework's velocity mode,
        // where slow movements change the value in small steps (its own key is Ctrl/Alt/Cmd).
        slider->setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
        slider->setWantsKeyboardFocus (true);
        addAndMakeVisible (*slider);
        // The attachment finds its parameter by the catalog ID string, so that ID must match the
        // one the processor registered.
        sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor.parameterState, text (spec.id), *slider));
        sliders.push_back (std::move (slider));

        auto caption = std::make_unique<juce::Label>();
        caption->setText (label, juce::dontSendNotification);
        caption->setJustificationType (juce::Justification::centred);
        caption->setFont (juce::Font (13.0f, juce::Font::bold));
        caption->setColour (juce::Label::textColourId, textColour);
        addAndMakeVisible (*caption);
        labels.push_back (std::move (caption));
    }

    addAndMakeVisible (saveButton);
    addAndMakeVisible (loadButton);
    addAndMakeVisible (defaultButton);
    saveButton.onClick = [this] { dialog (savePresetDialog); };
    loadButton.onClick = [this] { dialog (loadPresetDialog); };
    defaultButton.onClick = [this] { resetToDefaults(); };

    addAndMakeVisible (bypassButton);
    bypassButton.setColour (juce::ToggleButton::textColourId, textColour);
    // Bound by the fixed ID "bypass" rather than by a catalog entry.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameterState, "bypass", bypassButton);

    // Without this trait the button never becomes a child, so the bounds resized gives it have no
    // visible effect.
    if (descriptor.traits.impulseResponse)
    {
        addAndMakeVisible (loadIrButton);
        loadIrButton.onClick = [this] { dialog (loadImpulseResponseDialog); };
    }

    if (descriptor.traits.midiInput)
    {
        keyboard = std::make_unique<juce::MidiKeyboardComponent> (processor.keyboardState,
                                                                  juce::MidiKeyboardComponent::horizontalKeyboard);
        // Notes 24 to 96 can be played; resized sizes the keys so that keyboardFirstVisibleKey
        // through 96 fill the strip.
        keyboard->setAvailableRange (24, 96);
        keyboard->setLowestVisibleKey (keyboardFirstVisibleKey);
        addAndMakeVisible (*keyboard);
    }

    if (descriptor.traits.hasSpectrumView())
    {
        spectrumView = std::make_unique<vendrelspectrum::View> (processor);
        addAndMakeVisible (*spectrumView);
    }

    setResizable (true, true);
    // Width may run from 990 to 1650, and height from 0.9 to 1.5 times the design height; with the
    // ratio fixed, a design height of 600 gives 540 to 900. setSize comes last, so resized runs
    // with designHeight already set.
    setResizeLimits (990, (int) (0.9 * designHeight), 1650, (int) (1.5 * designHeight));
    getConstrainer()->setFixedAspectRatio ((double) designWidth / (double) designHeight);
    setSize ((int) designWidth, designHeight);

    // Drives timerCallback; the destructor stops it first.
    startTimerHz (30);
}

Editor::~Editor()
{
    // The look-and-feel is a member, so it is detached before it is destroyed; JUCE expects no
    // component to still point at a deleted one.
    stopTimer();
    setLookAndFeel (nullptr);
}

// Scales a design rectangle to the window: at a width of 1650, sx is 1.5, so x 770 lands at 1155.
void Editor::place (juce::Component& child, juce::Rectangle<int> r) const
{
    // Each product is truncated toward zero, so children land on whole pixels.
    const float sx = (float) getWidth() / designWidth;
    const float sy = (float) getHeight() / (float) designHeight;
    child.setBounds ((int) ((float) r.getX() * sx), (int) ((float) r.getY() * sy),
                     (int) ((float) r.getWidth() * sx), (int) ((float) r.getHeight() * sy));
}

void Editor::resized()
{
    if (designHeight <= 0)
        return; // the base sets limits before the layout exists

    place (saveButton, { 770, 35, 75, 28 });
    place (loadButton, { 855, 35, 75, 28 });
    place (defaultButton, { 940, 35, 95, 28 });
    place (bypassButton, { 905, 79, 130, 28 });
    place (loadIrButton, { 740, 79, 145, 28 });

    // Rebuilt on every resize from the same catalog ID and descriptor, so its bounds line up by
    // index with the sliders and labels.
    const auto layout = buildSectionLayout (processor.catalogId, processor.descriptor);
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        place (*sliders[i], layout.sliderBounds[i]);
        place (*labels[i], layout.labelBounds[i]);
    }

    if (spectrumView != nullptr)
        place (*spectrumView, { 55, 120, 990, 240 });
    if (keyboard != nullptr)
    {
        place (*keyboard, { 50, designHeight - 105, 1000, 75 });
        // Keys 36 to 96 (36 white keys) fill the strip at every window size; 24 to 35 are one
        // scroll away. The key width follows the strip, so the framework's fixed default width
        // neither leaves part of the strip empty nor hides the top keys.
        int whiteKeys = 0;
        // Counts the white keys from the first visible key to the top of the range; each white
        // key's width is the strip width divided by this count.
        for (int note = keyboardFirstVisibleKey; note <= keyboard->getRangeEnd(); ++note)
            whiteKeys += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
        keyboard->setKeyWidth ((float) keyboard->getWidth() / (float) whiteKeys);
        // Set again after the key width changes, so the strip starts at the same key.
        keyboard->setLowestVisibleKey (keyboardFirstVisibleKey);
    }
}

// Each tick moves the shown reduction a fifth of the remaining way, so from 0 toward a steady 10
// it reads 2, 3.6, then 4.88. Each tick then repaints the whole editor.
void Editor::timerCallback()
{
    // Display ballistics: a fifth of the way to the published reduction per frame.
    displayedReduction += 0.2f * (processor.published.reductionLevel.load() - displayedReduction);
    repaint();
}

void Editor::applyDesignScale (juce::Graphics& g) const
{
    // Maps design coordinates to the current window size, as place does for child components.
    g.addTransform (juce::AffineTransform::scale ((float) getWidth() / designWidth, (float) getHeight() / (float) designHeight));
}

// Called only when paint rebuilds the cached layer, so whatever is drawn here must stay the same
// between rebuilds; anything that changes at runtime belongs in paint.
void Editor::paintStaticLayer (juce::Graphics& g) const
{
    const int id = processor.catalogId;
    const auto& descriptor = processor.descriptor;
    const auto textColour = accentTextColour (juce::Colour (descriptor.accentColour));

    applyDesignScale (g);
    g.drawImageAt (background, 0, 0);
    paintChassis (g, id, designHeight);

    g.setColour (textColour);
    g.setFont (juce::Font (32.0f, juce::Font::bold));
    g.drawText ("Vendrel / " + text (descriptor.name).toUpperCase(), juce::Rectangle<int> (55, 30, 700, 48),
                juce::Justification::centredLeft, true);
    g.setFont (juce::Font (14.0f));
    g.drawText (text (descriptor.description), juce::Rectangle<int> (57, 83, 690, 24),
                juce::Justification::centredLeft, true);

    paintStaticPanels (g, id, descriptor, designHeight);

    // The footer shares no pixels with the readouts and the cabinet name painted over this layer.
    g.setColour (textColour.withAlpha (0.7f));
    g.setFont (juce::Font (11.0f));
    // The ID is padded to two digits, so 7 shows as 07.
    g.drawText ("TARRISH COLLECTION / " + juce::String (id).paddedLeft ('0', 2)
                    + juce::String (juce::CharPointer_UTF8 ("     \xe2\x80\xa2     PENDRIK EDITION 0.4")),
                juce::Rectangle<int> (50, designHeight - 25, 1000, 18), juce::Justification::centred, true);
}

void Editor::paint (juce::Graphics& g)
{
    // The static layer is rendered at the device's pixel density (HiDPI hosts scale the context),
    // so blitting it back is a plain copy and its text stays as sharp as if drawn directly.
    const float density = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int layerWidth = (int) std::ceil ((float) getWidth() * density);
    const int layerHeight = (int) std::ceil ((float) getHeight() * density);
    // A zero-size window or context draws nothing and leaves the cache as it is.
    if (layerWidth <= 0 || layerHeight <= 0)
        return;

    // The cache is rebuilt only when its pixel size changes, so a new density or window size
    // redraws it and nothing else does.
    if (staticLayer.getWidth() != layerWidth || staticLayer.getHeight() != layerHeight)
    {
        staticLayer = juce::Image (juce::Image::RGB, layerWidth, layerHeight, true, juce::SoftwareImageType());
        juce::Graphics layer (staticLayer);
        layer.addTransform (juce::AffineTransform::scale (density));
        paintStaticLayer (layer);
    }

    {
        juce::Graphics::ScopedSaveState saved (g);
        // Undoes the density scale so each cached pixel lands on one device pixel.
        g.addTransform (juce::AffineTransform::scale (1.0f / density));
        g.drawImageAt (staticLayer, 0, 0);
    }

    const int id = processor.catalogId;
    const auto& descriptor = processor.descriptor;

    juce::Graphics::ScopedSaveState saved (g);
    applyDesignScale (g);

    // Oldest first: the ring is read forward from the next slot to be written.
    std::array<float, 256> waveform;
    // With start at 10, the loop reads slots 10 to 255 and then 0 to 9.
    const auto start = processor.published.waveformWrite.load();
    for (std::uint32_t i = 0; i < 256; ++i)
        waveform[i] = processor.published.waveform[(start + i) % 256].load (std::memory_order_relaxed);

    // The peaks are converted to dBFS here; the reduction passed in is the one the timer smoothed.
    paintReadouts (g, id, descriptor, designHeight, peakToDbfs (processor.published.inputPeak.load()),
                   peakToDbfs (processor.published.outputPeak.load()), displayedReduction, waveform);

    if (descriptor.traits.impulseResponse)
    {
        g.setColour (accentTextColour (juce::Colour (descriptor.accentColour)));
        g.setFont (juce::Font (12.0f));
        // Drawn every frame rather than in the cached layer, so a new cabinet name appears without
        // a resize.
        g.drawText (processor.cabinetName, juce::Rectangle<int> (55, designHeight - 47, 990, 18),
                    juce::Justification::centredLeft, true);
    }
}

void Editor::resetToDefaults()
{
    const auto& descriptor = processor.descriptor;
    // Stops at the smaller of the count and maxParameters, as the constructor does; any ID not
    // found in the state is skipped.
    for (int i = 0; i < descriptor.parameterCount && i < vendrelsuite::maxParameters; ++i)
    {
        if (auto* parameter = processor.parameterState.getParameter (text (descriptor.parameters[i].id)))
        {
            // The gesture brackets each reset, so the host sees one begun and ended change per
            // parameter.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
}

// The processor's window is made here, so the shell needs no editor header.
juce::AudioProcessorEditor* Processor::createEditor()
{
    // The caller owns the returned editor, as JUCE's createEditor contract requires.
    return new Editor (*this);
}

} // namespace vendrel
