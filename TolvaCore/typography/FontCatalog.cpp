/*
 * Holds the font catalogue and answers which fonts suit a role and a script. Lookups by id hand
 * out pointers and references into one constant list that lives as long as the process, so callers
 * may keep them, while `options` returns copies. `serves` is the single test of suitability,
 * applied to each entry in turn.
 */
#include "typography/FontCatalog.h"

#include <algorithm>

namespace tolva::FontCatalog {
namespace {

using enum ScriptGroup;
using enum TextRole;

}  // namespace

const std::vector<FontOption>& all() {
    // Each entry gives id, name, scripts, roles and faces in that order. The empty face map of
    // "system" is what makes `isSystem` true for it.
    static const std::vector<FontOption> catalogue = {
        {"system", "System", {latin, cyrillic, arabic, chinese}, {heading, body, number}, {}},
        {"saira-stencil", "Saira Stencil", {latin}, {heading, number}, {{400, "SairaStencilOne-Regular"}}},
        {"black-ops", "Black Ops One", {latin}, {heading, number}, {{400, "BlackOpsOne-Regular"}}},
        {"rajdhani",
         "Rajdhani",
         {latin},
         {heading, body, number},
         {{500, "Rajdhani-Medium"}, {600, "Rajdhani-SemiBold"}, {700, "Rajdhani-Bold"}}},
        {"russo-one", "Russo One", {latin, cyrillic}, {heading, number}, {{400, "RussoOne-Regular"}}},
        {"almarai",
         "Almarai",
         {arabic, latin},
         {heading, body, number},
         {{300, "Almarai-Light"}, {400, "Almarai-Regular"}, {700, "Almarai-Bold"}, {800, "Almarai-ExtraBold"}}},
        {"vigila-stencil",
         "Vigila Stencil",
         {arabic, latin, chinese},
         {heading, number},
         {{800, "VigilaStencil-Regular"}}},
        {"changa", "Changa", {arabic, latin}, {heading}, {{400, "Changa-Regular"}}},
        {"zcool-qingke", "ZCOOL QingKe HuangYou", {chinese}, {heading}, {{400, "ZCOOLQingKeHuangYou-Regular"}}},
    };
    return catalogue;
}

const FontOption& stencil() {
    // Dereferenced unchecked, so the catalogue must keep this id. The qualified name is needed
    // because the variable `option` already hides the function in its own initialiser.
    static const FontOption& option = *FontCatalog::option("vigila-stencil");
    return option;
}

bool serves(const FontOption& option, TextRole role, ScriptGroup script) {
    // For numbers in Chinese, Rajdhani is offered although it lists only latin; for Chinese body
    // text it is not.
    const ScriptGroup tested = role == number ? latin : script;
    return option.roles.contains(role) && option.scripts.contains(tested);
}

std::vector<FontOption> options(TextRole role, ScriptGroup script) {
    std::vector<FontOption> offered;
    std::ranges::copy_if(all(), std::back_inserter(offered),
                         [&](const FontOption& option) { return serves(option, role, script); });
    return offered;
}

const FontOption* option(std::string_view id) {
    const auto& catalogue = all();
    const auto found = std::ranges::find(catalogue, id, &FontOption::id);
    return found == catalogue.end() ? nullptr : &*found;
}

}  // namespace tolva::FontCatalog
