/*
 * Checks what the prompt window shows for the queue's head and what its buttons, keys and choices
 * send back. Prompts go into a real PromptQueue, the window follows the head, and an answer given
 * in the window travels through the queue to the reply and, if it lasts, into the rule store.
 * Choices and the keyboard grace belong to one head and start over with the next. The manual clock
 * drives both the grace and the countdown.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "logos/LogoStore.h"
#include "prompts/PromptPanel.h"
#include "prompts/PromptQueue.h"
#include "prompts/PromptWindow.h"
#include "rules/RuleStoreFixture.h"
#include "system/AppIconSource.h"

namespace sentora {
namespace {

// A prompt window over a real queue and rule store, on a manual clock.
struct WindowFixture {
    // The window refers to the clock, the logos and the queue, so it is declared after all three
    // and is destroyed before them.
    RuleStoreFixture rules;
    LogoStore logos{nullptr, std::nullopt, nullptr};
    PromptQueue queue{rules.clock, std::make_unique<NoPromptPanel>()};
    PromptWindow window{queue, rules.clock, logos};
    std::vector<std::string> replies;

    WindowFixture() {
        rules.make();
        // No autopilot is given, so a prompt joins the queue within the call to `ask`, and the
        // window can be read straight afterwards.
        queue.setServices(rules.store.get(), nullptr, nullptr);
    }
    // The defaults describe an ordinary HTTPS connection of an intact program. `modifiedApp` marks
    // the signature as invalid, which makes the window lean towards blocking; port 53 makes the
    // destination a name server.
    void ask(std::optional<std::string> host, double secondsAhead = 60, std::string ip = "192.0.2.1",
             bool modifiedApp = false, std::uint16_t port = 443) {
        tolva::FlowEvent flow;
        flow.remotePort = port;
        flow.id = tolva::UUID::random();
        flow.app = {.signingID = "curl", .teamID = std::nullopt, .path = "/usr/bin/curl", .isPlatformBinary = true};
        flow.app.signatureInvalid = modifiedApp;
        flow.pid = 77;
        flow.remoteHost = std::move(host);
        flow.remoteIP = std::move(ip);
        queue.enqueue({flow, rules.clock.now().addingSeconds(secondsAhead)}, [this](const tolva::PromptAnswer& a) {
            replies.push_back(std::string(tolva::rawValue(a.action)) + " " +
                              std::string(tolva::rawValue(a.lifetime.kind())) + " " +
                              std::string(tolva::rawValue(a.scope.kind())) + " " + a.scope.text());
        });
    }
    // Finds a choice's row by its label, so tests need not know the order of the list. The result
    // is -1 if the current prompt does not offer that choice.
    int labelIndex(const QStringList& labels, auto choice) {
        return static_cast<int>(labels.indexOf(QString::fromStdString(label(choice))));
    }
};

// Return presses the highlighted button, Ctrl+Backspace blocks; keys in a prompt's first half
// second were typed for another window and answer nothing.
TEST(PromptWindow, KeysAnswerAsTheHighlightedButtonOnceThePromptHasBeenSeen) {
    // `key` points to the window method under test, so one loop covers both keys; `answer` is the
    // action that the reply should begin with.
    struct Case {
        const char* name;
        bool leansBlock;
        void (PromptWindow::*key)();
        const char* answer;
    };
    for (const auto& c : {Case{"return, leaning allow", false, &PromptWindow::pressReturn, "allow"},
                          Case{"return, leaning block", true, &PromptWindow::pressReturn, "deny"},
                          Case{"ctrl+backspace, leaning allow", false, &PromptWindow::pressBlockKey, "deny"}}) {
        WindowFixture f;
        f.ask("example.com", 60, "192.0.2.1", c.leansBlock);
        ASSERT_EQ(f.window.leansBlock(), c.leansBlock) << c.name;
        // A tenth of a second short of the grace, the key must do nothing. The next advance
        // reaches the grace exactly, and there the same key already answers.
        f.rules.clock.advance(PromptWindow::keyboardGrace - 0.1);
        (f.window.*c.key)();
        EXPECT_TRUE(f.replies.empty()) << c.name;
        f.rules.clock.advance(0.1);
        (f.window.*c.key)();
        ASSERT_EQ(f.replies.size(), 1u) << c.name;
        EXPECT_TRUE(f.replies[0].starts_with(std::string(c.answer) + " ")) << c.name << ": " << f.replies[0];
    }
    // The grace starts again with each new head.
    WindowFixture f;
    f.ask("one.example.com");
    f.ask("two.example.com");
    // Enough time for the first head only. The first Return answers it and brings up the second
    // prompt, whose grace starts at that moment; the second Return falls at zero seconds and is
    // ignored.
    f.rules.clock.advance(PromptWindow::keyboardGrace);
    f.window.pressReturn();
    f.window.pressReturn();
    EXPECT_EQ(f.replies.size(), 1u) << "the second Return came before the next prompt could be read";
}

// A program's name server: said to be one, at home on the local network, and blocked once unless
// the user chose how long (a lasting block would break every later look-up of the program).
TEST(PromptWindow, ANameServerIsNamedAsOneAndABlockOnItLastsOnceUnlessChosen) {
    WindowFixture f;
    f.ask(std::nullopt, 60, "10.252.0.2", false, 53);
    EXPECT_EQ(f.window.title(), "“curl” wants to look up names through");
    EXPECT_EQ(f.window.hostText(), "10.252.0.2");
    EXPECT_EQ(f.window.destinationLine(), "Local network");
    EXPECT_EQ(f.window.country(), "") << "no flag for a local address";
    // No lifetime was chosen, so this block on port 53 is sent as "deny once".
    f.window.block();
    f.ask(std::nullopt, 60, "10.252.0.2", false, 53);
    // Choosing "forever" by hand must count as a choice and lift the limit to one time. The
    // earlier answer brought a new head, so nothing carries over from it.
    f.window.chooseLifetime(f.labelIndex(f.window.lifetimeLabels(), LifetimeChoice::forever));
    f.window.block();
    f.ask(std::nullopt, 60, "9.9.9.9", false, 53);
    // The limit concerns blocks on name servers only: an allow on port 53 lasts forever without a
    // choice, and so does the block on port 443 further down.
    f.window.allow();
    f.ask("example.com", 60, "192.0.2.1", false, 443);
    EXPECT_EQ(f.window.title(), "“curl” wants to connect to");
    f.window.block();
    EXPECT_EQ(f.replies, (std::vector<std::string>{"deny once ip 10.252.0.2", "deny forever ip 10.252.0.2",
                                                   "allow forever ip 9.9.9.9", "deny forever host example.com"}));
}

TEST(PromptWindow, ChoicesStartAtTheirDefaultsAndReturnThereForEachNewHead) {
    WindowFixture f;
    f.ask("Shop.Example.co.uk");
    f.ask("second.example.com");
    ASSERT_TRUE(f.window.showing());
    EXPECT_EQ(f.window.optionsHelp(), "Always · Only this address");

    // Attached after both prompts were queued, so the count covers just the changes made from here
    // on.
    QSignalSpy choices(&f.window, &PromptWindow::choicesChanged);
    f.window.chooseScope(f.labelIndex(f.window.scopeLabels(), ScopeChoice::domain));
    f.window.chooseLifetime(f.labelIndex(f.window.lifetimeLabels(), LifetimeChoice::untilRestart));
    EXPECT_EQ(choices.count(), 2);
    EXPECT_EQ(f.window.optionsHelp(), "Until I restart · The whole website");

    // The same head keeps the choices when more prompts arrive behind it.
    f.ask("third.example.com");
    EXPECT_EQ(f.window.scope(), ScopeChoice::domain);

    f.window.allow();
    // The domain keeps three labels because "co.uk" is a public suffix under which sites register
    // their names; cutting to two would cover unrelated sites. The host's capitals are gone as
    // well.
    EXPECT_EQ(f.replies, (std::vector<std::string>{"allow untilRestart domain example.co.uk"}));
    EXPECT_EQ(f.rules.stored().size(), 1u);
    EXPECT_EQ(f.window.hostText(), "second.example.com");
    EXPECT_EQ(f.window.scope(), ScopeChoice::host);
    EXPECT_EQ(f.window.lifetime(), LifetimeChoice::forever);
    EXPECT_EQ(f.window.scopeIndex(), 0);
    // The new head resets scope and lifetime together with a single signal: two for the choices
    // above and one for the reset. The prompt that joined behind the head added none.
    EXPECT_EQ(choices.count(), 3);
}

TEST(PromptWindow, AFlowWithoutANameOffersItsAddressAndAnywhere) {
    WindowFixture f;
    f.ask("named.example.com");
    f.ask(std::nullopt, 60, "203.0.113.4");
    f.window.block();  // the named one: blocked for the host, always

    QSignalSpy choices(&f.window, &PromptWindow::choicesChanged);
    // With no host name there is no host or website to offer, so the address takes the first row
    // and becomes the default.
    EXPECT_EQ(f.window.scopeLabels(), (QStringList{"This server (IP) only", "Anywhere"}));
    EXPECT_EQ(f.window.scopeIndex(), 0);
    EXPECT_EQ(f.window.optionsHelp(), "Always · This server (IP) only");
    f.window.allow();
    EXPECT_EQ(f.replies,
              (std::vector<std::string>{"deny forever host named.example.com", "allow forever ip 203.0.113.4"}));
    ASSERT_EQ(f.rules.stored().size(), 2u);
    EXPECT_FALSE(f.window.showing());
    // With no prompt left nothing is answered.
    f.window.allow();
    EXPECT_EQ(f.replies.size(), 2u);
}

TEST(PromptWindow, TheWaitingCountAndTheHeadsTextsFollowTheQueue) {
    WindowFixture f;
    QSignalSpy card(&f.window, &PromptWindow::cardChanged);
    f.ask("api.github.com");
    // The signal comes for each prompt that joins, also behind the head, because the waiting count
    // is part of the card. The count leaves out the head: three queued prompts read as two
    // waiting.
    EXPECT_EQ(card.count(), 1);
    EXPECT_EQ(f.window.waiting(), 0);
    EXPECT_EQ(f.window.title(), "“curl” wants to connect to");
    EXPECT_EQ(f.window.destinationLine(), "GitHub");
    EXPECT_EQ(f.window.appPath(), "/usr/bin/curl");
    f.ask("b.example");
    f.ask("c.example");
    EXPECT_EQ(card.count(), 3);
    EXPECT_EQ(f.window.waiting(), 2);
    EXPECT_EQ(f.window.waitingText(), "2 more waiting");
    // Row 0 is "once", as the reply below confirms, which is why the block leaves no stored rule.
    f.window.chooseLifetime(0);
    f.window.block();
    EXPECT_EQ(f.window.waiting(), 1);
    EXPECT_EQ(f.window.hostText(), "b.example");
    EXPECT_EQ(f.replies, (std::vector<std::string>{"deny once host api.github.com"}));
    EXPECT_TRUE(f.rules.stored().empty());
}

TEST(PromptWindow, TheCountdownRunsOnTheClockUntilTheDefaultAnswers) {
    WindowFixture f;
    QSignalSpy countdown(&f.window, &PromptWindow::countdownChanged);
    f.ask("a.example", 42.4);
    // Seconds are rounded up, so 42.4 reads 0:43 and exactly 42.0 reads 0:42. The countdown runs
    // to the deadline itself, not to the default answer half a second before it, which would have
    // read 0:42 from the start.
    EXPECT_EQ(f.window.countdownText(), "0:43");
    f.rules.clock.advance(0.4);
    EXPECT_EQ(f.window.countdownText(), "0:42");
    f.rules.clock.advance(10);
    EXPECT_EQ(f.window.countdownText(), "0:32");
    // One signal for each text shown: 0:43 on arrival, 0:42 after the 0.4 seconds, then ten more
    // down to 0:32.
    EXPECT_EQ(countdown.count(), 12);
    // Half a second before the deadline the default answers, and the card goes with the prompt.
    f.rules.clock.advance(31.6);
    EXPECT_EQ(f.replies.size(), 1u);
    EXPECT_FALSE(f.window.showing());
}

}  // namespace
}  // namespace sentora
