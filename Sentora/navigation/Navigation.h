#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

#include "navigation/Page.h"
#include "settings/HelpRequest.h"

namespace sentora {

// What the windows are asked to show, by whoever asks: a page of the main window, a help topic,
// the control the help points at, and an alert. Views read it and the main window follows it;
// every setter is silent when the value is equal. GUI thread only.
class Navigation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the navigation: model.navigation")
    Q_PROPERTY(QString alert READ alertText NOTIFY alertChanged)
    Q_PROPERTY(QString helpHighlight READ helpHighlightText NOTIFY helpHighlightChanged)
    // The control the pending help request points at, "" for none: the page scrolls to it.
    Q_PROPERTY(QString helpAnchor READ helpAnchorText NOTIFY helpRequestChanged)

public:
    using QObject::QObject;

    const std::optional<std::string>& alert() const { return alert_; }
    QString alertText() const;
    void setAlert(std::optional<std::string> alert);
    const std::optional<HelpRequest>& helpRequest() const { return helpRequest_; }
    void setHelpRequest(std::optional<HelpRequest> request);
    QString helpAnchorText() const;
    const std::optional<PageRequest>& pageRequest() const { return pageRequest_; }
    void setPageRequest(std::optional<PageRequest> request);
    const std::optional<std::string>& helpHighlight() const { return helpHighlight_; }
    QString helpHighlightText() const;
    void setHelpHighlight(std::optional<std::string> highlight);

Q_SIGNALS:
    void alertChanged();
    void helpRequestChanged();
    void pageRequestChanged();
    void helpHighlightChanged();

private:
    std::optional<std::string> alert_;
    std::optional<HelpRequest> helpRequest_;
    std::optional<PageRequest> pageRequest_;
    std::optional<std::string> helpHighlight_;
};

}  // namespace sentora
