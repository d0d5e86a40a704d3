#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/Hashing.h"
#include "geo/Coord.h"
#include "geo/GeoResult.h"

namespace tolva {

// Places the text of a remote address on the globe, and knows the home coordinate toward which
// anycast networks are placed. Implementations guard themselves: any thread may ask.
class GeoResolver {
public:
    virtual ~GeoResolver() = default;

    virtual std::optional<GeoResult> resolve(std::string_view address) const = 0;
    virtual Coord homeCoord() const = 0;
};

// Answers from a fixed table, under exactly the text given; its home is 0, 0.
class FakeGeoResolver final : public GeoResolver {
public:
    using Table = std::unordered_map<std::string, GeoResult, TransparentStringHash, std::equal_to<>>;

    explicit FakeGeoResolver(Table table) : table_(std::move(table)) {}

    // GeoResolver
    std::optional<GeoResult> resolve(std::string_view address) const override {
        const auto it = table_.find(address);
        return it == table_.end() ? std::nullopt : std::optional(it->second);
    }
    Coord homeCoord() const override { return {}; }

private:
    Table table_;
};

}  // namespace tolva
