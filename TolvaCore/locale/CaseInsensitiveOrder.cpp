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
    if (U_FAILURE(status) || !collator) return;
    // Secondary strength tells base letters and accents apart but not case.
    collator->setStrength(icu::Collator::SECONDARY);
    collator_ = std::make_unique<Collator>(Collator{std::move(collator)});
}

CaseInsensitiveOrder::CaseInsensitiveOrder(const CaseInsensitiveOrder& other) { *this = other; }

CaseInsensitiveOrder& CaseInsensitiveOrder::operator=(const CaseInsensitiveOrder& other) {
    if (this == &other) return *this;
    collator_.reset();
    if (other.collator_) {
        std::unique_ptr<icu::Collator> copy(other.collator_->icu->clone());
        if (copy) collator_ = std::make_unique<Collator>(Collator{std::move(copy)});
    }
    return *this;
}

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

}  // namespace tolva
