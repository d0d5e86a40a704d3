/*
 * Turns a stored file into stanzas in two layers. A byte source, picked by the file name, hands
 * out plain bytes in chunks and hides whether they were decompressed. The reader above it cuts
 * those chunks into lines, collects the wanted values in one reused vector, and calls the visitor
 * when a stanza ends. Stanzas are delivered while reading goes on, so a caller may already have
 * received some when the result turns out false.
 */
#include "ControlFile.h"

#include <fcntl.h>
#include <lz4frame.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace tolva::platform {
namespace {

// Also the length passed to gzread, so it has to fit an unsigned int, and the byte count an int.
constexpr std::size_t chunk = 256 * 1024;

// Bytes of a file, as stored or decompressed; `read` gives 0 at the end and -1 on an error.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual long read(char* into, std::size_t size) = 0;
};

class PlainSource final : public ByteSource {
public:
    explicit PlainSource(int fd) : fd_(fd) {}
    ~PlainSource() override { ::close(fd_); }
    long read(char* into, std::size_t size) override {
        for (;;) {
            // A signal can interrupt the call before any byte arrives; only that case is retried,
            // other errors go back as -1.
            const auto got = ::read(fd_, into, size);
            if (got >= 0 || errno != EINTR) return static_cast<long>(got);
        }
    }

private:
    int fd_;
};

class GzipSource final : public ByteSource {
public:
    explicit GzipSource(gzFile file) : file_(file) {}
    ~GzipSource() override { gzclose(file_); }
    long read(char* into, std::size_t size) override { return gzread(file_, into, static_cast<unsigned>(size)); }

private:
    gzFile file_;
};

class LZ4Source final : public ByteSource {
public:
    explicit LZ4Source(std::unique_ptr<ByteSource> stored) : stored_(std::move(stored)), input_(chunk) {
        // A null context marks the failure: read() then returns -1 and the destructor has nothing
        // to free.
        if (LZ4F_isError(LZ4F_createDecompressionContext(&context_, LZ4F_VERSION))) context_ = nullptr;
    }
    ~LZ4Source() override {
        if (context_) LZ4F_freeDecompressionContext(context_);
    }
    long read(char* into, std::size_t size) override {
        if (!context_) return -1;
        for (;;) {
            if (at_ == filled_) {
                const long got = stored_->read(input_.data(), input_.size());
                if (got < 0) return -1;
                // Since finished_ starts out false, an empty ".lz4" file fails here too.
                if (got == 0) return finished_ ? 0 : -1;  // a frame cut short is an error
                at_ = 0;
                filled_ = static_cast<std::size_t>(got);
            }
            // Both counts go in as capacities and come back as the amounts used: bytes produced
            // and bytes consumed.
            std::size_t written = size, consumed = filled_ - at_;
            const auto hint = LZ4F_decompress(context_, into, &written, input_.data() + at_, &consumed, nullptr);
            if (LZ4F_isError(hint)) return -1;
            at_ += consumed;
            // A hint of 0 means a frame has just ended. If more input follows, the next call sets
            // this anew, so the end of input is accepted only at a frame boundary.
            finished_ = hint == 0;
            // Input such as a frame header may yield no output. Returning 0 then would look like
            // the end of the file, so the loop goes on.
            if (written > 0) return static_cast<long>(written);
        }
    }

private:
    std::unique_ptr<ByteSource> stored_;
    LZ4F_dctx* context_ = nullptr;
    std::vector<char> input_;
    std::size_t at_ = 0, filled_ = 0;
    bool finished_ = false;
};

std::unique_ptr<ByteSource> open(const std::filesystem::path& file) {
    const auto name = file.filename().string();
    if (name.ends_with(".gz")) {
        gzFile gz = gzopen(file.c_str(), "rb");
        return gz ? std::make_unique<GzipSource>(gz) : nullptr;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto plain = std::make_unique<PlainSource>(fd);
    // The decoder takes ownership of the plain source, which closes the descriptor when the
    // decoder is destroyed.
    if (name.ends_with(".lz4")) return std::make_unique<LZ4Source>(std::move(plain));
    return plain;
}

}  // namespace

bool readControlFile(const std::filesystem::path& file, std::span<const std::string_view> fields,
                     const std::function<void(std::span<const std::string>)>& visit) {
    const auto source = open(file);
    if (!source) return false;
    std::vector<std::string> values(fields.size());
    bool inStanza = false;
    const auto endStanza = [&] {
        // The flag keeps repeated blank lines from producing empty stanzas. The strings are
        // cleared right after the call, so a visitor must copy what it wants to keep.
        if (inStanza) visit(values);
        for (auto& value : values) value.clear();
        inStanza = false;
    };
    const auto takeLine = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) return endStanza();
        inStanza = true;
        if (line.front() == ' ' || line.front() == '\t') return;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) return;
        const auto name = line.substr(0, colon);
        // Names must match exactly, case included. A field repeated within a stanza keeps its last
        // value.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] != name) continue;
            auto value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
            values[i].assign(value);
        }
    };

    std::vector<char> buffer(chunk);
    std::string partial;  // a line whose end has not been read yet
    for (;;) {
        const long got = source->read(buffer.data(), buffer.size());
        if (got < 0) return false;
        if (got == 0) break;
        std::string_view text(buffer.data(), static_cast<std::size_t>(got));
        for (auto end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
            if (partial.empty()) {
                takeLine(text.substr(0, end));
            } else {
                // The line began in an earlier chunk: "Pack" kept from one read and "age: curl"
                // from the next become "Package: curl".
                partial.append(text.substr(0, end));
                takeLine(partial);
                partial.clear();
            }
            text.remove_prefix(end + 1);
        }
        partial.append(text);
    }
    if (!partial.empty()) takeLine(partial);
    // The last stanza need not be followed by a blank line; if one did follow, this call visits
    // nothing.
    endStanza();
    return true;
}

}  // namespace tolva::platform
