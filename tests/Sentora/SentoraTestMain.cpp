// The test program's entry: a QApplication for the whole run (tests that need signals, images
// or windows share it), then GoogleTest.

#include <gtest/gtest.h>

#include <QApplication>

void qml_register_types_Sentora();

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    qml_register_types_Sentora();
    return RUN_ALL_TESTS();
}
