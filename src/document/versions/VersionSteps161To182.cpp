/*
 * Brings the parameters of devices and document objects to fixed ranges, with one table of rows
 * per step. A row joins an operation, convert or clamp, with a member path and a converter that
 * holds the bounds. Each step builds its table on its first call, keeps it unchanged in a static
 * and passes it to SApplyRangeRows with the node. The step for version 161 also applies a single
 * row to the elements of a list. No step reads another's table, so bounds can be changed for one
 * class without touching the rest.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/TRangeRow.h"

#include <string>
#include <vector>

// Parameter ranges of one device or document class each: every step applies its rows in order, each
// row with a converter of its own (see TRangeRow.h).

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
constexpr ERangeOperation kConvert = ERangeOperation::kConvert;
constexpr ERangeOperation kClamp = ERangeOperation::kClamp;

// Frequency and Q of both parameter sets of the eight bands, band by band.
std::vector<TRangeRow> Eq8Rows() {
    // Yields 32 rows: eight bands, two parameter sets and two members each. The order runs from
    // "Bands[0]/ParameterA/Freq" to "Bands[7]/ParameterB/Q".
    std::vector<TRangeRow> rows;
    for (int band = 0; band < 8; ++band) {
        // The index in brackets is part of the member's name, while a slash leads one level down.
        const std::string b = "Bands[" + std::to_string(band) + "]";
        for (const char *set : {"ParameterA", "ParameterB"}) {
            rows.push_back({kConvert, b + "/" + set + "/Freq", R::Log10(30, 22000)});
            rows.push_back({kConvert, b + "/" + set + "/Q", R::Log10(0.1f, 18)});
        }
    }
    return rows;
}

} // namespace

void TranslateV161(LAbstractNode *node, LAbstractNode *) {
    // Kept apart from the table because its path starts at an element of "SendInfos", whereas
    // "Volume" is looked up on the node itself.
    static const TRangeRow send{kConvert, "Send", R::Level(0)};
    static const std::vector<TRangeRow> rows = {{kConvert, "Volume", R::Level(1)}};
    SApplyRangeRowToElements(node, "SendInfos", send);
    SApplyRangeRows(node, rows);
}

void TranslateV162(LAbstractNode *node, LAbstractNode *) {
    // All five rows clamp. A coarse pitch of 60, for instance, is brought back to 48.
    static const std::vector<TRangeRow> rows = {
        {kClamp, "ComplexProEnvelope", R::Quanting(8, 256)},
        {kClamp, "PitchCoarse", R::Quanting(-48, 48)},
        {kClamp, "SampleVolume", R::Level(3)},
        {kClamp, "Straightening", R::Quanting(0, 50)},
        {kClamp, "TransientEnvelope", R::Linear(0, 100, 0, 1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV163(LAbstractNode *node, LAbstractNode *) {
    // The range holds 128 whole values, 0 to 127. The steps for versions 172 and 182 have the same
    // row for other classes, so a change here does not reach them.
    static const std::vector<TRangeRow> rows = {{kConvert, "ChainSelector", R::Quanting(0, 127)}};
    SApplyRangeRows(node, rows);
}

void TranslateV164(LAbstractNode *node, LAbstractNode *) {
    // The paths lead into nested members, the last one two levels down. The frequency covers three
    // decades, from an exponent of -2 at 0.01 to 1 at 10.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Lfo/BeatRate", R::Quanting(0, 21)},
        {kConvert, "Lfo/Frequency", R::Log10(0.01f, 10)},
        {kConvert, "SideChain/RoutedInput/Volume", R::Level(3)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV165(LAbstractNode *node, LAbstractNode *) {
    // The member names match those of the step for version 164, but the frequency range is 0.05 to
    // 90, so the two tables cannot be shared.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Lfo/BeatRate", R::Quanting(0, 21)},
        {kConvert, "Lfo/Frequency", R::Log10(0.05f, 90)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV166(LAbstractNode *node, LAbstractNode *) {
    // Only "MidFreq" and "WetLevel" are continuous here. The other rows count whole steps, such as
    // the 16 values 0 to 15 of "Grid" and "Offset".
    static const std::vector<TRangeRow> rows = {
        {kConvert, "BasePitch", R::Quanting(0, 12)}, {kConvert, "Gate", R::Quanting(0, 18)},
        {kConvert, "Grid", R::Quanting(0, 15)},      {kConvert, "GridChance", R::Quanting(0, 10)},
        {kConvert, "Interval", R::Quanting(0, 7)},   {kConvert, "MidFreq", R::Log10(50, 18000)},
        {kConvert, "Offset", R::Quanting(0, 15)},    {kConvert, "WetLevel", R::Level(1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV167(LAbstractNode *node, LAbstractNode *) {
    // "ModAmount" starts at 0, where a logarithm has no value, so its range needs the root form.
    // "HighPassFreq" starts at 20 and can be logarithmic.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "DelayTime1", R::Root(0.01f, 20)},    {kConvert, "DelayTime2", R::Root(0.01f, 20)},
        {kConvert, "HighPassFreq", R::Log10(20, 15000)}, {kConvert, "ModAmount", R::Root(0, 6.5f)},
        {kConvert, "ModFreq", R::Root(0.03f, 10)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV168(LAbstractNode *node, LAbstractNode *) {
    // Both resonators need the same bounds: whole steps from -48 to 48 for the transposition and
    // from -50 to 50 for the fine part. A change to one belongs in the other too.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Lfo1/SyncRate", R::Quanting(0, 21)},
        {kConvert, "Lfo2/SyncRate", R::Quanting(0, 21)},
        {kConvert, "PitchBendRange", R::Quanting(0, 24)},
        {kConvert, "Resonator1/FineTranspose", R::Quanting(-50, 50)},
        {kConvert, "Resonator1/Transpose", R::Quanting(-48, 48)},
        {kConvert, "Resonator2/FineTranspose", R::Quanting(-50, 50)},
        {kConvert, "Resonator2/Transpose", R::Quanting(-48, 48)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV169(LAbstractNode *node, LAbstractNode *) {
    // The ratio is paired with its reciprocal, so 0.25 and 4 belong together. The upper bound lies
    // just below the largest float, which keeps that end of the range finite where the reciprocal
    // nears zero.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Attack", R::Log10(0.01f, 1000)},   {kConvert, "Ratio", R::Reciprocal()}, // 1 .. 3.4028233e38
        {kConvert, "Release", R::Log10(1, 3000)},      {kConvert, "SideChain/RoutedInput/Volume", R::Level(3)},
        {kConvert, "SideEqFreq", R::Log10(30, 15000)}, {kConvert, "SideEqQ", R::Log10(0.1f, 12)},
        {kConvert, "Threshold", R::Level(4)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV170(LAbstractNode *node, LAbstractNode *) {
    // The transposition and pitch bend bounds equal those of the step for version 168, but the
    // members sit directly on the node here.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "FilterMidFreq", R::Log10(50, 18000)}, {kConvert, "FineTranspose", R::Quanting(-50, 50)},
        {kConvert, "LfoSyncRate", R::Quanting(0, 21)},    {kConvert, "PitchBendRange", R::Quanting(0, 24)},
        {kConvert, "Transpose", R::Quanting(-48, 48)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV171(LAbstractNode *node, LAbstractNode *) {
    // The value is only limited to the 128 note numbers 0 to 127, not converted.
    static const std::vector<TRangeRow> rows = {{kClamp, "BranchInfo/SendingNote", R::Quanting(0, 127)}};
    SApplyRangeRows(node, rows);
}

void TranslateV172(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "ChainSelector", R::Quanting(0, 127)}};
    SApplyRangeRows(node, rows);
}

void TranslateV173(LAbstractNode *node, LAbstractNode *) {
    // The table is built on the first call, so its 32 path strings are not put together again for
    // each node.
    static const std::vector<TRangeRow> rows = Eq8Rows();
    SApplyRangeRows(node, rows);
}

void TranslateV174(LAbstractNode *node, LAbstractNode *) {
    // "Amplitude" begins at 0 and so takes the root form. The other two have lower bounds above
    // zero, as a logarithm requires.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Amplitude", R::Root(0, 200)},
        {kConvert, "BandQ", R::Log10(0.1f, 2.5f)},
        {kConvert, "Freq", R::Log10(300, 18000)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV175(LAbstractNode *node, LAbstractNode *) {
    // The three bands share their bounds, but "DryVolume" uses another level kind than the band
    // volumes, so the four volumes must not be merged into one converter.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "DryVolume", R::Level(0)},        {kConvert, "MidFreq1", R::Log10(50, 18000)},
        {kConvert, "MidFreq2", R::Log10(50, 18000)}, {kConvert, "MidFreq3", R::Log10(50, 18000)},
        {kConvert, "Volume1", R::Level(1)},          {kConvert, "Volume2", R::Level(1)},
        {kConvert, "Volume3", R::Level(1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV176(LAbstractNode *node, LAbstractNode *) {
    // The two frequency ranges overlap from 200 to 5000. Each row looks at its own member, so a
    // "FreqLo" of 4000 beside a "FreqHi" of 300 passes unchanged in order.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "FreqHi", R::Log10(200, 18000)}, {kConvert, "FreqLo", R::Log10(50, 5000)},
        {kConvert, "GainHi", R::Level(1)},          {kConvert, "GainLo", R::Level(1)},
        {kConvert, "GainMid", R::Level(1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV177(LAbstractNode *node, LAbstractNode *) {
    // The feedback range ends at 0.99: at a factor of 1 an echo would no longer die away.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "DelayTime", R::Log10(0.1f, 7)},       {kConvert, "Feedback", R::Exp(2)}, // 0 .. 0.99
        {kConvert, "Hipass", R::Log10(20, 5000)},         {kConvert, "Lfo/BeatRate", R::Quanting(0, 21)},
        {kConvert, "Lfo/Frequency", R::Log10(0.01f, 10)},
    };
    SApplyRangeRows(node, rows);
}

// For the power rows the output is the input raised to the last argument: 2 becomes 16 for
// "LfoAmount", and -3 becomes -27 for "Fine", where the odd power keeps the sign. In the
// logarithmic rows the input is the exponent, so 2 gives 100 for "RingModCoarse".
void TranslateV178(LAbstractNode *node, LAbstractNode *) {
    // The input bounds are the cube root of 500, the base-10 logarithm of 50 and the fourth root of 5000.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Fine", R::ToPower(-500, 500, -7.937005f, 7.937005f, 3)},
        {kConvert, "Lfo/BeatRate", R::Quanting(0, 21)},
        {kConvert, "Lfo/Frequency", R::Log(0.01f, 50, -2, 1.69897f)},
        {kConvert, "LfoAmount", R::ToPower(0, 5000, 0, 8.408964f, 4)},
        {kConvert, "RingModCoarse", R::Log(1, 10000, 0, 4)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV179(LAbstractNode *node, LAbstractNode *) {
    // The three times are logarithmic and so need lower bounds above zero, even for the shortest
    // attack of 0.02.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Attack", R::Log10(0.02f, 150)}, {kConvert, "Hold", R::Log10(1, 1500)},
        {kConvert, "Release", R::Log10(0.1f, 750)}, {kConvert, "SideChain/RoutedInput/Volume", R::Level(3)},
        {kConvert, "Threshold", R::Level(2)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV180(LAbstractNode *node, LAbstractNode *) {
    // "RandomPitch" and "Spray" may be 0 and take the root form, while "Freq" starts at 1, whose
    // logarithm is 0.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Freq", R::Log10(1, 150)},
        {kConvert, "RandomPitch", R::Root(0, 161.2f)},
        {kConvert, "Spray", R::Root(0, 500)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV181(LAbstractNode *node, LAbstractNode *) {
    // Only the velocity amount may be negative. The values 0 and 100 that the step for version 142
    // writes into its swing grooves are within these bounds.
    static const std::vector<TRangeRow> rows = {
        {kClamp, "QuantizationAmount", R::Quanting(0, 100)},
        {kClamp, "RandomAmount", R::Quanting(0, 100)},
        {kClamp, "TimingAmount", R::Quanting(0, 100)},
        {kClamp, "VelocityAmount", R::Quanting(-100, 100)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV182(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "ChainSelector", R::Quanting(0, 127)}};
    SApplyRangeRows(node, rows);
}

} // namespace NDocumentVersions
