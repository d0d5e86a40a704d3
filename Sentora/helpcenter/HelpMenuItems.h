#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <string>
#include <vector>

namespace tolva {
struct HelpTopic;
}

namespace sentora {

// What the main window's Help and Go menus list. The Help menu's "Show Me Where" holds every
// topic that leads to a page of the main window, in catalogue order; the Go menu every page, in
// sidebar order, with Ctrl and its position as its shortcut.
class HelpMenuItems : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Maps of id and title.
    Q_PROPERTY(QVariantList showMeWhere READ showMeWhere CONSTANT)
    // Maps of page (its position in sidebar order) and shortcut ("Ctrl+1").
    Q_PROPERTY(QVariantList pages READ pages CONSTANT)

public:
    using QObject::QObject;

    // The topics "Show Me Where" lists.
    static std::vector<const tolva::HelpTopic*> pageTopics();

    QVariantList showMeWhere() const;
    QVariantList pages() const;
};

}  // namespace sentora
