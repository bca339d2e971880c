#pragma once
// The track classes of the steps that treat a track and the devices in its chain apart: every class
// of track a song holds, the abstract ones included.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// Whether the node's class id (base-type id 0 and the name) is one of the track classes.
bool SIsTrackNode(const LAbstractNode &node);

} // namespace NDocumentVersions
