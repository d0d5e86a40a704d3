#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

namespace tolva::testing {

// An Ed25519 key of its own, made by the openssl tool, that signs what the maker's server would
// sign; and openssl's base64, the form the server writes keys and signatures in.
class OpensslSigner {
public:
    using Bytes = std::vector<std::uint8_t>;

    OpensslSigner() {
        run("openssl genpkey -algorithm ed25519 -out key.pem && openssl pkey -in key.pem -pubout -outform DER "
            "-out public.der");
        const Bytes der = read("public.der");
        // The SubjectPublicKeyInfo prefix, then the raw 32-byte key.
        if (der.size() != 44) throw std::runtime_error("openssl wrote an unexpected public key");
        publicKey_.assign(der.end() - 32, der.end());
    }

    const Bytes& publicKey() const { return publicKey_; }
    std::string publicKeyBase64() const { return base64(publicKey_); }

    // The raw 64-byte signature over exactly `message`.
    Bytes sign(const Bytes& message) const {
        write("message", message);
        run("openssl pkeyutl -sign -inkey key.pem -rawin -in message -out message.sig");
        return read("message.sig");
    }
    Bytes sign(const std::string& message) const { return sign(Bytes(message.begin(), message.end())); }

    std::string base64(const Bytes& bytes) const {
        write("plain", bytes);
        run("openssl base64 -A -in plain -out encoded");
        const Bytes encoded = read("encoded");
        return {encoded.begin(), encoded.end()};
    }

private:
    void run(const std::string& command) const {
        const std::string line = "cd '" + folder_.path().string() + "' && " + command + " 2>/dev/null";
        if (std::system(line.c_str()) != 0) throw std::runtime_error("openssl failed: " + command);
    }
    Bytes read(const std::string& name) const {
        std::ifstream file(folder_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    TemporaryFolder folder_;
    Bytes publicKey_;
};

}  // namespace tolva::testing
