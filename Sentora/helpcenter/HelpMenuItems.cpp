#include "helpcenter/HelpMenuItems.h"

#include "foundation/RawValue.h"
#include "help/HelpCatalog.h"
#include "navigation/Page.h"

namespace sentora {

std::vector<const tolva::HelpTopic*> HelpMenuItems::pageTopics() {
    std::vector<const tolva::HelpTopic*> topics;
    for (const auto& topic : tolva::HelpCatalog::topics()) {
        if (topic.destination.pageValue()) topics.push_back(&topic);
    }
    return topics;
}

QVariantList HelpMenuItems::showMeWhere() const {
    QVariantList items;
    for (const auto* topic : pageTopics()) {
        items.append(
            QVariantMap{{"id", QString::fromStdString(topic->id)}, {"title", QString::fromStdString(topic->title)}});
    }
    return items;
}

QVariantList HelpMenuItems::pages() const {
    QVariantList items;
    const int count = static_cast<int>(tolva::allCases<Page>().size());
    for (int position = 0; position < count; ++position) {
        items.append(QVariantMap{{"page", position}, {"shortcut", QStringLiteral("Ctrl+%1").arg(position + 1)}});
    }
    return items;
}

}  // namespace sentora
