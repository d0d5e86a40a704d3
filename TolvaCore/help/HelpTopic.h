#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/URL.h"

namespace tolva {

// One help topic: what a feature does, where it lives, the words a user may look for it with and
// where "Show Me Where" and the online documentation lead.
struct HelpTopic {
    // Where "Show Me Where" leads.
    class Destination {
    public:
        // A sidebar page, and the section or control on it to point at.
        struct Page {
            std::string title;
            std::optional<std::string> anchor;
            friend bool operator==(const Page&, const Page&) = default;
        };
        struct Settings {
            friend bool operator==(const Settings&, const Settings&) = default;
        };
        struct MenuBar {
            friend bool operator==(const MenuBar&, const MenuBar&) = default;
        };
        struct Prompt {
            friend bool operator==(const Prompt&, const Prompt&) = default;
        };
        using Case = std::variant<Page, Settings, MenuBar, Prompt>;
        enum class Kind { page, settings, menuBar, prompt };

        explicit Destination(Case value) : case_(std::move(value)) {}

        static Destination page(std::string title, std::optional<std::string> anchor = std::nullopt) {
            return Destination(Page{std::move(title), std::move(anchor)});
        }
        static Destination settings() { return Destination(Settings{}); }
        static Destination menuBar() { return Destination(MenuBar{}); }
        static Destination prompt() { return Destination(Prompt{}); }

        Kind kind() const { return static_cast<Kind>(case_.index()); }
        const Case& value() const { return case_; }
        // The page of a `page` destination.
        const Page* pageValue() const { return std::get_if<Page>(&case_); }

        friend bool operator==(const Destination&, const Destination&) = default;

    private:
        Case case_;
    };

    // Where the documentation pages live when the setting names no other site.
    static constexpr std::string_view defaultDocumentationSite = "https://sentora.app";

    std::string id;
    std::string title;
    std::string summary;
    // The interface labels that lead to the feature, joined by " › ".
    std::string place;
    // Lower-case search words and phrases, everyday synonyms and other languages included.
    std::vector<std::string> keywords;
    std::string symbol;
    Destination destination;
    // The slug of the topic's documentation page.
    std::optional<std::string> docs;
    // The keyboard shortcut of a main page, as shown.
    std::optional<std::string> shortcut;

    // The topic's documentation page on `site`: the site, "/en/docs/" and the slug as it stands;
    // nothing without a slug or when the text is no URL.
    std::optional<URL> docsURL(std::string_view site = defaultDocumentationSite) const;

    friend bool operator==(const HelpTopic&, const HelpTopic&) = default;
};

}  // namespace tolva
