#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// Owning pointer to a reference-counted object: holds one reference while it points at one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}

    // Takes a reference of its own to `object`.
    explicit Ref(T* object) : object_(object) {
        if (object_) {
            object_->AddRef();
        }
    }

    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    Ref(const Ref& other) : Ref(other.object_) {}
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

    ~Ref() { Reset(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }

    // Takes over a reference that the caller already holds (for example one handed out
    // through an entry point of a component library).
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object_ = object;
        return ref;
    }

    // Gives up the reference without releasing it; the caller owns it from then on.
    T* Detach() { return std::exchange(object_, nullptr); }

    void Reset() {
        if (T* object = std::exchange(object_, nullptr)) {
            object->Release();
        }
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.object_ == b.object_; }

private:
    T* object_ = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace platform
