/*
 * Brings the parameters of further devices and document objects to fixed ranges through tables of
 * convert and clamp rows. Short tables are written out in the step, while long or regular ones
 * come from the builder functions, which append rows in the order in which they are to be applied.
 * Each step fills its table on its first call, keeps it in a static and then passes it to
 * SApplyRangeRows for the node at hand. The steps share no tables, so each can be changed alone.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/TRangeRow.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// Parameter ranges of one device or document class each: every step applies its rows in order, each
// row with a converter of its own (see TRangeRow.h). None reads the root.

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
constexpr ERangeOperation kConvert = ERangeOperation::kConvert;
constexpr ERangeOperation kClamp = ERangeOperation::kClamp;

// One convert row per member name, in the order given, all with the same converter state.
void AppendConverts(std::vector<TRangeRow> &rows, std::initializer_list<const char *> names,
                    const TRangeConverter &converter) {
    // Rows already in the table stay in front, which lets a builder mix groups of names with
    // single rows.
    for (const char *name : names)
        rows.push_back({kConvert, name, converter});
}

std::vector<TRangeRow> Converts(std::initializer_list<const char *> names, const TRangeConverter &converter) {
    std::vector<TRangeRow> rows;
    AppendConverts(rows, names, converter);
    return rows;
}

// The three sets of eight members "<name>[0]" .. "<name>[7]", each index ascending.
std::vector<TRangeRow> BrantokRows() {
    std::vector<TRangeRow> rows;
    // Gives 24 rows, one whole set after the other: "DecayDecay[7]" is followed by
    // "FilterFreq[0]". The pairs must all have the same type, or the list's type cannot be
    // deduced.
    for (const auto &[name, converter] :
         {std::pair{"DecayDecay", R::Log10(5, 10000)}, std::pair{"FilterFreq", R::Log10(30, 18500)},
          std::pair{"FilterQ", R::Log10(0.3f, 10)}})
        for (int i = 0; i < 8; ++i)
            rows.push_back({kConvert, std::string(name) + "[" + std::to_string(i) + "]", converter});
    return rows;
}

// The rows follow the text order of the names. "Mapping[10]" comes before "Mapping[1]" because the
// character 0 sorts before the closing bracket. The twelve mappings go down to -1, one below the
// lowest value of "Base".
std::vector<TRangeRow> MidiScaleRows() {
    std::vector<TRangeRow> rows = {
        {kConvert, "Base", R::Quanting(0, 11)},
        {kConvert, "Lowest", R::Quanting(0, 127)},
    };
    // The mappings in the order of their names as texts.
    AppendConverts(rows,
                   {"Mapping[0]", "Mapping[10]", "Mapping[11]", "Mapping[1]", "Mapping[2]", "Mapping[3]", "Mapping[4]",
                    "Mapping[5]", "Mapping[6]", "Mapping[7]", "Mapping[8]", "Mapping[9]"},
                   R::Quanting(-1, 12));
    // The upper bound is 128 here, whereas the steps for versions 192 and 195 end their "Range" at
    // 127.
    rows.push_back({kConvert, "Range", R::Quanting(0, 128)});
    rows.push_back({kConvert, "Transpose", R::Quanting(-36, 36)});
    return rows;
}

std::vector<TRangeRow> MultibandDynamicsRows() {
    // The exponent bounds are the decimals as written, not logarithms computed here.
    std::vector<TRangeRow> rows = Converts({"AttackHigh", "AttackLow", "AttackMid"}, R::Log(0.1f, 5000, -1, 3.69897f));
    // Sits between the attack and release groups to keep the rows in name order. An input of 0
    // stands for 1, the middle of the exponents -1 and 1.
    rows.push_back({kConvert, "GlobalTime", R::Log(0.1f, 10, -1, 1)});
    AppendConverts(rows, {"ReleaseHigh", "ReleaseLow", "ReleaseMid"}, R::Log(0.1f, 5000, -1, 3.69897f));
    // The exponents belong to the bounds before them: 10 to the power 1.477121 is about 30, and to
    // the power 3.477121 about 3000. If one bound changes, its exponent must change with it.
    rows.push_back({kConvert, "SplitLowMid", R::Log(30, 3000, 1.477121f, 3.477121f)});
    // This range overlaps the lower split from 300 to 3000, and neither row compares the two
    // splits.
    rows.push_back({kConvert, "SplitMidHigh", R::Log(300, 15000, 2.477121f, 4.176091f)});
    return rows;
}

} // namespace

void TranslateV183(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = BrantokRows();
    SApplyRangeRows(node, rows);
}

void TranslateV184(LAbstractNode *node, LAbstractNode *) {
    // The input is an exponent of ten: -2 gives 0.01 and 1 gives 10.
    static const std::vector<TRangeRow> rows = {{kConvert, "Release", R::Log(0.01f, 3000, -2, 3.477121f)}};
    SApplyRangeRows(node, rows);
}

void TranslateV185(LAbstractNode *node, LAbstractNode *) {
    // Both pairs of bounds differ by a factor of 100, so 0.5 corresponds to 50 and 2 to 200.
    static const std::vector<TRangeRow> rows = {{kClamp, "GuiScalingFactor", R::Quanting(50, 200, 0.5f, 2)}};
    SApplyRangeRows(node, rows);
}

void TranslateV186(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "KeyboardTranspose", R::Quanting(0, 24)}};
    SApplyRangeRows(node, rows);
}

void TranslateV187(LAbstractNode *node, LAbstractNode *) {
    // The factor is again 100, so the 1.0 that the step for version 142 can write corresponds to
    // 100, and the top of 1.3125 to 131.25.
    static const std::vector<TRangeRow> rows = {{kConvert, "GlobalGrooveAmount", R::Linear(0, 131.25f, 0, 1.3125f)}};
    SApplyRangeRows(node, rows);
}

void TranslateV188(LAbstractNode *node, LAbstractNode *) {
    // Two rows are logarithmic, with lower bounds of 10. The others are whole steps, and the
    // offset and the transpose distance reach equally far to both sides of 0.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "FreeRate", R::Log10(10, 1000)},      {kConvert, "PatternOffset", R::Quanting(-8, 8)},
        {kConvert, "RepeatCount", R::Quanting(0, 16)},   {kConvert, "RetriggerInterval", R::Quanting(0, 14)},
        {kConvert, "SyncedRate", R::Quanting(0, 13)},    {kConvert, "TransposeDistance", R::Quanting(-24, 24)},
        {kConvert, "TransposeSteps", R::Quanting(0, 8)}, {kConvert, "VelocityDecay", R::Log10(10, 60000)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV189(LAbstractNode *node, LAbstractNode *) {
    // One converter serves all six shifts, so their bounds cannot drift apart.
    static const std::vector<TRangeRow> rows =
        Converts({"Shift1", "Shift2", "Shift3", "Shift4", "Shift5", "Shift6"}, R::Quanting(-36, 36));
    SApplyRangeRows(node, rows);
}

void TranslateV190(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {{kConvert, "ChainSelector", R::Quanting(0, 127)}};
    SApplyRangeRows(node, rows);
}

void TranslateV191(LAbstractNode *node, LAbstractNode *) {
    // The two times run from 10 to 60000 on a logarithmic scale, while the synced length is one of
    // ten whole values, 0 to 9.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "DecayTime", R::Log10(10, 60000)},
        {kConvert, "SyncedLength", R::Quanting(0, 9)},
        {kConvert, "TimeLength", R::Log10(10, 60000)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV192(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Lowest", R::Quanting(0, 127)},
        {kConvert, "Pitch", R::Quanting(-128, 128)},
        {kConvert, "Range", R::Quanting(0, 127)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV193(LAbstractNode *node, LAbstractNode *) {
    // Both ranges start at 1, so a count of 0 is outside them.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Choices", R::Quanting(1, 24)},
        {kConvert, "Scale", R::Quanting(1, 24)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV194(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = MidiScaleRows();
    SApplyRangeRows(node, rows);
}

void TranslateV195(LAbstractNode *node, LAbstractNode *) {
    // "MinOut" and "MaxOut" have the same range and are handled one by one. A minimum above the
    // maximum is not reordered.
    static const std::vector<TRangeRow> rows = {
        {kConvert, "Lowest", R::Quanting(0, 127)}, {kConvert, "MaxOut", R::Quanting(0, 127)},
        {kConvert, "MinOut", R::Quanting(0, 127)}, {kConvert, "Random", R::Quanting(0, 64)},
        {kConvert, "Range", R::Quanting(0, 127)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV196(LAbstractNode *node, LAbstractNode *) {
    // "Detune" occurs at three paths with two ranges: 50 to either side on the node itself, but
    // 1200 in the two loops. The full path therefore matters when a bound is changed.
    static const std::vector<TRangeRow> rows = {
        {kClamp, "Detune", R::Quanting(-50, 50)},      {kClamp, "ReleaseLoop/Detune", R::Quanting(-1200, 1200)},
        {kClamp, "RootKey", R::Quanting(0, 127)},      {kClamp, "SustainLoop/Detune", R::Quanting(-1200, 1200)},
        {kClamp, "TuneScale", R::Quanting(-200, 200)}, {kClamp, "Volume", R::Level(3)},
    };
    SApplyRangeRows(node, rows);
}

void TranslateV198(LAbstractNode *node, LAbstractNode *) {
    // The builder runs once. Its eleven or fewer distinct names are listed by hand, so a new
    // member needs a row there.
    static const std::vector<TRangeRow> rows = MultibandDynamicsRows();
    SApplyRangeRows(node, rows);
}

} // namespace NDocumentVersions
