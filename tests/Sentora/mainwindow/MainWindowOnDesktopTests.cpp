/*
 * Loads real QML components into a window and checks what they paint, highlight, select or create,
 * rather than the models behind them. Where a test needs a model, it comes from a fixture, is
 * bound into the scene as appModel and gets its traffic through the fixture's connection store.
 * Layout, hover and transitions need the event loop, so the tests wait for a condition or a short
 * time before reading properties back. Two shared helpers collect the visible texts and open the
 * Activity page.
 */
#include <gtest/gtest.h>

#include <QPointer>
#include <QRegularExpression>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

#include "connections/StoreFixture.h"
#include "mainwindow/MainWindowState.h"
#include "navigation/Page.h"
#include "rules/RuleStore.h"
#include "setup/GuidedSetup.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

// The painted extent of every text shown under `root`, in `frame`'s coordinates.
std::vector<std::pair<QString, QRectF>> shownTexts(QQuickItem* root, QQuickItem* frame) {
    std::vector<std::pair<QString, QRectF>> texts;
    // A hidden or fully transparent item takes its whole subtree with it; a partly transparent one
    // still counts as shown.
    if (!root->isVisible() || root->opacity() == 0) return texts;
    const std::string_view type = root->metaObject()->className();
    // Texts declared with properties of their own are of a type derived in QML.
    const bool isText = type == "QQuickText" || type.starts_with("QQuickText_QML");
    if (isText && !root->property("text").toString().isEmpty()) {
        // The size of the text as laid out, which may exceed the item's own width; measuring the
        // item instead would miss text that overflows.
        const QRectF painted(0, 0, root->property("contentWidth").toReal(), root->property("contentHeight").toReal());
        // Mapping into one common frame lets rectangles from different parents be compared with
        // each other.
        texts.emplace_back(root->property("text").toString(), root->mapRectToItem(frame, painted));
    }
    for (auto* child : root->childItems()) {
        for (auto& text : shownTexts(child, frame)) texts.push_back(std::move(text));
    }
    return texts;
}

TEST(ProtectionCardOnDesktop, EveryTextStaysInsideTheCardAndClearOfTheOthers) {
    ModelFixture fixture;
    auto& model = fixture.make();
    QmlScene scene(
        "ProtectionCard { objectName: 'card'; width: 224; firewall: appModel.firewall; connections: "
        "appModel.connections; rules: appModel.rules }\n",
        {{"appModel", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    auto* plate = scene.item("protectionCard");
    ASSERT_NE(plate, nullptr);

    // The longest lines the card shows: the kill switch's while it cuts the internet, and the
    // counts after a busy day.
    auto filter = model.rules().filterSettings();
    filter.killSwitch = true;
    model.rules().setFilterSettings(filter);
    // One blocked event repeated 123,456 times; with the 98,765 opened ones below, the counts line
    // gets long enough to test the card's width.
    std::vector<tolva::FlowEvent> busyDay(
        123'456,
        flowEvent({.kind = tolva::FlowEvent::Kind::blocked, .host = "one.example", .verdict = tolva::Action::deny}));
    busyDay.insert(busyDay.end(), 98'765, flowEvent({.kind = tolva::FlowEvent::Kind::opened, .host = "two.example"}));
    fixture.services.connections->ingest(busyDay);
    // The store publishes its counts at the second, so without this call the card would still be
    // measured with the old figures.
    fixture.services.connections->tickSecond(fixture.scheduler.now());
    QCoreApplication::processEvents();
    // Makes sure the big counts are on screen before anything is measured. Dropping all but digits
    // and spaces turns "98,765 · 123,456 blocked" into "98765  123456 ", with two spaces where the
    // dot stood and one left before the word, so the locale's separators do not matter.
    ASSERT_EQ(scene.item("flowCounts")->property("text").toString().remove(QRegularExpression("[^0-9 ]")),
              QString::number(98'765) + "  " + QString::number(123'456) + " ");

    constexpr double inset = 14;
    // The margin applies at the left and right only; a plate 224 wide leaves 14 to 210 for text.
    const QRectF inside = QRectF(0, 0, plate->width(), plate->height()).adjusted(inset, 0, -inset, 0);
    const auto texts = shownTexts(plate, plate);
    ASSERT_FALSE(texts.empty());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [text, rect] = texts[i];
        // Half a pixel is taken off each side, so that rounding in the text's measures does not
        // count as running out.
        EXPECT_TRUE(inside.contains(rect.adjusted(0.5, 0.5, -0.5, -0.5)))
            << text.toStdString() << " runs out of the card: " << rect.left() << ".." << rect.right() << " of "
            << inside.left() << ".." << inside.right();
        // Starting after i compares each pair once and keeps a text from being tested against
        // itself.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(rect.adjusted(0.5, 0.5, -0.5, -0.5).intersects(texts[j].second))
                << text.toStdString() << " lies over " << texts[j].first.toStdString();
        }
    }
}

// The Activity page over the model, in a window of the smallest size.
std::unique_ptr<QmlScene> activityPage(AppModel& model) {
    // The scene holds a plain pointer to the model, so the model must outlive the page; the tests
    // declare their fixture first, which destroys it last.
    auto scene = std::make_unique<QmlScene>(
        "ActivityPage { objectName: 'page'; anchors.fill: parent; connections: appModel.connections; rules: "
        "appModel.rules; shields: appModel.shields; navigation: appModel.navigation }\n",
        QVariantMap{{"appModel", QVariant::fromValue(&model)}});
    // A scene that failed to load is returned as it is, and the caller's check on ready() reports
    // it.
    if (scene->ready()) scene->window().resize(960, 640);
    return scene;
}

// Once its cards are in, the Activity page runs no animation: every card holds a block replay,
// and one that played as its card was made kept the window drawing frame after frame.
TEST(ActivityPageOnDesktop, CardsThatAreNotReplayedRunNoAnimation) {
    ModelFixture fixture;
    auto& model = fixture.make();
    std::vector<tolva::FlowEvent> batch;
    for (int host = 0; host < 12; ++host) {
        batch.push_back(
            flowEvent({.host = "host" + std::to_string(host) + ".example", .verdict = tolva::Action::allow}));
    }
    // One blocked destination among twelve allowed ones, so both kinds of card are on the page.
    batch.push_back(
        flowEvent({.kind = tolva::FlowEvent::Kind::blocked, .host = "bad.example", .verdict = tolva::Action::deny}));
    fixture.services.connections->ingest(batch);
    const auto page = activityPage(model);
    QmlScene& scene = *page;
    ASSERT_TRUE(scene.ready());
    QTest::qWait(1500);  // laid out, and the page's mascot in; the events are old: no card slides in
    std::string runningIn;
    std::function<void(QObject*)> find = [&](QObject* object) {
        // The QML animation types share this base class, so one test finds them whatever their
        // kind. The parent's type is noted to make a failure tell where the animation runs.
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
            runningIn += std::string(object->parent()->metaObject()->className()) + " ";
        for (auto* child : object->children()) find(child);
        if (auto* item = qobject_cast<QQuickItem*>(object)) {
            // Items have two trees: QObject children and visual children. An item made by a view
            // may hang in the visual tree alone, so both are walked, and a visual child that is
            // also a QObject child is skipped because the loop above already went through it.
            for (auto* child : item->childItems()) {
                if (child->parent() != object) find(child);
            }
        }
    };
    find(scene.window().contentItem());
    EXPECT_EQ(runningIn, "");
}

// The card under a still pointer is the highlighted one, also after new traffic moved another
// destination's card up the list beneath it.
TEST(ActivityPageOnDesktop, TheCardUnderThePointerIsHighlightedAsCardsMove) {
    ModelFixture fixture;
    auto& model = fixture.make();
    const double now = fixture.scheduler.now().secondsSince1970;
    std::vector<tolva::FlowEvent> batch;
    for (int host = 0; host < 6; ++host) {
        // The times rise with the number, so host0 is the oldest of the six; its new event further
        // down then has to carry it past the others.
        batch.push_back(flowEvent({.host = "host" + std::to_string(host) + ".example", .at = now - 600 + host}));
    }
    fixture.services.connections->ingest(batch);
    const auto page = activityPage(model);
    QmlScene& scene = *page;
    ASSERT_TRUE(scene.ready());
    auto* list = scene.item("activityCardList");
    ASSERT_NE(list, nullptr);
    // Six cards and at least one section header, which the list counts as a row too.
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->property("count").toInt() >= 7; }, testing::ceilingMs));
    QTest::qWait(500);  // laid out
    // Returns the destination of each card that claims the pointer, so the test can tell no
    // highlight and two highlights from the single one expected.
    const auto hoveredCards = [list] {
        QStringList shown;
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            // The class name of a type defined in QML carries a generated ending after "_QML", so
            // only the beginning can be compared.
            if (std::string_view(item->metaObject()->className()).starts_with("ActivityCard_QML") &&
                item->isVisible() && item->property("hovered").toBool()) {
                shown.push_back(item->property("row").toMap().value("destination").toString());
            }
            for (auto* child : item->childItems()) find(child);
        };
        find(list);
        return shown;
    };
    // The pointer on the list's second destination card, below its section's header.
    const QPoint pointer = list->mapToScene(QPointF(list->width() / 2, 150)).toPoint();
    QTest::mouseMove(&scene.window(), pointer);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hoveredCards().size() == 1; }, testing::ceilingMs));
    const QString before = hoveredCards().front();

    // The pointer is not moved again, so a new highlight can come only from the cards shifting
    // beneath it.
    fixture.services.connections->ingest(std::vector{flowEvent({.host = "host0.example", .at = now})});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hoveredCards() != QStringList{before}; }, testing::ceilingMs))
        << before.toStdString() << " stays highlighted";
    // The wait above also ends when no card is highlighted, so the count has to be checked on its
    // own.
    EXPECT_EQ(hoveredCards().size(), 1);
}

// Every cell of the table shows its own column's part, also in rows reused while the columns
// change place and come and go.
TEST(ActivityPageOnDesktop, EveryTableCellShowsItsColumnAsColumnsChange) {
    ModelFixture fixture;
    auto& model = fixture.make();
    const double now = fixture.scheduler.now().secondsSince1970;
    // The wget connection is 30 seconds newer than the curl one, and the checks below expect it in
    // the first row.
    fixture.services.connections->ingest(
        std::vector{flowEvent({.app = "curl", .host = "one.example", .ip = "10.0.0.1", .port = 8443, .at = now - 60}),
                    flowEvent({.app = "wget", .host = "two.example", .ip = "10.0.0.2", .port = 8080, .at = now - 30})});
    const auto page = activityPage(model);
    QmlScene& scene = *page;
    ASSERT_TRUE(scene.ready());
    QObject* pageState = nullptr;
    // The page's state is not a visual item, so it is looked for among the page's QObject children
    // by class name and driven through its invokable methods.
    for (auto* child : scene.item("page")->children()) {
        if (child->inherits("sentora::ActivityPageState")) pageState = child;
    }
    ASSERT_NE(pageState, nullptr);
    QMetaObject::invokeMethod(pageState, "showLayout", Q_ARG(QString, "Table"));
    auto* rows = scene.item("activityTableRows");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([rows] { return rows->property("count").toInt() == 2; }, testing::ceilingMs));
    // The texts each row shows, its cells left to right.
    const auto shownRows = [&] {
        QTest::qWait(100);  // laid out
        std::map<int, std::map<double, QString>> byLine;
        for (const auto& [text, rect] : shownTexts(rows, rows)) {
            byLine[static_cast<int>(rect.center().y()) / 34][rect.left()] = text;
        }
        std::vector<QStringList> lines;
        for (const auto& [line, texts] : byLine) {
            lines.emplace_back();
            for (const auto& [x, text] : texts) lines.back().push_back(text);
        }
        return lines;
    };
    auto lines = shownRows();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains("wget") && lines[0].contains("two.example")) << lines[0].join("|").toStdString();
    // The address column starts hidden, so showing it below is a real change.
    EXPECT_FALSE(lines[0].contains("10.0.0.2"));

    // Four changes in a row without a wait between them: two columns appear, the destination moves
    // to the front and the app column goes. The rows already made have to follow them all.
    QMetaObject::invokeMethod(pageState, "setColumnShown", Q_ARG(QString, "ip"), Q_ARG(bool, true));
    QMetaObject::invokeMethod(pageState, "setColumnShown", Q_ARG(QString, "port"), Q_ARG(bool, true));
    QMetaObject::invokeMethod(pageState, "moveColumn", Q_ARG(QString, "destination"), Q_ARG(int, 0));
    QMetaObject::invokeMethod(pageState, "setColumnShown", Q_ARG(QString, "app"), Q_ARG(bool, false));
    lines = shownRows();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& [line, host, ip, port, app] : {std::tuple{lines[0], "two.example", "10.0.0.2", "8080", "wget"},
                                                    std::tuple{lines[1], "one.example", "10.0.0.1", "8443", "curl"}}) {
        // The destination was moved to index 0. Counting it once more catches a reused cell that
        // still paints the column it held before.
        EXPECT_EQ(line.value(0), host) << line.join("|").toStdString();
        EXPECT_EQ(line.count(host), 1);
        EXPECT_TRUE(line.contains(ip) && line.contains(QStringLiteral("TCP ") + port)) << line.join("|").toStdString();
        // Its column is hidden now, so a name left over here would come from a stale cell.
        EXPECT_FALSE(line.contains(app)) << line.join("|").toStdString();
    }
}

TEST(SidebarNavOnDesktop, KeyboardMovesThroughRowsAndSelects) {
    // The window's own page property mirrors the state's, which lets the test read the selection
    // from outside.
    QmlScene scene(
        "MainWindowState { id: pages }\n"
        "SidebarNav { objectName: 'nav'; width: 248; mainState: pages }\n"
        "property int page: pages.page\n");
    ASSERT_TRUE(scene.ready());
    auto& window = scene.window();
    window.requestActivate();
    // Key presses reach the focused item only in an active window, so the first key has to wait
    // for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, testing::ceilingMs));

    // Tab brings the focus into the list; the arrows then move through the rows, and Return or
    // Space selects.
    QTest::keyClick(&window, Qt::Key_Tab);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::connections));

    // Down crosses from the first section into the second.
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Down);
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::suggested));

    // Two Downs led from connections to suggested, so one Up lands on the row between them, which
    // is threats.
    QTest::keyClick(&window, Qt::Key_Up);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.property("page").toInt(), static_cast<int>(Page::threats));
}

TEST(ContentViewOnDesktop, NoPageViewWhileTheWindowCannotBeSeen) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // The keys of pageViews are Page values: the 5 here must stay equal to Page::rules, which the
    // test selects and compares further down.
    QmlScene scene(
        "property bool shown: true\n"
        "Component { id: home; Item { readonly property int page: 0 } }\n"
        "Component { id: rules; Item { readonly property int page: 5 } }\n"
        "ContentView { objectName: 'content'; anchors.fill: parent; model: appModel; windowVisible: root.shown\n"
        "              pageViews: ({0: home, 5: rules}) }\n",
        {{"appModel", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    auto* pages = scene.item("pages");
    ASSERT_NE(pages, nullptr);
    const auto shownPage = [&] { return pages->property("currentItem").value<QQuickItem*>(); };
    ASSERT_NE(shownPage(), nullptr);

    // A QPointer turns null when its item is deleted, so it can be read later without keeping the
    // old view alive.
    const QPointer<QQuickItem> first = shownPage();
    scene.window().setProperty("shown", false);
    // Read straight after the property changes, so the view must go at once, without a turn of the
    // event loop.
    EXPECT_EQ(pages->property("depth").toInt(), 0) << "no page view exists while the window cannot be seen";
    scene.window().setProperty("shown", true);
    ASSERT_NE(shownPage(), nullptr);
    EXPECT_NE(shownPage(), first.data()) << "the page comes back made afresh";

    // An animated switch replaces the view once its transition has run.
    auto* state = scene.item("content")->property("mainState").value<MainWindowState*>();
    ASSERT_NE(state, nullptr);
    const QPointer<QQuickItem> before = shownPage();
    state->select(static_cast<int>(Page::rules));
    // The stack is busy while the transition runs and holds both the old and the new view until it
    // ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pages->property("busy").toBool(); }, testing::ceilingMs));
    // A depth of 1 shows that the new page replaced the old one and was not pushed on top of it.
    EXPECT_EQ(pages->property("depth").toInt(), 1);
    EXPECT_EQ(shownPage()->property("page").toInt(), static_cast<int>(Page::rules));
    EXPECT_TRUE(before.isNull()) << "the old page view is gone";
}

TEST(ContentViewOnDesktop, PagesTheWindowAddsLeaveTheSetupPageItsGuide) {
    ModelFixture fixture;
    auto& model = fixture.make();
    // The window supplies a view for page 2 alone while the start page is 8, so the page shown
    // must come from the content view's own set. If the added map replaced that set instead of
    // joining it, Setup would have no view.
    QmlScene scene(
        "Component { id: other; Item {} }\n"
        "ContentView { anchors.fill: parent; model: appModel; startPage: 8; pageViews: ({2: other}) }\n",
        {{"appModel", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    auto* shown = scene.item("pages")->property("currentItem").value<QQuickItem*>();
    ASSERT_NE(shown, nullptr);
    // findChild searches the whole subtree, so the guide may sit at any depth in the page.
    EXPECT_NE(shown->findChild<GuidedSetup*>(), nullptr) << "the Setup page shows its empty state";
}

}  // namespace
}  // namespace sentora
