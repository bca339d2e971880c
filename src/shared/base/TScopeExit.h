#pragma once
// TScopeExit: runs one callable when the scope ends, however it ends.

#include <functional>
#include <utility>

class TScopeExit {
public:
    explicit TScopeExit(std::function<void()> onExit) : mOnExit(std::move(onExit)) {}
    TScopeExit(const TScopeExit &) = delete;
    TScopeExit &operator=(const TScopeExit &) = delete;
    ~TScopeExit() {
        // An empty callable would throw from a destructor and terminate the process.
        if (mOnExit)
            mOnExit();
    }

private:
    std::function<void()> mOnExit;
};
