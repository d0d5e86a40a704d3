#pragma once

#include <QObject>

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
