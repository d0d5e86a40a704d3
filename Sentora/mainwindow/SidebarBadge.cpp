#include "mainwindow/SidebarBadge.h"

#include "locale/LocaleFormat.h"
#include "mainwindow/MainWindowStartUp.h"

namespace sentora {

std::optional<std::string> sidebarBadge(Page page, const SidebarBadgeInputs& inputs, const tolva::Locale& locale) {
    switch (page) {
        case Page::suggested:
            if (inputs.suggestions == 0) return std::nullopt;
            return tolva::LocaleFormat::integer(static_cast<std::int64_t>(inputs.suggestions), locale);
        case Page::setup:
            if (!setupNeeded(inputs.extension, inputs.filter)) return std::nullopt;
            return "!";
        default: return std::nullopt;
    }
}

}  // namespace sentora
