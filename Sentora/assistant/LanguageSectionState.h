#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace sentora {

// The language section of the settings: the picker's entries (the system's language, then every
// supported language in its own name), the one chosen, and the restart that makes a choice take
// effect. Opening it writes nothing; each choice is stored at once.
class LanguageSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // "Same as system", then the languages' own names.
    Q_PROPERTY(QStringList titles READ titles CONSTANT)
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString currentTitle READ currentTitle NOTIFY currentChanged)
    // A choice was made since the section opened: the restart notice shows.
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)
    // Why the restart did not happen; empty while it has not failed.
    Q_PROPERTY(QString restartFailure READ restartFailure NOTIFY restartFailureChanged)
    // A still picture: the system's language shows, and choices are kept in memory only.
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY stillChanged)

public:
    // Starts a new instance of the program; whether it started.
    using Relaunch = std::function<bool()>;

    // Over the application's settings, relaunching this program with its arguments.
    explicit LanguageSectionState(QObject* parent = nullptr);
    LanguageSectionState(std::unique_ptr<QSettings> settings, Relaunch relaunch, QObject* parent = nullptr);
    ~LanguageSectionState() override;

    QStringList titles() const;
    int current() const;
    QString currentTitle() const;
    bool changed() const { return changed_; }
    QString restartFailure() const { return restartFailure_; }
    bool still() const { return still_; }
    void setStill(bool still);

    // Picks entry `index` of `titles` (0 the system's language) and stores it.
    Q_INVOKABLE void choose(int index);
    // Starts the program again; `relaunched` asks this one to quit once the new one runs.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void currentChanged();
    void changedChanged();
    void restartFailureChanged();
    void stillChanged();
    void relaunched();

private:
    std::unique_ptr<QSettings> settings_;
    Relaunch relaunch_;
    std::optional<std::string> selection_;
    bool changed_ = false;
    bool still_ = false;
    QString restartFailure_;
};

}  // namespace sentora
