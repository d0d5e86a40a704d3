// Writes the "oui-vendors" resource: the IEEE listing's 24-bit assignments as the vendor table
// text, compressed as an LZFSE stream.
//   make-oui-vendors <oui.csv> <oui-vendors.lzfse>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "IEEEListing.h"
#include "compression/LZFSE.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-oui-vendors <oui.csv> <oui-vendors.lzfse>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto owners = tolva::IEEEListing::largeBlockOwners(csv);
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "make-oui-vendors: cannot read %s\n", argv[1]);
        return 1;
    }
    if (owners.empty()) {
        std::fprintf(stderr, "make-oui-vendors: no assignments in %s\n", argv[1]);
        return 1;
    }
    const std::string table = tolva::IEEEListing::vendorTable(owners);
    const auto stream =
        tolva::LZFSE::encode(std::span(reinterpret_cast<const std::uint8_t*>(table.data()), table.size()));

    // Written beside the target and renamed, so an interrupted build leaves no half resource.
    const std::filesystem::path target(argv[2]), partial = target.string() + ".partial";
    std::filesystem::create_directories(target.parent_path());
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(stream.data()), static_cast<std::streamsize>(stream.size()));
        if (!out) {
            std::fprintf(stderr, "make-oui-vendors: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::filesystem::rename(partial, target);
    std::printf("make-oui-vendors: %zu assignments, %zu bytes\n", owners.size(), stream.size());
    return 0;
}
