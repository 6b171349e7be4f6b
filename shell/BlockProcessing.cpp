// The audio path: preparation and the block routine.

#include "Processor.h"

#include "../engines/FastMathLanes.h"

#include <bit>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace vendrel
{
namespace
{
// Decided on the bits: with denormals-are-zero on, a float comparison would see a subnormal as 0.
float flushSubnormal (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    return (bits & 0x7f800000u) == 0 ? std::bit_cast<float> (bits & 0x80000000u) : x;
}

// Catches NaN and both infinities: a bad sample becomes silence, the state stays finite.
float finiteOrSilence (float x) noexcept
{
    return std::abs (x) <= 3.4028235e38f ? x : 0.0f;
}

// The two scans of the resting wet path, over whole runs in vector lanes: the input's peak, and
// the output's guard with its peak. Each lane keeps its own running maximum and the lanes are
// merged at the end; the frames past the last whole step take the frame-by-frame form.
//
// Peak: std::max (peak, std::max (|L|, |R|)) frame by frame. std::max (a, b) is b only when
// a < b, so a NaN never wins: a frame whose left magnitude is NaN adds nothing, one whose right
// is NaN adds its left. The lanes ask exactly those questions (x > m ? x : m, with the right
// magnitude first). What they keep are magnitudes, never -0 or NaN, so the largest of them is
// the same whatever order the lanes are merged in.
//
// Guard: flushSubnormal, then finiteOrSilence, decided on the exponent's bits alone: all zeros
// (zero or subnormal) keeps only the sign, all ones (infinity or NaN) gives +0, anything else
// passes unchanged. The guarded output's magnitudes are finite, so its peak needs no NaN rule.
namespace scan
{
// Forced inline, so that the AVX2 copies below carry their own frame-by-frame tails (a call from
// AVX2 code into baseline code would run it with the upper halves of the registers still dirty).
#if defined(__GNUC__)
#define VENDREL_SCAN inline __attribute__ ((always_inline))
#else
#define VENDREL_SCAN inline
#endif

VENDREL_SCAN float peakFrames (float peak, const float* left, const float* right, int from, int n) noexcept
{
    for (int k = from; k < n; ++k)
        peak = std::max (peak, std::max (std::abs (left[k]), std::abs (right[k])));
    return peak;
}

VENDREL_SCAN float guardFrames (float peak, float* left, float* right, int from, int n) noexcept
{
    for (int k = from; k < n; ++k)
    {
        left[k] = finiteOrSilence (flushSubnormal (left[k]));
        right[k] = finiteOrSilence (flushSubnormal (right[k]));
    }
    return peakFrames (peak, left, right, from, n);
}

#if VENDREL_LANES_VECTOR
struct Four
{
    static constexpr int width = 4;
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef std::uint32_t Bits __attribute__ ((vector_size (16)));
};

struct Eight
{
    static constexpr int width = 8;
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef std::uint32_t Bits __attribute__ ((vector_size (32)));
};

template <typename V>
VENDREL_SCAN V load (const float* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof v);
    return v;
}

template <typename V>
VENDREL_SCAN void store (float* p, V v) noexcept { std::memcpy (p, &v, sizeof v); }

template <typename V>
VENDREL_SCAN V larger (V x, V m) noexcept { return x > m ? x : m; }

template <typename L>
VENDREL_SCAN typename L::Floats magnitude (typename L::Floats x) noexcept
{
    return (typename L::Floats) ((typename L::Bits) x & 0x7fffffffu);
}

template <typename L>
VENDREL_SCAN typename L::Floats guarded (float* p) noexcept
{
    using Bits = typename L::Bits;
    auto bits = (Bits) load<typename L::Floats> (p);
    const Bits exponent = bits & 0x7f800000u;
    bits &= ~((Bits) (exponent == 0x7f800000u) | ((Bits) (exponent == 0u) & 0x7fffffffu));
    store (p, (typename L::Floats) bits);
    return magnitude<L> ((typename L::Floats) bits);
}

template <typename L>
VENDREL_SCAN float merge (float peak, typename L::Floats a, typename L::Floats b) noexcept
{
    const auto m = larger (a, b);
    for (int j = 0; j < L::width; ++j)
        peak = std::max (peak, m[j]);
    return peak;
}

// Two steps of `width` frames per pass, each with its own running maxima, so that consecutive
// steps do not wait on each other's comparison.
template <typename L>
VENDREL_SCAN float peakLanes (float peak, const float* left, const float* right, int n) noexcept
{
    using Floats = typename L::Floats;
    constexpr int w = L::width;
    Floats a = Floats {} + peak, b = a;
    int k = 0;
    for (; k + 2 * w <= n; k += 2 * w)
    {
        a = larger (larger (magnitude<L> (load<Floats> (right + k)), magnitude<L> (load<Floats> (left + k))), a);
        b = larger (larger (magnitude<L> (load<Floats> (right + k + w)), magnitude<L> (load<Floats> (left + k + w))), b);
    }
    return peakFrames (merge<L> (peak, a, b), left, right, k, n);
}

template <typename L>
VENDREL_SCAN float guardLanes (float peak, float* left, float* right, int n) noexcept
{
    using Floats = typename L::Floats;
    constexpr int w = L::width;
    Floats a = Floats {} + peak, b = a;
    int k = 0;
    for (; k + 2 * w <= n; k += 2 * w)
    {
        a = larger (larger (guarded<L> (right + k), guarded<L> (left + k)), a);
        b = larger (larger (guarded<L> (right + k + w), guarded<L> (left + k + w)), b);
    }
    return guardFrames (merge<L> (peak, a, b), left, right, k, n);
}

#if VENDREL_HAS_AVX2_KERNELS
__attribute__ ((target ("avx2"))) float peakAvx2 (float peak, const float* left, const float* right, int n) noexcept
{
    return peakLanes<Eight> (peak, left, right, n);
}

__attribute__ ((target ("avx2"))) float guardAvx2 (float peak, float* left, float* right, int n) noexcept
{
    return guardLanes<Eight> (peak, left, right, n);
}

bool avx2Path() noexcept { return vendrelsuite::fp::lanes::activePath() == vendrelsuite::fp::lanes::Path::avx2; }
#endif
#endif

// The peak of the magnitudes of `left` and `right` over n frames, starting from `peak`.
float peak (float peak, const float* left, const float* right, int n) noexcept
{
#if VENDREL_LANES_VECTOR
#if VENDREL_HAS_AVX2_KERNELS
    if (avx2Path())
        return peakAvx2 (peak, left, right, n);
#endif
    return peakLanes<Four> (peak, left, right, n);
#else
    return peakFrames (peak, left, right, 0, n);
#endif
}

// Guards n output frames in place and returns their peak, starting from `peak`.
float guard (float peak, float* left, float* right, int n) noexcept
{
#if VENDREL_LANES_VECTOR
#if VENDREL_HAS_AVX2_KERNELS
    if (avx2Path())
        return guardAvx2 (peak, left, right, n);
#endif
    return guardLanes<Four> (peak, left, right, n);
#else
    return guardFrames (peak, left, right, 0, n);
#endif
}
#undef VENDREL_SCAN
} // namespace scan

// Leaves the dry ring as writing `source` into it frame by frame from `position` would (each
// frame at the position after the last, wrapping at the ring's length) and returns the position
// after the run: only the run's last `ring length` frames survive, so only they are copied.
std::uint64_t writeRing (std::vector<float>& ring, std::uint64_t position, const float* source, int n) noexcept
{
    const auto length = (std::uint64_t) ring.size();
    // A one-sample ring (no latency) keeps the run's last frame: one store, not two copies.
    if (length == 1)
    {
        if (n > 0)
            ring[0] = source[n - 1];
        return 0;
    }
    auto count = (std::uint64_t) n;
    if (count > length)
    {
        position = (position + (count - length)) % length;
        source += count - length;
        count = length;
    }
    const auto first = std::min (count, length - position);
    std::copy (source, source + first, ring.data() + position);
    std::copy (source + first, source + count, ring.data());
    return (position + count) % length;
}

// Every eighth output frame goes to the waveform ring: frame k of `left` is output number
// produced + k + 1. The values are stored first and the new write count is published once after
// them, so a reader that sees the count sees every value it covers.
void publishWaveform (PublishedValues& published, const float* left, int n, std::uint32_t produced) noexcept
{
    auto w = published.waveformWrite.load (std::memory_order_relaxed);
    for (int k = (int) (7u - produced % 8u); k < n; k += 8)
        published.waveform[w++ % 256].store (left[k], std::memory_order_relaxed);
    published.waveformWrite.store (w, std::memory_order_release);
}

// Flush-to-zero and denormals-are-zero for the block, as juce::ScopedNoDenormals sets them, with
// the caller's mode restored after. Hosts mostly call with both already on; writing MXCSR is
// then skipped, since a write costs some tens of cycles on every block whether or not it changes
// a bit.
class DenormalsOff
{
public:
#if defined(__SSE2__) || defined(_M_X64)
    DenormalsOff() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }
    ~DenormalsOff()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned flushBits = 0x8040u; // FTZ (bit 15) and DAZ (bit 6)
    const unsigned saved;
#else
private:
    const juce::ScopedNoDenormals noDenormals;
#endif
    JUCE_DECLARE_NON_COPYABLE (DenormalsOff)
};
} // namespace

void Processor::prepareToPlay (double sampleRate, int)
{
    currentRate = sampleRate;
    published.spectrumTap.rate.store (sampleRate);

    engine->prepare (sampleRate);
    if (descriptor.traits.impulseResponse)
        cabinetToEngine();

    setLatencySamples (engine->latencySamples());

    // The dry path is delayed by the engine's latency so bypass and blend stay aligned.
    const int ringLength = std::max (1, engine->latencySamples() + 1);
    dryLeft.assign ((size_t) ringLength, 0.0f);
    dryRight = dryLeft;
    dryPosition = 0;

    // No ramp after preparation: start at the current values and the current bypass state.
    for (int j = 0; j < descriptor.parameterCount; ++j)
        snapshot[(size_t) j] = rawValues[(size_t) j]->load();

    // One-pole smoothing with a 15 ms time constant (about 0.0013879 at 48 kHz).
    smoothingCoefficient = (float) (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
    wetAmount = bypassValue->load() > 0.5f ? 0.0f : 1.0f;

    keyHeld.fill (false);
    keySustained.fill (false);
    sustainPedal = false;
    engine->allNotesOff();
    keyboardState.reset();

    // The framework's LV2 client tells the host a parameter's value only when it changes, so a
    // host's generic controls would show nothing (Ardour shows 0) until then. It prepares once,
    // right after creating the instance: every value is announced there, and the first block
    // sends them all to the host.
    if (wrapperType == wrapperType_LV2)
        for (auto* parameter : getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processSamples (buffer, midi, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processSamples (buffer, midi, true);
}

void Processor::handleMidiEvent (const juce::MidiMessage& m) noexcept
{
    if (m.isNoteOn (false))
    {
        const int note = m.getNoteNumber();
        keyHeld[(size_t) note] = true;
        keySustained[(size_t) note] = false;
        engine->noteOn (note, (float) m.getVelocity() / 127.0f);
    }
    else if (m.isNoteOff (true))
    {
        const int note = m.getNoteNumber();
        keyHeld[(size_t) note] = false;
        if (sustainPedal)
            keySustained[(size_t) note] = true;
        else
            engine->noteOff (note);
    }
    else if (m.isAllNotesOff() || m.isAllSoundOff())
    {
        engine->allNotesOff();
        keyHeld.fill (false);
        keySustained.fill (false);
        sustainPedal = false;
    }
    else if (m.isPitchWheel())
    {
        // Fixed bend range of +-2 semitones: 0 -> -2, 8192 -> 0, 16383 -> 1.99976.
        const int v = m.getPitchWheelValue();
        engine->pitchBend (((float) (v - 8192) * (1.0f / 8192.0f)) * 2.0f);
    }
    else if (m.isController() && m.getControllerNumber() == 64)
    {
        sustainPedal = m.getControllerValue() > 63;
        if (! sustainPedal)
        {
            for (int n = 0; n < 128; ++n)
            {
                if (keySustained[(size_t) n] && ! keyHeld[(size_t) n])
                {
                    engine->noteOff (n);
                    keySustained[(size_t) n] = false;
                }
            }
        }
    }
}

void Processor::processSamples (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    const DenormalsOff denormalsOff;

    const int channels = buffer.getNumChannels();
    const int n = buffer.getNumSamples();
    if (channels == 0)
        return;

    const bool instrument = descriptor.traits.midiInput;
    if (instrument)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
        keyboardState.processNextMidiBuffer (midi, 0, n, true);
    }

    float* left = buffer.getWritePointer (0);
    float* right = channels >= 2 ? buffer.getWritePointer (1) : nullptr;

    const bool bypass = bypassed || bypassValue->load() > 0.5f;
    const float targetWet = bypass ? 0.0f : 1.0f;

    const int count = descriptor.parameterCount;
    // Only the product's own positions are read: zeroing the rest would cost more than the block's
    // own bookkeeping.
    std::array<float, vendrelsuite::maxParameters> target;
    for (int j = 0; j < count; ++j)
        target[(size_t) j] = rawValues[(size_t) j]->load (std::memory_order_relaxed);

    float inPeak = 0.0f, outPeak = 0.0f;
    const auto ringLength = (std::uint64_t) dryLeft.size();
    // An engine's latency is fixed between two prepares, and the ring was sized from it there:
    // one sample long exactly when the latency is 0.
    const bool alignedDry = ringLength == 1;
    const bool feedsSpectrum = descriptor.traits.hasSpectrumView();
    const float coefficient = smoothingCoefficient;

    // Smoothing and the bypass crossfade are one-pole steps towards values that stay fixed for
    // the whole block. A step is a function of the value's bits alone, so once a step leaves a
    // value bit for bit where it was, every later step of the block does too: a block that starts
    // settled skips the steps without changing a single result.
    const auto step = [coefficient] (float value, float goal) noexcept { return value + (goal - value) * coefficient; };
    const auto moves = [&step] (float value, float goal) noexcept
    {
        return std::bit_cast<std::uint32_t> (step (value, goal)) != std::bit_cast<std::uint32_t> (value);
    };
    bool smoothing = false;
    for (int j = 0; j < count; ++j)
        smoothing = smoothing || moves (snapshot[(size_t) j], target[(size_t) j]);
    const bool crossfading = moves (wetAmount, targetWet);
    // A glide ends where a step no longer moves it: once (1 - w) x coefficient is below half a
    // float step, w + (1 - w) x coefficient rounds back to w, and the glide towards 1 would stay
    // about 2e-5 short of it for ever (at 48 kHz, after some 7700 samples). It lands on the goal
    // instead, so a finished crossfade passes the wet or dry sample exactly.
    if (! crossfading)
        wetAmount = targetWet;

    // Without latency the ring holds one sample and the dry path is the input itself: only the
    // block's last input frame has to be left in it.
    const bool oneSampleRing = alignedDry;
    const bool restingWet = ! crossfading && wetAmount == 1.0f && right != nullptr;

    // The ring position and the waveform counter live in locals for the block (the engine call
    // in the loop would otherwise make the compiler store them back on every sample).
    std::uint64_t position = dryPosition;
    std::uint32_t produced = waveformCounter;

    auto event = midi.cbegin();
    const auto lastEvent = midi.cend();

    // At rest on the wet path (no crossfade under way, the wet amount exactly 1, two channels)
    // the output is the engine's own frame: the engine works in the host's buffer, run after run,
    // and the shell reads the input's peak and keeps the dry ring (the latency's worth of input a
    // later bypass glides to) before, and guards and publishes the output after, each over the
    // whole block at once. The same values as the general path below, without its per-frame
    // branches. Writing the ring once for the block leaves it as writing it run by run would:
    // only the block's last `ring length` frames survive either way.
    if (restingWet)
    {
        inPeak = scan::peak (inPeak, left, right, n);
        writeRing (dryLeft, position, left, n);
        position = writeRing (dryRight, position, right, n);
    }

    // The block goes to the engine in runs that share one snapshot. While a value still moves,
    // every frame has its own snapshot and a run is one frame long. Once a step leaves every
    // value bit for bit where it was, the snapshot is fixed for the rest of the block, so the
    // engine takes the longest runs it can: up to the next MIDI event (an instrument's notes
    // land before the frame they belong to) and at most runCapacity frames.
    for (int i = 0; i < n;)
    {
        if (instrument)
        {
            for (; event != lastEvent && (*event).samplePosition <= i; ++event)
                handleMidiEvent ((*event).getMessage());
        }

        int length = 1;
        if (smoothing)
        {
            bool moved = false;
            for (int j = 0; j < count; ++j)
            {
                const float next = step (snapshot[(size_t) j], target[(size_t) j]);
                moved = moved || std::bit_cast<std::uint32_t> (next) != std::bit_cast<std::uint32_t> (snapshot[(size_t) j]);
                snapshot[(size_t) j] = next;
            }
            smoothing = moved;
        }
        else
        {
            int end = std::min (n, i + runCapacity);
            if (instrument && event != lastEvent)
                end = std::min (end, std::max (i + 1, (*event).samplePosition));
            length = end - i;
        }

        if (restingWet)
        {
            engine->processBlock (left + i, right + i, length, snapshot.data());
            i += length;
            continue;
        }

        // The run's input: peaks, the dry ring, and the dry frame each wet frame is blended with.
        for (int k = 0; k < length; ++k)
        {
            const float L = left[i + k];
            const float R = right != nullptr ? right[i + k] : L;
            inPeak = std::max (inPeak, std::max (std::abs (L), std::abs (R)));

            // The position always stays below the ring length, so wrapping is a compare, not a division.
            std::uint64_t next = 0;
            if (oneSampleRing)
            {
                if (i + k == n - 1)
                {
                    dryLeft[0] = L;
                    dryRight[0] = R;
                }
            }
            else
            {
                dryLeft[(size_t) position] = L;
                dryRight[(size_t) position] = R;
                next = position + 1;
                if (next >= ringLength)
                    next = 0;
            }
            runDryLeft[(size_t) k] = alignedDry ? L : dryLeft[(size_t) next];
            runDryRight[(size_t) k] = alignedDry ? R : dryRight[(size_t) next];
            runWetLeft[(size_t) k] = L;
            runWetRight[(size_t) k] = R;
            position = next;
        }

        engine->processBlock (runWetLeft.data(), runWetRight.data(), length, snapshot.data());

        for (int k = 0; k < length; ++k)
        {
            const float L = runWetLeft[(size_t) k], R = runWetRight[(size_t) k];
            const float dryL = runDryLeft[(size_t) k], dryR = runDryRight[(size_t) k];

            if (crossfading)
            {
                const float glided = step (wetAmount, targetWet);
                wetAmount = glided == wetAmount ? targetWet : glided;
            }
            // At the ends of the crossfade the output is the wet or the dry sample itself: in
            // single precision dry + (wet - dry) x 1 can be a float step away from wet (a
            // limiter's output would then pass its ceiling), so the formula only runs in between.
            // A subnormal passed through is flushed to a zero of its sign, as the formula's
            // arithmetic flushes it with denormals off.
            float outL, outR;
            if (wetAmount == 1.0f || wetAmount == 0.0f)
            {
                outL = flushSubnormal (wetAmount == 1.0f ? L : dryL);
                outR = flushSubnormal (wetAmount == 1.0f ? R : dryR);
            }
            else
            {
                outL = dryL + (L - dryL) * wetAmount;
                outR = dryR + (R - dryR) * wetAmount;
            }

            outL = finiteOrSilence (outL);
            outR = finiteOrSilence (outR);

            left[i + k] = outL;
            if (right != nullptr)
                right[i + k] = outR;

            if (feedsSpectrum)
                published.spectrumTap.push (outL, outR);

            outPeak = std::max (outPeak, std::max (std::abs (outL), std::abs (outR)));
        }
        publishWaveform (published, left + i, length, produced);
        produced += (std::uint32_t) length;
        i += length;
    }

    if (restingWet)
    {
        outPeak = scan::guard (outPeak, left, right, n);
        if (feedsSpectrum)
            published.spectrumTap.push (left, right, n);
        publishWaveform (published, left, n, produced);
        produced += (std::uint32_t) n;
    }

    dryPosition = position;
    waveformCounter = produced;
    // Each value stands alone (no reader relies on the order of two of them), so plain stores
    // suffice: a sequentially consistent store is a locked exchange on x86, seven of them per block.
    published.inputPeak.store (inPeak, std::memory_order_relaxed);
    published.outputPeak.store (outPeak, std::memory_order_relaxed);
    float reduction, meters[4];
    engine->readMeters (reduction, meters);
    published.reductionLevel.store (reduction, std::memory_order_relaxed);
    for (int k = 0; k < 4; ++k)
        published.engineMeters[(size_t) k].store (meters[k], std::memory_order_relaxed);

    midi.clear();
}

} // namespace vendrel
