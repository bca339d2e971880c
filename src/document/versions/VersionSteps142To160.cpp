// The song's groove pool, which replaces the three fixed swing grooves that clips chose by number, and
// steps that move single members into their newer classes and wrappers.

#include "document/versions/EventTypeChanges.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/SAddDouble.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/SRoundTimeToGrid.h"
#include "document/versions/SValueAt.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TStepMemberRange.h"
#include "document/versions/TimeableEvents.h"
#include "document/versions/VersionSteps.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace NDocumentVersions {
namespace {

bool IsClass(const LAbstractNode &node, const char *className) { return node.ClassId().Name() == className; }

// Depth first in member order, from the node itself: a node of the class goes to the action and is
// not walked into. The action answers whether the walk goes on; so does the walk.
bool WalkToClass(LAbstractNode &node, const char *className, const std::function<bool(LAbstractNode &)> &action) {
    // A match ends the descent here, so a node of the class nested inside another one is not
    // reached. The action's answer becomes the answer for this branch.
    if (IsClass(node, className))
        return action(node);
    // The first false leaves every level of the recursion at once, which lets a caller stop at its
    // first find instead of walking the rest of the song.
    for (TStepMemberRange range = SMemberRange(&node); LAbstractNode *member = range.Node(); range.Next())
        if (!WalkToClass(*member, className, action))
            return false;
    return true;
}

// The swing grooves that the old groove numbers 0, 1 and 2 stood for.
struct TSwingGroove {
    // Serves as the name of both the groove and its pattern clip.
    const char *mName;
    std::int32_t mGrid;
    // Also fixes the swing itself, since the pattern's second note is placed at two thirds of this
    // length.
    double mLoopEnd; // beats
};

// The position in the array is the old groove number, so the order must not change: number 1 finds
// "Swing 16" with a loop of half a beat.
constexpr std::array<TSwingGroove, 3> kSwingGrooves = {
    {{"Swing 8", 1, 1.0}, {"Swing 16", 3, 0.5}, {"Swing 32", 5, 0.25}}};

// Written to a clip's groove id to mean that it uses no groove. The steps for versions 142 and 153
// both rely on this value.
constexpr std::int32_t kNoGroove = -1;

// The same value node holds an old groove number before the step for version 142 and the list id
// of a groove after it. The path must exist, because the result is dereferenced without a check.
LAbstractNode &GrooveIdOf(LAbstractNode &settings) { return *settings.NodeAtPath("GrooveId/Value"); }

// The clip groove settings of the song in walk order, and the groove numbers they use.
struct TGrooveSettings {
    // Borrowed pointers into the song's tree. They are kept so that the ids can be rewritten later
    // without a second walk.
    std::vector<LAbstractNode *> mNodes;
    // A set, so many clips with the same number count once. The value -1 counts as a number too:
    // clips with 0 and -1 give two entries.
    std::set<std::int32_t> mNumbers;
};

// The action answers true for each node, so the walk covers the whole song.
TGrooveSettings CollectGrooveSettings(LAbstractNode &song) {
    TGrooveSettings settings;
    WalkToClass(song, "ClipGrooveSettings", [&settings](LAbstractNode &node) {
        settings.mNodes.push_back(&node);
        settings.mNumbers.insert(SBaseValue(GrooveIdOf(node)).GetValue<std::int32_t>());
        return true;
    });
    return settings;
}

// The amount counts as in use when an event holds a value other than zero, or when a key or a
// channel is assigned to it. An empty event list alone does not count as use.
bool IsGlobalAmountInUse(LAbstractNode &amount) {
    LAbstractNode &events = SEventsOf(amount);
    for (std::int32_t i = 0; i < events.Count(); ++i) {
        // NaN differs from zero in a comparison, so it needs its own test to be treated like zero.
        const float value = SBaseValue(*events.ElementAt(i)->Member("Value")).GetValue<float>();
        if (value != 0.0f && !std::isnan(value))
            return true;
    }
    LAbstractNode *keys = SMemberIfPresent(&amount, "KeyMidi");
    // "No Key" is the text for an unassigned key at this version. The step for version 144
    // replaces it with an empty text, so this comparison fits only documents that have not passed
    // that step.
    if (LAbstractNode *key = SMemberIfPresent(keys, "PersistentKeyString"))
        if (!(SBaseValue(*key).GetValue<TString>() == "No Key"))
            return true;
    if (LAbstractNode *channel = SMemberIfPresent(keys, "Channel"))
        if (SBaseValue(*channel).GetValue<std::int32_t>() != -1)
            return true;
    return false;
}

// One event with a groove value other than 0 is enough. The flag ends both the event loop and the
// walk, so later arpeggiators are not looked at.
bool IsArpeggiatorGrooveInUse(LAbstractNode &song) {
    bool used = false;
    WalkToClass(song, "MidiArpeggiator", [&used](LAbstractNode &arpeggiator) {
        LAbstractNode &events = *arpeggiator.NodeAtPath("Groove/ArrangerAutomation/Events");
        for (std::int32_t i = 0; i < events.Count() && !used; ++i)
            used = SBaseValue(*events.ElementAt(i)->Member("Value")).GetValue<std::int32_t>() != 0;
        return !used;
    });
    return used;
}

// The first call creates the pool and later calls return the same list. A song in which no clip
// uses a known groove number therefore gets no pool.
LAbstractNode &GroovesOf(LAbstractNode &song) {
    if (song.HasMember("GroovePool"))
        return *song.NodeAtPath("GroovePool/Grooves");
    return *song.AddNewCompoundMember("GroovePool", "GroovePool")
                ->AddNewMember("RemoteableList", NNodeKind::kList, "Grooves");
}

// Times are in beats, so a note lasts 1/16 of a beat. The position is the index in the note array,
// and callers pass it in rising time order.
void AddNoteEvent(LAbstractNode &notes, std::int32_t position, double time) {
    LAbstractNode &note = *notes.AddNewElement("MidiNoteEvent", NNodeKind::kCompound, position);
    SAddDouble(note, "Time", time);
    SAddDouble(note, "Duration", 0.0625);
    note.AddFloat("Velocity", 127.0f);
    note.AddFloat("OffVelocity", 64.0f);
    note.AddBool("IsEnabled", true);
}

// The groove at the end of the list with its pattern clip: two notes, the second 2/3 into the loop.
std::int32_t AddSwingGroove(LAbstractNode &grooves, const TSwingGroove &swing) {
    LAbstractNode &groove = *grooves.AddNewElement("Groove", NNodeKind::kCompound, grooves.Count());
    SAddRemoteableString(groove, "Name", TString(swing.mName));
    SAddRemoteableEnum(groove, "Grid", swing.mGrid);
    // These four starting values lie within the ranges to which the step for version 181 clamps
    // members of the same names.
    SAddUserFloat(groove, "QuantizationAmount", 0.0f);
    SAddUserFloat(groove, "TimingAmount", 100.0f);
    SAddUserFloat(groove, "RandomAmount", 0.0f);
    SAddUserFloat(groove, "VelocityAmount", 0.0f);
    // The clip sits in a slot: a wrapper member whose "Value" is a list with the clip as its one
    // element. The steps for versions 155 and 159 build the same nesting.
    LAbstractNode &clip = *groove.AddNewCompoundMember("RemoteableSlot", "Clip")
                               ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value")
                               ->AddNewElement("MidiClip", NNodeKind::kCompound, 0);
    SAddRemoteableString(clip, "Name", TString(swing.mName));
    LAbstractNode &loop = *clip.AddNewCompoundMember("Loop", "Loop");
    SAddRemoteableDouble(loop, "LoopStart", 0.0);
    SAddRemoteableDouble(loop, "LoopEnd", swing.mLoopEnd);
    SAddRemoteableBool(loop, "LoopOn", true);
    LAbstractNode &keyTrack = *clip.AddNewCompoundMember("MidiNotes", "Notes")
                                   ->AddNewMember("RemoteableList", NNodeKind::kList, "KeyTracks")
                                   ->AddNewElement("KeyTrack", NNodeKind::kCompound, 0);
    keyTrack.AddInt("MidiKey", 36);
    LAbstractNode &notes = *keyTrack.AddNewMember("RemoteableArray", NNodeKind::kArray, "Notes");
    AddNoteEvent(notes, 0, 0.0);
    // Before rounding, the second note falls at 0.667, 0.333 or 0.167 beats for loops of 1, 0.5
    // and 0.25 beats. An even pair would have it at half the loop, so the first gap is twice as
    // long as the second.
    AddNoteEvent(notes, 1, SRoundTimeToGrid(swing.mLoopEnd * 0.6666666666666666));
    // The id is read once the groove is in the list. It is what clips store from now on, and it is
    // not the groove's position.
    return grooves.IdOf(&groove);
}

} // namespace

// Decides first whether the old grooves matter to the song. If not, it resets the amount and the
// clips and creates no pool; otherwise it adds one groove per known number in use and points the
// clips at them.
void TranslateV142(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &masterDevice = *node->NodeAtPath("MasterTrack/MasterChain/MasterDevice");
    // A song that already has a pool holds list ids in its clips, and reading those as old groove
    // numbers would redirect them.
    if (!masterDevice.HasMember("GlobalGrooveAmount") || node->HasMember("GroovePool"))
        return;
    LAbstractNode &amount = *masterDevice.Member("GlobalGrooveAmount");
    const TGrooveSettings settings = CollectGrooveSettings(*node);
    // If all clips use number 0, the amount is zero and no arpeggiator uses a groove, nothing is
    // kept. Clips with 0 and 2, or with 0 and -1, are enough to keep the grooves. The arpeggiator
    // walk comes last, so it runs only when the other tests fail.
    const bool keep = settings.mNumbers.size() >= 2 || IsGlobalAmountInUse(amount) || IsArpeggiatorGrooveInUse(*node);
    if (!keep) {
        SForEachEvent(SEventsOf(amount),
                      [](LAbstractNode &event) { SBaseValue(*event.Member("Value")).SetValue(1.0f); });
        for (LAbstractNode *setting : settings.mNodes)
            SBaseValue(GrooveIdOf(*setting)).SetValue(kNoGroove);
        return;
    }
    // Only the three swing grooves existed; any other number refers to no groove.
    std::array<std::int32_t, kSwingGrooves.size()> ids;
    // Numbers that no clip uses keep this value, as no groove is made for them.
    ids.fill(kNoGroove);
    // The set runs in ascending order and without duplicates. Numbers 0 and 2 add "Swing 8" and
    // then "Swing 32", however many clips share them.
    for (const std::int32_t number : settings.mNumbers)
        if (number >= 0 && number < static_cast<std::int32_t>(kSwingGrooves.size()))
            ids[static_cast<std::size_t>(number)] = AddSwingGroove(GroovesOf(*node), kSwingGrooves[number]);
    // Runs after all grooves exist. Each node is rewritten once, so a new id is not mistaken for
    // an old number.
    for (LAbstractNode *setting : settings.mNodes) {
        LAbstractBaseType &id = SBaseValue(GrooveIdOf(*setting));
        const std::int32_t number = id.GetValue<std::int32_t>();
        if (number == kNoGroove)
            continue;
        // The range is tested before the number becomes an index. A clip with number 7, for
        // example, ends without a groove.
        const bool known = number >= 0 && number < static_cast<std::int32_t>(ids.size());
        id.SetValue(known ? ids[static_cast<std::size_t>(number)] : kNoGroove);
    }
}

// Splits one gain into three bands of equal value. The clones become the low and middle bands, and
// the original node is renamed to the high band.
void TranslateV143(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &gain = *node->Member("GlobalPreGain");
    for (const char *name : {"InputGainLow", "InputGainMid"}) {
        const TPtr<LAbstractNode> band = gain.Clone();
        // The modulation target and the key assignment stay with the original alone. Left in the
        // clones, one key would be assigned to three gains.
        band->RemoveMember("ModulationTarget");
        band->RemoveMember("KeyMidi");
        node->AddMember(band.Get(), name);
    }
    node->RenameMember("GlobalPreGain", "InputGainHigh");
}

// From here on an empty text means that no key is assigned. Other key names are left as they are.
void TranslateV144(LAbstractNode *node, LAbstractNode *) {
    LAbstractBaseType &key = SBaseValue(*node->Member("PersistentKeyString"));
    if (key.GetValue<TString>() == "No Key")
        key.SetValue(TString());
}

// One slot per scene of the song.
void TranslateV145(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode &song = SRequireRoot(root, 145);
    // An existing list is kept even if its length differs from the number of scenes.
    if (node->HasMember("Slots"))
        return;
    const std::int32_t scenes = song.Member("SceneNames")->Count();
    LAbstractNode &slots = *node->AddNewMember("RemoteableList", NNodeKind::kList, "Slots");
    for (std::int32_t i = 0; i < scenes; ++i)
        slots.AddNewElement("GroupTrackSlot", NNodeKind::kCompound, i);
}

void TranslateV146(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *selection = SMemberIfPresent(node, "TimeSelection"))
        selection->ConvertClass("TimeSelection", "SongTimeSelection");
}

// The member has the same name as in the step for version 146 but becomes another class, so the
// two steps cannot be exchanged.
void TranslateV147(LAbstractNode *node, LAbstractNode *) {
    if (LAbstractNode *selection = SMemberIfPresent(node, "TimeSelection"))
        selection->ConvertClass("TimeSelection", "ClipTimeSelection");
}

// The fades are marked as initialized in either case. The two default flags are added only for a
// clip that had its fade on and are otherwise absent.
void TranslateV148(LAbstractNode *node, LAbstractNode *) {
    const bool faded = SGetValueAt<bool>(*node, "Fade/Value");
    LAbstractNode &fades = *node->AddNewCompoundMember("ClipFades", "Fades");
    fades.AddBool("ClipFadesAreInitialized", true);
    if (faded) {
        SAddRemoteableBool(fades, "IsDefaultFadeIn", true);
        SAddRemoteableBool(fades, "IsDefaultFadeOut", true);
    }
}

// The selected device counts the track's own envelopes first now. A value an int cannot hold wraps
// around as in the 32-bit arithmetic that wrote it.
void TranslateV149(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode &chain = *node->Member("DeviceChain");
    if (!chain.HasMember("AutomationEnvelopeParent"))
        return;
    LAbstractBaseType &selected = SValueAt(chain, "AutomationEnvelopeParent/EnvelopeParents/0/SelectedDevice/Value");
    const std::int32_t device = selected.GetValue<std::int32_t>();
    // Device 0 keeps its number, while 1 becomes 2 and 3 becomes 4. The sum is formed in 64 bits
    // because a signed 32-bit overflow is undefined; 2147483647 ends as -2147483648.
    if (device > 0)
        selected.SetValue(static_cast<std::int32_t>(std::int64_t{device} + 1));
}

// Also the step of versions 151 and 158, one delay class each.
void TranslateV150(LAbstractNode *node, LAbstractNode *) { SAddRemoteableEnum(*node, "DelayTransitionMode", 2); }

void TranslateV152(LAbstractNode *node, LAbstractNode *) {
    if (!node->HasMember("TransientLoopMode"))
        SAddRemoteableEnum(*node, "TransientLoopMode", 1);
}

// A clip's groove id that names no groove of the song's pool becomes no groove.
void TranslateV153(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode &song = SRequireRoot(root, 153);
    // Without a pool there is nothing to check the id against, so it stays.
    if (!song.HasMember("GroovePool") || !node->HasMember("GrooveSettings"))
        return;
    LAbstractBaseType &id = SValueAt(*node, "GrooveSettings/GrooveId/Value");
    const std::int32_t groove = id.GetValue<std::int32_t>();
    if (groove == kNoGroove)
        return;
    LAbstractNode &grooves = *song.NodeAtPath("GroovePool/Grooves");
    // The search compares ids, not positions. An empty pool matches nothing, so any id left in the
    // clip is cleared.
    for (std::int32_t i = 0; i < grooves.Count(); ++i)
        if (grooves.IdOf(grooves.ElementAt(i)) == groove)
            return;
    id.SetValue(kNoGroove);
}

// The sample data's stored form did not change; the entry raises the version of documents that hold it.
void TranslateV154(LAbstractNode *, LAbstractNode *) {}

void TranslateV155(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *context = SMemberIfPresent(node, "SourceContext");
    if (context == nullptr)
        return;
    // Holds the slot while it belongs to no parent, between its removal and its return under the
    // new wrapper.
    const TPtr<LAbstractNode> slot(context);
    // The class first: a context of another class stays where it was.
    slot->ConvertClass("Slot<SourceContext>", "Slot<Compound>");
    // The wrapper takes the same member name, so the old member has to leave first.
    node->RemoveMember("SourceContext");
    node->AddNewCompoundMember("RemoteableSlot", "SourceContext")->AddMember(slot.Get(), "Value");
}

void TranslateV156(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *misspelled = SMemberIfPresent(node, "ApplyContraintsState");
    if (misspelled == nullptr)
        return;
    // Read before the removal, since the node may not outlive it.
    const std::int32_t state = SBaseValue(*misspelled).GetValue<std::int32_t>();
    node->RemoveMember("ApplyContraintsState");
    SAddRemoteableInt(*node, "ApplyConstraintsState", state);
}

void TranslateV157(LAbstractNode *node, LAbstractNode *) {
    // The class of this one member stands for all five: if it is no longer the old class, none is
    // converted.
    if (!IsClass(*node->Member("PedalKeyMidi"), "RemoteableKeyMidi"))
        return;
    for (const char *name : {"PedalKeyMidi", "OverdubKeyMidi", "PlayKeyMidi", "RecordKeyMidi", "StopKeyMidi"})
        node->Member(name)->ConvertClass("RemoteableKeyMidi", "LooperPedalRemoteableKeyMidi");
}

void TranslateV159(LAbstractNode *node, LAbstractNode *) {
    // Reuses a slot that is already there and otherwise builds an empty one, so the code below
    // handles both cases alike.
    LAbstractNode *blobs = node->HasMember("BlobSlot")
                               ? node->NodeAtPath("BlobSlot/Value")
                               : node->AddNewCompoundMember("RemoteableSlot", "BlobSlot")
                                     ->AddNewMember("Slot<Compound>", NNodeKind::kList, "Value");
    // A filled slot is left alone, and the node's own "Blob" then stays where it is.
    if (blobs->Count() != 0)
        return;
    LAbstractNode &blob = *blobs->AddNewElement("VxDBlob", NNodeKind::kCompound, 0);
    SMoveMember(*node, blob, "Blob", nullptr, false);
}

void TranslateV160(LAbstractNode *node, LAbstractNode *) {
    node->Member("AudioInOut")->ConvertClass("LAudioInOut", "AudioInOut");
}

} // namespace NDocumentVersions
