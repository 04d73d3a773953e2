#!/usr/bin/env bash
# The command line of vexa.exe under Wine: Windows paths in lists and on the
# command line, inserts that replace a file, the same-file check by file ID,
# UTF-8 names, binary standard streams and concurrent inserts.
# Usage: wine_cli_test.sh CASE, with VEXA_EXE (vexa.exe), VEXA_WINE (the
# emulator) and VEXA_SCRATCH (a directory for the case) in the environment.
set -euo pipefail

scratch="$VEXA_SCRATCH/$1"
rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"

failures=0
vexa() { "$VEXA_WINE" "$VEXA_EXE" "$@"; }
# The Windows name of a file here, as Wine maps it (Z: is the root).
windows_path() { printf 'Z:%s' "$(pwd -P)/$1" | tr / '\\'; }
check() {  # what, expected, actual
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n  expected: %q\n  actual:   %q\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
done_text() { printf 'Generation is over!\r\n%s bytes was generated\r\n' "$1"; }

case "$1" in
project_with_windows_paths)
  # A list naming mods\a.vexa beside it and a module by drive letter.
  mkdir -p proj/mods other
  printf 'code_start 80010000\r\nSPU\r\n' > proj/mods/a.vexa
  printf 'ADDIU t0, t0, 1\n' > other/b.vexa
  printf 'mods\\a.vexa\r\n; a comment\r\n%s\r\n' "$(windows_path other/b.vexa)" > proj/game.prj
  mkdir -p out
  check "console" "$(done_text 8)" "$(vexa build 'proj\game.prj' -o 'out\code.psx' --new 2>&1)"
  check "image" "fcffbd2701000825" "$(hex out/code.psx)"
  check "absolute output" "$(done_text 8)" "$(vexa build 'proj/game.prj' -o "$(windows_path out/abs.psx)" --new 2>&1)"
  check "absolute image" "fcffbd2701000825" "$(hex out/abs.psx)"
  ;;
insert_replaces_the_file)
  printf 'file_index 80010000\ncode_start 80010004\nSPU\n' > a.vexa
  printf 'AAAABBBBCCCC' > target.psx
  check "console" "$(done_text 4)" "$(vexa build a.vexa -o target.psx 2>&1)"
  check "image" "41414141fcffbd2743434343" "$(hex target.psx)"
  check "no file left beside it" "a.vexa target.psx" "$(ls -A | tr '\n' ' ' | sed 's/ $//')"
  # A read-only file is refused and kept.
  chmod a-w target.psx
  out=$(vexa build a.vexa -o target.psx 2>/dev/null || echo "status $?")
  check "read-only refused" "$(printf 'Output file is not exist\r\nstatus 1')" "$out"
  ;;
output_that_is_the_input)
  mkdir -p proj/mods
  printf 'code_start 80010000\r\nSPU\r\n' > proj/mods/a.vexa
  before=$(hex proj/mods/a.vexa)
  for output in 'proj\mods\a.vexa' 'PROJ\MODS\A.VEXA' "$(windows_path proj/mods/a.vexa)" 'proj\.\mods\..\mods\a.vexa'; do
    out=$(vexa build 'proj\mods\a.vexa' -o "$output" --new 2>/dev/null || echo "status $?")
    check "refused: $output" "$(printf 'Output file is also an input file\r\nstatus 1')" "$out"
  done
  check "input kept" "$before" "$(hex proj/mods/a.vexa)"
  ;;
utf8_names_and_standard_streams)
  source=$'m\xc3\xb3dulo.vexa' data=$'d\xc3\xa4ta.bin' image=$'\xc3\xa9.psx'
  printf 'code_start 80010000\nbinc t "%s";\nSPU\n' "$data" > "$source"
  printf 'DATA' > "$data"
  check "utf-8 names" "$(done_text 8)" "$(vexa build "$source" -o "$image" --new 2>&1)"
  check "utf-8 image" "fcffbd2744415441" "$(hex "$image")"
  # The image on standard output is binary: no byte is changed.
  printf 'code_start 80010000\r\nLI t0, 0A0D\r\nLI t1, 1A\r\n' > crlf.vexa
  vexa build - -o - --new < crlf.vexa > piped.psx 2> console.txt
  check "binary standard output" "0d0a08341a000934" "$(hex piped.psx)"
  check "console on standard error" "$(done_text 8)" "$(cat console.txt)"
  printf 'SPU\nLI t0, nothing\n' > bad.vexa
  out=$(vexa build - -o x.psx --new < bad.vexa 2>&1 || echo "status $?")
  check "errors" "$(printf '%s\r\n' 'Line 2 error' 'Constant name is not define' \
    '<stdin>:2:8: error: Constant name is not define' "<stdin>:2:8: note: 'nothing' is not defined")"$'\n'"status 1" "$out"
  ;;
concurrent_inserts)
  # 20 builds that insert at once take turns under the file's lock.
  head -c 80 /dev/zero > target.psx
  expected=""
  pids=()
  for i in $(seq 0 19); do
    printf 'file_index 80010000\ncode_start %08X\nADDIU t0, zr, %X\n' $((0x80010000 + i * 4)) "$i" > "p$i.vexa"
    expected+=$(printf '%02x000824' "$i")
  done
  for i in $(seq 0 19); do
    vexa build "p$i.vexa" -o target.psx > "out$i.txt" 2>&1 &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || failures=$((failures + 1)); done
  check "all patches" "$expected" "$(hex target.psx)"
  ;;
*)
  echo "unknown case $1"
  exit 2
  ;;
esac

exit $((failures > 0))
