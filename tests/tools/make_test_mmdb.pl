#!/usr/bin/perl
# Writes the small MaxMind DB files the geolocation tests read, with Debian's MaxMind DB writer
# (libmaxmind-db-writer-perl), into the folder named by the first argument:
#   City-24.mmdb, City-28.mmdb, City-32.mmdb  city layout, IPv6 trees holding IPv4 networks
#   City-v4.mmdb                              the same records in an IPv4 tree
#   ASN.mmdb                                  network-owner layout
#   Types-24.mmdb, Types-28.mmdb, Types-32.mmdb  every value type; in the 28- and 32-bit trees one
#                                             record lies past 16 MiB of data, so record values
#                                             use their high bits
use strict;
use warnings;
use utf8;

use MaxMind::DB::Writer::Tree;
use Math::Int128 qw(uint128);
use Math::Int64 qw(uint64);
use Scalar::Util qw(looks_like_number);

my $out = shift or die "usage: $0 OUTPUT-FOLDER\n";
mkdir $out unless -d $out;

# Fixed, so the files are the same on every build.
my $build_epoch = 1_706_745_599;

sub names { my %n = @_; return \%n }

my %city_records = (
    '8.8.8.0/24' => {
        continent => { code => 'NA', names => names(en => 'North America') },
        country   => { iso_code => 'US', names => names(en => 'United States', de => 'USA') },
        location  => { latitude => 37.751, longitude => -97.822, accuracy_radius => 1000 },
    },
    '81.2.69.0/24' => {
        city     => { geoname_id => 2643743, names => names(en => 'London', de => 'London', fr => 'Londres') },
        country  => { iso_code => 'GB', names => names(en => 'United Kingdom') },
        location => { latitude => 51.5142, longitude => -0.0931, time_zone => 'Europe/London' },
    },
    '89.160.20.0/24' => {
        city     => { names => names(en => 'Linköping', sv => 'Linköping') },
        country  => { iso_code => 'SE' },
        location => { latitude => 58.4167, longitude => 15.6167 },
    },
    # Coordinates stored as whole numbers: a uint32 latitude and an int32 longitude.
    '2.2.2.0/24' => {
        city     => { names => names(en => 'Whole') },
        country  => { iso_code => 'FR' },
        location => { latitude => 46, longitude => -2 },
    },
    # No location: not placed, although city and country are known.
    '5.5.5.0/24' => {
        city    => { names => names(en => 'Berlin') },
        country => { iso_code => 'DE' },
    },
    # A latitude written as text: not placed either.
    '6.6.6.0/24' => {
        city     => { names => names(en => 'Munich') },
        country  => { iso_code => 'DE' },
        location => { latitude => 'forty-eight', longitude => 11.58 },
    },
    '1.1.1.0/24' => {
        city     => { names => names(en => 'Sydney') },
        country  => { iso_code => 'AU' },
        location => { latitude => -33.494, longitude => 143.2104 },
    },
    '2001:4860::/32' => {
        country  => { iso_code => 'US' },
        location => { latitude => 37.751, longitude => -97.822 },
    },
    '2a02:2e0::/32' => {
        city     => { names => names(en => 'Frankfurt am Main') },
        country  => { iso_code => 'DE' },
        location => { latitude => 50.1188, longitude => 8.6843 },
    },
);

my %city_types = (
    city            => 'map',
    continent       => 'map',
    country         => 'map',
    location        => 'map',
    names           => 'map',
    code            => 'utf8_string',
    iso_code        => 'utf8_string',
    time_zone       => 'utf8_string',
    geoname_id      => 'uint32',
    accuracy_radius => 'uint16',
);

sub city_type {
    my ($key, $value) = @_;
    return $city_types{$key} if $city_types{$key};
    if ($key eq 'latitude' || $key eq 'longitude') {
        return 'utf8_string' unless looks_like_number($value);
        return 'double' unless $value == int($value);
        return $value < 0 ? 'int32' : 'uint32';
    }
    return 'utf8_string';    # the language keys of "names"
}

sub write_tree {
    my ($file, $tree) = @_;
    $tree->_set_build_epoch($build_epoch);
    open my $fh, '>:raw', "$out/$file" or die "$out/$file: $!";
    $tree->write_tree($fh);
    close $fh or die "$out/$file: $!";
}

sub city_tree {
    my ($ip_version, $record_size) = @_;
    my $tree = MaxMind::DB::Writer::Tree->new(
        ip_version            => $ip_version,
        record_size           => $record_size,
        database_type         => 'Test-City',
        languages             => [ 'en', 'de' ],
        description           => { en => 'Test city database' },
        map_key_type_callback => \&city_type,
        alias_ipv6_to_ipv4    => $ip_version == 6 ? 1 : 0,
    );
    for my $network (sort keys %city_records) {
        next if $ip_version == 4 && $network =~ /:/;
        $tree->insert_network($network, $city_records{$network});
    }
    return $tree;
}

write_tree("City-$_.mmdb", city_tree(6, $_)) for (24, 28, 32);
write_tree('City-v4.mmdb', city_tree(4, 24));

my $asn = MaxMind::DB::Writer::Tree->new(
    ip_version            => 6,
    record_size           => 28,
    database_type         => 'Test-ASN',
    languages             => ['en'],
    description           => { en => 'Test network-owner database' },
    map_key_type_callback => sub {
        return $_[0] eq 'autonomous_system_number' ? 'uint32' : 'utf8_string';
    },
    alias_ipv6_to_ipv4 => 1,
);
$asn->insert_network('8.8.8.0/24',
    { autonomous_system_number => 15169, autonomous_system_organization => 'GOOGLE' });
$asn->insert_network('1.1.1.0/24',
    { autonomous_system_number => 13335, autonomous_system_organization => 'CLOUDFLARENET' });
$asn->insert_network('89.160.20.0/24', { autonomous_system_number => 29518 });    # no organisation
$asn->insert_network('2001:4860::/32',
    { autonomous_system_number => 15169, autonomous_system_organization => 'GOOGLE' });
$asn->insert_network('9.9.9.0/24', { autonomous_system_number => 19281, autonomous_system_organization => 'QUAD9' });
write_tree('ASN.mmdb', $asn);

my %value_types = (
    text     => 'utf8_string',
    empty    => 'utf8_string',
    double   => 'double',
    float    => 'float',
    bytes    => 'bytes',
    uint16   => 'uint16',
    uint32   => 'uint32',
    uint64   => 'uint64',
    uint128  => 'uint128',
    negative => 'int32',
    positive => 'int32',
    yes      => 'boolean',
    no       => 'boolean',
    nested   => 'map',
    list     => [ 'array', 'map' ],
    numbers  => [ 'array', 'uint32' ],
    padding  => 'bytes',
    padding2 => 'bytes',
    far      => 'utf8_string',
);

sub types_tree {
    my ($record_size) = @_;
    my $tree = MaxMind::DB::Writer::Tree->new(
        ip_version            => 6,
        record_size           => $record_size,
        database_type         => 'Test-Types',
        languages             => ['en'],
        description           => { en => 'Every value type' },
        map_key_type_callback => sub { $value_types{ $_[0] } },
        alias_ipv6_to_ipv4    => 1,
    );
    my %every = (
        text     => 'Zürich ☃ 東京',
        empty    => '',
        double   => -1234.5678,
        float    => 3.25,
        bytes    => "\x00\x01\xfe\xff",
        uint16   => 65535,
        uint32   => 4294967295,
        uint64   => uint64('18446744073709551615'),
        uint128  => uint128('1208925819614629174706175'),    # 2^80 - 1: its low 64 bits are all ones
        negative => -2147483648,
        positive => 2147483647,
        yes      => 1,
        no       => 0,
        nested   => { text => 'inner', nested => { uint16 => 7, list => [ { yes => 1 }, { no => 0 } ] } },
        list     => [ { text => 'a' }, { text => 'b', double => 0.5 } ],
        numbers  => [ 1, 2, 3, 70000 ],
    );
    $tree->insert_network('8.8.8.0/24', \%every);
    $tree->insert_network('2a03:2880::/32', { %every, text => 'IPv6' });
    # With wider records, 18 MiB of data ahead of the last record puts its offset beyond 2^24,
    # where the high bits of a record count (one value holds at most about 16 MiB, so two).
    if ($record_size > 24) {
        my $half = 9 * 1024 * 1024;
        $tree->insert_network('9.9.9.0/24', { padding => "\x5a" x $half, padding2 => "\x5b" x $half });
        # The last prefix bit of 11.11.11/24 is 1 and of 12.12.12/24 is 0: both records of a node.
        $tree->insert_network('11.11.11.0/24', { far => 'beyond sixteen mebibytes', uint32 => 1 });
        $tree->insert_network('12.12.12.0/24', { far => 'left of its node' });
    }
    return $tree;
}

write_tree("Types-$_.mmdb", types_tree($_)) for (24, 28, 32);
