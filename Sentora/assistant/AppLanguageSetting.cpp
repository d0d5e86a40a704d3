/*
 * Keeps the chosen language code in a QSettings list and turns it into the environment variables
 * and default QLocale of the running process. At start, applyStored reads the list through stored,
 * lets tolva::AppLanguage::current pick a code, and carries out the changes that environment only
 * computes.
 */
#include "assistant/AppLanguageSetting.h"

#include <QLocale>
#include <QSettings>
#include <QStringList>
#include <cstdlib>

#include "typography/AppLanguage.h"

namespace sentora::AppLanguageSetting {

std::optional<std::vector<std::string>> stored(const QSettings& settings) {
    const QVariant value = settings.value(key);
    if (!value.isValid() || value.typeId() != QMetaType::QStringList) {
        // A single text reads back from the INI file as a text, not a list of one.
        if (value.typeId() == QMetaType::QString) return std::vector<std::string>{value.toString().toStdString()};
        return std::nullopt;
    }
    std::vector<std::string> codes;
    for (const QString& code : value.toStringList()) codes.push_back(code.toStdString());
    return codes;
}

// tolva::AppLanguage::overrideList decides what is kept; without a list from it the key is
// removed, so no stale choice remains.
void write(QSettings& settings, const std::optional<std::string>& code) {
    const auto list = tolva::AppLanguage::overrideList(code);
    if (!list) {
        settings.remove(key);
        return;
    }
    QStringList codes;
    for (const auto& entry : *list) codes.push_back(QString::fromStdString(entry));
    settings.setValue(key, codes);
}

// For "pt-BR" this gives LANGUAGE=pt_BR and LC_MESSAGES=pt_BR.UTF-8.
std::vector<Change> environment(std::string_view code, std::optional<std::string_view> allCategories) {
    // The locale names of this system join language and region or script with "_".
    std::string name(code);
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    std::vector<Change> changes{{"LANGUAGE", name}, {"LC_MESSAGES", name + ".UTF-8"}};
    // LC_ALL outranks LC_MESSAGES, so it has to go for the new value to count; LC_ALL=de_DE.UTF-8
    // becomes LANG=de_DE.UTF-8. An unset or empty LC_ALL leaves LANG alone.
    if (allCategories && !allCategories->empty()) {
        changes.emplace_back("LANG", std::string(*allCategories));
        changes.emplace_back("LC_ALL", std::nullopt);
    }
    return changes;
}

void applyStored(QSettings& settings) {
    const auto code = tolva::AppLanguage::current(stored(settings));
    if (!code) return;
    const char* all = std::getenv("LC_ALL");
    for (const auto& [variable, value] :
         environment(*code, all ? std::optional<std::string_view>(all) : std::nullopt)) {
        if (value) {
            ::setenv(variable.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(variable.c_str());
        }
    }
    QLocale::setDefault(QLocale(QString::fromStdString(*code)));
}

}  // namespace sentora::AppLanguageSetting
