# Debian's source packages, for the libraries the web and Windows builds make
# themselves. Sourced by scripts/web.sh and scripts/windows.sh, which set
# $tag (the name their messages start with) first.

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

# A step whose output went to a log failed: show the end of the log.
failed() {
  echo "$tag: $1 failed; the end of $2:" >&2
  tail -n 40 "$2" >&2
  exit 1
}

# apt-get source needs a deb-src entry; Debian 12 keeps its sources in
# deb822 files.
ensure_deb_src() {
  if grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then return 0; fi
  echo "$tag: adding a deb-src entry for Debian's source packages"
  local uris suite
  uris="$(grep -hm1 '^URIs:' /etc/apt/sources.list.d/debian.sources 2>/dev/null | cut -d' ' -f2- || true)"
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "${uris:-http://deb.debian.org/debian}" "$suite" "$suite" |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/tavoni-deb-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get update -q
}

# The version of the source package that apt-get source would fetch.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1
}

# Unpacks the source package $1 into the empty folder $2 and prints the
# folder it made.
fetch_source() {
  rm -rf "$2"
  mkdir -p "$2"
  (cd "$2" && apt-get source -q "$1" >"$2.log" 2>&1) || failed "apt-get source $1" "$2.log"
  find "$2" -mindepth 1 -maxdepth 1 -type d | head -1
}
