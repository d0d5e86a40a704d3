#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "navigation/Page.h"
#include "settings/HelpRequest.h"

namespace sentora {

// The main window's current page and every way it changes: sidebar clicks, Home's links, page
// and help requests posted on the model, and the start-up task. A request switches only when its
// id is new; one already pending when the window appeared, or one that becomes absent, does not.
class PageRouter : public QObject {
    Q_OBJECT

public:
    // The ids of the requests pending when the window appeared: they never switch.
    struct Pending {
        std::optional<tolva::UUID> pageRequest;
        std::optional<std::string> helpRequest;
    };

    explicit PageRouter(Page start = Page::home, Pending pending = {}, QObject* parent = nullptr);

    Page page() const { return page_; }
    // Whether the last switch should animate (ease-out, 0.25 s).
    bool animated() const { return animated_; }
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);

    // A sidebar row was clicked.
    void select(Page page);
    // One of Home's own links: animates even under Reduce Motion.
    void openFromHome(Page page);
    void follow(const std::optional<PageRequest>& request);
    // A help request names its page by title; a name that is no page switches nothing.
    void follow(const std::optional<HelpRequest>& request);
    // The start-up task sends a new user to the set-up page, without animation.
    void sendToSetup() { jump(Page::setup); }
    // Shows a page at once, without animation: the window's creator hands over its first page.
    void jump(Page page);

Q_SIGNALS:
    void pageChanged();
    void reduceMotionChanged();

private:
    enum class Motion { none, standard, always };
    void show(Page page, Motion motion);

    Page page_;
    bool animated_ = false;
    bool reduceMotion_ = false;
    Pending seen_;
};

}  // namespace sentora
