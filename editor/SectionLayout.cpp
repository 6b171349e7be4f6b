/*
 * Turns a fixed per-product table of titled section boxes into design-unit rectangles for each
 * control's label and slider. buildSectionLayout walks the table rows for one catalog id in table
 * order and calls addSection for each. addSection records the box and lays its parameters out on a
 * grid whose rows are 148 units apart. Parameters that no row reaches then get full-width boxes
 * stacked underneath. The returned SectionLayout carries the boxes, the per-parameter bounds and
 * the lowest content edge, which designHeightFor turns into the editor's height.
 */
#include "SectionLayout.h"

#include <algorithm>

namespace vendrel
{
namespace
{

// Every product's sections, in the order they are added. x and y are offsets from the content
// origin (50, sectionTop); the positions are descriptor positions in reading order.
constexpr SectionRow sectionTable[] = {
    // 2 Kelmar
    { 2, "INPUT / IRON", 0, 0, 250, 2, { 0, 5 } },
    { 2, "FEEDBACK TIMING", 265, 0, 420, 3, { 1, 2, 3 } },
    { 2, "OUTPUT / PARALLEL", 700, 0, 300, 2, { 4, 6 } },
    // 3 Drossin
    { 3, "DETECTOR", 0, 0, 320, 2, { 0, 4, 1, 5 } },
    { 3, "BUS TIMING", 335, 0, 320, 2, { 2, 3 } },
    { 3, "MAKEUP / BLEND", 670, 0, 330, 2, { 6, 7 } },
    // 4 Vannet
    { 4, "VALVE INPUT", 0, 0, 300, 2, { 0, 3, 1, 5 } },
    { 4, "PROGRAM TIMING", 315, 80, 360, 2, { 4, 2 } },
    { 4, "RETURN", 690, 0, 310, 2, { 6, 7 } },
    // 5 Brakka
    { 5, "CRUSH ENGINE", 0, 0, 540, 3, { 0, 1, 2 } },
    { 5, "PARALLEL RETURN", 555, 80, 445, 3, { 4, 3, 5 } },
    // 6 Tessoly
    { 6, "ATTACK / SUSTAIN", 0, 0, 370, 2, { 0, 1 } },
    { 6, "ENVELOPE DETECTION", 385, 50, 330, 2, { 2, 3 } },
    { 6, "RETURN", 730, 100, 270, 2, { 4, 5 } },
    // 7 Orlune
    { 7, "OPEN / CLOSE", 0, 0, 350, 2, { 0, 5, 1, 6 } },
    { 7, "GATE TIMING", 365, 0, 450, 3, { 4, 2, 3 } },
    { 7, "BLEND", 830, 0, 170, 1, { 7 } },
    // 8 Ferrow
    { 8, "SIBILANCE BAND", 0, 0, 420, 3, { 0, 4, 3 } },
    { 8, "ATTENUATION", 435, 0, 365, 2, { 1, 2, 5, 6 } },
    // 9 Haskeld
    { 9, "INPUT / CEILING", 0, 0, 340, 2, { 3, 0 } },
    { 9, "LOOKAHEAD", 355, 0, 200, 1, { 1 } },
    { 9, "RECOVERY / MIX", 570, 70, 430, 2, { 2, 4 } },
    // 10 Murrent
    { 10, "CROSSOVERS", 0, 0, 280, 2, { 0, 1 } },
    { 10, "LOW / MID / HIGH THRESHOLDS", 295, 0, 420, 3, { 2, 3, 4 } },
    { 10, "LINKED RESPONSE", 730, 0, 270, 2, { 5, 6, 7 } },
    // 11 Lintara
    { 11, "LOW BOOST / CUT", 0, 0, 360, 3, { 0, 1, 2 } },
    { 11, "HIGH BOOST / CUT", 375, 0, 450, 3, { 3, 4, 5, 6 } },
    { 11, "TRIM", 840, 0, 160, 1, { 7 } },
    // 12 Quoben
    { 12, "LOW END", 0, 0, 260, 2, { 0, 1 } },
    { 12, "MID BELL", 275, 0, 420, 3, { 2, 3, 4 } },
    { 12, "HIGH / RETURN", 710, 0, 290, 2, { 5, 6, 7 } },
    // 13 Sayle
    { 13, "SHELF TURNOVER", 0, 0, 420, 2, { 0, 2 } },
    { 13, "AIR GAIN", 435, 0, 220, 1, { 1 } },
    { 13, "OUTPUT / MIX", 670, 0, 330, 2, { 3, 4 } },
    // 14 Gorrim
    { 14, "SUBSONIC / RESONANCE", 0, 0, 330, 2, { 0, 3 } },
    { 14, "FOUNDATION", 345, 40, 330, 2, { 1, 2 } },
    { 14, "RETURN", 690, 0, 310, 2, { 4, 5 } },
    // 15 Pelloc
    { 15, "SIX GAIN BANDS", 0, 0, 760, 6, { 0, 1, 2, 3, 4, 5 } },
    { 15, "BAND GEOMETRY", 775, 0, 225, 1, { 6, 7 } },
    // 16 Zantry
    { 16, "LOW OCTAVES", 0, 0, 490, 6, { 0, 1, 2, 3, 4, 5 } },
    { 16, "HIGH OCTAVES", 505, 0, 495, 6, { 6, 7, 8, 9, 10, 11 } },
    { 16, "MASTER GAIN", 380, 200, 240, 1, { 12 } },
    // 17 Wessik
    { 17, "FOUR DYNAMIC RANGES", 0, 0, 560, 4, { 0, 1, 2, 3 } },
    { 17, "BELL DETECTION", 575, 0, 425, 2, { 4, 5, 6, 7 } },
    // 18 Ombrel
    { 18, "MID SHELVES", 0, 0, 240, 2, { 0, 1 } },
    { 18, "SIDE SHELVES", 255, 0, 240, 2, { 2, 3 } },
    { 18, "TURNOVERS", 510, 0, 240, 2, { 4, 5 } },
    { 18, "RETURN", 765, 0, 235, 2, { 6, 7 } },
    // 19 Fenvari
    { 19, "LADDER CORE", 0, 0, 470, 3, { 2, 0, 1 } },
    { 19, "ENVELOPE FOLLOWER", 485, 70, 270, 2, { 3, 4 } },
    { 19, "RETURN", 770, 0, 230, 2, { 5, 6 } },
    // 20 Jostra
    { 20, "VOWEL / MORPH", 0, 0, 280, 2, { 0, 1 } },
    { 20, "MOTION", 295, 75, 280, 2, { 2, 3 } },
    { 20, "RESONATORS / RETURN", 590, 0, 410, 2, { 4, 5, 6, 7 } },
    // 21 Zephyne
    { 21, "RECORD / TRANSPORT", 0, 0, 420, 3, { 0, 1, 2 } },
    { 21, "TAPE CHARACTER", 435, 65, 280, 2, { 3, 4 } },
    { 21, "REPRO RETURN", 730, 0, 270, 2, { 5, 6 } },
    // 22 Abernel
    { 22, "MASTER RECORD", 0, 0, 290, 2, { 0, 3 } },
    { 22, "HEAD / HIGH TRIM", 305, 0, 380, 2, { 1, 2 } },
    { 22, "MASTER RETURN", 700, 80, 300, 2, { 4, 5 } },
    // 23 Bellwyn
    { 23, "CASSETTE CONDITION", 0, 0, 440, 3, { 1, 2, 3 } },
    { 23, "RECORD / BANDWIDTH", 455, 60, 300, 2, { 0, 4 } },
    { 23, "PLAYBACK", 770, 0, 230, 2, { 5, 6 } },
    // 24 Corrovan
    { 24, "VALVE DRIVE", 0, 0, 250, 1, { 0 } },
    { 24, "BIAS / TONE", 265, 85, 400, 2, { 1, 2 } },
    { 24, "RETURN", 680, 0, 320, 2, { 3, 4 } },
    // 25 Delvish
    { 25, "CORE EXCITATION", 0, 70, 330, 2, { 0, 1 } },
    { 25, "HF DAMPING", 345, 0, 260, 1, { 2 } },
    { 25, "OUTPUT / MIX", 620, 70, 380, 2, { 3, 4 } },
    // 26 Ellamor
    { 26, "INPUT / EMPHASIS", 0, 0, 400, 2, { 0, 1 } },
    { 26, "ELLAMOR", 415, 0, 180, 1, { 2 } },
    { 26, "BUS RETURN", 610, 0, 390, 2, { 3, 4 } },
    // 27 Fressel
    { 27, "DIODE PAIR", 0, 0, 480, 2, { 0, 1 } },
    { 27, "TONE", 495, 65, 200, 1, { 2 } },
    { 27, "CLIPPER RETURN", 710, 0, 290, 2, { 3, 4 } },
    // 28 Gantrel
    { 28, "FUZZ / BIAS", 0, 0, 360, 1, { 0, 1 } },
    { 28, "TONE SHAPING", 375, 80, 260, 1, { 2 } },
    { 28, "RETURN", 650, 0, 350, 2, { 3, 4 } },
    // 29 Harnow
    { 29, "FOLD DEPTH", 0, 0, 300, 1, { 0 } },
    { 29, "SYMMETRY / OFFSET", 315, 0, 420, 2, { 1, 2 } },
    { 29, "RETURN", 750, 100, 250, 2, { 3, 4 } },
    // 30 Illoway
    { 30, "QUANTIZATION", 0, 0, 250, 1, { 0 } },
    { 30, "SAMPLE CLOCK", 265, 0, 400, 2, { 1, 2 } },
    { 30, "FILTER / RETURN", 680, 0, 320, 2, { 3, 4, 5 } },
    // 31 Aurnel
    { 31, "CHAMBER GEOMETRY", 0, 0, 320, 2, { 0, 4 } },
    { 31, "ARRIVAL / TAIL", 335, 0, 400, 3, { 2, 1, 3 } },
    { 31, "STEREO RETURN", 750, 60, 250, 2, { 5, 6 } },
    // 32 Bristane
    { 32, "PLATE EXCITATION", 0, 0, 300, 2, { 2, 1 } },
    { 32, "PLATE TAIL", 315, 80, 420, 3, { 0, 3, 4 } },
    { 32, "RETURN", 750, 0, 250, 2, { 5, 6 } },
    // 33 Colwyth
    { 33, "SPRING ASSEMBLY", 0, 0, 490, 3, { 0, 3, 4 } },
    { 33, "DECAY / TONE", 505, 0, 250, 2, { 1, 2 } },
    { 33, "RETURN", 770, 80, 230, 2, { 5, 6 } },
    // 34 Darnoch
    { 34, "ROOM ARRIVAL", 0, 0, 320, 2, { 0, 4 } },
    { 34, "EARLY / LATE FIELD", 335, 0, 420, 3, { 1, 3, 2 } },
    { 34, "RETURN", 770, 0, 230, 2, { 5, 6 } },
    // 35 Elvestra
    { 35, "HALL SCALE", 0, 0, 250, 1, { 0 } },
    { 35, "DIFFUSE TAIL", 265, 0, 470, 3, { 1, 2, 4, 5 } },
    { 35, "STEREO RETURN", 750, 0, 250, 2, { 3, 6 } },
    // 36 Gallomy
    { 36, "ECHO LOOP", 0, 0, 300, 2, { 0, 1 } },
    { 36, "TAPE PATH", 315, 0, 430, 3, { 2, 4, 3 } },
    { 36, "RETURN", 760, 100, 240, 2, { 5, 6 } },
    // 37 Hollen
    { 37, "BUCKET CLOCK", 0, 0, 450, 3, { 0, 2, 4 } },
    { 37, "REGENERATION", 465, 80, 290, 2, { 1, 3 } },
    { 37, "RETURN", 770, 0, 230, 2, { 5, 6 } },
    // 38 Istrel
    { 38, "LEFT DELAY", 0, 0, 220, 1, { 0 } },
    { 38, "CROSSED FEEDBACK", 235, 60, 310, 2, { 2, 3 } },
    { 38, "RIGHT DELAY", 560, 0, 220, 1, { 1 } },
    { 38, "TONE / RETURN", 795, 0, 205, 1, { 4, 5, 6 } },
    // 39 Jarrowe
    { 39, "TAP 1", 0, 0, 190, 1, { 0, 1, 2 } },
    { 39, "TAP 2", 202, 0, 190, 1, { 3, 4, 5 } },
    { 39, "TAP 3", 404, 0, 190, 1, { 6, 7, 8 } },
    { 39, "TAP 4", 606, 0, 190, 1, { 9, 10, 11 } },
    { 39, "LOOP / RETURN", 808, 0, 192, 1, { 12, 13, 14 } },
    // 40 Kellish
    { 40, "PITCH FEEDBACK", 0, 0, 360, 2, { 0, 2 } },
    { 40, "SCATTERING SPACE", 375, 0, 380, 3, { 4, 1, 3 } },
    { 40, "RETURN", 770, 50, 230, 2, { 5, 6 } },
    // 41 Lorvane
    { 41, "VOICE BANK", 0, 0, 370, 2, { 2, 4 } },
    { 41, "MODULATION", 385, 60, 320, 2, { 0, 1 } },
    { 41, "ENSEMBLE RETURN", 720, 0, 280, 2, { 3, 5 } },
    // 42 Mistrel
    { 42, "ZERO CROSSING", 0, 0, 390, 3, { 0, 3, 5 } },
    { 42, "SWEEP / FEEDBACK", 405, 0, 400, 3, { 4, 1, 2 } },
    { 42, "MIX", 820, 90, 180, 1, { 6 } },
    // 43 Norrick
    { 43, "ALL-PASS BANK", 0, 0, 330, 2, { 0, 4 } },
    { 43, "SWEEP", 345, 0, 270, 2, { 1, 2 } },
    { 43, "REGEN / STEREO", 630, 60, 370, 3, { 3, 5, 6 } },
    // 44 Ostrevin
    { 44, "MOTOR", 0, 0, 280, 2, { 0, 1 } },
    { 44, "HORN / BASS ROTOR", 295, 70, 430, 3, { 2, 4, 3 } },
    { 44, "DRIVE / MIX", 740, 0, 260, 2, { 5, 6 } },
    // 45 Parlane
    { 45, "MOTION SHAPE", 0, 0, 450, 3, { 0, 1, 2 } },
    { 45, "STEREO MOTION", 465, 0, 300, 2, { 3, 4 } },
    { 45, "RETURN", 780, 50, 220, 1, { 5 } },
    // 46 Quellin
    { 46, "MID / SIDE", 0, 0, 340, 2, { 0, 3 } },
    { 46, "BASS FOLD", 355, 90, 300, 2, { 1, 2 } },
    { 46, "OUTPUT / MIX", 670, 0, 330, 2, { 4, 5 } },
    // 47 Restow
    { 47, "MICRO PITCH", 0, 0, 330, 2, { 0, 1 } },
    { 47, "GRAIN WINDOW", 345, 60, 230, 1, { 3 } },
    { 47, "VOICE IMAGE", 590, 0, 410, 3, { 2, 4, 5 } },
    // 48 Sallowen
    { 48, "SIDEBAND TUNING", 0, 0, 440, 3, { 0, 1, 3 } },
    { 48, "RING BLEND", 455, 90, 230, 1, { 2 } },
    { 48, "RETURN", 700, 0, 300, 2, { 4, 5 } },
    // 49 Taverly
    { 49, "FRONT", 0, 0, 210, 1, { 0 } },
    { 49, "CLARITY", 225, 45, 210, 1, { 1 } },
    { 49, "WEIGHT / BODY", 450, 90, 280, 2, { 2, 3 } },
    { 49, "RETURN", 745, 0, 255, 2, { 4, 5 } },
    // 50 Yarrel
    { 50, "TONAL TARGET", 0, 0, 460, 2, { 0, 1 } },
    { 50, "CORRECTION", 475, 75, 280, 2, { 2, 3 } },
    { 50, "RETURN", 770, 0, 230, 2, { 4, 5 } },
    // 51 Wyncote
    { 51, "TONAL TARGET", 0, 0, 340, 1, { 0, 1 } },
    { 51, "HARMONY VOICES", 355, 0, 400, 2, { 2, 3 } },
    { 51, "IMAGE / RETURN", 770, 0, 230, 1, { 4, 5, 6 } },
    // 52 Valdera
    { 52, "PREAMP GAIN", 0, 0, 180, 1, { 0 } },
    { 52, "TONE STACK", 195, 0, 420, 3, { 1, 2, 3 } },
    { 52, "POWER / RETURN", 630, 70, 370, 3, { 4, 5, 6 } },
    // 53 Umbrin
    { 53, "CABINET BAND LIMITS", 0, 0, 380, 2, { 0, 1 } },
    { 53, "ROOM REFLECTIONS", 395, 90, 260, 1, { 2 } },
    { 53, "RETURN", 670, 0, 330, 2, { 3, 4 } },
    // 54 Jessamor
    { 54, "BASS DRIVE", 0, 60, 260, 1, { 0 } },
    { 54, "THREE-BAND TONE", 275, 0, 440, 3, { 1, 2, 3 } },
    { 54, "RETURN", 730, 60, 270, 2, { 4, 5 } },
    // 55 Korvith
    { 55, "DUAL OSCILLATOR", 0, 0, 360, 3, { 5, 6, 7 } },
    { 55, "LADDER / KEY", 375, 0, 360, 2, { 8, 9, 10, 11 } },
    { 55, "VIBRATO / IMAGE", 750, 0, 250, 2, { 12, 13, 14, 0 } },
    { 55, "AMPLITUDE ENVELOPE", 0, 350, 735, 4, { 1, 2, 3, 4 } },
    // 56 Lanquist
    { 56, "OSCILLATOR / SUB", 0, 0, 400, 3, { 5, 6, 7 } },
    { 56, "FILTER", 415, 0, 400, 3, { 8, 9, 10 } },
    { 56, "LEGATO", 830, 0, 170, 1, { 11, 12 } },
    { 56, "AMPLITUDE / OUTPUT", 0, 350, 1000, 5, { 1, 2, 3, 4, 0 } },
    // 57 Marrowen
    { 57, "OPERATOR 1", 0, 0, 180, 1, { 5 } },
    { 57, "OPERATOR 2", 195, 0, 180, 1, { 6, 9 } },
    { 57, "OPERATOR 3", 390, 0, 180, 1, { 7, 10 } },
    { 57, "OPERATOR 4", 585, 0, 180, 1, { 8, 11, 12 } },
    { 57, "FM STRUCTURE", 780, 0, 220, 1, { 13, 14, 15 } },
    { 57, "AMPLITUDE / OUTPUT", 0, 500, 1000, 5, { 1, 2, 3, 4, 0 } },
    // 58 Nessary
    { 58, "SPECTRAL TABLE", 0, 0, 430, 3, { 5, 6, 7 } },
    { 58, "SCAN", 445, 0, 270, 2, { 10, 11 } },
    { 58, "FILTER", 730, 0, 270, 2, { 8, 9 } },
    { 58, "AMPLITUDE / OUTPUT", 160, 200, 840, 5, { 1, 2, 3, 4, 0 } },
    // 59 Orrindel
    { 59, "TINE MODES", 0, 0, 440, 3, { 5, 6, 7 } },
    { 59, "PICKUP", 455, 65, 200, 1, { 10 } },
    { 59, "TREMOLO", 670, 0, 330, 2, { 8, 9 } },
    { 59, "AMPLITUDE / OUTPUT", 0, 270, 1000, 5, { 1, 2, 3, 4, 0 } },
    // 60 Palowin
    { 60, "NINE HARMONIC DRAWBARS", 0, 0, 1000, 9, { 5, 6, 7, 8, 9, 10, 11, 12, 13 } },
    { 60, "PERCUSSION / LEAKAGE", 0, 200, 480, 2, { 14, 15, 16, 17 } },
    { 60, "ROTARY / OUTPUT", 495, 200, 505, 3, { 18, 19, 0 } },
    { 60, "AMPLITUDE ENVELOPE", 495, 400, 505, 4, { 1, 2, 3, 4 } },
    // 61 Quarrin
    { 61, "KICK / SNARE / CLAP", 0, 0, 490, 3, { 7, 8, 10 } },
    { 61, "HAT / TOM / METAL", 505, 0, 495, 3, { 9, 11, 12 } },
    { 61, "KIT / OUTPUT", 0, 200, 400, 3, { 5, 6, 0 } },
    { 61, "ATTACK / BODY / TAIL", 415, 200, 585, 4, { 1, 2, 3, 4 } },
    // 62 Rostelle
    { 62, "PITCH DROP", 0, 0, 430, 3, { 5, 6, 7 } },
    { 62, "GLIDE", 445, 70, 200, 1, { 8 } },
    { 62, "DRIVE / CLICK", 660, 0, 340, 2, { 9, 10 } },
    { 62, "AMPLITUDE / OUTPUT", 0, 270, 840, 5, { 1, 2, 3, 4, 0 } },
};

constexpr int gridPitch = 148;   // one grid row: a 34-unit label over a 108-unit control, 6 spare
// Every grid row, not only the first, starts its label 32 units below the row's top, so each row
// keeps a caption-sized band above its labels.
constexpr int captionHeight = 32;
constexpr int labelHeight = 34;
// The 68 sits 2 units below the label's bottom edge (32 + 34 = 66), so the slider starts just
// under its label rather than touching it.
constexpr int controlTop = 68;   // caption plus label
constexpr int controlHeight = 108;

} // namespace

// Places one section. Its box takes the next slot in sectionBoxes, and positions[j] for each j
// below count gets a label and slider in cell j of a grid filled left to right, then top to
// bottom. x and y are offsets from the content origin: 50 is added to x and sectionTop to y. A
// parameter listed twice keeps its last placement, because each assignment overwrites the one
// before.
void addSection (SectionLayout& layout, const char* title, int x, int y, int width, int columns,
                 const int* positions, int count, int sectionTop) noexcept
{
    // Rows round up: 4 positions in 2 columns give 2 rows, and 3 positions in 2 columns also give
    // 2, with the last row half filled.
    const int rows = (columns + count - 1) / columns;
    // One row gives 148 + 38 = 186 units and two rows give 334. A section placed at y 350 below a
    // two-row box therefore leaves a 16-unit gap, the same gap the fallback boxes use.
    const int height = rows * gridPitch + 38;
    const int top = y + sectionTop;

    // Past the sixteenth section the controls are still placed, only their box is not recorded;
    // no product comes near it, only a row-less descriptor with many parameters.
    if (layout.sectionCount < SectionLayout::maxSections)
        layout.sectionBoxes[(size_t) layout.sectionCount] = { { x + 50, top, width, height }, title };
    // The count rises even when the box is dropped, so it can pass maxSections here;
    // buildSectionLayout clamps it before returning.
    ++layout.sectionCount;

    // The grid spans the box less 8 units each side; integer division hands the remainder to the
    // later columns (540 wide in 3 columns gives 174, 175, 175).
    const int span = width - 16;
    // j, not p, picks the cell, so a skipped out-of-range position still leaves its cell empty and
    // the positions after it keep their places.
    for (int j = 0; j < count; ++j)
    {
        const int p = positions[j];
        if (p < 0 || p >= vendrelsuite::maxParameters)
            continue;

        // With 2 columns, j = 3 lands in column 1 of row 1.
        const int c = j % columns, r = j / columns;
        // Multiplying before dividing puts each column edge at floor(span * c / columns), so the
        // cell widths add up to exactly span and no unit is lost to rounding.
        const int m = span * c;
        // 58 is the 50-unit content origin plus the 8-unit margin. Each cell's width is the
        // difference between two consecutive column edges.
        const juce::Rectangle<int> label { x + 58 + m / columns,
                                           top + gridPitch * r + captionHeight,
                                           (span * (c + 1)) / columns - m / columns,
                                           labelHeight };
        // The bounds are indexed by parameter position rather than by j, so they follow the
        // descriptor's parameter order whatever order the row lists them in.
        layout.labelBounds[(size_t) p] = label;
        // The slider is inset 3 units from the label on each side and starts 68 below its row's
        // top. In a one-row box its bottom is at 176, 10 units above the box's 186-unit edge.
        layout.sliderBounds[(size_t) p] = { label.getX() + 3, top + gridPitch * r + controlTop,
                                            label.getWidth() - 6, controlHeight };
    }

    // contentBottom only grows, so after all rows it is the lowest box edge of any section,
    // whatever order the table lists them in.
    layout.contentBottom = std::max (layout.contentBottom, top + height);
}

// Table rows are placed without checking the descriptor's parameter count. The descriptor only
// decides which indices are checked for a fallback box.
SectionLayout buildSectionLayout (int catalogId, const vendrelsuite::ProductDescriptor& descriptor) noexcept
{
    SectionLayout layout;
    // Products with a spectrum view start their sections 130 units lower, at 400 instead of 270.
    const int sectionTop = hasSpectrumView (catalogId) ? 400 : 270;

    // Matching rows are added in table order, which fixes each box's slot in sectionBoxes.
    for (const auto& row : sectionTable)
        if (row.catalogId == catalogId)
            addSection (layout, row.title, row.x, row.y, row.width, row.columns, row.positions, row.count, sectionTop);

    // A parameter no row places (a descriptor without rows, or one the rows miss) gets a
    // full-width section of its own below everything else.
    int next = layout.contentBottom + 16;
    // A negative count yields no fallback boxes, and a count above maxParameters is held to it so
    // the index stays within the bounds arrays.
    const int count = std::min (std::max (descriptor.parameterCount, 0), vendrelsuite::maxParameters);
    for (int i = 0; i < count; ++i)
    {
        const auto placed = layout.sliderBounds[(size_t) i];
        // A slider rectangle with any area means some table row already placed this parameter.
        if (placed.getWidth() > 0 && placed.getHeight() > 0)
            continue;

        // Same guard as in addSection: once the slots are full the box is dropped, but its
        // controls are still placed.
        if (layout.sectionCount < SectionLayout::maxSections)
            layout.sectionBoxes[(size_t) layout.sectionCount] = { { 50, next, 1000, 186 }, "ADDITIONAL CONTROL" };
        ++layout.sectionCount;
        // These match what addSection would give a one-column, one-position section at x 0 that is
        // 1000 wide. The label sits at 50 + 8 and is 1000 - 16 wide, and the slider is inset 3
        // more on each side and is 108 tall.
        layout.labelBounds[(size_t) i] = { 58, next + 32, 984, 34 };
        layout.sliderBounds[(size_t) i] = { 61, next + 68, 978, 108 };
        layout.contentBottom = std::max (layout.contentBottom, next + 186);
        // Each fallback box is 186 tall and the next one starts 16 below it, so they stack 202
        // units apart.
        next = layout.contentBottom + 16;
    }

    // Clamped so callers can loop over sectionBoxes up to sectionCount without running past its
    // end.
    layout.sectionCount = std::min (layout.sectionCount, SectionLayout::maxSections);
    return layout;
}

// Each call rebuilds the whole layout and reads one entry from it. An index outside 0 to
// maxParameters - 1 returns an empty rectangle before anything is built.
juce::Rectangle<int> sliderBoundsFor (int catalogId, const vendrelsuite::ProductDescriptor& descriptor, int i) noexcept
{
    if (i < 0 || i >= vendrelsuite::maxParameters)
        return {};
    return buildSectionLayout (catalogId, descriptor).sliderBounds[(size_t) i];
}

// Same lookup as sliderBoundsFor, reading the label rectangle instead.
juce::Rectangle<int> labelBoundsFor (int catalogId, const vendrelsuite::ProductDescriptor& descriptor, int i) noexcept
{
    if (i < 0 || i >= vendrelsuite::maxParameters)
        return {};
    return buildSectionLayout (catalogId, descriptor).labelBounds[(size_t) i];
}

// The editor gets 125 units below the content with a keyboard strip and 45 without. For example, a
// single row of sections at y 0 under sectionTop 270 ends at 456, giving a height of 581 or 501.
int designHeightFor (int catalogId, const SectionLayout& layout) noexcept
{
    return layout.contentBottom + (hasKeyboardStrip (catalogId) ? 125 : 45);
}

} // namespace vendrel
