#pragma once
// ListX: list helpers, including random picks and shuffles.
//
// Draws: the unseeded forms use the engine's shared generator (RandomIndex,
// RandomItem) or a fresh clock-seeded one (Shuffle); the seeded forms use a
// fresh generator made from the seed, so a seed always gives the same
// result. Integer draws exclude the upper bound.
//
// RandomItem and ShuffleRandomItem throw std::out_of_range with
// kEmptyListMessage on an empty list; FirstItem and LastItem throw
// std::out_of_range too. RandomIndex of an empty list is 0 (the draw in
// [0, 0) gives its lower bound).

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/math/Random.h"

namespace PellkinTools::Core::Extensions::ListX {

inline constexpr const char* kEmptyListMessage = "Can't get a random item from an empty list !";

namespace detail {
inline engine::RandomGenerator Seeded(int seed) {
    return engine::RandomGenerator(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}
inline int Count(std::size_t size) { return static_cast<int>(size); }
template <class T>
void ShuffleWith(std::vector<T>& list, engine::RandomGenerator& random) {
    int n = Count(list.size());
    while (n > 1) {
        int k = random.Range(0, n);
        --n;
        using std::swap;
        swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
    }
}
}  // namespace detail

template <class T>
T& FirstItem(std::vector<T>& list) {
    return list.at(0);
}
template <class T>
const T& FirstItem(const std::vector<T>& list) {
    return list.at(0);
}
template <class T>
T& LastItem(std::vector<T>& list) {
    return list.at(list.size() - 1);
}
template <class T>
const T& LastItem(const std::vector<T>& list) {
    return list.at(list.size() - 1);
}

// Appends the item unless an equal one is there; true when it was added.
template <class T>
bool AddIfNotContains(std::vector<T>& list, const T& item) {
    if (std::find(list.begin(), list.end(), item) != list.end()) return false;
    list.push_back(item);
    return true;
}
// The same for each item in order (an item twice in `items` is added once).
template <class T>
void AddIfNotContains(std::vector<T>& list, const std::vector<T>& items) {
    if (&items == &list) return;  // everything is there already
    for (const T& item : items) AddIfNotContains(list, item);
}

// Removes the first equal element; true when there was one.
template <class T>
bool RemoveIfContains(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
// The same for each item in order.
template <class T>
void RemoveIfContains(std::vector<T>& list, const std::vector<T>& items) {
    if (&items == &list) {
        list.clear();  // every element removes one equal to it
        return;
    }
    for (const T& item : items) RemoveIfContains(list, item);
}

template <class T>
int RandomIndex(const std::vector<T>& list) {
    return engine::Random::Range(0, detail::Count(list.size()));
}
template <class T>
int RandomIndex(const std::vector<T>& list, int seed) {
    return detail::Seeded(seed).Range(0, detail::Count(list.size()));
}

template <class T>
const T& RandomItem(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range(kEmptyListMessage);
    return list[static_cast<std::size_t>(RandomIndex(list))];
}
template <class T>
const T& RandomItem(const std::vector<T>& list, int seed) {
    if (list.empty()) throw std::out_of_range(kEmptyListMessage);
    return list[static_cast<std::size_t>(RandomIndex(list, seed))];
}

// In place: while n > 1, draw k in [0, n), decrease n, swap k and n.
template <class T>
void Shuffle(std::vector<T>& list) {
    engine::RandomGenerator random = engine::RandomGenerator::FromClock();
    detail::ShuffleWith(list, random);
}
template <class T>
void Shuffle(std::vector<T>& list, int seed) {
    engine::RandomGenerator random = detail::Seeded(seed);
    detail::ShuffleWith(list, random);
}

// The element at seed mod Count of a copy shuffled with seed / Count: seeds
// 0 … Count − 1 visit every element once in one shuffled order, the next
// Count seeds in another, and so on. Negative seeds continue the pattern
// downwards (floor division, non-negative remainder), so −Count … −1 also
// visit every element once.
template <class T>
T ShuffleRandomItem(const std::vector<T>& list, int seed) {
    if (list.empty()) throw std::out_of_range(kEmptyListMessage);
    const int count = detail::Count(list.size());
    int round = seed / count;
    int index = seed % count;
    if (index < 0) {
        index += count;
        --round;
    }
    std::vector<T> copy = list;
    Shuffle(copy, round);
    return copy[static_cast<std::size_t>(index)];
}

}  // namespace PellkinTools::Core::Extensions::ListX
