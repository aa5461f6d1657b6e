#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Base of every object of the component layer: an intrusive reference count. An object
// starts with no reference; the last Release deletes it through its virtual destructor,
// so an object made inside a component library is also freed there.
class RefCounted {
public:
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void AddRef() const noexcept { references.fetch_add(1, std::memory_order_relaxed); }

    void Release() const noexcept {
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    mutable std::atomic<int32_t> references{0};
};

}  // namespace platform
