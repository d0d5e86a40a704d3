/*
 * Checks the JSON form of a capture session together with its time and equality rules. Sessions
 * built in memory or written as literal text pass through JSON::encode and JSON::decode and are
 * mostly compared as whole values, so these tests lean on the equality operator. Malformed text
 * has to decode to nothing rather than to a partly filled session. The start time counts seconds
 * from 2001 in JSON, while Date itself is built from seconds since 1970.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "capture/CaptureSession.h"
#include "json/JSON.h"

namespace tolva {
namespace {

constexpr char sessionId[] = "6F1C1E52-0B7D-4F0A-9C34-2A1D5E7B9C01";

// A session with every optional part filled in at least once. The second destination leaves its
// two optional texts empty, so both forms are covered. The session's byte counts are the sums over
// its destinations: 2000 + 48 = 2048 and 999'000 + 1000 = 1'000'000. The half seconds are exact in
// binary, so times can be compared with plain equality.
CaptureSession sampleSession() {
    return CaptureSession{
        .id = *UUID::parse(sessionId),
        .device = CaptureDevice::microphone,
        .user = CaptureUser{412, "org.example.Talk", "TEAM1", "/opt/Talk.app/Contents/MacOS/Talk", "Talk"},
        .attribution = CaptureAttribution::exact,
        .start = Date::fromReferenceInterval(757'382'400.5),
        .end = Date::fromReferenceInterval(757'382'460.5),
        .bytes = {2048, 1'000'000},
        .destinations = {{"meet.example.org", "Example", "DE", {2000, 999'000}},
                         {"cdn.example.net", std::nullopt, std::nullopt, {48, 1000}}},
    };
}

std::optional<CaptureSession> decodeSession(const std::string& text) {
    return JSON::decode<CaptureSession>(JSON::bytesOf(text));
}

TEST(CaptureSession, RoundTripsThroughItsJSONForm) {
    const auto session = sampleSession();
    EXPECT_EQ(JSON::decode<CaptureSession>(JSON::encode(session)), session);

    // The second element has no user and no end, so absent fields are also tested inside an array.
    // Its start is given in seconds since 1970, unlike the sample's.
    const std::vector<CaptureSession> history = {
        session, CaptureSession::opened(UUID::random(), CaptureDevice::camera, std::nullopt,
                                        CaptureAttribution::unknown, Date{1'700'000'000})};
    EXPECT_EQ(JSON::decode<std::vector<CaptureSession>>(JSON::encode(history)), history);
}

TEST(CaptureSession, LeavesAbsentUserAndEndOutAndReadsNullAsAbsent) {
    const auto open = CaptureSession::opened(*UUID::parse(sessionId), CaptureDevice::camera, std::nullopt,
                                             CaptureAttribution::unknown, Date::fromReferenceInterval(100));
    // Comparing the exact text fixes the key order and shows that a whole number of seconds is
    // written without a fraction.
    EXPECT_EQ(JSON::textOf(JSON::encode(open)),
              R"({"id":"6F1C1E52-0B7D-4F0A-9C34-2A1D5E7B9C01","device":"camera","attribution":"unknown","start":100,)"
              R"("bytes":{"in":0,"out":0},"destinations":[]})");
    const auto withNulls = decodeSession(
        R"({"id":"6f1c1e52-0b7d-4f0a-9c34-2a1d5e7b9c01","device":"camera","user":null,"attribution":"unknown",)"
        R"("start":100,"end":null,"bytes":{"in":0,"out":0},"destinations":[],"extra":true})");
    EXPECT_EQ(withNulls, open) << "null reads as absent, lower-case ids and unknown keys are accepted";
}

TEST(CaptureSession, StartCountsFrom2001) {
    const auto session =
        decodeSession(R"({"id":"6F1C1E52-0B7D-4F0A-9C34-2A1D5E7B9C01","device":"camera","attribution":"unknown",)"
                      R"("start":0.25,"bytes":{"in":0,"out":0},"destinations":[]})");
    ASSERT_TRUE(session);
    // 978'307'200 is the number of seconds from 1970 to the start of 2001, and the 0.25 shows that
    // fractions survive the shift.
    EXPECT_DOUBLE_EQ(session->start.secondsSince1970, 978'307'200.25);
}

TEST(CaptureSession, RefusesMalformedRecordsWhole) {
    const std::string valid =
        R"({"id":"6F1C1E52-0B7D-4F0A-9C34-2A1D5E7B9C01","device":"camera","attribution":"unknown",)"
        R"("start":1,"bytes":{"in":0,"out":0},"destinations":[]})";
    // The unchanged text must decode first, otherwise the refusals below could all come from a
    // fault in the template.
    ASSERT_TRUE(decodeSession(valid));
    // Swaps the first occurrence in a fresh copy, so the cases stay independent. The searched text
    // must occur in the template: if it doesn't, find returns npos and replace throws
    // std::out_of_range.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The numeric cases sit one past a limit: 18446744073709551616 is 2^64 and 2147483648 is 2^31.
    // The user with the oversized pid does have a name, so the pid is the only thing wrong with
    // it.
    const struct {
        std::string text;
        const char* what;
    } cases[] = {
        {replaced(R"("attribution":"unknown")", R"("attribution":"guessed")"), "an unknown attribution"},
        {replaced(R"("device":"camera")", R"("device":"Camera")"), "a device in the wrong case"},
        {replaced(R"("out":0)", R"("out":-1)"), "a negative byte count"},
        {replaced(R"("in":0)", R"("in":18446744073709551616)"), "a byte count beyond 64 bits"},
        {replaced(R"("start":1)", R"("start":"1")"), "a start of the wrong type"},
        {replaced(R"("start":1,)", ""), "no start"},
        {replaced(R"("destinations":[])", R"("destinations":null)"), "null destinations"},
        {replaced(R"("6F1C1E52-0B7D-4F0A-9C34-2A1D5E7B9C01")", R"("6F1C1E52")"), "a malformed id"},
        {replaced(R"("destinations":[])", R"("destinations":[{"name":"a","bytes":{"in":1}}])"),
         "a destination without its out counter"},
        {replaced(R"("start":1)", R"("start":1,"user":{"pid":2147483648,"name":"x"})"), "a pid beyond 32 bits"},
        {replaced(R"("start":1)", R"("start":1,"user":{"pid":1})"), "a user without a name"},
    };
    for (const auto& c : cases) EXPECT_FALSE(decodeSession(c.text)) << c.what;

    // One bad element fails the whole history.
    const std::string history = "[" + valid + "," + cases[0].text + "]";
    EXPECT_FALSE(JSON::decode<std::vector<CaptureSession>>(JSON::bytesOf(history)));
}

TEST(CaptureSession, DurationAndElapsed) {
    auto session = CaptureSession::opened(UUID::random(), CaptureDevice::camera, std::nullopt,
                                          CaptureAttribution::unknown, Date{1000});
    // An open session has no duration, but elapsed counts up to the given time: 1090 - 1000 = 90.
    // Once the end is set to 1030, both give 30 and the time passed to elapsed no longer matters.
    EXPECT_EQ(session.duration(), std::nullopt);
    EXPECT_EQ(session.elapsed(Date{1090}), 90);
    session.end = Date{1030};
    EXPECT_EQ(session.duration(), 30);
    EXPECT_EQ(session.elapsed(Date{5000}), 30);
}

TEST(CaptureSession, EqualityAndHashCoverEveryField) {
    const auto session = sampleSession();
    auto otherCountry = session;
    otherCountry.destinations[1].country = "FR";
    auto otherUser = session;
    otherUser.user->teamID.reset();
    EXPECT_NE(session, otherCountry);
    EXPECT_NE(session, otherUser);
    const std::unordered_set<CaptureSession> set = {session, otherCountry, otherUser, sampleSession()};
    // Four sessions go in and three remain, because the second sample equals the first. That
    // requires equal sessions to have equal hashes; the differing ones would be kept apart by
    // equality even if their hashes collided.
    EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace tolva
