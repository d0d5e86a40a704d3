#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolva::Ollama {

// How ready the local model server is, and so which step the user has to take next.
class Setup {
public:
    // The server does not answer and no installation was found.
    struct NotInstalled {
        friend bool operator==(const NotInstalled&, const NotInstalled&) = default;
    };
    // The server does not answer but is installed.
    struct NotRunning {
        friend bool operator==(const NotRunning&, const NotRunning&) = default;
    };
    // The server answers with a version older than the minimum one.
    struct NeedsUpdate {
        std::string version;
        friend bool operator==(const NeedsUpdate&, const NeedsUpdate&) = default;
    };
    // The server is recent enough but lacks the default model.
    struct NeedsModel {
        friend bool operator==(const NeedsModel&, const NeedsModel&) = default;
    };
    // The server can answer.
    struct Ready {
        friend bool operator==(const Ready&, const Ready&) = default;
    };
    using Case = std::variant<NotInstalled, NotRunning, NeedsUpdate, NeedsModel, Ready>;
    enum class Kind { notInstalled, notRunning, needsUpdate, needsModel, ready };

    explicit Setup(Case value) : case_(std::move(value)) {}

    static Setup notInstalled() { return Setup(NotInstalled{}); }
    static Setup notRunning() { return Setup(NotRunning{}); }
    static Setup needsUpdate(std::string version) { return Setup(NeedsUpdate{std::move(version)}); }
    static Setup needsModel() { return Setup(NeedsModel{}); }
    static Setup ready() { return Setup(Ready{}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }

    friend bool operator==(const Setup&, const Setup&) = default;

private:
    Case case_;
};

// The readiness that an installation flag and the server's answers give: first no version
// (not running, or not installed), then a version older than the minimum, then the model.
Setup setup(bool installed, const std::optional<std::string>& version, const std::vector<std::string>& models,
            std::string_view wantedModel);

}  // namespace tolva::Ollama
