#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "CodeImage.h"

namespace tolva::testing {

inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The MD5 checksum of a file in hexadecimal, as the md5sum tool computes it.
inline std::string md5sumOf(const std::filesystem::path& file) {
    const std::string command = "md5sum '" + file.string() + "'";
    std::string output(32, '\0');
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe || fread(output.data(), 1, output.size(), pipe) != output.size()) {
        if (pipe) pclose(pipe);
        throw std::runtime_error("md5sum failed on " + file.string());
    }
    pclose(pipe);
    return output;
}

// A fake dpkg database: "<admin>/info/<package>.list" and ".md5sums" files.
class FakeDpkgDatabase {
public:
    explicit FakeDpkgDatabase(std::filesystem::path admin) : admin_(std::move(admin)) {
        std::filesystem::create_directories(admin_ / "info");
    }
    const std::filesystem::path& admin() const { return admin_; }

    // The package lists `path` (and its folders) and records `md5` for it.
    void install(const std::string& package, const std::string& path, const std::string& md5) {
        writeFile(admin_ / "info" / (package + ".list"), "/.\n/usr\n" + path + "\n");
        writeFile(admin_ / "info" / (package + ".md5sums"), md5 + "  " + path.substr(1) + "\n");
    }

private:
    std::filesystem::path admin_;
};

}  // namespace tolva::testing
