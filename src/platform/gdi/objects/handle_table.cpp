#include "gdi/objects/handle_table.h"

#include <algorithm>
#include <cstdint>

namespace mavo::gdi {

namespace {

// Handle value: generation in the high 32 bits, slot + 1 in the low ones, so that no handle is 0.
void* encode(uint32_t slot, uint32_t generation) {
    return reinterpret_cast<void*>(
        static_cast<uintptr_t>((uint64_t{generation} << 32) | (uint64_t{slot} + 1)));
}

} // namespace

HandleTable& HandleTable::instance() {
    static HandleTable table;
    return table;
}

void* HandleTable::enter(std::shared_ptr<Object> object, bool stock) {
    if (object == nullptr) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        if (slots_.size() >= max_objects) {
            return nullptr;
        }
        index = static_cast<uint32_t>(slots_.size());
        // Room for every slot on the free list is taken here, so that remove, which DeleteObject reaches
        // from destructors, never allocates; it grows as the slots do, not by one slot at a time.
        if (free_.capacity() <= slots_.size()) {
            free_.reserve(std::max(2 * free_.capacity(), slots_.size() + 1));
        }
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    const auto kind = static_cast<size_t>(object->kind);
    slot.object = std::move(object);
    slot.selections = 0;
    slot.stock = stock;
    if (!stock && kind < live_.size()) {
        ++live_[kind];
    }
    return encode(index, slot.generation);
}

void* HandleTable::add(std::shared_ptr<Object> object) {
    return enter(std::move(object), false);
}

void* HandleTable::add_stock(std::shared_ptr<Object> object) {
    return enter(std::move(object), true);
}

const HandleTable::Slot* HandleTable::find(const void* handle) const {
    const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle));
    const uint64_t low = value & 0xFFFFFFFFu;
    if (low == 0 || low > slots_.size()) {
        return nullptr;
    }
    const Slot& slot = slots_[low - 1];
    if (slot.object == nullptr || slot.generation != static_cast<uint32_t>(value >> 32)) {
        return nullptr;
    }
    return &slot;
}

HandleTable::Slot* HandleTable::find(const void* handle) {
    return const_cast<Slot*>(static_cast<const HandleTable*>(this)->find(handle));
}

std::shared_ptr<Object> HandleTable::get(const void* handle) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = find(handle);
    return slot != nullptr ? slot->object : nullptr;
}

bool HandleTable::is_stock(const void* handle) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = find(handle);
    return slot != nullptr && slot->stock;
}

bool HandleTable::remove(const void* handle) {
    std::shared_ptr<Object> doomed; // destroyed after the lock is released
    std::lock_guard lock(mutex_);
    Slot* slot = find(handle);
    if (slot == nullptr || slot->selections > 0) {
        return false;
    }
    if (slot->stock) {
        return true;
    }
    const auto kind = static_cast<size_t>(slot->object->kind);
    if (kind < live_.size()) {
        --live_[kind];
    }
    doomed = std::move(slot->object);
    slot->object = nullptr;
    // A generation that wrapped to 0 would let an old handle match again much later: skip it.
    if (++slot->generation == 0) {
        slot->generation = 1;
    }
    free_.push_back(static_cast<uint32_t>(slot - slots_.data()));
    return true;
}

void HandleTable::retain(const void* handle) {
    std::lock_guard lock(mutex_);
    if (Slot* slot = find(handle); slot != nullptr && !slot->stock) {
        ++slot->selections;
    }
}

void HandleTable::release(const void* handle) {
    std::lock_guard lock(mutex_);
    if (Slot* slot = find(handle); slot != nullptr && !slot->stock && slot->selections > 0) {
        --slot->selections;
    }
}

uint32_t HandleTable::selections(const void* handle) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = find(handle);
    return slot != nullptr ? slot->selections : 0;
}

size_t HandleTable::live(Kind kind) const {
    std::lock_guard lock(mutex_);
    const auto k = static_cast<size_t>(kind);
    return k < live_.size() ? live_[k] : 0;
}

} // namespace mavo::gdi
