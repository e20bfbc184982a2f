#!/usr/bin/env bash
# Hostile logs through the batch program: NUL bytes, megabyte lines, CR-only
# line ends, Ctrl-Z, twenty-digit and negative numbers, full lists and more
# protocol names than slots. Every run must end normally (status 0, or 1 for
# a problem the program reports), leave every report file whole, and show
# the list-full messages where a list overflows.
#   bash hostile_logs.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=${1:?BUILD_DIR}
source_dir=${2:?SOURCE_DIR}
source "$(dirname "$0")/report_lib.bash"
use_programs hostile_logs "$build" tallex

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ------------------------------------------------------------ line makers
# Every field at the column the analyser reads; each line ends in CR LF.
envelope() { printf '%-8s %-8s' "$1" "$2"; }
loaded() { envelope "$1" "$2"; printf 'COM-AND loaded\r\n'; }
exited() { envelope "$1" "$2"; printf 'COM-AND exited\r\n'; }
# connect DATE TIME SERVICE RATE NUMBER
connect() { envelope "$1" "$2"; printf 'CONNECT: %-20s  %6s baud COM1 %s\r\n' "$3" "$4" "$5"; }
# disconnect DATE TIME HH MM SS
disconnect() { envelope "$1" "$2"; printf 'DISCONNECT (%s:%s:%s)\r\n' "$3" "$4" "$5"; }
carrier() { envelope "$1" "$2"; printf 'CARRIER dropped  (%s:%s:%s)\r\n' "$3" "$4" "$5"; }
# transfer DATE TIME Upl|Dnl FILE BYTES HH MM SS PROTOCOL ERRORS
transfer() {
  envelope "$1" "$2"
  printf '%s %-13s%7s (%s:%s:%s)%10s%-13s%s\r\n' "$3" "$4" "$5" "$6" "$7" "$8" "" "$9" "${10}"
}
# abort_comand DATE TIME FILE REASON PROTOCOL / abort_dos DATE TIME FILE REASON PROTOCOL
abort_comand() { envelope "$1" "$2"; printf 'Dnl %-13sCOM-AND error    %-11s%s\r\n' "$3" "$4" "$5"; }
abort_dos() { envelope "$1" "$2"; printf 'Upl %-13sDOS error    %-15s%s\r\n' "$3" "$4" "$5"; }
accessory() { envelope "$1" "$2"; printf 'ACCESSORY: %-24s %-13s\r\n' "$3" "$4"; }

# Many lines of one kind in one month, made by awk: KIND COUNT.
bulk() {
  awk -v kind="$1" -v n="$2" 'BEGIN {
    for (i = 1; i <= n; i++) {
      t = sprintf("01/%02d/91 %02d:%02d:%02d", (i % 28) + 1, (i / 3600) % 24, (i / 60) % 60, i % 60)
      if (kind == "service")
        printf "%sCONNECT: %-20s    2400 baud COM1 555-0100\r\n%sDISCONNECT (00:01:00)\r\n", t, sprintf("Service %d", i), t
      else if (kind == "number")
        printf "%sCONNECT: %-20s    2400 baud COM1 555-%05d\r\n%sDISCONNECT (00:01:00)\r\n", t, "One Board", i, t
      else if (kind == "abort")
        printf "%sDnl %-13sCOM-AND error    %-11d%s\r\n", t, sprintf("F%d.ZIP", i), i % 32, "ZMODEM"
      else if (kind == "accessory")
        printf "%sACCESSORY: %-24s %-13s\r\n", t, "Editor", sprintf("N%d.TXT", i)
      else if (kind == "transfer")
        printf "%sDnl %-13s%7d (00:00:10)%10s%-13s%2d\r\n", t, sprintf("F%d.ZIP", i), 2400 + i, "", "ZMODEM", 0
      else if (kind == "protocol")
        printf "%sUpl %-13s%7d (00:00:10)%10s%-13s%2d\r\n", t, "P.ZIP", 1000 + i, "", sprintf("PROTO%02d", i), 0
    }
  }'
}

# ------------------------------------------------------------ checks

# Counts the rows of each report section: "SECTION ROWS" lines on stdout.
section_rows() {
  tr -d '\r' <"$1" | awk '
    /^Con Service Name       No\. FTS/ { section = "services"; rows = 0; next }
    /^Date     Time  Dir Filename/      { section = "transfers"; rows = 0; next }
    /^Date     Time  Dir Con Filename/  { section = "aborts"; rows = 0; next }
    /^Date     Time  Con Accessory Name/ { section = "accessories"; rows = 0; next }
    /^Con Service Name         Nbr Cxrd/ { section = "numbers"; rows = 0; next }
    section != "" && $0 == "" { print section, rows; section = ""; next }
    section != "" { rows++ }'
}

# A whole report: the stamp line, and the connect-rate table as its last 13 lines.
check_report() {
  local file=$1 name
  name=$(basename "$file")
  if ! grep -Eq $'^TALLEX 2\\.6 [A-Z][a-z]{2} [A-Z][a-z]{2} [0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\r$' "$file"; then
    fail "$name has no stamp line"
  fi
  if [ "$(tail -c 2 "$file" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    fail "$name does not end with a CR LF line"
  fi
  if ! tail -n 13 "$file" | tr -d '\r' | awk '
      NR == 1 { ok = ($0 == "Calls %Total Conns %Total Connect Rate"); next }
      { split("300 1200 2400 4800 7200 9600 12000 14400 19200 38400 57600 115200", rate, " ")
        if (NF != 5 || $5 != rate[NR - 1] || $1 !~ /^-?[0-9]+$/ || $3 !~ /^-?[0-9]+$/) ok = 0 }
      END { exit !(ok && NR == 13) }'; then
    fail "$name does not end with the connect-rate table"
  fi
}

# run_case NAME LOG [SWITCHES...]: runs the batch program in a directory of
# its own (so an ftp.cfg put there is read) and checks every report.
run_case() {
  case_name=$1
  local log=$2
  shift 2
  local dir="$work/$case_name"
  mkdir -p "$dir/out"
  (cd "$dir" && timeout 300 "$tallex" --batch --trace-screens "$dir/trace" -I "$log" -O "$dir/out" "$@" \
    >"$dir/stdout" 2>"$dir/stderr" </dev/null)
  local status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; then
    fail "exit status $status"
    sed -n 1,20p "$dir/stderr"
  fi
  if grep -Eq 'runtime error|AddressSanitizer|LeakSanitizer' "$dir/stderr"; then
    fail "sanitizer report"
    sed -n 1,20p "$dir/stderr"
  fi
  local reports=("$dir"/out/STATS.*)
  if [ ! -e "${reports[0]}" ]; then
    fail "no report written"
    return
  fi
  local r
  for r in "${reports[@]}"; do check_report "$r"; done
}

expect_message() {
  if ! grep -Fq -- "$1" "$work/$case_name/trace"; then fail "message \"$1\" not shown"; fi
}

# expect_rows SECTION COUNT: the one report of the case has COUNT rows in SECTION.
expect_rows() {
  local got
  got=$(section_rows "$work/$case_name"/out/STATS.* | awk -v s="$1" '$1 == s { print $2 }')
  if [ "$got" != "$2" ]; then fail "$1 section has ${got:-no} rows, expected $2"; fi
}

# ------------------------------------------------------------ the logs

# NUL bytes in every part of a line: the date, the keyword, the fields.
log="$work/nul.log"
{
  loaded "01/05/91" "10:00:00"
  connect "01/05/91" "10:01:00" "CompuServe" 2400 "555-0101"
  printf '01/05/91 10:02:00Dnl A.ZIP        \0 12000 (00:00:50)          ZMODEM        0\r\n'
  printf '01/0\0/91 10:03:00Dnl B.ZIP          12000 (00:00:50)          ZMODEM        0\r\n'
  printf '01/05/91 10:04:00CONN\0CT: Other\r\n'
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\r\n'
  printf '01/05/91 10:05:00ACCESSORY: Edit\0r                   X.TXT\r\n'
  printf '01/05/91 10:06:00Upl C.ZIP          12000 (00:\0:50)          ZMO\0EM        0\r\n'
  disconnect "01/05/91" "10:07:00" 00 06 00
  printf '\0'
  loaded "02/01/91" "10:00:00"
} >"$log"
run_case nul "$log"

# Lines of a megabyte: plain text, tabs only, and a transfer repeated without
# line ends (every 131-character piece is read as a line of its own).
log="$work/long.log"
{
  loaded "03/05/91" "10:00:00"
  connect "03/05/91" "10:01:00" "CompuServe" 2400 "555-0101"
  head -c 1048576 /dev/zero | tr '\0' 'x'
  printf '\r\n'
  head -c 1048576 /dev/zero | tr '\0' '\t'
  printf '\r\n'
  for _ in $(seq 64); do printf '03/05/91 10:02:00Dnl A.ZIP        %7d (00:00:50)%10s%-13s%2d' 12000 "" ZMODEM 0; done
  printf '\r\n'
  transfer "03/05/91" "10:03:00" Dnl B.ZIP 12000 00 00 50 ZMODEM 0
  disconnect "03/05/91" "10:09:00" 00 08 00
} >"$log"
run_case long "$log"

# CR-only line ends: the whole sample log is one physical line.
log="$work/cr.log"
tr -d '\n' <"$source_dir/examples/COM-AND.LOG" >"$log"
run_case cr_only "$log"

# Ctrl-Z (the DOS end-of-file mark) inside lines and alone between them.
log="$work/ctrlz.log"
{
  head -n 400 "$source_dir/examples/COM-AND.LOG"
  printf '\032\r\n'
  printf '11/20/90 10:00:00\032COM-AND loaded\r\n'
  printf '11/20/90 10:01:00CONNECT: Ctrl\032Z Board          2400 baud COM1 555-\032\r\n'
  transfer "11/20/90" "10:02:00" Dnl $'Z\032.ZIP' 12000 00 00 50 $'ZMO\032' 0
  tail -n +401 "$source_dir/examples/COM-AND.LOG"
  printf '\032'
} >"$log"
run_case ctrl_z "$log"

# Twenty-digit and negative numbers in every numeric field, and dates whose
# month is no month.
big=99999999999999999999
log="$work/numbers.log"
{
  loaded "04/01/91" "10:00:00"
  connect "04/01/91" "10:01:00" "Big Board" "$big" "555-0101"
  transfer "04/01/91" "10:02:00" Dnl A.ZIP "$big" 00 00 50 ZMODEM "$big"
  transfer "04/01/91" "10:03:00" Dnl B.ZIP 12000 "$big" "$big" "$big" ZMODEM 0
  transfer "04/01/91" "10:04:00" Upl C.ZIP -12000 -1 -59 -59 ZMODEM -3
  transfer "04/01/91" "10:05:00" Upl D.ZIP 2147483647 00 00 00 ZMODEM 0
  abort_comand "04/01/91" "10:06:00" E.ZIP "$big" ZMODEM
  abort_comand "04/01/91" "10:06:10" E.ZIP -7 ZMODEM
  abort_comand "04/01/91" "10:06:20" E.ZIP 40 ZMODEM
  abort_dos "04/01/91" "10:06:30" F.ZIP "$big" ZMODEM
  abort_dos "04/01/91" "10:06:40" F.ZIP -2 ZMODEM
  abort_dos "04/01/91" "10:06:50" F.ZIP 19 ZMODEM
  abort_dos "04/01/91" "10:06:55" F.ZIP 20 ZMODEM
  disconnect "04/01/91" "10:07:00" "$big" "$big" "$big"
  connect "04/01/91" "10:08:00" "Negative Board" -2400 "555-0102"
  transfer "04/01/91" "10:09:00" Dnl G.ZIP 12000 00 00 50 ZMODEM 0
  carrier "04/01/91" "10:10:00" -99 -99 -99
  connect "04/01/91" "10:11:00" "UNISON IBMSIG" 0 "555-0103"
  transfer "04/01/91" "10:12:00" Dnl H.ZIP 12000 00 00 50 ZMODEM 0
  carrier "04/01/91" "10:13:00" "$big" 00 00
  connect "04/01/91" "10:14:00" "USNAVAL OBSERVATORY" 1200 "555-0104"
  disconnect "04/01/91" "10:15:00" -1 -1 -1
  loaded "00/01/91" "11:00:00"
  loaded "13/01/91" "11:00:00"
  loaded "-1/01/91" "11:00:00"
  printf '%s%s\r\n' "$big" "CONNECT: Month Board          2400 baud COM1 555-0105" | cut -c 4-
  loaded "04/02/91" "12:00:00"
} >"$log"
run_case numbers "$log"
run_case numbers_accumulated "$log" -A -S mono

# More than 500 services in one month: the rest pass silently.
log="$work/services.log"
{ loaded "01/01/91" "00:00:00"; bulk service 520; } >"$log"
run_case services "$log"
expect_rows services 500

# More than 500 numbers in one month.
log="$work/numbers_full.log"
{ loaded "01/01/91" "00:00:00"; bulk number 505; } >"$log"
run_case dial_numbers "$log"
expect_message " Too Many Dial Numbers "
expect_rows numbers 500

# More than 500 aborts, accessories, and 700 transfers in one month.
for kind in abort accessory transfer; do
  log="$work/$kind.log"
  {
    loaded "01/01/91" "00:00:00"
    connect "01/01/91" "00:00:10" "CompuServe" 2400 "555-0101"
    if [ "$kind" = transfer ]; then bulk transfer 705; else bulk "$kind" 505; fi
    disconnect "01/28/91" "23:59:00" 99 00 00
  } >"$log"
  case $kind in
    abort) run_case aborts "$log"; expect_message " Too Many Aborts "; expect_rows aborts 500 ;;
    accessory) run_case accessories "$log"; expect_message " Too Many Accessories "; expect_rows accessories 500 ;;
    transfer) run_case transfers "$log"; expect_message " Too Many Transfers "; expect_rows transfers 700 ;;
  esac
done

# More protocol names than slots, without and with a hostile ftp.cfg.
log="$work/protocols.log"
{
  loaded "01/01/91" "00:00:00"
  connect "01/01/91" "00:00:10" "CompuServe" 2400 "555-0101"
  bulk protocol 30
  disconnect "01/28/91" "23:59:00" 01 00 00
} >"$log"
run_case protocols "$log"
mkdir -p "$work/protocols_cfg"
{
  printf '; hostile protocol list\n'
  printf '1: A NAME MUCH LONGER THAN THIRTEEN CHARACTERS\n'
  printf '99999999999999999999: HUGE\n-5: NEGATIVE\n0: ZERO\n7 no colon at all\n3:\n4:x\n'
  printf '\0\0\0\n'
  head -c 300 /dev/zero | tr '\0' '9'
  printf ': LONG\n'
  for i in $(seq 5 40); do printf '%d: P%d\r\n' "$i" "$i"; done
} >"$work/protocols_cfg/ftp.cfg"
run_case protocols_cfg "$log"

# An ftp.cfg that never ends (a link to /dev/zero) or never comes (a FIFO
# without a writer) is read no further than its first 64 KiB, without
# waiting: the run ends as with an ftp.cfg of comments alone.
mkdir -p "$work/cfg_comments/out"
printf ';\n' >"$work/cfg_comments/ftp.cfg"
(cd "$work/cfg_comments" && timeout 60 "$tallex" --batch -I "$log" -O out </dev/null >/dev/null 2>&1)
for kind in zero fifo; do
  case_name=cfg_$kind
  dir="$work/$case_name"
  mkdir -p "$dir/out"
  if [ "$kind" = zero ]; then ln -s /dev/zero "$dir/ftp.cfg"; else mkfifo "$dir/ftp.cfg"; fi
  (cd "$dir" && timeout 60 "$tallex" --batch -I "$log" -O out </dev/null >/dev/null 2>"$dir/stderr")
  status=$?
  [ "$status" = 0 ] || fail "exit status $status (124: it hung)"
  same_report "$dir/out/STATS.011" "$work/cfg_comments/out/STATS.011" || fail "the report differs from one with a comment-only ftp.cfg"
done

finish hostile_logs
