#pragma once

#include <QObject>
#include <array>

#include "foundation/RawValue.h"
#include "foundation/UUID.h"

namespace sentora {

// The main window's pages, in sidebar order.
namespace PageNames {
Q_NAMESPACE
enum class Page { home, globe, connections, threats, suggested, rules, firewall, parental, setup };
Q_ENUM_NS(Page)
}  // namespace PageNames
using PageNames::Page;

// A request to switch the main window to a page. Each request has an id of its own, so asking
// twice for the same page is two different requests.
struct PageRequest {
    Page page = Page::home;
    tolva::UUID id = tolva::UUID::random();

    friend bool operator==(const PageRequest&, const PageRequest&) = default;
};

}  // namespace sentora

namespace tolva {
// A page's raw value is its English title: page and help requests name pages by it.
template <>
inline constexpr auto enumCases<sentora::Page> = std::to_array<EnumCase<sentora::Page>>({
    {sentora::Page::home, "Home"},
    {sentora::Page::globe, "World map"},
    {sentora::Page::connections, "Activity"},
    {sentora::Page::threats, "Threats"},
    {sentora::Page::suggested, "Suggestions"},
    {sentora::Page::rules, "Rules"},
    {sentora::Page::firewall, "Protection"},
    {sentora::Page::parental, "Parental Controls"},
    {sentora::Page::setup, "Setup"},
});
}  // namespace tolva
