// The daemon in a client namespace of its own, attacked by an ordinary local user (uid 65534,
// nobody): each test is a way that user had to get flows past a deny, and what stops it now.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "ProcessCode.h"
#include "attribution/AuditToken.h"
#include "attribution/IdentityResolver.h"
#include "kernel/KernelTestSupport.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "support/Dnsmasq.h"
#include "support/FilterTestSupport.h"
#include "support/Fixtures.h"
#include "support/ProgramIdentity.h"
#include "support/RunningDaemon.h"
#include "support/SpawnedProcess.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;
using testing::RunningDaemon;

constexpr std::uint16_t serverPort = 8080;

struct DaemonUnderAttack : testing::KernelDaemonFixture {
    // `command` run by setpriv as the user nobody, with no groups: setpriv's arguments.
    static std::vector<std::string> asNobody(std::vector<std::string> command) {
        command.insert(command.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
        return command;
    }

    // Puts the deny default in force, for the system's own programs too (the attacks run packaged
    // programs: python, dnsmasq), and waits until the rules show it.
    static bool denyByDefault(RunningDaemon& running) {
        FilterSettings settings;
        settings.defaultAllow = false;
        settings.allowPlatformBinaries = false;
        return running.push("settings", settings) &&
               testing::eventually([] { return testing::ruleLinesNaming("--queue-bypass") == 2; });
    }

    // Runs the Python `script` as nobody and waits for it; what it printed, or why it failed.
    static std::string nobodyRuns(const std::string& script, std::chrono::milliseconds timeout = 60s) {
        auto command = asNobody({"/usr/bin/python3", "-c", script});
        command.insert(command.begin(), "/usr/bin/setpriv");
        const auto ran = platform::runCommand(command, {.timeout = timeout});
        if (!ran) return "not run: " + ran.error().message();
        return ran->status == 0 ? ran->output : "failed (" + std::to_string(ran->status) + "): " + ran->output;
    }

    // Whether the application was sent an event of `kind` for a flow of `pid` to the server.
    static bool reported(RunningDaemon& running, FlowEvent::Kind kind, pid_t pid) {
        return testing::eventually([&] {
            return std::ranges::any_of(running.events(), [&](const FlowEvent& event) {
                return event.kind == kind && event.pid == pid && event.remotePort == serverPort;
            });
        });
    }
};

// The soft limit on open files of process `pid`, as /proc/<pid>/limits gives it.
std::string openFilesLimit(pid_t pid) {
    std::istringstream limits(testing::readText(std::filesystem::path("/proc") / std::to_string(pid) / "limits"));
    for (std::string line; std::getline(limits, line);) {
        if (!line.starts_with("Max open files")) continue;
        std::istringstream fields(line.substr(std::string_view("Max open files").size()));
        std::string soft;
        fields >> soft;
        return soft;
    }
    return "";
}

// The daemon keeps files open for the processes behind flows, and any user makes it keep more by
// starting processes that open flows. Once it could open no more, it could not tell a flow's
// program, charged the flow to a bare process id, and a program that a rule refuses connected.
// Its pools now have shares well under its limit, which it raises as far as it may at start. (The
// largest pool, the programs run lately, fills only in the first network namespace, where the
// kernel reports process events: here the folders of flows' processes fill, under a lower limit.)
TEST_F(DaemonUnderAttack, ManyProcessesOpeningFlowsTakeNoRuleAway) {
    testing::CountingServer server(*pair_, {serverPort});
    Rule refusesPython;
    refusesPython.id = UUID::random();
    refusesPython.app = testing::identityOf({"/usr/bin/python3", "-c", "import time; time.sleep(30)"});
    refusesPython.action = Action::deny;
    refusesPython.createdAt = Date::now();
    ASSERT_NE(refusesPython.app, AppIdentity::unknown);
    const auto connect = fmt::format(
        "import errno, socket\n"
        "try:\n"
        "    socket.create_connection(('{}', {}), timeout=5).close()\n"
        "    print('connected')\n"
        "except OSError as error:\n"
        "    print(errno.errorcode.get(error.errno, error))\n",
        NamespacePair::serverV4, serverPort);
    // Each connect from a process of its own: one for each fork.
    const auto connects = fmt::format(
        "import os, socket\n"
        "passed = 0\n"
        "for _ in range(200):\n"
        "    child = os.fork()\n"
        "    if child == 0:\n"
        "        try:\n"
        "            socket.create_connection(('{}', {}), timeout=5).close()\n"
        "            os._exit(0)\n"
        "        except OSError:\n"
        "            os._exit(1)\n"
        "    passed += os.waitstatus_to_exitcode(os.waitpid(child, 0)[1]) == 0\n"
        "print(passed)\n",
        NamespacePair::serverV4, serverPort);

    // A limit it cannot raise: its pools must fit under it, however many processes connect.
    {
        testing::TemporaryFolder files;
        RunningDaemon running(
            *pair_,
            {.groupDir = files.path(), .linkDir = files.path(), .launcher = {"/usr/bin/prlimit", "--nofile=160:160"}});
        ASSERT_TRUE(running.connectApplication());
        ASSERT_TRUE(running.push("rules", std::vector<Rule>{refusesPython}));
        ASSERT_TRUE(testing::eventually([&] { return nobodyRuns(connect) == "ECONNREFUSED\n"; }));
        const auto before = server.accepted(serverPort);

        EXPECT_EQ(nobodyRuns(connects, 300s), "0\n");
        EXPECT_EQ(server.accepted(serverPort), before);
    }
    // A soft limit under the hard one is raised to it.
    testing::TemporaryFolder files;
    RunningDaemon running(
        *pair_,
        {.groupDir = files.path(), .linkDir = files.path(), .launcher = {"/usr/bin/prlimit", "--nofile=160:4096"}});
    EXPECT_EQ(openFilesLimit(running.daemon().pid()), "4096");
}

// The application passes before every rule; any user may run its program, with a library of
// their own loaded into it. Only the process that registered over the link is the application,
// and its flows are shown like any other's.
TEST_F(DaemonUnderAttack, OnlyTheRegisteredApplicationPassesADenyAndItsFlowsAreShown) {
    testing::CountingServer server(*pair_, {serverPort});
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(denyByDefault(running));
    const auto connect = std::string("connect ") + NamespacePair::serverV4 + " " + std::to_string(serverPort);

    testing::ChildProcess attacker("/usr/bin/setpriv",
                                   asNobody({TOLVA_FILTER_TEST_APP, running.socket().string(), TOLVA_FILTER_PROGRAM}));
    attacker.send(connect);
    EXPECT_EQ(attacker.waitForOutput("connected "), "connected " + std::to_string(ECONNREFUSED));
    EXPECT_TRUE(reported(running, FlowEvent::Kind::blocked, attacker.pid()));

    EXPECT_EQ(running.command(connect, "connected "), "connected 0");
    EXPECT_TRUE(reported(running, FlowEvent::Kind::opened, running.app().pid()));
    EXPECT_EQ(server.accepted(serverPort), 1);
}

// A rule that lets every program's flows to `remote`, on `port` when one is given.
Rule allowing(RemoteMatcher remote, std::optional<std::uint16_t> port = std::nullopt) {
    Rule rule;
    rule.id = UUID::random();
    rule.remote = std::move(remote);
    if (port) rule.port = PortRange{*port, *port};
    rule.action = Action::allow;
    rule.createdAt = Date::now();
    return rule;
}

// Any user can run the system's resolver program with a server of their choosing. Run by such a
// user (nobody here) it is no resolver service: what it is told names addresses for its own
// flows, never for another program's, which a rule for the trusted name would then let through.
TEST_F(DaemonUnderAttack, AResolverAUserStartsNamesNoAddressForOtherPrograms) {
    testing::Dnsmasq dns(*pair_, folder, {"--host-record=allowed.test,10.77.0.2"});
    ASSERT_TRUE(dns.answering());
    testing::CountingServer server(*pair_, {serverPort});
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(running.push(
        "rules", std::vector<Rule>{allowing(RemoteMatcher::any(), 53), allowing(RemoteMatcher::host("allowed.test"))}));
    ASSERT_TRUE(denyByDefault(running));

    testing::SpawnedProcess resolver({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                      "/usr/sbin/dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null",
                                      "--no-resolv", "--no-hosts", "--port=5353", "--listen-address=127.0.0.1",
                                      "--bind-interfaces", "--server=10.77.0.2", "--pid-file="});
    // Its user asks it for the trusted name, then another program connects to the address.
    const auto script = fmt::format(R"(
import errno, socket, struct, time
query = struct.pack('>HHHHHH', 7, 0x0100, 1, 0, 0, 0) + b'\x07allowed\x04test\x00' + struct.pack('>HH', 1, 1)
asker = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
asker.settimeout(1)
for attempt in range(20):
    try:
        asker.sendto(query, ('127.0.0.1', 5353))
        if socket.inet_aton('{0}') in asker.recv(512):
            break
    except OSError:
        time.sleep(0.2)
else:
    raise SystemExit('the resolver never answered')
try:
    socket.create_connection(('{0}', {1}), timeout=5).close()
    print('connected')
except OSError as error:
    print(errno.errorcode.get(error.errno, error))
)",
                                    NamespacePair::serverV4, serverPort);
    EXPECT_EQ(nobodyRuns(script), "ECONNREFUSED\n");
    EXPECT_EQ(server.accepted(serverPort), 0);
}

// A datagram socket of the server side for `protocol` (UDP-Lite on `port`, or a raw protocol).
int serverSocketFor(NamespacePair& pair, int type, int protocol, std::uint16_t port = 0) {
    const int fd = pair.serverSocket(AF_INET, type, protocol);
    if (fd < 0 || type == SOCK_RAW) return fd;
    auto address = testing::socketAddress("0.0.0.0", port);
    return ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(sockaddr_in)) == 0 ? fd : -1;
}

// Whether anything arrives on `fd` within a second; what did is taken.
bool arrives(int fd) { return !testing::receiveDatagrams(fd, 1, 1s).empty(); }

// UDP-Lite (decided as UDP) and pings through ping sockets (which systemd's default ping group
// range opens to everyone; decided as flows of their program, without a port) passed under any
// stance. Any other protocol a program sends (here a raw socket's, which takes root) follows the
// default action, and the kill switch refuses it.
TEST_F(DaemonUnderAttack, ProtocolsBesideTCPAndUDPAreDecidedToo) {
    testing::writeText("/proc/sys/net/ipv4/ping_group_range", "0 2147483647");  // this namespace's
    const int lite = serverSocketFor(*pair_, SOCK_DGRAM, IPPROTO_UDPLITE, 5400);
    const int raw = serverSocketFor(*pair_, SOCK_RAW, 253);
    ASSERT_GE(lite, 0);
    ASSERT_GE(raw, 0);
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    ASSERT_TRUE(denyByDefault(running));

    // A UDP-Lite datagram and a ping from nobody: what the ping got.
    const auto script = fmt::format(R"(
import errno, socket
lite = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDPLITE)
lite.sendto(b'lite', ('{0}', 5400))
ping = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_ICMP)
ping.settimeout(2)
try:
    ping.sendto(b'\x08\x00\x00\x00\x00\x00\x00\x01ping', ('{0}', 0))
    ping.recv(64)
    print('answered')
except OSError as error:
    print(errno.errorcode.get(error.errno, 'unanswered'))
)",
                                    NamespacePair::serverV4);
    EXPECT_NE(nobodyRuns(script), "answered\n");
    EXPECT_FALSE(arrives(lite));
    EXPECT_TRUE(testing::eventually([&] {
        return std::ranges::any_of(running.events(), [](const FlowEvent& event) {
            return event.kind == FlowEvent::Kind::blocked && event.proto == NetProto::icmp && event.remotePort == 0;
        });
    }));

    // Decided by the rules like any flow.
    ASSERT_TRUE(running.push("rules", std::vector<Rule>{allowing(RemoteMatcher::ip(NamespacePair::serverV4))}));
    EXPECT_TRUE(testing::eventually([&] { return nobodyRuns(script) == "answered\n"; }));
    EXPECT_TRUE(arrives(lite));

    // Another protocol follows the default action, and the kill switch refuses it whatever that is.
    const auto sendRaw = [&] {
        const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, 253);
        const auto address = testing::socketAddress(NamespacePair::serverV4, 0);
        ::sendto(fd, "raw", 3, 0, reinterpret_cast<const sockaddr*>(&address), sizeof(sockaddr_in));
        ::close(fd);
        return arrives(raw);
    };
    EXPECT_FALSE(sendRaw());
    FilterSettings settings;
    ASSERT_TRUE(running.push("settings", settings));
    EXPECT_TRUE(testing::eventually(sendRaw));
    settings.killSwitch = true;
    ASSERT_TRUE(running.push("settings", settings));
    ASSERT_TRUE(testing::eventually([] { return testing::ruleLinesNaming("--socket-exists") == 2; }));
    EXPECT_FALSE(sendRaw());
    ::close(lite);
    ::close(raw);
}

// A rule for the program `command` runs, to every destination.
Rule forProgram(const std::vector<std::string>& command, Action action) {
    Rule rule = allowing(RemoteMatcher::any());
    rule.app = testing::identityOf(command);
    rule.action = action;
    EXPECT_NE(rule.app, AppIdentity::unknown);
    return rule;
}

// A deny rule for the Python interpreter, the attacks' program, to every destination.
Rule refusingPython() { return forProgram({"/usr/bin/python3", "-c", "import time; time.sleep(30)"}, Action::deny); }

// Settings with the default action `allow`, for the system's own programs too.
FilterSettings stanceOf(bool allow) {
    FilterSettings settings;
    settings.defaultAllow = allow;
    settings.allowPlatformBinaries = false;
    return settings;
}

// A connect is its program's, the one that connected: a process that connects and then executes a
// program that may connect got the SYN out when its flow was judged after the exec, as that
// program's. Now it is judged as the program that connected, or as an unidentified program.
TEST_F(DaemonUnderAttack, AConnectStaysItsProgramsWhenItsProcessThenExecutesAnAllowedOne) {
    testing::CountingServer server(*pair_, {serverPort});
    RunningDaemon running(*pair_, {.groupDir = folder.path(), .linkDir = folder.path(), .bpf = true});
    ASSERT_TRUE(running.connectApplication());
    const auto allowsSleep = forProgram({"/usr/bin/sleep", "30"}, Action::allow);
    const auto refusesPython = refusingPython();
    // Each connect from a process of its own, which keeps the socket across its exec (a connect
    // refused at the call, from a verdict decided before, sends no SYN at all).
    const auto connectThenExec = fmt::format(
        "import os, socket\n"
        "children = []\n"
        "for _ in range(10):\n"
        "    child = os.fork()\n"
        "    if child == 0:\n"
        "        s = socket.socket()\n"
        "        s.setblocking(False)\n"
        "        try:\n"
        "            s.connect(('{}', {}))\n"
        "        except OSError:\n"
        "            pass\n"
        "        os.set_inheritable(s.fileno(), True)\n"
        "        os.execv('/usr/bin/sleep', ['sleep', '3'])\n"
        "    children.append(child)\n"
        "for child in children:\n"
        "    os.waitpid(child, 0)\n"
        "print('done')\n",
        NamespacePair::serverV4, serverPort);
    struct Case {
        const char* name;
        std::vector<Rule> rules;
        bool defaultAllow;
    };
    const Case cases[] = {
        {"deny by default, the later program allowed", {allowsSleep}, false},
        {"a deny rule for the program that connects", {allowsSleep, refusesPython}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules are in force once the stance that follows them is (the cases change it).
        ASSERT_TRUE(running.push("rules", c.rules));
        ASSERT_TRUE(running.push("settings", stanceOf(c.defaultAllow)));
        ASSERT_TRUE(
            testing::eventually([&] { return (testing::ruleLinesNaming("--queue-bypass") == 2) != c.defaultAllow; }));
        EXPECT_EQ(nobodyRuns(connectThenExec), "done\n");
        EXPECT_EQ(server.accepted(serverPort), 0);
    }
    EXPECT_TRUE(std::ranges::none_of(running.events(), [](const FlowEvent& event) {
        return event.remotePort == serverPort && event.app.path == "/usr/bin/sleep";
    }));
}

// Outside the first network namespace the kernel reports no process events, so a program that
// sent a datagram and exited could not be named: its flow was the unknown app's, which no rule
// for the program denied (here every other program's flows are allowed), with BPF and without.
// Now such a flow is an unidentified program's, under every rule that denies, and the filter's
// status says that programs may go unnamed.
TEST_F(DaemonUnderAttack, DatagramsOfSendersThatExitAtOnceStayUnderTheirProgramsDenyRule) {
    const int receiver = serverSocketFor(*pair_, SOCK_DGRAM, IPPROTO_UDP, 5400);
    ASSERT_GE(receiver, 0);
    const auto refusesPython = refusingPython();
    // Each datagram from a process of its own that exits at once (refused at the send, from a
    // verdict decided before, when the program was named).
    const auto sendAndExit = fmt::format(
        "import os, socket\n"
        "for _ in range(10):\n"
        "    child = os.fork()\n"
        "    if child == 0:\n"
        "        try:\n"
        "            socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b'x', ('{}', 5400))\n"
        "        except OSError:\n"
        "            pass\n"
        "        os._exit(0)\n"
        "    os.waitpid(child, 0)\n"
        "print('sent')\n",
        NamespacePair::serverV4);
    for (const bool bpf : {true, false}) {
        SCOPED_TRACE(bpf ? "with BPF" : "without BPF");
        testing::TemporaryFolder files;
        RunningDaemon running(*pair_, {.groupDir = files.path(), .linkDir = files.path(), .bpf = bpf});
        ASSERT_TRUE(running.connectApplication());
        ASSERT_TRUE(running.push("rules", std::vector<Rule>{refusesPython, allowing(RemoteMatcher::any())}));
        ASSERT_TRUE(denyByDefault(running));
        EXPECT_EQ(nobodyRuns(sendAndExit), "sent\n");
        EXPECT_EQ(testing::receiveDatagrams(receiver, 10, 2s).size(), 0u);

        const auto status = running.command("status", "status ");
        ASSERT_TRUE(status);
        EXPECT_NE(status->find("noProcessEvents"), std::string::npos) << *status;
        EXPECT_EQ(status->find("noConnectRecords") != std::string::npos, !bpf) << *status;
    }
    ::close(receiver);
}

// What a client as nobody gets when it writes `writes` (Python expressions of bytes, written one
// by one a moment apart, `hello(name)` a ClientHello for `name` as OpenSSL makes it) to `port`
// of the server: "answered" when the server answered, else how the connection ended.
std::string writesAnswered(int port, const std::vector<std::string>& writes) {
    std::string list;
    for (const auto& write : writes) list += write + ", ";
    return DaemonUnderAttack::nobodyRuns(fmt::format(R"(
import errno, socket, ssl, time

def hello(name):
    context = ssl.create_default_context()
    context.check_hostname = False
    context.verify_mode = ssl.CERT_NONE
    incoming, outgoing = ssl.MemoryBIO(), ssl.MemoryBIO()
    client = context.wrap_bio(incoming, outgoing, server_hostname=name)
    try:
        client.do_handshake()
    except ssl.SSLWantReadError:
        pass
    return outgoing.read()

def records(message, cuts):
    pieces = [message[start:end] for start, end in zip([0] + cuts, cuts + [len(message)])]
    return b''.join(b'\x16\x03\x01' + len(piece).to_bytes(2, 'big') + piece for piece in pieces)

def handshake(record):
    return record[5:]

writes = [{}]
connection = socket.create_connection(('{}', {}), timeout=5)
connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
try:
    for write in writes:
        connection.sendall(write)
        time.sleep(0.3)
    print('answered' if connection.recv(1) else 'closed')
except OSError as error:
    print(errno.errorcode.get(error.errno, error))
)",
                                                     list, NamespacePair::serverV4, port));
}

// What a server reads, the filter reads: a ClientHello cut into many records or behind an empty
// one, a DNS message whose length came first and alone, a hello on the DNS port written in
// pieces. Each once passed the check of threat names or of DNS tunnels unread.
TEST_F(DaemonUnderAttack, FirstBytesAreReadAsTheServerReadsThem) {
    const auto key = folder / "key.pem", certificate = folder / "certificate.pem";
    const auto made = platform::runCommand({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                            "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=server", "-days",
                                            "1", "-keyout", key.string(), "-out", certificate.string()});
    ASSERT_TRUE(made && made->status == 0);
    testing::SpawnedProcess tls({"/usr/bin/ip", "netns", "exec", pair_->serverName(), "/usr/bin/openssl", "s_server",
                                 "-accept", "443", "-cert", certificate.string(), "-key", key.string(), "-quiet"},
                                testing::SpawnedProcess::Group::own);
    ASSERT_TRUE(testing::eventually([] { return testing::connectWithin(NamespacePair::serverV4, 443, 1s) == 0; }));
    RunningDaemon running(*pair_, folder);
    ASSERT_TRUE(running.connectApplication());
    FilterSettings threats;
    threats.threatDomains = {"threat.test"};
    ASSERT_TRUE(running.push("rules", std::vector<Rule>{allowing(RemoteMatcher::any())}));
    ASSERT_TRUE(running.push("settings", threats));

    const auto dns = testing::fixtureBytes("dns/tunnel-tcp.query.bin");
    const std::size_t second = 2 + (std::size_t{dns[0]} << 8 | dns[1]);  // the tunnel's query follows a harmless one
    const auto bytesOf = [&](std::size_t from, std::size_t to) {
        std::string text = "bytes.fromhex('";
        for (std::size_t i = from; i < to; ++i) text += fmt::format("{:02x}", dns[i]);
        return text + "')";
    };
    struct Case {
        std::string name;
        int port;
        std::vector<std::string> writes;
        bool answered;
    };
    const std::string eightBytes = "[1, 2, 3, 4, 5, 6, 7, 8]";
    const Case cases[] = {
        // The server takes the hello in nine records, the first eight of one byte each.
        {"a harmless name in nine records",
         443,
         {"records(handshake(hello('harmless.test')), " + eightBytes + ")"},
         true},
        {"a threat in nine records", 443, {"records(handshake(hello('threat.test')), " + eightBytes + ")"}, false},
        {"a threat behind an empty record", 443, {"b'\\x16\\x03\\x01\\x00\\x00' + hello('threat.test')"}, false},
        {"a tunnel's length alone first", 53, {bytesOf(second, second + 2), bytesOf(second + 2, dns.size())}, false},
        {"a threat in pieces on the DNS port", 53, {"(piece := hello('threat.test'))[:10]", "piece[10:]"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The DNS port's server answers once it has had every byte.
        std::unique_ptr<testing::ExchangeServer> exchange;
        if (c.port == 53) {
            const int listener = testing::boundServerSocket(*pair_, SOCK_STREAM, 53);
            ASSERT_GE(listener, 0);
            exchange = std::make_unique<testing::ExchangeServer>(listener, 1, 1);
        }
        EXPECT_EQ(writesAnswered(c.port, c.writes) == "answered\n", c.answered);
    }
}

}  // namespace
}  // namespace tolva
