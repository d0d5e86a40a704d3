/*
 * Looks up executables on the search path and starts commands as detached processes through Qt.
 */
#include "guards/DesktopPrograms.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace sentora::DesktopPrograms {

std::optional<std::string> find(const std::string& name) {
    const auto found = QStandardPaths::findExecutable(QString::fromStdString(name));
    if (found.isEmpty()) return std::nullopt;
    return found.toStdString();
}

bool launch(const std::vector<std::string>& command) {
    if (command.empty()) return false;
    QStringList arguments;
    // Starts at 1 because word 0 is the program: {"a", "b c"} runs a with the single argument "b
    // c".
    for (std::size_t i = 1; i < command.size(); ++i) arguments << QString::fromStdString(command[i]);
    return QProcess::startDetached(QString::fromStdString(command.front()), arguments);
}

}  // namespace sentora::DesktopPrograms
