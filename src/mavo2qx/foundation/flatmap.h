// A map kept as one sorted vector: one allocation for all its entries, lookups by binary search. It serves
// data that is built once and then read, such as the attributes of source parts: a loaded project holds
// millions of attributes, and a node-based map would spend more on allocations than on reading the file.
//
// The interface follows std::map where it can. The difference that matters: inserting or erasing moves
// entries, so every iterator, pointer and reference into the map is invalid afterwards.
#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename Key, typename Value, typename Compare = std::less<>>
class FlatMap {
public:
    using key_type = Key;
    using mapped_type = Value;
    using value_type = std::pair<Key, Value>;
    using container_type = std::vector<value_type>;
    using iterator = typename container_type::iterator;
    using const_iterator = typename container_type::const_iterator;
    using size_type = typename container_type::size_type;

    FlatMap() = default;
    // As std::map: of equal keys the first one is kept.
    FlatMap(std::initializer_list<value_type> items) { AssignUnsorted(container_type(items), false); }

    // Takes entries already in key order without equal keys.
    static FlatMap FromSorted(container_type items) {
        FlatMap map;
        map.m_items = std::move(items);
        return map;
    }

    // Takes entries in any order; of equal keys the last (lastWins) or the first is kept.
    void AssignUnsorted(container_type items, bool lastWins) {
        StableSort(items.begin(), items.end(), KeyLess());
        auto out = items.begin();
        for (auto in = items.begin(); in != items.end();) {
            auto next = in + 1;
            while (next != items.end() && !Compare()(in->first, next->first)) {
                ++next; // same key
            }
            auto keep = lastWins ? next - 1 : in;
            if (out != keep) {
                *out = std::move(*keep);
            }
            ++out;
            in = next;
        }
        items.erase(out, items.end());
        m_items = std::move(items);
    }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const_iterator cbegin() const { return m_items.cbegin(); }
    const_iterator cend() const { return m_items.cend(); }
    size_type size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(size_type n) { m_items.reserve(n); }

    template <typename K>
    iterator lower_bound(const K& key) {
        return std::lower_bound(m_items.begin(), m_items.end(), key, KeyLess());
    }
    template <typename K>
    const_iterator lower_bound(const K& key) const {
        return std::lower_bound(m_items.begin(), m_items.end(), key, KeyLess());
    }
    template <typename K>
    iterator find(const K& key) {
        auto it = lower_bound(key);
        return it != m_items.end() && !Compare()(key, it->first) ? it : m_items.end();
    }
    template <typename K>
    const_iterator find(const K& key) const {
        auto it = lower_bound(key);
        return it != m_items.end() && !Compare()(key, it->first) ? it : m_items.end();
    }
    // As find, trying the place `hint` first, and leaving `hint` at the place of the key: the entry found,
    // or where the key would go. Lookups that repeat in the same order over maps of the same layout, such
    // as the attributes of parts of one type, then find their key at the first try, and tell that a key is
    // missing from the two entries around its place.
    template <typename K>
    const_iterator find(const K& key, std::size_t& hint) const {
        const std::size_t size = m_items.size();
        if (hint < size) {
            const auto order = m_items[hint].first <=> key;
            if (order == 0) {
                return m_items.begin() + static_cast<std::ptrdiff_t>(hint);
            }
            if (order > 0 && (hint == 0 || Compare()(m_items[hint - 1].first, key))) {
                return m_items.end();
            }
        } else if (hint == size && size != 0 && Compare()(m_items.back().first, key)) {
            return m_items.end();
        }
        const auto it = lower_bound(key);
        hint = static_cast<std::size_t>(it - m_items.begin());
        return it != m_items.end() && !Compare()(key, it->first) ? it : m_items.end();
    }
    template <typename K>
    size_type count(const K& key) const {
        return find(key) != m_items.end() ? 1 : 0;
    }
    template <typename K>
    bool contains(const K& key) const {
        return find(key) != m_items.end();
    }
    template <typename K>
    Value& at(const K& key) {
        auto it = find(key);
        if (it == m_items.end()) {
            throw std::out_of_range("FlatMap::at");
        }
        return it->second;
    }
    template <typename K>
    const Value& at(const K& key) const {
        auto it = find(key);
        if (it == m_items.end()) {
            throw std::out_of_range("FlatMap::at");
        }
        return it->second;
    }

    // Inserts when the key is missing; the bool tells whether it did.
    std::pair<iterator, bool> emplace(Key key, Value value) {
        auto it = lower_bound(key);
        if (it != m_items.end() && !Compare()(key, it->first)) {
            return {it, false};
        }
        return {m_items.emplace(it, std::move(key), std::move(value)), true};
    }
    std::pair<iterator, bool> insert_or_assign(Key key, Value value) {
        auto [it, inserted] = emplace(std::move(key), Value());
        it->second = std::move(value);
        return {it, inserted};
    }
    Value& operator[](Key key) { return emplace(std::move(key), Value()).first->second; }

    template <typename K>
    size_type erase(const K& key) {
        auto it = find(key);
        if (it == m_items.end()) {
            return 0;
        }
        m_items.erase(it);
        return 1;
    }
    iterator erase(const_iterator it) { return m_items.erase(it); }
    // Removes the entries for which `pred(entry)` holds, keeping the order of the others.
    template <typename Pred>
    size_type erase_if(Pred pred) {
        return std::erase_if(m_items, pred);
    }
    // Gives back the room that erasing left.
    void shrink_to_fit() { m_items.shrink_to_fit(); }
    bool operator==(const FlatMap& other) const = default;

    // A stable sort that does not allocate for the few entries a map of part attributes has; longer ranges
    // take std::stable_sort, so a hostile input cannot make it quadratic.
    template <typename It, typename Less>
    static void StableSort(It first, It last, Less less) {
        if (last - first > 32) {
            std::stable_sort(first, last, less);
            return;
        }
        for (It i = first; i != last; ++i) {
            for (It j = i; j != first && less(*j, *(j - 1)); --j) {
                std::iter_swap(j, j - 1);
            }
        }
    }

private:
    struct KeyLess {
        template <typename K>
        bool operator()(const value_type& a, const K& b) const {
            return Compare()(a.first, b);
        }
        bool operator()(const value_type& a, const value_type& b) const {
            return Compare()(a.first, b.first);
        }
    };

    container_type m_items;
};
