#include "names/ResolverMonitor.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <nlohmann/json.hpp>

#include "Log.h"
#include "foundation/ByteReader.h"
#include "foundation/Text.h"
#include "json/JSONDocument.h"

namespace tolva {
namespace {

using json = JSON::Value;  // the project's tolerant readers take this type

constexpr int addressRecord = 1;    // A
constexpr int address6Record = 28;  // AAAA
constexpr std::string_view subscribe = R"({"method":"io.systemd.Resolve.Monitor.SubscribeQueryResults","more":true})";

std::string lowerNoTrailingDot(std::string name) {
    while (!name.empty() && name.back() == '.') name.pop_back();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The time to live in a record's wire form (base64), or 0 when it cannot be read.
std::uint32_t ttlOf(const std::string& raw) {
    std::vector<std::uint8_t> bytes(raw.size() / 4 * 3 + 3);
    const int length =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
    if (length < 0) return 0;
    bytes.resize(static_cast<std::size_t>(length));
    const auto name = DNSParser::readName(bytes, 0);
    if (!name) return 0;
    ByteReader reader(bytes, name->next);
    if (!reader.skip(4)) return 0;  // type and class
    return reader.u32().value_or(0);
}

std::optional<std::string> addressText(const json& bytes) {
    if (!bytes.is_array() || (bytes.size() != 4 && bytes.size() != 16)) return std::nullopt;
    std::array<std::uint8_t, 16> address{};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!bytes[i].is_number_unsigned() || bytes[i].get<unsigned>() > 255) return std::nullopt;
        address[i] = static_cast<std::uint8_t>(bytes[i].get<unsigned>());
    }
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(bytes.size() == 4 ? AF_INET : AF_INET6, address.data(), text, sizeof text);
    return std::string(text);
}

}  // namespace

// A reply's fields are checked for their type before they are read: a value of another type
// skips the reply or the record rather than throwing on the reader's thread.
std::vector<DNSParser::Mapping> ResolverMonitor::mappingsOf(std::string_view reply) {
    using JSON::member;
    const auto message = json::parse(reply, nullptr, false);
    const json* parameters = member(message, "parameters");
    if (!parameters || JSON::stringMember(*parameters, "state") != "success") return {};
    // When the upstream answer ended in a CNAME, the resolver asked again for its target: that
    // reply's question is the target, and the name the program asked is the first collected one.
    const json* question = member(*parameters, "collectedQuestions");
    if (!question) question = member(*parameters, "question");
    if (!question || !question->is_array() || question->empty()) return {};
    const auto asked = JSON::stringMember((*question)[0], "name").value_or("");
    // A name with a control character is no host name; the flows keep their addresses.
    if (asked.empty() || text::containsControlCharacter(asked)) return {};
    const json* answers = member(*parameters, "answer");
    if (!answers || !answers->is_array()) return {};
    std::vector<DNSParser::Mapping> mappings;
    for (const auto& answer : *answers) {
        const json* record = member(answer, "rr");
        const json* key = record ? member(*record, "key") : nullptr;
        const json* type = key ? member(*key, "type") : nullptr;
        if (!type || !type->is_number_unsigned()) continue;
        const auto kind = type->get<std::uint64_t>();
        if (kind != addressRecord && kind != address6Record) continue;
        const json* bytes = member(*record, "address");
        const auto address = bytes ? addressText(*bytes) : std::nullopt;
        if (!address) continue;
        mappings.push_back(
            {*address, lowerNoTrailingDot(asked), ttlOf(JSON::stringMember(answer, "raw").value_or(""))});
    }
    return mappings;
}

std::expected<std::unique_ptr<ResolverMonitor>, std::string> ResolverMonitor::start(std::filesystem::path socket,
                                                                                    NamesHandler names,
                                                                                    double retryInterval) {
    auto stop = platform::StopSignal::make();
    if (!stop) return std::unexpected("cannot make an event descriptor: " + stop.error().message());
    return std::unique_ptr<ResolverMonitor>(
        new ResolverMonitor(std::move(socket), std::move(names), retryInterval, std::move(*stop)));
}

ResolverMonitor::ResolverMonitor(std::filesystem::path socket, NamesHandler names, double retryInterval,
                                 platform::StopSignal stop)
    : socket_(std::move(socket)),
      names_(std::move(names)),
      retryInterval_(retryInterval),
      stop_(std::move(stop)),
      log_(platform::logger("names")),
      reader_([this] { run(); }) {}

ResolverMonitor::~ResolverMonitor() {
    stop_.raise();
    reader_.join();
}

void ResolverMonitor::run() {
    bool reported = false;
    while (!stop_.raised()) {
        const bool connected = follow();
        if (!connected && !reported) {
            log_->info("the system resolver's monitor is not there ({}); trying again every {} s", socket_.string(),
                       retryInterval_);
            reported = true;
        }
        if (connected) reported = false;
        pollfd wake = stop_.pollEntry();
        ::poll(&wake, 1, static_cast<int>(retryInterval_ * 1000));
    }
}

bool ResolverMonitor::follow() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto path = socket_.string();
    if (path.size() >= sizeof address.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return false;
    }
    // Readable by `catchUp` from the start: a reply may come the moment the request is read.
    {
        std::lock_guard lock(mutex_);
        connection_ = fd;
        pending_.clear();
    }
    connected_ = true;
    std::string request(subscribe);
    request.push_back('\0');
    const bool subscribed =
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    if (subscribed) log_->info("reading names from the system resolver's monitor");
    std::array<pollfd, 2> ready{{{fd, POLLIN, 0}, stop_.pollEntry()}};
    while (subscribed && !stop_.raised()) {
        if (::poll(ready.data(), ready.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready[1].revents & POLLIN) break;
        std::lock_guard lock(mutex_);
        if (!drain()) break;
    }
    connected_ = false;
    {
        std::lock_guard lock(mutex_);
        connection_ = -1;
    }
    ::close(fd);
    return subscribed;
}

void ResolverMonitor::catchUp() {
    if (!connected_) return;
    std::lock_guard lock(mutex_);
    if (connection_ >= 0) drain();  // an end is left for the reader, which sees it too
}

bool ResolverMonitor::drain() {
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const auto got = ::recv(connection_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (got == 0) return false;
        pending_.append(buffer.data(), static_cast<std::size_t>(got));
        // Each reply ends with a NUL byte.
        std::size_t start = 0;
        for (auto end = pending_.find('\0'); end != std::string::npos; end = pending_.find('\0', start)) {
            const auto mappings = mappingsOf(std::string_view(pending_).substr(start, end - start));
            if (!mappings.empty()) names_(mappings);
            start = end + 1;
        }
        pending_.erase(0, start);
        if (pending_.size() > (1u << 22)) return false;  // a reply without an end: not the resolver we know
    }
}

}  // namespace tolva
