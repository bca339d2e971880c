/*
 * Throws document errors and checks their wording, their key and the document they name. The name
 * comes from a current device shared by the whole process, which the throwing functions look up
 * themselves. Each test that sets this device clears it again at its end, because the next test
 * expects to start without one. The scoped text content replaces the registered message while a
 * test runs.
 */
#include "document/SThrowDocumentError.h"

#include "document/ABinStream.h"
#include "document/SCurrentDocumentDevice.h"
#include "document_stream_device.h"
#include "shared/base/RegisteredTexts.h"

#include <gtest/gtest.h>

using document_testing::ErrorOf;
using document_testing::TByteDevice;
using document_testing::TTextContentScope;

TEST(SThrowDocumentError, TheErrorNamesTheCurrentDocument) {
    const TTextContentScope text(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "$1: $2");
    // Without a current device the place of the document name stays empty, so the message begins
    // with the separator.
    EXPECT_EQ(ErrorOf([] { SThrowDocumentErrorText("broken"); }), ": broken");
    const TPtr<TByteDevice> device = TByteDevice::Make();
    SSetCurrentDocumentDevice(TPtr<AStreamDevice>(device.Get()));
    EXPECT_EQ(ErrorOf([] { SThrowDocumentError(TString("broken")); }), "/documents/Song.doc: broken");
    try {
        SThrowDocumentErrorText("keyed");
    } catch (const TException &error) {
        // The key names the registered text, not the words passed in, so callers can recognise the
        // error in whatever language it is worded.
        EXPECT_EQ(error.GetKey().ToStdString(), "sErrorDocumentCorruptWhileReading");
    }
    SSetCurrentDocumentDevice(nullptr);
}

// The scanner loads no language texts: a registered text without content is worded in English, and
// the error keeps its key.
TEST(SThrowDocumentError, ATextWithoutContentIsWordedInEnglish) {
    // Empty content makes the error fall back to a built-in English sentence with the same two
    // parts, document and reason.
    const TTextContentScope text(NTexts::ACompound::sErrorDocumentCorruptWhileReading, "");
    const TPtr<TByteDevice> device = TByteDevice::Make();
    SSetCurrentDocumentDevice(TPtr<AStreamDevice>(device.Get()));
    EXPECT_EQ(ErrorOf([] { SThrowDocumentError(TString("broken")); }),
              "The document /documents/Song.doc is corrupt: broken");
    try {
        SThrowDocumentErrorText("keyed");
    } catch (const TException &error) {
        EXPECT_EQ(error.GetKey().ToStdString(), "sErrorDocumentCorruptWhileReading");
    }
    SSetCurrentDocumentDevice(nullptr);
}

TEST(SCurrentDocumentDevice, TheStreamIsKeptAndFollowsTheDevice) {
    ABinStream &stream = SCurrentDocumentStream();
    // Holds only if the tests before have cleared the current device.
    EXPECT_EQ(stream.Device(), nullptr);
    const TPtr<TByteDevice> device = TByteDevice::Make();
    SSetCurrentDocumentDevice(TPtr<AStreamDevice>(device.Get()));
    // The stream is one lasting object: changing the device keeps its address, so a reference
    // taken earlier stays valid and sees the new device.
    EXPECT_EQ(&SCurrentDocumentStream(), &stream);
    EXPECT_EQ(SCurrentDocumentStream().Device(), device.Get());
    SSetCurrentDocumentDevice(nullptr);
    EXPECT_EQ(SCurrentDocumentStream().Device(), nullptr);
}
