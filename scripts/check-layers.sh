#!/usr/bin/env bash
# Fails when sync/, app/ or cli/ reach a database around its door: erp/ is the only way to the
# ERP database and pos/ the only way to the POS. Refused there: the connection class
# (db::Connection), the headers of the connection and of the datasets (db/connection.h,
# db/dataset.h), the ERP connection member (erpDatabase), the connection under another name
# (erp::Database, pos::Database, databaseOf), and SQL text in a string literal (a
# select, insert, update, delete, execute block or merge with its from, into, set or where;
# adjacent literals are read as one). Comments are not read. Tests and tools are not checked.
# The connector's own record of imported orders (an SQLite file, sync/imported_orders.cpp) is no
# ERP or POS database: a statement on its table imported_orders is not refused.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'sync/*.cpp' 'sync/*.h' 'app/*.cpp' 'app/*.h' 'cli/*.cpp' 'cli/*.h')
perl -e '
use strict;
use warnings;
my $found = 0;
sub refuse {
    my ($file, $line, $what) = @_;
    print STDERR "$file:$line: $what: sync/, app/ and cli/ reach the ERP database through a named operation of erp/ "
        . "and the POS through pos/; add one there (with its statement) and call it.\n";
    $found++;
}
for my $file (@ARGV) {
    open(my $in, "<", $file) or die "$file: $!\n";
    my $text = do { local $/; <$in> };
    close($in);
    my ($code, @literals) = ("");
    my $line = 1;
    while ($text =~ m{\G(?:(//[^\n]*)|(/\*.*?\*/)|((?:u8|[uUL])?"(?:[^"\\\n]|\\.)*")|(\x27(?:[^\x27\\\n]|\\.)*\x27)|(.))}gsc) {
        my $token = $&;
        if (defined $1 || defined $2) {
            $code .= "\n" x ($token =~ tr/\n//);
        } elsif (defined $3) {
            my ($body) = $token =~ /"(.*)"$/s;
            # A literal right after another (only blanks between) goes on the same statement.
            if (@literals && $literals[-1]{end} == length($code)) {
                $literals[-1]{text} .= $body;
            } else {
                push @literals, { line => $line, text => $body };
            }
            $code .= "\"\"";
            $literals[-1]{end} = length($code);
        } elsif (defined $4) {
            $code .= "\x27 \x27";
        } else {
            $code .= $token;
            if ($token =~ /\s/ && @literals && $literals[-1]{end} == length($code) - 1) {
                $literals[-1]{end} = length($code);
            }
        }
        $line += ($token =~ tr/\n//);
    }
    my $number = 0;
    for my $textLine (split /\n/, $text, -1) {
        $number++;
        refuse($file, $number, "an include of $1") if $textLine =~ m{^\s*#\s*include\s*"(db/(?:connection|dataset)\.h)"};
    }
    $number = 0;
    for my $codeLine (split /\n/, $code, -1) {
        $number++;
        refuse($file, $number, "the ERP or POS connection (db::Connection)") if $codeLine =~ /\bdb::Connection\b/;
        refuse($file, $number, "the ERP connection (erpDatabase)") if $codeLine =~ /\berpDatabase\b/;
        refuse($file, $number, "a name of the connection ($1)") if $codeLine =~ /\b((?:erp|pos)::Database|databaseOf)\b/;
    }
    for my $literal (@literals) {
        my $sql = $literal->{text};
        refuse($file, $literal->{line}, "SQL text \"" . substr($sql, 0, 60) . "\"")
            if $sql =~ /\b(?:select|insert|update|delete|execute\s+block|merge)\b.*\b(?:from|into|set|where)\b/is
            && $sql !~ /\b(?:from|into|update)\s+imported_orders\b/i;
    }
}
exit($found ? 1 : 0);
' "${files[@]}"
echo "layers: ${#files[@]} files of sync/, app/ and cli/ reach the databases through erp/ and pos/"
