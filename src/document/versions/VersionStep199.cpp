/*
 * Converts the parameters of one node by a fixed list of rows, each joining a member path to a
 * converter. The rows are put together from small sets placed below a path, so that one set can
 * serve several places in the node. The list depends on nothing in the node, so it is built on the
 * first call and reused by later ones.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/EnvelopeRangeSets.h"
#include "document/versions/TRangeRow.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Parameter ranges of the FM synthesizer: its envelope scaling, filter, globals, LFO, its four units
// and the pitch envelope, all through the automation (see TRangeRow.h). It does not read the root.

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
constexpr ERangeOperation kConvert = ERangeOperation::kConvert;

// The envelope with levels, its four levels in semitones instead of gains.
std::vector<TRangeMember> PitchEnvelopeRanges() {
    // The shared set is copied because only the pitch envelope changes its levels; the LFO and the
    // four units still use the original.
    std::vector<TRangeMember> set(kEnvelopeLevelAndTimeRanges.begin(), kEnvelopeLevelAndTimeRanges.end());
    // A level is recognised by the ending of its name alone, so members with other endings keep
    // the converter they came with.
    for (TRangeMember &member : set)
        if (std::string_view(member.mName).ends_with("Level"))
            member.mConverter = R::Quanting(-48, 48);
    return set;
}

// Below each unit, after its envelope.
constexpr std::array<TRangeMember, 9> kUnit{{
    {"Feedback", R::Quanting(0, 100)},
    {"KeyScale", R::Quanting(-100, 100)},
    {"Phase", R::Quanting(0, 100)},
    {"Tune/Coarse", R::Bypass(0)},
    {"Tune/Fine", R::Quanting(0, 1000)},
    {"Tune/FixedFrequency", R::Log10(10, 2000)},
    {"Tune/FixedFrequencyMulti", R::Quanting(0, 5)},
    {"VelScale", R::Quanting(-100, 100)},
    {"Volume", R::Level(0)},
}};

constexpr std::array<TRangeMember, 2> kEnvScale{{
    {"EnvTime", R::Quanting(-100, 100)},
    {"EnvTimeKeyScale", R::Quanting(-100, 100)},
}};

constexpr std::array<TRangeMember, 5> kFilter{{
    {"EnvelopeAmount", R::Quanting(-100, 100)},
    {"Frequency", R::Log10(30, 18500)},
    {"FrequencyKeyScale", R::Quanting(-200, 200)},
    {"FrequencyVelScale", R::Quanting(-100, 100)},
    {"Resonance", R::Log10(0.3f, 10)},
}};

// "Volume" takes Level(1) here but Level(0) in the units, so the two entries cannot share one
// definition.
constexpr std::array<TRangeMember, 7> kGlobals{{
    {"PanoramaKeyScale", R::Quanting(0, 100)},
    {"PanoramaRndScale", R::Quanting(0, 100)},
    {"PitchBendRange", R::Quanting(0, 24)},
    {"PortamentoTime", R::Log10(0.1f, 10000)},
    {"SpreadAmount", R::Quanting(0, 100)},
    {"Transpose", R::Quanting(-48, 48)},
    {"Volume", R::Level(1)},
}};

std::vector<TRangeRow> QuellanRows() {
    std::vector<TRangeRow> rows;
    SAppendRangeSet(rows, kConvert, "EnvScale", kEnvScale);
    SAppendRangeSet(rows, kConvert, "Filter/Envelope", kEnvelopeTimeRanges);
    SAppendRangeSet(rows, kConvert, "Filter", kFilter);
    SAppendRangeSet(rows, kConvert, "Globals", kGlobals);
    SAppendRangeSet(rows, kConvert, "Lfo/LfoEnv", kEnvelopeLevelAndTimeRanges);
    // A parameter that belongs to no set gets its own row, which spells out the full path from the
    // node.
    rows.push_back({kConvert, "Lfo/LfoRateSynced", R::Quanting(0, 14)});
    // The four units have the same members, so both sets are added once for each index; on the
    // third pass "Tune/Coarse" means the one below "Quellan[2]".
    for (const char *unit : {"Quellan[0]", "Quellan[1]", "Quellan[2]", "Quellan[3]"}) {
        SAppendRangeSet(rows, kConvert, std::string(unit) + "/Envelope", kEnvelopeLevelAndTimeRanges);
        SAppendRangeSet(rows, kConvert, unit, kUnit);
    }
    // The set is a temporary that ends with this statement, so the rows must not refer back into
    // it.
    SAppendRangeSet(rows, kConvert, "PitchEnv/PitchEnv", PitchEnvelopeRanges());
    rows.push_back({kConvert, "Shaper/DryWet", R::Quanting(0, 100)});
    return rows;
}

} // namespace

void TranslateV199(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TRangeRow> rows = QuellanRows();
    SApplyRangeRows(node, rows);
}

} // namespace NDocumentVersions
