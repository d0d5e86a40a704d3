/*
 * Compares texts and makes sort keys with an ICU collator, or with lower-cased text when there is
 * none. The constructor settles which, and `compare` and `sortKey` both test `collator_`, so keys
 * and comparisons of one value follow the same way.
 */
#include "locale/CaseInsensitiveOrder.h"

#include <unicode/coll.h>

#include "foundation/Unicode.h"
#include "locale/ICUText.h"

namespace tolva {

struct CaseInsensitiveOrder::Collator {
    std::unique_ptr<icu::Collator> icu;
};

CaseInsensitiveOrder::CaseInsensitiveOrder(const Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icutext::locale(locale), status));
    // Leaving `collator_` null is what selects the lower-casing fallback later.
    if (U_FAILURE(status) || !collator) return;
    // Secondary strength tells base letters and accents apart but not case.
    collator->setStrength(icu::Collator::SECONDARY);
    collator_ = std::make_unique<Collator>(Collator{std::move(collator)});
}

CaseInsensitiveOrder::CaseInsensitiveOrder(const CaseInsensitiveOrder& other) { *this = other; }

CaseInsensitiveOrder& CaseInsensitiveOrder::operator=(const CaseInsensitiveOrder& other) {
    // Without this check, the reset below would destroy the collator that is about to be cloned.
    if (this == &other) return *this;
    collator_.reset();
    if (other.collator_) {
        std::unique_ptr<icu::Collator> copy(other.collator_->icu->clone());
        // If cloning fails, `collator_` stays null and this copy orders by lower-cased text.
        if (copy) collator_ = std::make_unique<Collator>(Collator{std::move(copy)});
    }
    return *this;
}

// Defaulted here because `unique_ptr` needs the complete `Collator` to delete it. A moved-from
// value has no collator and uses the fallback.
CaseInsensitiveOrder::CaseInsensitiveOrder(CaseInsensitiveOrder&&) noexcept = default;
CaseInsensitiveOrder& CaseInsensitiveOrder::operator=(CaseInsensitiveOrder&&) noexcept = default;
CaseInsensitiveOrder::~CaseInsensitiveOrder() = default;

std::weak_ordering CaseInsensitiveOrder::compare(std::string_view a, std::string_view b) const {
    if (!collator_) {
        // Without collation data: code-point order of the lower-cased texts.
        const auto order = unicode::lowercased(a) <=> unicode::lowercased(b);
        return order < 0 ? std::weak_ordering::less
                         : (order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        collator_->icu->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (result == UCOL_LESS) return std::weak_ordering::less;
    if (result == UCOL_GREATER) return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

std::string CaseInsensitiveOrder::sortKey(std::string_view text) const {
    if (!collator_) return unicode::lowercased(text);
    const icu::UnicodeString unicodeText =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // ICU returns the full length, NUL included, even when the buffer is too small, so one retry
    // is enough. A result of 80 grows the 64 bytes to 80, and the finished key has 79. A length of
    // 0 gives an empty key.
    std::string key(64, '\0');
    int32_t length = collator_->icu->getSortKey(unicodeText, reinterpret_cast<uint8_t*>(key.data()),
                                                static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator_->icu->getSortKey(unicodeText, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The key ends in a NUL that plain comparison does not need.
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return key;
}

}  // namespace tolva
