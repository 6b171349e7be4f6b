#include "ImpulseResponseImport.h"
#include "../shell/AudioFileLimits.h"
#include "../shell/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace vendrel
{

std::optional<std::vector<float>> readImpulseResponse (const juce::File& file, double currentRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    if (! hasSoundMetadataChunks (file))
        return std::nullopt;
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return std::nullopt;
    return readImpulseResponse (*reader, currentRate);
}

std::optional<std::vector<float>> readImpulseResponse (juce::AudioFormatReader& reader, double currentRate)
{
    // A header can say anything: a rate that is not a positive number cannot be resampled from.
    const double fileRate = reader.sampleRate;
    if (! (fileRate > 0.0 && std::isfinite (fileRate) && currentRate > 0.0 && std::isfinite (currentRate)))
        return std::nullopt;

    if (! hasReadableFrames (reader))
        return std::nullopt;

    const auto frames = (int) std::min<juce::int64> (reader.lengthInSamples, 65536);
    if (frames < 1)
        return std::nullopt;

    const int channels = (int) std::min<unsigned int> (reader.numChannels, 2);

    juce::AudioBuffer<float> audio (channels, frames);
    audio.clear();
    if (! reader.read (&audio, 0, frames, 0, true, true))
        return std::nullopt;

    // n = trunc(frames * to / from), capped at 2048 (the convolver's longest response).
    const double wanted = std::trunc ((double) frames * currentRate / fileRate);
    const int n = wanted > 2047.0 ? 2048 : (int) wanted;
    if (n < 1)
        return std::nullopt;

    // Linear interpolation at p = i * from / to, holding the last frame past the end, summed over
    // the channels and divided by their count: a mono response at the processor's rate.
    std::vector<float> samples ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const double p = (double) i * fileRate / currentRate;
        int i0 = (int) std::trunc (p), i1;
        if (i0 >= frames - 1)
            i0 = i1 = frames - 1;
        else
            i1 = i0 + 1;
        const auto f = (float) (p - (double) i0);

        float s = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = audio.getReadPointer (c);
            s += x[i0] * (1.0f - f) + x[i1] * f;
        }
        samples[(size_t) i] = std::isfinite (s) ? s / (float) channels : 0.0f;

        // A float file may hold anything; a response louder than the state can carry would be
        // lost at the session's next reload, so it is refused here, where the user can be told.
        if (! (std::abs (samples[(size_t) i]) <= largestCabinetSample))
            return std::nullopt;
    }
    return samples;
}

} // namespace vendrel
