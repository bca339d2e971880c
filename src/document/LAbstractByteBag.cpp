/*
 * Fails each attempt to clone a byte bag, so cloning a tree that holds one fails too.
 */
#include "document/LAbstractByteBag.h"

#include "document/SThrowDocumentError.h"

TPtr<LAbstractNode> LAbstractByteBag::Clone() const {
    TString message("Internal error; please report as a bug. (Trying to clone ByteBag ");
    message += ClassId().Name();
    message += ".)";
    SThrowDocumentError(message);
}
