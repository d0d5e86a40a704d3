/*
 * Gives a content shield its display parts through three separate lookups: a translated sentence,
 * a symbol name and a colour. They share no state and can be called in any order. None of the
 * switches has a default case, so a compiler that warns about unhandled enum values can point at
 * each place that needs a new shield.
 */
#include "parental/ShieldLook.h"

#include "foundation/Localization.h"

namespace sentora::ShieldLook {

using tolva::Shield;

std::string blurb(Shield shield) {
    switch (shield) {
        case Shield::nsfw: return tolva::localized("Adult and explicit sites.");
        case Shield::gambling: return tolva::localized("Betting, casino and lottery sites.");
        case Shield::drugs: return tolva::localized("Sites that sell or promote drugs.");
        case Shield::gaming: return tolva::localized("Game stores, launchers, online games and browser-game sites.");
        case Shield::adsTrackers: return tolva::localized("Advertising and tracking servers, in every app.");
        case Shield::malwareScams: return tolva::localized("Known malware, phishing and scam sites.");
        case Shield::socialMedia:
            return tolva::localized("Facebook, Instagram, TikTok, Snapchat, X and other social networks.");
    }
    // Reached only by a value that matches no case; the caller then gets an empty sentence.
    return {};
}

// The result points to a string literal, which lives as long as the program, so callers must not
// free it.
const char* symbol(Shield shield) {
    switch (shield) {
        case Shield::nsfw: return "eye.slash";
        case Shield::gambling: return "suit.club";
        case Shield::drugs: return "pills";
        case Shield::gaming: return "gamecontroller";
        case Shield::adsTrackers: return "megaphone";
        case Shield::malwareScams: return "ladybug";
        case Shield::socialMedia: return "bubble.left.and.bubble.right";
    }
    return "";
}

const GlowColor& glowColor(Shield shield) {
    switch (shield) {
        case Shield::nsfw: return GlowColor::rose;
        case Shield::gambling: return GlowColor::amber;
        case Shield::drugs: return GlowColor::emerald;
        case Shield::gaming: return GlowColor::skyViolet;
        case Shield::adsTrackers: return GlowColor::orange;
        case Shield::malwareScams: return GlowColor::roseFuchsia;
        case Shield::socialMedia: return GlowColor::cyanBlue;
    }
    // A reference has to refer to some colour, so a value without a case shares the one of `nsfw`
    // instead of getting an empty result.
    return GlowColor::rose;
}

}  // namespace sentora::ShieldLook
