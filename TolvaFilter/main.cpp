// tolva-filter: the daemon that decides every new network flow of the machine.

#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <span>

#include "Log.h"
#include "daemon/FilterDaemon.h"
#include "daemon/FilterOptions.h"
#include "daemon/SignalWaiter.h"
#include "link/TolvaIDs.h"

int main(int argc, char** argv) {
    using namespace tolva;
    const auto options = FilterOptions::parse(std::span<char* const>(argv, static_cast<std::size_t>(argc)));
    if (!options) {
        std::fprintf(stderr, "tolva-filter: %s\n%s", options.error().c_str(), FilterOptions::usage());
        return 2;
    }
    if (options->help) {
        std::fputs(FilterOptions::usage(), stdout);
        return 0;
    }
    // What it makes (the shared folder's database, shield file and stance) is for root and the
    // product group alone, whoever started it.
    umask(0007);
    // A pipe its log goes to may lose its reader; dying of that would leave its rules behind.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: every thread then keeps these signals blocked for the loop. A
    // closed terminal (SIGHUP) stops it as cleanly as SIGTERM and Ctrl-C do.
    SignalWaiter signals({SIGTERM, SIGINT, SIGHUP});
    platform::configureLogging(platform::logOutputFromEnvironment(), TolvaIDs::logSubsystem);
    return FilterDaemon(*options).run(signals);
}
