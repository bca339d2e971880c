/*
 * Parses the class list on the first call and keeps it for the process, so later calls only search
 * it; the initialisation of the function-local static is thread-safe.
 */
#include "document/versions/STrackClasses.h"

#include "document/SParseClassIdList.h"
#include "document/TVersionStep.h"

#include <vector>

namespace NDocumentVersions {

bool SIsTrackNode(const LAbstractNode &node) {
    static const std::vector<TClassId> classes =
        SParseClassIdList("Track,MasterTrack,AudioTrack,MidiTrack,PlayerTrack,PreHearTrack,AbstractGroupTrack,"
                          "AbstractSendTrack,GroupTrack,SendTrack,MetronomeTrack,BrowserTrack,AudioBrowserTrack,"
                          "MidiBrowserTrack");
    return SContainsClassId(classes, node.ClassId());
}

} // namespace NDocumentVersions
