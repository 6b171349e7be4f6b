#pragma once
// The section designs of the eight equalisers (catalog IDs 11 to 18), written once: the engine
// designs its running sections from them and the spectrum view draws its response from them, so
// the drawn curve is the cascade that runs, by construction. Each design is a list of cookbook
// section requests in processing order plus where the output level and the blend sit among the
// parameters. The expressions are the engine's to the bit: products such as 1.8 x "low_freq" are
// formed in single precision and only then widened, as the models always did.

#include "DynamicsEngine.h"

namespace vendrelsuite
{

// Base frequencies of the banked products: Pelloc's six bells, Zantry's twelve fixed bands and
// Wessik's four dynamic bells (Pelloc's and Wessik's scaled by their "frequency" parameter).
inline constexpr float pellocBands[6] = { 60.0f, 180.0f, 540.0f, 1600.0f, 4800.0f, 12000.0f };
inline constexpr float zantryBands[12] = { 31.0f, 63.0f, 125.0f, 250.0f, 500.0f, 1000.0f, 2000.0f, 3000.0f, 4000.0f, 6000.0f, 8000.0f, 16000.0f };
inline constexpr float wessikBands[4] = { 120.0f, 600.0f, 2800.0f, 9000.0f };

struct SectionRequest
{
    FilterType type = Peak;
    double frequency = 1000.0;
    double q = 0.7;
    double gainDb = 0.0;
};

struct EqualiserDesign
{
    static constexpr int maxSections = 12;

    SectionRequest sections[maxSections] {};
    int count = 0;
    int outputPosition = -1; // parameter position of the output level in dB; -1: none
    int mixPosition = -1;    // parameter position of the blend in percent; -1: fully wet

    void add (FilterType type, double frequency, double q, double gainDb) noexcept
    {
        if (count < maxSections)
            sections[count++] = { type, frequency, q, gainDb };
    }
};

EqualiserDesign lintaraDesign (const float* p) noexcept;
EqualiserDesign quobenDesign (const float* p) noexcept;
EqualiserDesign sayleDesign (const float* p) noexcept;
EqualiserDesign gorrimDesign (const float* p) noexcept;
EqualiserDesign pellocDesign (const float* p) noexcept;
EqualiserDesign zantryDesign (const float* p) noexcept;

// Wessik's bells with the given gains in dB (its "range" values for the full-range curve, the
// detectors' current gains for what runs now), and each band's band-pass detector.
SectionRequest wessikBell (int band, const float* p, float gainDb) noexcept;
SectionRequest wessikDetector (int band, const float* p) noexcept;
EqualiserDesign wessikDesign (const float* p, const float* bandGains) noexcept;

// Ombrel's two shelves of one channel: 0 the mid channel, 1 the side channel.
EqualiserDesign ombrelDesign (const float* p, int channel) noexcept;

// The design of an equaliser's curve: curve 0, or 1 for the second curve of Wessik (the live
// band gains, 0 dB where liveGains is null) and Ombrel (the side channel). Other IDs: no sections.
EqualiserDesign equaliserDesign (int catalogId, const float* p, int curve, const float* liveGains) noexcept;

// A request handed to the section design (and, for pairs, copied to the right channel's section).
inline void designSection (BiquadSection& s, const SectionRequest& r, double rate) noexcept
{
    designSection (s, r.type, r.frequency, r.q, r.gainDb, rate);
}

inline void designPair (BiquadSection& l, BiquadSection& r, const SectionRequest& request, double rate) noexcept
{
    designPair (l, r, request.type, request.frequency, request.q, request.gainDb, rate);
}

} // namespace vendrelsuite
