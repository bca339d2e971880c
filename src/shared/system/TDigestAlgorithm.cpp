/*
 * Computes MD5 or SHA-1 digests piece by piece over an OpenSSL context. Create picks the method,
 * Update or UpdateFromReader feeds the bytes, and GetHexDigest turns the raw bytes from Final into
 * text. Reading a digest leaves the running state as it was, so more data may follow.
 */
#include "shared/system/TDigestAlgorithm.h"

#include "shared/base/FatalExit.h"

#include <openssl/evp.h>

#include <span>
#include <string_view>

namespace {

// One class for both kinds: they differ only in the EVP method.
class TEvpDigestAlgorithm final : public TDigestAlgorithm {
public:
    explicit TEvpDigestAlgorithm(const EVP_MD *method) : mContext(EVP_MD_CTX_new()) {
        if (mContext == nullptr || EVP_DigestInit_ex(mContext, method, nullptr) != 1) {
            SFatalOutOfMemory();
        }
    }
    ~TEvpDigestAlgorithm() override { EVP_MD_CTX_free(mContext); }

    std::int32_t GetDigestSize() const override { return EVP_MD_CTX_get_size(mContext); }

    void Update(const void *data, std::uint64_t length) override {
        EVP_DigestUpdate(mContext, data, static_cast<std::size_t>(length));
    }

    void Final(TNarrowString &digest) const override {
        unsigned char bytes[EVP_MAX_MD_SIZE] = {};
        unsigned int size = 0;
        EVP_MD_CTX *copy = EVP_MD_CTX_new();
        // Finishing a context ends its use for further data, so a copy is finished instead. That
        // is what lets this method be const and be called repeatedly.
        if (copy == nullptr || EVP_MD_CTX_copy_ex(copy, mContext) != 1 || EVP_DigestFinal_ex(copy, bytes, &size) != 1) {
            EVP_MD_CTX_free(copy);
            SFatalOutOfMemory();
        }
        EVP_MD_CTX_free(copy);
        digest = TNarrowString(std::string_view(reinterpret_cast<const char *>(bytes), size));
    }

private:
    EVP_MD_CTX *mContext;
};

} // namespace

TPtr<TDigestAlgorithm> TDigestAlgorithm::Create(std::int32_t kind) {
    switch (kind) {
    case kMD5:
        return TPtr<TDigestAlgorithm>(new TEvpDigestAlgorithm(EVP_md5()));
    case kSHA1:
        return TPtr<TDigestAlgorithm>(new TEvpDigestAlgorithm(EVP_sha1()));
    default:
        // An unknown kind gives null, which the caller must check before use.
        return nullptr;
    }
}

TString TDigestAlgorithm::GetHexDigest() const {
    TNarrowString digest;
    Final(digest);
    return TString::HexOfBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(digest.Data()), digest.Length()));
}

void TDigestAlgorithm::UpdateFromReader(const TReader &reader, std::int64_t count) {
    std::uint8_t buffer[4096];
    std::int64_t fed = 0;
    while (fed < count) {
        // Asks for one buffer at most: a count of 10000 is read as 4096, 4096 and 1808. A count of
        // 0 or less reads nothing.
        const std::int64_t want = count - fed < std::int64_t{sizeof buffer} ? count - fed : std::int64_t{sizeof buffer};
        const std::int64_t got = reader(buffer, want);
        // A reader that gives nothing would otherwise keep the loop turning forever.
        if (got <= 0) {
            // Nothing tells the caller of the early end; the digest then covers just the bytes fed
            // so far.
            return;
        }
        // A short read is fed as it is and the loop asks for the rest. A reader that reports more
        // than was asked is held to that amount, or Update would read past the buffer.
        Update(buffer, static_cast<std::uint64_t>(got > want ? want : got));
        fed += got > want ? want : got;
    }
}
