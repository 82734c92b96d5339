#pragma once
// UiRectX: set one edge of a UI rect through its offsets (the distances of
// its corners from their anchors): left and bottom through the minimum
// offset, right and top through the maximum offset, negated, so that a
// positive value always moves the edge inwards. The other component of the
// offset is left as it is.
//
// For any rect type with minimum and maximum offsets as Vector2, either as
// properties (OffsetMin() / OffsetMin(v)) or as fields (offsetMin), so that
// the tools library need not link the UI toolkit.

#include <concepts>

#include "engine/math/Vector.h"

namespace PellkinTools::Core::Extensions::UiRectX {

namespace detail {
template <class R>
concept OffsetProperties = requires(R& r, engine::Vector2 v) {
    { r.OffsetMin() } -> std::convertible_to<engine::Vector2>;
    { r.OffsetMax() } -> std::convertible_to<engine::Vector2>;
    r.OffsetMin(v);
    r.OffsetMax(v);
};
template <class R>
concept OffsetFields = requires(R& r) {
    { r.offsetMin } -> std::convertible_to<engine::Vector2>;
    { r.offsetMax } -> std::convertible_to<engine::Vector2>;
};

template <bool Max, class R>
engine::Vector2 Get(R& r) {
    if constexpr (OffsetProperties<R>)
        return Max ? r.OffsetMax() : r.OffsetMin();
    else
        return Max ? r.offsetMax : r.offsetMin;
}
template <bool Max, class R>
void Set(R& r, engine::Vector2 v) {
    if constexpr (OffsetProperties<R>) {
        if constexpr (Max)
            r.OffsetMax(v);
        else
            r.OffsetMin(v);
    } else {
        (Max ? r.offsetMax : r.offsetMin) = v;
    }
}
}  // namespace detail

template <class R>
concept UiRectLike = detail::OffsetProperties<R> || detail::OffsetFields<R>;

template <UiRectLike R>
void SetLeft(R& r, float v) {
    engine::Vector2 o = detail::Get<false>(r);
    detail::Set<false>(r, {v, o.y});
}
template <UiRectLike R>
void SetRight(R& r, float v) {
    engine::Vector2 o = detail::Get<true>(r);
    detail::Set<true>(r, {-v, o.y});
}
template <UiRectLike R>
void SetTop(R& r, float v) {
    engine::Vector2 o = detail::Get<true>(r);
    detail::Set<true>(r, {o.x, -v});
}
template <UiRectLike R>
void SetBottom(R& r, float v) {
    engine::Vector2 o = detail::Get<false>(r);
    detail::Set<false>(r, {o.x, v});
}

}  // namespace PellkinTools::Core::Extensions::UiRectX
