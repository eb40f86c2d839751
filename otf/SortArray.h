// An ordered array of objects with an in-place quicksort by a comparison that the caller gives.
// The array owns its elements.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kelvaro {

template <typename T>
class CSortArray {
public:
    // Negative when the first belongs before the second, positive otherwise.
    using CompareFunction = int (*)(const T* first, const T* second);

    std::size_t GetSize() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    // Out-of-range index: std::out_of_range.
    T* GetAt(std::size_t index) const { return m_items.at(index).get(); }
    T* operator[](std::size_t index) const { return GetAt(index); }
    void Add(std::unique_ptr<T> item) { m_items.push_back(std::move(item)); }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    // Quicksort, the first element of each range as the pivot.
    void Sort(CompareFunction compare) {
        if (m_items.size() > 1) QuickSort(compare, 0, m_items.size() - 1);
    }

private:
    void QuickSort(CompareFunction compare, std::size_t low, std::size_t high) {
        // Recurse into the smaller part, loop over the larger one: the depth stays logarithmic.
        while (low < high) {
            const T* pivot = m_items[low].get();
            std::size_t store = low;
            for (std::size_t i = low + 1; i <= high; ++i) {
                if (compare(m_items[i].get(), pivot) < 0) {
                    ++store;
                    std::swap(m_items[store], m_items[i]);
                }
            }
            std::swap(m_items[low], m_items[store]);
            if (store - low < high - store) {
                if (store > low) QuickSort(compare, low, store - 1);
                low = store + 1;
            } else {
                if (store < high) QuickSort(compare, store + 1, high);
                if (store == 0) break;
                high = store - 1;
            }
        }
    }

    std::vector<std::unique_ptr<T>> m_items;
};

}  // namespace kelvaro
