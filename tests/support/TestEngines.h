#pragma once
// Small engines for exercising the processor's block routine: a fixed latency line, a NaN
// source, a recorder of the note and bend calls. A processor is constructed with one in place of
// its family's engine.

#include "shell/Engine.h"
#include "shell/Processor.h"

#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace vendreltest
{

// Delays both channels by `latency` samples and adds `offset`; records what it saw.
class DelayEngine : public vendrel::Engine
{
public:
    explicit DelayEngine (int latencyToReport, float offsetToAdd = 0.0f)
        : latency (latencyToReport), offset (offsetToAdd) {}

    void prepare (double) override
    {
        left.assign ((size_t) latency, 0.0f);
        right.assign ((size_t) latency, 0.0f);
        position = 0;
    }

    void process (float* l, float* r, const float*) override
    {
        seenLeft.push_back (*l);
        seenRight.push_back (*r);
        if (latency > 0)
        {
            std::swap (*l, left[position]);
            std::swap (*r, right[position]);
            position = (position + 1) % (size_t) latency;
        }
        *l += offset;
        *r += offset * rightFactor;
    }

    float meterValue (int i) override { return (float) i + 0.5f; }
    int latencySamples() override { return latency; }
    float gainReduction() override { return 3.25f; }
    void noteOn (int, float) override {}
    void noteOff (int) override {}
    void allNotesOff() override {}
    void pitchBend (float) override {}
    void loadImpulseResponse (const std::vector<float>&) override {}

    int latency;
    float offset;
    float rightFactor = 1.0f;
    std::vector<float> left, right;
    size_t position = 0;
    std::vector<float> seenLeft, seenRight;
};

// Produces NaN on every sample.
class NanEngine : public DelayEngine
{
public:
    NanEngine() : DelayEngine (0) {}
    void process (float* l, float* r, const float*) override
    {
        *l = std::nanf ("");
        *r = std::numeric_limits<float>::infinity();
    }
};

// Records the note, bend and all-notes-off calls with the sample index they arrived at.
class RecordingEngine : public DelayEngine
{
public:
    RecordingEngine() : DelayEngine (0) {}

    void process (float* l, float* r, const float* p) override
    {
        DelayEngine::process (l, r, p);
        ++sample;
    }
    void noteOn (int note, float velocity) override { log.push_back ("on " + std::to_string (note) + " " + std::to_string (velocity) + " @" + std::to_string (sample)); }
    void noteOff (int note) override { log.push_back ("off " + std::to_string (note) + " @" + std::to_string (sample)); }
    void allNotesOff() override { log.push_back ("all @" + std::to_string (sample)); }
    void pitchBend (float semitones) override { bends.push_back (semitones); }

    int sample = 0;
    std::vector<std::string> log;
    std::vector<float> bends;
};

// A test engine for a processor's constructor, remembered in `made` for the test to look at:
//   RecordingEngine* recorder = nullptr;
//   vendrel::Processor p (55, keep (recorder));
template <typename E, typename... Args>
std::unique_ptr<vendrel::Engine> keep (E*& made, Args&&... args)
{
    auto engine = std::make_unique<E> (std::forward<Args> (args)...);
    made = engine.get();
    return engine;
}

inline void setParameter (vendrel::Processor& p, const char* id, float value)
{
    auto* parameter = p.parameterState.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

} // namespace vendreltest
