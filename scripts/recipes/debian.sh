# Sourced by recipes: Debian's source packages and backports, without touching the system's package lists.
set -euo pipefail

# Prints "URI SUITE" for each of the system's sources of this Debian release.
debian_sources() {
    apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' 'Created-By: Packages' |
        grep -E ' bookworm(-security|-updates)?$' | sort -u
}

private_apt() {
    apt-get -o Dir::Etc::sourcelist="$PWD/apt/sources.list" -o Dir::Etc::sourceparts=/dev/null \
        -o Dir::State::lists="$PWD/apt/lists" -o Dir::Cache="$PWD/apt/cache" \
        -o APT::Sandbox::User="$(id -un)" -o Acquire::Languages=none -o Acquire::Retries=3 "$@"
}

# Reads "TYPE URI SUITE" lines and fetches their lists.
use_sources() {
    mkdir -p apt/lists/partial apt/cache
    while read -r type uri suite; do
        echo "$type [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done >apt/sources.list
    private_apt update
}

# enter_source PACKAGE: unpacks a source package and changes into it.
enter_source() {
    debian_sources | sed 's/^/deb-src /' | use_sources
    private_apt source "$1"
    cd "$1"-*/
}

# unpack_backport PACKAGE FOLDER
unpack_backport() {
    debian_sources | sed -n 's/^\(.*\) bookworm$/deb \1 bookworm-backports/p' | use_sources
    private_apt download "$1/bookworm-backports"
    dpkg -x "$1"_*.deb "$2"
}

# installed_file PACKAGE NAME
installed_file() { dpkg -L "$1" | grep "/$2\$" | sed -n 1p; }

# mirror_wine TREE ARCHITECTURE: links the installed Wine into TREE, all but its loader.
# Wine finds its files relative to the loader and to ntdll.so, so those two must be real copies.
mirror_wine() {
    local tree=$1 ntdll libraries
    ntdll=$(installed_file "libwine:$2" ntdll.so)
    libraries=$(dirname "$(dirname "$ntdll")")
    mkdir -p "$tree/bin" "$tree/lib/wine" "$tree/share" "$tree$(dirname "${libraries#/usr}")"
    cp -as "$libraries" "$tree${libraries#/usr}"
    cp --remove-destination "$ntdll" "$tree${ntdll#/usr}"
    ln -s "$(installed_file wine64 wineserver64)" "$tree/lib/wine/wineserver"
    ln -s /usr/share/wine "$tree/share/wine"
}
