#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "modelserver/OllamaSetup.h"

namespace sentora {

// The local model server behind the assistant: whether it can answer, the model's download with
// its progress, and one-shot questions. Lives on the GUI thread; its fields change only there,
// and each change signal fires only when the value changed.
class AIEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the assistant's engine: model.ai")
    Q_PROPERTY(sentora::AIEngine::StateKind stateKind READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(double stateProgress READ stateProgress NOTIFY stateChanged)
    Q_PROPERTY(QString stateMessage READ stateMessage NOTIFY stateChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY stateChanged)
    Q_PROPERTY(bool translated READ isTranslated CONSTANT)
    Q_PROPERTY(bool pulling READ pulling NOTIFY pullingChanged)

public:
    // Whether `ask` may reach the model. The engine itself only ever says `unsupported` or
    // `ready`; the other cases are the views' to present.
    enum class StateKind { downloading, failed, notInstalled, loading, ready, unsupported };
    Q_ENUM(StateKind)

    class State {
    public:
        struct Downloading {
            double progress = 0;
            friend bool operator==(const Downloading&, const Downloading&) = default;
        };
        struct Failed {
            std::string message;
            friend bool operator==(const Failed&, const Failed&) = default;
        };
        struct NotInstalled {
            friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
        };
        struct Loading {
            friend bool operator==(const Loading&, const Loading&) = default;
        };
        struct Ready {
            friend bool operator==(const Ready&, const Ready&) = default;
        };
        struct Unsupported {
            friend bool operator==(const Unsupported&, const Unsupported&) = default;
        };
        using Case = std::variant<Downloading, Failed, NotInstalled, Loading, Ready, Unsupported>;

        static State downloading(double progress) { return State(Downloading{progress}); }
        static State failed(std::string message) { return State(Failed{std::move(message)}); }
        static State notInstalled() { return State(NotInstalled{}); }
        static State loading() { return State(Loading{}); }
        static State ready() { return State(Ready{}); }
        static State unsupported() { return State(Unsupported{}); }

        StateKind kind() const { return static_cast<StateKind>(case_.index()); }
        const Case& value() const { return case_; }

        friend bool operator==(const State&, const State&) = default;

    private:
        explicit State(Case value) : case_(std::move(value)) {}
        Case case_;
    };

    explicit AIEngine(QObject* parent = nullptr) : QObject(parent) {}

    // Whether this process runs translated for another processor (never, on this system).
    virtual bool isTranslated() const { return false; }
    // Finds out again whether the model server is installed, running and holding its model.
    virtual void refreshStatus() = 0;
    // Whether the assistant can answer now.
    virtual bool isReady() const { return state_.kind() == StateKind::ready; }
    // Has the model server download the assistant's model; nothing while a download runs.
    virtual void pullModel() = 0;
    // Starts the installed server program on its own; nothing when none can be started.
    virtual void startServer() {}
    // Asks the model; `done` runs once on the GUI thread with its answer, or with nothing when the
    // engine is not ready or the request fails or times out.
    virtual void ask(std::string system, std::string prompt, std::function<void(std::optional<std::string>)> done) = 0;

    // The user asked for the model: whoever owns the engine lets the server fetch it, then
    // calls `pullModel` (`modelDownloadRequested`).
    Q_INVOKABLE void requestModelDownload() { Q_EMIT modelDownloadRequested(); }
    Q_INVOKABLE void refresh() { refreshStatus(); }

    const State& state() const { return state_; }
    // The server's readiness at the last finished check; nothing before the first.
    const std::optional<tolva::Ollama::Setup>& ollama() const { return ollama_; }
    bool pulling() const { return pulling_; }
    // The share of the running or last download that arrived; nothing while no size is known.
    std::optional<double> pullProgress() const { return pullProgress_; }
    // Why the last download failed; cleared as the next one starts.
    const std::optional<std::string>& pullError() const { return pullError_; }

    StateKind stateKind() const { return state_.kind(); }
    double stateProgress() const;
    QString stateMessage() const;

    // Called on the GUI thread whenever `isReady()` may have changed.
    std::function<void()> onReadyChanged;

Q_SIGNALS:
    void stateChanged();
    void ollamaChanged();
    void pullingChanged();
    void pullProgressChanged();
    void pullErrorChanged();
    void modelDownloadRequested();
    // A check of the server finished (whether or not anything changed).
    void statusRefreshed();

protected:
    void setState(State state);
    void setOllama(std::optional<tolva::Ollama::Setup> setup);
    void setPulling(bool pulling);
    void setPullProgress(std::optional<double> progress);
    void setPullError(std::optional<std::string> error);

private:
    State state_ = State::unsupported();
    std::optional<tolva::Ollama::Setup> ollama_;
    bool pulling_ = false;
    std::optional<double> pullProgress_;
    std::optional<std::string> pullError_;
};

}  // namespace sentora
