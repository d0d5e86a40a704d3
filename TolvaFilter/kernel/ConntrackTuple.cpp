/*
 * Fills the original-direction attributes of a conntrack object from a PacketTuple, with the
 * tuple's family choosing between the IPv4 and IPv6 attributes.
 */
#include "kernel/ConntrackTuple.h"

#include <arpa/inet.h>
#include <libnetfilter_conntrack/libnetfilter_conntrack.h>

namespace tolva {

void setOriginalTuple(nf_conntrack* ct, const PacketTuple& original) {
    const bool v4 = original.family == PacketTuple::Family::ipv4;
    nfct_set_attr_u8(ct, ATTR_ORIG_L3PROTO, v4 ? AF_INET : AF_INET6);
    nfct_set_attr(ct, v4 ? ATTR_ORIG_IPV4_SRC : ATTR_ORIG_IPV6_SRC, original.source.data());
    nfct_set_attr(ct, v4 ? ATTR_ORIG_IPV4_DST : ATTR_ORIG_IPV6_DST, original.destination.data());
    nfct_set_attr_u8(ct, ATTR_ORIG_L4PROTO, original.protocol);
    // The tuple keeps its ports in host order, while these attributes take network order.
    nfct_set_attr_u16(ct, ATTR_ORIG_PORT_SRC, htons(original.sourcePort));
    nfct_set_attr_u16(ct, ATTR_ORIG_PORT_DST, htons(original.destinationPort));
}

}  // namespace tolva
