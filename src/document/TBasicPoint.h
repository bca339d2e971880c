#pragma once
// The point of the document model's base type "Point": two coordinates, x first.

template <class T> struct TBasicPoint {
    T mX{};
    T mY{};

    bool operator==(const TBasicPoint &) const = default;
};
