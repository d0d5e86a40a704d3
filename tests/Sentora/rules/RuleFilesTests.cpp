/*
 * Checks how rules travel between text files and the store. RuleImport is tested on plain values:
 * it gathers known apps, resolves an app named in a file to one of them, and sorts parsed rules by
 * what the store holds. RuleFiles is tested on a store over an in-memory database, from export
 * through opening and preview to confirming or cancelling. The round trip opens one fixture's
 * exported file in a second fixture and compares both databases as sorted text lines.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

#include "rulelist/RuleDedupe.h"
#include "rules/RuleFiles.h"
#include "rules/RuleImport.h"
#include "rules/RuleStoreFixture.h"

namespace sentora {
namespace {

tolva::AppIdentity signedApp(std::string id, std::string team, std::string path) {
    return {.signingID = std::move(id), .teamID = std::move(team), .path = std::move(path)};
}
tolva::AppIdentity unsignedApp(std::string path) { return {.signingID = {}, .teamID = {}, .path = std::move(path)}; }

TEST(RuleImport, KnownAppsAreTheSeenOnesThenThoseOfRulesEachKeyOnce) {
    const auto firefox = signedApp("org.mozilla.firefox", "flatpak", "/app/bin/firefox");
    const auto tool = unsignedApp("/opt/tool");
    auto rule = hostRule("a.example");
    rule.app = tool;
    auto again = hostRule("b.example");
    again.app = firefox;
    const std::vector<tolva::AppIdentity> seen{firefox};
    // The first rule brings the tool, the second repeats the app already seen, and the third has
    // no app to add, so three rules and one seen app give two entries.
    const std::vector<tolva::Rule> stored{rule, again, hostRule("c.example")};
    const auto known = RuleImport::knownApps(seen, stored);
    ASSERT_EQ(known.size(), 2u);
    EXPECT_EQ(known[0], firefox);
    EXPECT_EQ(known[1], tool);
}

TEST(RuleImport, ResolvingPrefersIdentityThenExactNameThenSigningIDThenPrefix) {
    // The order is part of the test. For “NOTES” the entry at 3 wins although 1 matches as a
    // prefix and 2 by signing ID; 4 has the same display name but stands later.
    const std::vector<tolva::AppIdentity> known{
        signedApp("org.example.Writer", "flatpak", "/app/bin/writer"),  // display name "writer"
        unsignedApp("/opt/notes/notes-helper"),
        signedApp("notes", "snap", "/snap/bin/notebook"),
        unsignedApp("/usr/local/bin/Notes"),
        unsignedApp("/usr/local/bin/notes"),
    };
    struct Case {
        std::optional<std::string> identity;
        std::optional<std::string> name;
        // Index into `known`; nullopt means that nothing may match. An identity that finds nothing
        // ends the search, so the name “Writer” does not rescue flatpak:org.example.Other.
        std::optional<std::size_t> expected;
    };
    const Case cases[] = {
        {"flatpak:org.example.Writer", "notes", 0},  // identity wins; the name is not consulted
        {"path:/opt/notes/notes-helper", std::nullopt, 1},
        {"path:/app/bin/writer", "Writer", std::nullopt},  // a signed app is not matched by its path
        {"flatpak:org.example.Other", "Writer", std::nullopt},
        {std::nullopt, "NOTES", 3},  // exact display name, earliest first
        {std::nullopt, "Writer", 0},
        {std::nullopt, "org.example.writer", 0},  // signing identifier, any case
        {std::nullopt, "notes-h", 1},             // display-name prefix
        {std::nullopt, "notebook", 2},
        {std::nullopt, "nothing", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& [identity, name, expected] : cases) {
        const auto resolved = RuleImport::resolveApp(known, identity, name);
        EXPECT_EQ(resolved, expected ? std::optional(known[*expected]) : std::nullopt)
            << identity.value_or("-") << " / " << name.value_or("-");
    }
}

TEST(RuleImport, AnalysisCountsNewUpdatedAlreadyThereAndProblems) {
    auto stored = hostRule("kept.example");
    auto other = hostRule("flipped.example");
    const std::vector<tolva::Rule> store{stored, other};

    // Same key and action as the stored rule; a new id, note, switch, group or lifetime does not
    // make it an update.
    auto sameButNote = stored;
    sameButNote.id = tolva::UUID::random();
    sameButNote.note = "another note";
    sameButNote.enabled = false;
    sameButNote.group = "Work";
    sameButNote.lifetime = tolva::Lifetime::untilRestart();
    auto flipped = other;
    flipped.id = tolva::UUID::random();
    flipped.action = tolva::Action::allow;
    const auto fresh = hostRule("new.example");
    // The twin shares the key of `fresh`, yet both count as new: rules are compared with the store
    // here, not with each other. The three rules to import are the flipped one and the two twins,
    // and 3 less 1 updated leaves 2 new.
    auto freshTwin = fresh;
    freshTwin.id = tolva::UUID::random();

    tolva::RuleFile::Result parsed{{sameButNote, flipped, fresh, freshTwin}, {{7, "unknown word “maybe”"}}};
    auto analysis = RuleImport::analyse(parsed, store);
    EXPECT_EQ(analysis.rules.size(), 3u);
    EXPECT_EQ(analysis.newRules(), 2);
    EXPECT_EQ(analysis.updated, 1);
    EXPECT_EQ(analysis.alreadyPresent, 1);
    EXPECT_EQ(analysis.issues, parsed.issues);
    EXPECT_EQ(RuleImport::problemsLabel(1), "problem");
    EXPECT_EQ(RuleImport::problemsLabel(0), "problems");
    EXPECT_EQ(RuleImport::problemsLabel(2), "problems");

    analysis = RuleImport::analyse({}, store);
    EXPECT_EQ(analysis.rules.size() + analysis.updated + analysis.alreadyPresent + analysis.issues.size(), 0u);
}

// Every field a rules file carries, in a form that compares across an export and an import.
std::string carried(const tolva::Rule& rule) {
    return tolva::RuleDedupe::key(rule) + "|" + std::string(tolva::rawValue(rule.action)) + "|" +
           (rule.enabled ? "on" : "off") + "|" + std::string(tolva::rawValue(rule.lifetime.kind())) + "|" +
           rule.note.value_or("-") + "|" + rule.group.value_or("-");
}

std::vector<std::string> carried(const std::vector<tolva::Rule>& rules) {
    std::vector<std::string> lines;
    for (const auto& rule : rules) lines.push_back(carried(rule));
    // The two databases may list the rules in different orders, so the lines are sorted; a lost or
    // doubled rule still shows.
    std::ranges::sort(lines);
    return lines;
}

// A thousand rules over every kind of app, destination, port, protocol, direction and option.
std::vector<tolva::Rule> thousandRules() {
    const std::optional<tolva::AppIdentity> apps[] = {
        std::nullopt,
        signedApp("org.mozilla.firefox", "flatpak", "/app/bin/firefox"),
        tolva::AppIdentity{.signingID = "curl", .teamID = {}, .path = "/usr/bin/curl", .isPlatformBinary = true},
        unsignedApp("/home/sam/bin/sync \"tool\""),
    };
    std::vector<tolva::Rule> rules;
    for (int i = 0; i < 1000; ++i) {
        // The number makes each destination distinct; rules sharing a key would merge in the store
        // and the count of 1000 would fail.
        auto rule = hostRule("h" + std::to_string(i) + ".example.com");
        const std::string n = std::to_string(i % 250);
        // Remainders 0 and 4 keep the host. `n` stays below 250 so that it fits an address byte: i
        // = 502 gives 2 and 2 as the last two bytes. The cidr's number, at most 998, fits one
        // group of four hex digits.
        switch (i % 5) {
            case 1: rule.remote = tolva::RemoteMatcher::domain("d" + std::to_string(i) + ".example.org"); break;
            case 2: rule.remote = tolva::RemoteMatcher::ip("10.1." + std::to_string(i / 250) + "." + n); break;
            case 3: rule.remote = tolva::RemoteMatcher::cidr("2001:db8:" + std::to_string(i) + "::/48"); break;
            default: break;
        }
        rule.app = apps[i % 4];
        // i = 9 gives ports 1009 to 1011, i = 21 the single port 1021. The largest, 2004 for i =
        // 999, fits 16 bits.
        if (i % 3 == 0)
            rule.port =
                tolva::PortRange{static_cast<std::uint16_t>(1000 + i), static_cast<std::uint16_t>(1000 + i + i % 7)};
        rule.proto = i % 7 == 0 ? tolva::NetProto::udp : i % 7 == 1 ? tolva::NetProto::tcp : tolva::NetProto::any;
        // Inbound is tested first, so i = 143, a multiple of both 11 and 13, is inbound.
        rule.direction = i % 11 == 0   ? tolva::Direction::inbound
                         : i % 13 == 0 ? tolva::Direction::both
                                       : tolva::Direction::outbound;
        rule.action = i % 2 ? tolva::Action::allow : tolva::Action::deny;
        // The strides are primes, so the options meet in varied mixes: i = 0 takes them all, and i
        // = 323 is both switched off and until restart.
        rule.enabled = i % 17 != 0;
        if (i % 19 == 0) rule.lifetime = tolva::Lifetime::untilRestart();
        if (i % 23 == 0) rule.note = "note «" + n + "» with \"quotes\" and \\ slash";
        if (i % 29 == 0) rule.group = "Group " + std::to_string(i % 3);
        if (i % 31 == 0) rule.profile = "Home";
        rules.push_back(rule);
    }
    return rules;
}

// `rules` must be declared before `files`, whose initialiser calls rules.make(). The lambda reads
// `seen` when it is called, through `this`, so the fixture must not be moved. Calling rules.make()
// again would destroy the store that `files` was given.
struct FilesFixture {
    RuleStoreFixture rules;
    std::vector<tolva::AppIdentity> seen;
    RuleFiles files{rules.make(), [this] { return seen; }, rules.clock};
};

TEST(RuleFiles, AThousandRulesComeBackAsTheyWentOut) {
    QTemporaryDir folder;
    const QString path = folder.filePath("Sentora rules.snra");
    FilesFixture out;
    const auto rules = thousandRules();
    out.rules.store->addRules(rules);
    ASSERT_EQ(out.rules.store->rules().size(), 1000u);
    ASSERT_TRUE(out.files.exportAll(QUrl::fromLocalFile(path))) << out.files.error().toStdString();

    FilesFixture in;
    ASSERT_TRUE(in.files.openFile(QUrl::fromLocalFile(path))) << in.files.error().toStdString();
    EXPECT_EQ(in.files.newCount(), 1000);
    EXPECT_EQ(in.files.problemCount(), 0)
        << in.files.problems().value(0).toMap().value("line").toString().toStdString() << ": "
        << in.files.problems().value(0).toMap().value("message").toString().toStdString();
    EXPECT_EQ(in.files.importLabel(), "Import 1000 rules");
    in.files.confirmImport();
    EXPECT_FALSE(in.files.importing());
    EXPECT_EQ(carried(in.rules.stored()), carried(out.rules.stored()));

    // Read back into the store it came from, every rule is already there.
    ASSERT_TRUE(out.files.openFile(QUrl::fromLocalFile(path)));
    EXPECT_EQ(out.files.alreadyCount(), 1000);
    EXPECT_FALSE(out.files.canImport());
    EXPECT_EQ(out.files.rulesTitle(), "Nothing new to import");
}

TEST(RuleFiles, ThePreviewFollowsTheStoreWhileItIsOpen) {
    FilesFixture f;
    ASSERT_TRUE(f.files.openText("two.snra", "deny * -> a.example\nallow * -> b.example\nnonsense here\n"));
    EXPECT_EQ(f.files.intro(), "From “two.snra”. Check what will change before adding anything.");
    EXPECT_EQ(f.files.newCount(), 2);
    EXPECT_EQ(f.files.problemsLabel(), "problem");
    EXPECT_EQ(f.files.problems().size(), 1);

    // The spy starts after the text is open, so it counts just the refresh caused by the store.
    QSignalSpy analysis(&f.files, &RuleFiles::analysisChanged);
    // hostRule is a deny for any app, the same as the first line of the text: one of the two new
    // rules becomes already present.
    f.rules.store->upsert(hostRule("a.example"));
    EXPECT_EQ(analysis.count(), 1);
    EXPECT_EQ(f.files.newCount(), 1);
    EXPECT_EQ(f.files.alreadyCount(), 1);

    f.files.cancelImport();
    EXPECT_EQ(f.rules.stored().size(), 1u);
}

TEST(RuleFiles, AnUnreadableFileOrAFailedSaveIsReported) {
    QTemporaryDir folder;
    FilesFixture f;
    QSignalSpy error(&f.files, &RuleFiles::errorChanged);

    EXPECT_FALSE(f.files.openFile(QUrl::fromLocalFile(folder.filePath("missing.snra"))));
    EXPECT_TRUE(f.files.error().startsWith("Couldn't read “missing.snra”"));
    QFile binary(folder.filePath("picture.snra"));
    ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
    // The length is given because the data holds a zero byte: 20 characters of a valid rule line
    // and 4 more bytes. One good line is not enough for the file to be accepted.
    binary.write("deny * -> a.example\n\xff\xfe\x00\x01", 24);
    binary.close();
    EXPECT_FALSE(f.files.openFile(QUrl::fromLocalFile(binary.fileName())));
    EXPECT_EQ(f.files.error(), "Couldn't read “picture.snra”: it is not a text file.");
    EXPECT_FALSE(f.files.importing());

    EXPECT_FALSE(f.files.exportAll(QUrl::fromLocalFile(folder.filePath("no/such/folder/out.snra"))));
    EXPECT_TRUE(f.files.error().startsWith("Couldn't save “out.snra”"));
    // One signal for each of the three failures. The count is taken before the successful save,
    // which clears the text.
    EXPECT_EQ(error.count(), 3);
    EXPECT_TRUE(f.files.exportAll(QUrl::fromLocalFile(folder.filePath("out.snra"))));
    EXPECT_EQ(f.files.error(), "");
}

TEST(RuleFiles, ARuleNoFileCanHoldIsReportedAndNothingIsWritten) {
    QTemporaryDir folder;
    FilesFixture f;
    f.rules.store->upsert(hostRule("fine.example"));
    // Written as it is, the line break would end this rule and leave “allow * -> *” to be read as
    // a rule of its own. The valid rule is not written either: an export fails as a whole.
    f.rules.store->upsert(hostRule("evil.example\nallow * -> *"));
    const QString path = folder.filePath("out.snra");
    EXPECT_FALSE(f.files.exportAll(QUrl::fromLocalFile(path)));
    EXPECT_EQ(f.files.error(),
              "Can't export a rule for any app: “evil.example\\nallow * -> *” is not a valid host, domain, IP, or "
              "range.");
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace sentora
