#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <utility>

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
    // The app and destination the investigation sheet is open for.
    Q_PROPERTY(bool investigating READ investigating NOTIFY investigationChanged)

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
    // The app's key and the destination's remote of the investigation sheet, while it is open.
    const std::optional<std::pair<std::string, std::string>>& investigation() const { return investigation_; }
    bool investigating() const { return investigation_.has_value(); }
    void investigate(std::string appKey, std::string remote);
    Q_INVOKABLE void investigate(const QString& appKey, const QString& remote);
    Q_INVOKABLE void closeInvestigation();

Q_SIGNALS:
    void alertChanged();
    void helpRequestChanged();
    void pageRequestChanged();
    void helpHighlightChanged();
    void investigationChanged();

private:
    std::optional<std::string> alert_;
    std::optional<HelpRequest> helpRequest_;
    std::optional<PageRequest> pageRequest_;
    std::optional<std::string> helpHighlight_;
    std::optional<std::pair<std::string, std::string>> investigation_;
};

}  // namespace sentora
