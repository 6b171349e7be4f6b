// A measurement, not a check (run with --gtest_also_run_disabled_tests): a full-scale 15 kHz
// sine at 48 kHz through every product with the oversampled shaper, at its defaults (the tape
// machines without wow, flutter and hiss, so the spectrum stays on its lines). 15 kHz and 48 kHz
// share 3 kHz, so every harmonic's alias lands on a multiple of 3 kHz and a 4800-sample window
// (10 Hz bins) holds them all exactly: the strongest bin below 20 kHz other than DC and 15 kHz
// is the strongest alias.

#include "engines/colour/ColourEngine.h"
#include "catalog/ColourParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

using vendrelsuite::ColourEngine;

TEST (ColourAliasing, DISABLED_FullScale15kHzSineAt48kHz)
{
    const int shaped[] = { 21, 22, 23, 24, 25, 26, 27, 28, 29, 52, 54 };
    const double rate = 48000.0;
    const int frames = 4800;
    for (int id : shaped)
    {
        if (! vendrelsuite::colourHasRow (id))
            continue;
        const auto d = vendrelsuite::describeColour (id);
        std::vector<float> p (32, 0.0f);
        for (int j = 0; j < d.parameterCount; ++j)
            p[(size_t) j] = d.parameters[j].defaultValue;
        if (id == 21)
            p[vendrelsuite::colourparams::zephyne::wow] = 0.0f;
        if (id == 23)
            p[vendrelsuite::colourparams::bellwyn::flutter] = p[vendrelsuite::colourparams::bellwyn::noise] = 0.0f;

        ColourEngine e (id);
        e.prepare (rate);
        std::vector<double> out;
        for (int i = 0; i < 48000 + frames; ++i)
        {
            float l = (float) std::sin (6.283185307179586 * 15000.0 * i / rate), r = l;
            e.process (&l, &r, p.data());
            if (i >= 48000)
                out.push_back (l);
        }
        double fundamental = 0.0, strongest = 0.0, where = 0.0;
        for (int k = 1; k * 10 < 20000; ++k)
        {
            double re = 0.0, im = 0.0;
            for (int n = 0; n < frames; ++n)
            {
                const double w = 6.283185307179586 * k * n / frames;
                re += out[(size_t) n] * std::cos (w);
                im -= out[(size_t) n] * std::sin (w);
            }
            const double amplitude = 2.0 * std::sqrt (re * re + im * im) / frames;
            if (k == 1500)
                fundamental = amplitude;
            else if (amplitude > strongest)
            {
                strongest = amplitude;
                where = k * 10.0;
            }
        }
        std::printf ("%2d %-9s fundamental %6.1f dBFS, strongest alias %6.1f dBFS at %5.0f Hz (%6.1f dB below the fundamental)\n",
                     id, d.name, 20.0 * std::log10 (fundamental), 20.0 * std::log10 (std::max (strongest, 1e-15)), where,
                     20.0 * std::log10 (fundamental / std::max (strongest, 1e-15)));
    }
}
