#pragma once

#include "rules/RuleStore.h"

// How a Settings control writes one field: the whole record is copied with the new value and
// assigned (observers hear of a change only), then stored, and a filter setting sent to the
// filter; storing and sending happen even when the value did not change, so a control always
// leaves the database and the filter with what it shows.
namespace sentora::SettingsBindings {

template <class Field, class Value>
void writeFilter(RuleStore& rules, Field tolva::FilterSettings::*field, Value value) {
    rules.editFilterSettings([&](tolva::FilterSettings& settings) { settings.*field = std::move(value); });
}

template <class Field, class Value>
void writeApp(RuleStore& rules, Field AppSettings::*field, Value value) {
    rules.editAppSettings([&](AppSettings& settings) { settings.*field = std::move(value); });
}

}  // namespace sentora::SettingsBindings
