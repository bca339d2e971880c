#pragma once
// The framework's tagged union: the value semantics and the ordering of a standard variant
// (alternative index first, then value), plus an empty state with index -1, which a default-constructed
// variant has. Reading the wrong alternative, or visiting an empty variant, throws
// zorvant::estd::bad_variant_access.

#include "shared/base/bad_variant_access.h"

#include <compare>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>

namespace zorvant::estd {

template <class... Ts> class variant;

namespace detail {

// Lets the converting constructor recognise a variant, so that copying or moving one is not taken
// for storing a value.
template <class T> struct is_variant : std::false_type {};
template <class... Ts> struct is_variant<variant<Ts...>> : std::true_type {};

} // namespace detail

template <class... Ts> class variant {
public:
    using storage_type = std::variant<std::monostate, Ts...>;

    constexpr variant() noexcept = default;
    // The rules of std::variant choose the alternative: for variant<int, std::string>, "abc"
    // becomes the string and index() is 1. A monostate argument is excluded, so the empty state
    // comes from default construction or reset instead.
    template <class T>
    requires(
        !detail::is_variant<std::remove_cvref_t<T>>::value && !std::is_same_v<std::remove_cvref_t<T>, std::monostate> &&
        std::is_constructible_v<
            storage_type, T>) constexpr variant(T &&value) noexcept(std::is_nothrow_constructible_v<storage_type, T>)
        : mStorage(std::forward<T>(value)) {}
    template <std::size_t I, class... Args>
    constexpr explicit variant(std::in_place_index_t<I>, Args &&...arguments)
        : mStorage(std::in_place_index<I + 1>, std::forward<Args>(arguments)...) {}
    template <class T, class... Args>
    constexpr explicit variant(std::in_place_type_t<T>, Args &&...arguments)
        : mStorage(std::in_place_type<T>, std::forward<Args>(arguments)...) {}

    // -1 when empty.
    constexpr int index() const noexcept { return static_cast<int>(mStorage.index()) - 1; }
    constexpr bool empty() const noexcept { return mStorage.index() == 0; }
    constexpr void reset() noexcept { mStorage.template emplace<0>(); }

    template <class T, class... Args> T &emplace(Args &&...arguments) {
        return mStorage.template emplace<T>(std::forward<Args>(arguments)...);
    }
    template <std::size_t I, class... Args> auto &emplace(Args &&...arguments) {
        return mStorage.template emplace<I + 1>(std::forward<Args>(arguments)...);
    }

    void swap(variant &other) noexcept(std::is_nothrow_swappable_v<storage_type>) { mStorage.swap(other.mStorage); }

    // The empty state sorts before every value.
    friend constexpr bool operator==(const variant &, const variant &) = default;
    // Exists if all alternatives support <=>; otherwise the operator< below takes its place, and
    // >, <= and >= are then not available. The two constraints exclude each other. In variant<int,
    // std::string>, 7 sorts before "a" because index 0 comes before 1.
    friend constexpr auto operator<=>(const variant &left,
                                      const variant &right) requires(std::three_way_comparable<Ts> &&...) {
        return left.mStorage <=> right.mStorage;
    }
    friend constexpr bool operator<(const variant &left,
                                    const variant &right) requires(!(std::three_way_comparable<Ts> && ...)) {
        return left.mStorage < right.mStorage;
    }

    storage_type &storage() noexcept { return mStorage; }
    const storage_type &storage() const noexcept { return mStorage; }

private:
    storage_type mStorage;
};

template <class T, class... Ts> constexpr bool holds_alternative(const variant<Ts...> &value) noexcept {
    return std::holds_alternative<T>(value.storage());
}

// A null pointer, an empty variant and a different alternative all give null.
template <std::size_t I, class... Ts> constexpr auto *get_if(variant<Ts...> *value) noexcept {
    return value == nullptr ? nullptr : std::get_if<I + 1>(&value->storage());
}
template <std::size_t I, class... Ts> constexpr const auto *get_if(const variant<Ts...> *value) noexcept {
    return value == nullptr ? nullptr : std::get_if<I + 1>(&value->storage());
}
template <class T, class... Ts> constexpr T *get_if(variant<Ts...> *value) noexcept {
    return value == nullptr ? nullptr : std::get_if<T>(&value->storage());
}
template <class T, class... Ts> constexpr const T *get_if(const variant<Ts...> *value) noexcept {
    return value == nullptr ? nullptr : std::get_if<T>(&value->storage());
}

template <std::size_t I, class... Ts> constexpr auto &get(variant<Ts...> &value) {
    auto *held = get_if<I>(&value);
    if (held == nullptr)
        throw bad_variant_access();
    return *held;
}
template <std::size_t I, class... Ts> constexpr const auto &get(const variant<Ts...> &value) {
    const auto *held = get_if<I>(&value);
    if (held == nullptr)
        throw bad_variant_access();
    return *held;
}
// The named parameter is an lvalue, so this calls the lvalue overload with its check and then
// moves from the result.
template <std::size_t I, class... Ts> constexpr auto &&get(variant<Ts...> &&value) { return std::move(get<I>(value)); }
template <class T, class... Ts> constexpr T &get(variant<Ts...> &value) {
    T *held = get_if<T>(&value);
    if (held == nullptr)
        throw bad_variant_access();
    return *held;
}
template <class T, class... Ts> constexpr const T &get(const variant<Ts...> &value) {
    const T *held = get_if<T>(&value);
    if (held == nullptr)
        throw bad_variant_access();
    return *held;
}
template <class T, class... Ts> constexpr T &&get(variant<Ts...> &&value) { return std::move(get<T>(value)); }

namespace detail {

// Checks for emptiness before std::visit runs, so the exception is the framework's own. storage()
// has no rvalue overload, so the visitor gets lvalues even when a temporary variant is visited.
template <class Variant> decltype(auto) storage_of(Variant &&value) {
    if (value.empty())
        throw bad_variant_access();
    return (std::forward<Variant>(value).storage());
}

// Index 1 is the first real alternative. The visitor's result for it becomes the return type of
// the whole visit, and other results are converted to it: a visitor returning its argument by
// value from variant<int, double> yields 2 for 2.5.
template <class Variant>
using first_alternative_t = decltype(std::get<1>(std::declval<std::remove_reference_t<Variant> &>().storage()));

} // namespace detail

// Calls the visitor with the values held; any empty variant among them throws bad_variant_access.
template <class Visitor, class... Variants> decltype(auto) visit(Visitor &&visitor, Variants &&...values) {
    using Result = std::invoke_result_t<Visitor &&, detail::first_alternative_t<Variants>...>;
    return std::visit(
        [&visitor](auto &&...held) -> Result {
            // std::visit instantiates the lambda for the monostate too; this branch spares the
            // visitor an overload for it.
            if constexpr ((std::is_same_v<std::remove_cvref_t<decltype(held)>, std::monostate> || ...))
                throw bad_variant_access(); // excluded above; keeps the instantiation well-formed
            else
                return std::invoke(std::forward<Visitor>(visitor), std::forward<decltype(held)>(held)...);
        },
        detail::storage_of(std::forward<Variants>(values))...);
}

} // namespace zorvant::estd
