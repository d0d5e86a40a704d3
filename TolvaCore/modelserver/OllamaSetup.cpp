/*
 * Turns the server's answers into the one step the user has to take next.
 */
#include "modelserver/OllamaSetup.h"

#include "modelserver/Ollama.h"

namespace tolva::Ollama {

Setup setup(bool installed, const std::optional<std::string>& version, const std::vector<std::string>& models,
            std::string_view wantedModel) {
    if (!version) return installed ? Setup::notRunning() : Setup::notInstalled();
    // An outdated server is reported as such even when it already has the wanted model.
    if (isOlder(*version, minimumVersion)) return Setup::needsUpdate(*version);
    return hasModel(wantedModel, models) ? Setup::ready() : Setup::needsModel();
}

}  // namespace tolva::Ollama
