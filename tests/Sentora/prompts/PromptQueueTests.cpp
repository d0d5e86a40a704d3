/*
 * Follows prompts through PromptQueue: enqueued with a deadline and a reply, perhaps judged by an
 * autopilot, shown on a panel, then answered by the user or the timer, or dropped. Time moves only
 * when a test advances the manual clock, so due times can be checked to a hundredth of a second.
 * Panel, autopilot and rule link write into one shared journal, which lets a test compare the
 * order of effects across them. A reply logs either its answer or its own destruction, so a prompt
 * that vanishes silently shows up too. The last tests cover programs that gave up and the panel's
 * position.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ProcessTable.h"
#include "SocketTables.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStoreFixture.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

// Writes into a journal it does not own, so that journal must outlive the queue holding this
// panel. Sharing the rule store fixture's journal puts panel calls in sequence with entries such
// as "link.rules 1".
struct RecordingPanel final : PromptPanel {
    explicit RecordingPanel(Journal& into) : journal(into) {}
    void present() override { journal.push_back("panel.present"); }
    void dismiss() override { journal.push_back("panel.dismiss"); }
    Journal& journal;
};

// What became of one prompt's reply: the answer it carried, or that it was dropped unanswered.
struct ReplyLog {
    // Kept outside the replies because the queue takes those over and destroys them. Entries stand
    // in the order in which the prompts were settled.
    std::vector<std::string> entries;
};

// Builds "action lifetime scope", plus the scope's text if it has one: an answer with an empty
// scope reads "deny once any", one for a host "deny forever host ads.example". The space is added
// only with the text, so expected strings carry no trailing blank.
std::string describe(const tolva::PromptAnswer& answer) {
    return std::string(tolva::rawValue(answer.action)) + " " + std::string(tolva::rawValue(answer.lifetime.kind())) +
           " " + std::string(tolva::rawValue(answer.scope.kind())) + (answer.scope.text().empty() ? "" : " ") +
           answer.scope.text();
}

// Notes its answer under `name`, or "<name> dropped" when it is destroyed unanswered.
class Reply {
public:
    Reply(ReplyLog& log, std::string name) : log_(&log), name_(std::move(name)) {}
    // Clears the source's log pointer, otherwise every moved-from shell would report "dropped"
    // while the prompt is still waiting. Declaring this constructor also makes the type move-only,
    // so one prompt cannot end up with two replies.
    Reply(Reply&& other) noexcept : log_(std::exchange(other.log_, nullptr)), name_(std::move(other.name_)) {}
    ~Reply() {
        // The pointer is null after a move and after an answer, so exactly the replies that still
        // owe an answer write an entry here.
        if (log_) log_->entries.push_back(name_ + " dropped");
    }
    void operator()(const tolva::PromptAnswer& answer) {
        log_->entries.push_back(name_ + " " + describe(answer));
        // Marks the reply as answered and silences the destructor. A reply may be called only
        // once, since a second call would go through this null pointer.
        log_ = nullptr;
    }

private:
    ReplyLog* log_;
    std::string name_;
};

// Each flow gets a random id, so two flows to the same address remain separate connections. The
// direction is left untouched; tests that depend on it set it themselves.
tolva::FlowEvent flowTo(const std::string& ip, std::optional<std::string> host = std::nullopt) {
    tolva::FlowEvent flow;
    flow.id = tolva::UUID::random();
    flow.kind = tolva::FlowEvent::Kind::opened;
    flow.app = {.signingID = "curl", .teamID = std::nullopt, .path = "/usr/bin/curl", .isPlatformBinary = true};
    flow.remoteIP = ip;
    flow.remoteHost = std::move(host);
    flow.remotePort = 443;
    return flow;
}

// A queue on a manual clock with a real rule store (no built-in rules) and a recording panel.
struct QueueFixture {
    // Declared first and so destroyed last: the autopilot and the queue below refer to its journal
    // and clock. The queue goes first of all, so replies still waiting in it can log their drop
    // while `replies` is alive.
    RuleStoreFixture rules;
    ReplyLog replies;
    FakeAutopilot autopilot{rules.journal, {}, rules.clock};
    PromptQueue queue{rules.clock, std::make_unique<RecordingPanel>(rules.journal)};

    // The store is made even when `withRules` is false; the queue is just not told of it. A test
    // can then still check that nothing was stored.
    explicit QueueFixture(bool withAutopilot = false, bool withRules = true) {
        rules.make();
        queue.setServices(withRules ? rules.store.get() : nullptr, nullptr, withAutopilot ? &autopilot : nullptr);
    }
    // A prompt for `ip` whose deadline is `secondsAhead` from now.
    void ask(const std::string& name, double secondsAhead, const std::string& ip = "192.0.2.1") {
        // The deadline is fixed from the clock at the moment of asking, so advancing between two
        // calls shifts the second deadline by the same amount.
        queue.enqueue({.flow = flowTo(ip), .deadline = rules.clock.now().addingSeconds(secondsAhead)},
                      Reply(replies, name));
    }
    void setDefaultAllow(bool allow) {
        // Changes one field of a copy and writes the whole record back, which leaves the other
        // settings as they were.
        auto settings = rules.store->filterSettings();
        settings.defaultAllow = allow;
        rules.store->setFilterSettings(settings);
    }
    Journal& journal() { return rules.journal; }
};

// With a deadline at 60 the timer is due at 60 - 0.5 = 59.5: nothing has happened at 59.49, and
// the last hundredth brings the answer. Both values of the setting are tried, to show that the
// answer comes from the store and is not a fixed deny.
TEST(PromptQueue, TheDefaultActionAnswersHalfASecondBeforeTheDeadline) {
    for (bool defaultAllow : {false, true}) {
        QueueFixture fixture;
        fixture.setDefaultAllow(defaultAllow);
        fixture.ask("first", 60);
        fixture.rules.clock.advance(59.49);
        EXPECT_TRUE(fixture.replies.entries.empty());
        fixture.rules.clock.advance(0.01);
        EXPECT_EQ(fixture.replies.entries,
                  std::vector<std::string>{defaultAllow ? "first allow once any" : "first deny once any"});
        EXPECT_EQ(fixture.queue.count(), 0);
        EXPECT_EQ(fixture.journal(), (Journal{"panel.present", "panel.dismiss"}));  // no rule, no push
    }
}

// The time on screen is the time left minus half a second, but at least half a second. A deadline
// 30 seconds ago gives -30.5 and one 0.7 seconds ahead gives 0.2; both are raised to 0.5, so
// neither prompt is answered at 0.49.
TEST(PromptQueue, APromptWhoseDeadlineHasPassedIsShownForHalfASecond) {
    for (double secondsAhead : {-30.0, 0.7}) {
        QueueFixture fixture;
        fixture.setDefaultAllow(false);
        fixture.ask("late", secondsAhead);
        fixture.rules.clock.advance(0.49);
        EXPECT_TRUE(fixture.replies.entries.empty()) << secondsAhead;
        fixture.rules.clock.advance(0.01);
        EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"late deny once any"}) << secondsAhead;
    }
}

TEST(PromptQueue, PromptsWaitInOrderEachTimedFromItsOwnDeadlineWhenItIsShown) {
    QueueFixture fixture;
    fixture.setDefaultAllow(false);
    fixture.ask("first", 10);
    fixture.rules.clock.advance(1);
    // Asked at t = 1 with 20 seconds ahead, so this prompt and the next one both have their
    // deadline at t = 21, although neither is on screen yet.
    fixture.ask("second", 20, "192.0.2.2");
    fixture.ask("third", 20, "192.0.2.2");  // the same destination again: a prompt of its own
    EXPECT_EQ(fixture.queue.count(), 3);
    EXPECT_EQ(fixture.queue.items()[0].request.flow.remoteIP, "192.0.2.1");

    fixture.rules.clock.advance(2);  // t = 3: the user answers the first once
    // Answering takes the head away and shows the second prompt at t = 3. Its timer then runs 21 -
    // 0.5 - 3 = 17.5 seconds, which the two advances below split into 17.49 and 0.01.
    fixture.queue.answer({.action = tolva::Action::allow, .lifetime = tolva::Lifetime::once(), .scope = {}});
    // The first head's timer would have fallen due at 9.5; the second's own falls due at 20.5.
    fixture.rules.clock.advance(17.49);
    EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"first allow once any"});
    fixture.rules.clock.advance(0.01);
    EXPECT_EQ(fixture.replies.entries.back(), "second deny once any");
    // The third's deadline is less than a second away when it is shown: it gets half a second.
    fixture.rules.clock.advance(0.49);
    EXPECT_EQ(fixture.replies.entries.size(), 2u);
    fixture.rules.clock.advance(0.01);
    EXPECT_EQ(fixture.replies.entries.back(), "third deny once any");
    // One present for each new head and a single dismiss when the last prompt leaves. Prompts
    // joining behind the head cause no entry, and the panel is not dismissed between heads.
    EXPECT_EQ(fixture.journal(), (Journal{"panel.present", "panel.present", "panel.present", "panel.dismiss"}));
}

TEST(PromptQueue, AnAnswerForOneConnectionTeachesButStoresNoRule) {
    QueueFixture fixture(/*withAutopilot=*/true);
    // With a verdict set, the fake autopilot decides as soon as it is asked. This one carries no
    // answer, so the prompt goes on to the user.
    fixture.autopilot.verdict = Autopilot::Verdict{.answer = std::nullopt, .decision = {}};
    fixture.ask("first", 60);
    fixture.queue.answer({.action = tolva::Action::deny, .lifetime = tolva::Lifetime::once(), .scope = {}});
    EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"first deny once any"});
    EXPECT_TRUE(fixture.rules.stored().empty());
    // The autopilot is consulted before the panel appears and learns from the user's choice before
    // it goes. No "link.rules" entry stands between them, because an answer for one connection
    // makes no rule.
    EXPECT_EQ(fixture.journal(), (Journal{"autopilot.decide 192.0.2.1", "panel.present",
                                          "autopilot.learn blocked 192.0.2.1", "panel.dismiss"}));
}

// One lasting answer and the note its rule should carry. `remoteHost` is the name on the flow
// itself, `resolvedHost` the separately resolved one; either may be absent.
struct RuleCase {
    const char* name;
    tolva::RemoteMatcher scope;
    std::optional<std::string> remoteHost;
    std::optional<std::string> resolvedHost;
    std::optional<std::string> note;
};

class PromptQueueAnswerRule : public testing::TestWithParam<RuleCase> {};

TEST_P(PromptQueueAnswerRule, ALastingAnswerBecomesAStoredAndPushedRule) {
    QueueFixture fixture;
    auto flow = flowTo("192.0.2.1", GetParam().remoteHost);
    flow.resolvedHost = GetParam().resolvedHost;
    // Set explicitly because the rule's direction is compared with it below.
    flow.direction = tolva::Direction::inbound;
    fixture.queue.enqueue({.flow = flow, .deadline = fixture.rules.clock.now().addingSeconds(60)},
                          Reply(fixture.replies, "asked"));
    const tolva::PromptAnswer answer{
        .action = tolva::Action::allow, .lifetime = tolva::Lifetime::forever(), .scope = GetParam().scope};
    fixture.queue.answer(answer);

    ASSERT_EQ(fixture.rules.stored().size(), 1u);
    const auto rule = fixture.rules.stored()[0];
    EXPECT_EQ(rule.app, flow.app);
    EXPECT_EQ(rule.direction, tolva::Direction::inbound);
    EXPECT_EQ(rule.remote, GetParam().scope);
    EXPECT_EQ(rule.action, tolva::Action::allow);
    EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
    EXPECT_EQ(rule.note, GetParam().note);
    // Exact equality holds because the clock has not been advanced since the fixture was made.
    EXPECT_EQ(rule.createdAt, fixture.rules.clock.now());
    EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"asked " + describe(answer)});
    // The rule is pushed once, while the panel is still up; the dismissal follows because no other
    // prompt waits.
    EXPECT_EQ(fixture.journal(), (Journal{"panel.present", "link.rules 1", "panel.dismiss"}));
}

// The note keeps a readable name beside a rule for a bare address. The flow's own name wins over
// the resolved one ("api.example" over "other.example"), the resolved one is used when it stands
// alone, and without either there is no note. A rule for a host already shows its name and gets
// none.
INSTANTIATE_TEST_SUITE_P(Cases, PromptQueueAnswerRule,
                         testing::Values(RuleCase{"host", tolva::RemoteMatcher::host("api.example"), "api.example",
                                                  std::nullopt, std::nullopt},
                                         RuleCase{"addressOfANamedHost", tolva::RemoteMatcher::ip("192.0.2.1"),
                                                  "api.example", "other.example", "DNS: api.example"},
                                         RuleCase{"addressOfAResolvedName", tolva::RemoteMatcher::ip("192.0.2.1"),
                                                  std::nullopt, "cdn.example", "DNS: cdn.example"},
                                         RuleCase{"addressWithoutAName", tolva::RemoteMatcher::ip("192.0.2.1"),
                                                  std::nullopt, std::nullopt, std::nullopt}),
                         caseName);

// An answer from the autopilot goes straight to the reply. Although its lifetime is forever, the
// journal holds only the decision: no panel, no pushed rule and no learning from its own verdict.
TEST(PromptQueue, TheAutopilotsAnswerRepliesAtOnceAndShowsNothing) {
    QueueFixture fixture(/*withAutopilot=*/true);
    const tolva::PromptAnswer sure{.action = tolva::Action::deny,
                                   .lifetime = tolva::Lifetime::forever(),
                                   .scope = tolva::RemoteMatcher::host("ads.example")};
    fixture.autopilot.verdict = Autopilot::Verdict{.answer = sure, .decision = {}};
    fixture.ask("first", 60);
    EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"first deny forever host ads.example"});
    EXPECT_EQ(fixture.queue.count(), 0);
    EXPECT_EQ(fixture.journal(), Journal{"autopilot.decide 192.0.2.1"});
}

// Without a preset verdict the fake keeps each callback in `waiting`, in the order asked. Calling
// the second one first shows that the queue takes prompts as their decisions arrive; until then
// they do not count as queued.
TEST(PromptQueue, UndecidedPromptsQueueInTheOrderTheirDecisionsArriveWithTheirSuggestion) {
    QueueFixture fixture(/*withAutopilot=*/true);
    fixture.ask("first", 60, "192.0.2.1");
    fixture.ask("second", 60, "192.0.2.2");
    ASSERT_EQ(fixture.autopilot.waiting.size(), 2u);
    EXPECT_EQ(fixture.queue.count(), 0);
    tolva::AutopilotDecision unsure{.choice = tolva::AutopilotDecision::Choice::ask, .pDeny = 0.6};
    fixture.autopilot.waiting[1]({.answer = std::nullopt, .decision = unsure});
    fixture.autopilot.waiting[0]({.answer = std::nullopt, .decision = {}});
    ASSERT_EQ(fixture.queue.count(), 2);
    EXPECT_EQ(fixture.queue.items()[0].request.flow.remoteIP, "192.0.2.2");
    EXPECT_EQ(fixture.queue.items()[0].suggestion, unsure);
    EXPECT_EQ(fixture.queue.items()[0].suggestion->pDeny, 0.6);
}

TEST(PromptQueue, WithoutAnAutopilotPromptsQueueAtOnceWithoutASuggestion) {
    QueueFixture fixture;
    fixture.ask("first", 60);
    ASSERT_EQ(fixture.queue.count(), 1);
    EXPECT_FALSE(fixture.queue.items()[0].suggestion);
}

// The callbacks are moved out of the fake and called after the fixture is destroyed, so they must
// do their work without the queue. An answer can still reach its reply; without one there is no
// queue to join, and the reply is dropped.
TEST(PromptQueue, ADecisionArrivingAfterTheQueueIsGoneDropsTheReplyUnlessItAnswers) {
    ReplyLog replies;
    std::vector<std::function<void(Autopilot::Verdict)>> waiting;
    {
        QueueFixture fixture(/*withAutopilot=*/true);
        fixture.queue.enqueue({.flow = flowTo("192.0.2.1"), .deadline = {}}, Reply(replies, "undecided"));
        fixture.queue.enqueue({.flow = flowTo("192.0.2.2"), .deadline = {}}, Reply(replies, "answered"));
        waiting = std::move(fixture.autopilot.waiting);
    }
    waiting[0]({.answer = std::nullopt, .decision = {}});
    waiting[1]({.answer = tolva::PromptAnswer{.action = tolva::Action::allow,
                                              .lifetime = tolva::Lifetime::forever(),
                                              .scope = tolva::RemoteMatcher::host("a.example")},
                .decision = {}});
    // Destroying the callbacks must add no entry: the undecided reply was dropped during its own
    // call, as the order of the entries shows, and the answered one has let go of its log.
    waiting.clear();
    EXPECT_EQ(replies.entries,
              (std::vector<std::string>{"undecided dropped", "answered allow forever host a.example"}));
}

// With no store there is no default action to read. The first prompt's timer still falls due at 2
// - 0.5 = 1.5 seconds and removes it, but its reply is destroyed instead of called. An explicit
// answer to the second is delivered as usual, without a rule being stored.
TEST(PromptQueue, WithoutARuleStoreTheDeadlineNeverAnswersAllow) {
    QueueFixture fixture(/*withAutopilot=*/false, /*withRules=*/false);
    fixture.ask("first", 2);
    fixture.ask("second", 60);
    fixture.rules.clock.advance(1.5);
    // Dropped: the filter applies its own default action.
    EXPECT_EQ(fixture.replies.entries, std::vector<std::string>{"first dropped"});
    EXPECT_EQ(fixture.queue.count(), 1);
    fixture.queue.answer({.action = tolva::Action::deny,
                          .lifetime = tolva::Lifetime::forever(),
                          .scope = tolva::RemoteMatcher::ip("192.0.2.1")});
    EXPECT_EQ(fixture.replies.entries.back(), "second deny forever ip 192.0.2.1");
    EXPECT_TRUE(fixture.rules.stored().empty());
}

// The empty journal shows that the call stops before any side effect: the autopilot learns
// nothing, no rule is pushed and no dismissal is sent to a panel that is not up.
TEST(PromptQueue, AnAnswerWithNothingWaitingDoesNothing) {
    QueueFixture fixture(/*withAutopilot=*/true);
    fixture.queue.answer({.action = tolva::Action::deny, .lifetime = tolva::Lifetime::forever(), .scope = {}});
    EXPECT_TRUE(fixture.journal().empty());
    EXPECT_TRUE(fixture.rules.stored().empty());
}

// The queue owns one panel for its whole life. Emptying the queue dismisses it, and the next
// prompt presents that same object again.
TEST(PromptQueue, TheSamePanelIsShownAgainForTheNextPromptAfterTheLast) {
    QueueFixture fixture;
    fixture.ask("first", 60);
    fixture.queue.answer({.action = tolva::Action::deny, .lifetime = tolva::Lifetime::once(), .scope = {}});
    fixture.ask("second", 60);
    EXPECT_EQ(fixture.journal(), (Journal{"panel.present", "panel.dismiss", "panel.present"}));
}

// A screen's free area, the panel's width and the expected top-left corner. The height plays no
// part in these cases, so the loop uses 300 throughout.
struct PlacementCase {
    QRect available;
    int width;
    QPoint expected;
};

// Processes that have exited; every other one runs.
struct ExitedProcesses final : tolva::platform::ProcessTable {
    std::set<std::int32_t> gone;
    tolva::platform::ProcessStatus status(std::int32_t pid) const override {
        using State = tolva::platform::ProcessStatus::State;
        return {.state = gone.contains(pid) ? State::gone : State::running, .startTime = {}, .startTicks = {}};
    }
    std::optional<std::int64_t> bootTime() const override { return std::nullopt; }
};

// What the socket tables say of each program's connection; a program not named holds it.
struct GivenUpSockets final : tolva::platform::OpenSockets {
    // Three answers are possible for a listed pid: true for an open socket, false for a closed
    // one, and an empty optional when the tables cannot tell. A pid not listed counts as open.
    std::map<std::int32_t, std::optional<bool>> holds;
    std::optional<bool> holdsSocketTo(std::int32_t pid, Kind, std::string_view, std::uint16_t) const override {
        const auto found = holds.find(pid);
        return found == holds.end() ? std::optional(true) : found->second;
    }
};

// A program that exited, or that runs on but closed its connection's socket (its connect timed
// out), leaves its prompt unanswered, and a live one moves up at once. One the tables cannot tell
// about, or an inbound connection, keeps its prompt.
TEST(PromptQueue, PromptsOfProgramsThatGaveUpLeaveTheQueueUnanswered) {
    RuleStoreFixture rules;
    rules.make();
    ExitedProcesses processes;
    GivenUpSockets sockets;
    // The queue keeps pointers to both tables, so they are declared before it. The test can change
    // their contents later, and the next check sees the change.
    PromptQueue queue{rules.clock, std::make_unique<RecordingPanel>(rules.journal), &processes, &sockets};
    queue.setServices(rules.store.get(), nullptr, nullptr);
    ReplyLog replies;
    for (const auto& [name, pid] : {std::pair{"gone head", 10},
                                    {"live", 11},
                                    {"gone behind", 12},
                                    {"timed out", 13},
                                    {"unreadable", 14},
                                    {"inbound", 15}}) {
        auto flow = flowTo("192.0.2.1");
        flow.pid = pid;
        if (pid == 15) flow.direction = tolva::Direction::inbound;
        queue.enqueue({.flow = flow, .deadline = rules.clock.now().addingSeconds(60)}, Reply(replies, name));
    }
    // The first check finds every process running and every socket held, so all six prompts stay.
    rules.clock.advance(PromptQueue::programCheckPeriod);
    EXPECT_EQ(queue.count(), 6) << "running programs keep their prompts";

    processes.gone = {10, 12};
    // Pid 14 is unreadable, which is no proof that its program gave up. Pid 15 is reported closed
    // like pid 13 but is inbound, so the socket answer does not count against it. With 10 and 12
    // gone as well, pids 11, 14 and 15 remain.
    sockets.holds = {{13, false}, {14, std::nullopt}, {15, false}};
    rules.clock.advance(PromptQueue::programCheckPeriod);
    ASSERT_EQ(queue.count(), 3);
    EXPECT_EQ(queue.items()[0].request.flow.pid, 11);
    EXPECT_EQ(replies.entries,
              (std::vector<std::string>{"gone head dropped", "gone behind dropped", "timed out dropped"}));
    EXPECT_EQ(rules.journal, (Journal{"panel.present", "panel.present"})) << "the live prompt is shown anew";
    // The live head is timed from its own deadline, shown now.
    rules.clock.advance(60 - 2 * PromptQueue::programCheckPeriod - PromptQueue::deadlineMargin);
    EXPECT_TRUE(replies.entries.back().starts_with("live ") && replies.entries.back().ends_with(" once any"))
        << replies.entries.back();
    queue.dropAll();
    // An empty schedule means that both the head's timer and the repeating check were cancelled,
    // so an idle queue does not wake the program.
    EXPECT_FALSE(rules.clock.nextDue()) << "no check runs while nothing waits";
}

// The left edge is area left + area width - panel width - 16, for example 1920 - 460 - 16 = 1444
// and 1920 + 1280 - 500 - 16 = 2684. QRect::right() is left + width - 1, so a calculation based on
// it would be one point off.
TEST(PromptPanel, ItSitsSixteenPointsFromTheTopRightOfTheFreeArea) {
    for (const auto& [available, width, expected] : {
             PlacementCase{{0, 0, 1920, 1080}, 460, {1444, 16}},
             PlacementCase{{0, 32, 1920, 1048}, 460, {1444, 48}},    // a panel along the top
             PlacementCase{{1920, 0, 1280, 1024}, 500, {2684, 16}},  // a second screen on the right
             PlacementCase{{-1280, -200, 1280, 1024}, 460, {-476, -184}},
         }) {
        EXPECT_EQ(PromptPanel::placement(available, {width, 300}), expected) << available.x() << "," << available.y();
    }
    // Beside the open control centre rather than over it, and never off the screen's left edge.
    const QRect screen{0, 0, 1440, 900};
    // The usual spot would overlap the control centre, so the panel ends 16 points left of it:
    // 1070 - 460 - 16 = 594.
    EXPECT_EQ(PromptPanel::placement(screen, {460, 300}, {1070, 0, 360, 560}), QPoint(594, 16));
    // The control centre starts at y = 400 and the panel ends at 16 + 300 = 316, so they do not
    // meet and the usual corner, 1440 - 460 - 16 = 964, stands.
    EXPECT_EQ(PromptPanel::placement(screen, {460, 300}, {200, 400, 360, 300}), QPoint(964, 16)) << "not in the way";
    // Moving beside the control centre would give 300 - 460 - 16 = -176, so the left edge is held
    // at 16.
    EXPECT_EQ(PromptPanel::placement({0, 0, 800, 600}, {460, 300}, {300, 0, 360, 560}), QPoint(16, 16));
}

}  // namespace
}  // namespace sentora
