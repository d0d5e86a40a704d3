#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "shields/BlockedPagesFile.h"

namespace sentora {

// The single pages the user blocked, shared with the browser side.
class BlockedPagesService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the blocked pages service: model.blockedPages")

public:
    enum class AddResult { added, alreadyBlocked, wholeSite, notAPage };

    // Where the list stands with the maker's server. This system has no page filter for every app:
    // `unavailable` is where the list rests between syncs.
    struct SyncState {
        enum class Kind { unavailable, starting, failed };
        Kind kind = Kind::unavailable;
        std::string failure;  // the sentence for the user, when failed
        friend bool operator==(const SyncState&, const SyncState&) = default;
    };

    // The browser extension, as its native host reports it.
    struct BrowserState {
        bool installed = false;          // the host's manifest is in a browser's folder
        bool allowedOnWebsites = false;  // the extension's last report says it may read websites
        std::optional<tolva::Date> lastSeen;
        friend bool operator==(const BrowserState&, const BrowserState&) = default;
    };

    virtual bool hasPages() const = 0;
    // (Re)starts keeping the browser side in step with the blocked pages.
    virtual void start() = 0;
    virtual void refreshBrowserState(std::function<void()> done) = 0;

    // Newest first.
    virtual std::vector<tolva::BlockedPage> pages() const { return {}; }
    virtual SyncState syncState() const { return {}; }
    virtual BrowserState browser() const { return {}; }
    // Blocks the page `typed` names; a whole site or text that names no page is refused.
    virtual AddResult add(std::string_view typed) {
        (void)typed;
        return AddResult::notAPage;
    }
    // Unblocks every page with the key of `typed`.
    virtual void remove(std::string_view typed) { (void)typed; }

Q_SIGNALS:
    void pagesChanged();
    void syncStateChanged();
    void browserChanged();
};

}  // namespace sentora
