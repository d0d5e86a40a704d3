#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>

namespace sentora {

// What a set-up step card shows for its state: the tile's symbol and tint, the waiting row,
// whether the action and instructions are offered, the glow and the disclosure label.
class SetupStepLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY changed)
    Q_PROPERTY(bool showHow READ showHow WRITE setShowHow NOTIFY changed)
    Q_PROPERTY(QString iconSymbol READ iconSymbol NOTIFY changed)
    Q_PROPERTY(QColor tint READ tint NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool offersAction READ offersAction NOTIFY changed)
    Q_PROPERTY(bool instructionsShown READ instructionsShown NOTIFY changed)
    Q_PROPERTY(bool glow READ glow NOTIFY changed)
    Q_PROPERTY(QString disclosureText READ disclosureText NOTIFY changed)

public:
    using QObject::QObject;

    // A GuidedSetup::CardState.
    int state() const { return state_; }
    void setState(int state);
    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);
    bool showHow() const { return showHow_; }
    void setShowHow(bool showHow);

    QString iconSymbol() const;
    QColor tint() const;
    bool waiting() const;
    // A done step offers nothing more: no action, no disclosure, no instructions.
    bool offersAction() const;
    bool instructionsShown() const { return offersAction() && showHow_; }
    bool glow() const { return instructionsShown(); }
    QString disclosureText() const;

Q_SIGNALS:
    void changed();

private:
    int state_ = 1;
    QString symbol_;
    bool showHow_ = false;
};

}  // namespace sentora
