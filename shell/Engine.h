#pragma once
// The one interface the processor drives, whatever family serves the product. Model<E> maps it
// onto a plain family engine; an operation the family has no member for does nothing and
// answers 0, so families stay free of each other and of the shell.

#include <memory>
#include <vector>

namespace vendrel
{

class Engine
{
public:
    virtual ~Engine() = default;

    virtual void prepare (double sampleRate) = 0;
    virtual void process (float* left, float* right, const float* snapshot) = 0;
    virtual float meterValue (int index) = 0;
    virtual int latencySamples() = 0;
    virtual float gainReduction() = 0;
    virtual void noteOn (int note, float velocity) = 0;
    virtual void noteOff (int note) = 0;
    virtual void allNotesOff() = 0;
    virtual void pitchBend (float semitones) = 0;
    virtual void loadImpulseResponse (const std::vector<float>& response) = 0;
    // A run of n stereo frames in place, every frame with the same snapshot: exactly what n calls
    // of process give, bit for bit. A family with a kernel (a member processBlock) does the run
    // in one pass; any other engine takes it frame by frame.
    virtual void processBlock (float* left, float* right, int n, const float* snapshot)
    {
        for (int i = 0; i < n; ++i)
            process (left + i, right + i, snapshot);
    }
    // The block's meters at once, as gainReduction() and meterValue (0..3) answer them: the shell
    // reads them after every block, and one call costs less than five.
    virtual void readMeters (float& reduction, float* meters)
    {
        reduction = gainReduction();
        for (int k = 0; k < 4; ++k)
            meters[k] = meterValue (k);
    }
};

template <typename E>
class Model final : public Engine
{
public:
    explicit Model (int catalogId) : engine (catalogId) {}

    void prepare (double sampleRate) override { engine.prepare (sampleRate); }
    void process (float* left, float* right, const float* snapshot) override { engine.process (left, right, snapshot); }

    float meterValue (int index) override
    {
        if constexpr (requires { engine.meterValue (index); }) return engine.meterValue (index);
        else return 0.0f;
    }

    int latencySamples() override
    {
        if constexpr (requires { engine.latencySamples(); }) return engine.latencySamples();
        else return 0;
    }

    float gainReduction() override
    {
        if constexpr (requires { engine.gainReduction(); }) return engine.gainReduction();
        else return 0.0f;
    }

    void noteOn (int note, float velocity) override
    {
        if constexpr (requires { engine.noteOn (note, velocity); }) engine.noteOn (note, velocity);
    }

    void noteOff (int note) override
    {
        if constexpr (requires { engine.noteOff (note); }) engine.noteOff (note);
    }

    void allNotesOff() override
    {
        if constexpr (requires { engine.allNotesOff(); }) engine.allNotesOff();
    }

    void pitchBend (float semitones) override
    {
        if constexpr (requires { engine.pitchBend (semitones); }) engine.pitchBend (semitones);
    }

    void loadImpulseResponse (const std::vector<float>& response) override
    {
        if constexpr (requires { engine.loadImpulseResponse (response); }) engine.loadImpulseResponse (response);
    }

    void readMeters (float& reduction, float* meters) override
    {
        reduction = Model::gainReduction();
        for (int k = 0; k < 4; ++k)
            meters[k] = Model::meterValue (k);
    }

    void processBlock (float* left, float* right, int n, const float* snapshot) override
    {
        if constexpr (requires { engine.processBlock (left, right, n, snapshot); })
            engine.processBlock (left, right, n, snapshot);
        else
            for (int i = 0; i < n; ++i)
                engine.process (left + i, right + i, snapshot);
    }

    E engine;
};

// The Model of the family the catalog names for the ID.
std::unique_ptr<Engine> createEngine (int catalogId);

} // namespace vendrel
