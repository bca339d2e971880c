#pragma once
// The operations of the steps of versions 367, 375 and 376: the modulation amounts of a vector
// instrument's connection, and the transition mode of the delays as a timeable smoothing mode.

#include "document/LAbstractNode.h"

namespace NDocumentVersions {

// The Float at "ModulationAmounts[i]/Value" set to 0 for each i of 0 to 9 that the node has.
void SZeroModulationAmounts(LAbstractNode &node);
// The int "Value" of "DelayTransitionMode" becomes the TimeableEnum "DelayLine_SmoothingMode" at the
// end; nothing without "DelayTransitionMode".
void SMoveDelayTransitionMode(LAbstractNode &node);

} // namespace NDocumentVersions
