/*
 * Hands a view's state the model's services, choosing at compile time by the setters its type
 * offers. For each service a requires expression asks whether the matching setter accepts a
 * pointer to it, and only then is the call compiled, so one template serves states that need
 * different services.
 */
#pragma once

#include "shell/AppModel.h"

namespace sentora {

// Gives a view's state each of the model's services that it takes, as the application's windows
// do in QML.
template <class State>
void giveServices(State& state, AppModel& model) {
    // A state without the setter, or whose setter takes another pointer type, is passed over with
    // no compile error. What is handed over is the address of the model's own service, so the
    // model must outlive a state that keeps it.
    if constexpr (requires { state.setFirewall(&model.firewall()); }) state.setFirewall(&model.firewall());
    if constexpr (requires { state.setNavigation(&model.navigation()); }) state.setNavigation(&model.navigation());
    if constexpr (requires { state.setConnections(&model.connections()); }) {
        state.setConnections(&model.connections());
    }
    if constexpr (requires { state.setRules(&model.rules()); }) state.setRules(&model.rules());
    if constexpr (requires { state.setShields(&model.shields()); }) state.setShields(&model.shields());
    if constexpr (requires { state.setIntel(&model.intel()); }) state.setIntel(&model.intel());
    if constexpr (requires { state.setProfiles(&model.profiles()); }) state.setProfiles(&model.profiles());
    if constexpr (requires { state.setUpdater(&model.appUpdater()); }) state.setUpdater(&model.appUpdater());
    // Setter and accessor names differ here: commands() goes to setCommandCenter, as appUpdater()
    // goes to setUpdater.
    if constexpr (requires { state.setCommandCenter(&model.commands()); }) state.setCommandCenter(&model.commands());
    if constexpr (requires { state.setScheduler(&model.scheduler()); }) state.setScheduler(&model.scheduler());
    if constexpr (requires { state.setAutopilot(&model.autopilot()); }) state.setAutopilot(&model.autopilot());
    if constexpr (requires { state.setAgentWatch(&model.agentWatch()); }) state.setAgentWatch(&model.agentWatch());
    if constexpr (requires { state.setRuleFiles(&model.ruleFiles()); }) state.setRuleFiles(&model.ruleFiles());
    if constexpr (requires { state.setAI(&model.ai()); }) state.setAI(&model.ai());
}

}  // namespace sentora
