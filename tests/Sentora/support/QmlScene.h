#pragma once

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Kit.h"

namespace sentora::testing {

inline constexpr int ceilingMs = 30'000;

// Items made by repeaters and popups are no object children of the window: search what is shown.
inline QQuickItem* findShown(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (auto* child : root->childItems()) {
        if (auto* found = findShown(child, name)) return found;
    }
    return nullptr;
}

// Whether `object` is of the QML type `type` or of one made from it (a file whose root is one):
// QML names each type's class after its file, with a suffix of its own.
inline bool isOfQmlType(const QObject* object, std::string_view type) {
    for (auto* meta = object ? object->metaObject() : nullptr; meta; meta = meta->superClass()) {
        if (std::string_view(meta->className()).starts_with(std::string(type) + "_QML")) return true;
    }
    return false;
}

// A window of the application's module holding the given QML, shown on the window's usual
// fill. The window's `count` and `last` record what the controls in it asked for.
class QmlScene {
public:
    // `context` names objects the body reads, such as a model.
    explicit QmlScene(const QByteArray& body, const QVariantMap& context = {}) {
        Kit::prepare(engine_);
        for (auto [name, value] : context.asKeyValueRange()) engine_.rootContext()->setContextProperty(name, value);
        QQmlComponent component(&engine_);
        component.setData(
            "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Shapes\n" + modules() +
                "ApplicationWindow { id: root; width: 480; height: 360; visible: true; color: Theme.windowFill\n"
                "property int count: 0\nproperty var last\n" +
                body + "\n}",
            QUrl("qrc:/scene-under-test.qml"));
        window_.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window_) {
            ADD_FAILURE() << component.errorString().toStdString();
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get(), ceilingMs));
    }

    bool ready() const { return window_ != nullptr; }
    QQuickWindow& window() const { return *window_; }
    QQmlEngine& engine() { return engine_; }
    QQuickItem* item(const char* name) const {
        auto* found = findShown(
            window_->contentItem()->parentItem() ? window_->contentItem()->parentItem() : window_->contentItem(),
            QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks `at`, in the item's own coordinates (its centre when not given).
    void click(const char* name, std::optional<QPointF> at = std::nullopt) const {
        auto* target = item(name);
        if (!target) return;
        const QPointF local = at.value_or(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window_.get(), Qt::LeftButton, {}, target->mapToScene(local).toPoint());
    }
    int count() const { return window_->property("count").toInt(); }
    QVariant last() const { return window_->property("last"); }
    QVariant read(const char* name, const char* property) const {
        auto* target = item(name);
        return target ? target->property(property) : QVariant();
    }

private:
    // Every module of the application: a scene may hold views of any area.
    static QByteArray modules() {
        return "import Sentora.Activity\nimport Sentora.Assistant\n"
               "import Sentora.Connections\nimport Sentora.ControlCenter\nimport Sentora.Firewall\n"
               "import Sentora.Autopilot\nimport Sentora.Home\nimport Sentora.Kit\nimport Sentora.Logos\nimport "
               "Sentora.MainWindow\n"
               "import Sentora.Mascot\nimport Sentora.Navigation\nimport Sentora.Parental\n"
               "import Sentora.Places\nimport Sentora.Prompts\nimport Sentora.Protection\n"
               "import Sentora.Rules\nimport Sentora.Scheduling\nimport Sentora.Settings\n"
               "import Sentora.SettingsWindow\nimport Sentora.Setup\nimport Sentora.Shell\nimport Sentora.Suggestions\n"
               "import Sentora.Intel\n"
               "import Sentora.Threats\nimport Sentora.Updates\n";
    }

    QQmlEngine engine_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace sentora::testing
