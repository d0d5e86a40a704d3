/*
 * Answers the guide's questions from the application's model and passes its requests on to it. The
 * checks are read from the model at each call, while the installed verdict is settled once at
 * construction. Three signals lead to changed(), which is how the guide learns that it should read
 * again.
 */
#include "setup/ModelSetupHost.h"

#include "link/InstallLocation.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"

namespace sentora {

ModelSetupHost::ModelSetupHost(AppModel& model, std::filesystem::path program)
    : model_(model),
      program_(std::move(program)),
      installed_(InstallLocation{SENTORA_INSTALL_PREFIX}.contains(program_)) {
    extensionWatch_ = QObject::connect(&model, &AppModel::extensionCheckChanged, [this] { changed(); });
    filterWatch_ = QObject::connect(&model, &AppModel::filterCheckChanged, [this] { changed(); });
    settingsWatch_ = QObject::connect(&model.rules(), &RuleStore::appSettingsChanged, [this] { changed(); });
}

// The connections were made without a context object, so Qt wouldn't end them with this host: a
// later signal would call changed() on a destroyed one.
ModelSetupHost::~ModelSetupHost() {
    QObject::disconnect(extensionWatch_);
    QObject::disconnect(filterWatch_);
    QObject::disconnect(settingsWatch_);
}

Check ModelSetupHost::extensionCheck() const { return model_.extensionCheck(); }
Check ModelSetupHost::filterCheck() const { return model_.filterCheck(); }
bool ModelSetupHost::onboardingDone() const { return model_.rules().appSettings().onboardingDone; }

void ModelSetupHost::refreshChecks() { model_.refreshChecks(); }

void ModelSetupHost::activateFilterService() { model_.activator().activate(); }

void ModelSetupHost::enableFilter() { model_.enableFilter(); }

void ModelSetupHost::finishOnboarding() { model_.finishOnboarding(); }

}  // namespace sentora
