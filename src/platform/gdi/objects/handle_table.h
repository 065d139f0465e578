// The layer's one piece of global state: the table that maps handles to objects. A handle encodes a slot
// and the slot's generation, so a deleted or forged handle is recognised and refused instead of reaching
// freed memory. The table is guarded by one mutex; objects are shared, so an object deleted while another
// thread still draws with it stays alive until that call ends.
#pragma once

#include "gdi/objects/objects.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

namespace mavo::gdi {

class HandleTable {
public:
    static HandleTable& instance();

    // At most this many objects live at once; creation fails beyond it (NULL), as Windows refuses more
    // objects than a process quota allows.
    static constexpr size_t max_objects = 1 << 16;

    // Enters an object; null when the table is full.
    void* add(std::shared_ptr<Object> object);
    // Enters a stock object: never deleted, never counted as selected.
    void* add_stock(std::shared_ptr<Object> object);

    std::shared_ptr<Object> get(const void* handle) const;
    template <class T>
    std::shared_ptr<T> get(const void* handle, Kind kind) const {
        auto object = get(handle);
        if (object == nullptr || object->kind != kind) {
            return nullptr;
        }
        return std::static_pointer_cast<T>(object);
    }

    bool is_stock(const void* handle) const;

    // Removes an object. Fails for invalid handles and for objects a device context holds selected;
    // stock objects are left in place and report success.
    bool remove(const void* handle);

    // Selection bookkeeping: a device context reports what it starts and stops holding.
    void retain(const void* handle);
    void release(const void* handle);
    // How many device context states hold the object selected.
    uint32_t selections(const void* handle) const;

    // Live objects of a kind (stock objects not included).
    size_t live(Kind kind) const;

private:
    HandleTable() = default;

    struct Slot {
        std::shared_ptr<Object> object;
        uint32_t generation = 1;
        uint32_t selections = 0;
        bool stock = false;
    };

    Slot* find(const void* handle);
    const Slot* find(const void* handle) const;
    void* enter(std::shared_ptr<Object> object, bool stock);

    mutable std::mutex mutex_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::array<size_t, 16> live_{};
};

} // namespace mavo::gdi
