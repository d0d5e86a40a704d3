#pragma once

#include <functional>
#include <string>

#include "firewall/Check.h"

namespace sentora {

// What the guided set-up reads of the application and asks of it. The application's model is
// the host; tests give one that plays the machine.
class SetupHost {
public:
    virtual ~SetupHost() = default;

    // Whether the running program is the installed one, which the filter's peer check admits.
    virtual bool installed() const = 0;
    // The folder the running program was started from.
    virtual std::string programFolder() const = 0;
    virtual Check extensionCheck() const = 0;
    virtual Check filterCheck() const = 0;
    virtual bool onboardingDone() const = 0;

    // Brings both checks up to date; answers may arrive later, through onChange.
    virtual void refreshChecks() = 0;
    // Asks for the filter service to be started (the system may ask for a password).
    virtual void activateFilterService() = 0;
    virtual void enableFilter() = 0;
    virtual void finishOnboarding() = 0;

    // Called whenever something above may read differently.
    std::function<void()> onChange;

protected:
    void changed() {
        if (onChange) onChange();
    }
};

}  // namespace sentora
