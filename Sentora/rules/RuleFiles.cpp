/*
 * Carries a rules file through import and writes rules out to one. Opening a file checks and
 * parses it into `parsed_`; `reanalyse` compares that with the store's rules and fills
 * `analysis_`, from which the texts and rows for the page are made. Nothing reaches the store
 * until `confirmImport`. Failures on either path end in `setError`, and signals tell the page
 * which part to read again.
 */
#include "rules/RuleFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "wording/RuleSentence.h"

namespace sentora {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QString localizedFormat(std::string_view key, std::initializer_list<tolva::FormatArgument> arguments) {
    return qt(tolva::localizedFormat(key, arguments));
}

}  // namespace

RuleFiles::RuleFiles(RuleStore& store, std::function<std::vector<tolva::AppIdentity>()> seenApps, Scheduler& clock,
                     QObject* parent)
    : QObject(parent), store_(store), seenApps_(std::move(seenApps)), clock_(clock) {
    // The comparison depends on the store, so a rule added or removed while a file is open must
    // refresh what the import would do.
    connect(&store_, &RuleStore::rulesChanged, this, &RuleFiles::reanalyse);
}

// Returns false with an error set when the file cannot be read, and leaves an import that is
// already open as it was.
bool RuleFiles::openFile(const QUrl& file) {
    const QString path = file.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        setError(localizedFormat("Couldn't read “%@”: %@", {name.toStdString(), input.errorString().toStdString()}));
        return false;
    }
    // Checked before reading, so that an oversized file is not loaded into memory. A file of
    // exactly the maximum size passes.
    if (input.size() > maximumFileSize) {
        setError(localizedFormat("Couldn't read “%@”: it is too large for a rules file.", {name.toStdString()}));
        return false;
    }
    const QByteArray bytes = input.readAll();
    // `readAll` has no way to report failure and may return only part of the file, so the error
    // state must be asked, or a cut-off file would be parsed as complete.
    if (input.error() != QFileDevice::NoError) {
        setError(localizedFormat("Couldn't read “%@”: %@", {name.toStdString(), input.errorString().toStdString()}));
        return false;
    }
    return openText(name, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool RuleFiles::openText(const QString& fileName, std::string_view text) {
    // Tested before any member changes, so a file that is not text does not replace the import in
    // progress.
    if (!tolva::unicode::isValidUTF8(text)) {
        setError(localizedFormat("Couldn't read “%@”: it is not a text file.", {fileName.toStdString()}));
        return false;
    }
    setError({});
    const auto seen = seenApps_();
    // Apps named in the file are resolved against those seen so far and those the stored rules
    // mention.
    auto resolver = RuleImport::resolver(RuleImport::knownApps(seen, store_.rules()));
    fileName_ = fileName;
    parsed_ = tolva::RuleFile::parse(text, resolver, clock_.now());
    Q_EMIT importChanged();
    // Rows and problems come from the analysis, so they are renewed after the parse and announced
    // by their own signal.
    reanalyse();
    return true;
}

// The parsed file is kept unchanged, so the comparison can be repeated as often as the store
// changes. Without an open import this does nothing.
void RuleFiles::reanalyse() {
    if (!parsed_) return;
    analysis_ = RuleImport::analyse(*parsed_, store_.rules());
    Q_EMIT analysisChanged();
}

void RuleFiles::confirmImport() {
    if (!analysis_) return;
    // The rules are moved out first because `cancelImport` destroys the analysis that holds them.
    const auto rules = std::move(analysis_->rules);
    // Closing the import before adding keeps a `rulesChanged` raised by the store from comparing
    // the file with the rules it has just supplied.
    cancelImport();
    store_.addRules(rules);
}

// With no import open it returns without signals, so calling it twice is harmless.
void RuleFiles::cancelImport() {
    if (!parsed_) return;
    parsed_.reset();
    analysis_.reset();
    fileName_.clear();
    Q_EMIT importChanged();
    Q_EMIT analysisChanged();
}

bool RuleFiles::exportAll(const QUrl& file) { return exportRules(file.toLocalFile(), store_.rules()); }

// The text is made in full before the target is touched, so a failed export leaves an existing
// file alone.
bool RuleFiles::exportRules(const QString& path, std::span<const tolva::Rule> rules) {
    const auto exported = tolva::RuleFile::exportRules(rules, clock_.now());
    if (!exported) {
        setError(qt(exported.error().message));
        return false;
    }
    const std::string& text = *exported;
    // `QSaveFile` writes to a temporary file and replaces the target only on commit, so an
    // interrupted save keeps the old content.
    QSaveFile output(path);
    // The steps stop at the first failure: if only 100 of 250 bytes are written, commit is not
    // reached and the temporary file is discarded.
    if (output.open(QIODevice::WriteOnly) &&
        output.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size()) &&
        output.commit()) {
        setError({});
        return true;
    }
    setError(localizedFormat("Couldn't save “%@”: %@",
                             {QFileInfo(path).fileName().toStdString(), output.errorString().toStdString()}));
    return false;
}

void RuleFiles::clearError() { setError({}); }

// Signals only a real change; an empty text means no error, which is how success clears an earlier
// message.
void RuleFiles::setError(QString error) {
    if (error == error_) return;
    error_ = std::move(error);
    Q_EMIT errorChanged();
}

QString RuleFiles::intro() const {
    return localizedFormat("From “%@”. Check what will change before adding anything.", {fileName_.toStdString()});
}

QString RuleFiles::problemsLabel() const { return qt(RuleImport::problemsLabel(problemCount())); }

QVariantList RuleFiles::problems() const {
    QVariantList list;
    if (!analysis_) return list;
    for (const auto& issue : analysis_->issues)
        list.push_back(
            QVariantMap{{"line", localizedFormat("Line %lld", {issue.line})}, {"message", qt(issue.message)}});
    return list;
}

// Empty without an analysis. A rule with no app, or with an app that has no path, gives an empty
// `appPath`, and one without a group an empty `group`.
QVariantList RuleFiles::rows() const {
    QVariantList list;
    if (!analysis_) return list;
    for (const auto& rule : analysis_->rules) {
        list.push_back(QVariantMap{{"sentence", qt(tolva::RuleSentence::sentence(rule))},
                                   {"appPath", rule.app && !rule.app->path.empty() ? qt(rule.app->path) : QString()},
                                   {"group", qt(rule.group.value_or(""))},
                                   {"off", !rule.enabled},
                                   {"blocks", rule.action == tolva::Action::deny}});
    }
    return list;
}

// "Nothing new to import" needs an analysis that leaves nothing to add; before there is one, the
// neutral title stands. `rulesSentence` uses the same test, so title and sentence agree.
QString RuleFiles::rulesTitle() const {
    return qt(tolva::localized(canImport() || !analysis_ ? "Rules to import" : "Nothing new to import"));
}

QString RuleFiles::rulesSentence() const {
    return canImport() || !analysis_ ? QString()
                                     : qt(tolva::localized("Every rule in this file is already in Vigila."));
}

QString RuleFiles::importLabel() const {
    // The cast gives the count the type that %lld expects; with no analysis the label counts 0.
    return localizedFormat("Import %lld rules", {analysis_ ? static_cast<long long>(analysis_->rules.size()) : 0LL});
}

QString RuleFiles::exportFileName() const {
    return qt(tolva::localized("Sentora rules")) + "." + qt(std::string(tolva::RuleFile::fileExtension));
}

// Each entry has the form Qt's file dialogs expect, a label and then its pattern in brackets, as
// in "Text files (*.txt)". Only the label is translated.
QStringList RuleFiles::nameFilters() const {
    return {qt(tolva::localized("Sentora rules")) + " (*." + qt(std::string(tolva::RuleFile::fileExtension)) + ")",
            qt(tolva::localized("Text files")) + " (*.txt)"};
}

}  // namespace sentora
