/*
 * Builds node trees from a table of row cases and checks that a range step turns the old tree into
 * the expected one, bit for bit. ExpectRangeStep asks RangeNode for an input tree and for the tree
 * that must come out, differing only in the state given to each case, runs the step on the input
 * and compares the two through Mismatch. The step changes its tree in place, so each run starts
 * from a newly built one. The formula functions at the end give test tables their expected values
 * independently of the converters.
 */
#include "range_step_testing.h"

#include "step_runner.h"
#include "step_testing.h"
#include "tree_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace range_testing {
namespace {

using step_testing::Compound;
using step_testing::NodeError;

// "A/2/B" gives "A", "2" and "B". The result has at least one part, so callers may take back()
// without a check.
std::vector<std::string> PartsOf(const std::string &path) {
    std::vector<std::string> parts;
    for (std::size_t begin = 0;;) {
        const std::size_t end = path.find('/', begin);
        // Without a further slash, end is npos; the count is then far too large and substr cuts it
        // to the rest of the path.
        parts.push_back(path.substr(begin, end - begin));
        if (end == std::string::npos)
            return parts;
        begin = end + 1;
    }
}

// The first character alone decides, so a member name on a path must not start with a digit. The
// part must not be empty, because front() needs a character.
bool IsIndex(const std::string &part) { return std::isdigit(static_cast<unsigned char>(part.front())) != 0; }

// The node at the parts before the last, made where missing.
LAbstractNode &ParentOf(LAbstractNode &node, const std::vector<std::string> &parts) {
    LAbstractNode *at = &node;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string &part = parts[i];
        if (IsIndex(part)) {
            const std::int32_t index = std::stoi(part);
            // Index 2 on an empty list adds elements 0, 1 and 2. Elements that an earlier case
            // made are kept, so several cases can share one list.
            while (at->Count() <= index)
                at->AddNewElement("Element", NNodeKind::kCompound, at->Count());
            at = at->ElementAt(index);
        } else if (at->HasMember(part.c_str())) {
            at = at->Member(part.c_str());
        } else if (IsIndex(parts[i + 1])) {
            // The part after this one decides the kind of a missing member: for "Rows/2/Gain",
            // "Rows" becomes a list because "2" is an index. The loop condition guarantees that
            // parts[i + 1] exists.
            at = at->AddNewMember("RemoteableList", NNodeKind::kList, part.c_str());
        } else {
            at = at->AddNewCompoundMember("Holder", part.c_str());
        }
    }
    return *at;
}

// The first event at the time a new parameter's event has, the others one apart after it.
double EventTime(std::size_t index) { return index == 0 ? -63072000.0 : 7.0 + static_cast<double>(index); }

// Both value lists of the case need at least one entry, since front() and back() are taken below.
// Every state but kExpected uses the old values.
void AddEventsParameter(LAbstractNode &parent, const char *name, const TRowCase &c, ECaseState state) {
    const std::vector<float> &values = state == ECaseState::kExpected ? c.expected : c.old;
    LAbstractNode *parameter = parent.AddNewCompoundMember("TimeableFloat", name);
    if (state != ECaseState::kBroken) {
        LAbstractNode *events = parameter->AddNewCompoundMember("ArrangerAutomation", "ArrangerAutomation")
                                    ->AddNewMember("RemoteableList", NNodeKind::kList, "Events");
        for (std::size_t i = 0; i < values.size(); ++i) {
            LAbstractNode *event = events->AddNewElement("FloatEvent", NNodeKind::kCompound, events->Count());
            step_testing::AddValue(*event, "Double", "Time", EventTime(i));
            event->AddFloat("Value", values[i]);
        }
    }
    // Taken from the old values even in the expected tree, so a step that also converted the
    // manual value would show up as a mismatch.
    parameter->AddNewCompoundMember("RemoteableFloat", "Manual")->AddFloat("Value", c.old.front());
    LAbstractNode *range = parameter->AddNewCompoundMember("MidiControllerRange", "MidiControllerRange");
    // The range is written for a broken parameter too, with old values. A step that converted the
    // range before failing on the missing events would therefore not match. With a single value,
    // Min and Max are the same.
    range->AddNewCompoundMember("RemoteableFloat", "Min")->AddFloat("Value", values.front());
    range->AddNewCompoundMember("RemoteableFloat", "Max")->AddFloat("Value", values.back());
}

void AddCase(LAbstractNode &node, const TRowCase &c, ECaseState state) {
    const std::vector<std::string> parts = PartsOf(c.path);
    // Done before the check for kAbsent, so a missing parameter still has its parents in the tree
    // and only the last part of the path is lacking.
    LAbstractNode &parent = ParentOf(node, parts);
    if (state == ECaseState::kAbsent)
        return;
    const char *name = parts.back().c_str();
    if (c.held == EHeld::kEvents) {
        AddEventsParameter(parent, name, c, state);
        return;
    }
    LAbstractNode *value = parent.AddNewCompoundMember("RemoteableFloat", name);
    if (state != ECaseState::kBroken)
        value->AddFloat("Value", state == ECaseState::kExpected ? c.expected.front() : c.old.front());
}

// Case i in the state; of the others those before convertedEnd converted, the rest old.
std::vector<ECaseState> StatesWith(std::size_t count, std::size_t i, ECaseState state, std::size_t convertedEnd) {
    std::vector<ECaseState> states(count, ECaseState::kOld);
    for (std::size_t j = 0; j < count; ++j)
        if (j < convertedEnd)
            states[j] = ECaseState::kExpected;
    // Set last, so case i keeps its own state even when convertedEnd lies beyond it: 3 cases with
    // i = 1, kAbsent and convertedEnd = 3 give expected, absent, expected.
    states[i] = state;
    return states;
}

// The class names here must match those AddEventsParameter and AddCase give the broken parameter,
// because the error text is compared whole.
std::string BrokenMessage(const TRowCase &c) {
    return c.held == EHeld::kEvents ? "Member \"ArrangerAutomation\" of Class TimeableFloat is missing"
                                    : "Member \"Value\" of Class RemoteableFloat is missing";
}

} // namespace

// Needs one state per case, in the order of the cases.
TPtr<LAbstractNode> RangeNode(const char *className, const std::vector<TRowCase> &cases,
                              const std::vector<ECaseState> &states) {
    TPtr<LAbstractNode> node = Compound(className);
    for (std::size_t i = 0; i < cases.size(); ++i)
        AddCase(*node, cases[i], states[i]);
    return node;
}

TPtr<LAbstractNode> RangeNode(const char *className, const std::vector<TRowCase> &cases, ECaseState state) {
    return RangeNode(className, cases, std::vector<ECaseState>(cases.size(), state));
}

std::string Mismatch(const LAbstractNode &actual, const LAbstractNode &expected) {
    const std::string difference = step_testing::DifferenceOf(actual, expected);
    if (!difference.empty())
        return difference;
    // The tree texts hold every number with the digits of its bits.
    const std::string left = step_testing::TreeText(actual);
    const std::string right = step_testing::TreeText(expected);
    if (left == right)
        return std::string();
    // If one text is the beginning of the other, this is the length of the shorter one, so the
    // substr calls below stay in range.
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(left.begin(), left.end(), right.begin(), right.end()).first - left.begin());
    // Shows up to 60 characters before the difference: at = 100 starts at 40, and the 80
    // characters then include 20 from the difference on.
    const std::size_t from = at < 60 ? 0 : at - 60;
    return "..." + left.substr(from, 80) + " != ..." + right.substr(from, 80);
}

void ExpectRangeStep(NDocumentVersions::TStepFunction *step, std::int32_t version, const char *className,
                     const std::vector<TRowCase> &cases) {
    SCOPED_TRACE(std::string("version ") + std::to_string(version) + ", " + className);
    const TPtr<LAbstractNode> expected = RangeNode(className, cases, ECaseState::kExpected);

    // Directly, with no root: the range steps do not read it.
    const TPtr<LAbstractNode> direct = RangeNode(className, cases, ECaseState::kOld);
    step(direct.Get(), nullptr);
    EXPECT_EQ(Mismatch(*direct, *expected), "");

    // Through the runner, inside a document: once above the stamp, and not at all at it.
    for (const std::int32_t stamp : {version - 1, version}) {
        const TPtr<LAbstractNode> root = Compound("OxilDocument");
        root->AddMember(RangeNode(className, cases, ECaseState::kOld).Get(), "Device");
        // For version 10 the stamps are 9 and 10: with 9 the device must come out converted, with
        // 10 it must keep its old values.
        step_testing::RunSteps(step_testing::EntriesOf({version}), *root, stamp);
        const TPtr<LAbstractNode> old = RangeNode(className, cases, ECaseState::kOld);
        EXPECT_EQ(Mismatch(*root->Member("Device"), stamp < version ? *expected : *old), "") << "stamp " << stamp;
    }

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].path);
        // Its parameter missing: the row does nothing, the others convert.
        TPtr<LAbstractNode> node = RangeNode(className, cases, StatesWith(cases.size(), i, ECaseState::kAbsent, 0));
        EXPECT_EQ(NodeError([&] { step(node.Get(), nullptr); }), "no error");
        EXPECT_EQ(Mismatch(*node, *RangeNode(className, cases,
                                             StatesWith(cases.size(), i, ECaseState::kAbsent, cases.size()))),
                  "");

        // Broken: the error of its operation ends the step after the rows before it.
        node = RangeNode(className, cases, StatesWith(cases.size(), i, ECaseState::kBroken, 0));
        EXPECT_EQ(NodeError([&] { step(node.Get(), nullptr); }), BrokenMessage(cases[i]));
        // With 3 cases and i = 1, the tree must hold expected, broken, old. The table therefore
        // has to list its cases in the order in which the step handles its rows.
        EXPECT_EQ(Mismatch(*node, *RangeNode(className, cases, StatesWith(cases.size(), i, ECaseState::kBroken, i))),
                  "");
    }
}

// 0 dB gives 1 and 20 dB gives 10. The arithmetic stays in float because results are compared by
// their bits.
float Gain(float db) { return std::pow(10.0f, 0.05f * db); }

namespace {

// The dB ranges of the volume types 0 to 4.
constexpr float kLevelDb[5][2] = {{-70, 0}, {-70, 6}, {-40, 3}, {-70, 24}, {-66, 6}};

} // namespace

// The type indexes the table unchecked and must be 0 to 4. Type 1 runs from -70 dB, about
// 0.000316, to 6 dB, about 1.995.
float LevelLow(int volumeType) { return Gain(kLevelDb[volumeType][0]); }
float LevelHigh(int volumeType) { return Gain(kLevelDb[volumeType][1]); }

// Both ends must be above zero to have a finite logarithm. From 1 to 100, x = 0.5 lies halfway
// between the logarithms 0 and 2 and gives 10.
float Log10Between(float min, float max, float x) {
    const double low = std::log10(static_cast<double>(min));
    const double high = std::log10(static_cast<double>(max));
    // The fused form rounds once; a separate multiplication and addition could change the last bit
    // of the result.
    return static_cast<float>(std::pow(10.0, std::fma(high - low, static_cast<double>(x), low)));
}

// From 0 to 4, x = 0.5 gives the root 1 and so the value 1, not 2.
float RootBetween(float min, float max, float x) {
    const float s = (std::sqrt(max) - std::sqrt(min)) * x + std::sqrt(min);
    const float square = s * s;
    // Squaring a rounded root can land just outside the range, so the ends are enforced. A NaN
    // fails both comparisons and is returned as it is.
    return square < min ? min : (square > max ? max : square);
}

// For base 10, low is 1 and high about 9.772; x = 0.5 gives the logarithm of about 5.386, roughly
// 0.731. The base must be positive and not 1, or the division has no usable divisor.
float ExpOf(float base, float x) {
    const float low = std::pow(base, 0.0f);
    const float high = std::pow(base, 0.99000001f);
    return std::log((high - low) * x + low) / std::log(base);
}

} // namespace range_testing
