#!/usr/bin/env bash
# Makes sure every Debian package the project needs is installed. As root it
# installs what is missing (adding the i386 architecture for 32-bit Wine); as
# another user it prints the exact install line and stops. Then it fetches the
# real Windows Java runtime the tests and the demo start (scripts/real-java.sh,
# pinned by version and SHA-256, cached below the build folder).
set -euo pipefail

packages=(
  cmake ninja-build
  mingw-w64 g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix libz-mingw-w64-dev
  g++-mingw-w64-x86-64-posix
  g++ clang libclang-rt-14-dev zlib1g-dev libdeflate-dev googletest libgtest-dev
  wine wine32:i386 wine64 xvfb imagemagick
  python3 python3-pytest python3-pytest-xdist python3-pytest-timeout
  default-jdk-headless maven gradle zip unzip p7zip-full libarchive-tools
  nginx osslsigncode openssl locales-all tinyproxy tmux python3-pip
  fonts-wqy-microhei
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
# wine32 needs the i386 architecture even to be looked up.
if [[ " ${missing[*]-} " == *" wine32:i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  need_i386=1
else
  need_i386=0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
fetch_real_java() {
  "$root/scripts/real-java.sh" >/dev/null
}
[[ ${#missing[@]} -eq 0 ]] && { fetch_real_java; exit 0; }

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages. Install them as root with:" >&2
  line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
  [[ $need_i386 -eq 1 ]] && line="dpkg --add-architecture i386 && $line"
  echo "  $line" >&2
  exit 1
fi

echo "Installing missing packages: ${missing[*]}"
# Packages that bring a service (nginx) must not start it: the tests run their
# own web servers on port 80 of loopback addresses.
policy=/usr/sbin/policy-rc.d
if [[ ! -e $policy ]]; then
  printf '#!/bin/sh\nexit 101\n' > "$policy"
  chmod +x "$policy"
  trap 'rm -f "$policy"' EXIT
fi
[[ $need_i386 -eq 1 ]] && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
fetch_real_java
