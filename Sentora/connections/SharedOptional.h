#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sentora {

// An optional value whose copies share one instance: a large field that thousands of rows repeat
// with few distinct values (where a destination is) is then held once, however often it is
// copied. One pointer while empty; reads like a `const std::optional<T>`. A change goes through
// `edit()`, which gives this copy its own instance first when others share it.
template <class T>
class SharedOptional {
public:
    SharedOptional() = default;
    SharedOptional(std::nullopt_t) {}
    SharedOptional(T value) : value_(std::make_shared<T>(std::move(value))) {}
    SharedOptional(std::optional<T> value) : value_(value ? std::make_shared<T>(std::move(*value)) : nullptr) {}

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *value_; }
    const T* operator->() const { return value_.get(); }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }
    void reset() { value_.reset(); }

    // The value to change, this copy's own from then on; made empty-constructed when there is none.
    T& edit() {
        if (!value_) {
            value_ = std::make_shared<T>();
        } else if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }

    // How many copies hold this one's instance (0 when empty).
    long copies() const { return value_.use_count(); }
    bool sharesWith(const SharedOptional& other) const { return value_ == other.value_; }

    friend bool operator==(const SharedOptional& a, const SharedOptional& b) {
        return a.value_ == b.value_ || (a && b && *a == *b);
    }
    friend bool operator==(const SharedOptional& a, const T& b) { return a && *a == b; }
    friend bool operator==(const SharedOptional& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const SharedOptional& a, std::nullopt_t) { return !a; }

private:
    std::shared_ptr<T> value_;  // never changed while another copy holds it
};

// Finds a shared value in a table of them by the value itself; empty ones hash alike.
template <class T, class Hash = std::hash<T>>
struct SharedOptionalHash {
    using is_transparent = void;
    std::size_t operator()(const T& value) const noexcept { return Hash{}(value); }
    std::size_t operator()(const SharedOptional<T>& value) const noexcept { return value ? Hash{}(*value) : 0; }
};

}  // namespace sentora
