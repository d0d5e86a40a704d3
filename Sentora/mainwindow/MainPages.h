#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "kit/IconPalette.h"
#include "navigation/Page.h"

namespace sentora {

// The two titled groups of the sidebar.
enum class PageSection { overview, control };

// How the sidebar shows a page.
struct PageLook {
    Page page;
    PageSection section;
    std::string_view symbol;
    IconPalette palette;
    std::string_view helpTopic;
};

// The page a raw value names, exactly; none for any other text.
std::optional<Page> pageNamed(std::string_view rawValue);
// The title the user sees. Home has a key of its own, so the page and the security mode of the
// same English name can be translated apart.
std::string localizedTitle(Page page);
const PageLook& pageLook(Page page);
// The localisable title of a sidebar section.
std::string_view sectionTitle(PageSection section);

}  // namespace sentora
