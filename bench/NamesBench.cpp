// What an unnamed flow pays for reading the system resolver's reports already sent, before the
// filter gives up on naming it: the monitor connected to a resolver that has sent nothing.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "names/ResolverMonitor.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

void resolverMonitorCatchUp(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const auto path = folder / "io.systemd.Resolve.Monitor";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(listener, 1);
    ResolverMonitor monitor(
        path, [](const auto&) {}, 0.01);
    pollfd connecting{listener, POLLIN, 0};
    if (::poll(&connecting, 1, 5000) != 1) {
        state.SkipWithError("the monitor did not connect");
        ::close(listener);
        return;
    }
    const int resolver = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    // The subscription is sent once the monitor reads the connection.
    for (char c = 1; c != '\0' && ::recv(resolver, &c, 1, 0) == 1;) {
    }
    for (auto _ : state) monitor.catchUp();
    ::close(resolver);
    ::close(listener);
}
BENCHMARK(resolverMonitorCatchUp);

}  // namespace
}  // namespace tolva
