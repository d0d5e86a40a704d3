#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RawValue.h"

namespace tolva {

// Finds sensitive data (card numbers, IBANs, API keys and bearer tokens, passwords, e-mail
// addresses) in a payload sent in clear text. Every finding carries a masked form that never
// shows the whole value. Pure functions over one shared table of compiled patterns.
struct PayloadInspector {
    // Declared order is the order of scanning and of the findings.
    enum class Kind { creditCard, iban, apiKey, password, email };

    struct Finding {
        Kind kind;
        std::string masked;

        friend bool operator==(const Finding&, const Finding&) = default;
    };

    // The bytes every caller scans at most.
    static constexpr std::size_t standardLimit = 65536;

    // The findings in the first `limit` bytes (read as UTF-8, invalid sequences replaced), in
    // kind order and, within a kind, in text order.
    static std::vector<Finding> scan(std::span<const std::uint8_t> bytes, std::size_t limit);

    // `text` with every finding replaced by its masked form, so that it can be shown or kept.
    static std::string redacted(std::string_view text);

    // The user-visible name of a kind.
    static std::string label(Kind kind);

    // The Luhn checksum over numeric characters, refusing a single repeated digit.
    static bool luhnValid(std::string_view digits);
    // The ISO 13616 check of a compact IBAN (no spaces).
    static bool ibanValid(std::string_view text);
};

template <>
inline constexpr auto enumCases<PayloadInspector::Kind> = std::to_array<EnumCase<PayloadInspector::Kind>>({
    {PayloadInspector::Kind::creditCard, "creditCard"},
    {PayloadInspector::Kind::iban, "iban"},
    {PayloadInspector::Kind::apiKey, "apiKey"},
    {PayloadInspector::Kind::password, "password"},
    {PayloadInspector::Kind::email, "email"},
});

}  // namespace tolva
