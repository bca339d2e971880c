/*
 * Carries a document tree through the version steps 404 to 407 and 411 to 413 by rewriting the
 * given node in place. A step reads the old members into locals, adds the new members made from
 * them and then, where the old ones have no further use, removes or renames those. Folder
 * references become path texts, loose follow action values become one compound member, colour ids
 * become palette positions, and settings written into a scene's name become members. TranslateV413
 * is the one step here that uses the root, because it also widens a column on the master track.
 */
#include "document/SParseClassIdList.h"
#include "document/SThrowDocumentError.h"
#include "document/versions/FileRefPaths.h"
#include "document/versions/MemberValueHelpers.h"
#include "document/versions/PaletteColors.h"
#include "document/versions/SRequireRoot.h"
#include "document/versions/SValueAt.h"
#include "document/versions/SceneNameSettings.h"
#include "document/versions/StepNodeAccess.h"
#include "document/versions/TMemberTaker.h"
#include "document/versions/VersionSteps.h"
#include "shared/base/SFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace NDocumentVersions {
namespace {

// Compares the class id itself, so a node matches by its own class name; this is why the lists
// further down spell out the related classes one by one.
bool IsClass(const LAbstractNode &node, const char *className) {
    return node.ClassId() == TClassId(TString(className));
}

bool IsOneOf(const LAbstractNode &node, const std::vector<TClassId> &classes) {
    return SContainsClassId(classes, node.ClassId());
}

// The folder of the reference member and the String file name, joined.
void AddJoinedPath(LAbstractNode &node, const char *dirRef) {
    // A node without FileName passes an empty text as the file name to the join.
    SAddString(node, "Path",
               SJoinDirAndFileName(SPathFromRef(&node, dirRef), SGetStringMember(&node, "FileName", TString())));
}

// The scene's name without the span that held a setting.
TString WithoutSpan(const TString &name, const TSceneNameSpan &span) {
    // The span is a start offset and the offset just past its end, not a start and a length. With
    // "A 120 B" and the span 2 to 5 the result is "A  B": the spaces on both sides stay.
    return name.Mid(0, span.first) + name.Mid(span.second);
}

// Widens the master track's session column to fit the new setting.
void WidenSessionColumn(LAbstractNode &root, std::int32_t minimum) {
    // The width is raised but not lowered, so the two calls in TranslateV413 may come in either
    // order. A stored 160 passes the call with 150 unchanged and becomes 188 in the call with 188.
    // A document without this path is left as it is.
    LAbstractNode *width = SNodeAtPath(&root, "MasterTrack/DeviceChain/TrackDevice/ViewStateSesstionTrackWidth/Value");
    if (width != nullptr && SBaseValue(*width).GetValue<std::int32_t>() < minimum)
        SBaseValue(*width).SetValue(minimum);
}

} // namespace

// Replaces SearchHint by two plain members, the file size and the checksum. A node without
// SearchHint gets neither of them.
void TranslateV404(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *hint = SMemberIfPresent(node, "SearchHint");
    if (hint == nullptr)
        return;
    // These zeros are what gets written when HasExtendedInfo is absent or false, or when the hint
    // lacks the one value.
    long long size = 0;
    std::int32_t crc = 0;
    LAbstractNode *extended = SMemberIfPresent(hint, "HasExtendedInfo");
    if (extended != nullptr && SBaseValue(*extended).GetValue<bool>()) {
        if (LAbstractNode *fileSize = SMemberIfPresent(hint, "FileSize"))
            size = SBaseValue(*fileSize).GetValue<long long>();
        if (LAbstractNode *storedCrc = SMemberIfPresent(hint, "Crc"))
            crc = SBaseValue(*storedCrc).GetValue<std::int32_t>();
    }
    SBaseValue(*node->AddNewMember("Int64", NNodeKind::kBaseType, "OriginalFileSize")).SetValue(size);
    SBaseValue(*node->AddNewMember("Int", NNodeKind::kBaseType, "OriginalCrc")).SetValue(crc);
    // The hint goes last, since the size and the checksum are read from its children.
    node->RemoveMember("SearchHint");
}

// The folder references stay next to the path texts made of them.
void TranslateV405(LAbstractNode *node, LAbstractNode *) {
    // Parsed on the first call and kept, because the step runs for many nodes.
    static const std::vector<TClassId> preferences =
        SParseClassIdList("Preferences,OxilPreferences,OxilPreferencesBase,SongPref");
    // The class picks a single branch, and a node of a class not named here passes through
    // unchanged.
    if (IsClass(*node, "RenderAudioPrefs")) {
        SAddString(*node, "Directory", SPathFromRef(node, "DirectoryRef"));
    } else if (IsClass(*node, "FileCachePrefData")) {
        SAddPathFromRef(*node, "CacheDirectoryRef", "CacheDirectory");
    } else if (IsClass(*node, "VstCrashInfo")) {
        AddJoinedPath(*node, "Dir");
    } else if (IsClass(*node, "VstManager") || IsClass(*node, "CrashingVstManager")) {
        // The 64 variant of the reference has precedence; the older one is asked for just when the
        // first yields an empty path.
        TString dir = SPathFromRef(node, "CustomDirRef64");
        if (dir.IsEmpty())
            dir = SPathFromRef(node, "CustomDirRef");
        SAddString(*node, "CustomDir", dir);
    } else if (IsClass(*node, "VstDirScanInfo")) {
        // The first name is the reference that is read, the second the text member that is added.
        // Here the reference itself is called Dir and the new text Path.
        SAddPathFromRef(*node, "Dir", "Path");
    } else if (IsClass(*node, "VstShellScanInfo")) {
        AddJoinedPath(*node, "Dir");
    } else if (IsClass(*node, "VstPluginInfo")) {
        AddJoinedPath(*node, "Dir");
        SAddPathFromRef(*node, "PresetDirectory", "LastPresetFolder");
    } else if (IsOneOf(*node, preferences)) {
        SAddPathFromRef(*node, "DocDir", "DocumentPath");
    } else if (IsClass(*node, "FixAllDependenciesOptions")) {
        SAddPathFromRef(*node, "CustomSearchDir", "CustomSearchPath");
    } else if (IsClass(*node, "SongPrefData")) {
        SAddPathFromRef(*node, "LibraryPathRef", "Oxil5LibraryPath");
        SAddPathFromRef(*node, "Oxil6LibraryPathRef", "Oxil6LibraryPath");
        SAddPathFromRef(*node, "RecordDirectoryRef", "RecordDirectory");
    }
}

// Gathers five loose members of the node into one compound member FollowAction. The values are
// held in locals first, so the compound is built after the old members have been dealt with.
void TranslateV406(LAbstractNode *node, LAbstractNode *) {
    TMemberTaker taker(node);
    const double time = taker.TakeFollowTime();
    const std::int32_t actionA = taker.TakeInt("FollowActionA");
    const std::int32_t actionB = taker.TakeInt("FollowActionB");
    const float chanceA = taker.TakeFloat("FollowChanceA", 1.0f);
    const float chanceB = taker.TakeFloat("FollowChanceB", 0.0f);
    // A second member of this name would make later lookups ambiguous, so the document is refused
    // instead.
    if (node->HasMember("FollowAction"))
        SThrowDocumentErrorText("Unexpected member FollowAction");
    LAbstractNode &followAction = *node->AddNewCompoundMember("FollowAction", "FollowAction");
    // The value types matter to later steps: TranslateV417 reads the actions as 32-bit integers
    // and the chances as floats, and TranslateV421 reads FollowTime as a double.
    SAddRemoteableDouble(followAction, "FollowTime", time);
    SAddRemoteableEnum(followAction, "FollowActionA", actionA);
    SAddRemoteableEnum(followAction, "FollowActionB", actionB);
    SAddUserFloat(followAction, "FollowChanceA", chanceA);
    SAddUserFloat(followAction, "FollowChanceB", chanceB);
}

// The text is taken from the node while the arguments are evaluated, hence before Name is added. A
// node that already has a Name is refused before that, with its text still in place.
void TranslateV407(LAbstractNode *node, LAbstractNode *) {
    if (node->HasMember("Name"))
        SThrowDocumentErrorText("Unexpected member Name");
    SAddRemoteableString(*node, "Name", STakeStringValue(*node));
}

// Treats three groups of classes differently: one colour, eight macro colours, or a clip's colour
// that changes class without a new value.
void TranslateV411(LAbstractNode *node, LAbstractNode *) {
    static const std::vector<TClassId> colored = SParseClassIdList(
        "Scene,Track,MasterTrack,AudioTrack,MidiTrack,PlayerTrack,PreHearTrack,AbstractGroupTrack,AbstractSendTrack,"
        "GroupTrack,SendTrack,MetronomeTrack,BrowserTrack,AudioBrowserTrack,MidiBrowserTrack,GroupDeviceBranch,"
        "MidiEffectBranch,AudioBranch,AudioEffectBranch,ReturnBranch,DrumBranch,MidiToAudioBranch,InstrumentBranch");
    static const std::vector<TClassId> groupDevices = SParseClassIdList(
        "GroupDevice,AudioEffectGroupDevice,DrumGroupDevice,InstrumentGroupDevice,MidiEffectGroupDevice,"
        "MidiGroupDevice");
    static const std::vector<TClassId> clips = SParseClassIdList("Clip,AudioClip,MidiClip");
    if (IsOneOf(*node, colored)) {
        LAbstractNode *index = SNodeAtPath(node, "ColorIndex/Value");
        // The stored id is turned into its palette position. A missing ColorIndex gives -1, so a
        // node of these classes ends up with a Color in either case.
        const std::int32_t color = index != nullptr ? SColorIdIndex(SBaseValue(*index).GetValue<std::int32_t>()) : -1;
        SAddIntValued(*node, "RemoteableDocumentColor", "Color", color);
        SRemoveMemberIfPresent(node, "ColorIndex");
    } else if (IsOneOf(*node, groupDevices)) {
        // The eight macros are handled by name, for i = 3 from "MacroColorIndex[3]" to
        // "MacroColor[3]". A macro without an old member still gets a new one, holding -1.
        for (std::int32_t i = 0; i < 8; ++i) {
            // The names stay in std::string locals because the c_str() pointers passed below must
            // remain valid through the whole pass.
            const std::string oldName = SFormat(TFormatter("MacroColorIndex[$1]").Arg(i)).ToStdString();
            const std::string newName = SFormat(TFormatter("MacroColor[$1]").Arg(i)).ToStdString();
            LAbstractNode *old = SMemberIfPresent(node, oldName.c_str());
            // Has to come before the removal in the next statement, after which the old node may
            // no longer be used.
            const std::int32_t color = old != nullptr ? SColorIdIndex(SGetValueAt<std::int32_t>(*old, "Value")) : -1;
            SRemoveMemberIfPresent(node, oldName.c_str());
            SAddIntValued(*node, "RemoteableDocumentColor", newName.c_str(), color);
        }
    } else if (IsOneOf(*node, clips)) {
        // A clip's colour value is kept as it was; only its class changes.
        if (LAbstractNode *index = SMemberIfPresent(node, "ColorIndex")) {
            // In contrast to the two cases above, a clip without a colour gets no new member.
            index->ConvertClass("RemoteableInt", "RemoteableDocumentColor");
            node->RenameMember("ColorIndex", "Color");
        }
    }
}

void TranslateV412(LAbstractNode *node, LAbstractNode *) {
    LAbstractNode *index = SMemberIfPresent(node, "ColorIndex");
    // Here the number sits directly in ColorIndex, without a Value child, and the new member is a
    // plain integer too. A missing ColorIndex is written as -1.
    const std::int32_t color = index != nullptr ? SColorIdIndex(SBaseValue(*index).GetValue<std::int32_t>()) : -1;
    node->AddInt("DocumentColorIndex", color);
    SRemoveMemberIfPresent(node, "ColorIndex");
}

// Moves a tempo and a time signature found in the scene's name into members of their own and cuts
// their text out of the name. A setting whose member already exists is not taken over, and its
// text stays in the name.
void TranslateV413(LAbstractNode *node, LAbstractNode *root) {
    LAbstractNode &document = SRequireRoot(root, 413);
    LAbstractNode *nameMember = SMemberIfPresent(node, "Name");
    if (nameMember == nullptr)
        return;
    // A scene without a Name is acceptable and is skipped, but a Name without a Value is treated
    // as a broken document.
    LAbstractNode *nameValue = SMemberIfPresent(nameMember, "Value");
    if (nameValue == nullptr)
        SThrowDocumentErrorText("Name member should have a value.");
    TString name = SBaseValue(*nameValue).GetValue<TString>();
    TSceneNameSpan span = kNoSceneNameSpan;
    const float tempo = STempoFromSceneName(name, &span);
    if (tempo != kNoSceneTempo && !node->HasMember("Tempo")) {
        // The span's offsets belong to the name as it was searched. Cutting out a tempo at 6 to 12
        // moves the text behind it six places to the left, so the signature must be searched for
        // in the shortened name, as happens below.
        name = WithoutSpan(name, span);
        SAddUserFloat(*node, "Tempo", tempo);
        // An existing switch keeps its value, even if it is off.
        if (!node->HasMember("IsTempoEnabled"))
            SAddRemoteableBool(*node, "IsTempoEnabled", true);
        WidenSessionColumn(document, 150);
    }
    const std::int32_t signature = STimeSignatureFromSceneName(name, &span);
    // The span now holds the position of the signature, as the tempo's span has been used up by
    // this point.
    if (signature != kNoTimeSignature && !node->HasMember("TimeSignatureId")) {
        name = WithoutSpan(name, span);
        SAddIntValued(*node, "RemoteableInt", "TimeSignatureId", signature);
        if (!node->HasMember("IsTimeSignatureEnabled"))
            SAddRemoteableBool(*node, "IsTimeSignatureEnabled", true);
        WidenSessionColumn(document, 188);
    }
    // Written once, after both cuts. With neither setting found, the same text goes back.
    SBaseValue(*nameValue).SetValue(name);
}

} // namespace NDocumentVersions
