#include "helpcenter/HelpTopicView.h"

#include <QStringList>

#include "help/HelpTopic.h"

namespace sentora::HelpTopicView {
namespace {

constexpr std::string_view levelSeparator = " › ";

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

QString destinationName(tolva::HelpTopic::Destination::Kind kind) {
    using Kind = tolva::HelpTopic::Destination::Kind;
    switch (kind) {
        case Kind::page: return QStringLiteral("page");
        case Kind::settings: return QStringLiteral("settings");
        case Kind::menuBar: return QStringLiteral("menuBar");
        case Kind::prompt: return QStringLiteral("prompt");
    }
    return {};
}

}  // namespace

std::string docsHome(std::string_view site) { return std::string(site) + "/en/docs"; }

QVariantMap map(const tolva::HelpTopic& topic, std::string_view site) {
    const QStringList levels = text(topic.place).split(text(levelSeparator));
    const auto docs = topic.docsURL(site);
    return {{"id", text(topic.id)},
            {"title", text(topic.title)},
            {"summary", text(topic.summary)},
            {"place", text(topic.place)},
            {"placeParts", levels},
            {"placeLabel", levels.join(QStringLiteral(", "))},
            {"symbol", text(topic.symbol)},
            {"shortcut", text(topic.shortcut.value_or(""))},
            {"destination", destinationName(topic.destination.kind())},
            {"docs", docs ? text(docs->string()) : QString()}};
}

}  // namespace sentora::HelpTopicView
