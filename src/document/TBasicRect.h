#pragma once
// The rectangle of the document model's base type "Rect": four coordinates in their storage order
// (top, left, bottom, right), which is also the order in which documents carry them.

template <class T> struct TBasicRect {
    T mTop{};
    T mLeft{};
    T mBottom{};
    T mRight{};

    bool operator==(const TBasicRect &) const = default;
};
