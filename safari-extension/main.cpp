// tolva-browser-host: the native-messaging host of the browser extension. The browser starts it
// and speaks to it over standard input and output; the arguments it passes (the manifest or the
// calling extension) decide nothing here.

#include <unistd.h>
#include <csignal>

#include "AppGroupContainer.h"
#include "NativeHost.h"
#include "SafariWebExtensionHandler.h"

int main() {
    using namespace tolva;
    // A browser that goes away while an answer is written ends the host with an error, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const SystemClock clock;
    const SafariWebExtensionHandler handler(platform::AppGroupContainer::current(), clock);
    return NativeHost(handler, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO).run();
}
