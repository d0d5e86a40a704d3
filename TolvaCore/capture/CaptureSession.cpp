/*
 * Defines how capture sessions and their parts are opened, timed, hashed and coded as JSON. Each
 * field table pairs a JSON key with a member, and the coding definitions at the end use these
 * tables. A session counts as open for as long as its end is absent, which both time methods rely
 * on.
 */
#include "capture/CaptureSession.h"

#include "json/FieldCoding.h"

namespace tolva {
namespace {

// The keys are the stored format: renaming one changes what is written and what is looked for in
// saved data.
constexpr auto userFields =
    JSON::fields<CaptureUser>(JSON::field("pid", &CaptureUser::pid), JSON::field("bundleID", &CaptureUser::bundleID),
                              JSON::field("teamID", &CaptureUser::teamID), JSON::field("path", &CaptureUser::path),
                              JSON::field("name", &CaptureUser::name));

constexpr auto bytesFields =
    JSON::fields<CaptureBytes>(JSON::field("in", &CaptureBytes::in), JSON::field("out", &CaptureBytes::out));

constexpr auto destinationFields = JSON::fields<CaptureDestination>(
    JSON::field("name", &CaptureDestination::name), JSON::field("company", &CaptureDestination::company),
    JSON::field("country", &CaptureDestination::country), JSON::field("bytes", &CaptureDestination::bytes));

constexpr auto sessionFields = JSON::fields<CaptureSession>(
    JSON::field("id", &CaptureSession::id), JSON::field("device", &CaptureSession::device),
    JSON::field("user", &CaptureSession::user), JSON::field("attribution", &CaptureSession::attribution),
    JSON::field("start", &CaptureSession::start), JSON::field("end", &CaptureSession::end),
    JSON::field("bytes", &CaptureSession::bytes), JSON::field("destinations", &CaptureSession::destinations));

}  // namespace

CaptureSession CaptureSession::opened(UUID id, CaptureDevice device, std::optional<CaptureUser> user,
                                      CaptureAttribution attribution, Date start) {
    // Designated initializers must follow the declaration order of the members, so reordering the
    // struct means reordering this list.
    return CaptureSession{.id = id,
                          .device = device,
                          .user = std::move(user),
                          .attribution = attribution,
                          .start = start,
                          .end = std::nullopt,
                          .bytes = {},
                          .destinations = {}};
}

std::optional<double> CaptureSession::duration() const {
    if (!end) return std::nullopt;
    return end->secondsSince(start);
}

// With a start at 100 s and an end at 130 s this gives 30 whatever `now` is; with no end and `now`
// at 112 s it gives 12, where duration() gives nothing.
double CaptureSession::elapsed(Date now) const { return end.value_or(now).secondsSince(start); }

}  // namespace tolva

// Takes in the same members that equality compares, so equal sessions hash alike. The destinations
// are folded in one by one because the standard library has no hash for a vector of them.
std::size_t std::hash<tolva::CaptureSession>::operator()(const tolva::CaptureSession& s) const noexcept {
    std::size_t seed = tolva::hashValues(s.id, static_cast<int>(s.device), s.user, static_cast<int>(s.attribution),
                                         s.start, s.end, s.bytes);
    for (const auto& destination : s.destinations) tolva::hashCombine(seed, destination);
    return seed;
}

// A session contains a user, bytes and destinations, and a destination contains bytes, so each
// nested type gets a coding of its own.
TOLVA_JSON_DEFINE_CODING(tolva::CaptureUser, userFields);
TOLVA_JSON_DEFINE_CODING(tolva::CaptureBytes, bytesFields);
TOLVA_JSON_DEFINE_CODING(tolva::CaptureDestination, destinationFields);
TOLVA_JSON_DEFINE_CODING(tolva::CaptureSession, sessionFields);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::CaptureSession>);
