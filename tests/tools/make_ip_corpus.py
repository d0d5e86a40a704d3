#!/usr/bin/env python3
"""Writes tests/fixtures/net/ip-corpus.tsv: address and range texts with what Python's
ipaddress module makes of them, as an independent check of our parser and printer.

    python3 tests/tools/make_ip_corpus.py > tests/fixtures/net/ip-corpus.tsv

Lines:  addr <text> <canonical or -> <private 0/1>
        cidr <text> <canonical or ->
        contains <range> <address> <0/1>
IPv4-compatible IPv6 addresses (::a.b.c.d) are left out: the C library prints them dotted,
Python in hexadecimal groups."""
import ipaddress
import random

rng = random.Random(20261216)
PRIVATE = [ipaddress.ip_network(n) for n in (
    "0.0.0.0/8", "10.0.0.0/8", "127.0.0.0/8", "100.64.0.0/10", "169.254.0.0/16", "172.16.0.0/12",
    "192.168.0.0/16", "::/128", "::1/128", "fe80::/10", "fc00::/7")]
INTERESTING_V4 = [0, 10, 100, 127, 169, 172, 192, 1, 8, 203, 224, 255]


def v4():
    first = rng.choice(INTERESTING_V4) if rng.random() < 0.6 else rng.randrange(256)
    return ipaddress.IPv4Address(bytes([first] + [rng.randrange(256) for _ in range(3)]))


def v6():
    groups = [rng.choice([0, 0, 0, rng.randrange(1 << 16)]) for _ in range(8)]
    if rng.random() < 0.3:
        groups[0] = rng.choice([0xfe80, 0xfebf, 0xfec0, 0xfc00, 0xfdff, 0x2001, 0xff02])
    address = ipaddress.IPv6Address(b"".join(g.to_bytes(2, "big") for g in groups))
    if address.packed[:12] == bytes(12) and address.packed[12:14] != bytes(2):
        return None  # IPv4-compatible: printed differently, left out
    return address


def address_text(address):
    text = str(address) if address.version == 4 else address.exploded
    if address.version == 6 and rng.random() < 0.5:
        text = str(address)
    return text.upper() if rng.random() < 0.2 else text


def canonical(address):
    if address.version == 6 and address.ipv4_mapped is not None:
        return address.ipv4_mapped
    return address


def is_private(address):
    return any(address in network for network in PRIVATE if network.version == address.version)


def main():
    lines = []
    for _ in range(1500):
        address = v4() if rng.random() < 0.5 else v6()
        if address is None:
            continue
        lines.append(("addr", address_text(address), str(canonical(address)), str(int(is_private(canonical(address))))))
    for _ in range(300):
        mapped = ipaddress.IPv6Address(b"\0" * 10 + b"\xff\xff" + v4().packed)
        lines.append(("addr", "::ffff:" + str(mapped.ipv4_mapped), str(mapped.ipv4_mapped),
                      str(int(is_private(mapped.ipv4_mapped)))))
    for bad in ("1.2.3", "256.1.1.1", "01.2.3.4", "1.2.3.4.5", ":::", "1::2::3", "12345::", "abc", "1.2.3.4:80",
                "g::1", "::ffff:1.2.3", "1:2:3:4:5:6:7:8:9"):
        lines.append(("addr", bad, "-", "0"))
    for _ in range(800):
        address = v4() if rng.random() < 0.5 else v6()
        if address is None:
            continue
        prefix = rng.randrange(address.max_prefixlen + 1)
        network = ipaddress.ip_network(f"{address}/{prefix}", strict=False)
        lines.append(("cidr", f"{address_text(address)}/{prefix}", str(network)))
        for _ in range(3):
            probe = v4() if rng.random() < 0.5 else v6()
            if probe is None:
                continue
            if rng.random() < 0.5 and network.num_addresses > 1:
                offset = rng.randrange(min(network.num_addresses, 1 << 62))
                probe = network.network_address + offset
            probe = canonical(probe)
            inside = probe.version == network.version and probe in network
            lines.append(("contains", str(network), str(probe), str(int(inside))))
    for fields in lines:
        print("\t".join(fields))


main()
