#!/usr/bin/env bash
# Prepares everything the build needs on a Debian 12 machine, as root.
#
# Most dependencies are plain Debian 12 packages. SDL 3 and Dear ImGui are not
# packaged for Debian 12, so their Debian source packages are fetched from
# newer suites and kept in a per-user cache:
#
#   ${KVD_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kvd-deps}/
#     sdl3-<version>/    SDL 3 built and installed (include/, lib/, lib/cmake/SDL3/)
#     imgui-<version>/   Dear ImGui source tree (imgui*.cpp, backends/, ...)
#
# Each holds a .kvd-complete marker written last; a directory without it is
# redone. cmake/Dependencies.cmake looks in the same place. Once the cache is
# complete and the packages are installed, a re-run uses neither the network
# nor the compiler.
#
# The sources come through a private apt configuration in a temporary
# directory; the machine's own apt sources, lists and preferences are left as
# they are. The mirror is the one the machine already uses.
set -euo pipefail
shopt -s nullglob

CACHE_ROOT=${KVD_DEPS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kvd-deps}
SDL_SERIES=3.2
SDL_PREFERRED=3.2.10
SDL_SUITE=trixie
IMGUI_SERIES=1.92
IMGUI_SUITES=(forky sid)
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
MARKER=.kvd-complete

PACKAGES=(
  build-essential cmake ninja-build pkg-config git g++ clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev nettle-dev
  # xvfb, libx11-dev and libxtst-dev also run the end-to-end test (tests/e2e).
  xvfb xauth x11-utils dpkg-dev
  # What SDL's own build probes for on Linux (X11, audio, input, EGL/GLES).
  libasound2-dev libpulse-dev libudev-dev libdbus-1-dev
  libx11-dev libxext-dev libxrandr-dev libxcursor-dev libxi-dev libxss-dev
  libxfixes-dev libxinerama-dev libxtst-dev libxkbcommon-dev
  libdrm-dev libgbm-dev libegl-dev libgles-dev
)
# Runtime libraries for clang's libFuzzer and sanitizers; installed when the
# archive has them.
OPTIONAL_PACKAGES=(libclang-rt-14-dev)

log() { printf 'setup-deps: %s\n' "$*" >&2; }
die() { log "error: $*"; exit 1; }

is_installed() {
  [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$1" 2>/dev/null) == ii* ]]
}

# Upstream part of a Debian version: 1:3.2.10+ds-1 -> 3.2.10
upstream_of() {
  local v=${1#*:}
  v=${v%-*}
  printf '%s\n' "${v%%[+~]*}"
}

newest_complete() { # pattern -> newest cache directory with a marker, if any
  local d found=()
  for d in "$CACHE_ROOT"/$1; do
    [[ -f $d/$MARKER ]] && found+=("$d")
  done
  ((${#found[@]})) && printf '%s\n' "${found[@]}" | sort -V | tail -n 1
  return 0
}

install_packages() {
  local missing=() p
  for p in "${PACKAGES[@]}"; do
    is_installed "$p" || missing+=("$p")
  done
  local optional=()
  for p in "${OPTIONAL_PACKAGES[@]}"; do
    is_installed "$p" || optional+=("$p")
  done
  ((${#missing[@]} + ${#optional[@]})) || return 0

  ((EUID == 0)) || die "missing packages: ${missing[*]} ${optional[*]}; run this script as root"
  export DEBIAN_FRONTEND=noninteractive
  local aptlog
  aptlog=$(mktemp "${TMPDIR:-/tmp}/kvd-apt.XXXXXX")
  apt-get update -q >"$aptlog" 2>&1 || { cat "$aptlog" >&2; die "apt-get update failed"; }
  for p in "${optional[@]}"; do
    if apt-cache policy "$p" 2>/dev/null | grep -q 'Candidate: [^(]'; then
      missing+=("$p")
    else
      log "note: $p is not available here; skipping it"
    fi
  done
  if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    apt-get install -y -q --no-install-recommends "${missing[@]}" >"$aptlog" 2>&1 ||
      { cat "$aptlog" >&2; die "installing packages failed"; }
  fi
  rm -f "$aptlog"
}

# The machine's main Debian mirror: the URI of the entry for its own release.
debian_mirror() {
  if [[ -n ${KVD_DEBIAN_MIRROR:-} ]]; then
    printf '%s\n' "$KVD_DEBIAN_MIRROR"
    return
  fi
  local codename
  # shellcheck source=/dev/null
  codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || die "cannot tell this machine's Debian release from /etc/os-release"
  local uri files=(/etc/apt/sources.list.d/*.sources)
  if ((${#files[@]})); then
    uri=$(awk -v want="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        uris = ""; suites = ""; types = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/ || !match(line, /^[A-Za-z-]+:/)) continue
          key = tolower(substr(line, 1, RLENGTH - 1)); val = substr(line, RLENGTH + 1)
          if (key == "uris") uris = val
          else if (key == "suites") suites = val
          else if (key == "types") types = val
          else if (key == "enabled") enabled = tolower(val)
        }
        if (enabled ~ /no/ || types !~ /deb/) next
        ns = split(suites, s, /[ \t]+/)
        for (j = 1; j <= ns; j++) if (s[j] == want) {
          nu = split(uris, u, /[ \t]+/)
          for (k = 1; k <= nu; k++) if (u[k] != "") { print u[k]; exit }
        }
      }' "${files[@]}")
  fi
  files=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
  if [[ -z ${uri:-} ]] && ((${#files[@]})); then
    uri=$(awk -v want="$codename" '
      $1 == "deb" || $1 == "deb-src" {
        i = 2
        if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
        if ($(i + 1) == want) { print $i; exit }
      }' "${files[@]}")
  fi
  [[ $uri == http://* || $uri == https://* ]] ||
    die "no http(s) Debian mirror for '$codename' in /etc/apt sources; set KVD_DEBIAN_MIRROR"
  printf '%s\n' "${uri%/}"
}

# Sets up the private apt configuration in $WORK and reads the source indices.
APT_OPTS=()
private_apt() {
  local mirror suite
  mirror=$(debian_mirror)
  [[ -r $KEYRING ]] || die "$KEYRING is missing (package debian-archive-keyring)"
  mkdir -p "$WORK/apt/sources.list.d" "$WORK/apt/preferences.d" \
           "$WORK/apt/state/lists/partial" "$WORK/apt/cache/archives/partial"
  for suite in "$SDL_SUITE" "${IMGUI_SUITES[@]}"; do
    printf 'deb-src [signed-by=%s] %s %s main\n' "$KEYRING" "$mirror" "$suite"
  done >"$WORK/apt/sources.list"
  APT_OPTS=(
    -o "Dir::Etc::SourceList=$WORK/apt/sources.list"
    -o "Dir::Etc::SourceParts=$WORK/apt/sources.list.d"
    -o "Dir::Etc::Preferences=$WORK/apt/preferences"
    -o "Dir::Etc::PreferencesParts=$WORK/apt/preferences.d"
    -o "Dir::State=$WORK/apt/state"
    -o "Dir::Cache=$WORK/apt/cache"
  )
  log "reading source indices ($SDL_SUITE ${IMGUI_SUITES[*]}) from $mirror"
  # A suite whose Release signature does not verify against the archive
  # keyring makes this fail; there is deliberately no unauthenticated fallback.
  if ! apt-get "${APT_OPTS[@]}" -q update >"$WORK/apt-update.log" 2>&1; then
    cat "$WORK/apt-update.log" >&2
    die "reading the source indices failed (see above)"
  fi
}

# Picks a Debian version of a source package from the given suites whose
# upstream version is in the given series: the preferred upstream version if
# offered, else the newest.
pick_version() { # package series preferred suite...
  local pkg=$1 series=$2 preferred=$3
  shift 3
  local suites=" $* " line ver suite all=()
  while IFS='|' read -r _ ver line; do
    ver=${ver// /}
    suite=$(awk '{ print $2 }' <<<"$line")
    suite=${suite%%/*}
    [[ $line == *Sources* && $suites == *" $suite "* ]] || continue
    [[ $(upstream_of "$ver") == "$series".* ]] && all+=("$ver")
  done < <(apt-cache "${APT_OPTS[@]}" madison "$pkg" 2>/dev/null)
  ((${#all[@]})) || return 0
  local best=
  if [[ -n $preferred ]]; then
    for ver in "${all[@]}"; do
      [[ $(upstream_of "$ver") == "$preferred" ]] && best=$ver
    done
  fi
  [[ -n $best ]] || best=$(printf '%s\n' "${all[@]}" | sort -V | tail -n 1)
  printf '%s\n' "$best"
}

# Downloads and unpacks a source package into $WORK/src-<package>.
fetch_source() { # package version
  local pkg=$1 ver=$2
  local dl="$WORK/dl-$pkg"
  mkdir -p "$dl"
  # apt downloads as its unprivileged user when run as root.
  if ((EUID == 0)) && id _apt >/dev/null 2>&1; then
    chown _apt "$dl"
  fi
  (cd "$dl" && apt-get "${APT_OPTS[@]}" -q source --download-only "$pkg=$ver") \
    >"$WORK/fetch-$pkg.log" 2>&1 || { cat "$WORK/fetch-$pkg.log" >&2; die "downloading $pkg $ver failed"; }
  local dsc=("$dl"/*.dsc)
  ((${#dsc[@]} == 1)) || die "expected one .dsc for $pkg in $dl"
  # apt has already checked these files against the signed index; dpkg-source
  # only warns that it has no key for the maintainer's own signature.
  dpkg-source -x "${dsc[0]}" "$WORK/src-$pkg" >"$WORK/unpack-$pkg.log" 2>&1 ||
    { cat "$WORK/unpack-$pkg.log" >&2; die "unpacking $pkg $ver failed"; }
}

build_sdl() { # debian-version
  local ver=$1 up prefix start
  up=$(upstream_of "$ver")
  prefix="$CACHE_ROOT/sdl3-$up"
  fetch_source libsdl3 "$ver"
  rm -rf "$prefix"
  log "building SDL $up (once; see $WORK/sdl-build.log while it runs)"
  start=$SECONDS
  {
    cmake -S "$WORK/src-libsdl3" -B "$WORK/sdl-build" -G Ninja \
      -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
      -DSDL_SHARED=ON -DSDL_STATIC=OFF \
      -DSDL_WAYLAND=OFF -DSDL_VULKAN=OFF -DSDL_GPU=OFF \
      -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF &&
    cmake --build "$WORK/sdl-build" -j "$(nproc)" &&
    cmake --install "$WORK/sdl-build"
  } >"$WORK/sdl-build.log" 2>&1 || { tail -n 60 "$WORK/sdl-build.log" >&2; die "building SDL $up failed"; }
  printf '%s\n' "$ver" >"$prefix/$MARKER"
  log "SDL $up built in $((SECONDS - start)) s"
}

unpack_imgui() { # debian-version
  local ver=$1 up dest
  up=$(upstream_of "$ver")
  dest="$CACHE_ROOT/imgui-$up"
  fetch_source imgui "$ver"
  rm -rf "$dest"
  cp -a "$WORK/src-imgui" "$dest"
  printf '%s\n' "$ver" >"$dest/$MARKER"
  log "Dear ImGui $up unpacked"
}

main() {
  install_packages

  mkdir -p "$CACHE_ROOT"
  exec 9>"$CACHE_ROOT/.lock"
  flock 9

  local need_sdl=1 sdl_note
  if pkg-config --atleast-version="$SDL_SERIES" sdl3 2>/dev/null; then
    need_sdl=0
    sdl_note="system SDL $(pkg-config --modversion sdl3)"
  elif [[ -n $(newest_complete "sdl3-$SDL_SERIES.*") ]]; then
    need_sdl=0
  fi
  local need_imgui=1
  [[ -n $(newest_complete "imgui-$IMGUI_SERIES.*") ]] && need_imgui=0

  if ((need_sdl || need_imgui)); then
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/kvd-deps.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
    chmod 755 "$WORK"
    private_apt
    if ((need_sdl)); then
      local v
      v=$(pick_version libsdl3 "$SDL_SERIES" "$SDL_PREFERRED" "$SDL_SUITE" "${IMGUI_SUITES[@]}")
      [[ -n $v ]] || die "no libsdl3 $SDL_SERIES.x source package in $SDL_SUITE ${IMGUI_SUITES[*]}"
      build_sdl "$v"
    fi
    if ((need_imgui)); then
      local v
      v=$(pick_version imgui "$IMGUI_SERIES" "" "${IMGUI_SUITES[@]}")
      [[ -n $v ]] || die "no imgui $IMGUI_SERIES.x source package in ${IMGUI_SUITES[*]}"
      unpack_imgui "$v"
    fi
  fi

  local sdl imgui
  sdl=${sdl_note:-$(newest_complete "sdl3-$SDL_SERIES.*")}
  imgui=$(newest_complete "imgui-$IMGUI_SERIES.*")
  log "ready: ${sdl##*/}, ${imgui##*/}"
}

main "$@"
