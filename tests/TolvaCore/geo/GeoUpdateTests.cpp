/*
 * Checks the update path for downloaded databases from three sides: signed manifests, the rules
 * for when to update, and unpacking gzip members. Expected results come largely from outside the
 * tested code, since openssl makes the key and signatures and the gzip program writes the members
 * and confirms the handmade one. Files pass between the tests and those tools through a temporary
 * folder that is deleted with its owner. Valid inputs are then altered in one respect at a time,
 * so that a refusal, and the failure it reports, can be traced to that change. The tests need a
 * POSIX shell with both tools, and the memory test reads Linux's /proc.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "foundation/SHA256.h"
#include "geo/GeoUpdatePlan.h"
#include "geo/Gzip.h"
#include "geo/UpdateManifest.h"
#include "json/JSON.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A file that cannot be opened reads as empty, so a missing tool output shows up in the size and
// content checks of the callers.
Bytes readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on disk
// before a shell command reads them. An earlier file of the same name is truncated.
void writeFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder of its own for the files the command-line tools read and write.
class ToolFolder {
public:
    ToolFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolva-geo-XXXXXX").string();
        // mkdtemp replaces the X's in place, hence the mutable string, and path_ takes the
        // finished name only after the folder exists.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ToolFolder() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    fs::path operator/(std::string_view name) const { return path_ / name; }
    // Runs a shell command inside the folder; true when it exits with 0.
    bool run(const std::string& command) const {
        // The quotes keep a path with spaces whole, and && stops the command from running
        // elsewhere when cd fails. The redirection binds to the last command of a chain, so
        // earlier ones can still print errors.
        return std::system(("cd '" + path_.string() + "' && " + command + " 2>/dev/null").c_str()) == 0;
    }

private:
    fs::path path_;
};

// ---- Signed manifests, with a key and signatures made by openssl ----

class SignedManifest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one fresh key pair. That is
    // why the folder and the key are static.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<ToolFolder>();
        ASSERT_TRUE(
            folder_->run("openssl genpkey -algorithm ed25519 -out key.pem && "
                         "openssl pkey -in key.pem -pubout -outform DER -out public.der"));
        const Bytes der = readFile(*folder_ / "public.der");
        ASSERT_EQ(der.size(), 44u);  // the SubjectPublicKeyInfo prefix, then the raw 32-byte key
        publicKey_ = Bytes(der.end() - 32, der.end());
    }
    // Deletes the folder, private key included, as soon as the suite ends instead of at program
    // exit.
    static void TearDownTestSuite() { folder_.reset(); }

    // Returns the raw Ed25519 signature of exactly these bytes, or nothing when openssl fails. The
    // -rawin option hands openssl the message itself and not a digest of it. Calls reuse the same
    // two file names, so they must not overlap.
    static Bytes sign(const Bytes& manifest) {
        writeFile(*folder_ / "manifest.json", manifest);
        if (!folder_->run("openssl pkeyutl -sign -inkey key.pem -rawin -in manifest.json -out manifest.sig")) return {};
        return readFile(*folder_ / "manifest.sig");
    }

    static inline std::unique_ptr<ToolFolder> folder_;
    static inline Bytes publicKey_;
};

// The keys "extra" and "unknown" belong to no field the tests expect, so decoding this text also
// shows that unfamiliar keys are tolerated.
const std::string manifestText = R"({"version": 3, "published": "2024-02-01",
  "resources": {"geo-city": {"month": "2024-01", "path": "geo/city-2024-01.mmdb.gz",
                             "sha256": "AB12", "size": 31000000, "extra": true},
                "geo-asn": {"month": "2024-01", "path": "geo/asn-2024-01.mmdb.gz", "sha256": "cd34", "size": 9}},
  "unknown": 1})";

TEST_F(SignedManifest, DecodesOnlyWhatTheKeyVerifies) {
    const Bytes manifest = bytesOf(manifestText);
    const Bytes signature = sign(manifest);
    // An Ed25519 signature has 64 bytes. Stopping here keeps a failed openssl call from looking
    // like a decoding error below.
    ASSERT_EQ(signature.size(), 64u);

    const auto decoded = UpdateManifest::decode(manifest, signature, publicKey_);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->version, 3);
    EXPECT_EQ(decoded->published, "2024-02-01");
    EXPECT_EQ(decoded->resources.size(), 2u);
    EXPECT_EQ(decoded->resources.at("geo-city"),
              (UpdateManifest::Resource{"2024-01", "geo/city-2024-01.mmdb.gz", "AB12", 31'000'000}));

    Bytes changed = manifest;
    // Byte 20 is the "i" of "published", which becomes "h". The text stays valid JSON with its
    // version and resources intact, so the signature is what must refuse it.
    changed[20] ^= 1;
    // JSON allows white space at the end, but the signature covers the exact bytes, so even a
    // harmless newline breaks it.
    Bytes newline = manifest;
    newline.push_back('\n');
    // Keys and signatures of the wrong length must give badSignature like a failed verification,
    // not a failure of their own.
    const Bytes shortKey(publicKey_.begin(), publicKey_.end() - 1);
    Bytes longKey = publicKey_;
    longKey.push_back(0);
    const Bytes shortSignature(signature.begin(), signature.end() - 1);
    const std::tuple<const char*, Bytes, Bytes, Bytes> refused[] = {
        {"one byte changed", changed, signature, publicKey_},
        {"a trailing newline", newline, signature, publicKey_},
        {"a 31-byte key", manifest, signature, shortKey},
        {"a 33-byte key", manifest, signature, longKey},
        {"a 63-byte signature", manifest, shortSignature, publicKey_},
        {"no signature", manifest, Bytes{}, publicKey_},
    };
    for (const auto& [name, bytes, sig, key] : refused) {
        const auto result = UpdateManifest::decode(bytes, sig, key);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), UpdateManifest::Failure::badSignature) << name;
    }
}

// These texts carry a good signature, so decoding gets past verification and the result depends on
// the content alone. In the table, nullopt means that the text must decode.
TEST_F(SignedManifest, RefusesSignedTextThatIsNoManifest) {
    const std::pair<const char*, std::optional<UpdateManifest::Failure>> texts[] = {
        {"not JSON", UpdateManifest::Failure::malformed},
        {R"({"version": 1})", UpdateManifest::Failure::malformed},
        {R"({"version": "1", "resources": {}})", UpdateManifest::Failure::malformed},
        {R"({"version": 1, "resources": {"geo-city": {"month": "2024-01", "path": "p", "sha256": "s"}}})",
         UpdateManifest::Failure::malformed},
        {R"({"version": 1, "resources": {}})", std::nullopt},
        {R"({"version": 1, "published": null, "resources": {}})", std::nullopt},
    };
    for (const auto& [text, failure] : texts) {
        const Bytes manifest = bytesOf(text);
        const auto result = UpdateManifest::decode(manifest, sign(manifest), publicKey_);
        if (failure) {
            ASSERT_FALSE(result) << text;
            EXPECT_EQ(result.error(), *failure) << text;
        } else {
            ASSERT_TRUE(result) << text;
            EXPECT_EQ(result->published, std::nullopt) << text;
        }
    }
}

TEST(UpdateManifest, EncodesItsKeysInOrder) {
    // With "published" unset the encoded text leaves the key out instead of writing null. Setting
    // it afterwards lets the round trip cover the optional field too.
    UpdateManifest manifest{.version = 2, .resources = {{"geo-asn", {"2024-01", "p", "ab", 5}}}};
    EXPECT_EQ(JSON::textOf(JSON::encode(manifest)),
              R"({"version":2,"resources":{"geo-asn":{"month":"2024-01","path":"p","sha256":"ab","size":5}}})");
    manifest.published = "today";
    EXPECT_EQ(JSON::decode<UpdateManifest>(JSON::encode(manifest)), manifest);
}

TEST(UpdateManifest, ChecksADownloadByLengthAndHash) {
    const Bytes file = bytesOf("a database");
    std::string hash = SHA256::hexDigest("a database");
    const UpdateManifest::Resource lower{"2024-01", "p", hash, 10};
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // The upper-case digest must verify as well, since a manifest may spell its hash either way.
    for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const UpdateManifest::Resource upper{"2024-01", "p", hash, 10};
    EXPECT_TRUE(lower.verify(file));
    EXPECT_TRUE(upper.verify(file));
    EXPECT_FALSE(lower.verify(bytesOf("a database!")));
    // The stated size of 11 fits "a database!", so here the hash alone must refuse. The next check
    // likewise keeps the length at 10 and changes the last character.
    EXPECT_FALSE((UpdateManifest::Resource{"2024-01", "p", lower.sha256, 11}.verify(bytesOf("a database!"))));
    EXPECT_FALSE(lower.verify(bytesOf("a databas3")));
}

// ---- When to update ----

TEST(GeoUpdatePlan, MonthsChecksAndUpgrades) {
    EXPECT_EQ(GeoUpdatePlan::monthKey(0), "1970-01");
    // 1,706,745,600 is midnight UTC on 1 February 2024, so these two lines straddle the turn of a
    // month. One second before the epoch must fall in December 1969, which fails if negative times
    // are rounded toward zero.
    EXPECT_EQ(GeoUpdatePlan::monthKey(1'706'745'599), "2024-01");
    EXPECT_EQ(GeoUpdatePlan::monthKey(1'706'745'600), "2024-02");
    EXPECT_EQ(GeoUpdatePlan::monthKey(-1), "1969-12");

    // With no month installed an update is needed. Otherwise the offered month must be later, so
    // an equal or older one never replaces what is there.
    EXPECT_TRUE(GeoUpdatePlan::needsUpdate(std::nullopt, "2024-01"));
    EXPECT_FALSE(GeoUpdatePlan::needsUpdate("2024-01", "2024-01"));
    EXPECT_FALSE(GeoUpdatePlan::needsUpdate("2024-02", "2024-01"));
    EXPECT_TRUE(GeoUpdatePlan::needsUpdate("2023-12", "2024-01"));

    const Date last{1'000'000};
    EXPECT_TRUE(GeoUpdatePlan::isDue(std::nullopt, last));
    // A check falls due a full day after the last one, and the boundary counts: 86,399 seconds is
    // too early, 86,400 is enough.
    EXPECT_FALSE(GeoUpdatePlan::isDue(last, last.addingSeconds(86'399)));
    EXPECT_TRUE(GeoUpdatePlan::isDue(last, last.addingSeconds(86'400)));
}

// ---- Gzip members made by gzip ----

// Far more than any member below holds: the limit is tested on its own.
constexpr std::size_t roomy = 1u << 24;

class GzipMember : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed seed makes the payload repeatable. Eight equally likely letters carry three
        // bits each, so the 200,000 bytes compress but still leave a long deflate body to cut and
        // damage.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> letter('a', 'h');
        for (int i = 0; i < 200'000; ++i) payload_.push_back(static_cast<std::uint8_t>(letter(random)));
        writeFile(folder_ / "payload.bin", payload_);
        // Without -n gzip stores the file name in the header. With it the header is the bare 10
        // bytes, and the tests below rely on the deflate data starting at offset 10 of plain_.
        ASSERT_TRUE(folder_.run("gzip -c payload.bin > named.gz && gzip -n -c payload.bin > plain.gz"));
        named_ = readFile(folder_ / "named.gz");
        plain_ = readFile(folder_ / "plain.gz");
        // Byte 3 holds the header flags. Checking them here proves that the two members really
        // differ in the optional name.
        ASSERT_EQ(named_[3], 0x08);  // FNAME
        ASSERT_EQ(plain_[3], 0x00);
    }

    // `gzip -dc` of `member`, or nothing when gzip refuses it.
    std::optional<Bytes> gunzip(const Bytes& member) {
        writeFile(folder_ / "check.gz", member);
        if (!folder_.run("gzip -dc check.gz > check.out")) return std::nullopt;
        return readFile(folder_ / "check.out");
    }

    // `plain_` with an extra field, its name, a comment and a header CRC added to the header.
    Bytes withEveryHeaderField() const {
        Bytes header(plain_.begin(), plain_.begin() + 10);
        // The flags announce, in this order, the header CRC, the extra field, the name and the
        // comment. The format fixes the order of the fields themselves: extra, name, comment, CRC.
        header[3] = 0x02 | 0x04 | 0x08 | 0x10;
        // One subfield: two identifying bytes, a little-endian length of 3 and three bytes of
        // data. The whole is 7 bytes, which is the length written before it.
        const Bytes extra = {'A', 'B', 3, 0, 'x', 'y', 'z'};
        header.push_back(static_cast<std::uint8_t>(extra.size()));
        header.push_back(0);
        header.insert(header.end(), extra.begin(), extra.end());
        // The added 1 copies the terminating zero, which is how a reader finds the end of the name
        // and of the comment.
        for (const char* text : {"payload.bin", "a comment"})
            header.insert(header.end(), text, text + std::strlen(text) + 1);
        // The header CRC is the low 16 bits of the CRC-32 over the header so far, low byte first,
        // so it must be computed after the other fields are in place.
        const auto crc = crc32(0, header.data(), static_cast<uInt>(header.size()));
        header.push_back(static_cast<std::uint8_t>(crc));
        header.push_back(static_cast<std::uint8_t>(crc >> 8));
        // Body and trailer move over unchanged, because the trailer describes only the
        // uncompressed data.
        header.insert(header.end(), plain_.begin() + 10, plain_.end());
        return header;
    }

    ToolFolder folder_;
    Bytes payload_, named_, plain_;
};

TEST_F(GzipMember, InflatesWhatGzipWroteAndReads) {
    for (const auto& member : {plain_, named_, withEveryHeaderField()}) {
        const auto reference = gunzip(member);
        ASSERT_TRUE(reference);  // gzip itself accepts the member, header CRC included
        ASSERT_EQ(*reference, payload_);
        EXPECT_EQ(Gzip::decompress(member, roomy), *reference);
    }
    // A complete member with no content: header, two bytes of deflate data, then a zero CRC and a
    // zero length. It must fit even a limit of 0, since nothing is written.
    const Bytes empty = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(Gzip::decompress(empty, roomy), Bytes{});
    EXPECT_EQ(Gzip::decompress(empty, 0), Bytes{});
}

TEST_F(GzipMember, RefusesWhatIsNotOneSoundMember) {
    // Alters one trailer byte. The trailer is the CRC-32 followed by the length, both
    // little-endian, so offset 8 from the end is the lowest CRC byte and offset 4 the lowest
    // length byte.
    const auto changed = [&](std::size_t offsetFromEnd, int delta) {
        Bytes member = plain_;
        member[member.size() - offsetFromEnd] =
            static_cast<std::uint8_t>(member[member.size() - offsetFromEnd] + delta);
        return member;
    };
    Bytes method9 = plain_;
    method9[2] = 9;
    // Header and trailer make 18 bytes, the least that a member's fixed parts take. The 17-byte
    // case falls below that and is notGzip, while this one gets further and is corrupt for want of
    // a body.
    Bytes headerOnly(plain_.begin(), plain_.begin() + 10);
    headerOnly.insert(headerOnly.end(), plain_.end() - 8, plain_.end());
    Bytes longExtra = plain_;
    longExtra[3] = 0x04;
    longExtra[10] = 0xFF, longExtra[11] = 0xFF;
    Bytes unterminatedName(plain_.begin(), plain_.begin() + 10);
    unterminatedName[3] = 0x08;
    unterminatedName.insert(unterminatedName.end(), 30, 'n');
    // The genuine trailer is put back after half of the member, so the damage lies in the deflate
    // data and not in a missing trailer.
    Bytes cut(plain_.begin(), plain_.begin() + static_cast<std::ptrdiff_t>(plain_.size() / 2));
    cut.insert(cut.end(), plain_.end() - 8, plain_.end());
    // gzip itself accepts members placed end to end, but Gzip::decompress takes exactly one and
    // reports the second as corrupt.
    Bytes twoMembers = plain_;
    twoMembers.insert(twoMembers.end(), plain_.begin(), plain_.end());

    const std::tuple<const char*, Bytes, Gzip::Failure> cases[] = {
        {"17 bytes", Bytes(plain_.begin(), plain_.begin() + 17), Gzip::Failure::notGzip},
        {"method 9", method9, Gzip::Failure::notGzip},
        {"no magic", Bytes(40, 0), Gzip::Failure::notGzip},
        {"header and trailer only", headerOnly, Gzip::Failure::corrupt},
        {"extra field past the end", longExtra, Gzip::Failure::corrupt},
        {"name without its zero byte", unterminatedName, Gzip::Failure::corrupt},
        {"length one more", changed(4, 1), Gzip::Failure::corrupt},
        {"CRC-32 wrong, length right", changed(8, 1), Gzip::Failure::corrupt},
        {"body cut short", cut, Gzip::Failure::corrupt},
        {"two members", twoMembers, Gzip::Failure::corrupt},
    };
    for (const auto& [name, member, failure] : cases) {
        const auto result = Gzip::decompress(member, roomy);
        ASSERT_FALSE(result) << name;
        EXPECT_EQ(result.error(), failure) << name;
    }
}

// A member holds exactly as much as the limit allows, whatever its trailer claims.
TEST_F(GzipMember, HoldsAtMostTheLimit) {
    Bytes understated = plain_;  // its length says 1,000 bytes: only inflating finds the truth
    // 0x03E8 is 1,000, low byte first, and it overwrites the length in the last four bytes.
    const std::uint8_t thousand[] = {0xE8, 0x03, 0, 0};
    std::copy(std::begin(thousand), std::end(thousand), understated.end() - 4);
    const std::size_t size = payload_.size();

    // With room for all 200,000 bytes the false length is found at the end and the member is
    // corrupt. One byte less and the limit is hit first, giving tooLarge. A limit of 1,000 agrees
    // with the claim but not with the real output, so it is tooLarge as well.
    const std::tuple<const char*, Bytes, std::size_t, std::optional<Gzip::Failure>> cases[] = {
        {"limit of its size", plain_, size, std::nullopt},
        {"one byte less", plain_, size - 1, Gzip::Failure::tooLarge},
        {"limit of one", plain_, 1, Gzip::Failure::tooLarge},
        {"understated, limit of its size", understated, size, Gzip::Failure::corrupt},
        {"understated, one byte less", understated, size - 1, Gzip::Failure::tooLarge},
        {"understated, limit of its claim", understated, 1'000, Gzip::Failure::tooLarge},
    };
    for (const auto& [name, member, limit, failure] : cases) {
        const auto result = Gzip::decompress(member, limit);
        if (!failure) {
            EXPECT_EQ(result, payload_) << name;
        } else {
            ASSERT_FALSE(result) << name;
            EXPECT_EQ(result.error(), *failure) << name;
        }
    }
}

// Lets this process's data (its heap and private mappings) grow by at most `bytes` more.
void limitDataGrowth(std::size_t bytes) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmData:")) continue;
        // The value follows the seven characters of the label and is in kB. stoull skips the
        // blanks before the number and stops at the unit.
        const rlimit limit{.rlim_cur = std::stoull(line.substr(7)) * 1024 + bytes, .rlim_max = RLIM_INFINITY};
        if (::setrlimit(RLIMIT_DATA, &limit) == 0) return;
    }
    // Reached when the line is missing or the limit cannot be set. Status 2 differs from the 0 and
    // 1 used by the test, so a failed setup cannot pass as a result.
    std::_Exit(2);
}

// 8 MiB of zeros pack into some 8 KB. Refused under a 1 MiB limit, whether the trailer tells the
// truth or understates it, and without the memory for more than the limit: a child process
// whose data may grow by only twice the limit (the buffer doubles) refuses it all the same.
TEST_F(GzipMember, RefusesABombWithoutInflatingPastTheLimit) {
    ASSERT_TRUE(folder_.run("head -c 8388608 /dev/zero | gzip -9 > bomb.gz"));
    const Bytes bomb = readFile(folder_ / "bomb.gz");
    // Makes sure the file is tiny compared with its 8 MiB of content, without which the test would
    // prove little.
    ASSERT_LT(bomb.size(), 10'000u);
    Bytes understated = bomb;
    // The trailer now claims 100 bytes, far below the limit, so a check of the stated length alone
    // would let this member through.
    std::fill(understated.end() - 4, understated.end(), 0);
    understated[understated.size() - 4] = 100;

    constexpr std::size_t limit = 1u << 20;
    for (const auto& member : {bomb, understated}) {
        // The statement runs in a child process, so the lowered limit does not touch the other
        // tests. The allowance is 3 MiB, twice the limit plus 1 MiB to spare, and the full 8 MiB
        // could not fit in it. Status 0 means that tooLarge was returned within that allowance.
        EXPECT_EXIT(
            {
                limitDataGrowth(2 * limit + (1u << 20));
                const auto result = Gzip::decompress(member, limit);
                std::_Exit(!result && result.error() == Gzip::Failure::tooLarge ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
}  // namespace tolva
