/*
 * Builds one table of parameter paths, each with an operation and a converter, and applies it to
 * the node of either step. SamplerRows puts the table together, Rows builds it on first use and
 * keeps it for the life of the program, and TranslateV197 and TranslateV200 both hand that same
 * table to SApplyRangeRows. A change to a row therefore reaches both steps at once. The table is
 * not altered once built, and no state passes from one step to the other.
 */
#include "document/versions/VersionSteps.h"

#include "document/versions/EnvelopeRangeSets.h"
#include "document/versions/TRangeRow.h"

#include <array>
#include <string>
#include <vector>

// Parameter ranges of the two sampler instruments, which share the member layout the rows walk: the
// objects of holders sit at "Slot/Value/0". Both steps apply the same rows (see TRangeRow.h); neither
// reads the root.

namespace NDocumentVersions {
namespace {

using R = TRangeConverter;
constexpr ERangeOperation kConvert = ERangeOperation::kConvert;
constexpr ERangeOperation kClamp = ERangeOperation::kClamp;

// Shared by three LFO positions, "AuxLfos[0]", "AuxLfos[1]" and "Lfo", so an edit here changes all
// of them.
constexpr std::array<TRangeMember, 3> kLfo{{
    {"Attack", R::Log10(0.1f, 20000)},
    {"BeatRate", R::Quanting(0, 21)},
    {"Frequency", R::Log10(0.01f, 30)},
}};

std::vector<TRangeRow> SamplerRows() {
    // These prefixes are std::string so that + joins them to a literal: filter + "/Freq" gives
    // "Filter/Slot/Value/0/Freq". The suffix has to bring its own leading slash.
    const std::string filter = "Filter/Slot/Value/0";
    const std::string pitchEnvelope = "Pitch/Envelope/Slot/Value/0";
    const std::string subOsc = "Player/SubOsc/Slot/Value/0";
    std::vector<TRangeRow> rows;
    SAppendRangeSet(rows, kConvert, "AuxEnv/Slot/Value/0", kEnvelopeTimeRanges);
    SAppendRangeSet(rows, kConvert, "AuxLfos[0]/Slot/Value/0", kLfo);
    SAppendRangeSet(rows, kConvert, "AuxLfos[1]/Slot/Value/0", kLfo);
    rows.push_back({kConvert, filter + "/Envelope/Amount", R::Quanting(-72, 72)});
    SAppendRangeSet(rows, kConvert, filter + "/Envelope", kEnvelopeTimeRanges);
    rows.push_back({kConvert, filter + "/Freq", R::Log10(30, 18500)});
    rows.push_back({kConvert, filter + "/Q", R::Log10(0.3f, 10)});
    rows.push_back({kConvert, "Globals/EnvScale/EnvTime", R::Quanting(-100, 100)});
    rows.push_back({kConvert, "Globals/EnvScale/EnvTimeKeyScale", R::Quanting(-100, 100)});
    rows.push_back({kConvert, "Globals/KeyZoneShift", R::Quanting(-48, 48)});
    // One of the two rows that take kClamp, the other being the zoom under "ViewSettings"; the
    // rest take kConvert.
    rows.push_back({kClamp, "Globals/PitchBendRange", R::Quanting(0, 24)});
    rows.push_back({kConvert, "Globals/PortamentoTime", R::Log10(0.1f, 10000)});
    rows.push_back({kConvert, "Globals/SpreadAmount", R::Quanting(0, 100)});
    SAppendRangeSet(rows, kConvert, "Lfo/Slot/Value/0", kLfo);
    rows.push_back({kConvert, pitchEnvelope + "/Amount", R::Quanting(-48, 48)});
    SAppendRangeSet(rows, kConvert, pitchEnvelope, kEnvelopeTimeRanges);
    rows.push_back({kConvert, "Pitch/PitchLfoAmount", R::Root(0, 1)});
    rows.push_back({kConvert, "Pitch/TransposeFine", R::Quanting(-50, 50)});
    rows.push_back({kConvert, "Pitch/TransposeKey", R::Quanting(-48, 48)});
    rows.push_back({kConvert, "Player/SampleSelector", R::Quanting(0, 127)});
    SAppendRangeSet(rows, kConvert, subOsc + "/Envelope", kEnvelopeLevelAndTimeRanges);
    rows.push_back({kConvert, subOsc + "/FreqFixed", R::Log10(10, 1000)});
    rows.push_back({kConvert, subOsc + "/FreqFixedMul", R::Quanting(0, 4)});
    rows.push_back({kConvert, subOsc + "/TuneCoarse", R::Bypass(-2)});
    rows.push_back({kConvert, subOsc + "/Volume", R::Level(0)});
    rows.push_back({kConvert, "Shaper/Slot/Value/0/Amount", R::Quanting(0, 100)});
    rows.push_back({kClamp, "ViewSettings/VerticalSampleZoom", R::Log10(1, 5000)});
    SAppendRangeSet(rows, kConvert, "VolumeAndPan/Envelope", kEnvelopeLevelAndTimeRanges);
    return rows;
}

const std::vector<TRangeRow> &Rows() {
    // A function-local static is built once, even when two threads arrive together, and the
    // returned reference stays valid until the program ends.
    static const std::vector<TRangeRow> rows = SamplerRows();
    return rows;
}

} // namespace

void TranslateV197(LAbstractNode *node, LAbstractNode *) { SApplyRangeRows(node, Rows()); }

void TranslateV200(LAbstractNode *node, LAbstractNode *) { SApplyRangeRows(node, Rows()); }

} // namespace NDocumentVersions
