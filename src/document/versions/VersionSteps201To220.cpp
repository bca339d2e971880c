/*
 * Converts or clamps the parameters of one node per step from a table of rows, each giving an
 * operation, a member path below the node and a converter with its range. A table is a static
 * inside its own step, built on the first call and then only read, and SApplyRangeRows walks it.
 * Two steps go beyond that pattern: step 215 also treats the elements of a list, and step 220 has
 * no table and derives a flag from stored bytes.
 */
#include "document/versions/VersionSteps.h"

#include "document/LAbstractBaseType.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TRangeRow.h"
#include "shared/base/TArray.h"

#include <vector>

// Parameter ranges of one device or document class each, every step applying its rows in order with a
// converter of its own per row (see TRangeRow.h), and the data flag of the patching devices' blobs.
// None reads the root.

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
// The operation is chosen row by row. The tables of steps 207, 208, 211 and 213 use kClamp
// throughout, and the other tables here use kConvert.
constexpr ERangeOperation kConvert = ERangeOperation::kConvert;
constexpr ERangeOperation kClamp = ERangeOperation::kClamp;

} // namespace

void TranslateV201(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "MidFreq", R::Log10(50, 20000)}};
    SApplyRangeRows(node, rows);
}

void TranslateV202(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "CenterFrequency", R::Log10(70, 18500)}, {kConvert, "Feedback", R::Exp(100)},
        {kConvert, "Lfo/BeatRate", R::Quanting(0, 21)},     {kConvert, "Lfo/Frequency", R::Log10(0.01f, 20)},
        {kConvert, "PoleCount", R::Quanting(1, 8)},
    };
    SApplyRangeRows(node, rows);
}

// Same member as step 201 but with an upper bound of 18000 instead of 20000, so the two tables
// can't be merged.
void TranslateV203(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "MidFreq", R::Log10(50, 18000)}};
    SApplyRangeRows(node, rows);
}

void TranslateV204(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "InputHelper/Volume", R::Level(3)},
        {kConvert, "OutputHelper/Volume", R::Level(3)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV205(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "InputHelper/Volume", R::Level(3)}};
    SApplyRangeRows(node, rows);
}

void TranslateV206(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "BitDepth", R::Quanting(1, 16)},
        {kConvert, "SampleResRough", R::Quanting(1, 200)},
    };
    SApplyRangeRows(node, rows);
}

// All seven rows pass 0 and 1 after the range, where the other Quanting rows leave those two
// arguments out. The upper bounds differ by member: 360 for "H", 100 for "S" and "V", and 255 for
// the remaining four.
void TranslateV207(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kClamp, "Alpha", R::Quanting(0, 255, 0, 1)}, {kClamp, "B", R::Quanting(0, 255, 0, 1)},
        {kClamp, "G", R::Quanting(0, 255, 0, 1)},     {kClamp, "H", R::Quanting(0, 360, 0, 1)},
        {kClamp, "R", R::Quanting(0, 255, 0, 1)},     {kClamp, "S", R::Quanting(0, 100, 0, 1)},
        {kClamp, "V", R::Quanting(0, 100, 0, 1)},
    };
    SApplyRangeRows(node, rows);
}

// ExpBase2 is called without bounds, so the limits for "Denominator" are those of the converter
// itself.
void TranslateV208(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kClamp, "Denominator", R::ExpBase2()}};
    SApplyRangeRows(node, rows);
}

void TranslateV209(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "InFilterFreq", R::Log10(50, 8000)},
        {kConvert, "ResGain1", R::Level(1)},
        {kConvert, "ResGain2", R::Level(1)},
        {kConvert, "ResGain3", R::Level(1)},
        {kConvert, "ResGain4", R::Level(1)},
        {kConvert, "ResGain5", R::Level(1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV210(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "BandFreq", R::Log10(50, 18000)},         {kConvert, "DecayTime", R::Log10(200, 60000)},
        {kConvert, "EarlyReflectModDepth", R::Log10(2, 55)}, {kConvert, "EarlyReflectModFreq", R::Log10(0.074f, 1.3f)},
        {kConvert, "PreDelay", R::Log10(0.5f, 250)},         {kConvert, "RoomSize", R::Log10(0.222f, 500)},
        {kConvert, "ShelfHiFreq", R::Log10(20, 16000)},      {kConvert, "ShelfLoFreq", R::Log10(20, 15000)},
        {kConvert, "SizeModDepth", R::Log10(0.01f, 4)},      {kConvert, "SizeModFreq", R::Log10(0.01f, 8)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV211(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kClamp, "ComplexProEnvelope", R::Quanting(8, 256)},
        {kClamp, "SampleVolume", R::Level(3)},
        {kClamp, "TransientEnvelope", R::Linear(0, 100, 0, 1)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV212(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "ColorFrequency", R::Log10(30, 18500)}};
    SApplyRangeRows(node, rows);
}

// The scale members do not share one range: "ScaleYBegin" and "ScaleYMin" both run from -200 to
// 40, while "ScaleYMax" reaches down to -380 and stops at 30.
void TranslateV213(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kClamp, "MinRefreshTime", R::Quanting(40, 200)}, {kClamp, "NumAverages", R::Quanting(1, 8)},
        {kClamp, "ScaleYBegin", R::Quanting(-200, 40)},   {kClamp, "ScaleYMax", R::Quanting(-380, 30)},
        {kClamp, "ScaleYMin", R::Quanting(-200, 40)},     {kClamp, "ScaleYRange", R::Quanting(10, 180)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV214(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "LFOSync", R::Quanting(0, 23)},
        {kConvert, "Octave", R::Quanting(-3, 3)},
        {kConvert, "PitchBendRange", R::Quanting(0, 12)},
        {kConvert, "Transpose", R::Quanting(-12, 12)},
    };
    SApplyRangeRows(node, rows);
}

// "Sends" is a list, so one row is applied to its elements by SApplyRangeRowToElements, while
// "Volume" sits on the node and goes through the usual table. The two also differ in the argument
// to Level, 0 for a send and 1 for the volume.
void TranslateV215(LAbstractNode *node, LAbstractNode *) {
    static const TRangeRow send{kConvert, "Send", R::Level(0)};
    static const std::vector<TRangeRow> rows = {{kConvert, "Volume", R::Level(1)}};
    SApplyRangeRowToElements(node, "Sends", send);
    SApplyRangeRows(node, rows);
}

void TranslateV216(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "AutoBiasAttack", R::Log10(1, 400)},
        {kConvert, "AutoBiasRelease", R::Log10(1, 1500)},
    };
    SApplyRangeRows(node, rows);
}

// The rows for "SignalChain1" and "SignalChain2" mirror each other with equal ranges, so a change
// to one has to be weighed for the other.
void TranslateV217(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Octave", R::Quanting(-3, 3)},
        {kConvert, "SignalChain1/LFOSync", R::Quanting(0, 23)},
        {kConvert, "SignalChain1/OscillatorOct", R::Quanting(-3, 3)},
        {kConvert, "SignalChain1/OscillatorSemi", R::Quanting(-12, 12)},
        {kConvert, "SignalChain2/LFOSync", R::Quanting(0, 23)},
        {kConvert, "SignalChain2/OscillatorOct", R::Quanting(-3, 3)},
        {kConvert, "SignalChain2/OscillatorSemi", R::Quanting(-12, 12)},
        {kConvert, "Transpose", R::Quanting(-12, 12)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV218(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "BandFreq1", R::Log10(50, 18000)},
        {kConvert, "BandFreq2", R::Log10(50, 18000)},
        {kConvert, "BandQ1", R::Log10(0.1f, 3)},
        {kConvert, "BandQ2", R::Log10(0.1f, 3)},
    };
    SApplyRangeRows(node, rows);
}

// In the Log rows the last two arguments are the base-10 exponents of the first two, to the digits
// given: 30 goes with 1.477121 and 300 with 2.477121, 1 with 0 and 1000 with 3. Changing a bound
// means changing its exponent as well. The lower detection range ends at 300, where the upper one
// starts.
void TranslateV219(LAbstractNode *node, LAbstractNode *) {
    // The exponent bounds are the decimals as written, not logarithms computed here.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "CarrierSource/DetectionLowerBound", R::Log(30, 300, 1.477121f, 2.477121f)},
        {kConvert, "CarrierSource/DetectionUpperBound", R::Log(300, 3000, 2.477121f, 3.477121f)},
        {kConvert, "CarrierSource/NoiseRate", R::Log(100, 20000, 2, 4.30103f)},
        {kConvert, "CarrierSource/RoutedInput/Volume", R::Level(3)},
        {kConvert, "EnvelopeRate", R::Log(1, 1000, 0, 3)},
        {kConvert, "EnvelopeRelease", R::Log(10, 30000, 1, 4.477121f)},
        {kConvert, "HighFrequency", R::Log(200, 18000, 2.30103f, 4.255272f)},
        {kConvert, "LowFrequency", R::Log(20, 2000, 1.30103f, 3.30103f)},
        {kConvert, "UvdLevel", R::Level(0)},
    };
    SApplyRangeRows(node, rows);
}

// An existing "HasData" is kept as it is, even if it disagrees with the blob, so running the step
// again changes nothing. Otherwise the flag is true for a blob of one byte or more and false for
// an empty one.
void TranslateV220(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("HasData"))
        return;
    // The blob is read before the flag is added, so a node without one is left as it was.
    const bool hasData = !SBaseValue(*node->Member("Blob")).GetValue<TArray<signed char>>().IsEmpty();
    node->AddBool("HasData", hasData);
}

} // namespace NDocumentVersions
