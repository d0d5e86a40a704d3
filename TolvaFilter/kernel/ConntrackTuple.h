#pragma once

#include "kernel/PacketTuple.h"

struct nf_conntrack;

namespace tolva {

// Names the connection whose original direction is `original` in a conntrack object, for a
// request about that one entry.
void setOriginalTuple(nf_conntrack* ct, const PacketTuple& original);

}  // namespace tolva
