# Fails the link step when an object of a game library left a global in the
# output's plain .data or .bss: restart and quick saves would miss it.
# Usage: awk -v target=<name> -f check_game_sections.awk <linker map>
# (An awk script: a sanitizer build's maps run to 16 MB, which a CMake script
# took seconds a link to read.)

# A line that starts in the first column opens an output section (or another
# part of the map); the lines under it are its input sections.
/^[.A-Za-z_]/ { section = $1 }

(section == ".data" || section == ".bss") && /libgame_[a-z_]+\.a\([^)]+\)/ &&
    match($0, /0x[0-9a-f]+ +0x[0-9a-f]+/) {
  split(substr($0, RSTART, RLENGTH), fields, / +/)
  if (fields[2] !~ /^0x0+$/) offenders = offenders "\n" $0
}

END {
  if (offenders != "") {
    print target ": game globals outside the game data areas:" offenders > "/dev/stderr"
    exit 1
  }
}
