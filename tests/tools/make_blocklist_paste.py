#!/usr/bin/env python3
"""Writes tests/fixtures/net/blocklist-paste.json: a paste for the own-blocklist editor and what
the editor must make of it, with Python's ipaddress module reading and writing every address,
as an independent check of the whole path (lines, comments, trimming, ranges, order).

    python3 tests/tools/make_blocklist_paste.py > tests/fixtures/net/blocklist-paste.json

The editor's rules on top of ipaddress: a comment runs from "#"; spaces and tabs are trimmed;
one pair of brackets and a zone ("%eth0") are dropped; an IPv4-mapped address is its IPv4
address; a range clears its host bits and a full-length range is the plain address; the list
is de-duplicated and sorted as plain text."""
import ipaddress
import json

BREAKS = "\n"
LINES = [
    "# my list",
    "10.0.0.0/8 # office",
    "192.168.1.7/24",
    "203.0.113.7/32",
    "  203.0.113.9\t",
    "203.0.113.9",
    "9.9.9.9",
    "10.0.0.1",
    "2001:DB8:0:0:0:0:0:1",
    "[2001:db8::2]",
    "fe80::1%eth0",
    "2001:db8:abcd:12::1/48",
    "2001:db8::5/128",
    "::ffff:8.8.8.8",
    "1.2.3.5/31",
    "0.0.0.0/0",
    "",
    "   # only a comment",
    "printer.local",
    "300.1.1.1",
    "10.0.0.1/33",
    "2001:db8::/129",
    "010.0.0.1",
    "1.2.3",
    "10.0.0.0/8/8",
]


def address(text):
    if text.startswith("[") and text.endswith("]"):
        text = text[1:-1]
    text = text.split("%", 1)[0]
    parsed = ipaddress.ip_address(text)
    if parsed.version == 6 and parsed.ipv4_mapped is not None:
        return parsed.ipv4_mapped
    return parsed


def canonical(entry):
    try:
        if "/" in entry:
            text, prefix = entry.split("/", 1)
            if not prefix.isdigit():
                return None
            network = ipaddress.ip_network(f"{address(text)}/{int(prefix)}", strict=False)
            if network.prefixlen == network.max_prefixlen:
                return str(network.network_address)
            return str(network)
        return str(address(entry))
    except ValueError:
        return None


def main():
    accepted, rejected = [], []
    for line in LINES:
        entry = line.split("#", 1)[0].strip(" \t")
        if not entry:
            continue
        result = canonical(entry)
        if result is None:
            rejected.append(entry)
        else:
            accepted.append(result)
    blocklist = sorted(set(accepted))
    print(json.dumps({"paste": BREAKS.join(LINES), "blocklist": blocklist, "rejected": rejected}, indent=2))


main()
