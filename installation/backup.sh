#!/bin/sh
# BUA and REA, one script under two names. Both work on the data files of the current directory
# (the data directory) and the backup folder: the "backup" key of TALY15.INI, else
# $VERDIMO_BACKUP, else BACKUP in the data directory.
#
# BUA backs the data files up into a tar archive named by date and time.
# REA [--yes] [--take-printer-and-backup] [ARCHIVE] restores them: from ARCHIVE, or from the backup
# the user chooses among those of the folder, newest first; --yes takes the newest (or ARCHIVE)
# without asking. The files it replaces are first kept in SAFETY/ of the data directory and put
# back if the restore fails. The office's own settings that name a program or a place outside the
# data directory stay as they are unless --take-printer-and-backup is given.
#
# Both hold the data directory's lock while they work, as TALY15-2 does: started from TALY15's
# menu they are handed TALY15's, run by hand they take it and are refused while TALY15 works.
set -eu
umask 077
version=@PROJECT_VERSION@
program=$(basename -- "$0")
newline='
'

say() { printf '%s\n' "$*"; }

pause() {
    if [ -t 0 ]; then
        printf 'Press Enter to return to Verdimo. '
        read -r _ || true
    fi
}

# Ends with a message the user can read before the program's screen comes back.
finish() {
    status=$1
    shift
    say "$@"
    pause
    exit "$status"
}

usage() {
    if [ "$program" = REA ]; then
        say "usage: REA [--yes] [--take-printer-and-backup] [ARCHIVE]"
    else
        say "usage: BUA"
    fi
}

help() {
    usage
    if [ "$program" = REA ]; then
        say "Restores the data files of the current directory from a backup made by BUA: the one"
        say "chosen from the backups of the backup folder, newest first, or ARCHIVE. The files it"
        say "replaces are kept in SAFETY/ and put back if the restore fails. This office's printer"
        say "and backup settings in TALY15.INI are kept. See TALY15(1) and TALY15.INI(5)."
        say ""
        say "  --yes      restore the newest backup (or ARCHIVE) without asking"
        say "  --take-printer-and-backup"
        say "             take the backup's printer and backup settings as well"
    else
        say "Backs up the data files of the current directory (records, indexes, notes, layouts,"
        say "TALY15.INI and the journal of a save left unfinished) into a tar archive in the backup"
        say "folder. See TALY15(1) and TALY15.INI(5)."
    fi
    say ""
    say "  --help     show this text and end"
    say "  --version  show the version and end"
}

upper() { printf '%s' "$1" | tr '[:lower:]' '[:upper:]'; }

# The data directory's locks (below), installed beside the folder of this script.
locker=$(dirname -- "$(readlink -f -- "$0")")/../libexec/verdimo/verdimo-lock

# Record, index, notes and layout files, the settings, and the journal of a save that was stopped
# half way (the next start of TALY15 finishes it), matched in any letter case.
is_data_file() {
    case $(upper "$1") in
        *.DB | *.DBF | *.NDX | *.NOT | *.AFF | *.NEW | TALY15.INI | SAVE.JNL) return 0 ;;
    esac
    return 1
}

# The file of this folder the programs open for the name: the name itself, else the name in
# another letter case; the name when there is none.
present_name() {
    if [ -e "$1" ] || [ -L "$1" ]; then
        say "$1"
        return
    fi
    for file in *; do
        if [ "$(upper "$file")" = "$(upper "$1")" ]; then
            say "$file"
            return
        fi
    done
    say "$1"
}

# The data directory's lock, held until this command ends. From TALY15's menu the lock is handed
# on: VERDIMO_LOCK_FD names the descriptor of TALY15's, which this shell inherited; the backup
# ($1 shared) shares it with the clerks at work, the restore ($1 exclusive) must have it alone.
# Run by hand, either takes it alone, and is refused while TALY15 or TALY15-2 works here: a backup is then taken between two
# saves, and a restore never replaces a file under a save. The lock is a lock of the open file of
# descriptor 9 (or of the handed one), which verdimo-lock takes and which lasts while this shell
# and what it starts keep that descriptor open.
hold_data_directory() {
    handed_use=$1
    [ -x "$locker" ] || finish 1 "The data folder $PWD cannot be locked: $locker is missing; nothing was done."
    lock=$(present_name TALY15.LCK)
    handed=${VERDIMO_LOCK_FD:-}
    if ! { command exec 9<>"$lock"; } 2>/dev/null && ! { command exec 9<"$lock"; } 2>/dev/null; then
        if [ -e "$lock" ]; then
            finish 1 "The lock file $lock of the data folder $PWD cannot be opened; nothing was done."
        fi
        # No program can save in a folder it cannot write, nor make the lock file there.
        [ "$program" = BUA ] && return
        finish 1 "The data folder $PWD cannot be written to (is it read-only?); nothing was restored."
    fi
    status=0
    holders=$("$locker" "$handed_use" "$program" 9 $$) || status=$?
    case $status in
        0) return ;;
        1)
            holders=${holders:-TALY15 or TALY15-2}
            [ -z "$handed" ] || [ "$program" != REA ] ||
                finish 1 "The data folder $PWD is in use by $holders as well; a restore needs it alone. Try again once they have ended; nothing was done."
            finish 1 "The data folder $PWD is in use by $holders. Use File Maintance in TALY15, or wait until it has ended; nothing was done." ;;
    esac
    finish 1 "The lock file $lock of the data folder $PWD cannot be locked ($holders); nothing was done."
}

# The value of the last "backup = ..." line of TALY15.INI (whatever the file's letter case).
configured_folder() {
    file=$(present_name TALY15.INI)
    [ -f "$file" ] || return 0
    sed -n 's/^[[:space:]]*[Bb][Aa][Cc][Kk][Uu][Pp][[:space:]]*=[[:space:]]*//p' "$file" |
        sed 's/[[:space:]]*$//' | tail -n 1
}

# Sets $folder, and $configured when TALY15.INI names it (such a folder is never made here: a
# USB stick that is not plugged in must not become an empty folder on the disk).
find_folder() {
    folder=$(configured_folder)
    configured=
    if [ -n "$folder" ]; then
        configured=1
        case $folder in "~/"*) folder=$HOME/${folder#"~/"} ;; esac
    else
        folder=${VERDIMO_BACKUP:-BACKUP}
    fi
    if [ -e "$folder" ] && [ ! -d "$folder" ]; then
        finish 1 "The backup folder $folder is a file, not a folder; nothing was done."
    fi
    if [ -n "$configured" ] && [ ! -d "$folder" ]; then
        finish 1 "The backup folder $folder (set in TALY15.INI) is not there; is the disk or USB stick plugged in? Nothing was done."
    fi
}

backup() {
    hold_data_directory shared
    set --
    for file in *; do
        if [ -f "$file" ] && [ ! -L "$file" ] && is_data_file "$file"; then
            set -- "$@" "$file"
        fi
    done
    [ "$#" -gt 0 ] || finish 0 "There are no data files here to back up."
    find_folder
    mkdir -p -- "$folder" 2>/dev/null || finish 1 "The backup folder $folder cannot be made; nothing was written."
    # In a subshell: a failed redirection of ":" would end this shell.
    if [ ! -w "$folder" ] || ! (: >"$folder/.verdimo-write-test") 2>/dev/null; then
        finish 1 "The backup folder $folder cannot be written to (is it read-only or write-protected?); nothing was written."
    fi
    rm -f -- "$folder/.verdimo-write-test"
    archive=$folder/TALY15-$(date +%Y%m%d-%H%M%S).tar
    if [ -e "$archive" ]; then
        finish 1 "A backup named $archive is already there; wait a second and try again."
    fi
    # Read between the clerks' saves, so that no save is half in it. Read back before it counts: a
    # full or failing stick must not leave a backup that looks whole.
    if "$locker" read tar -cf "$archive.part" -- "$@" 2>/dev/null && tar -tf "$archive.part" >/dev/null 2>&1 &&
        sync -- "$archive.part" 2>/dev/null && mv -- "$archive.part" "$archive"; then
        sync -- "$folder" 2>/dev/null || true
        finish 0 "Backed up $# data files to $archive."
    fi
    rm -f -- "$archive.part"
    finish 1 "The backup to $folder failed (is it full?); nothing was written."
}

# The backups of the folder, newest first, one a line.
list_backups() {
    for candidate in "$folder"/TALY15-*.tar; do
        [ -f "$candidate" ] && say "$candidate"
    done | sort -r
}

# "2026-12-30 20:41:07" for .../TALY15-20261230-204107.tar.
when() {
    stamp=${1##*/TALY15-}
    stamp=${stamp%.tar}
    case $stamp in
        [0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]-[0-9][0-9][0-9][0-9][0-9][0-9])
            say "$(printf '%s' "$stamp" | sed 's/^\(....\)\(..\)\(..\)-\(..\)\(..\)\(..\)$/\1-\2-\3 \4:\5:\6/')" ;;
        *) say "$stamp" ;;
    esac
}

choose_backup() {
    backups=$(list_backups)
    [ -n "$backups" ] || finish 1 "There is no backup in $folder to restore."
    if [ -n "$yes" ]; then
        archive=$(say "$backups" | head -n 1)
        return
    fi
    [ -t 0 ] || finish 1 "Restoring needs an answer; run REA --yes to restore the newest backup without asking."
    say "Backups in $folder, newest first:"
    count=0
    old_ifs=$IFS
    IFS=$newline
    for candidate in $backups; do
        count=$((count + 1))
        [ "$count" -le 20 ] && printf '%4d  %s\n' "$count" "$(when "$candidate")"
    done
    IFS=$old_ifs
    [ "$count" -gt 20 ] && say "      (and $((count - 20)) older ones)"
    printf 'Number of the backup to restore (Enter for 1, Q to go back): '
    read -r answer || answer=q
    case $answer in
        "") answer=1 ;;
        q | Q) finish 0 "Nothing was restored." ;;
    esac
    case $answer in
        *[!0-9]* | 0*) finish 0 "There is no backup number $answer; nothing was restored." ;;
    esac
    [ "$answer" -le "$count" ] || finish 0 "There is no backup number $answer; nothing was restored."
    archive=$(say "$backups" | sed -n "${answer}p")
}

# Puts the data directory back as it was: the restored files go, the safety copy comes back.
roll_back() {
    old_ifs=$IFS
    IFS=$newline
    for member in $moved; do rm -f -- "./$member"; done
    IFS=$old_ifs
    if [ -n "$safety" ] && ! tar -xf "$safety" --no-same-owner 2>/dev/null; then
        finish 1 "Restoring failed, and so did putting the files back: they are all in $safety."
    fi
}

# The settings that may choose what runs or where files go: every key of TALY15.INI but the plain
# ones below (printer and backup among them), read as the programs read the file.
plain_settings="city state zip sound"
settings_awk='
    BEGIN { n = split(plain, names, " "); for (i = 1; i <= n; i++) is_plain[names[i]] = 1 }
    function trim(s) { sub(/^[ \t\r]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    # Sets key and value for a "key = value" line; comments, blank lines and lines without "="
    # set nothing.
    function setting(line,   eq) {
        line = trim(line)
        if (line == "" || line ~ /^[;#]/ || (eq = index(line, "=")) == 0) return 0
        key = tolower(trim(substr(line, 1, eq - 1)))
        value = trim(substr(line, eq + 1))
        return 1
    }
    function outside(line) { return setting(line) && !(key in is_plain) }
'

# "key = value" of each outside setting of the file (the last line of a key counts), sorted.
outside_settings() {
    LC_ALL=C awk -v plain="$plain_settings" "$settings_awk"'
        outside($0) { found[key] = value }
        END { for (k in found) print k " = " found[k] }' "$1" | LC_ALL=C sort
}

# The backup's settings file ($1) with the outside settings of this office's ($2, none when empty)
# in place of its own: the office's lines first, within what the programs read of a long file.
merged_settings() {
    LC_ALL=C awk -v plain="$plain_settings" -v office="$2" "$settings_awk"'
        FILENAME == office { if (outside($0)) { if (!kept++) print "# Kept from this office when a backup was restored:"; print }; next }
        !outside($0)' ${2:+"$2"} "$1"
}

# Each member must be a plain file no larger than a data file can be, nor than the archive: BUA
# writes every file whole, so a larger one is sparse or forged and would unpack into more than the
# disk may hold. Record numbers and notes positions are 32-bit: a notes file stays below 2 GiB, any
# other data file below 2147483647 records of the longest record, an employee's 374 bytes.
# Says the first member that is not fit and why; nothing when all are.
unfit_member() {
    { say "$members"; say "//"; say "$details"; } | LC_ALL=C awk -v archive="$(wc -c <"$1")" '
        !listed && $0 == "//" { listed = 1; next }
        !listed { name[++names] = $0; next }
        {
            type = substr($1, 1, 1); size = $3; member = name[++n]
            most = toupper(member) ~ /\.NOT$/ ? 2147483648 : 2147483647 * 374
            if (type == "h") why = "as a hard link to another file"
            else if (type == "l") why = "as a symbolic link"
            else if (type == "b" || type == "c") why = "as a device"
            else if (type == "p") why = "as a FIFO"
            else if (type != "-") why = "as something other than a plain file"
            else if (size + 0 > most) why = "of " size " bytes, larger than such a data file can be"
            else if (size + 0 > archive + 0) why = "of " size " bytes, larger than the archive itself (a sparse or forged member)"
            else next
            print member " " why
            exit
        }'
}

restore() {
    hold_data_directory exclusive
    if [ -n "$archive" ]; then
        [ -f "$archive" ] || finish 1 "There is no backup $archive to restore."
    else
        find_folder
        choose_backup
    fi
    # The whole archive must read, and hold only plain data file names straight in it: nothing may
    # land outside this folder.
    members=$(tar -tf "$archive" 2>/dev/null) || finish 1 "$archive is damaged or cut short and cannot be read to its end; nothing was restored."
    count=0
    upper_names=
    old_ifs=$IFS
    IFS=$newline
    for member in $members; do
        case $member in
            */* | -* | . | ..) IFS=$old_ifs; finish 1 "$archive holds $member, which is not a file of this data folder; nothing was restored." ;;
        esac
        is_data_file "$member" || { IFS=$old_ifs; finish 1 "$archive holds $member, which is not a data file; nothing was restored."; }
        case "$newline$upper_names$newline" in
            *"$newline$(upper "$member")$newline"*) IFS=$old_ifs; finish 1 "$archive holds $member twice; nothing was restored." ;;
        esac
        upper_names=$upper_names$newline$(upper "$member")
        count=$((count + 1))
    done
    IFS=$old_ifs
    [ "$count" -gt 0 ] || finish 1 "$archive holds no data files; nothing was restored."
    details=$(LC_ALL=C tar --numeric-owner -tvf "$archive" 2>/dev/null) || finish 1 "$archive is damaged or cut short and cannot be read to its end; nothing was restored."
    unfit=$(unfit_member "$archive")
    [ -z "$unfit" ] || finish 1 "$archive holds $unfit, which a backup made by BUA never does; nothing was restored."

    work=$(mktemp -d ./.restore.XXXXXX 2>/dev/null) || finish 1 "This data folder cannot be written to; nothing was restored."
    safety=
    moved=
    trap 'rm -rf -- "$work"' EXIT

    # This office's printer and backup settings (and any other outside one) stay, unless asked.
    settings=
    IFS=$newline
    for member in $members; do
        [ "$(upper "$member")" = TALY15.INI ] && settings=$member
    done
    IFS=$old_ifs
    office_settings=$(present_name TALY15.INI)
    [ -f "$office_settings" ] || office_settings=
    keep_settings=
    if [ -n "$settings" ] && [ -z "$take_settings" ]; then
        tar -xf "$archive" -C "$work" --no-same-owner --no-same-permissions -- "$settings" 2>/dev/null ||
            finish 1 "$archive cannot be unpacked (is the disk full?); nothing was restored."
        outside_settings "$work/$settings" >"$work/.theirs"
        : >"$work/.ours"
        [ -z "$office_settings" ] || outside_settings "$office_settings" >"$work/.ours"
        if ! cmp -s "$work/.theirs" "$work/.ours"; then
            keep_settings=1
            theirs=$(LC_ALL=C comm -23 "$work/.theirs" "$work/.ours")
            ours=$(LC_ALL=C comm -13 "$work/.theirs" "$work/.ours")
            say "The backup names another printer or backup folder than this office does."
            say "In the backup:"
            say "${theirs:-(none)}" | sed 's/^/    /'
            say "This office's, which are kept:"
            say "${ours:-(none: the built-in ones)}" | sed 's/^/    /'
            say "REA --take-printer-and-backup would restore the backup's instead."
        fi
    fi

    if [ -z "$yes" ]; then
        [ -t 0 ] || finish 1 "Restoring needs an answer; run REA --yes to restore without asking."
        say "Restore $count data files from the backup of $(when "$archive")?"
        say "The files of the same names here are replaced; a copy of them is kept in SAFETY."
        printf 'Type Y to restore: '
        read -r answer || answer=
        case $answer in
            y | Y) ;;
            *) finish 0 "Nothing was restored." ;;
        esac
    fi

    tar -xf "$archive" -C "$work" --no-same-owner --no-same-permissions 2>/dev/null ||
        finish 1 "$archive cannot be unpacked whole (is the disk full?); nothing was restored."
    IFS=$newline
    for member in $members; do
        if [ ! -f "$work/$member" ] || [ -L "$work/$member" ]; then
            IFS=$old_ifs
            finish 1 "$member in $archive is not a plain file; nothing was restored."
        fi
        # Data files are read and written, never run, and the archive's modes may come from anywhere.
        chmod 600 -- "$work/$member"
    done
    IFS=$old_ifs
    if [ -n "$keep_settings" ]; then
        if ! merged_settings "$work/$settings" "$office_settings" >"$work/.settings" ||
            ! mv -f -- "$work/.settings" "$work/$settings"; then
            finish 1 "The settings cannot be written (is the disk full?); nothing was restored."
        fi
        chmod 600 -- "$work/$settings"
    fi
    IFS=$newline
    # The files of this folder that the restore replaces, in any letter case: the program would
    # open them, so they are the ones kept and replaced. Those it removes: a name in another letter
    # case would leave the program two to choose from.
    replaced=
    removed=
    for member in $members; do
        for existing in *; do
            if [ -f "$existing" ] && [ "$(upper "$existing")" = "$(upper "$member")" ]; then
                replaced=$replaced$newline$existing
                [ "$existing" = "$member" ] || removed=$removed$newline$existing
            fi
        done
    done
    IFS=$old_ifs
    # A save journal here belongs to the files replaced; with a backup that holds none, it would be
    # finished on the restored files. It is kept with them, and goes.
    journal=$(present_name SAVE.JNL)
    if [ -f "$journal" ] && ! say "$upper_names" | grep -qx SAVE.JNL; then
        replaced=$replaced$newline$journal
        removed=$removed$newline$journal
    fi
    if [ -n "$replaced" ]; then
        mkdir -p SAFETY 2>/dev/null || finish 1 "The safety copy cannot be made; nothing was restored."
        safety=SAFETY/TALY15-$(date +%Y%m%d-%H%M%S).tar
        n=1
        while [ -e "$safety" ]; do safety=SAFETY/TALY15-$(date +%Y%m%d-%H%M%S)-$n.tar; n=$((n + 1)); done
        IFS=$newline
        # shellcheck disable=SC2086 # one name a line
        set -- $replaced
        IFS=$old_ifs
        if ! tar -cf "$safety" -- "$@" 2>/dev/null || ! sync -- "$safety" 2>/dev/null; then
            rm -f -- "$safety"
            finish 1 "The safety copy of the files to be replaced cannot be written (is the disk full?); nothing was restored."
        fi
        IFS=$newline
        for existing in $removed; do rm -f -- "./$existing"; done
        IFS=$old_ifs
    fi
    IFS=$newline
    for member in $members; do
        if mv -f -T -- "$work/$member" "./$member" 2>/dev/null; then
            moved=$moved$newline$member
        else
            IFS=$old_ifs
            roll_back
            finish 1 "Restoring $member failed; the files are back as they were before."
        fi
    done
    IFS=$old_ifs
    sync . 2>/dev/null || true
    kept=
    [ -z "$keep_settings" ] || kept=" This office's printer and backup settings were kept."
    if [ -n "$safety" ]; then
        finish 0 "Restored $count data files from $archive. The files replaced are kept in $safety.$kept"
    fi
    finish 0 "Restored $count data files from $archive.$kept"
}

case ${1:-} in
    --help) help; exit 0 ;;
    --version) say "$program (Verdimo) $version"; exit 0 ;;
esac
if [ "$program" = REA ]; then
    yes=
    take_settings=
    while [ "$#" -gt 0 ]; do
        case $1 in
            --yes) yes=1 ;;
            --take-printer-and-backup) take_settings=1 ;;
            -*) say "$program: unknown option \"$1\"" >&2; usage >&2; exit 2 ;;
            *) break ;;
        esac
        shift
    done
    [ "$#" -le 1 ] || { say "$program: unexpected argument \"$2\"" >&2; usage >&2; exit 2; }
    archive=${1:-}
    restore
else
    if [ "$#" -gt 0 ]; then
        case $1 in -*) say "$program: unknown option \"$1\"" >&2 ;; *) say "$program: unexpected argument \"$1\"" >&2 ;; esac
        usage >&2
        exit 2
    fi
    backup
fi
