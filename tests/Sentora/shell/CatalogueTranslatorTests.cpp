/*
 * Runs a translator over a small catalogue and reads the results through QML's qsTr() and through
 * Qt's own translate(). Each text is looked up by its source wording, and one that is not in the
 * catalogue comes back unchanged.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>

#include "shell/CatalogueTranslator.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

// A catalogue of two texts, installed for the test's length.
struct InstalledCatalogue {
    InstalledCatalogue() { QCoreApplication::installTranslator(&translator); }
    // Translators are installed for the whole application, so this one has to go before its texts
    // do.
    ~InstalledCatalogue() { QCoreApplication::removeTranslator(&translator); }

    // Declared before the translator, whose lookup reads it, so it is made first and destroyed
    // last. The transparent comparison lets a string_view be looked up without building a string.
    std::map<std::string, std::string, std::less<>> texts{{"Allow", "Autoriser"},
                                                          {"Allow %1 to reach %2", "Autoriser %1 à joindre %2"}};
    CatalogueTranslator translator{[this](std::string_view key) {
        const auto found = texts.find(key);
        return found == texts.end() ? std::string(key) : found->second;
    }};
};

TEST(CatalogueTranslator, QmlAndQtTextsComeFromTheCatalogueAndTheRestStandsForItself) {
    // Has to come before the scene, whose texts are translated as it loads.
    InstalledCatalogue catalogue;
    QmlScene scene(
        "Column {\n"
        "Text { objectName: 'word'; text: qsTr('Allow') }\n"
        "Text { objectName: 'sentence'; text: qsTr('Allow %1 to reach %2').arg('curl').arg('example.org') }\n"
        "Text { objectName: 'missing'; text: qsTr('Block', 'a button') }\n"
        "Text { objectName: 'empty'; text: qsTr('') } }");
    ASSERT_TRUE(scene.ready());
    EXPECT_EQ(scene.read("word", "text"), QVariant("Autoriser"));
    EXPECT_EQ(scene.read("sentence", "text"), QVariant(QString::fromUtf8("Autoriser curl à joindre example.org")));
    EXPECT_EQ(scene.read("missing", "text"), QVariant("Block"));
    EXPECT_EQ(scene.read("empty", "text"), QVariant(""));
    // The context named here is not in the catalogue at all: the text alone decides.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Allow"), "Autoriser");
}

}  // namespace
}  // namespace sentora
