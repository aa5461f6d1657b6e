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
    explicit Ref(T* object) : object(object) {
        if (object) {
            object->AddRef();
        }
    }

    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    Ref(const Ref& other) : Ref(other.object) {}
    Ref(Ref&& other) noexcept : object(std::exchange(other.object, nullptr)) {}

    ~Ref() { Reset(); }

    Ref& operator=(Ref other) noexcept {
        std::swap(object, other.object);
        return *this;
    }

    // Takes over a reference that the caller already holds (for example one handed out
    // through an entry point of a component library).
    static Ref Adopt(T* object) {
        Ref ref;
        ref.object = object;
        return ref;
    }

    // Gives up the reference without releasing it; the caller owns it from then on.
    T* Detach() { return std::exchange(object, nullptr); }

    void Reset() {
        if (T* released = std::exchange(object, nullptr)) {
            released->Release();
        }
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.object == b.object; }

private:
    T* object = nullptr;
};

template <class T, class... Args>
Ref<T> MakeRef(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

}  // namespace platform
