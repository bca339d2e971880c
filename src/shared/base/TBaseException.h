#pragma once
// TBaseException: the abstract base of the framework's exceptions (TException). Not an
// AAllocatable: exceptions live in the runtime's exception storage and the general heap.

#include <string>

class TBaseException {
public:
    TBaseException() noexcept = default;
    TBaseException(const TBaseException &) noexcept = default;
    TBaseException &operator=(const TBaseException &) noexcept = default;
    virtual ~TBaseException() = default;

    // The message as UTF-8.
    virtual std::string GetMessageUtf8() const = 0;
};
