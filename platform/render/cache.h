/*
 * A small least-recently-used cache keyed by text, with a cost budget (bytes
 * of decoded pixels, or a count of layouts). The renderer keeps decoded
 * images and text layouts in these so that a frame redraws without decoding
 * or shaping again. Private to the render folder.
 */
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace platform::render_detail {

template <class Value> class LruCache {
  public:
    explicit LruCache(std::size_t budget) : m_budget(budget) {}

    // The cached value, marked as most recently used; nullptr when absent.
    Value* find(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return &it->second->value;
    }

    // Stores a value, replacing an older one under the same key, and drops
    // the least recently used entries while the total cost is over budget.
    // The newest entry always stays, even when it alone is over budget.
    Value& put(const std::string& key, Value value, std::size_t cost) {
        erase(key);
        m_entries.push_front(Entry{key, std::move(value), cost});
        m_index.emplace(key, m_entries.begin());
        m_total += cost;
        while (m_total > m_budget && m_entries.size() > 1) {
            auto& last = m_entries.back();
            m_total -= last.cost;
            m_index.erase(last.key);
            m_entries.pop_back();
        }
        return m_entries.front().value;
    }

    void erase(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_total -= it->second->cost;
        m_entries.erase(it->second);
        m_index.erase(it);
    }

    // Drops every entry that pred(key, value) accepts; gives how many it
    // dropped.
    template <class Pred> std::size_t erase_if(Pred pred) {
        std::size_t dropped = 0;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (!pred(it->key, it->value)) {
                ++it;
                continue;
            }
            m_total -= it->cost;
            m_index.erase(it->key);
            it = m_entries.erase(it);
            ++dropped;
        }
        return dropped;
    }

    // Whether pred(key, value) accepts any entry.
    template <class Pred> bool any_of(Pred pred) const {
        for (const Entry& e : m_entries)
            if (pred(e.key, e.value))
                return true;
        return false;
    }

    void clear() {
        m_entries.clear();
        m_index.clear();
        m_total = 0;
    }

    std::size_t size() const { return m_entries.size(); }
    // Whether an entry of this cost fits beside the others without dropping one.
    bool fits(std::size_t cost) const { return m_total + cost <= m_budget; }
    // The entry that would be dropped first; nullptr when empty.
    const Value* least_recent() const { return m_entries.empty() ? nullptr : &m_entries.back().value; }

  private:
    struct Entry {
        std::string key;
        Value value;
        std::size_t cost;
    };
    std::size_t m_budget;
    std::size_t m_total = 0;
    std::list<Entry> m_entries;
    std::unordered_map<std::string, typename std::list<Entry>::iterator> m_index;
};

} // namespace platform::render_detail
