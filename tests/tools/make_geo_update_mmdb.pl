#!/usr/bin/perl
# Writes the small location databases that the update tests install, with Debian's MaxMind DB
# writer (libmaxmind-db-writer-perl), into the folder named by the first argument, each beside its
# gzip form (".mmdb.gz", as the maker's server delivers them):
#   City-old.mmdb, City-new.mmdb   city layout built 2024-03-15 and 2024-05-15; 1.1.1.1 is in
#                                  Australia in the old one and in New Zealand in the new one;
#                                  the new one also places 203.0.113.0/24 (a documentation
#                                  range, which no shipped database places) in New Zealand
#   City-not-US.mmdb               8.8.8.8 in Germany
#   City-no-country.mmdb           8.8.8.8 with a location and no country
#   Country-type.mmdb              the city layout under a type that does not name a city database
#   ASN-old.mmdb, ASN-new.mmdb     network owners, the number of 8.8.8.8 a uint32 15169
#   ASN-text.mmdb                  the number written as text
#   ASN-wrong.mmdb                 8.8.8.8 owned by 15170
use strict;
use warnings;

use MaxMind::DB::Writer::Tree;

my $out = shift or die "usage: $0 OUTPUT-FOLDER\n";
mkdir $out unless -d $out;

my $march = 1_710_504_000;    # 2024-03-15 12:00 UTC
my $may   = 1_715_774_400;    # 2024-05-15 12:00 UTC

sub write_tree {
    my ($file, $tree, $epoch) = @_;
    $tree->_set_build_epoch($epoch);
    open my $fh, '>:raw', "$out/$file" or die "$out/$file: $!";
    $tree->write_tree($fh);
    close $fh or die "$out/$file: $!";
    system('gzip', '-n', '-k', '-f', "$out/$file") == 0 or die "gzip $out/$file failed\n";
}

my %city_types = (
    country  => 'map',
    location => 'map',
    names    => 'map',
    iso_code => 'utf8_string',
    latitude => 'double',
    longitude => 'double',
);

sub city {
    my ($type, %records) = @_;
    my $tree = MaxMind::DB::Writer::Tree->new(
        ip_version            => 6,
        record_size           => 24,
        database_type         => $type,
        languages             => ['en'],
        description           => { en => 'Test city database' },
        map_key_type_callback => sub { $city_types{ $_[0] } // 'utf8_string' },
        alias_ipv6_to_ipv4    => 1,
        # The documentation ranges are places in these databases, as the end-to-end runs need.
        remove_reserved_networks => 0,
    );
    $tree->insert_network($_, $records{$_}) for sort keys %records;
    return $tree;
}

sub place {
    my ($code, $latitude, $longitude) = @_;
    return { country => { iso_code => $code, names => { en => $code } },
             location => { latitude => $latitude, longitude => $longitude } };
}

my %us = ('8.8.8.0/24' => place('US', 37.751, -97.822));
write_tree('City-old.mmdb', city('Test-City', %us, '1.1.1.0/24' => place('AU', -33.494, 143.2104)), $march);
write_tree('City-new.mmdb',
    city('Test-City', %us, map { $_ => place('NZ', -41.2865, 174.7762) } '1.1.1.0/24', '203.0.113.0/24'), $may);
write_tree('City-not-US.mmdb', city('Test-City', '8.8.8.0/24' => place('DE', 51.2993, 9.491)), $may);
write_tree('City-no-country.mmdb',
    city('Test-City', '8.8.8.0/24' => { location => { latitude => 37.751, longitude => -97.822 } }), $may);
write_tree('Country-type.mmdb', city('Test-Country', %us), $may);

sub asn {
    my ($number_type, %records) = @_;
    my $tree = MaxMind::DB::Writer::Tree->new(
        ip_version            => 6,
        record_size           => 24,
        database_type         => 'Test-ASN',
        languages             => ['en'],
        description           => { en => 'Test network-owner database' },
        map_key_type_callback => sub { $_[0] eq 'autonomous_system_number' ? $number_type : 'utf8_string' },
        alias_ipv6_to_ipv4    => 1,
    );
    $tree->insert_network($_, $records{$_}) for sort keys %records;
    return $tree;
}

sub owner { return { autonomous_system_number => $_[0], autonomous_system_organization => $_[1] } }

write_tree('ASN-old.mmdb',
    asn('uint32', '8.8.8.0/24' => owner(15169, 'GOOGLE'), '1.1.1.0/24' => owner(13335, 'CLOUDFLARENET')), $march);
write_tree('ASN-new.mmdb',
    asn('uint32', '8.8.8.0/24' => owner(15169, 'Google LLC'), '1.1.1.0/24' => owner(13335, 'Cloudflare')), $may);
write_tree('ASN-text.mmdb', asn('utf8_string', '8.8.8.0/24' => owner('15169', 'GOOGLE')), $may);
write_tree('ASN-wrong.mmdb', asn('uint32', '8.8.8.0/24' => owner(15170, 'NOT GOOGLE')), $may);
