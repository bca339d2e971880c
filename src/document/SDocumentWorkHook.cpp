/*
 * Forwards to the framework's document-step hook with zeros for all arguments.
 */
#include "document/SDocumentWorkHook.h"

void SCallDocumentWorkHook() { SCallDocumentStepHook(0, 0, 0, 0); }
