#pragma once
// Non-owning references across scene objects. A handle reads as empty once the thing
// it names has been removed, so a component never holds a dangling pointer.
#include <memory>

namespace platform {

// Owned by every object and component; handles watch it.
struct LifeToken {};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target, std::weak_ptr<LifeToken> token) : ptr_(target), token_(std::move(token)) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : ptr_(other.rawUnchecked()), token_(other.token()) {}

    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

    void reset() { *this = Handle(); }

    T* rawUnchecked() const { return ptr_; }
    const std::weak_ptr<LifeToken>& token() const { return token_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
};

}  // namespace platform
