// The dialogs' completions, driven directly with the chosen file (no modal loop, no window):
// preset save and load with every kind of bad file, and the impulse-response import.

#include "EditorTestSupport.h"
#include "support/HeaderBytes.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <limits>

using namespace vendrel;

namespace
{

struct Warning
{
    juce::String title, message;
};

// An editor whose warning boxes are recorded instead of shown.
struct Fixture
{
    explicit Fixture (int catalogId) : processor (catalogId), editor (processor)
    {
        editor.warn = [this] (const juce::String& title, const juce::String& message)
        { warnings.push_back ({ title, message }); };
    }

    void complete (int kind, const juce::File& file)
    {
        Editor::completeDialog (juce::Component::SafePointer<Editor> (&editor), kind, file);
    }

    float value (const char* id) { return processor.parameterState.getRawParameterValue (id)->load(); }

    void set (const char* id, float v)
    {
        auto* p = processor.parameterState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    Processor processor;
    Editor editor;
    std::vector<Warning> warnings;
};

juce::MemoryBlock stateOf (Processor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

juce::MemoryBlock wrapXml (const juce::String& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), blob);
    return blob;
}

// Writes audio with one of the framework's writers; 32 bits in WAV means float samples.
juce::File writeAudio (const juce::File& file, juce::AudioFormat& format, double rate, int bits,
                       const juce::AudioBuffer<float>& audio, const juce::StringPairArray& metadata = {})
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, metadata, 0));
    EXPECT_NE (writer, nullptr) << file.getFullPathName();
    if (writer == nullptr)
        return file;
    stream.release(); // the writer owns it now
    if (audio.getNumSamples() > 0)
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    return file;
}

juce::AudioBuffer<float> audioOf (int channels, int frames, std::function<float (int channel, int frame)> f)
{
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, f (c, i));
    return audio;
}

class EditorDialogs : public ::testing::Test
{
protected:
    juce::TemporaryFile folder;
    juce::File dir;

    void SetUp() override
    {
        dir = folder.getFile();
        ASSERT_TRUE (dir.createDirectory());
    }

    void TearDown() override { dir.deleteRecursively(); }
};

} // namespace

TEST_F (EditorDialogs, SaveReplacesTheExtensionAndWritesTheStateBlob)
{
    Fixture f (5);
    f.set ("crush", 80.0f);
    f.complete (Editor::savePresetDialog, dir.getChildFile ("mix.txt"));

    const auto written = dir.getChildFile ("mix.vendrelpreset");
    ASSERT_TRUE (written.existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("mix.txt").exists());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (written.loadFileAsData (bytes));
    EXPECT_EQ (bytes, stateOf (f.processor));
    EXPECT_TRUE (f.warnings.empty());

    // And it loads back into a fresh instance.
    Fixture other (5);
    other.complete (Editor::loadPresetDialog, written);
    EXPECT_NEAR (other.value ("crush"), 80.0f, 1e-3f);
    EXPECT_TRUE (other.warnings.empty());
}

TEST_F (EditorDialogs, AFailedSaveSaysSoAndLeavesWhatWasThere)
{
    Fixture f (5);
    // The target name is taken by a folder, and another target lies under a plain file.
    const auto blocked = dir.getChildFile ("taken.vendrelpreset");
    ASSERT_TRUE (blocked.createDirectory());
    ASSERT_TRUE (blocked.getChildFile ("inside").replaceWithText ("keep"));
    const auto plainFile = dir.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("keep"));

    for (const auto& target : { dir.getChildFile ("taken.txt"), plainFile.getChildFile ("mix.txt") })
    {
        f.warnings.clear();
        f.complete (Editor::savePresetDialog, target);
        ASSERT_EQ (f.warnings.size(), 1u) << target.getFullPathName();
        EXPECT_EQ (f.warnings[0].title, "Save failed");
        EXPECT_EQ (f.warnings[0].message, "Cannot write this preset.");
    }
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (blocked.getChildFile ("inside").loadFileAsString(), "keep");
    EXPECT_EQ (plainFile.loadFileAsString(), "keep");
}

TEST_F (EditorDialogs, BadPresetFilesChangeNothingAndOnlyForeignOnesAreReported)
{
    Processor otherProduct (6);
    const auto blob = [] (Processor& p) { return stateOf (p); };
    Processor mine (5);
    auto mineBlob = blob (mine);

    juce::MemoryBlock garbageAfter (mineBlob);
    garbageAfter.append ("\x01\x02garbage", 9);

    juce::MemoryBlock truncated (mineBlob.getData(), mineBlob.getSize() / 2);
    juce::MemoryBlock huge;
    huge.setSize (17 * 1024 * 1024, true);
    std::memcpy (huge.getData(), mineBlob.getData(), mineBlob.getSize());
    const juce::String notXml ("this is not a preset at all");

    const struct
    {
        const char* name;
        juce::MemoryBlock bytes;
        bool wrongPreset;   // "Wrong preset" is shown
        bool loads;         // the state is taken
    } cases[] = {
        { "empty", {}, false, false },
        { "truncated", truncated, true, false },
        { "huge", huge, true, false },
        { "not xml", juce::MemoryBlock (notXml.toRawUTF8(), notXml.getNumBytesAsUTF8()), true, false },
        { "another root", wrapXml ("<OtherState product=\"5\"/>"), true, false },
        { "no product", wrapXml ("<VendrelState><PARAM id=\"crush\" value=\"10\"/></VendrelState>"), true, false },
        { "another product", blob (otherProduct), true, false },
        { "magic only", juce::MemoryBlock ("VC2!", 4), true, false },
        { "garbage after the xml", garbageAfter, false, true }, // the wrapper's length ends the text
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f (5);
        f.set ("crush", 80.0f);
        f.set ("tone", 2000.0f);
        const auto file = dir.getChildFile (juce::String (c.name).replaceCharacter (' ', '-') + ".vendrelpreset");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        f.complete (Editor::loadPresetDialog, file);

        if (c.wrongPreset)
        {
            ASSERT_EQ (f.warnings.size(), 1u);
            EXPECT_EQ (f.warnings[0].title, "Wrong preset");
            EXPECT_EQ (f.warnings[0].message, "Choose a preset for this Vendrel product.");
        }
        else
        {
            EXPECT_TRUE (f.warnings.empty());
        }
        EXPECT_NEAR (f.value ("crush"), c.loads ? 60.0f : 80.0f, 1e-3f);
        EXPECT_NEAR (f.value ("tone"), c.loads ? 8000.0f : 2000.0f, 1e-2f);
    }

    // A file that does not exist, or a cancelled dialog, is silent too.
    Fixture f (5);
    f.complete (Editor::loadPresetDialog, dir.getChildFile ("missing.vendrelpreset"));
    f.complete (Editor::loadPresetDialog, juce::File());
    f.complete (Editor::savePresetDialog, juce::File());
    f.complete (Editor::loadImpulseResponseDialog, juce::File());
    EXPECT_TRUE (f.warnings.empty());
}

TEST_F (EditorDialogs, ImpulseResponsesAreMixedToMonoAndResampled)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    // Ramps make the interpolation visible: left 3k / 2^18, right k / 2^18, so the mean of the
    // two at a fractional position p is p / 2^17.
    const auto ramp = [] (int c, int k) { return (float) (c == 0 ? 3 * k : k) / 262144.0f; };

    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        double fileRate;
        int bits;
        juce::AudioBuffer<float> audio;
        double currentRate;
        int expectedLength;
        std::function<float (int)> expected; // output sample i
        float tolerance;
    };

    const Case cases[] = {
        // One second at 44.1 kHz into 48 kHz would be 48000 samples: capped at 2048.
        { "one second stereo", &wav, 44100.0, 32, audioOf (2, 44100, ramp), 48000.0, 2048,
          [] (int i) { return (float) (i * 44100.0 / 48000.0) / 131072.0f; }, 1e-6f },
        { "ten frames", &wav, 48000.0, 32, audioOf (1, 10, [] (int, int k) { return 0.1f * (float) k - 0.45f; }), 48000.0, 10,
          [] (int i) { return 0.1f * (float) i - 0.45f; }, 1e-6f },
        // A third channel is ignored: (0.25 + 0.75) / 2 whatever it holds.
        { "three channels", &wav, 48000.0, 32, audioOf (3, 64, [] (int c, int) { return c == 0 ? 0.25f : c == 1 ? 0.75f : 100.0f; }), 48000.0, 64,
          [] (int) { return 0.5f; }, 1e-6f },
        // 8 kHz up to 48 kHz: six output samples per frame, the last frame held.
        { "8 kHz", &wav, 8000.0, 32, audioOf (1, 100, [] (int, int k) { return (float) k / 128.0f; }), 48000.0, 600,
          [] (int i) { return std::min ((float) (i / 6.0), 99.0f) / 128.0f; }, 1e-5f },
        // 384 kHz down to 8 kHz: 48 frames per sample, so the reading runs past frame 65535 of
        // a 100000-frame file, where only the first 65536 frames were read.
        { "longer than 65536 frames", &wav, 384000.0, 32,
          audioOf (1, 100000, [] (int, int k) { return k < 65536 ? 0.25f : 0.75f; }), 8000.0, 1365,
          [] (int) { return 0.25f; }, 0.0f },
        { "aiff 24 bit", &aiff, 44100.0, 24, audioOf (2, 300, [] (int c, int) { return c == 0 ? 0.5f : -0.25f; }), 44100.0, 300,
          [] (int) { return 0.125f; }, 1e-6f },
        { "flac 24 bit", &flac, 96000.0, 24, audioOf (2, 4000, [] (int c, int) { return c == 0 ? 0.5f : 0.25f; }), 48000.0, 2000,
          [] (int) { return 0.375f; }, 1e-6f },
        { "flac 16 bit mono", &flac, 48000.0, 16, audioOf (1, 5, [] (int, int k) { return (float) k * 0.125f; }), 48000.0, 5,
          [] (int i) { return (float) i * 0.125f; }, 1e-4f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Fixture f (53);
        f.processor.prepareToPlay (c.currentRate, 256);
        const auto extension = c.format == &flac ? ".flac" : c.format == &aiff ? ".aiff" : ".wav";
        const auto file = writeAudio (dir.getChildFile (juce::String (c.name).replaceCharacter (' ', '_') + extension),
                                      *c.format, c.fileRate, c.bits, c.audio);

        f.complete (Editor::loadImpulseResponseDialog, file);

        EXPECT_TRUE (f.warnings.empty());
        const auto& ir = f.processor.cabinetIR;
        ASSERT_EQ ((int) ir.size(), c.expectedLength);
        EXPECT_EQ (f.processor.cabinetName, file.getFileName());
        EXPECT_EQ (f.processor.cabinetRate, c.currentRate);
        for (int i = 0; i < c.expectedLength; ++i)
            ASSERT_NEAR (ir[(size_t) i], c.expected (i), c.tolerance) << "sample " << i;
    }
}

TEST_F (EditorDialogs, UnusableImpulseResponsesAreReportedAndChangeNothing)
{
    juce::WavAudioFormat wav;
    const auto good = writeAudio (dir.getChildFile ("good.wav"), wav, 48000.0, 32,
                                  audioOf (2, 20, [] (int, int) { return 0.5f; }));
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    const auto bytesFile = [this] (const char* name, const void* data, size_t size)
    {
        const auto file = dir.getChildFile (name);
        EXPECT_TRUE (file.replaceWithData (data, size));
        return file;
    };

    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append (&i, 1);

    const juce::File unusable[] = {
        bytesFile ("empty.wav", "", 0),
        bytesFile ("header-cut.wav", goodBytes.getData(), 30),
        bytesFile ("garbage.flac", garbage.getData(), garbage.getSize()),
        writeAudio (dir.getChildFile ("zero-length.wav"), wav, 48000.0, 16, juce::AudioBuffer<float> (2, 0)),
        // 5 frames at 384 kHz make no sample at 48 kHz.
        writeAudio (dir.getChildFile ("too-short.wav"), wav, 384000.0, 16, audioOf (1, 5, [] (int, int) { return 0.5f; })),
        // Louder than a saved state keeps (4.0): installed, it would be gone after the next reload.
        writeAudio (dir.getChildFile ("too-loud.wav"), wav, 48000.0, 32, audioOf (2, 16, [] (int, int k) { return k == 7 ? 4.5f : 0.5f; })),
        dir.getChildFile ("missing.wav"),
    };

    // Headers claiming frames larger than the framework's readers copy at once: reading them never
    // finished. 2000 channels of 32 bits (the data holds one such frame), and 3000 channels of 16
    // bits with no sound chunk, so the header's frame count stands.
    juce::AiffAudioFormat aiff;
    const auto aiffMono = writeAudio (dir.getChildFile ("mono.aiff"), aiff, 48000.0, 16, audioOf (1, 20, [] (int, int) { return 0.5f; }));
    const auto wavLonger = writeAudio (dir.getChildFile ("longer.wav"), wav, 48000.0, 32, audioOf (2, 1100, [] (int, int) { return 0.5f; }));
    const juce::File hanging[] = {
        vendreltest::withHeaderBytes (wavLonger, dir.getChildFile ("2000-channels.wav"), "fmt ", 10, { 0xd0, 0x07 }),
        vendreltest::withHeaderBytes (aiffMono, dir.getChildFile ("3000-channels.aiff"), "COMM", 8, { 0x0b, 0xb8 }),
    };
    vendreltest::withHeaderBytes (hanging[1], hanging[1], "SSND", 0, { 'J', 'U', 'N', 'K' });
    // 4-bit mono samples: a frame of 0 bytes, which the AIFF reader divided by.
    const auto fourBits = vendreltest::withHeaderBytes (aiffMono, dir.getChildFile ("4-bit.aiff"), "COMM", 14, { 0x00, 0x04 });
    vendreltest::withHeaderBytes (fourBits, fourBits, "SSND", 0, { 'J', 'U', 'N', 'K' });

    Fixture f (53);
    f.set ("output", -3.0f);
    const std::vector<float> before { 0.25f, -0.5f, 0.125f };
    f.processor.installCabinet (before, 44100.0, "before.wav");
    const auto state = stateOf (f.processor);

    std::vector<juce::File> files (std::begin (unusable), std::end (unusable));
    files.insert (files.end(), std::begin (hanging), std::end (hanging));
    files.push_back (fourBits);
    for (const auto& file : files)
    {
        SCOPED_TRACE (file.getFileName().toStdString());
        f.warnings.clear();
        f.complete (Editor::loadImpulseResponseDialog, file);
        ASSERT_EQ (f.warnings.size(), 1u);
        EXPECT_EQ (f.warnings[0].title, "IR load failed");
        EXPECT_EQ (f.warnings[0].message, "Choose a valid WAV, AIFF or FLAC impulse response.");
        EXPECT_EQ (f.processor.cabinetIR, before);
        EXPECT_EQ (f.processor.cabinetRate, 44100.0);
        EXPECT_EQ (f.processor.cabinetName, "before.wav");
        EXPECT_EQ (stateOf (f.processor), state);
    }
}

// Metadata chunks the framework's readers load while opening a file: one that claims more than
// the file holds, or counts more markers than it has room for, kept the reader busy for seconds
// (minutes under the sanitizers) before anything was read. Such files are refused at once; the
// same chunks, honest, still import.
TEST_F (EditorDialogs, MetadataChunksMustHoldWhatTheyClaim)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    const auto ones = audioOf (1, 16, [] (int, int) { return 0.5f; });
    const auto wavFile = writeAudio (dir.getChildFile ("plain.wav"), wav, 48000.0, 32, ones);
    const auto aiffFile = writeAudio (dir.getChildFile ("plain.aiff"), aiff, 48000.0, 16, ones);
    const auto file = [this] (const char* name) { return dir.getChildFile (name); };
    using vendreltest::withChunks;

    // Loops, cues, markers and comments as the framework's own writers lay them out.
    juce::StringPairArray wavMarks, aiffMarks;
    for (const auto& [key, value] : { std::pair { "NumSampleLoops", "2" }, { "Loop0Start", "1" }, { "Loop0End", "9" }, { "Loop1Start", "2" },
                                      { "Loop1End", "12" }, { "NumCuePoints", "1" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "3" } })
        wavMarks.set (key, value);
    for (const auto& [key, value] : { std::pair { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "3" }, { "CueLabel0Text", "hit" },
                                      { "Cue1Identifier", "2" }, { "Cue1Offset", "9" }, { "CueLabel1Text", "tail" }, { "NumCueNotes", "1" },
                                      { "CueNote0Identifier", "1" }, { "CueNote0Text", "room" } })
        aiffMarks.set (key, value);

    // The outer size ending two bytes into the markers' chunk: the reader still reads a chunk
    // whose header crosses that end.
    const auto crossing = withChunks (aiffFile, file ("mark-crossing-the-end.aiff"), "MARK", 2, { 0xff, 0xff });
    const auto formSize = (juce::uint32) aiffFile.getSize() - 8 + 2;
    vendreltest::withHeaderBytes (crossing, crossing, "FORM", 4,
                                  { (juce::uint8) (formSize >> 24), (juce::uint8) (formSize >> 16), (juce::uint8) (formSize >> 8), (juce::uint8) formSize });

    // Category tags ("cate"): the reader tests three bytes wherever its 50-byte steps land. One
    // that lands on the last byte of the body, on a capital letter, read past the buffer (seen
    // under AddressSanitizer); one whose steps stay inside imports.
    std::vector<juce::uint8> pastTheEnd (4 + 51, 0), inside (4 + 100, 0);
    pastTheEnd.back() = 'S';
    inside[4] = 'A';
    inside[5] = 'b';
    inside[6] = 'c';
    const auto cateFile = [&] (const char* name, const std::vector<juce::uint8>& body)
    {
        const auto f = file (name);
        withChunks (aiffFile, f, "cate", (juce::uint32) body.size(), {});
        juce::MemoryBlock bytes;
        EXPECT_TRUE (f.loadFileAsData (bytes));
        bytes.append (body.data(), body.size());
        if (body.size() % 2 != 0)
            bytes.append ("", 1);
        // The outer size (big-endian) grows by the body.
        auto* size = static_cast<juce::uint8*> (bytes.getData()) + 4;
        const auto formSize = (juce::uint32) bytes.getSize() - 8;
        for (int k = 0; k < 4; ++k)
            size[k] = (juce::uint8) (formSize >> (24 - 8 * k));
        EXPECT_TRUE (f.replaceWithData (bytes.getData(), bytes.getSize()));
        return f;
    };

    struct Case
    {
        juce::File file;
        bool imports;
    };
    // A "smpl" body holds 36 bytes of sampler fields, the loop count at byte 28, then 24 bytes per
    // loop; a "cue " body the cue count, then 24 bytes per cue. The counts here are the largest:
    // the reader stops only where the claimed size ends (about 190000 loops, 43000 cues).
    const Case cases[] = {
        { withChunks (wavFile, file ("smpl-4-MB.wav"), "smpl", 0x00460034u,
                      { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0 }), false },
        { withChunks (wavFile, file ("cue-1-MB.wav"), "cue ", 0x00100000u, { 0xff, 0xff, 0xff, 0x7f }), false },
        { withChunks (wavFile, file ("bext-2-GB.wav"), "bext", 0x80000000u, { 0 }), false },
        // A list of cue labels running past the end of the file: the reader's walk through it
        // stood still at the end for ever.
        { withChunks (wavFile, file ("adtl-past-the-end.wav"), "LIST", 0x414, { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 8, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 't', 0 }), false },
        { withChunks (aiffFile, file ("mark-65535.aiff"), "MARK", 2, { 0xff, 0xff }, 8), false },
        { withChunks (aiffFile, file ("comt-65535.aiff"), "COMT", 2, { 0xff, 0xff }, 8), false },
        { crossing, false },
        { cateFile ("cate-past-the-end.aiff", pastTheEnd), false },
        { withChunks (aiffFile, file ("inst-1-GB.aiff"), "INST", 0x40000000u, { 60, 0 }), false },
        // One loop of 24 bytes after the 36-byte header; one cue of 24 bytes.
        { withChunks (wavFile, file ("smpl-one-loop.wav"), "smpl", 60,
                      { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                        0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }), true },
        { withChunks (wavFile, file ("cue-one.wav"), "cue ", 28,
                      { 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0 }), true },
        // One marker: id 1, position 3, the name "cue" (count byte + 3 letters: even, no pad).
        { withChunks (aiffFile, file ("mark-one.aiff"), "MARK", 12, { 0, 1, 0, 1, 0, 0, 0, 3, 3, 'c', 'u', 'e' }), true },
        { writeAudio (file ("written-loops.wav"), wav, 48000.0, 32, ones, wavMarks), true },
        { withChunks (wavFile, file ("adtl-one-label.wav"), "LIST", 20, { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 8, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 't', 0 }), true },
        // Odd length, and the pad byte after it missing at the end of the file.
        { withChunks (wavFile, file ("adtl-no-pad.wav"), "LIST", 21, { 'a', 'd', 't', 'l', 'l', 'a', 'b', 'l', 9, 0, 0, 0, 1, 0, 0, 0, 'h', 'i', 't', 's', 0 }, 1, false), true },
        { writeAudio (file ("written-markers.aiff"), aiff, 48000.0, 16, ones, aiffMarks), true },
        { cateFile ("cate-inside.aiff", inside), true },
        // A chunk the readers skip may say anything.
        { withChunks (wavFile, file ("unknown-chunk.wav"), "junk", 0x7fffffffu, { 0 }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName().toStdString());
        Fixture f (53);
        f.processor.prepareToPlay (48000.0, 256);
        f.complete (Editor::loadImpulseResponseDialog, c.file);
        if (c.imports)
        {
            EXPECT_TRUE (f.warnings.empty());
            EXPECT_EQ (f.processor.cabinetName, c.file.getFileName());
            EXPECT_EQ (f.processor.cabinetIR, std::vector<float> (16, 0.5f));
        }
        else
        {
            EXPECT_EQ (f.warnings.size(), 1u);
            if (! f.warnings.empty())
                EXPECT_EQ (f.warnings[0].title, "IR load failed");
            EXPECT_TRUE (f.processor.cabinetIR.empty());
        }
    }
}

// What the import installs, the host's saved session brings back: up to the loudest sample a
// state keeps.
TEST_F (EditorDialogs, ImportedResponsesSurviveTheSessionsSaveAndReload)
{
    juce::WavAudioFormat wav;
    const auto loud = writeAudio (dir.getChildFile ("loud.wav"), wav, 48000.0, 32,
                                  audioOf (1, 16, [] (int, int k) { return k == 7 ? -4.0f : 3.5f; }));
    Fixture f (53);
    f.complete (Editor::loadImpulseResponseDialog, loud);
    ASSERT_TRUE (f.warnings.empty());
    ASSERT_EQ (f.processor.cabinetIR.size(), 16u);

    const auto session = stateOf (f.processor);
    Processor reopened (53);
    reopened.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (reopened.cabinetIR, f.processor.cabinetIR);
    EXPECT_EQ (reopened.cabinetName, "loud.wav");
}

TEST_F (EditorDialogs, DamagedButReadableResponsesComeOutFiniteAndBounded)
{
    juce::WavAudioFormat wav;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // NaN samples become silence where they touch the interpolation; the rest passes.
    const auto withNan = writeAudio (dir.getChildFile ("nan.wav"), wav, 48000.0, 32,
                                     audioOf (2, 8, [nan] (int c, int k) { return k == 3 && c == 1 ? nan : 0.5f; }));
    Fixture f (53);
    f.complete (Editor::loadImpulseResponseDialog, withNan);
    ASSERT_EQ (f.processor.cabinetIR.size(), 8u);
    // Sample 2 reads frames 2 and 3 (weight 0 on frame 3, but 0 x NaN is NaN), sample 3 frames 3 and 4.
    const std::vector<float> expected { 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f };
    EXPECT_EQ (f.processor.cabinetIR, expected);

    // A header that promises far more data than the file holds: the missing part reads as
    // silence, the length is still capped, and nothing is left non-finite.
    auto good = writeAudio (dir.getChildFile ("lying.wav"), wav, 48000.0, 16,
                            audioOf (1, 100, [] (int, int) { return 0.5f; }));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    const auto* data = static_cast<const char*> (bytes.getData());
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            const juce::uint32 claimed = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 10'000'000);
            std::memcpy (static_cast<char*> (bytes.getData()) + i + 4, &claimed, 4);
            break;
        }
    ASSERT_TRUE (good.replaceWithData (bytes.getData(), bytes.getSize()));

    Fixture g (53);
    g.complete (Editor::loadImpulseResponseDialog, good);
    if (g.warnings.empty())
    {
        ASSERT_FALSE (g.processor.cabinetIR.empty());
        EXPECT_LE (g.processor.cabinetIR.size(), 2048u);
        for (float v : g.processor.cabinetIR)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 1.0f);
    }
    else
    {
        EXPECT_TRUE (g.processor.cabinetIR.empty());
    }
}

// Closing the window while a chooser is open: the chooser goes with the editor, and a choice
// delivered afterwards finds no editor. (Opening a real chooser needs a window manager, which a
// bare virtual display does not have, so the completion is driven directly.)
TEST_F (EditorDialogs, ACompletionAfterTheEditorHasGoneDoesNothing)
{
    Processor processor (5);
    juce::File target = dir.getChildFile ("late.txt");
    juce::Component::SafePointer<Editor> gone;
    {
        Editor editor (processor);
        gone = &editor;
        ASSERT_NE (gone.getComponent(), nullptr);
    }
    ASSERT_EQ (gone.getComponent(), nullptr);
    for (int kind : { 0, 1, 2 })
        Editor::completeDialog (gone, kind, target);
    EXPECT_FALSE (dir.getChildFile ("late.vendrelpreset").exists());
    EXPECT_NEAR (processor.parameterState.getRawParameterValue ("crush")->load(), 60.0f, 1e-3f);
}
