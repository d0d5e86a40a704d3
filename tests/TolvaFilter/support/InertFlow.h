#pragma once

#include "source/SourceFlow.h"

namespace tolva::testing {

// A flow whose resumes go nowhere: for code that is handed a flow and only reads it.
class InertFlow final : public SourceFlow {
public:
    explicit InertFlow(FlowDescription description = {.identifier = UUID::random()})
        : SourceFlow(std::move(description)) {}

protected:
    void applyResume(const NewFlowVerdict&) override {}
    void resumedAgain(const NewFlowVerdict&) override {}
};

}  // namespace tolva::testing
