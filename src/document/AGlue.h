#pragma once
// AGlue: what attaches a child document object to its container: the embedded glue of a compound
// member (AMemberBase) or the node of a list element. The glue holds a counted reference to the child,
// and the child points back to the glue while it is attached, so that a child can tell its holder and
// the path under which it is held.
//
// A glue is a plain object of its container, not counted, and not copied.

#include "document/ACompound.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>

class ABinStream;
class ATextStream;
class TDocumentSchema;

class AGlue {
public:
    explicit AGlue(TPtr<ACompound> child = nullptr);
    AGlue(const AGlue &) = delete;
    AGlue &operator=(const AGlue &) = delete;
    // Clears the child's back-link and releases the child.
    virtual ~AGlue();

    virtual std::int32_t Index() const = 0;
    virtual TString Name() const = 0;
    virtual TString DisplayName() const = 0;
    // The name of the member in the source of its class; empty here.
    virtual TString SourceName() const { return TString(); }
    // The compound that holds the glue.
    virtual ACompound *Owner() const = 0;
    virtual bool IsRegistered() const { return true; }
    // The child takes the other glue's child's values.
    virtual void AssignFrom(AGlue &other, bool allMembers);
    // "=", the child's text, ";".
    virtual void ReadText(ATextStream &stream);
    virtual void ReadBinary(ABinStream &stream, const TDocumentSchema *schema);
    // " =", the child's text, ";" and a line end.
    virtual void WriteText(ATextStream &stream);
    virtual void WriteBinary(ABinStream &stream);

    ACompound *Child() const noexcept { return mChild.Get(); }
    const TPtr<ACompound> &ChildPtr() const noexcept { return mChild; }
    // Attaches another child: the old one is detached and released, the new one points back here.
    void SetChild(TPtr<ACompound> child);
    // The child, which a broken container might lack; writing or reading through an empty glue would
    // leave the stream out of step with the document, so that stops the process.
    ACompound &RequiredChild() const;

private:
    void Detach() noexcept;

    TPtr<ACompound> mChild;
};
