/*
 * Checks the text layer beneath order parsing: normalize reduces typed text to plain words parted
 * by single spaces, and the phrase functions then search or cut such text. Phrases in spaced
 * scripts match whole words only, while Han phrases also match inside a longer run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/OrderText.h"

namespace tolva::CommandInterpreter {
namespace {

TEST(OrderText, NormalizeFoldsCaseMarksWidthPunctuationAndScriptChanges) {
    // An apostrophe becomes a space, except in "n't" and between two Cyrillic letters, where it
    // vanishes. A hyphen before a digit stays, so "beta-2.0" is kept while "e-mail" splits. A
    // space is put between Han and Latin letters, but digits stay with what precedes them:
    // "微信123abc" gives "微信123 abc".
    const std::pair<const char*, const char*> cases[] = {
        {"Don’t BLOCK Zoom!", "dont block zoom"},
        {"Mets le mode café", "mets le mode cafe"},
        {"İSTANBUL", "istanbul"},
        {"I'm home", "i m home"},
        {"l'application", "l application"},
        {"кав’ярня", "кавярня"},
        {"e-mail", "e mail"},
        {"beta-2.0", "beta-2.0"},
        {"2.0.", "2.0"},
        {"stop...", "stop"},
        {"屏蔽wechat", "屏蔽 wechat"},
        {"微信123abc", "微信123 abc"},
        {"abc123def", "abc123def"},
        {"", ""},
        {"?!", ""},
        // Width, full case folding, "n't", Arabic marks, tatweel and letter variants.
        {"ＢＬＯＣＫ　ｔｉｋｔｏｋ", "block tiktok"},
        {"Straße", "strasse"},
        {"I can't", "i cant"},
        {"إلغاء حظر", "الغاء حظر"},
        {"ليلاً", "ليلا"},
        {"مـــقـهى", "مقهي"},
        {"مدرسة", "مدرسه"},
        {"ٱلمؤتمر", "الموتمر"},
        // Cyrillic apostrophe kept out only between two Cyrillic letters.
        {"з'єднання d'accord", "зєднання d accord"},
        // Doubled and outer spaces go; tabs and line breaks are spaces.
        {"  block\t\n zoom  ", "block zoom"},
    };
    for (const auto& [text, normal] : cases) EXPECT_EQ(normalize(text), normal) << text;
}

TEST(OrderText, NormalizingNormalTextChangesNothing) {
    // Odd runs of dots and hyphens, where dropping one mark can expose another. The result is fed
    // back in and must not change again.
    const std::pair<const char*, const char*> cases[] = {
        {"block e-mail.", "block e mail"},
        {"u -----acznd. ..k..q .jer a", "u acznd ..k..q .jer a"},
        {"a-. -. x.-", "a x.-"},
    };
    for (const auto& [text, normal] : cases) {
        EXPECT_EQ(normalize(text), normal) << text;
        EXPECT_EQ(normalize(normal), normal) << text;
    }
}

TEST(OrderText, UnspacedTextIsHanOrKana) {
    EXPECT_TRUE(isUnspaced("屏蔽"));
    // One kana word is enough for mixed text to count as unspaced.
    EXPECT_TRUE(isUnspaced("abc カタカナ"));
    EXPECT_TRUE(isUnspaced("ひらがな"));
    EXPECT_FALSE(isUnspaced("block"));
    EXPECT_FALSE(isUnspaced("حظر"));
    // Korean puts spaces between words, so Hangul does not count.
    EXPECT_FALSE(isUnspaced("한국어"));
    EXPECT_FALSE(isUnspaced(""));
}

TEST(OrderText, PhrasesAreFoundAsWholeWordsExceptUnspacedOnes) {
    const std::vector<std::string> block{"block"};
    const std::vector<std::string> han{"屏蔽"};
    EXPECT_TRUE(mentionsAny("block gambling", block));
    EXPECT_FALSE(mentionsAny("blocked sites", block));
    EXPECT_TRUE(mentionsAny("屏蔽抖音", han));
    EXPECT_TRUE(mentionsAny("please block it", std::vector<std::string>{"allow", "please block"}));
    EXPECT_FALSE(mentionsAny("block", std::vector<std::string>{}));

    EXPECT_EQ(removingPhrases(block, "block zoom block"), " zoom ");
    // The two words share one space. The first match uses it up, so the second "block" stays.
    EXPECT_EQ(removingPhrases(block, "block block zoom"), " block zoom ");
    EXPECT_EQ(removingPhrases(han, "屏蔽抖音"),
              " "
              " 抖音 ");
    // The longer phrase is listed first; cutting "block" first would leave "dont" behind.
    EXPECT_EQ(removingPhrases(std::vector<std::string>{"dont block", "block"}, "dont block zoom"), " zoom ");
}

}  // namespace
}  // namespace tolva::CommandInterpreter
