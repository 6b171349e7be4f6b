// vendrel-fuzz-seeds OUTDIR: writes the fuzz targets' starting inputs, made by the code itself
// rather than kept as binary files: real state blobs and presets of every catalog ID, small real
// WAV, AIFF and FLAC files from the framework's writers, and real command lines.
//
//   OUTDIR/state/              ID byte + state blob
//   OUTDIR/preset/             ID byte + preset file
//   OUTDIR/impulse_response/   format byte + rate byte + audio file
//   OUTDIR/render_args/        arguments separated by zero bytes

#include "FuzzSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Counts the files that write has stored; main prints it only after all three writers have
// finished without throwing.
int written = 0;

// The folder is created on demand and an existing file of the same name is replaced, so a rerun
// into the same OUTDIR overwrites the seeds; a failed write throws, and main turns that into exit
// code 1.
void write (const juce::File& folder, const juce::String& name, const Bytes& bytes)
{
    folder.createDirectory();
    if (! folder.getChildFile (name).replaceWithData (bytes.data(), bytes.size()))
        throw std::runtime_error ("cannot write " + folder.getChildFile (name).getFullPathName().toStdString());
    ++written;
}

// Builds the selector bytes the fuzz targets read first, followed by the payload: one head byte
// and a 100-byte blob give 101 bytes, with the head at index 0.
Bytes prefixed (std::initializer_list<std::uint8_t> head, const void* data, std::size_t size)
{
    Bytes bytes (head);
    bytes.insert (bytes.end(), static_cast<const std::uint8_t*> (data), static_cast<const std::uint8_t*> (data) + size);
    return bytes;
}

Bytes prefixed (std::initializer_list<std::uint8_t> head, const juce::MemoryBlock& block)
{
    return prefixed (head, block.getData(), block.getSize());
}

// Sets every parameter the processor exposes to the same normalised value, so 1.0 puts each one at
// the top of its range.
void setNormalised (vendrel::Processor& p, float normalised)
{
    for (auto* parameter : p.getParameters())
        parameter->setValueNotifyingHost (normalised);
}

juce::MemoryBlock wrapXml (const juce::XmlElement& xml)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (xml, blob);
    return blob;
}

// State blobs double as presets: the same bytes, read through another door.
void writeStates (const juce::File& out)
{
    const auto stateDir = out.getChildFile ("state");
    const auto presetDir = out.getChildFile ("preset");

    // One set of seeds for each catalog ID; byteForCatalogId gives the first input byte that the
    // targets map back to that ID.
    for (int id = vendrelfuzz::lowestId; id <= vendrelfuzz::highestId; ++id)
    {
        const auto b = vendrelfuzz::byteForCatalogId (id);
        vendrel::Processor p (id);
        // The state is taken from a prepared processor at 48 kHz with 512-sample blocks.
        p.prepareToPlay (48000.0, 512);

        // The same fresh blob goes to both folders, so the state and preset targets start from
        // identical bytes.
        const auto fresh = vendrelfuzz::stateOf (p);
        write (stateDir, "fresh-" + juce::String (id), prefixed ({ b }, fresh));
        write (presetDir, "fresh-" + juce::String (id), prefixed ({ b }, fresh));

        // Every parameter at the top of its range, bypass on.
        setNormalised (p, 1.0f);
        write (stateDir, "top-" + juce::String (id), prefixed ({ b }, vendrelfuzz::stateOf (p)));

        // Another product's state offered to this one: refused.
        const auto other = vendrelfuzz::byteForCatalogId (id == 5 ? 6 : 5);
        write (presetDir, "foreign-" + juce::String (id), prefixed ({ other }, fresh));
    }

    // The cabinet product with a loaded response of 16 samples at 44.1 kHz.
    {
        vendrel::Processor p (53);
        p.prepareToPlay (48000.0, 512);
        // The response alternates in sign and decays as 1/(i+1): 1, -0.5, 0.333, -0.25, and so on.
        std::vector<float> response (16);
        for (size_t i = 0; i < response.size(); ++i)
            response[i] = (i % 2 == 0 ? 1.0f : -1.0f) / (float) (i + 1);
        // The response is installed at 44.1 kHz while the processor runs at 48 kHz, so the saved
        // state holds a response at a rate other than the processor's.
        p.installCabinet (response, 44100.0, "room.wav");
        const auto blob = vendrelfuzz::stateOf (p);
        write (stateDir, "cabinet-53", prefixed ({ vendrelfuzz::byteForCatalogId (53) }, blob));
        write (presetDir, "cabinet-53", prefixed ({ vendrelfuzz::byteForCatalogId (53) }, blob));
    }

    // A host blob without "product" (accepted as state, refused as a preset) and a blob whose
    // root is not the state tree.
    {
        vendrel::Processor p (5);
        // Skips the 8-byte binary header to reach the XML text; if the text does not parse, both
        // no-product seeds are left out without an error.
        auto xml = juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (vendrelfuzz::stateOf (p).getData()) + 8));
        if (xml != nullptr)
        {
            xml->removeAttribute ("product");
            const auto blob = wrapXml (*xml);
            write (stateDir, "no-product-5", prefixed ({ vendrelfuzz::byteForCatalogId (5) }, blob));
            write (presetDir, "no-product-5", prefixed ({ vendrelfuzz::byteForCatalogId (5) }, blob));
        }
        // A well-formed binary blob whose root element is OtherState, stored under product 5's
        // selector.
        const auto other = wrapXml (juce::XmlElement ("OtherState"));
        write (stateDir, "other-root", prefixed ({ vendrelfuzz::byteForCatalogId (5) }, other));
    }

    // A preset input that is only the selector byte, so the target sees a zero-length preset.
    write (presetDir, "empty", { vendrelfuzz::byteForCatalogId (5) });
}

//==============================================================================
juce::MemoryBlock audioFile (juce::AudioFormat& format, double rate, int channels, int bits, int frames,
                             const juce::StringPairArray& metadata = {})
{
    // A decaying sine for each channel: channel 0 is scaled by 0.9 and the others by -0.6, with a
    // phase offset of c; by frame 40 the envelope exp(-3.2) is about 0.04.
    juce::AudioBuffer<float> audio (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample (c, i, (float) (std::exp (-0.08 * i) * std::sin (0.9 * i + c) * (c == 0 ? 0.9 : -0.6)));

    juce::MemoryBlock block;
    // If createWriterFor fails, the unique_ptr still owns the stream and frees it when the
    // function returns.
    auto stream = std::make_unique<juce::MemoryOutputStream> (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), rate, (unsigned int) channels, bits, metadata, 0));
    // An empty block tells the callers that this format cannot write the requested layout; they
    // throw on it.
    if (writer == nullptr)
        return {};
    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (audio, 0, frames);
    // The block is complete only after the writer is destroyed, so it is returned after the reset
    // and not before.
    writer.reset(); // completes the header
    return block;
}

void writeAudio (const juce::File& out)
{
    const auto dir = out.getChildFile ("impulse_response");
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;

    struct Seed
    {
        const char* name;
        juce::AudioFormat& format;
        std::uint8_t kind; // 0 WAV, 1 AIFF, 2 FLAC: the target's first byte
        double rate;
        int channels, bits, frames;
        std::uint8_t rateIndex; // the target's second byte: the processor's rate
    };
    // The seeds cover 8 to 32 bits, one to three channels and rates from 8 kHz to 96 kHz, with
    // rate bytes 0 to 5; the 600-frame seed is the longest.
    const Seed seeds[] = {
        { "wav-8bit-mono", wav, 0, 22050.0, 1, 8, 40, 0 },
        { "wav-16bit-mono", wav, 0, 44100.0, 1, 16, 64, 0 },
        { "wav-24bit-stereo", wav, 0, 48000.0, 2, 24, 64, 1 },
        { "wav-32bit-float-stereo", wav, 0, 96000.0, 2, 32, 96, 0 },
        { "wav-16bit-3ch", wav, 0, 48000.0, 3, 16, 32, 2 },
        { "wav-16bit-long", wav, 0, 8000.0, 1, 16, 600, 4 },
        { "aiff-16bit-mono", aiff, 1, 44100.0, 1, 16, 64, 0 },
        { "aiff-24bit-stereo", aiff, 1, 96000.0, 2, 24, 48, 3 },
        { "aiff-8bit-stereo", aiff, 1, 48000.0, 2, 8, 32, 1 },
        { "flac-16bit-mono", flac, 2, 44100.0, 1, 16, 64, 0 },
        { "flac-24bit-stereo", flac, 2, 48000.0, 2, 24, 64, 5 },
    };

    for (const auto& s : seeds)
    {
        const auto file = audioFile (s.format, s.rate, s.channels, s.bits, s.frames);
        if (file.isEmpty())
            throw std::runtime_error (std::string ("cannot make ") + s.name);
        // Each file is preceded by two bytes: the format kind, then the rate index.
        write (dir, s.name, prefixed ({ s.kind, s.rateIndex }, file));
    }

    // The metadata chunks the readers load while opening a file: sampler loops and cues in WAV
    // ("smpl", "cue ", "LIST"), markers and comments in AIFF ("MARK", "COMT"), as the framework's
    // writers lay them out.
    const auto pairs = [] (std::initializer_list<std::pair<const char*, const char*>> list)
    {
        juce::StringPairArray metadata;
        for (const auto& [key, value] : list)
            metadata.set (key, value);
        return metadata;
    };
    const auto wavMetadata = pairs ({ { "NumSampleLoops", "2" }, { "MidiUnityNote", "60" },
                                      { "Loop0Start", "4" }, { "Loop0End", "20" }, { "Loop1Start", "8" }, { "Loop1End", "30" },
                                      { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "3" },
                                      { "Cue1Identifier", "2" }, { "Cue1Offset", "9" },
                                      { "NumCueLabels", "1" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "hit" } });
    const auto aiffMetadata = pairs ({ { "NumCuePoints", "2" }, { "Cue0Identifier", "1" }, { "Cue0Offset", "3" },
                                       { "CueLabel0Text", "hit" }, { "Cue1Identifier", "2" }, { "Cue1Offset", "9" },
                                       { "CueLabel1Text", "tail" },
                                       { "NumCueNotes", "1" }, { "CueNote0TimeStamp", "0" }, { "CueNote0Identifier", "1" },
                                       { "CueNote0Text", "room" } });
    const auto wavMarked = audioFile (wav, 48000.0, 2, 16, 40, wavMetadata);
    const auto aiffMarked = audioFile (aiff, 44100.0, 1, 16, 40, aiffMetadata);
    // Either file coming back empty stops the run, since these two seeds exist only for their
    // metadata.
    if (wavMarked.isEmpty() || aiffMarked.isEmpty())
        throw std::runtime_error ("cannot make the files with metadata");
    // Both files are 16-bit at 40 frames: WAV in stereo at 48 kHz with rate byte 0, AIFF in mono
    // at 44.1 kHz with rate byte 1.
    write (dir, "wav-16bit-loops-cues", prefixed ({ 0, 0 }, wavMarked));
    write (dir, "aiff-16bit-markers-comments", prefixed ({ 1, 1 }, aiffMarked));
}

//==============================================================================
void writeCommandLines (const juce::File& out)
{
    const auto dir = out.getChildFile ("render_args");
    // The lines mix "--opt value" and "--opt=value" forms, use "--" before file names that start
    // with a dash, and include negative and extreme values.
    const std::vector<std::vector<std::string>> lines = {
        { "out.wav" },
        { "--product", "5", "--set", "crush=60", "--set", "blend=50", "out.wav" },
        { "--product=53", "--set=mix=100", "--block", "64", "--float", "in.wav", "out.WAV" },
        { "--product", "55", "--rate", "44100", "--set", "bypass=1", "phrase.wav" },
        { "--preset", "mix.vendrelpreset", "--block=1", "--", "-in.wav", "-out.wav" },
        { "--list" },
        { "--params", "--product", "62" },
        { "--help" },
        { "-h", "--product=-1" },
        { "--set", "output=-24", "--set", "tone=18000", "--rate=384000", "x.wav" },
    };
    int n = 0;
    for (const auto& line : lines)
    {
        Bytes bytes;
        for (size_t i = 0; i < line.size(); ++i)
        {
            // Zero bytes separate the arguments, with none at the end: {"--product", "5"} becomes
            // 9 + 1 + 1 = 11 bytes.
            if (i > 0)
                bytes.push_back (0);
            bytes.insert (bytes.end(), line[i].begin(), line[i].end());
        }
        // The files are named line-0 to line-9 in table order.
        write (dir, "line-" + juce::String (n++), bytes);
    }
}

} // namespace

int main (int argc, char** argv)
{
    // Exactly one argument is required; any other count prints the usage and returns 2.
    if (argc != 2)
    {
        std::cerr << "usage: vendrel-fuzz-seeds OUTDIR\n";
        return 2;
    }
    // Keeps the framework initialised for as long as main runs, covering every processor and audio
    // writer created below.
    const juce::ScopedJuceInitialiser_GUI framework;

    // The argument is decoded as UTF-8; a relative path is resolved from the current directory.
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (argv[1])));
    try
    {
        // The writers run in order, and an exception skips the ones after it while files already
        // written stay on disk.
        writeStates (out);
        writeAudio (out);
        writeCommandLines (out);
    }
    catch (const std::exception& e)
    {
        std::cerr << "vendrel-fuzz-seeds: " << e.what() << "\n";
        return 1;
    }
    std::cout << "vendrel-fuzz-seeds: " << written << " seeds in " << out.getFullPathName() << "\n";
    return 0;
}
