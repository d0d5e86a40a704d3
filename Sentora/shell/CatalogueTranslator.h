#pragma once

#include <QTranslator>
#include <functional>
#include <string>
#include <string_view>

namespace sentora {

// The application's one source of translations for Qt: the texts of QML (`qsTr`) and of Qt's own
// controls come from the same catalogues as the C++ texts (`tolva::localized`), keyed by their
// English text. Installed once, at start; a text without a translation stands for itself. The
// catalogues keep no contexts: a text's disambiguation does not choose another translation.
class CatalogueTranslator final : public QTranslator {
public:
    using Lookup = std::function<std::string(std::string_view englishKey)>;

    // `lookup` gives a key's text in the user's language, or the key itself.
    explicit CatalogueTranslator(Lookup lookup);

    // QTranslator
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;
    bool isEmpty() const override { return false; }

private:
    Lookup lookup_;
};

}  // namespace sentora
