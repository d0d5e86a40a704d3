#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <string>

namespace sentora {

// The state of one protection prerequisite: something for the user to do, a failure with its
// reason, not known yet, or fine. Two checks are equal when case and text are.
class Check {
    Q_GADGET
    QML_VALUE_TYPE(check)
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString text READ displayText CONSTANT)

public:
    enum class Kind { needsAction, failed, unknown, ok };
    Q_ENUM(Kind)

    Check() = default;
    static Check needsAction(std::string text) { return Check(Kind::needsAction, std::move(text)); }
    static Check failed(std::string text) { return Check(Kind::failed, std::move(text)); }
    static Check unknown() { return Check(); }
    static Check ok() { return Check(Kind::ok, {}); }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    QString displayText() const { return QString::fromStdString(text_); }

    friend bool operator==(const Check&, const Check&) = default;

private:
    Check(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_ = Kind::unknown;
    std::string text_;
};

}  // namespace sentora
