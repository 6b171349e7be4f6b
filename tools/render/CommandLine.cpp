/*
 * Turns a command line into a render of one catalog product into a WAV file, or into a help text,
 * a product listing or a parameter table. runCommandLine parses the arguments into Options,
 * checking each --set against the chosen product only once every argument is read; run then picks
 * help, list, params or a render, in that order. A render configures a Processor from the preset
 * and settings and opens its source: an input file, a MIDI file with a ring-out pre-pass, or the
 * built-in demo. It streams blocks through vendrel::render::render with read, write and progress
 * callbacks, into a hidden file that replaces the target only after it reads back complete. Every
 * failure carries an exit code and one line of text.
 */
#include "CommandLine.h"

#include "DemoSignal.h"
#include "ReplaceFile.h"
#include "Renderer.h"
#include "shell/AudioFileLimits.h"
#include "shell/Utf8.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <span>

namespace vendrel::render
{
namespace
{

// Longer renders than this (seconds of audio) get a progress bar.
constexpr double progressBarSeconds = 10.0;

// Presets are a few kilobytes; anything larger is refused without reading it.
constexpr juce::int64 largestPresetBytes = 16 * 1024 * 1024;

// Options that take a value, given as --name value or --name=value; parseArguments matches the
// part before any '=' against this table and the flags.
const char* const valueOptions[] = { "--product", "--set", "--preset", "--rate", "--block", "--midi" };
// Flags take no value: a flag written with '=' is refused.
const char* const flagOptions[] = { "--list", "--params", "--float", "--help" };

// Both tables in order, value options first, for the unknown-option message.
juce::String validOptions()
{
    juce::StringArray names;
    for (auto* name : valueOptions) names.add (name);
    for (auto* name : flagOptions) names.add (name);
    return names.joinIntoString (", ");
}

// Whole-token numbers only: "60", "-3.5", "1e3"; not "60%", "", "nan" or "inf".
std::optional<long long> parseInteger (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    long long value = 0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    // from_chars accepts no leading '+' or whitespace, and a value beyond long long's range is an
    // error, so "+60", " 60" and "99999999999999999999" all come back empty; requiring end to
    // reach the last byte refuses trailing text such as "60%".
    if (error != std::errc() || end != utf8.data() + utf8.size() || utf8.empty())
        return std::nullopt;
    return value;
}

std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    double value = 0.0;
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    // from_chars for double does read "nan" and "inf", so isfinite is what refuses them; an
    // out-of-range text such as "1e400" fails through the error code.
    if (error != std::errc() || end != utf8.data() + utf8.size() || utf8.empty() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// The shortest text that reads back as the same float: 0.1, 60, -24, 18000.
juce::String number (float value)
{
    char text[32];
    // to_chars with no format gives the shortest form that reads back exactly; the juce::String
    // fallback only covers a failed conversion.
    const auto [end, error] = std::to_chars (text, text + sizeof (text), value);
    return error == std::errc() ? juce::String (text, (size_t) (end - text)) : juce::String (value);
}

juce::String decibels (float linear)
{
    // The negated comparison also catches NaN and negative values, not only zero.
    if (! (linear > 0.0f))
        return "-inf";
    // Example: 0.5 gives 20 * log10 (0.5) = -6.02, shown as "-6.0"; 2.0 gives "+6.0".
    const double db = 20.0 * std::log10 ((double) linear);
    return (db > 0.0 ? "+" : "") + juce::String (db, 1);
}

juce::String productName (int id)
{
    // Names a product in messages by its ID and catalog name together.
    return "product " + juce::String (id) + " (" + vendrelsuite::describe (id).name + ")";
}

juce::StringArray parameterIds (const vendrelsuite::ProductDescriptor& d)
{
    juce::StringArray ids;
    for (int j = 0; j < d.parameterCount; ++j)
        ids.add (d.parameters[j].id);
    // bypass is not in the descriptor's table, but checkSetting accepts it, so it is listed with
    // the real ids.
    ids.add ("bypass");
    return ids;
}

const vendrelsuite::ParameterSpec* findParameter (const vendrelsuite::ProductDescriptor& d, const juce::String& id)
{
    for (int j = 0; j < d.parameterCount; ++j)
        if (id == d.parameters[j].id)
            return &d.parameters[j];
    return nullptr;
}

juce::Result checkSetting (int product, const juce::String& assignment, std::pair<juce::String, float>& setting)
{
    const auto descriptor = vendrelsuite::describe (product);
    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false);
    const auto valueText = assignment.fromFirstOccurrenceOf ("=", false, false);
    // Both halves split at the first '=', so "mix=a=b" has id mix and value "a=b" and fails as not
    // a number; "=5" has an empty id, and "mix=" an empty value that parseNumber refuses.
    if (! assignment.containsChar ('=') || id.isEmpty())
        return juce::Result::fail ("--set takes id=value, not \"" + assignment + "\" (ids of " + productName (product)
                                   + ": " + parameterIds (descriptor).joinIntoString (", ") + ")");

    const auto value = parseNumber (valueText);
    // bypass is handled before the descriptor lookup because it has no ParameterSpec; only exactly
    // 0 or 1 passes, so "0.5" fails.
    if (id == "bypass")
    {
        if (! value || (*value != 0.0 && *value != 1.0))
            return juce::Result::fail ("bypass=" + valueText + " is not valid: bypass takes 0 or 1");
        setting = { id, (float) *value };
        return juce::Result::ok();
    }

    const auto* spec = findParameter (descriptor, id);
    if (spec == nullptr)
        return juce::Result::fail (productName (product) + " has no parameter \"" + id + "\": valid ids are "
                                   + parameterIds (descriptor).joinIntoString (", "));

    // Both limits in shortest form, plus the unit when it has one: limits 0.1f and 60.0f with unit
    // ms read "0.1 to 60 ms".
    const auto range = number (spec->minimum) + " to " + number (spec->maximum)
                       + (std::strlen (spec->unit) > 0 ? " " + juce::String (spec->unit) : juce::String());
    if (! value)
        return juce::Result::fail (id + "=" + valueText + " is not a number: " + id + " takes " + range);

    // Compared as the float the parameter will hold, so "0.1" matches a minimum of 0.1f.
    const float v = (float) *value;
    if (v < spec->minimum || v > spec->maximum)
        return juce::Result::fail (id + "=" + valueText + " is outside the range of " + id + ": " + range);

    // On success the setting holds the float the parameter will be given; on any failure it is
    // left as it was.
    setting = { id, v };
    return juce::Result::ok();
}

//==============================================================================
juce::String listing()
{
    struct Row { juce::String id, name, description, family; };
    // The header goes in as the first row, so the column widths cover its titles too.
    std::vector<Row> rows { { "ID", "name", "description", "family" } };
    // Every ID from the first to the last catalog ID gets a row.
    for (int id = vendrelsuite::firstCatalogId; id <= vendrelsuite::lastCatalogId; ++id)
    {
        const auto d = vendrelsuite::describe (id);
        rows.push_back ({ juce::String (id), d.name, d.description, vendrelsuite::familyName (d.traits.family) });
    }

    // IDs are right-aligned and the other columns left-aligned; family is last and left unpadded.
    int idWidth = 0, nameWidth = 0, descriptionWidth = 0;
    for (const auto& r : rows)
    {
        idWidth = std::max (idWidth, r.id.length());
        nameWidth = std::max (nameWidth, r.name.length());
        descriptionWidth = std::max (descriptionWidth, r.description.length());
    }

    juce::String text;
    for (const auto& r : rows)
        text << r.id.paddedLeft (' ', idWidth) << "  " << r.name.paddedRight (' ', nameWidth) << "  "
             << r.description.paddedRight (' ', descriptionWidth) << "  " << r.family << "\n";
    return text;
}

juce::String parameterTable (int product)
{
    const auto d = vendrelsuite::describe (product);
    struct Row { juce::String id, label, range, defaultValue, unit; };
    std::vector<Row> rows { { "id", "label", "range", "default", "unit" } };
    for (int j = 0; j < d.parameterCount; ++j)
    {
        const auto& p = d.parameters[j];
        rows.push_back ({ p.id, p.label, number (p.minimum) + " to " + number (p.maximum), number (p.defaultValue), p.unit });
    }
    // bypass gets a fixed row, matching what checkSetting allows.
    rows.push_back ({ "bypass", "Bypass", "0 or 1", "0", "" });

    // Four widths: the unit column is last and needs none.
    int widths[4] = {};
    for (const auto& r : rows)
    {
        widths[0] = std::max (widths[0], r.id.length());
        widths[1] = std::max (widths[1], r.label.length());
        widths[2] = std::max (widths[2], r.range.length());
        widths[3] = std::max (widths[3], r.defaultValue.length());
    }

    juce::String text;
    text << "Vendrel " << d.name << " (product " << product << "), " << d.description << "\n";
    for (const auto& r : rows)
        text << r.id.paddedRight (' ', widths[0]) << "  " << r.label.paddedRight (' ', widths[1]) << "  "
             << r.range.paddedRight (' ', widths[2]) << "  " << r.defaultValue.paddedRight (' ', widths[3]) << "  "
             << r.unit << "\n";
    // trimEnd drops the spaces left after the empty unit of the final bypass row; then one newline
    // is put back.
    return text.trimEnd() + "\n";
}

//==============================================================================
// A failed step of a run: its exit code and its one line.
struct Failure
{
    // Returned from the process: exitFailure for a failed step, exitUsage where an argument
    // conflicts with the input.
    int code;
    // run prints it after the tool's name.
    juce::String message;
};

juce::File resolve (const juce::String& path)
{
    // Relative names are taken from the current working directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

std::optional<Failure> loadPreset (Processor& processor, const juce::String& name)
{
    const auto file = resolve (name);
    // A folder and a missing file get different messages.
    if (! file.existsAsFile())
        return Failure { exitFailure, (file.isDirectory() ? "preset is a folder, not a file: " : "preset file not found: ") + name };

    // Built up front because the same message serves an oversized file and one whose product the
    // state does not name.
    const auto notOurs = Failure { exitFailure, name + " is not a preset of " + productName (processor.catalogId)
                                                    + ": choose a .vendrelpreset saved by that product" };
    // Decided on the file size alone, before any byte is read.
    if (file.getSize() > largestPresetBytes)
        return notOurs;

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return Failure { exitFailure, "cannot read preset " + name };

    // Only a preset this product accepts reaches setStateInformation; otherwise the bytes are
    // parsed again only to find a product attribute for the message.
    if (! processor.isPresetForThisProduct (bytes.getData(), bytes.getSize()))
    {
        // Name the product that saved it, when the file says.
        const auto xml = xmlFromStateBlob (bytes.getData(), bytes.getSize());
        if (xml != nullptr && xml->hasTagName ("VendrelState") && xml->hasAttribute ("product"))
        {
            const int other = xml->getIntAttribute ("product");
            return Failure { exitFailure, name + " is a preset of " + productName (other) + ", not of "
                                              + productName (processor.catalogId) };
        }
        return notOurs;
    }

    // configure applies the preset before the settings, so any --set overrides the preset's value.
    processor.setStateInformation (bytes.getData(), (int) bytes.getSize());
    return std::nullopt;
}

// The preset, then the settings, the way a host automates: through the normalised value of the
// host parameter.
std::optional<Failure> configure (Processor& processor, const Options& options)
{
    // A preset failure returns at once, and no setting is applied.
    if (options.preset)
        if (auto failure = loadPreset (processor, *options.preset))
            return failure;
    // Ids were checked in parseArguments; one the parameter state does not hold is skipped.
    // convertTo0to1 turns a value in the parameter's own units into the 0 to 1 value a host sends.
    for (const auto& [id, value] : options.settings)
        if (auto* parameter = processor.parameterState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return std::nullopt;
}

// What the render reads: the input file or the demo, with its format.
struct Source
{
    // Shown in the summary's first line.
    juce::String description;
    // Each opener replaces it with the file's rate or with --rate.
    double rate = defaultRate;
    int channels = 2;
    // Length of the output in frames: the file's length, the demo's, or for MIDI the measured
    // ring-out.
    juce::int64 frames = 0;
    // Set only for an input file; the read callback pulls blocks through it.
    std::unique_ptr<juce::AudioFormatReader> reader;
    // Filled by useDemo; it is read only when there is neither a reader nor a phrase.
    juce::AudioBuffer<float> demo;
    // Events timed in samples; a non-empty phrase makes the render MIDI-driven.
    juce::MidiMessageSequence phrase;
};

std::optional<Failure> openInput (const Options& options, Source& source)
{
    const auto& name = *options.input;
    const auto file = resolve (name);
    // The checks go from the path to its contents, so each failure gets its own message.
    if (file.isDirectory())
        return Failure { exitFailure, "input is a folder, not an audio file: " + name };
    if (! file.existsAsFile())
        return Failure { exitFailure, "input file not found: " + name };
    if (! file.hasReadAccess())
        return Failure { exitFailure, "cannot open input " + name + ": permission denied" };

    juce::AudioFormatManager formats;
    // WAV is registered as the default format; the manager picks AIFF or FLAC from the file.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);

    // A reader is created only when hasSoundMetadataChunks accepts the file; otherwise reader
    // stays null and the cannot-read message follows.
    if (hasSoundMetadataChunks (file))
        source.reader.reset (formats.createReaderFor (file));
    if (source.reader == nullptr || ! hasReadableFrames (*source.reader))
        return Failure { exitFailure, "cannot read " + name + " as audio: readable formats are WAV, AIFF and FLAC" };

    const auto& reader = *source.reader;
    if (reader.lengthInSamples <= 0)
        return Failure { exitFailure, name + " has no audio frames" };
    // Only one or two channels: a file with more is refused, not downmixed.
    if (reader.numChannels != 1 && reader.numChannels != 2)
        return Failure { exitFailure, name + " has " + juce::String (reader.numChannels) + " channels: only mono and stereo files can be rendered" };

    const double rate = reader.sampleRate;
    // The negated range test also refuses a NaN rate, and the floor test refuses a fractional one
    // such as 44100.5.
    if (! (rate >= lowestRate && rate <= highestRate) || rate != std::floor (rate))
        return Failure { exitFailure, name + " is at " + juce::String (rate) + " Hz: whole-number rates from " + juce::String (lowestRate)
                                          + " to " + juce::String (highestRate) + " Hz can be rendered" };
    // A --rate that contradicts the file is a usage error, not a failed step, hence exitUsage.
    if (options.rate && *options.rate != (int) rate)
        return Failure { exitUsage, "--rate " + juce::String (*options.rate) + " does not match " + name + " at " + juce::String ((int) rate)
                                        + " Hz: an input file is rendered at its own rate (leave out --rate)" };

    source.description = name;
    source.rate = rate;
    source.channels = (int) reader.numChannels;
    source.frames = reader.lengthInSamples;
    return std::nullopt;
}

// A standard MIDI file (type 0 or 1) as the notes, controllers and pitch-wheel moves of all its
// tracks, timed in samples at the render's rate. The file's tempo map (every tempo change, in
// any track) turns its ticks into seconds.
std::optional<Failure> openMidi (const Options& options, Source& source)
{
    const auto& name = *options.midi;
    const auto file = resolve (name);
    if (file.isDirectory())
        return Failure { exitFailure, "MIDI input is a folder, not a file: " + name };
    if (! file.existsAsFile())
        return Failure { exitFailure, "MIDI file not found: " + name };
    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return Failure { exitFailure, "cannot open MIDI file " + name + ": " + stream.getStatus().getErrorMessage() };

    juce::MidiFile midi;
    int type = -1;
    // A time format of 0 gives no way to turn ticks into time, so such a file is refused with the
    // unreadable ones.
    if (! midi.readFrom (stream, true, &type) || (type != 0 && type != 1) || midi.getTimeFormat() == 0)
        return Failure { exitFailure, "cannot read " + name + " as a standard MIDI file of type 0 or 1" };
    // From here each timestamp is in seconds, with every tempo change applied; the rate is
    // multiplied in below.
    midi.convertTimestampTicksToSeconds();

    // A MIDI render has no file rate, so it runs at --rate or the default.
    source.rate = options.rate.value_or (defaultRate);
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* event : *midi.getTrack (t))
        {
            const auto& m = event->message;
            // Every other kind of event is left out of the phrase.
            if (! (m.isNoteOnOrOff() || m.isController() || m.isPitchWheel()))
                continue;
            // Example: an event at 1.5 s at 48000 Hz lands on sample 72000.
            const double at = std::round (m.getTimeStamp() * source.rate);
            // The negated test also catches NaN; the upper limit keeps positions far inside the
            // int64 used for frames.
            if (! (at >= 0.0 && at < 1.0e12))
                return Failure { exitFailure, "cannot read " + name + ": an event lies outside the time a render can cover" };
            auto timed = m;
            timed.setTimeStamp (at);
            source.phrase.addEvent (timed);
        }
    // sort puts the merged events of all tracks in time order before they are played.
    source.phrase.sort();
    if (source.phrase.getNumEvents() == 0)
        return Failure { exitFailure, name + " has no notes, controllers or pitch-wheel moves to play" };
    source.description = name + " (MIDI)";
    // Instruments always render stereo.
    source.channels = 2;
    return std::nullopt;
}

// A MIDI render runs on after the last event until every voice has rung out (the output stays
// exactly 0 from then on), at most for the processor's tail. A first pass of the same render
// finds that point; it keeps nothing but the position of the last sound.
std::optional<Failure> measureRingOut (const Options& options, Source& source)
{
    // A processor of its own, configured the same way, so the real render starts from untouched
    // state.
    Processor processor (options.product);
    if (auto failure = configure (processor, options))
        return failure;

    const auto lastEvent = (juce::int64) source.phrase.getEndTime();
    Stream probe;
    probe.sampleRate = source.rate;
    probe.channels = source.channels;
    // Example: a last event at sample 96000 and a 2 s tail at 48000 Hz give 96000 + 1 + 96000 =
    // 192001 frames to probe.
    probe.frames = lastEvent + 1 + (juce::int64) std::ceil (processor.getTailLengthSeconds() * source.rate);
    probe.blockSizes = { options.blockSize };
    probe.midi = &source.phrase;

    // lastSound starts at the last event, so the render covers every event even if nothing sounds
    // after it; written is the absolute frame of each block's first sample.
    juce::int64 written = 0, lastSound = lastEvent;
    probe.write = [&] (const juce::AudioBuffer<float>& block, int offset, int count)
    {
        // Any non-zero sample in any channel moves the end; a silent stretch after it does not
        // count.
        for (int c = 0; c < block.getNumChannels(); ++c)
            for (int i = 0; i < count; ++i)
                if (block.getSample (c, offset + i) != 0.0f)
                    lastSound = std::max (lastSound, written + i);
        written += count;
        return juce::Result::ok();
    };
    Figures figures;
    // The probe has no read callback, since the phrase alone drives the instrument; its figures
    // are discarded.
    const auto result = vendrel::render::render (processor, probe, figures);
    if (result.failed())
        return Failure { exitFailure, result.getErrorMessage() };
    // The real render stops one frame after the last non-zero sample.
    source.frames = lastSound + 1;
    return std::nullopt;
}

juce::String progressLine (double done, double seconds)
{
    // Example: done 0.5 over 20 s fills 15 of 30 cells and reads " 50 %  10.0 of 20.0 s"; the
    // leading carriage return redraws the same line.
    constexpr int width = 30;
    const int filled = (int) (done * width);
    return "\r[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled) + "] "
           + juce::String ((int) (done * 100.0)).paddedLeft (' ', 3) + " %  " + juce::String (done * seconds, 1) + " of "
           + juce::String (seconds, 1) + " s";
}

void useDemo (const Options& options, Source& source)
{
    // --rate sets the demo's rate, and the demo is generated at it.
    source.rate = options.rate.value_or (defaultRate);
    source.demo = makeDemoSignal (source.rate);
    source.frames = source.demo.getNumSamples();
    source.channels = 2;
    // Instruments also get the demo phrase; the demo buffer then only sets the length, because
    // renderToFile reads from it only when there is no phrase.
    if (vendrelsuite::traitsOf (options.product).midiInput)
    {
        source.phrase = makeDemoPhrase (source.rate);
        source.description = "demo phrase (MIDI)";
    }
    else
    {
        source.description = "demo signal";
    }
}

void printSummary (std::ostream& out, const Processor& processor, const Options& options, const Source& source,
                   const Figures& figures, int bits)
{
    // The duration is frames over rate: 288000 frames at 48000 Hz shows as 6.000 s. The bypass
    // test reads the parameter's normalised value.
    out << processor.getName() << " (product " << options.product << "): " << source.description << ", "
        << (int) source.rate << " Hz " << (source.channels == 1 ? "mono" : "stereo") << ", "
        << juce::String ((double) source.frames / source.rate, 3) << " s, block " << options.blockSize << "\n"
        << "  input peak      " << decibels (figures.inputPeak) << " dBFS\n"
        << "  output peak     " << decibels (figures.outputPeak) << " dBFS\n"
        // The engine keeps running (and reducing) while bypassed, but the listener hears the dry
        // signal: the summary reports what is heard.
        << "  gain reduction  " << (processor.getBypassParameter()->getValue() > 0.5f ? juce::String ("none (bypassed)")
                                                                          : "up to " + juce::String (figures.largestReduction, 1) + " dB") << "\n"
        << "  latency         " << figures.latency << " samples" << (figures.latency > 0 ? " (compensated)" : "") << "\n"
        << "wrote " << options.output << " (" << (bits == 32 ? "32-bit float" : "24-bit") << " WAV, "
        << source.frames << " frames)\n";
}

std::optional<Failure> renderToFile (const Options& options, Console& console)
{
    // Configured first, so a bad preset fails before any input is opened.
    Processor processor (options.product);
    if (auto failure = configure (processor, options))
        return failure;

    Source source;
    if (options.midi)
    {
        if (auto failure = openMidi (options, source))
            return failure;
        // The ring-out pass needs the phrase, so it runs after openMidi.
        if (auto failure = measureRingOut (options, source))
            return failure;
    }
    else if (! options.input)
    {
        useDemo (options, source);
    }
    else if (auto failure = openInput (options, source))
    {
        return failure;
    }

    // The output goes to a hidden file next to the target and is renamed over it only when
    // complete, so a failed run leaves no file and never touches an existing one.
    const auto target = resolve (options.output);
    // Both checks run before anything is created, so a bad target leaves no temporary file.
    if (target.isDirectory())
        return Failure { exitFailure, "output is a folder: " + options.output };
    if (! target.getParentDirectory().isDirectory())
        return Failure { exitFailure, "output folder does not exist: " + target.getParentDirectory().getFullPathName() };

    // TemporaryFile deletes its file when it goes out of scope, so every early return below leaves
    // nothing behind.
    const juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    const int bits = options.floatOutput ? 32 : 24;
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());
    if (stream->failedToOpen())
        return Failure { exitFailure, "cannot write " + options.output + ": " + stream->getStatus().getErrorMessage() };

    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), source.rate, (unsigned int) source.channels, bits, {}, 0));
    if (writer == nullptr)
        return Failure { exitFailure, "cannot write " + options.output + " as a " + juce::String (bits) + "-bit WAV file" };
    stream.release(); // the writer owns it now

    Stream render;
    render.sampleRate = source.rate;
    render.channels = source.channels;
    render.frames = source.frames;
    render.blockSizes = { options.blockSize };
    // A null midi pointer makes this an audio render.
    render.midi = source.phrase.getNumEvents() > 0 ? &source.phrase : nullptr;

    // The reader fills the block's channels from frame start; a failed read fails the whole
    // render.
    if (source.reader != nullptr)
        render.read = [&] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
        {
            if (! source.reader->read (block.getArrayOfWritePointers(), block.getNumChannels(), start, count))
                return juce::Result::fail ("cannot read " + source.description + " at frame " + juce::String (start));
            return juce::Result::ok();
        };
    else if (render.midi == nullptr)
        render.read = [&] (juce::AudioBuffer<float>& block, juce::int64 start, int count)
        {
            // The demo buffer is copied channel by channel, from the block's start frame onwards.
            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, source.demo, c, (int) start, count);
            return juce::Result::ok();
        };

    // A 24-bit file holds at most full scale: count what the writer has to clip.
    juce::int64 clipped = 0;
    render.write = [&] (const juce::AudioBuffer<float>& block, int offset, int count)
    {
        // Counted before the writer clips. Float output holds values above 1, so nothing is
        // counted for it. Example: a stereo block with one sample at 1.2 in each channel adds 2.
        if (bits != 32)
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (const float x : std::span (block.getReadPointer (c, offset), (size_t) count))
                    clipped += std::abs (x) > 1.0f ? 1 : 0;
        if (! writer->writeFromAudioSampleBuffer (block, offset, count))
            return juce::Result::fail ("cannot write " + options.output + " (is the disk full?)");
        return juce::Result::ok();
    };

    const double seconds = (double) source.frames / source.rate;
    // The bar appears only when the console allows it and the render is longer than
    // progressBarSeconds of audio.
    const bool bar = console.progressBar && seconds > progressBarSeconds;
    // -1 is no percentage, so the first call always draws.
    int shown = -1;
    render.progress = [&] (double done)
    {
        // An interrupt fails the render; the temporary file is then dropped and the target left
        // alone.
        if (console.interrupted != nullptr && console.interrupted->load())
            return juce::Result::fail ("interrupted: nothing written");
        // Redrawn only when the whole percentage changes, so at most once per percent.
        if (bar && (int) (done * 100.0) != shown)
        {
            shown = (int) (done * 100.0);
            console.err << progressLine (done, seconds) << std::flush;
        }
        return juce::Result::ok();
    };

    Figures figures;
    const auto result = vendrel::render::render (processor, render, figures);
    // Ends the bar's line before any message is printed.
    if (bar)
        console.err << "\n" << std::flush;
    if (result.failed())
        return Failure { exitFailure, result.getErrorMessage() };

    writer.reset(); // completes the header and closes the file

    // Read back what reached the disk before it replaces anything.
    const std::unique_ptr<juce::AudioFormatReader> check (juce::WavAudioFormat().createReaderFor (
        new juce::FileInputStream (temporary.getFile()), true));
    // A length or channel count different from what was rendered means the disk did not take all
    // of it.
    if (check == nullptr || check->lengthInSamples != source.frames || (int) check->numChannels != source.channels)
        return Failure { exitFailure, "cannot write " + options.output + ": the file on disk is incomplete (is the disk full?)" };

    // replaceFile reports a failure as a non-empty message; an empty one means the target now
    // holds the render.
    if (const auto error = replaceFile (temporary.getFile(), target); error.isNotEmpty())
        return Failure { exitFailure, "cannot replace " + options.output + ": " + error };

    // The summary and the warning come only after the file is in place.
    printSummary (console.out, processor, options, source, figures, bits);
    if (clipped > 0)
        console.err << "vendrel-render: warning: " << clipped << " samples above 0 dBFS were clipped in the 24-bit file (--float keeps them)\n";
    return std::nullopt;
}

} // namespace

//==============================================================================
juce::String usage()
{
    // Values that depend on the build and on the limits are spliced into the text.
    return "usage: vendrel-render [--product ID] [--set id=value]... [--preset FILE] [--rate HZ] [--block N] [--float] [--midi FILE.mid] [IN] OUT.wav\n"
           "       vendrel-render --list | --params [--product ID] | --help\n"
           "\n"
           "Renders audio through a Vendrel product in-process, the way a host plays it, into a WAV file.\n"
           "  IN              WAV, AIFF or FLAC, mono or stereo; without IN a 6-second built-in demo is rendered\n"
           "                  (instruments play a MIDI phrase and take no IN)\n"
           "  OUT.wav         the result: IN's rate, channels and length, 24-bit (latency compensated)\n"
           "  --product ID    catalog ID, 2 to 62 (default: the build's product, " + juce::String (buildCatalogId()) + "); see --list\n"
           "  --set id=value  a parameter in its own units, within its range (see --params); repeatable;\n"
           "                  bypass=1 passes the input through\n"
           "  --preset FILE   a .vendrelpreset saved by the same product, applied before any --set\n"
           "  --rate HZ       rate of the demo, " + juce::String (lowestRate) + " to " + juce::String (highestRate) + " (default "
           + juce::String (defaultRate) + "); IN is always rendered at its own rate,\n"
           "                  so with IN --rate must match it\n"
           "  --block N       host block size, 1 to " + juce::String (largestBlock) + " (default 512); the output does not depend on it\n"
           "  --float         write 32-bit float instead of 24-bit\n"
           "  --midi FILE.mid an instrument plays a standard MIDI file (type 0 or 1) instead of the demo phrase,\n"
           "                  at --rate; the render runs on until every voice has rung out (at most the tail)\n"
           "  --list          list the products: ID, name, description, family\n"
           "  --params        list the product's parameters: id, label, range, default, unit\n";
}

juce::StringArray argumentsFrom (int argc, const char* const* argv)
{
    juce::StringArray args;
    // Starts at 1, because argv[0] is the program's own path.
    for (int i = 1; i < argc; ++i)
    {
        const char* arg = argv[i];
        if (isWellFormedUtf8 (arg, std::strlen (arg)))
        {
            args.add (juce::String (juce::CharPointer_UTF8 (arg)));
            continue;
        }
        // Not UTF-8 (a name from an older system, or noise): each byte stands for itself, as in
        // Latin-1. Such a name may not be found, and the message then shows it.
        std::vector<juce::juce_wchar> characters;
        for (const char* c = arg; *c != 0; ++c)
            characters.push_back ((juce::juce_wchar) (unsigned char) *c);
        // The zero ends the UTF-32 string that juce::String reads.
        characters.push_back (0);
        args.add (juce::String (juce::CharPointer_UTF32 (characters.data())));
    }
    return args;
}

juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    // Resets everything, so a reused Options carries nothing over.
    options = {};
    options.product = buildCatalogId();
    juce::StringArray files, assignments;
    bool onlyFiles = false;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A bare "-" and anything after "--" are file names, even when they start with '-'.
        if (onlyFiles || ! arg.startsWithChar ('-') || arg == "-")
        {
            files.add (arg);
            continue;
        }
        if (arg == "--")
        {
            onlyFiles = true;
            continue;
        }
        if (arg == "-h")
        {
            options.help = true;
            continue;
        }

        // --name value or --name=value
        const auto name = arg.upToFirstOccurrenceOf ("=", false, false);
        const bool inlineValue = arg.containsChar ('=');
        // A name in neither table is unknown.
        const bool takesValue = std::any_of (std::begin (valueOptions), std::end (valueOptions), [&] (auto* o) { return name == o; });
        const bool isFlag = std::any_of (std::begin (flagOptions), std::end (flagOptions), [&] (auto* o) { return name == o; });

        if (isFlag)
        {
            if (inlineValue)
                return juce::Result::fail (name + " takes no value");
            // A flag given twice just stays set.
            options.list |= name == "--list";
            options.params |= name == "--params";
            options.floatOutput |= name == "--float";
            options.help |= name == "--help";
            continue;
        }
        if (! takesValue)
            return juce::Result::fail ("unknown option " + name + ": valid options are " + validOptions());

        juce::String value;
        // An inline '=' with nothing after it gives an empty value, which every number check
        // refuses. Otherwise the next argument is taken whatever it looks like, so "--preset
        // --float" names a preset called --float.
        if (inlineValue)
            value = arg.fromFirstOccurrenceOf ("=", false, false);
        else if (i + 1 < args.size())
            value = args[++i];
        else
            return juce::Result::fail (name + " needs a value (see --help)");

        // A repeated option keeps its last value, except --set, which adds one assignment each
        // time.
        if (name == "--product")
        {
            const auto id = parseInteger (value);
            if (! id || *id < vendrelsuite::firstCatalogId || *id > vendrelsuite::lastCatalogId)
                return juce::Result::fail ("unknown product " + value + ": catalog IDs are " + juce::String (vendrelsuite::firstCatalogId)
                                           + " to " + juce::String (vendrelsuite::lastCatalogId) + " (see --list)");
            options.product = (int) *id;
        }
        else if (name == "--set")
        {
            assignments.add (value);
        }
        else if (name == "--midi")
        {
            options.midi = value;
        }
        else if (name == "--preset")
        {
            options.preset = value;
        }
        else if (name == "--rate")
        {
            const auto rate = parseInteger (value);
            if (! rate || *rate < lowestRate || *rate > highestRate)
                return juce::Result::fail ("--rate " + value + " is not valid: rates are whole numbers from " + juce::String (lowestRate)
                                           + " to " + juce::String (highestRate) + " Hz");
            options.rate = (int) *rate;
        }
        else if (name == "--block")
        {
            const auto block = parseInteger (value);
            if (! block || *block < 1 || *block > largestBlock)
                return juce::Result::fail ("--block " + value + " is not valid: block sizes are whole numbers from 1 to " + juce::String (largestBlock));
            options.blockSize = (int) *block;
        }
    }

    // The default product must be a real one too (a build may be made for any ID).
    if (options.product < vendrelsuite::firstCatalogId || options.product > vendrelsuite::lastCatalogId)
        return juce::Result::fail ("unknown product " + juce::String (options.product) + ": catalog IDs are "
                                   + juce::String (vendrelsuite::firstCatalogId) + " to " + juce::String (vendrelsuite::lastCatalogId) + " (see --list)");

    // Parameters are checked against the product's row once the product is known.
    for (const auto& assignment : assignments)
    {
        // Checked only now because --product may come after --set; the first bad assignment ends
        // parsing.
        std::pair<juce::String, float> setting;
        const auto checked = checkSetting (options.product, assignment, setting);
        if (checked.failed())
            return checked;
        options.settings.push_back (setting);
    }

    // Help, --list and --params need no files, so the file checks are skipped.
    if (options.help || options.list || options.params)
        return juce::Result::ok();

    if (files.isEmpty())
        return juce::Result::fail ("no output file given: vendrel-render [options] [IN] OUT.wav (see --help)");
    if (files.size() > 2)
        return juce::Result::fail ("too many files: give at most IN and OUT.wav, not " + juce::String (files.size()) + " files");

    // The last file is always the output; when there are two, the first is the input.
    options.output = files[files.size() - 1];
    if (files.size() == 2)
        options.input = files[0];

    // Case does not matter, so OUT.WAV passes.
    if (! options.output.endsWithIgnoreCase (".wav"))
        return juce::Result::fail ("the output is written as WAV: its name must end in .wav, not \"" + options.output + "\"");
    // The product's traits decide its source: --midi needs MIDI input, IN needs audio input.
    if (options.midi && ! vendrelsuite::traitsOf (options.product).midiInput)
        return juce::Result::fail (productName (options.product) + " is not an instrument: --midi plays instruments only (see --list)");
    if (options.input && ! vendrelsuite::traitsOf (options.product).audioInput)
        return juce::Result::fail (productName (options.product) + " is an instrument and takes no audio input: leave out IN to render its demo phrase");
    return juce::Result::ok();
}

int run (const Options& options, Console& console)
{
    // Help wins over --list, and --list over --params; a render runs only when none is set.
    if (options.help)
    {
        console.out << usage();
        return 0;
    }
    if (options.list)
    {
        console.out << listing();
        return 0;
    }
    if (options.params)
    {
        console.out << parameterTable (options.product);
        return 0;
    }

    // A failed render prints its one line after the tool's name and returns its own code.
    if (auto failure = renderToFile (options, console))
    {
        console.err << "vendrel-render: " << failure->message << "\n";
        return failure->code;
    }
    return 0;
}

// Any parse failure is a usage error: one line on stderr and exitUsage, with nothing rendered.
int runCommandLine (const juce::StringArray& args, Console& console)
{
    Options options;
    const auto parsed = parseArguments (args, options);
    if (parsed.failed())
    {
        console.err << "vendrel-render: " << parsed.getErrorMessage() << "\n";
        return exitUsage;
    }
    return run (options, console);
}

} // namespace vendrel::render
