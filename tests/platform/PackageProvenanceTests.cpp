/*
 * Tests that trace a program back to the package, Flatpak app or snap it came from. The provenance
 * tests build a package database, a Flatpak installation or a mount table in a temporary folder,
 * open the program's file as a CodeImage, and ask PackageProvenance both for signing information
 * and for whether a CodeRequirement holds. The ImageDigests tests cover the hashing beneath, which
 * several provenance objects can share. The Flatpak and snap tests depend on who owns the files,
 * so they are skipped without root.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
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

// Provenance from a fake database and the lists beside it.
PackageProvenance provenanceFrom(const FakeDpkgDatabase& dpkg,
                                 std::shared_ptr<ImageDigests> digests = std::make_shared<ImageDigests>(),
                                 PackageProvenance::Locations locations = {}) {
    // Installed packages and the distribution's own lists come from separate folders of one fake,
    // so a test can set them apart. A caller that passes no digests gets a fresh ImageDigests on
    // each call, with its counters at zero.
    return PackageProvenance(std::make_shared<DpkgDatabase>(dpkg.admin()),
                             std::make_shared<DistributionPackages>(dpkg.distribution()), std::move(digests),
                             std::move(locations));
}

// Provenance with no packages at all.
PackageProvenance noPackages(const TemporaryFolder& folder, PackageProvenance::Locations locations = {}) {
    // Nothing is installed in this fake, so no path has an owning package and only a sandbox claim
    // can give a program an identity.
    return provenanceFrom(FakeDpkgDatabase(folder / "no-dpkg"), std::make_shared<ImageDigests>(), std::move(locations));
}

// The file to open and the path to report are separate, so a test can pair a file on disk with the
// path its process sees, such as appFiles/bin/app with /app/bin/app. A file that cannot be opened
// fails the test but still gives a Code, only without an image; ASSERT would need a function that
// returns void.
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

    // Two images of one unchanged file. The second is asked about only after the threads have
    // ended, so the single hash counted below covers both simultaneous callers and a later,
    // separate open.
    const auto first = CodeImage::open(file);
    const auto again = CodeImage::open(file);
    std::vector<std::optional<MD5Digest>> answers(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and the vector has its full size before the first
    // thread starts, so no element moves while a thread refers to it.
    for (auto& answer : answers) threads.emplace_back([&] { answer = digests.digest(*first); });
    for (auto& thread : threads) thread.join();
    // Growing the vector may move its elements, so this has to wait until the threads are joined.
    answers.push_back(digests.digest(*again));
    EXPECT_EQ(digests.filesHashed(), 1u);
    for (const auto& answer : answers) EXPECT_EQ(answer, answers.front());

    // The md5sum tool agrees.
    std::string hex;
    for (const auto byte : *answers.front()) {
        // Two hex digits and the terminating NUL. The leading zero matters: byte 10 must become
        // "0a" to match the text of md5sum.
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hex += digits;
    }
    EXPECT_EQ(hex, md5sumOf(file));

    // The new text has 15 characters and the old one 13, so the file's size changes even if both
    // writes get the same time stamp.
    writeFile(file, "second version!");
    const auto changed = CodeImage::open(file);
    EXPECT_NE(digests.digest(*changed), answers.front());
    EXPECT_EQ(digests.filesHashed(), 2u);
}

// Any user can run a file of any size: past the size limit it is not read at all (and stays
// refused), and a read that outlasts its budget is given up (and tried again later).
TEST(ImageDigests, ReadsNoFileBeyondItsLimits) {
    TemporaryFolder folder;
    const auto sparse = folder / "sparse";
    writeFile(sparse, "#!");
    // 2 << 20 is 2 MiB, twice the 1 MiB limit (1 << 20) given to the first ImageDigests below.
    std::filesystem::resize_file(sparse, 2 << 20);
    const auto image = CodeImage::open(sparse);
    ASSERT_TRUE(image);

    ImageDigests small({.maximumBytes = 1 << 20});
    EXPECT_EQ(small.digest(*image), std::nullopt);
    EXPECT_EQ(small.digest(*image), std::nullopt);
    // Two questions count as one refusal because the answer for an oversized file is kept. The
    // overrun below counts two, since each question tries the read again.
    EXPECT_EQ(small.filesRefused(), 1u);
    EXPECT_EQ(small.filesHashed(), 0u);

    // A budget below zero is used up before the read begins, so the result does not depend on the
    // machine's speed.
    ImageDigests spent({.timeBudget = -1});
    EXPECT_EQ(spent.digest(*image), std::nullopt);
    EXPECT_EQ(spent.digest(*image), std::nullopt);
    EXPECT_EQ(spent.filesRefused(), 2u);

    // Under the default limits the same image is hashed, so the refusals above came from the
    // limits and not from the file.
    EXPECT_TRUE(ImageDigests().digest(*image));
}

// The distribution's program, with the checksum its package recorded or another one.
TEST(PackageProvenance, ProvesAPackagedProgramByTheChecksumItsPackageRecorded) {
    TemporaryFolder folder;
    FakeDpkgDatabase intact(folder / "intact");
    intact.install("coreutils", program, md5sumOf(program));
    FakeDpkgDatabase patched(folder / "patched");
    patched.install("coreutils", program, "00000000000000000000000000000000");
    // Both provenances share these digests, so the file is hashed once for the two of them, as the
    // count at the end checks.
    const auto digests = std::make_shared<ImageDigests>();
    auto good = provenanceFrom(intact, digests);
    auto bad = provenanceFrom(patched, digests);

    const auto code = good.staticCode(program);
    ASSERT_TRUE(code);
    EXPECT_EQ(good.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_TRUE(good.satisfies(*code, CodeRequirement::platform("coreutils")));
    EXPECT_FALSE(good.satisfies(*code, CodeRequirement::platform("bash")));
    // A program of the distribution has no team, so a requirement that names one fails even with
    // the right identifier.
    EXPECT_FALSE(good.satisfies(*code, CodeRequirement::developer("coreutils", "snap")));
    // The information is the same as for the intact package although the recorded checksum
    // differs; it is satisfies that refuses. A caller who needs proof has to ask satisfies and not
    // rely on the identifier.
    EXPECT_EQ(bad.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_FALSE(bad.satisfies(*code, CodeRequirement::platform("coreutils")));
    EXPECT_EQ(digests->filesHashed(), 1u);

    EXPECT_FALSE(good.staticCode(folder.path() / "missing"));
}

// "System" is what the distribution itself ships, at a system path; any other packaged file is
// its package's, from a package.
TEST(PackageProvenance, OnlyTheDistributionsOwnPackagesAreTheSystem) {
    TemporaryFolder folder;
    using Source = FakeDpkgDatabase::Source;
    struct Case {
        const char* what;
        std::string path;
        Source source;
        std::string version;
        std::optional<std::string> distributionOffers;  // a version the distribution has too
        bool system;
    };
    // Lies under the temporary folder, so the last case differs from the first in its path alone.
    const auto elsewhere = (folder / "opt/tool").string();
    // For a locally installed package the version decides: 0.9-1 is the system's when the
    // distribution offers 1.0-1, while 3.0-1 against the same offer is not. A vendor's package is
    // not the system's in either case, with or without an offer of the same name.
    const Case cases[] = {
        {"the distribution's, at its version", program, Source::distribution, "1.0-1", std::nullopt, true},
        {"the distribution's, updated since", program, Source::local, "0.9-1", "1.0-1", true},
        {"a vendor's build of a program the distribution has", program, Source::vendor, "2.0-1", "1.0-1", false},
        {"a vendor's own package", program, Source::vendor, "1.0-1", std::nullopt, false},
        {"installed from a file, newer than the distribution's", program, Source::local, "3.0-1", "1.0-1", false},
        {"the distribution's, outside the system folders", elsewhere, Source::distribution, "1.0-1", std::nullopt,
         false},
    };
    // The file must exist before the loop, since both md5sumOf and codeOf read it.
    writeFile(elsewhere, "tool");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a database folder named after its description, so descriptions must
        // differ or packages of an earlier case would remain.
        FakeDpkgDatabase dpkg(folder / c.what);
        dpkg.install("tool", c.path, md5sumOf(c.path), c.source, c.version);
        if (c.distributionOffers) dpkg.offer("tool", *c.distributionOffers);
        auto provenance = provenanceFrom(dpkg);

        const auto code = codeOf(c.path, c.path);
        const std::string packageTeam(PackageProvenance::packageTeam);
        // A system program has no team and any other packaged file gets packageTeam: the first
        // case expects no team and true, the third packageTeam and false.
        const auto team = c.system ? std::nullopt : std::optional(packageTeam);
        EXPECT_EQ(provenance.signingInformation(code), (SigningInformation{"tool", team, c.system}));
        // Both expectations follow c.system, so exactly one of the two requirements holds in each
        // case.
        EXPECT_EQ(provenance.satisfies(code, CodeRequirement::platform("tool")), c.system);
        EXPECT_EQ(provenance.satisfies(code, CodeRequirement::developer("tool", packageTeam)), !c.system);
    }
    EXPECT_EQ(noPackages(folder).signingInformation(codeOf(elsewhere, "/usr/bin/unowned")), SigningInformation{});
}

// Uses the machine's own package database, so it passes only where /usr/bin/sleep belongs to
// coreutils and still matches the checksum recorded for it.
TEST(PackageProvenance, KnowsThisMachinesPackagedPrograms) {
    PackageProvenance provenance;
    const auto code = provenance.staticCode(program);
    ASSERT_TRUE(code);
    EXPECT_EQ(provenance.signingInformation(*code), (SigningInformation{"coreutils", std::nullopt, true}));
    EXPECT_TRUE(provenance.satisfies(*code, CodeRequirement::platform("coreutils")));
}

// A Flatpak app is believed only when the program is a root-owned file that the system
// installation deployed for that very app; any other claim is passed over and the program is
// judged as the file it runs.
TEST(PackageProvenance, ProvesAFlatpakAppByTheFileTheSystemInstallationDeployedForIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the deployed files as an installation does";
    TemporaryFolder folder;
    const auto installation = folder / "flatpak";
    // The app's name is a folder within its deployment's path, so a claim's name can be held
    // against the path it gives.
    const auto appFiles = installation / "app/org.example.App/x86_64/stable/abc/files";
    const auto runtimeFiles = installation / "runtime/org.example.Platform/x86_64/1/def/files";
    const auto otherFiles = installation / "app/org.other.App/x86_64/stable/fed/files";
    writeFile(appFiles / "bin/app", "app");
    writeFile(appFiles / "bin/user-owned", "app");
    // The bytes and the folder are those of bin/app, so the owner alone makes the difference.
    ASSERT_EQ(::chown((appFiles / "bin/user-owned").c_str(), 1234, 1234), 0);
    writeFile(runtimeFiles / "bin/python3", "python");
    writeFile(otherFiles / "bin/other", "other");
    // Written by root like the rest, so this case is refused for where the file lies and not for
    // who owns it.
    writeFile(folder / "home/u/.local/share/flatpak/app/org.example.App/x86_64/stable/abc/files/bin/app", "app");
    const SandboxClaim claim{SandboxClaim::Kind::flatpak, "org.example.App", appFiles.string(), runtimeFiles.string()};
    // Changes only the app path. The claimed name stays org.example.App, which is why the other
    // app's folder does not fit it.
    const auto claiming = [&](std::string appPath) {
        SandboxClaim changed = claim;
        changed.appPath = std::move(appPath);
        return changed;
    };
    const auto userFiles = folder / "home/u/.local/share/flatpak/app/org.example.App/x86_64/stable/abc/files";

    auto provenance = noPackages(folder, {.flatpakSystemInstallation = installation});
    const auto requirement = CodeRequirement::developer("org.example.App", "flatpak");
    struct Case {
        const char* what;
        Code code;
        bool proven;
    };
    // In the accepted case /app/bin/app stands for bin/app under the claim's app path, and the
    // opened image is that very file. In the case out of the deployment, five ".." steps climb
    // from files through abc, stable, x86_64 and org.example.App to the app folder and reach a
    // real file of the other app, which is still refused.
    Case cases[] = {
        {"the app's program", codeOf(appFiles / "bin/app", "/app/bin/app", claim), true},
        {"a file of the app that a user owns", codeOf(appFiles / "bin/user-owned", "/app/bin/user-owned", claim),
         false},
        {"the runtime's interpreter", codeOf(runtimeFiles / "bin/python3", "/usr/bin/python3", claim), false},
        {"another file at that path", codeOf(runtimeFiles / "bin/python3", "/app/bin/app", claim), false},
        {"a user's own installation", codeOf(userFiles / "bin/app", "/app/bin/app", claiming(userFiles.string())),
         false},
        {"another app's deployment", codeOf(otherFiles / "bin/other", "/app/bin/other", claiming(otherFiles.string())),
         false},
        {"out of the deployment",
         codeOf(otherFiles / "bin/other", "/app/../../../../../org.other.App/x86_64/stable/fed/files/bin/other", claim),
         false},
        {"no sandbox", codeOf(appFiles / "bin/app", "/app/bin/app"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(provenance.satisfies(c.code, requirement), c.proven);
        const auto information = provenance.signingInformation(c.code);
        // Only the team is compared, because a program whose claim is passed over is judged by its
        // file and may get other information.
        EXPECT_EQ(information.teamIdentifier == std::optional<std::string>("flatpak"), c.proven);
    }
    EXPECT_EQ(provenance.signingInformation(cases[0].code), (SigningInformation{"org.example.App", "flatpak", false}));
    // A proven app is still not a system program, even under its own identifier.
    EXPECT_FALSE(provenance.satisfies(cases[0].code, CodeRequirement::platform("org.example.App")));
}

// A snap is believed only when its program is a root-owned file on the image mounted for that
// very snap at /snap/<name>/<revision>.
TEST(PackageProvenance, ProvesASnapByItsOwnImage) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own the program as an image does";
    TemporaryFolder folder;
    const auto file = folder / "firefox";
    writeFile(file, "firefox");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // A mount table names a device as major:minor. Using the device the temporary file really lies
    // on makes each table below describe that file's own file system.
    const auto device = std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
    // Writes a table of one mount and returns its file name, so building the case array also
    // creates the files that the loop reads.
    const auto mountedAt = [&](const std::string& name, const std::string& mountPoint) {
        writeFile(folder / name, "40 27 " + device + " / " + mountPoint + " ro - squashfs /dev/loop3 ro\n");
        return name;
    };
    // A snap's claim carries just its name; the two path fields used for Flatpak stay empty.
    const SandboxClaim claim{SandboxClaim::Kind::snap, "firefox", "", ""};
    const auto code = codeOf(file, "/snap/firefox/1234/usr/lib/firefox/firefox", claim);
    const auto requirement = CodeRequirement::developer("firefox", "snap");
    struct Case {
        const char* what;
        std::string mountInfo;
        bool proven;
    };
    // The device is right in each table, so the mount point decides. /snap/firefox/1234 is the
    // snap's name and one revision; /snap/firefox/1234/home is a level too deep, and /snap/evil/1
    // belongs to another name.
    const Case cases[] = {
        {"its own image", mountedAt("own", "/snap/firefox/1234"), true},
        {"another snap's image", mountedAt("other", "/snap/evil/1"), false},
        {"a mount deeper under its folder", mountedAt("deeper", "/snap/firefox/1234/home"), false},
        {"a mount elsewhere", mountedAt("elsewhere", "/mnt/firefox"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto provenance = noPackages(folder, {.mountInfo = folder / c.mountInfo});
        EXPECT_EQ(provenance.satisfies(code, requirement), c.proven);
        EXPECT_EQ(provenance.signingInformation(code) == (SigningInformation{"firefox", "snap", false}), c.proven);
    }
    auto own = noPackages(folder, {.mountInfo = folder / "own"});
    EXPECT_FALSE(own.satisfies(code, CodeRequirement::developer("firefox", "flatpak")));
    ASSERT_EQ(::chown(file.c_str(), 1234, 1234), 0);
    // The file is opened again because code still holds the image opened while root owned it. The
    // mount table is the one accepted above, so only the new owner can cause the refusal.
    EXPECT_FALSE(own.satisfies(codeOf(file, code.path, claim), requirement));
}

}  // namespace
}  // namespace tolva::platform
