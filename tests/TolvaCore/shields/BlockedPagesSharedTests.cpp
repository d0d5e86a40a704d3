/*
 * Checks the list of blocked pages from typed address to shared file. add and remove edit a
 * BlockedPagesFile in memory by normalized key, encode and decode fix its JSON form, and save and
 * load move it through the app group container. load tells three outcomes apart: no file gives an
 * empty list, while unreadable and undecodable files give an error. The last tests put odd things
 * in place of the file and kill writers in the middle of a save, to show that readers neither hang
 * nor meet a half-written list.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

#include "json/JSON.h"
#include "link/TolvaIDs.h"
#include "shields/BlockedPageKey.h"
#include "shields/BlockedPagesShared.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

using platform::AppGroupContainer;

constexpr Date fivePastFourTwenty{1'797'438'005};  // 2026-12-16T16:20:05Z

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of the read.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line of a test runs.
void write(const std::filesystem::path& file, std::string_view text) { std::ofstream(file, std::ios::binary) << text; }

AppGroupContainer containerIn(const testing::TemporaryFolder& folder) {
    // The group folder is not created here. Tests that place a file themselves create it first,
    // while the save test leaves that to save.
    return AppGroupContainer(folder.path() / "group", "/nonexistent");
}

TEST(BlockedPageKey, AsWrittenKeepsTheTypedLetterCaseOfThePath) {
    // A value is given just when the typed path differs from the key in letter case; otherwise the
    // key says it already. A host typed in capitals does not count, and neither do the YouTube
    // forms, whose keys hold v in lower case.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://WWW.Shop.Test:8443/Deals/?ref=1#top", "shop.test/Deals"},
        {"shop.test/deals", std::nullopt},
        {"Shop.Test/deals", std::nullopt},
        {"shop.test/%C3%A9t%C3%A9", "shop.test/%C3%A9t%C3%A9"},
        {"shop.test/", std::nullopt},
        {"youtu.be/XyZ", std::nullopt},
        {"youtube.com/watch?v=XyZ", std::nullopt},
        {"not a page", std::nullopt},
    };
    for (const auto& [typed, written] : cases) EXPECT_EQ(BlockedPageKey::asWritten(typed), written) << typed;
    EXPECT_TRUE(BlockedPageKey::isHostOnly(*BlockedPageKey::normalize("shop.test///")));
    EXPECT_FALSE(BlockedPageKey::isHostOnly("shop.test/deals"));
}

TEST(BlockedPageKey, MatchesTheSamePageOnTheSiteAndBelowIt) {
    // The key covers its page, pages below it and subdomains, and a query is ignored. Both ends
    // need a real boundary: dealsday does not continue deals with a slash, and othershop.test does
    // not end in a dot before shop.test.
    const std::pair<const char*, bool> cases[] = {
        {"shop.test/deals", true},
        {"https://shop.test/deals/today", true},
        {"a.shop.test/deals", true},
        {"shop.test/deals?x=1", true},
        {"SHOP.TEST/Deals/", true},
        {"shop.test/dealsday", false},
        {"shop.test/", false},
        {"othershop.test/deals", false},
        {"ftp://shop.test/deals", false},
        {"", false},
    };
    for (const auto& [typed, matches] : cases)
        EXPECT_EQ(BlockedPageKey::matches(typed, "shop.test/deals"), matches) << typed;
    // A key without a path covers the whole site with its subdomains.
    EXPECT_TRUE(BlockedPageKey::matches("news.shop.test/anything", "shop.test"));
    EXPECT_TRUE(BlockedPageKey::matches("youtu.be/XyZ", "youtube.com/watch?v=xyz"));
}

TEST(BlockedPagesShared, AddRefusesSitesAndRepeatsAndRemoveTakesAnyTypedForm) {
    BlockedPagesFile file;
    EXPECT_EQ(BlockedPagesShared::add("https://www.Shop.Test/Deals/", fivePastFourTwenty, file), "shop.test/deals");
    EXPECT_EQ(BlockedPagesShared::add("youtu.be/XyZ", fivePastFourTwenty, file), "youtube.com/watch?v=xyz");
    // A refused add must leave the list as it was, so the copy is compared after three refusals: a
    // repeat whose m label is removed by normalizing, a bare site, and text that is no address.
    const BlockedPagesFile before = file;
    EXPECT_EQ(BlockedPagesShared::add("m.shop.test/deals", fivePastFourTwenty, file), std::nullopt);
    EXPECT_EQ(BlockedPagesShared::add("shop.test/", fivePastFourTwenty, file), std::nullopt);
    EXPECT_EQ(BlockedPagesShared::add("a b", fivePastFourTwenty, file), std::nullopt);
    EXPECT_EQ(file, before);
    EXPECT_EQ(file.pages[0], (BlockedPage{"shop.test/deals", fivePastFourTwenty, "shop.test/Deals"}));
    EXPECT_EQ(file.pages[1].asWritten, std::nullopt);

    EXPECT_TRUE(BlockedPagesShared::isBlocked("shop.test/deals/today", file.pages));
    EXPECT_FALSE(BlockedPagesShared::isBlocked("shop.test/other", file.pages));
    EXPECT_FALSE(BlockedPagesShared::isBlocked("shop.test/deals", {}));

    EXPECT_FALSE(BlockedPagesShared::remove("shop.test/other", file));
    // XYZ finds the entry that was added as XyZ, because the typed form is normalized to the same
    // key before the search.
    EXPECT_TRUE(BlockedPagesShared::remove("https://youtube.com/watch?v=XYZ", file));
    // Removal takes out the one entry and leaves the other, with its date and typed form,
    // unchanged.
    EXPECT_EQ(file.pages, std::vector<BlockedPage>{before.pages[0]});
}

TEST(BlockedPagesShared, MatchListAndSignature) {
    const std::vector<BlockedPage> pages = {
        {"shop.test/deals", Date{}, "shop.test/Deals"},
        {"shop.test", Date{}, std::nullopt},
        {"news.test/a", Date{}, std::nullopt},
    };
    // A page contributes its key and its typed form, each once plain and once with an m label, so
    // the first page gives four entries and the third gives two. The entry without a path gives
    // none, and the result is sorted, not in page order.
    EXPECT_EQ(BlockedPagesShared::matchList(pages),
              (std::vector<std::string>{"m.news.test/a", "m.shop.test/Deals", "m.shop.test/deals", "news.test/a",
                                        "shop.test/Deals", "shop.test/deals"}));
    const std::vector<BlockedPage> sitesOnly = {{"shop.test", Date{}, std::nullopt}};
    EXPECT_TRUE(BlockedPagesShared::matchList(sitesOnly).empty());

    // The values are literals, so any change in how entries are combined shows up here. An empty
    // list has a fixed signature too, and it is not zero.
    const std::pair<std::vector<std::string>, std::uint32_t> signatures[] = {
        {{}, 0x811C9DC5},
        {{"abc"}, 0x1A47E90B},
        {{"a", "b"}, 0x28E4C711},
    };
    for (const auto& [entries, expected] : signatures) EXPECT_EQ(BlockedPagesShared::signature(entries), expected);
}

TEST(BlockedPagesShared, FileBytesAreCompactSortedAndEscaped) {
    // Each page tries something else: a fraction of a second, a date that carries into the next
    // minute, and quotes, a backslash and a non-ASCII letter on a leap day.
    const BlockedPagesFile file{1,
                                {
                                    {"shop.test/deals", fivePastFourTwenty.addingSeconds(0.7), "shop.test/Deals"},
                                    {"youtube.com/watch?v=xyz", fivePastFourTwenty.addingSeconds(55), std::nullopt},
                                    {"q.test/\"quote\\back\u00e9", Date{951'868'799}, std::nullopt},
                                }};
    const std::string bytes = BlockedPagesShared::encode(file);
    // Object keys are sorted, slashes are escaped, and a missing asWritten is left out. The
    // accented letter is expected as raw bytes, so it stands in an ordinary literal between the
    // raw strings, where its escape would not be processed.
    EXPECT_EQ(bytes,
              R"({"pages":[{"added":"2026-12-16T16:20:05Z","asWritten":"shop.test\/Deals","key":"shop.test\/deals"},)"
              R"({"added":"2026-12-16T16:21:00Z","key":"youtube.com\/watch?v=xyz"},)"
              R"({"added":"2000-02-29T23:59:59Z","key":"q.test\/\"quote\\back)"
              "\u00e9"
              R"("}],"version":1})");

    const auto reread = BlockedPagesShared::decode(JSON::bytesOf(bytes));
    ASSERT_TRUE(reread);
    // The fraction is cut and not rounded: 5.7 seconds are written as 05, so the reread list
    // equals the original after dropping the 0.7.
    BlockedPagesFile wholeSeconds = file;
    wholeSeconds.pages[0].added = fivePastFourTwenty;
    EXPECT_EQ(*reread, wholeSeconds);
    EXPECT_EQ(BlockedPagesShared::encode({}), R"({"pages":[],"version":1})");
}

TEST(BlockedPagesShared, DecodeAcceptsOnlyTheFileForm) {
    const auto read = [](std::string_view text) { return BlockedPagesShared::decode(JSON::bytesOf(text)); };
    // Accepted although it differs from what encode writes: another version number is kept, an
    // unknown key is ignored, a null asWritten counts as none, and 17:20:05 at +01:00 is read as
    // 16:20:05 UTC.
    const auto zoned = read(R"({"version":2,"extra":[],"pages":[{"key":"a.test/b","added":"2026-12-16T17:20:05+01:00",)"
                            R"("asWritten":null}]})");
    ASSERT_TRUE(zoned);
    EXPECT_EQ(*zoned, (BlockedPagesFile{2, {{"a.test/b", fivePastFourTwenty, std::nullopt}}}));
    // Zero bytes count as an empty list, whereas the lone brace below is an error.
    EXPECT_EQ(read(""), BlockedPagesFile{});

    // One bad page refuses the whole file, so no page is dropped silently. Dates need whole
    // seconds, a zone and a day that exists; the last one is formally complete, but its offset
    // moves it to 23:30 on the day before year 0 begins.
    const char* refused[] = {
        "{",
        "[]",
        R"({"pages":[]})",
        R"({"pages":[],"version":1.5})",
        R"({"pages":{},"version":1})",
        R"({"pages":[{"key":"a.test/b"}],"version":1})",
        R"({"pages":[{"key":"a.test/b","added":"2026-12-16T16:20:05.250Z"}],"version":1})",
        R"({"pages":[{"key":"a.test/b","added":"2026-12-16T16:20:05"}],"version":1})",
        R"({"pages":[{"key":"a.test/b","added":"2026-02-30T16:20:05Z"}],"version":1})",
        R"({"pages":[{"key":7,"added":"2026-12-16T16:20:05Z"}],"version":1})",
        R"({"pages":[{"key":"a.test/b","added":"0000-01-01T00:30:00+01:00"}],"version":1})",
    };
    for (const char* text : refused) {
        const auto file = read(text);
        // Asserted before error() is called, since an expected that holds a value has no error to
        // give.
        ASSERT_FALSE(file) << text;
        EXPECT_EQ(file.error().kind, BlockedPagesShared::ReadError::Kind::undecodable) << text;
    }
}

TEST(BlockedPagesShared, SavesIntoTheContainerAndLoadsBack) {
    EXPECT_EQ(BlockedPagesShared::appGroup, TolvaIDs::appGroupID);
    testing::TemporaryFolder folder;
    const AppGroupContainer container = containerIn(folder);
    // Nothing has been saved yet, and a missing file is a normal start, not an error.
    EXPECT_EQ(BlockedPagesShared::load(container), BlockedPagesFile{});

    BlockedPagesFile file;
    BlockedPagesShared::add("shop.test/Deals", fivePastFourTwenty, file);
    ASSERT_TRUE(BlockedPagesShared::save(file, container));
    EXPECT_EQ(contents(folder / "group/blocked-pages.json"), BlockedPagesShared::encode(file));
    EXPECT_EQ(BlockedPagesShared::load(container), file);

    // Without a usable container there is no path at all: loading gives an empty list, but saving
    // has to report the loss.
    const AppGroupContainer none(std::nullopt, folder / "absent");
    EXPECT_EQ(BlockedPagesShared::fileURL(none), std::nullopt);
    EXPECT_EQ(BlockedPagesShared::load(none), BlockedPagesFile{});
    const auto refused = BlockedPagesShared::save(file, none);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), std::errc::no_such_file_or_directory);

    // A plain file where a parent folder is needed keeps the group folder from being created, so
    // the save must fail.
    write(folder / "blocker", "a file where the container's folder should be");
    const AppGroupContainer blocked(folder / "blocker" / "group", "/nonexistent");
    EXPECT_FALSE(BlockedPagesShared::save(file, blocked));
}

// A list that cannot be read must survive: the holder learns why and has no empty list to save
// over the user's pages.
TEST(BlockedPagesShared, AFileThatDoesNotReadIsReportedAndKept) {
    testing::TemporaryFolder folder;
    const AppGroupContainer container = containerIn(folder);
    std::filesystem::create_directories(folder / "group");
    const auto path = folder / "group/blocked-pages.json";
    // Well-formed JSON whose one defect is the fraction in the date, so the refusal comes from the
    // date check and not from the parser.
    const std::string damaged =
        R"({"pages":[{"added":"2026-12-16T16:20:05.5Z","key":"shop.test\/deals"}],"version":1})";
    write(path, damaged);
    const auto loaded = BlockedPagesShared::load(container);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, BlockedPagesShared::ReadError::Kind::undecodable);
    // Loading must not repair, replace or delete what it could not decode.
    EXPECT_EQ(contents(path), damaged);

    // A directory at the same path fails before there are bytes to decode, hence the other error
    // kind.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    const auto unreadable = BlockedPagesShared::load(container);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind, BlockedPagesShared::ReadError::Kind::unreadable);
}

// The shared folder is not the reader's alone: what stands in place of the file is read only when
// it is a plain file of bounded size, and never waited for.
TEST(BlockedPagesShared, WhatIsNoPlainFileIsRefusedWithoutWaiting) {
    testing::TemporaryFolder folder;
    const AppGroupContainer container = containerIn(folder);
    std::filesystem::create_directories(folder / "group");
    const auto path = folder / "group/blocked-pages.json";
    // The target of the link holds a valid list, so following the link would succeed and the test
    // would notice. A refusal can come just from the link itself.
    BlockedPagesFile pages;
    BlockedPagesShared::add("shop.test/deals", fivePastFourTwenty, pages);
    write(folder / "elsewhere.json", BlockedPagesShared::encode(pages));

    const std::pair<const char*, std::function<void()>> cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a link", [&] { std::filesystem::create_symlink(folder / "elsewhere.json", path); }},
        {"a file over the limit",
         [&] {
             write(path, "");
             // Extends the empty file to one byte over the limit without writing its contents from
             // the test.
             std::filesystem::resize_file(path, BlockedPagesShared::fileLimit + 1);
         }},
    };
    for (const auto& [what, make] : cases) {
        // Clears what the previous round left, since mkfifo and create_symlink fail on an existing
        // path. In the first round there is nothing to remove, which is no error.
        std::filesystem::remove(path);
        make();
        // Opening a FIFO for reading normally blocks until a writer appears, so the load runs on a
        // thread of its own where a hang can be timed. Leaving the loop early would not help: the
        // future from std::async waits in its destructor.
        auto loading = std::async(std::launch::async, [&] { return BlockedPagesShared::load(container); });
        if (loading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            // Lets a reader stuck on the FIFO go, so that the test ends.
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << what << ": the read waited";
        }
        const auto loaded = loading.get();
        ASSERT_FALSE(loaded) << what;
        EXPECT_EQ(loaded.error().kind, BlockedPagesShared::ReadError::Kind::unreadable) << what;
    }
}

// A writer killed at any moment leaves the list before the save or the list after it.
TEST(BlockedPagesShared, AKilledSaveLeavesTheOldFileOrTheNewOne) {
    testing::TemporaryFolder folder;
    const AppGroupContainer container = containerIn(folder);
    BlockedPagesFile one, two;
    BlockedPagesShared::add("shop.test/one", fivePastFourTwenty, one);
    // Two hundred pages against one make the files very different in length, so a mix of both
    // could not pass for either.
    for (int i = 0; i < 200; ++i)
        BlockedPagesShared::add("shop.test/two/" + std::to_string(i), fivePastFourTwenty, two);
    // A list is in place before the first kill. Otherwise a load could find no file and return an
    // empty list, which equals neither of the two.
    ASSERT_TRUE(BlockedPagesShared::save(one, container));

    for (int round = 0; round < 10; ++round) {
        const pid_t writer = fork();
        // Must stop the test on failure: kill with the -1 of a failed fork would signal every
        // process it may reach.
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // The child saves the two lists in turn without end and never returns into the test
            // framework; the kill below is its way out.
            for (bool first = false;; first = !first) (void)BlockedPagesShared::save(first ? one : two, container);
        }
        // The delay grows from 3 to 12 milliseconds over the rounds, so the kills fall at
        // different moments of a save.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + round));
        kill(writer, SIGKILL);
        // Waits until the writer is really gone, so that nothing changes the file during the load,
        // and no zombie process remains.
        waitpid(writer, nullptr, 0);
        const auto loaded = BlockedPagesShared::load(container);
        ASSERT_TRUE(loaded) << "round " << round;
        EXPECT_TRUE(*loaded == one || *loaded == two) << "round " << round;
    }
    // What the killed writers left beside the file goes with the next save.
    ASSERT_TRUE(BlockedPagesShared::save(one, container));
    // The list itself is the one entry expected in the folder; a leftover from an interrupted save
    // would raise the count.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(BlockedPagesShared::fileURL(container)->parent_path()), {}),
        1);
}

}  // namespace
}  // namespace tolva
