#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one table from the symbol names the pages use ("shield.lefthalf.filled") to the open icon
// files that draw them. The files live in the application's resources, under "Symbols/".
namespace sentora::SymbolTable {

enum class IconSet { material, lucide };

struct SymbolFile {
    IconSet set;
    std::string_view name;  // the file's name without ".svg"
};

struct Entry {
    std::string_view symbol;
    SymbolFile file;
};

std::span<const Entry> entries();
// Nothing for a name the table does not hold: the caller draws no glyph.
std::optional<SymbolFile> file(std::string_view symbol);
// "material/shield-fill.svg", below the resources' "Symbols" folder.
std::string relativePath(const SymbolFile& file);

}  // namespace sentora::SymbolTable
