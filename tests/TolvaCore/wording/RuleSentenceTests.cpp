/*
 * Checks the English wording of rules against literal texts. In the sentence tests each case is a
 * Shape that made() turns into a Rule, and the wording of that rule must equal the expected string
 * exactly, so punctuation and the order of the parts count. The schedule test needs no rule and
 * words a RuleSchedule directly. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "rules/Rule.h"
#include "wording/RuleSentence.h"

namespace tolva {
namespace {

// The cases fill this by position, so the order of the members is part of the sentence tables
// below. Trailing members left out keep their defaults, which describe an enabled rule that denies
// outbound traffic forever.
struct Shape {
    RemoteMatcher remote;
    Direction direction = Direction::outbound;
    Action action = Action::deny;
    Lifetime lifetime = Lifetime::forever();
    bool enabled = true;
    std::optional<RuleSchedule> schedule;
    bool named = false;  // the rule is for the app "Mail"
};

Rule made(const Shape& shape) {
    Rule r;
    r.remote = shape.remote;
    r.direction = shape.direction;
    r.action = shape.action;
    r.lifetime = shape.lifetime;
    r.enabled = shape.enabled;
    r.schedule = shape.schedule;
    // Without this the rule keeps its default app, which the sentences call "any app". The name
    // Mail comes from the last part of the path, as no other identity is given.
    if (shape.named) r.app = AppIdentity{std::nullopt, std::nullopt, "/usr/bin/Mail"};
    return r;
}

TEST(RuleSentence, FullSentences) {
    using enum Direction;
    const auto domain = RemoteMatcher::domain("d.com");
    // A remote with an empty value is worded as an ellipsis, and the full stop or comma still
    // follows it.
    const auto empty = RemoteMatcher::host("");
    // A schedule is worded before a lifetime, and the note about a disabled rule comes last. A
    // sentence that ends with the bracket of a schedule gets no full stop, while one that goes on
    // with a lifetime does, as the night and work hours cases show.
    const std::pair<Shape, const char*> cases[] = {
        {{domain, outbound, Action::allow, Lifetime::forever(), true, {}, true},
         "Allow Mail to reach d.com and its subdomains."},
        {{RemoteMatcher::domain("xn--bcher-kva.de"), outbound, Action::deny, Lifetime::forever(), true, {}, true},
         "Block Mail from reaching bücher.de and its subdomains."},
        {{domain, both, Action::allow, Lifetime::forever(), true, {}, true},
         "Allow Mail to reach d.com and its subdomains, in both directions."},
        {{RemoteMatcher::any(), inbound, Action::deny, Lifetime::forever(), true, {}, true},
         "Block anyone on the internet from connecting to Mail."},
        {{RemoteMatcher::host("h.example"), inbound, Action::allow}, "Allow h.example to connect to any app."},
        {{RemoteMatcher::any(), outbound}, "Block any app from reaching the internet."},
        {{RemoteMatcher::cidr("10.0.0.0/8")}, "Block any app from reaching the addresses 10.0.0.0/8."},
        {{RemoteMatcher::ip("192.0.2.1"), outbound, Action::allow, Lifetime::untilAppQuits(7)},
         "Allow any app to reach 192.0.2.1 until the app quits."},
        {{empty}, "Block any app from reaching …"},
        {{empty, outbound, Action::deny, Lifetime::once()}, "Block any app from reaching … this one time."},
        {{empty, outbound, Action::deny, Lifetime::forever(), false},
         "Block any app from reaching …. This rule is turned off."},
        {{empty, both}, "Block any app from reaching …, in both directions."},
        {{empty, inbound}, "Block … from connecting to any app."},
        {{empty, outbound, Action::deny, Lifetime::forever(), true, RuleSchedule::night},
         "Block any app from reaching … at night (22:00–07:00)"},
        {{RemoteMatcher::host("x.com"), outbound, Action::deny, Lifetime::untilRestart(), true,
          RuleSchedule::workHours},
         "Block any app from reaching x.com during work hours (Monday to Friday, 09:00–18:00) until you restart your "
         "computer."},
        {{RemoteMatcher::domain(""), outbound, Action::allow, Lifetime::forever(), false},
         "Allow any app to reach …. This rule is turned off."},
    };
    for (const auto& [shape, text] : cases) EXPECT_EQ(RuleSentence::sentence(made(shape)), text);
}

TEST(RuleSentence, ShortSentencesWithAndWithoutSchedule) {
    using enum Direction;
    // The third text is null where the rule has no schedule, and both forms must then be the same.
    // The d.com rule is disabled and lasts once, yet neither fact appears in its texts.
    const std::tuple<Shape, const char*, const char*> cases[] = {
        {{RemoteMatcher::any(), inbound, Action::deny, Lifetime::forever(), true, {}, true},
         "Blocked from receiving connections from the internet",
         nullptr},
        {{RemoteMatcher::host("h.com"), inbound, Action::allow}, "Can receive connections from h.com", nullptr},
        {{RemoteMatcher::any(), outbound, Action::allow}, "Can reach the internet", nullptr},
        {{RemoteMatcher::domain("d.com"), both, Action::deny, Lifetime::once(), false, RuleSchedule::evening},
         "Blocked from d.com and its subdomains (both directions)",
         "Blocked from d.com and its subdomains (both directions) in the evening (18:00–22:00)"},
        {{RemoteMatcher::cidr("fd00::/8"), outbound, Action::allow, Lifetime::forever(), true, RuleSchedule::weekends},
         "Can reach the addresses fd00::/8",
         "Can reach the addresses fd00::/8 on weekends"},
    };
    for (const auto& [shape, shortText, withSchedule] : cases) {
        const Rule r = made(shape);
        EXPECT_EQ(RuleSentence::shortSentence(r), shortText);
        EXPECT_EQ(RuleSentence::shortWithSchedule(r), withSchedule ? withSchedule : shortText);
        EXPECT_EQ(RuleSentence::lifetimeText(r), RuleSentence::shortWithSchedule(r));
    }
}

TEST(RuleSentence, SchedulePhrases) {
    // A custom schedule is start minute, end minute and weekdays counted from Sunday as 1: 1320 /
    // 60 gives 22:00 and day 7 is Saturday. Minutes outside the day wrap round, so -60 reads 23:00
    // and 1500 reads 01:00. Days are sorted, {4, 2} giving Monday, Wednesday, while 0 and 8 are
    // dropped.
    const std::pair<RuleSchedule, const char*> cases[] = {
        {RuleSchedule::night, "at night (22:00–07:00)"},
        {RuleSchedule::evening, "in the evening (18:00–22:00)"},
        {RuleSchedule::workHours, "during work hours (Monday to Friday, 09:00–18:00)"},
        {RuleSchedule::weekends, "on weekends"},
        {{1320, 420, {7}}, "from 22:00 to 07:00 on Saturday"},
        {{0, 1440, {}}, "from 00:00 to 00:00"},
        {{480, 720, {4, 2}}, "from 08:00 to 12:00 on Monday, Wednesday"},
        {{540, 1080, {2, 3, 4, 5}}, "from 09:00 to 18:00 on Monday, Tuesday, Wednesday, Thursday"},
        {{0, 1440, {1, 7, 0}}, "from 00:00 to 00:00 on Sunday, Saturday"},
        {{-60, 1500, {0, 8}}, "from 23:00 to 01:00"},
    };
    for (const auto& [schedule, phrase] : cases) EXPECT_EQ(RuleSentence::describeSchedule(schedule), phrase);
}

}  // namespace
}  // namespace tolva
