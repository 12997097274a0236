#!/usr/bin/env bash
# cmake --install into a scratch prefix, then what a new user meets there: every program answers
# --help and --version and refuses an unknown option, the manual pages read without a warning,
# verdimo-init makes a data directory and never overwrites one.
# usage: install_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf -- "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }
for file in bin/TALY15 bin/TALY15-2 bin/BUA bin/REA libexec/verdimo/verdimo-lock bin/verdimo-init bin/formc \
    bin/escp2pdf share/verdimo/TALY15.QSL \
    share/verdimo/TALY15.QFL share/verdimo/WORKCO.DB share/verdimo/TALY15.INI share/verdimo/TIMESH.AFF \
    share/man/man1/TALY15.1.gz share/man/man1/TALY15-2.1.gz share/man/man1/TALY15-1.1.gz \
    share/man/man1/verdimo-init.1.gz share/man/man1/BUA.1.gz share/man/man1/REA.1.gz share/man/man1/formc.1.gz \
    share/man/man1/escp2pdf.1.gz share/man/man5/TALY15.INI.5.gz share/doc/verdimo/copyright \
    share/doc/verdimo/changelog.gz; do
    [[ -e $prefix/$file ]] || fail "$file is not installed"
done

# Options, run in a scratch directory: a program that took --help for a name would leave it here.
cd "$scratch"
programs=(TALY15 TALY15-2 BUA REA verdimo-init formc escp2pdf)
[[ -e $prefix/bin/TALY15-1 ]] && programs+=(TALY15-1)
for program in "${programs[@]}"; do
    out=$("$prefix/bin/$program" --help </dev/null 2>&1)
    status=$?
    [[ $status -eq 0 && $out == usage:* ]] || fail "$program --help gave status $status: $out"
    out=$("$prefix/bin/$program" --version </dev/null 2>&1)
    status=$?
    [[ $status -eq 0 && $out == *" $version" ]] || fail "$program --version gave status $status: $out"
    out=$("$prefix/bin/$program" --no-such-option </dev/null 2>&1)
    status=$?
    [[ $status -eq 2 && $out == *usage:* ]] || fail "$program --no-such-option gave status $status: $out"
done
out=$("$prefix/bin/TALY15-2" extra </dev/null 2>&1)
[[ $? -eq 2 ]] || fail "TALY15-2 took an argument: $out"
[[ $(ls -A "$scratch" | grep -v '^prefix$') == "" ]] || fail "a program left files behind: $(ls -A "$scratch")"

# The manual pages, as man finds them once installed.
for page in "1 TALY15" "1 TALY15-2" "1 TALY15-1" "1 verdimo-init" "1 BUA" "1 REA" "1 formc" "1 escp2pdf" "5 TALY15.INI"; do
    read -r section name <<<"$page"
    warnings=$(MANWIDTH=80 man -M "$prefix/share/man" --warnings "$section" "$name" 2>&1 >/dev/null)
    [[ $? -eq 0 && -z $warnings ]] || fail "man $section $name: $warnings"
done

# The programs that start the terminal program load no PDF renderer: only escp2pdf does, and it
# makes a document of a printer file.
for program in TALY15 TALY15-1 TALY15-2; do
    loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$prefix/bin/$program" 2>&1)
    [[ $loaded != *libcairo* ]] || fail "$program loads cairo at its start"
done
printf '\033EInvoice\033F 1002\r\n\f' >"$scratch/PRINTER.PRN"
"$prefix/bin/escp2pdf" -o "$scratch/printed.pdf" "$scratch/PRINTER.PRN" || fail "escp2pdf on a printer file"
[[ $(head -c 5 "$scratch/printed.pdf" 2>/dev/null) == "%PDF-" ]] || fail "escp2pdf made no PDF"
rm -f "$scratch/PRINTER.PRN" "$scratch/printed.pdf"

# verdimo-init from the installed tree.
init=$prefix/bin/verdimo-init
"$init" "$scratch/office/data" >/dev/null || fail "verdimo-init on a new directory"
cmp -s "$scratch/office/data/TALY15.QFL" "$prefix/share/verdimo/TALY15.QFL" || fail "the form library was not copied"
[[ $(stat -c %a "$scratch/office/data") == 700 && $(stat -c %a "$scratch/office/data/WORKCO.DB") == 600 ]] ||
    fail "the data directory is not private"
echo "the office's own codes" >"$scratch/office/data/workco.db"
rm "$scratch/office/data/WORKCO.DB"
out=$("$init" "$scratch/office/data" 2>&1) || fail "verdimo-init on a ready directory"
[[ $out == *"Left as they were:"*workco.db* ]] || fail "verdimo-init did not say what it left: $out"
[[ ! -e $scratch/office/data/WORKCO.DB && $(cat "$scratch/office/data/workco.db") == "the office's own codes" ]] ||
    fail "verdimo-init overwrote a file"
touch "$scratch/afile"
for path in "$scratch/afile" "$scratch/afile/below" /proc/verdimo-init-test; do
    out=$("$init" "$path" 2>&1)
    [[ $? -eq 1 && $out == verdimo-init:* ]] || fail "verdimo-init $path: $out"
done
"$init" --demo "$scratch/office/data" >/dev/null 2>&1
[[ $? -eq 1 ]] || fail "the demo went into a directory with records"
if [[ $(id -u) -ne 0 ]]; then
    mkdir "$scratch/locked" && chmod 500 "$scratch/locked"
    "$init" "$scratch/locked" >/dev/null 2>&1
    [[ $? -eq 1 ]] || fail "verdimo-init on an unwritable directory"
fi
"$init" --seed 7 "$scratch/office/data" >/dev/null 2>&1
[[ $? -eq 2 ]] || fail "--seed without --demo was taken"
"$init" --demo "$scratch/demo1" >/dev/null && "$init" --demo "$scratch/demo2" >/dev/null || fail "verdimo-init --demo"
diff -r "$scratch/demo1" "$scratch/demo2" >/dev/null || fail "the demo office differs from one run to the next"
# The data check finds the demo office sound, changes nothing, and says so in its exit status.
out=$(cd "$scratch/demo1" && "$prefix/bin/TALY15-2" --check 2>&1)
[[ $? -eq 0 && $out == *"No problems found."* ]] || fail "TALY15-2 --check on the demo office: $out"
diff -r "$scratch/demo1" "$scratch/demo2" >/dev/null || fail "TALY15-2 --check changed the demo office"
printf 'x' >>"$scratch/demo2/CLIENT.DB"
out=$(cd "$scratch/demo2" && "$prefix/bin/TALY15-2" --check 2>&1)
[[ $? -eq 1 && $out == *"1 bytes left over"* ]] || fail "TALY15-2 --check on a part record: $out"

[[ $failures -eq 0 ]] && echo "all passed"
exit $((failures > 0))
