#pragma once

#include <compare>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace sentora {

// An immutable value whose copies share one instance: a value that thousands of rows and table
// entries repeat (an app's key, its identity) is then held once, however often it is copied.
// Reads as a `const T&`.
template <class T>
class Shared {
public:
    Shared() = default;
    Shared(T value) : value_(std::make_shared<T>(std::move(value))) {}

    const T& get() const { return value_ ? *value_ : none(); }
    operator const T&() const { return get(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }

    // The value to change, this copy's own from then on: copies made before keep theirs.
    T& edit() {
        if (!value_ || value_.use_count() > 1) value_ = std::make_shared<T>(get());
        return *value_;
    }

    // How many copies hold this one's instance (0 for one made empty).
    long copies() const { return value_.use_count(); }
    // Whether both copies hold the one instance.
    bool sharesWith(const Shared& other) const { return value_ == other.value_; }

    friend bool operator==(const Shared& a, const Shared& b) { return a.value_ == b.value_ || a.get() == b.get(); }
    friend bool operator==(const Shared& a, const T& b) { return a.get() == b; }

private:
    static const T& none() {
        static const T empty{};
        return empty;
    }

    std::shared_ptr<T> value_;  // never changed while another copy holds it
};

// Finds a shared value in a table of them by the value itself.
template <class T, class Hash = std::hash<T>>
struct SharedHash {
    using is_transparent = void;
    std::size_t operator()(const T& value) const noexcept { return Hash{}(value); }
    std::size_t operator()(const Shared<T>& value) const noexcept { return Hash{}(value.get()); }
};

// A shared text, read as a `const std::string&` or a `std::string_view`.
class SharedText : public Shared<std::string> {
public:
    SharedText() = default;
    SharedText(std::string text) : Shared(std::move(text)) {}
    SharedText(std::string_view text) : SharedText(std::string(text)) {}
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const { return get(); }
    operator std::string_view() const { return get(); }

    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }
    bool starts_with(std::string_view prefix) const { return str().starts_with(prefix); }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.sharesWith(b) || a.str() == b.str(); }
    friend bool operator==(const SharedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }
    friend std::strong_ordering operator<=>(const SharedText& a, const SharedText& b) { return a.str() <=> b.str(); }
    friend std::strong_ordering operator<=>(const SharedText& a, std::string_view b) {
        return std::string_view(a.str()) <=> b;
    }
};

}  // namespace sentora

template <>
struct std::hash<sentora::SharedText> {
    std::size_t operator()(const sentora::SharedText& text) const noexcept {
        return std::hash<std::string_view>{}(text.str());
    }
};
