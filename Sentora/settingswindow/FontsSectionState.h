#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace sentora {

class AppFont;

// What the fonts section shows and what its picks do. It keeps no state but the application's
// typography (`AppFont`), which stores every pick at once; the whole window is built again when
// the typography changes, so what it shows is read when asked.
class FontsSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppFont* fonts READ fonts WRITE setFonts NOTIFY changed)
    Q_MOC_INCLUDE("kit/AppFont.h")
    // The style picker: "standard", "shield" or "custom", and maps of value and title.
    Q_PROPERTY(QString style READ style NOTIFY changed)
    Q_PROPERTY(QVariantList styles READ styles CONSTANT)
    Q_PROPERTY(bool customShown READ customShown NOTIFY changed)
    // The preview's number in the locale's digits ("2,279").
    Q_PROPERTY(QString previewNumber READ previewNumber CONSTANT)
    // The custom table, in script order: maps of title, script and cells; a cell is a map of
    // role, title and font (its current option's, drawn in its own face) and its options (maps
    // of id, title, font and checked).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit FontsSectionState(QObject* parent = nullptr) : QObject(parent) {}

    AppFont* fonts() const { return fonts_; }
    // Set once.
    void setFonts(AppFont* fonts);

    QString style() const;
    QVariantList styles() const;
    bool customShown() const;
    QString previewNumber() const;
    QVariantList rows() const;

    Q_INVOKABLE void chooseStyle(const QString& style);
    Q_INVOKABLE void chooseFont(const QString& id, const QString& role, const QString& script);

Q_SIGNALS:
    void changed();

private:
    AppFont* fonts_ = nullptr;
};

}  // namespace sentora
