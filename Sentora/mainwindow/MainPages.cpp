/*
 * Keeps the fixed table of symbol, palette, section and help topic for each sidebar page, and
 * turns pages and sections into titles. Look-ups go by a page's numeric value, while names and
 * most titles go through its raw value.
 */
#include "mainwindow/MainPages.h"

#include "foundation/Localization.h"

namespace sentora {
namespace {

const std::array<PageLook, 9>& looks() {
    // pageLook() indexes this table by the page's numeric value and never compares the page field,
    // so each row must stand at its page's position. A new page needs its row there and a larger
    // array size.
    static const std::array<PageLook, 9> table{{
        {Page::home, PageSection::overview, "house", IconPalette::violet, "page.home"},
        {Page::globe, PageSection::overview, "globe.europe.africa", IconPalette::periwinkle, "page.globe"},
        {Page::connections, PageSection::overview, "waveform.path.ecg", IconPalette::lavender, "page.activity"},
        {Page::threats, PageSection::overview, "exclamationmark.shield", IconPalette::orchid, "page.threats"},
        {Page::suggested, PageSection::control, "lightbulb", IconPalette::purple, "page.suggestions"},
        {Page::rules, PageSection::control, "checklist", IconPalette::indigo, "page.rules"},
        {Page::firewall, PageSection::control, "lock.shield", IconPalette::grape, "page.protection"},
        {Page::parental, PageSection::control, "figure.and.child.holdinghands", IconPalette::fuchsia, "page.parental"},
        {Page::setup, PageSection::control, "wrench.and.screwdriver", IconPalette::iris, "page.setup"},
    }};
    return table;
}

}  // namespace

std::optional<Page> pageNamed(std::string_view rawValue) { return tolva::fromRawValue<Page>(rawValue); }

std::string localizedTitle(Page page) {
    if (page == Page::home) {
        // Translator comment: sidebar page, the dashboard (not the Home security mode).
        const auto text = tolva::localized("sidebar.home");
        // Getting the key itself back means no translation was found, so the English word is used
        // instead of showing "sidebar.home".
        return text == "sidebar.home" ? "Home" : text;
    }
    return tolva::localized(tolva::rawValue(page));
}

const PageLook& pageLook(Page page) { return looks()[static_cast<std::size_t>(page)]; }

std::string_view sectionTitle(PageSection section) { return section == PageSection::overview ? "Overview" : "Control"; }

}  // namespace sentora
