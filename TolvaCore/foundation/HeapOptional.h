/*
 * Wraps a unique_ptr whose null state is the empty state, so presence tests, comparisons and
 * conversions all start from a pointer check. Storing a value allocates a T, copying allocates
 * another, and moving hands the allocation over. When empty, value() throws and value_or() falls
 * back, while * and -> need a value to be there.
 */
#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace tolva {

// An optional value kept on the heap: one pointer while empty, for a large field of a record that
// is often empty and held by the thousand. It reads like `std::optional`, converts to and from
// one, and copies copy the value.
template <class T>
class HeapOptional {
public:
    HeapOptional() = default;
    HeapOptional(std::nullopt_t) {}
    HeapOptional(const T& value) : value_(std::make_unique<T>(value)) {}
    HeapOptional(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
    HeapOptional(const std::optional<T>& value) : value_(value ? std::make_unique<T>(*value) : nullptr) {}
    // Only the content is moved: the source optional stays engaged and holds a moved-from T.
    HeapOptional(std::optional<T>&& value) : value_(value ? std::make_unique<T>(std::move(*value)) : nullptr) {}
    HeapOptional(const HeapOptional& other) : value_(other ? std::make_unique<T>(*other) : nullptr) {}
    // Moving takes the pointer, so the source becomes empty, unlike a moved-from std::optional,
    // and references to the value stay valid.
    HeapOptional(HeapOptional&&) noexcept = default;
    HeapOptional& operator=(const HeapOptional& other) {
        // The copy is made before the old value is released, so a T whose copy throws leaves this
        // object unchanged.
        if (this != &other) value_ = other ? std::make_unique<T>(*other) : nullptr;
        return *this;
    }
    HeapOptional& operator=(HeapOptional&&) noexcept = default;
    ~HeapOptional() = default;

    bool has_value() const { return value_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return value_.get(); }
    const T* operator->() const { return value_.get(); }
    const T& value() const {
        if (!value_) throw std::bad_optional_access();
        return *value_;
    }
    template <class U>
    T value_or(U&& fallback) const {
        return value_ ? *value_ : static_cast<T>(std::forward<U>(fallback));
    }
    template <class... Args>
    T& emplace(Args&&... args) {
        // The new T is built before the old one is destroyed, so the arguments may refer to the
        // current value.
        value_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *value_;
    }
    void reset() { value_.reset(); }
    operator std::optional<T>() const { return value_ ? std::optional<T>(*value_) : std::nullopt; }

    friend bool operator==(const HeapOptional& a, const HeapOptional& b) {
        // Once presence is known to be equal, testing a alone covers both dereferences; two empty
        // ones are equal.
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const HeapOptional& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const HeapOptional& a, const T& b) { return a && *a == b; }
    friend bool operator==(const HeapOptional& a, std::nullopt_t) { return !a; }

private:
    std::unique_ptr<T> value_;
};

}  // namespace tolva
