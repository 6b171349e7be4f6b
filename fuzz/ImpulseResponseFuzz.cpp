// The cabinet import with whatever an audio file may hold. Input: one byte choosing the reader
// (WAV, AIFF or FLAC, as the file's extension would), one choosing the processor's sample rate,
// then the file's bytes.
//
// Beyond not crashing: a usable file gives 1 to 2048 finite samples; installed into the cabinet
// product, they survive a state round trip into a fresh processor and the audio stays finite.

#include "FuzzSupport.h"

#include "editor/ImpulseResponseImport.h"
#include "shell/AudioFileLimits.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cstring>

namespace
{
// The bytes as a file presents them. The framework's memory stream stops its position at the
// end, a file's position moves past it (and the readers rely on that to leave a chunk whose
// pad byte is missing), so the import is fuzzed with a stream that behaves as a file does.
class FileLikeStream final : public juce::InputStream
{
public:
    FileLikeStream (const std::uint8_t* d, std::size_t n) : data (d), size ((juce::int64) n) {}

    juce::int64 getTotalLength() override { return size; }
    bool isExhausted() override { return position >= size; }
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override
    {
        position = std::max<juce::int64> (newPosition, 0);
        return position == newPosition;
    }
    int read (void* destination, int wanted) override
    {
        if (wanted <= 0 || position >= size)
            return 0;
        const auto n = (int) std::min<juce::int64> (wanted, size - position);
        std::memcpy (destination, data + position, (size_t) n);
        position += n;
        return n;
    }

private:
    const std::uint8_t* data;
    juce::int64 size, position = 0;
};

constexpr double rates[] = { 48000.0, 44100.0, 96000.0, 8000.0, 384000.0, 22050.0, 192000.0, 11025.0 };

std::unique_ptr<juce::AudioFormatReader> readerFor (std::uint8_t kind, const std::uint8_t* bytes, std::size_t size)
{
    std::unique_ptr<juce::AudioFormat> format;
    switch (kind % 3)
    {
        case 0: format = std::make_unique<juce::WavAudioFormat>(); break;
        case 1: format = std::make_unique<juce::AiffAudioFormat>(); break;
        default: format = std::make_unique<juce::FlacAudioFormat>(); break;
    }
    // As the import does: the metadata chunks are checked before a reader is made. The reader
    // owns the stream, and the format deletes it when it cannot make one.
    auto stream = std::make_unique<FileLikeStream> (bytes, size);
    if (! vendrel::hasSoundMetadataChunks (*stream))
        return {};
    return std::unique_ptr<juce::AudioFormatReader> (format->createReaderFor (stream.release(), true));
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    vendrelfuzz::startFramework();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2 || size > (1u << 20))
        return -1;

    const double rate = rates[data[1] % std::size (rates)];
    const auto reader = readerFor (data[0], data + 2, size - 2);
    if (reader == nullptr)
        return 0;

    const auto response = vendrel::readImpulseResponse (*reader, rate);
    if (! response)
        return 0;

    FUZZ_CHECK (! response->empty() && response->size() <= 2048);
    for (const float x : *response)
        FUZZ_CHECK (std::isfinite (x));

    // As the dialog does: into the cabinet product running at that rate.
    auto& processor = vendrelfuzz::processorFor (53);
    vendrelfuzz::runAt (processor, rate);
    processor.installCabinet (*response, processor.currentRate, "fuzz.wav");
    FUZZ_CHECK (processor.cabinetIR == *response);
    vendrelfuzz::checkProcessing (processor);

    // The host saves the session and opens it again: the response comes back as it was.
    auto& reopened = vendrelfuzz::processorFor (53, 1);
    vendrelfuzz::runAt (reopened, rate);
    const auto saved = vendrelfuzz::stateOf (processor);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    FUZZ_CHECK (reopened.cabinetIR == *response);
    FUZZ_CHECK (reopened.cabinetRate == processor.cabinetRate);
    return 0;
}
