#include <gtest/gtest.h>

#include <sys/sysmacros.h>
#include <cstdio>
#include <thread>

#include "ImageDigests.h"
#include "PackageProvenance.h"
#include "platform/IdentityTestSupport.h"
#include "support/TemporaryFolder.h"

namespace tolva::platform {
namespace {

using testing::FakeDpkgDatabase;
using testing::md5sumOf;
using testing::TemporaryFolder;
using testing::writeFile;

// A packaged program of this machine, small enough to hash quickly.
const std::string program = "/usr/bin/sleep";

Code codeOf(const std::filesystem::path& file, std::string path, std::optional<SandboxClaim> sandbox = {}) {
    auto image = CodeImage::open(file);
    EXPECT_TRUE(image) << file;
    Code code;
    code.path = std::move(path);
    if (image) code.image = std::move(*image);
    code.sandbox = std::move(sandbox);
    return code;
}

TEST(ImageDigests, HashesEachStateOfAFileOnceHoweverManyAsk) {
    TemporaryFolder folder;
    const auto file = folder / "program";
    writeFile(file, "first version");
    ImageDigests digests;

    const auto first = CodeImage::open(file);
    const auto again = CodeImage::open(file);
    std::vector<std::optional<MD5Digest>> answers(8);
    std::vector<std::thread> threads;
    for (auto& answer : answers) threads.emplace_back([&] { answer = digests.digest(*first); });
    for (auto& thread : threads) thread.join();
    answers.push_back(digests.digest(*again));
    EXPECT_EQ(digests.filesHashed(), 1u);
    for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());

    // The md5sum tool agrees.
    std::string hex;
    for (const auto byte : *answers.front()) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    EXPECT_EQ(hex, md5sumOf(file));

    writeFile(file, "second version!");
    const auto changed = CodeImage::open(file);
    EXPECT_NE(digests.digest(*changed), answers.front());
    EXPECT_EQ(digests.filesHashed(), 2u);
}

// The distribution's program, with the checksum its package recorded or another one.
TEST(PackageProvenance, ProvesAPackagedProgramByTheChecksumItsPackageRecorded) {
    TemporaryFolder folder;
    FakeDpkgDatabase intact(folder / "intact");
    intact.install("coreutils", program, md5sumOf(program));
    FakeDpkgDatabase patched(folder / "patched");
    patched.install("coreutils", program, "00000000000000000000000000000000");
    const auto digests = std::make_shared<ImageDigests>();
    PackageProvenance good(std::make_shared<DpkgDatabase>(intact.admin()), digests, {});
    PackageProvenance bad(std::make_shared<DpkgDatabase>(patched.admin()), digests, {});

    const auto code = good.staticCode(program);
    ASSERT_TRUE(code);
    EXPECT_EQ(good.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_TRUE(good.satisfies(*code, CodeRequirement::platform("coreutils")));
    EXPECT_FALSE(good.satisfies(*code, CodeRequirement::platform("bash")));
    EXPECT_FALSE(good.satisfies(*code, CodeRequirement::developer("coreutils", "snap")));
    EXPECT_EQ(bad.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_FALSE(bad.satisfies(*code, CodeRequirement::platform("coreutils")));
    EXPECT_EQ(digests->filesHashed(), 1u);

    EXPECT_FALSE(good.staticCode(folder.path() / "missing"));
}

TEST(PackageProvenance, APackagedFileOutsideTheSystemFoldersIsNotTheDistributions) {
    TemporaryFolder folder;
    const auto file = folder / "opt/tool";
    writeFile(file, "tool");
    FakeDpkgDatabase dpkg(folder / "admin");
    dpkg.install("tool", file.string(), md5sumOf(file));
    PackageProvenance provenance(std::make_shared<DpkgDatabase>(dpkg.admin()), std::make_shared<ImageDigests>(), {});

    const auto code = codeOf(file, file.string());
    EXPECT_EQ(provenance.signingInformation(code), (SigningInformation{"tool", std::nullopt, false}));
    EXPECT_FALSE(provenance.satisfies(code, CodeRequirement::platform("tool")));
    EXPECT_EQ(provenance.signingInformation(codeOf(file, "/usr/bin/unowned")), SigningInformation{});
}

TEST(PackageProvenance, KnowsThisMachinesPackagedPrograms) {
    PackageProvenance provenance;
    const auto code = provenance.staticCode(program);
    ASSERT_TRUE(code);
    EXPECT_EQ(provenance.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_TRUE(provenance.satisfies(*code, CodeRequirement::platform("coreutils")));
}

// A Flatpak app is believed only when the program is a file its installation deployed.
TEST(PackageProvenance, ProvesAFlatpakAppByTheFileItsInstallationDeployed) {
    TemporaryFolder folder;
    const auto installation = folder / "flatpak";
    const auto appFiles = installation / "app/org.example.App/x86_64/stable/abc/files";
    const auto runtimeFiles = installation / "runtime/org.example.Platform/x86_64/1/def/files";
    writeFile(appFiles / "bin/app", "app");
    writeFile(runtimeFiles / "bin/python3", "python");
    writeFile(folder / "elsewhere/files/bin/app", "app");
    const SandboxClaim claim{SandboxClaim::Kind::flatpak, "org.example.App", appFiles.string(), runtimeFiles.string()};
    SandboxClaim outside = claim;
    outside.appPath = (folder / "elsewhere/files").string();
    SandboxClaim otherApp = claim;
    otherApp.appID = "org.other.App";

    PackageProvenance provenance(std::make_shared<DpkgDatabase>(folder / "no-dpkg"), std::make_shared<ImageDigests>(),
                                 {.flatpakSystemInstallation = installation});
    const auto requirement = CodeRequirement::developer("org.example.App", "flatpak");
    struct Case {
        const char* what;
        Code code;
        bool proven;
    };
    Case cases[] = {
        {"the app's program", codeOf(appFiles / "bin/app", "/app/bin/app", claim), true},
        {"the runtime's interpreter", codeOf(runtimeFiles / "bin/python3", "/usr/bin/python3", claim), true},
        {"another file at that path", codeOf(runtimeFiles / "bin/python3", "/app/bin/app", claim), false},
        {"files outside any installation", codeOf(folder / "elsewhere/files/bin/app", "/app/bin/app", outside), false},
        {"another app's claim", codeOf(appFiles / "bin/app", "/app/bin/app", otherApp), false},
        {"no sandbox", codeOf(appFiles / "bin/app", "/app/bin/app"), false},
    };
    for (const auto& c : cases) EXPECT_EQ(provenance.satisfies(c.code, requirement), c.proven) << c.what;
    EXPECT_EQ(provenance.signingInformation(cases[0].code), (SigningInformation{"org.example.App", "flatpak", false}));
    EXPECT_FALSE(provenance.satisfies(cases[0].code, CodeRequirement::platform("org.example.App")));
}

// A snap is believed only when its program lies on an image mounted under /snap.
TEST(PackageProvenance, ProvesASnapByTheImageItsProgramLiesOn) {
    TemporaryFolder folder;
    const auto file = folder / "firefox";
    writeFile(file, "firefox");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    const auto device = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    writeFile(folder / "snap-mounted", "40 27 " + device + " / /snap/firefox/1234 ro - squashfs /dev/loop3 ro\n");
    writeFile(folder / "elsewhere", "40 27 " + device + " / /mnt/firefox ro - squashfs /dev/loop3 ro\n");

    const SandboxClaim claim{SandboxClaim::Kind::snap, "firefox", "", ""};
    const auto code = codeOf(file, "/snap/firefox/1234/usr/lib/firefox/firefox", claim);
    const auto requirement = CodeRequirement::developer("firefox", "snap");
    const auto provenanceWith = [&](const std::string& mountInfo) {
        return PackageProvenance(std::make_shared<DpkgDatabase>(folder / "no-dpkg"), std::make_shared<ImageDigests>(),
                                 {.mountInfo = folder / mountInfo});
    };
    auto mounted = provenanceWith("snap-mounted");
    EXPECT_EQ(mounted.signingInformation(code), (SigningInformation{"firefox", "snap", false}));
    EXPECT_TRUE(mounted.satisfies(code, requirement));
    EXPECT_FALSE(mounted.satisfies(code, CodeRequirement::developer("firefox", "flatpak")));
    EXPECT_FALSE(provenanceWith("elsewhere").satisfies(code, requirement));
}

}  // namespace
}  // namespace tolva::platform
