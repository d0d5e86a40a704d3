#include <gtest/gtest.h>

#include <QSignalSpy>

#include "connections/StoreFixture.h"
#include "guards/ClipboardArmor.h"
#include "intel/IntelService.h"
#include "places/IdleClipboardWatch.h"

namespace sentora {
namespace {

// An empty host stays empty in the key but becomes nullopt in the host field, which lets a test
// reach the fallbacks to the resolved name and the fixed IP.
Finding finding(std::string host, std::vector<std::string> factorIDs, std::optional<std::string> resolved = {}) {
    Finding made;
    made.host.key = {"system:curl", host};
    made.host.app.edit().signingID = "curl";
    made.host.host = host.empty() ? std::nullopt : std::optional(host);
    made.host.resolvedHost = std::move(resolved);
    made.host.ip = "192.0.2.7";
    made.report.level = tolva::RiskReport::Level::elevated;
    for (auto& id : factorIDs) made.report.factors.push_back({id, "because of " + id, 0.5, {}});
    return made;
}

// Findings as the test lists them; it counts how often it is asked.
struct ListedFindings final : IntelService {
    void start() override {}
    bool threatDataEnabled() const override { return false; }
    void setThreatDataEnabled(bool) override {}
    void setAutoBlockThreats(bool) override {}
    Status status() const override { return {}; }
    void refresh(Done) override {}
    void scanApps(Done) override {}
    std::vector<Finding> findings(std::size_t limit) override {
        ++asked;
        // Pins the limit the state asks for. EXPECT is needed here because ASSERT returns without
        // a value, which this function can't do.
        EXPECT_EQ(limit, 200u);
        return listed;
    }
    std::vector<Finding> listed;
    int asked = 0;
};

TEST(ClipboardArmor, OnlyFindingsWithTheClipboardFactorAreFlagged) {
    // The factor may stand anywhere in the list, as in the first finding, but its id must match
    // whole: "clipboard-ish" doesn't count.
    const std::vector<Finding> findings = {finding("a.example", {"feed", "clipboard"}), finding("b.example", {"tor"}),
                                           finding("c.example", {"clipboard-ish"}),
                                           finding("d.example", {"clipboard"})};
    const auto flagged = ClipboardArmor::flagged(findings);
    ASSERT_EQ(flagged.size(), 2u);
    EXPECT_EQ(flagged[0].host.key.remote, "a.example") << "in the order received";
    EXPECT_EQ(flagged[1].host.key.remote, "d.example");

    EXPECT_EQ(ClipboardArmor::help(0, true), "Clipboard Armor is watching — nothing to flag");
    EXPECT_EQ(ClipboardArmor::help(1, true), "1 connection(s) landed within seconds of a clipboard change");
    EXPECT_EQ(ClipboardArmor::help(0, false),
              "This desktop doesn't say when the clipboard changes, so Clipboard Armor can't watch");

    // The order of preference is host, resolved host, then IP; each of these three calls takes
    // away one more name.
    EXPECT_EQ(ClipboardArmor::destination(finding("named.example", {}).host), "named.example");
    EXPECT_EQ(ClipboardArmor::destination(finding("", {}, "resolved.example").host), "resolved.example");
    EXPECT_EQ(ClipboardArmor::destination(finding("", {}).host), "192.0.2.7");
}

TEST(ClipboardArmor, TheChipFollowsTheFindingsWhileShownAndAsksNothingHidden) {
    StoreFixture store;
    ListedFindings intel;
    IdleClipboardWatch clipboard;
    // Declared last and so destroyed first, while the objects it was given pointers to still
    // exist.
    ClipboardArmorState armor;
    armor.setIntel(&intel);
    armor.setConnections(&store.store);
    armor.setClipboard(&clipboard);
    EXPECT_EQ(armor.flaggedCount(), 0);
    EXPECT_FALSE(armor.canWatch()) << "the idle watch hears of no change";

    // Made after the setters, so signals from the wiring don't count.
    QSignalSpy changed(&armor, &ClipboardArmorState::flaggedChanged);
    intel.listed = {finding("a.example", {"clipboard"}), finding("b.example", {"feed"})};
    // Changing the list alone tells the state nothing; the store's change makes it ask, so the
    // list has to be set first. Only a.example carries the factor, hence a count of 1.
    store.ingest({{.host = "a.example"}});
    ASSERT_EQ(armor.flaggedCount(), 1);
    EXPECT_EQ(changed.size(), 1);
    const auto row = armor.rows().at(0).toMap();
    EXPECT_EQ(row["app"], "curl");
    EXPECT_EQ(row["destination"], "a.example");
    EXPECT_EQ(row["reasons"], "because of clipboard");

    armor.setShown(false);
    // Taken after hiding, so the comparison covers just the ingest that follows.
    const int asked = intel.asked;
    intel.listed.clear();
    store.ingest({{.host = "b.example"}});
    EXPECT_EQ(intel.asked, asked) << "a hidden chip asks for no findings";
    // Showing the chip asks again without waiting for traffic. The list is empty by now, so the
    // count falls from 1 to 0 and brings the second signal; hiding brought none.
    armor.setShown(true);
    EXPECT_EQ(armor.flaggedCount(), 0);
    EXPECT_EQ(changed.size(), 2);
}

}  // namespace
}  // namespace sentora
