#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <optional>
#include <span>

#include "identity/AppIdentity.h"
#include "rules/RuleImport.h"

namespace sentora {

class RuleStore;
class Scheduler;

// Rules files in and out: an import is read and parsed, previewed against the stored rules
// (kept up to date while the preview is open) and added only when the user confirms; an export
// replaces the chosen file whole. A file that cannot be read or written is reported in `error`.
class RuleFiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the rules files: model.ruleFiles")
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY importChanged)
    Q_PROPERTY(int newCount READ newCount NOTIFY analysisChanged)
    Q_PROPERTY(int updatedCount READ updatedCount NOTIFY analysisChanged)
    Q_PROPERTY(int alreadyCount READ alreadyCount NOTIFY analysisChanged)
    Q_PROPERTY(int problemCount READ problemCount NOTIFY analysisChanged)
    Q_PROPERTY(QString problemsLabel READ problemsLabel NOTIFY analysisChanged)
    Q_PROPERTY(QVariantList problems READ problems NOTIFY analysisChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY analysisChanged)
    Q_PROPERTY(QString rulesTitle READ rulesTitle NOTIFY analysisChanged)
    Q_PROPERTY(QString rulesSentence READ rulesSentence NOTIFY analysisChanged)
    Q_PROPERTY(QString importLabel READ importLabel NOTIFY analysisChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY analysisChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString exportFileName READ exportFileName CONSTANT)
    Q_PROPERTY(QStringList nameFilters READ nameFilters CONSTANT)

public:
    // Files larger than this are not read: no rules file comes near it.
    static constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

    // `seenApps` gives the apps the connection store has seen, in its order.
    RuleFiles(RuleStore& store, std::function<std::vector<tolva::AppIdentity>()> seenApps, Scheduler& clock,
              QObject* parent = nullptr);

    // Reads and parses a chosen file for the preview; false, with `error` set, when it cannot be
    // read as UTF-8 text.
    Q_INVOKABLE bool openFile(const QUrl& file);
    // The text of a file, as an import reads it.
    bool openText(const QString& fileName, std::string_view text);
    // Hands the previewed rules to the store and closes the preview.
    Q_INVOKABLE void confirmImport();
    Q_INVOKABLE void cancelImport();

    // Writes every stored rule; false, with `error` set, when a rule cannot be written to a rules
    // file or the file cannot be written (a file that was there stays whole).
    Q_INVOKABLE bool exportAll(const QUrl& file);
    bool exportRules(const QString& path, std::span<const tolva::Rule> rules);
    Q_INVOKABLE void clearError();

    // The preview's classification; none while no import is open.
    const std::optional<RuleImport::Analysis>& analysis() const { return analysis_; }

    bool importing() const { return parsed_.has_value(); }
    QString intro() const;
    int newCount() const { return analysis_ ? analysis_->newRules() : 0; }
    int updatedCount() const { return analysis_ ? analysis_->updated : 0; }
    int alreadyCount() const { return analysis_ ? analysis_->alreadyPresent : 0; }
    int problemCount() const { return analysis_ ? static_cast<int>(analysis_->issues.size()) : 0; }
    QString problemsLabel() const;
    QVariantList problems() const;
    QVariantList rows() const;
    QString rulesTitle() const;
    QString rulesSentence() const;
    QString importLabel() const;
    bool canImport() const { return analysis_ && !analysis_->rules.empty(); }
    QString error() const { return error_; }
    QString exportFileName() const;
    QStringList nameFilters() const;

Q_SIGNALS:
    void importChanged();
    void analysisChanged();
    void errorChanged();

private:
    void reanalyse();
    void setError(QString error);

    RuleStore& store_;
    std::function<std::vector<tolva::AppIdentity>()> seenApps_;
    Scheduler& clock_;
    QString fileName_;
    std::optional<tolva::RuleFile::Result> parsed_;
    std::optional<RuleImport::Analysis> analysis_;
    QString error_;
};

}  // namespace sentora
