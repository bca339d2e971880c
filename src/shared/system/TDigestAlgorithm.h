#pragma once
// MD5 and SHA-1 digests as counted framework objects over OpenSSL's EVP interface: created by kind,
// fed bytes in any number of pieces, and asked for the digest of everything fed so far as often as
// needed (each answer is taken from a copy of the running state).

#include "shared/base/TForgetable.h"
#include "shared/base/TNarrowString.h"
#include "shared/base/TPtr.h"
#include "shared/base/TString.h"

#include <cstdint>
#include <functional>

class TDigestAlgorithm : public TForgetable {
public:
    static constexpr std::int32_t kMD5 = 0;
    static constexpr std::int32_t kSHA1 = 1;

    // Null for a kind other than kMD5 and kSHA1.
    static TPtr<TDigestAlgorithm> Create(std::int32_t kind);

    virtual std::int32_t GetDigestSize() const = 0;
    virtual void Update(const void *data, std::uint64_t length) = 0;
    // The digest of all bytes fed so far, in a buffer of exactly the digest size. More Update calls
    // may follow.
    virtual void Final(TNarrowString &digest) const = 0;
    // Two lower-case hexadecimal digits per byte, high nibble first.
    virtual TString GetHexDigest() const;

    // Reads up to the given number of bytes into the buffer and answers how many it read; 0 or less
    // ends the feeding early (end of data or a failed read). The stream devices adapt to this
    // (UpdateFromDevice in streams/UpdateFromDevice.h), so this layer needs nothing of theirs.
    using TReader = std::function<std::int64_t(std::uint8_t *buffer, std::int64_t count)>;
    // Feeds the next count bytes of the reader, 4096 at a time.
    void UpdateFromReader(const TReader &reader, std::int64_t count);
};
