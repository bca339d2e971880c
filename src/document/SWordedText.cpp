/*
 * Returns the registered text unless it is empty; the substitute keeps its class name and key.
 */
#include "document/SWordedText.h"

TText SWordedText(const TText &registered, const char16_t *wording) {
    if (!registered.Text().IsEmpty())
        return registered;
    return TText(TString(wording), registered.ClassName(), registered.HasKey() ? registered.Key() : nullptr);
}
