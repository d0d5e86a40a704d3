#include "shell/CatalogueTranslator.h"

#include <utility>

namespace sentora {

CatalogueTranslator::CatalogueTranslator(Lookup lookup) : lookup_(std::move(lookup)) {}

QString CatalogueTranslator::translate(const char*, const char* sourceText, const char*, int) const {
    if (!sourceText || !*sourceText) return {};
    const std::string_view key(sourceText);
    const std::string text = lookup_(key);
    // A null text tells Qt there is no translation, and the English text is shown.
    if (text == key) return {};
    return QString::fromStdString(text);
}

}  // namespace sentora
