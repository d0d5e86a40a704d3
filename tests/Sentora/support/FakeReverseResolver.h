/*
 * Parks each reverse look-up in a list, so a test decides when, in what order and whether its
 * answer arrives.
 */
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "connections/ReverseDNS.h"

namespace sentora {

// Reverse look-ups that wait until the test answers them.
class FakeReverseResolver final : public ReverseDNS::Resolver {
public:
    struct Pending {
        std::string address;
        ReverseDNS::Answer answer;
    };

    explicit FakeReverseResolver(std::vector<Pending>& pending) : pending_(pending) {}

    void resolve(std::string address, ReverseDNS::Answer answer) override {
        pending_.push_back({std::move(address), std::move(answer)});
    }

private:
    // Held by reference, so the list must outlive the resolver.
    std::vector<Pending>& pending_;
};

}  // namespace sentora
