# Shared by the menu walks (sourced after common.bash): a picture after a
# click, one walk's run, and its pictures counted and kept.

# A click at X, Y, then a picture.
shown_at() {  # x, y, [frames after the click, 20]
  script_click "$1" "$2" "${3:-20}"
  echo "key F9"
}

# Plays a script into the program and waits for its end; then stops the
# program with -U3stop and expects a clean exit.
walk() {  # label, script
  play_script "$1" "$2"
  grep -q "Changing profile to 'Pilot'" "$log" || fail "$1: no player was named"
  stop_program "$1"
}

# Every F9 gave a picture (a screen the walk did not reach would have sent its
# clicks elsewhere, and a button that ends the program would have cut the walk
# short); they are moved out of the user folder, in the order taken, and
# copied on when asked.
pictures() {  # label, user data folder, count, prefix
  local shots
  mapfile -t shots < <(cd "$2/3.51" && ls -- *.bmp 2>/dev/null | awk '{ t = $NF; sub(/\.bmp$/, "", t); print t "\t" $0 }' |
    sort -n | cut -f2-)
  local n=0 f
  mkdir -p "$work/pictures"
  for f in "${shots[@]}"; do
    n=$((n + 1))
    mv "$2/3.51/$f" "$work/pictures/$4-$(printf %02d $n).bmp"
  done
  if [ -n "${QMX_MENU_WALK_PICTURES:-}" ]; then
    mkdir -p "$QMX_MENU_WALK_PICTURES"
    cp "$work/pictures/$4"-*.bmp "$QMX_MENU_WALK_PICTURES"/ 2>/dev/null
  fi
  [ ${#shots[@]} -eq "$3" ] || fail "$1: ${#shots[@]} pictures instead of $3"
}
