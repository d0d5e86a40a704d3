#include "activity/ContentCatalog.h"

#include <array>

namespace tolva::ContentCatalog {
namespace {

using namespace std::string_view_literals;

// Platforms, stores and launchers, single big games, their content networks, console networks,
// browser-game portals, chess sites and mobile game makers.
constexpr auto games = std::to_array({
    "steampowered.com"sv,
    "steamcommunity.com"sv,
    "steamstatic.com"sv,
    "epicgames.com"sv,
    "fortnite.com"sv,
    "roblox.com"sv,
    "rbxcdn.com"sv,
    "minecraft.net"sv,
    "mojang.com"sv,
    "ea.com"sv,
    "ubisoft.com"sv,
    "battle.net"sv,
    "blizzard.com"sv,
    "riotgames.com"sv,
    "leagueoflegends.com"sv,
    "playvalorant.com"sv,
    "callofduty.com"sv,
    "activision.com"sv,
    "hoyoverse.com"sv,
    "pubg.com"sv,
    "xboxlive.com"sv,
    "playstation.com"sv,
    "playstation.net"sv,
    "nintendo.com"sv,
    "nintendo.net"sv,
    "gog.com"sv,
    "itch.io"sv,
    "poki.com"sv,
    "crazygames.com"sv,
    "miniclip.com"sv,
    "kongregate.com"sv,
    "y8.com"sv,
    "chess.com"sv,
    "lichess.org"sv,
    "supercell.com"sv,
    "king.com"sv,
    "rovio.com"sv,
    "zynga.com"sv,
    "gameloft.com"sv,
    "garena.com"sv,
});

// Social networks, short-video apps, chat communities, picture boards, micro-blogging and humour
// sites, with their content-delivery domains.
constexpr auto social = std::to_array({
    "facebook.com"sv,
    "fbcdn.net"sv,
    "instagram.com"sv,
    "cdninstagram.com"sv,
    "tiktok.com"sv,
    "tiktokcdn.com"sv,
    "tiktokv.com"sv,
    "snapchat.com"sv,
    "sc-cdn.net"sv,
    "twitter.com"sv,
    "x.com"sv,
    "twimg.com"sv,
    "threads.net"sv,
    "bsky.app"sv,
    "mastodon.social"sv,
    "reddit.com"sv,
    "redd.it"sv,
    "redditmedia.com"sv,
    "redditstatic.com"sv,
    "pinterest.com"sv,
    "pinimg.com"sv,
    "tumblr.com"sv,
    "discord.com"sv,
    "discordapp.com"sv,
    "discord.gg"sv,
    "discordapp.net"sv,
    "telegram.org"sv,
    "t.me"sv,
    "9gag.com"sv,
    "imgur.com"sv,
    "ifunny.co"sv,
    "vk.com"sv,
    "ok.ru"sv,
    "weibo.com"sv,
    "douyin.com"sv,
    "xiaohongshu.com"sv,
    "bereal.com"sv,
    "likee.video"sv,
    "triller.co"sv,
    "lemon8-app.com"sv,
});

// Video and live-streaming services with their content-delivery and player domains.
constexpr auto video = std::to_array({
    "youtube.com"sv,  "youtu.be"sv,        "ytimg.com"sv,         "googlevideo.com"sv, "youtube-nocookie.com"sv,
    "netflix.com"sv,  "nflxvideo.net"sv,   "nflximg.net"sv,       "twitch.tv"sv,       "ttvnw.net"sv,
    "jtvnw.net"sv,    "disneyplus.com"sv,  "hulu.com"sv,          "primevideo.com"sv,  "vimeo.com"sv,
    "vimeocdn.com"sv, "dailymotion.com"sv, "max.com"sv,           "peacocktv.com"sv,   "crunchyroll.com"sv,
    "kick.com"sv,     "bilibili.com"sv,    "paramountplus.com"sv,
});

// Ad networks and exchanges, recommendation and retargeting ads, analytics, tag managers and
// session recording, the ad and analytics hosts of large platforms (single hosts, so the
// platform itself keeps working), data brokers, and ad verification.
constexpr auto trackers = std::to_array({
    "doubleclick.net"sv,
    "googlesyndication.com"sv,
    "googleadservices.com"sv,
    "adnxs.com"sv,
    "rubiconproject.com"sv,
    "pubmatic.com"sv,
    "openx.net"sv,
    "criteo.com"sv,
    "casalemedia.com"sv,
    "amazon-adsystem.com"sv,
    "adsrvr.org"sv,
    "indexexchange.com"sv,
    "smartadserver.com"sv,
    "media.net"sv,
    "taboola.com"sv,
    "outbrain.com"sv,
    "adroll.com"sv,
    "google-analytics.com"sv,
    "googletagmanager.com"sv,
    "hotjar.com"sv,
    "mixpanel.com"sv,
    "segment.io"sv,
    "amplitude.com"sv,
    "fullstory.com"sv,
    "mouseflow.com"sv,
    "clarity.ms"sv,
    "quantserve.com"sv,
    "scorecardresearch.com"sv,
    "connect.facebook.net"sv,
    "bat.bing.com"sv,
    "analytics.google.com"sv,
    "ads.linkedin.com"sv,
    "ct.pinterest.com"sv,
    "analytics.tiktok.com"sv,
    "bluekai.com"sv,
    "krxd.net"sv,
    "demdex.net"sv,
    "exelator.com"sv,
    "liveramp.com"sv,
    "rlcdn.com"sv,
    "tapad.com"sv,
    "crwdcntrl.net"sv,
    "doubleverify.com"sv,
    "adsafeprotected.com"sv,
    "moatads.com"sv,
});

static_assert(games.size() == 40 && social.size() == 40 && video.size() == 23 && trackers.size() == 45);

}  // namespace

std::span<const std::string_view> domains(ContentCategory category) {
    switch (category) {
        case ContentCategory::games: return games;
        case ContentCategory::social: return social;
        case ContentCategory::video: return video;
        case ContentCategory::trackers: return trackers;
    }
    return {};
}

}  // namespace tolva::ContentCatalog
