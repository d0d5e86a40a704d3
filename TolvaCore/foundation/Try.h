#pragma once

#include <expected>
#include <utility>

// TOLVA_TRY(expression): the expression gives a std::expected. On failure its error is returned
// at once from the enclosing function (which returns a std::expected with the same error type);
// on success the macro gives the value, moved out (nothing for std::expected<void, E>):
//
//     auto query = TOLVA_TRY(connection.prepare(sql));
//     TOLVA_TRY(query.run());
//
// It is a statement expression, which GCC and Clang accept (__extension__ keeps -Wpedantic
// quiet): the standard has no expression that returns from its function, and writing the test
// and the return out by hand at every call hides what the code does behind its error handling.
#define TOLVA_TRY(...)                                                                    \
    __extension__({                                                                       \
        auto tolvaTryResult_ = (__VA_ARGS__);                                             \
        if (!tolvaTryResult_) return std::unexpected(std::move(tolvaTryResult_).error()); \
        ::tolva::tryDetail::takeValue(std::move(tolvaTryResult_));                        \
    })

namespace tolva::tryDetail {

template <class T, class E>
T takeValue(std::expected<T, E>&& result) {
    return std::move(*result);
}

template <class E>
void takeValue(std::expected<void, E>&&) {}

}  // namespace tolva::tryDetail
