#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "CodeImage.h"
#include "DistributionPackages.h"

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

// A fake dpkg database ("<admin>/info/<package>.list" and ".md5sums" files, "<admin>/status")
// with apt's lists of two archives beside it ("<admin>/lists"): the distribution's (origin
// "Debian") and a vendor's.
class FakeDpkgDatabase {
public:
    // Where an installed package comes from.
    enum class Source { distribution, vendor, local };

    explicit FakeDpkgDatabase(std::filesystem::path admin) : admin_(std::move(admin)) {
        std::filesystem::create_directories(admin_ / "info");
        writeFile(admin_ / "lists/deb.example_debian_dists_stable_InRelease", "Origin: Debian\nSuite: stable\n");
        writeFile(admin_ / "lists/repo.vendor.example_dists_stable_Release", "Origin: Vendor\nSuite: stable\n");
        writeLists();
    }
    const std::filesystem::path& admin() const { return admin_; }
    platform::DistributionPackages::Locations distribution() const {
        return {.dpkgStatus = admin_ / "status", .aptLists = admin_ / "lists", .origins = {"Debian"}};
    }

    // The package lists `path` (and its folders) and records `md5` for it; installed at
    // `version`, which `source` offers.
    void install(const std::string& package, const std::string& path, const std::string& md5,
                 Source source = Source::distribution, const std::string& version = "1.0-1") {
        writeFile(admin_ / "info" / (package + ".list"), "/.\n/usr\n" + path + "\n");
        writeFile(admin_ / "info" / (package + ".md5sums"), md5 + "  " + path.substr(1) + "\n");
        std::erase_if(installed_, [&](const auto& entry) { return entry.name == package; });
        installed_.push_back({package, version, source});
        writeLists();
    }
    // The distribution's archive offers `version` of `package` too.
    void offer(const std::string& package, const std::string& version) {
        offered_.push_back({package, version, Source::distribution});
        writeLists();
    }

private:
    struct Entry {
        std::string name, version;
        Source source;
    };

    void writeLists() {
        std::string status, distribution, vendor;
        for (const auto& entry : installed_) {
            const auto name = entry.name.substr(0, entry.name.find(':'));
            const auto stanza = "Package: " + name + "\nVersion: " + entry.version + "\n";
            status += "Package: " + name + "\nStatus: install ok installed\nVersion: " + entry.version + "\n\n";
            if (entry.source == Source::distribution) distribution += stanza + "\n";
            if (entry.source == Source::vendor) vendor += stanza + "\n";
        }
        for (const auto& entry : offered_)
            distribution += "Package: " + entry.name + "\nVersion: " + entry.version + "\n\n";
        writeFile(admin_ / "status", status);
        writeFile(admin_ / "lists/deb.example_debian_dists_stable_main_binary-amd64_Packages", distribution);
        writeFile(admin_ / "lists/repo.vendor.example_dists_stable_main_binary-amd64_Packages", vendor);
    }

    std::filesystem::path admin_;
    std::vector<Entry> installed_;
    std::vector<Entry> offered_;
};

}  // namespace tolva::testing
