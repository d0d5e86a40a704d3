#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

namespace sentora {

// The help topics' search, off the GUI thread: one query at a time, in the order they were
// asked, each answered on the GUI thread with the ids of at most twelve topics, best first.
class HelpIndex : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the help index: model.help")

public:
    using Answer = std::function<void(std::vector<std::string> topicIDs)>;

    // The query goes to the search as it is typed.
    virtual void search(std::string query, Answer answer) = 0;
    // Builds the search engine before the first real query.
    virtual void warmUp() = 0;
};

}  // namespace sentora
