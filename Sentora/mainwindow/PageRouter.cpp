/*
 * Funnels every page change through show(), which stores the page, settles whether to animate and
 * signals. The follow() overloads first drop requests whose id was the last one seen.
 */
#include "mainwindow/PageRouter.h"

#include "mainwindow/MainPages.h"

namespace sentora {

PageRouter::PageRouter(Page start, Pending pending, QObject* parent)
    : QObject(parent), page_(start), seen_(std::move(pending)) {}

void PageRouter::setReduceMotion(bool reduce) {
    if (reduceMotion_ == reduce) return;
    reduceMotion_ = reduce;
    Q_EMIT reduceMotionChanged();
}

void PageRouter::select(Page page) { show(page, Motion::standard); }

void PageRouter::openFromHome(Page page) { show(page, Motion::always); }

void PageRouter::follow(const std::optional<PageRequest>& request) {
    if (!request || request->id == seen_.pageRequest) return;
    seen_.pageRequest = request->id;
    show(request->page, Motion::standard);
}

void PageRouter::follow(const std::optional<HelpRequest>& request) {
    if (!request || request->id == seen_.helpRequest) return;
    // Recorded before the name is looked up, so a request naming no page is used up too.
    seen_.helpRequest = request->id;
    if (const auto page = pageNamed(request->page)) show(*page, Motion::standard);
}

void PageRouter::jump(Page page) { show(page, Motion::none); }

void PageRouter::show(Page page, Motion motion) {
    // The same page again changes nothing on screen, so it plays no transition either.
    if (page == page_) return;
    page_ = page;
    // Set before the signal, whose listeners read it. Under Reduce Motion, standard gives false
    // and always still gives true.
    animated_ = motion == Motion::always || (motion == Motion::standard && !reduceMotion_);
    Q_EMIT pageChanged();
}

}  // namespace sentora
