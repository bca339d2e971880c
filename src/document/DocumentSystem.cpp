/*
 * Brings up the document layer in a fixed order, guarded by a flag that lets the sequence run
 * once; the encoder step can also be called by itself.
 */
#include "document/DocumentSystem.h"

#include "appenv/WebLinks.h"
#include "document/TClassDescription.h"
#include "document/TFileRefEncoder.h"
#include "document/TFileRefMap.h"
#include "document/VersionStepQueries.h"

void SMakeDefaultFileRefEncoderCurrent() {
    if (SCurrentFileRefEncoder())
        return;
    const TPtr<TFileRefEncoder> encoder = TFileRefEncoder::Create(TFileRefMap::Instance());
    encoder->SetThirdFlag(false);
    SResetFileRefEncoderStack(encoder);
}

void SInitDocumentSystem() {
    // A second start would register the version steps and link the registry again.
    static bool started = false;
    if (started)
        return;
    // Set before the steps run, so a step that throws is not repeated by a later call.
    started = true;
    TClassDescription::LinkAll();
    SInitWebLinks();
    SMakeDefaultFileRefEncoderCurrent();
    NDocumentVersions::SInitVersionSteps();
}
