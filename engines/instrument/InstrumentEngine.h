#pragma once
// Instrument family (catalog IDs 55 to 62): MIDI-played voices. The engine ignores its audio
// input; the processor feeds it note events and asks for one stereo sample per call. It owns
// 16 voices in fixed arrays (nothing is allocated after construction, not even in prepare),
// allocates and steals them, runs one amplitude envelope per voice and renders each voice with
// the model of its catalog ID.
//
// Precision: sample values, levels, velocities, filter states and gains are floats; the sample
// rate, pitches, frequencies, phases, times and coefficients are doubles. Each model works its
// formula in double and rounds its mono sample to float once; tanh arguments are rounded to
// float first and go through fp::tanhf ((float) tanh of the widened float).

#include "../../catalog/Catalog.h"

#include <cstdint>

namespace vendrelsuite
{

class InstrumentEngine
{
public:
    static constexpr int voiceCount = 16;
    static constexpr int wheelCount = 176;  // MIDI notes -12 to 163
    static constexpr int tableSize = 1024;  // one cycle; entry 1024 repeats entry 0
    static constexpr int tableLevels = 8;   // level L holds harmonics 1 to 128 / 2^L

    explicit InstrumentEngine (int catalogId) noexcept;

    void prepare (double rate);

    // A run of n frames with one parameter snapshot, in place (the input is ignored). One frame
    // is a run of length 1, so the per-frame path and the run path are one code path; a longer
    // run gives the same bits frame for frame (the order every sum is taken in is kept).
    void processBlock (float* left, float* right, int n, const float* params) noexcept;
    void process (float* left, float* right, const float* params) noexcept { processBlock (left, right, 1, params); }

    void noteOn (int note, float velocity) noexcept;
    void noteOff (int note) noexcept;
    void allNotesOff() noexcept;

    // Bend in semitones, kept in double: 0 for a non-finite value, limited to +-48.
    void pitchBend (float semitones) noexcept;

    int latencySamples() const noexcept { return 0; }

    struct Voice
    {
        std::int32_t note = -1;  // -1 when free
        std::int32_t stage = 0;  // 1 attack, 2 decay, 3 sustain, 4 release
        std::int32_t piece = 0;  // drum piece (Quarrin)
        bool gate = false;
        std::uint64_t stamp = 0;
        double pitch = 60.0;     // MIDI note units; glides on the monophonic products
        double time = 0.0;       // seconds since the voice started
        float velocity = 0.0f;
        float level = 0.0f;
        float feedback = 0.0f;   // last operator 4 output (Marrowen)
        float filter[2] {};      // TrapezoidalSvf states
        double phases[6] {};
        float noise = 0.0f;      // noise low-pass state (Quarrin)

        // Caches, each keyed by exactly the inputs of the value it holds, so they never change
        // a bit of the output: the base frequency of pitch + bend, the filter's tan of a cutoff.
        double frequencyKey = -1.0e300, frequency = 0.0;
        double cutoffKey = -1.0, cutoffG = 0.0;
        double octaveKey = -1.0e300, octaveFactor = 1.0; // 2^octaves of the filter sweep
        double panKey = -1.0e300;                         // the pan the two gains were made for
        float panLeft = 0.0f, panRight = 0.0f;
        double mipKey = -1.0, mipLevel = 1.0; // Nessary's table level for a frequency
        // Marrowen's operator and Orrindel's partial phase steps for a base frequency and the
        // parameters scaling it (ratios, inharmonicity); bit k of `audible` for Orrindel's
        // partial k under 0.45 sr.
        double stepKey = -1.0;
        float stepParams[4] {};
        double steps[4] {};
        unsigned audible = 0;
        double tomBase = 0.0; // Quarrin's tom: 440 * 2^((note + 3 - 69) / 12), set on the strike
    };

    // Read-only views for tests and the editor.
    const Voice& voice (int index) const noexcept { return voices[index]; }
    int activeVoices() const noexcept;
    double bend() const noexcept { return pitchBendSemitones; }

    std::int32_t id;
    ProductDescriptor descriptor;

private:
    struct Envelope
    {
        float attack = -1.0f, decay = -1.0f, release = -1.0f; // the parameters they were made from
        double attackStep = 0.0, decayFraction = 0.0, releaseFactor = 0.0;
    };

    struct ModelOutput
    {
        float v;
        double pan;
    };

    bool isMonophonic() const noexcept { return id == 56 || id == 62; }
    void resetVoice (Voice& v) noexcept
    {
        liveVoices -= v.note >= 0 ? 1 : 0;
        v = Voice {};
    }
    void startVoice (Voice& v, int note, float velocity, int piece) noexcept;
    int allocate (int note) noexcept;
    void release (int note) noexcept;
    float nextNoise() noexcept;
    double baseFrequency (Voice& v) noexcept;
    bool stepEnvelope (Voice& v, const float* p) noexcept;
    void renderVoice (Voice& v, const float* p, float& outL, float& outR) noexcept;
    int lfoParameter() const noexcept;
    void updateEnvelope (const float* p) noexcept;
    void buildTables() noexcept;
    void retuneWheels() noexcept;
    void turnWheels (int frames) noexcept;
    void advanceWheels (const float* p) noexcept;

    ModelOutput korvith (Voice& v, double f, const float* p) noexcept;
    ModelOutput lanquist (Voice& v, double f, const float* p) noexcept;
    ModelOutput marrowen (Voice& v, double f, const float* p) noexcept;
    ModelOutput nessary (Voice& v, double f, const float* p) noexcept;
    ModelOutput orrindel (Voice& v, double f, const float* p) noexcept;
    ModelOutput palowin (Voice& v, const float* p) noexcept;
    ModelOutput quarrin (Voice& v, const float* p) noexcept;
    ModelOutput rostelle (Voice& v, double f, const float* p) noexcept;

    float filterSample (Voice& v, float x, double cutoff, float resonance) noexcept;
    static double octavesUp (Voice& v, double octaves) noexcept;

    double sampleRate = 48000.0;
    double pitchBendSemitones = 0.0;
    double lfoPhase = 0.0;
    bool prepared = false;
    std::uint64_t noteCounter = 0;
    std::uint32_t noiseState = 6464791u;
    Voice voices[voiceCount];
    int liveVoices = 0; // voices with a note: kept by startVoice and resetVoice
    std::uint64_t noteStamps[128] {};
    float noteVelocities[128] {};
    float storedValues[maxParameters] {};
    float post[2] {};  // the one-pole output smoother of Marrowen and Rostelle

    Envelope envelope;
    float gainDb = 1.0e30f;  // output gain cache: dB value and its linear gain times the scale
    float outputGain = 0.0f;

    // Shared per-call values of the models, cached on their inputs.
    double inverseRate = 1.0 / 48000.0;
    float detuneCents = -1.0f;
    double detuneFactor = 1.0;
    double vibrato = 1.0;                      // Korvith's 2^(lfo depth), once per frame
    double tremolo = 1.0;                      // Orrindel's tremolo gain, once per frame
    float glideTime = -1.0f;
    double glideFraction = 1.0;

    // Nessary's scan position, once per call: family and table pair with their blends.
    struct Scan
    {
        int family, table;
        double familyBlend, tableBlend;
    } scan {};
    Scan scanAt (const float* p, double phase) noexcept;
    float warpValue = -1.0f;   // Nessary's warp and its exponent 2^(2 warp - 1)
    double warpExponent = 1.0;
    float kitPitch = 1.0e30f, kitTone = -1.0f; // Quarrin's pitch factor and noise smoothing, cached
    double kitPitchFactor = 1.0, kitSmoothing = 0.0;

    // A run is worked in chunks of at most this many frames: the values every voice shares per
    // frame (LFO phase, vibrato, tremolo, scan) and the voices' sums for one chunk sit on the stack.
    static constexpr int chunkFrames = 64;

    // Palowin's tonewheels: frequency table, phases, outputs; the bend they were last scaled by.
    double wheelFrequencies[wheelCount] {};
    double wheelPhases[wheelCount] {};
    double wheelSteps[wheelCount] {};
    float wheelOutputs[wheelCount] {};
    bool wheelAudible[wheelCount] {};
    double wheelBend = 1.0e300;
    int slowWheels = 0; // wheels 0 to slowWheels - 1 turn less than once per frame
    float drawbarValues[9] { -1, -1, -1, -1, -1, -1, -1, -1, -1 }, drawbarGains[9] {};
    double rotaryPan = 0.0;

    // Nessary's spectral tables: family, table, level, sample.
    bool tablesBuilt = false;
    float tables[3][3][tableLevels][tableSize + 1] {};
};

} // namespace vendrelsuite
