/*
 * Pairs a small colour value with a singleton that shows its ready-made instances to QML. C++ code
 * takes the static constants directly, while QML reads copies of them held by the singleton or
 * asks for one by name. A new palette therefore needs a constant, its definition, a property with
 * its member, and an entry in the list of names.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>

namespace sentora {

// The three colours of an app-icon tile: its face runs from `top` to `bottom` (which also tints
// its drop shadow) over a darker `rim` (which also tints the glyph's shadow).
struct IconPalette {
    Q_GADGET
    QML_VALUE_TYPE(iconPalette)
    Q_PROPERTY(QColor top MEMBER top)
    Q_PROPERTY(QColor bottom MEMBER bottom)
    Q_PROPERTY(QColor rim MEMBER rim)

public:
    QColor top;
    QColor bottom;
    QColor rim;

    // Two palettes are equal when their three colours are; the compiler writes the comparison
    // field by field.
    friend bool operator==(const IconPalette&, const IconPalette&) = default;

    // Declared without values because the type is still incomplete inside its own body; the
    // definitions stand in the source file.
    static const IconPalette violet, periwinkle, lavender, orchid, purple, indigo, grape, iris, fuchsia, emerald, amber,
        rose;
};

// The twelve palettes for QML: `IconPalettes.violet`.
class IconPalettes : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(sentora::IconPalette violet MEMBER violet_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette periwinkle MEMBER periwinkle_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette lavender MEMBER lavender_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette orchid MEMBER orchid_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette purple MEMBER purple_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette indigo MEMBER indigo_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette grape MEMBER grape_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette iris MEMBER iris_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette fuchsia MEMBER fuchsia_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette emerald MEMBER emerald_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette amber MEMBER amber_ CONSTANT)
    Q_PROPERTY(sentora::IconPalette rose MEMBER rose_ CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)

public:
    using QObject::QObject;
    QStringList names() const;
    // Callable from QML, for a palette whose name is only known at run time.
    Q_INVOKABLE sentora::IconPalette named(const QString& name) const;

private:
    // Copies, since a MEMBER property needs a data member of the object itself and cannot name a
    // static of another type. The properties are CONSTANT, so these values must not change once
    // QML has read them.
    IconPalette violet_ = IconPalette::violet;
    IconPalette periwinkle_ = IconPalette::periwinkle;
    IconPalette lavender_ = IconPalette::lavender;
    IconPalette orchid_ = IconPalette::orchid;
    IconPalette purple_ = IconPalette::purple;
    IconPalette indigo_ = IconPalette::indigo;
    IconPalette grape_ = IconPalette::grape;
    IconPalette iris_ = IconPalette::iris;
    IconPalette fuchsia_ = IconPalette::fuchsia;
    IconPalette emerald_ = IconPalette::emerald;
    IconPalette amber_ = IconPalette::amber;
    IconPalette rose_ = IconPalette::rose;
};

}  // namespace sentora
