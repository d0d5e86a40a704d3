#!/usr/bin/perl
# Writes a small city-layout MaxMind DB file with a given build epoch, with Debian's MaxMind DB
# writer (libmaxmind-db-writer-perl):  make_epoch_mmdb.pl OUTPUT-FILE BUILD-EPOCH
use strict;
use warnings;

use MaxMind::DB::Writer::Tree;

my ($out, $epoch) = @ARGV;
die "usage: $0 OUTPUT-FILE BUILD-EPOCH\n" unless defined $epoch;

my $tree = MaxMind::DB::Writer::Tree->new(
    ip_version            => 6,
    record_size           => 24,
    database_type         => 'Test-City',
    languages             => ['en'],
    description           => { en => 'Test city database' },
    map_key_type_callback => sub { 'utf8_string' },
    alias_ipv6_to_ipv4    => 1,
);
$tree->insert_network('8.8.8.0/24', { iso_code => 'US' });
$tree->_set_build_epoch($epoch);
open my $fh, '>:raw', $out or die "cannot write $out: $!\n";
$tree->write_tree($fh);
close $fh;
