/*
 * Checks that a release record is accepted only when its signature matches its exact bytes and its
 * fields then pass their own rules. Fixture files supply a payload, its signature and the public
 * key, and a local helper signs altered payloads with the matching private key. That separates two
 * kinds of refusal: changes made after signing must fail on the signature, while freshly signed
 * changes can fail only on their content.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>
#include <vector>

#include "json/JSON.h"
#include "support/Fixtures.h"
#include "updates/SignedRelease.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Signs with the fixture's test key, as the maker's service does with its own.
Bytes sign(const std::string& payload) {
    // The memory BIO reads straight from this string without copying it, so the string must
    // outlive the BIO. Being declared first, it is destroyed last.
    const std::string pem = testing::fixtureText("updates/release-signing-test-key.pem");
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                        BIO_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // An Ed25519 signature is 64 bytes. The length goes into the signing call as the room
    // available and comes back as the size written.
    Bytes signature(64);
    std::size_t length = signature.size();
    // No digest is named, because Ed25519 does its own hashing and takes the whole message in a
    // single call. The key is tested first, so a PEM that cannot be read stops here before the key
    // is used.
    if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length, reinterpret_cast<const std::uint8_t*>(payload.data()),
                       payload.size()) != 1) {
        // The failure is recorded without leaving the function, because the fatal assertions work
        // only in functions that return void.
        ADD_FAILURE() << "cannot sign with the fixture key";
    }
    return signature;
}

class SignedReleaseTest : public ::testing::Test {
protected:
    const std::string payload = testing::fixtureText("updates/release.json");
    const Bytes signature = testing::fixtureBytes("updates/release.sig");
    const Bytes publicKey = testing::fixtureBytes("updates/release-signing-test.pub");

    // Signs the very text it verifies, so a refusal comes from the content and not from a
    // signature that does not match.
    std::optional<AppRelease> verifySigned(const std::string& text) const {
        return SignedRelease::verify(JSON::bytesOf(text), sign(text), publicKey);
    }

    // Changes the first match only. If the payload lacks the wanted text, find gives npos and
    // replace throws std::out_of_range, so a case that no longer fits the fixture fails loudly
    // instead of testing the unchanged record.
    std::string replaced(const std::string& from, const std::string& to) const {
        std::string text = payload;
        text.replace(text.find(from), from.size(), to);
        return text;
    }
};

TEST_F(SignedReleaseTest, AcceptsTheRecordTheOpensslToolSigned) {
    const auto release = SignedRelease::verify(JSON::bytesOf(payload), signature, publicKey);
    ASSERT_TRUE(release);
    EXPECT_EQ(*release, (AppRelease{.version = *AppVersion::parse("2.4.1"),
                                    .build = 2417,
                                    .url = URL::fixed("https://updates.example.org/Sentora-2.4.1.dmg"),
                                    .sha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08",
                                    .notes = "Faster prompts.\nFixes the map.",
                                    .minOS = "12",
                                    .published = Date{1'765'843'200}}));
    // Ed25519 signatures are deterministic: the key signs the payload to the very same bytes here.
    EXPECT_EQ(sign(payload), signature);
}

TEST_F(SignedReleaseTest, RefusesAnyChangeAfterSigning) {
    // Tries the first byte, one inside the build number and the last byte.
    for (std::size_t at : {std::size_t{0}, payload.find("2417") + 1, payload.size() - 1}) {
        auto changed = JSON::Bytes(payload.begin(), payload.end());
        // Flipping the lowest bit turns the "4" of 2417 into "5", which is still valid JSON with a
        // plausible build of 2517, so only the signature can reveal it.
        changed[at] ^= 0x01;
        EXPECT_FALSE(SignedRelease::verify(changed, signature, publicKey)) << "byte " << at;
    }
    auto spaced = JSON::Bytes(payload.begin(), payload.end());
    // A trailing space leaves the JSON value the same, which shows that the signature covers the
    // raw bytes and not the parsed record.
    spaced.push_back(' ');
    EXPECT_FALSE(SignedRelease::verify(spaced, signature, publicKey)) << "added white space";

    auto badSignature = signature;
    badSignature[63] ^= 0x80;
    EXPECT_FALSE(SignedRelease::verify(JSON::bytesOf(payload), badSignature, publicKey));
    auto otherKey = publicKey;
    otherKey[0] ^= 0x01;
    EXPECT_FALSE(SignedRelease::verify(JSON::bytesOf(payload), signature, otherKey));
    // A key of 31 bytes and an empty signature must give no release, just as wrong contents of the
    // right length do.
    EXPECT_FALSE(SignedRelease::verify(JSON::bytesOf(payload), signature, std::span(publicKey).first(31)));
    EXPECT_FALSE(SignedRelease::verify(JSON::bytesOf(payload), {}, publicKey));
}

// Unknown keys are ignored, but each field that is read must have the right type and form. Web
// addresses need lower-case "https" and a host. The digest must be exactly 64 lower-case hex
// digits: swapping its last eight characters for seven or nine gives the 63 and 65 digit cases.
// Numbers sent as text or null are refused, and so is a record without notes.
TEST_F(SignedReleaseTest, ChecksEveryFieldOfASignedPayload) {
    const struct {
        std::string text;
        bool accepted;
        const char* what;
    } cases[] = {
        {payload, true, "the record as published"},
        {replaced(R"("channel":"stable")", R"("channel":"beta","extra":[1,2])"), true, "extra keys"},
        {replaced(R"("version":"2.4.1")", R"("version":"2.4.1.9")"), true, "a four-part version"},
        {replaced("https://", "http://"), false, "plain http"},
        {replaced("https://", "HTTPS://"), false, "https in capitals"},
        {replaced("https://updates.example.org/", "https:/"), false, "no host"},
        {replaced("https://updates.example.org/", "https:///"), false, "an empty host"},
        {replaced("https://updates.example.org/Sentora-2.4.1.dmg", "Sentora-2.4.1.dmg"), false, "a relative address"},
        {replaced("b0f00a08", "b0f00a0"), false, "63 hex digits"},
        {replaced("b0f00a08", "b0f00a080"), false, "65 hex digits"},
        {replaced("9f86d0", "9F86D0"), false, "upper-case hex"},
        {replaced("9f86d0", "9g86d0"), false, "not hex"},
        {replaced(R"("v":1)", R"("v":2)"), false, "format 2"},
        {replaced(R"("kind":"release")", R"("kind":"Release")"), false, "another kind"},
        {replaced(R"("version":"2.4.1")", R"("version":"2.4.x")"), false, "a version that does not parse"},
        {replaced(R"("notes":"Faster prompts.\nFixes the map.",)", ""), false, "no notes"},
        {replaced(R"("build":2417)", R"("build":"2417")"), false, "a build as text"},
        {replaced(R"("published":1765843200)", R"("published":null)"), false, "a null publication time"},
        {"[]", false, "not an object"},
        {"", false, "empty"},
    };
    for (const auto& c : cases) EXPECT_EQ(verifySigned(c.text).has_value(), c.accepted) << c.what;
}

}  // namespace
}  // namespace tolva
