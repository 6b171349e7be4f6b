// The built vendrel-render binary end to end: refusals, the formats it reads, mono files,
// presets, and files that do not depend on the block size.

#include "RenderTestSupport.h"
#include "support/HeaderBytes.h"

#include <functional>

namespace vendrel::render::test
{
namespace
{

// Sample rate of every audio file these tests write. When the tool reads an input file its output
// follows that file's rate, while runs without input come out at 48000 Hz, as the demo and MIDI
// tests below check.
constexpr double fileRate = 44100.0;

// Copies the first `frames` frames of the demo signal into `channels` channels, channel c taking
// demo channel c % 2. Mono gets the left alone and a third channel repeats the left. `frames` must
// not exceed the demo's length.
juce::AudioBuffer<float> shortMaterial (int channels, int frames)
{
    // The demo signal is the same for the same rate, so a test can rebuild this material later and
    // compare it with what a file holds.
    const auto demo = makeDemoSignal (fileRate);
    juce::AudioBuffer<float> part (channels, frames);
    for (int c = 0; c < channels; ++c)
        part.copyFrom (c, 0, demo, c % 2, 0, frames);
    return part;
}

// A two-note phrase for an instrument: A4 for a beat at 120 bpm, then, after a tempo change to
// 60 bpm at beat 2, C5 on beat 3 for half a beat. Ticks at 480 per beat: beat 3 falls at 2 s (at
// 1.5 s if the tempo change were ignored), its note-off at 2.5 s. Type 1 keeps the tempo map in
// a track of its own, type 0 puts everything in one track.
void writePhrase (const juce::File& file, int type)
{
    juce::MidiMessageSequence tempo, notes;
    // Stamps a copy of the message with a time in ticks. The file stores these at 480 ticks per
    // quarter note, so they are not seconds.
    auto at = [] (juce::MidiMessage m, double tick) { m.setTimeStamp (tick); return m; };
    // 500000 microseconds per quarter note is 120 bpm, so each beat lasts 0.5 s until the change.
    tempo.addEvent (at (juce::MidiMessage::tempoMetaEvent (500000), 0));
    tempo.addEvent (at (juce::MidiMessage::tempoMetaEvent (1000000), 960));
    notes.addEvent (at (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0));
    notes.addEvent (at (juce::MidiMessage::noteOff (1, 69), 480));
    // Trace for tick 1440, three beats: the first 960 ticks at 0.5 s a beat give 1 s, and the next
    // 480 at 1 s a beat give 1 s more, so 2 s.
    notes.addEvent (at (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 1440));
    notes.addEvent (at (juce::MidiMessage::noteOff (1, 72), 1680));
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    // A type 0 file needs all events in one track. The notes are merged into the tempo sequence,
    // then sorted so the track runs in time order.
    if (type == 0)
    {
        tempo.addSequence (notes, 0.0);
        tempo.sort();
        midi.addTrack (tempo);
    }
    else
    {
        midi.addTrack (tempo);
        midi.addTrack (notes);
    }
    // FileOutputStream writes after the end of an existing file, so a file left from an earlier
    // call would keep its old bytes in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    // A failed ASSERT here returns from this helper only; the calling test carries on with a
    // missing or partial file.
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out, type));
}

// Each test gets its own ScratchFolder, so file names can repeat between tests without clashing.
class RenderTool : public ::testing::Test
{
protected:
    ScratchFolder scratch;

    // Full path of a scratch file, in the form the tool gets on its command line.
    juce::String path (const char* name) const { return (scratch / name).getFullPathName(); }

    // Writes 24-bit files unless told otherwise, at fileRate.
    void writeMaterial (const char* name, int channels, int frames, int bits = 24)
    {
        writeAudio (scratch / name, shortMaterial (channels, frames), fileRate, bits);
    }
};

} // namespace

TEST_F (RenderTool, RefusesBadInputWithOneLineAndNoOutputFile)
{
    // The valid stereo file is needed by the cases that must fail for another reason, such as a
    // mismatched --rate or an input given to an instrument.
    writeMaterial ("stereo.wav", 2, 4410);
    writeMaterial ("empty.wav", 2, 0);
    writeMaterial ("three.wav", 3, 4410);
    // Samples of 32768 bits, and no sound chunk to count the frames by: a frame larger than the
    // framework's reader copies at once, which made it loop for ever.
    writeMaterial ("stereo.aiff", 2, 4410);
    // Copies stereo.aiff to huge-samples.aiff with two bytes changed at offset 14 of the COMM
    // chunk.
    const auto huge = vendreltest::withHeaderBytes (scratch / "stereo.aiff", scratch / "huge-samples.aiff", "COMM", 14, { 0x80, 0x00 });
    // Source and destination are the same file, so this second change is made in place on the
    // copy.
    vendreltest::withHeaderBytes (huge, huge, "SSND", 0, { 'J', 'U', 'N', 'K' });
    // A sampler chunk claiming 4.5 MB in a file of a few hundred bytes: the framework's reader
    // spent seconds turning the zeros it allocated into loop entries.
    writeMaterial ("short.wav", 2, 16);
    // Sixteen frames keep the source, and so the copy, at a few hundred bytes, far below the size
    // the added chunk claims.
    vendreltest::withChunks (scratch / "short.wav", scratch / "lying-smpl.wav", "smpl", 0x00460034u, { 0x46, 0, 0, 0 });
    (scratch / "short.wav").deleteFile();
    (scratch / "stereo.aiff").deleteFile();
    (scratch / "notes.wav").replaceWithText ("these are notes, not audio\n");
    // A genuine preset, but of product 6, which a run of product 5 must refuse.
    Processor (6).savePreset (scratch / "other.vendrelpreset");
    (scratch / "notes.mid").replaceWithText ("these are notes, not MIDI\n");
    // A valid type 1 phrase. The type 2 and cut files below start from its bytes, and the effect
    // case passes it as it is.
    writePhrase (scratch / "phrase.mid", 1);
    {
        // The same phrase declared as type 2 (independent sequences), which has no one timeline.
        juce::MemoryBlock bytes;
        (scratch / "phrase.mid").loadFileAsData (bytes);
        // Byte 9 is the low byte of the big-endian format field in the standard MIDI header, after
        // the four-byte "MThd" tag and the four-byte length.
        static_cast<char*> (bytes.getData())[9] = 2;
        (scratch / "type2.mid").replaceWithData (bytes.getData(), bytes.getSize());
        bytes.setSize (bytes.getSize() - 7); // cut inside the last track
        (scratch / "cut.mid").replaceWithData (bytes.getData(), bytes.getSize());
    }
    (scratch / "junk.vendrelpreset").replaceWithText ("VC2! but not really");

    // One refusal: `what` labels the trace, `args` builds the command line, `exitCode` is the code
    // expected, and `mentions` holds the substrings the single output line must contain.
    struct Case
    {
        const char* what;
        // A std::function holds the lambdas because each has its own type. The lambdas capture by
        // reference and run only inside the loop, while the fixture is alive.
        std::function<juce::StringArray()> args;
        int exitCode;
        std::vector<const char*> mentions;
    };
    // Every case names the same output, and the folder check after each run shows that none of
    // them created it.
    const auto out = path ("out.wav");
    // In the list below, exitUsage goes with wrong or conflicting options and arguments.
    // exitFailure goes with a file or folder that is missing, unreadable or of another product.
    const std::vector<Case> cases {
        { "missing input", [&] { return juce::StringArray { path ("missing.wav"), out }; }, exitFailure, { "input file not found", "missing.wav" } },
        { "input is a folder", [&] { return juce::StringArray { scratch.folder.getFullPathName(), out }; }, exitFailure, { "folder" } },
        { "not audio", [&] { return juce::StringArray { path ("notes.wav"), out }; }, exitFailure, { "cannot read", "notes.wav", "WAV, AIFF and FLAC" } },
        { "zero frames", [&] { return juce::StringArray { path ("empty.wav"), out }; }, exitFailure, { "empty.wav has no audio frames" } },
        { "three channels", [&] { return juce::StringArray { path ("three.wav"), out }; }, exitFailure, { "3 channels", "mono and stereo" } },
        { "frames too large to read", [&] { return juce::StringArray { path ("huge-samples.aiff"), out }; }, exitFailure,
          { "cannot read", "huge-samples.aiff" } },
        { "metadata chunk larger than the file", [&] { return juce::StringArray { path ("lying-smpl.wav"), out }; }, exitFailure,
          { "cannot read", "lying-smpl.wav" } },
        { "unknown product", [&] { return juce::StringArray { "--product", "99", out }; }, exitUsage, { "unknown product 99", "2 to 62" } },
        { "product not a number", [&] { return juce::StringArray { "--product", "five", out }; }, exitUsage, { "unknown product five", "2 to 62" } },
        { "unknown parameter", [&] { return juce::StringArray { "--set", "loudness=3", out }; }, exitUsage,
          { "no parameter \"loudness\"", "crush, attack, sustain, blend, tone, output, bypass" } },
        { "value above the range", [&] { return juce::StringArray { "--set", "crush=150", out }; }, exitUsage, { "crush=150", "0 to 100 %" } },
        { "value below the range", [&] { return juce::StringArray { "--set", "attack=0.05", out }; }, exitUsage, { "attack=0.05", "0.1 to 50 ms" } },
        { "value not a number", [&] { return juce::StringArray { "--set", "tone=bright", out }; }, exitUsage, { "not a number", "500 to 18000 Hz" } },
        { "bypass not 0 or 1", [&] { return juce::StringArray { "--set", "bypass=0.5", out }; }, exitUsage, { "bypass takes 0 or 1" } },
        { "preset of another product", [&] { return juce::StringArray { "--preset", path ("other.vendrelpreset"), out }; }, exitFailure,
          { "preset of product 6", "not of product 5 (Brakka)" } },
        { "not a preset", [&] { return juce::StringArray { "--preset", path ("junk.vendrelpreset"), out }; }, exitFailure, { "not a preset of product 5" } },
        { "missing preset", [&] { return juce::StringArray { "--preset", path ("gone.vendrelpreset"), out }; }, exitFailure, { "preset file not found" } },
        { "rate that is not the input's", [&] { return juce::StringArray { "--rate", "48000", path ("stereo.wav"), out }; }, exitUsage,
          { "does not match", "44100 Hz" } },
        { "rate out of range", [&] { return juce::StringArray { "--rate", "4000", out }; }, exitUsage, { "--rate 4000", "8000 to 384000 Hz" } },
        { "block out of range", [&] { return juce::StringArray { "--block", "65537", out }; }, exitUsage, { "--block 65537", "1 to 65536" } },
        { "input to an instrument", [&] { return juce::StringArray { "--product", "55", path ("stereo.wav"), out }; }, exitUsage,
          { "instrument", "leave out IN" } },
        { "MIDI file missing", [&] { return juce::StringArray { "--product", "55", "--midi", path ("gone.mid"), out }; }, exitFailure,
          { "MIDI file not found", "gone.mid" } },
        { "not a MIDI file", [&] { return juce::StringArray { "--product", "55", "--midi", path ("notes.mid"), out }; }, exitFailure,
          { "cannot read", "notes.mid", "standard MIDI file of type 0 or 1" } },
        { "MIDI file of type 2", [&] { return juce::StringArray { "--product", "55", "--midi", path ("type2.mid"), out }; }, exitFailure,
          { "cannot read", "type2.mid" } },
        { "MIDI file cut short", [&] { return juce::StringArray { "--product", "55", "--midi", path ("cut.mid"), out }; }, exitFailure,
          { "cannot read", "cut.mid" } },
        { "MIDI into an effect", [&] { return juce::StringArray { "--midi", path ("phrase.mid"), out }; }, exitUsage,
          { "not an instrument", "--midi" } },
        { "unknown option", [&] { return juce::StringArray { "--gain", "3", out }; }, exitUsage, { "unknown option --gain", "--product" } },
        { "output not a WAV name", [&] { return juce::StringArray { path ("out.mp3") }; }, exitUsage, { "must end in .wav" } },
        { "no output", [&] { return juce::StringArray {}; }, exitUsage, { "no output file" } },
        { "output folder missing", [&] { return juce::StringArray { path ("nowhere/out.wav") }; }, exitFailure, { "output folder does not exist" } },
    };

    // The names are taken after all inputs are written, so any file a refused run leaves behind, a
    // partial output or anything else, shows as a difference.
    const auto before = scratch.names();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // runTool runs the built binary, with arguments built from the case at this point.
        const auto run = runTool (c.args());
        EXPECT_EQ (run.exitCode, c.exitCode);
        // Each message begins with the program's name and a colon, so it can be told apart from
        // other output.
        EXPECT_TRUE (run.output.startsWith ("vendrel-render: ")) << run.output;
        // A single line: the text ends in a newline, and none is left once the trailing whitespace
        // is trimmed.
        EXPECT_TRUE (run.output.endsWithChar ('\n') && run.output.trimEnd().indexOfChar ('\n') < 0) << "not one line: " << run.output;
        // Mentions are checked as substrings, so the wording around them may change without
        // breaking the test.
        for (const auto* mention : c.mentions)
            EXPECT_TRUE (run.output.contains (mention)) << "\"" << mention << "\" missing from: " << run.output;
        // Checked after every case, so the trace names the run that left a file.
        EXPECT_EQ (scratch.names(), before) << "files appeared: " << scratch.names().joinIntoString (", ");
    }
}

TEST_F (RenderTool, FailedRunLeavesAnExistingOutputAlone)
{
    writeMaterial ("empty.wav", 2, 0);
    writeMaterial ("stereo.wav", 2, 4410);
    (scratch / "out.wav").replaceWithText ("the previous render");

    // The empty input fails after the output path is known, yet the existing out.wav must keep its
    // text.
    EXPECT_EQ (runTool ({ path ("empty.wav"), path ("out.wav") }).exitCode, exitFailure);
    EXPECT_EQ ((scratch / "out.wav").loadFileAsString(), "the previous render");

    // A successful run replaces it, and leaves nothing else behind.
    EXPECT_EQ (runTool ({ path ("stereo.wav"), path ("out.wav") }).exitCode, 0);
    // The replacement is readable audio with the input's 4410 frames, not the text that was there
    // before.
    EXPECT_EQ (readAudio (scratch / "out.wav").audio.getNumSamples(), 4410);
    // Only the two inputs and the output remain, so the successful run left no other file beside
    // them.
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "empty.wav", "out.wav", "stereo.wav" }));
}

TEST_F (RenderTool, ReadsWavAiffAndFlacAndWritesAtTheirRate)
{
    for (const char* name : { "in.wav", "in.aiff", "in.flac" })
    {
        SCOPED_TRACE (name);
        // 22050 frames is half a second at 44100 Hz.
        writeMaterial (name, 2, 22050);
        const auto input = readAudio (scratch / name);
        ASSERT_EQ (input.audio.getNumSamples(), 22050);

        // The file really holds the material (24-bit: within one step).
        const auto material = shortMaterial (2, 22050);
        // Every 101st right-channel sample is compared. 1.0 / (1 << 22) is about 2.4e-7.
        for (int i = 0; i < 22050; i += 101)
            ASSERT_NEAR (input.audio.getSample (1, i), material.getSample (1, i), 1.0 / (1 << 22));

        // --float makes the output 32-bit float, so the comparison with the in-process render
        // below can be exact, with no integer rounding.
        const auto run = runTool ({ "--float", path (name), path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        const auto output = readAudio (scratch / "out.wav");
        // The output takes the input file's rate, not the 48000 Hz of runs without input.
        EXPECT_EQ (output.rate, fileRate);
        EXPECT_EQ (output.bits, 32);

        // Product 5 is the tool's product when --product is left out, as the preset refusal above
        // also shows.
        Processor processor (5);
        // The reference renders the samples read back from the file, which the tool also read, not
        // the unquantised material.
        EXPECT_TRUE (identical (output.audio, renderBuffer (processor, input.audio, fileRate)));
    }
}

TEST_F (RenderTool, MonoFileGivesMonoFile)
{
    writeMaterial ("mono.flac", 1, 30000);
    // Blocks of 100 frames, compared with renderBuffer's default block pattern, so a match also
    // shows mono output does not depend on block size.
    const auto run = runTool ({ "--float", "--block", "100", path ("mono.flac"), path ("out.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The report names the channel layout of the render.
    EXPECT_TRUE (run.output.contains ("mono")) << run.output;

    const auto output = readAudio (scratch / "out.wav");
    ASSERT_EQ (output.audio.getNumChannels(), 1);
    Processor processor (5);
    // The reference renders the same samples the tool read from the FLAC file.
    EXPECT_TRUE (identical (output.audio, renderBuffer (processor, readAudio (scratch / "mono.flac").audio, fileRate)));
}

TEST_F (RenderTool, DemoFileIsTheSameWhateverTheBlockSize)
{
    // The demo script's own command line, then other block sizes.
    const auto first = runTool ({ "--product", "5", path ("demo.wav") });
    // With no input file and no --product, the tool renders the demo material through product 5
    // and prints a report.
    ASSERT_EQ (first.exitCode, 0) << first.output;
    for (const char* expected : { "input peak", "output peak", "gain reduction", "latency", "24-bit" })
        EXPECT_TRUE (first.output.contains (expected)) << first.output;
    // Without --float the file is 24-bit. Without an input rate it is 48000 Hz.
    EXPECT_EQ (readAudio (scratch / "demo.wav").bits, 24);
    EXPECT_EQ (readAudio (scratch / "demo.wav").rate, 48000.0);

    for (const char* block : { "1", "7", "4096", "65536" })
    {
        SCOPED_TRACE (block);
        // hasIdenticalContentTo compares bytes, so header and every sample must match. 65536 is
        // the largest block the tool accepts.
        ASSERT_EQ (runTool ({ "--block", block, path ("again.wav") }).exitCode, 0);
        EXPECT_TRUE ((scratch / "again.wav").hasIdenticalContentTo (scratch / "demo.wav"));
    }
}

TEST_F (RenderTool, BypassedRenderReportsNoReduction)
{
    // No input, so the bypassed render runs over the demo material.
    const auto run = runTool ({ "--set", "bypass=1", path ("bypassed.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The two spaces align the value column of the report.
    EXPECT_TRUE (run.output.contains ("gain reduction  none (bypassed)")) << run.output;
    // No reduction amount may appear when bypassed.
    EXPECT_FALSE (run.output.contains ("up to")) << run.output;
}

TEST_F (RenderTool, WarnsWhenTheIntegerFileClipsAndFloatKeepsThePeaks)
{
    // Only the crushed path, 12 dB up: well over full scale.
    const juce::StringArray hot { "--set", "crush=0", "--set", "blend=100", "--set", "output=12" };

    // A copy, so `hot` stays intact for the float run below.
    auto args = hot;
    args.add (path ("fixed.wav"));
    const auto fixed = runTool (args);
    ASSERT_EQ (fixed.exitCode, 0) << fixed.output;
    EXPECT_TRUE (fixed.output.contains ("samples above 0 dBFS were clipped")) << fixed.output;
    // 288000 frames is six seconds at 48000 Hz. The integer file is clamped at full scale, so no
    // sample exceeds 1.
    EXPECT_LE (readAudio (scratch / "fixed.wav").audio.getMagnitude (0, 288000), 1.0f);

    args = hot;
    args.addArray ({ "--float", path ("float.wav") });
    const auto floating = runTool (args);
    ASSERT_EQ (floating.exitCode, 0) << floating.output;
    EXPECT_FALSE (floating.output.contains ("clipped")) << floating.output;
    // A float file keeps samples above full scale: 1.5 is about 3.5 dB over it.
    EXPECT_GT (readAudio (scratch / "float.wav").audio.getMagnitude (0, 288000), 1.5f);
}

TEST_F (RenderTool, PresetSetsTheParametersAndSetOverridesIt)
{
    Processor saved (5);
    auto* crush = saved.parameterState.getParameter ("crush");
    // The parameter takes a normalised value, so 80 % is first converted to its 0 to 1 form.
    crush->setValueNotifyingHost (crush->convertTo0to1 (80.0f));
    ASSERT_TRUE (saved.savePreset (scratch / "crushed.vendrelpreset"));

    // Four renders of the demo: the value set directly, the preset, the preset with crush moved
    // back, and the defaults.
    ASSERT_EQ (runTool ({ "--set", "crush=80", path ("set.wav") }).exitCode, 0);
    ASSERT_EQ (runTool ({ "--preset", path ("crushed.vendrelpreset"), path ("preset.wav") }).exitCode, 0);
    ASSERT_EQ (runTool ({ "--preset", path ("crushed.vendrelpreset"), "--set", "crush=60", path ("back.wav") }).exitCode, 0);
    ASSERT_EQ (runTool ({ path ("default.wav") }).exitCode, 0);

    EXPECT_TRUE ((scratch / "preset.wav").hasIdenticalContentTo (scratch / "set.wav"));
    // --set is applied after --preset, and crush=60 brings back the default output, so both files
    // must match to the byte.
    EXPECT_TRUE ((scratch / "back.wav").hasIdenticalContentTo (scratch / "default.wav"));
    // Crush at 80 must change the output. Without this the two comparisons above would show
    // nothing.
    EXPECT_FALSE ((scratch / "set.wav").hasIdenticalContentTo (scratch / "default.wav"));
}

// The system hands the program its arguments as UTF-8 bytes: a name like "Mischung-ä.wav" must
// reach the file system as it was typed, not re-encoded byte by byte into another name.
TEST_F (RenderTool, FileNamesInAnyScriptReachTheFileSystem)
{
    // The escapes spell UTF-8 bytes, so the names hold characters outside ASCII whatever the
    // source file's encoding.
    const auto input = scratch.folder.getChildFile (juce::CharPointer_UTF8 ("Kl\xc3\xa4nge \xe2\x99\xaa.wav"));
    const auto output = scratch.folder.getChildFile (juce::CharPointer_UTF8 ("Mischung-\xc3\xa4\xc3\x9f.wav"));
    writeAudio (input, shortMaterial (2, 4410), fileRate, 24);

    const auto run = runTool ({ input.getFullPathName(), output.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (output.existsAsFile());
    // Exactly the two names must exist. An output written under a re-encoded name would add a
    // third, or replace the expected one.
    EXPECT_EQ (scratch.names(), juce::StringArray (input.getFileName(), output.getFileName())) << "the output went to another name";
    // The report prints the output's name as given.
    EXPECT_TRUE (run.output.contains (output.getFileName())) << run.output;
}

TEST_F (RenderTool, ListsProductsAndParameters)
{
    const auto list = runTool ({ "--list" });
    EXPECT_EQ (list.exitCode, 0);
    // One line per catalog ID under a heading, read from the catalog itself.
    EXPECT_EQ (juce::StringArray::fromLines (list.output.trimEnd()).size(), 1 + vendrelsuite::lastCatalogId - vendrelsuite::firstCatalogId + 1);
    EXPECT_TRUE (list.output.contains ("Brakka")) << list.output;
    EXPECT_TRUE (list.output.contains ("Aligned parallel destruction"));

    const auto params = runTool ({ "--params", "--product", "5" });
    EXPECT_EQ (params.exitCode, 0);
    // Both parameter IDs and display names appear, with their ranges.
    for (const char* row : { "crush", "Attack", "0.1 to 50", "500 to 18000", "-24 to 12", "bypass" })
        EXPECT_TRUE (params.output.contains (row)) << row << " missing from " << params.output;
}

TEST_F (RenderTool, InstrumentsPlayMidiFilesWithTheirTempoMapUntilEveryVoiceHasRungOut)
{
    // Type 1 and type 0 versions of the same phrase.
    writePhrase (scratch / "type1.mid", 1);
    writePhrase (scratch / "type0.mid", 0);
    // Renders without an input file come out at 48000 Hz.
    const double rate = 48000.0;
    std::vector<juce::AudioBuffer<float>> renders;
    // Two file types at block 512, then type 1 at block 37, which splits blocks away from the note
    // times.
    for (const auto& [file, block] : { std::pair { "type1.mid", "512" }, std::pair { "type0.mid", "512" }, std::pair { "type1.mid", "37" } })
    {
        SCOPED_TRACE (juce::String (file) + " block " + block);
        // Product 55 is an instrument, as the refusal cases show, so it takes --midi and no input
        // file.
        const auto run = runTool ({ "--product", "55", "--float", "--block", block, "--midi", path (file), path ("out.wav") });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The report marks a render driven by MIDI.
        EXPECT_TRUE (run.output.contains ("(MIDI)")) << run.output;
        auto result = readAudio (scratch / "out.wav");
        EXPECT_EQ (result.rate, rate);
        renders.push_back (result.audio);
    }
    const auto& audio = renders[0];
    ASSERT_EQ (audio.getNumChannels(), 2);
    // Every render must match the first sample for sample. Neither file type nor block size may
    // change the output.
    for (size_t k = 1; k < renders.size(); ++k)
    {
        ASSERT_EQ (renders[k].getNumSamples(), audio.getNumSamples());
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (renders[k].getSample (c, i), audio.getSample (c, i)) << "render " << k << " sample " << i;
    }

    // Index of the first non-zero left-channel sample at or after `from`, or -1 if there is none,
    // which then fails the checks below.
    auto firstSound = [&] (int from) {
        for (int i = from; i < audio.getNumSamples(); ++i)
            if (audio.getSample (0, i) != 0.0f)
                return i;
        return -1;
    };
    // A4 sounds from the start; its release has ended well before C5 starts on beat 3 at 2 s
    // (band-limited oscillators start at 0, so the first audible sample may be the next one).
    EXPECT_LE (firstSound (0), 1);
    // 96000 is 2 s at 48000 Hz. Had the tempo change been ignored, C5 would start at 72000 and
    // fail this check.
    EXPECT_GE (firstSound (48000), 96000);
    EXPECT_LE (firstSound (48000), 96001);
    // The file runs on after the last note-off (2.5 s) through the release (0.3 s falls by 78 dB
    // in 0.3 s, to 1e-5 in about 0.38 s) and ends with the last sound.
    EXPECT_GT (audio.getNumSamples(), (int) (2.8 * rate));
    EXPECT_LT (audio.getNumSamples(), (int) (3.0 * rate));
    // The file ends with the last sound: its final frame is not silent on both channels.
    EXPECT_TRUE (audio.getSample (0, audio.getNumSamples() - 1) != 0.0f || audio.getSample (1, audio.getNumSamples() - 1) != 0.0f);
}

} // namespace vendrel::render::test
