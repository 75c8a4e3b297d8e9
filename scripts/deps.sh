# Sourced by the top-level scripts: makes sure the Debian packages a task
# needs are installed. As root it installs what is missing; otherwise it
# prints the apt-get line to run and stops.

varno_need_packages() {
    local missing=()
    local p
    for p in "$@"; do
        if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -q </dev/null || return 1
        apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null || return 1
    else
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

# What building and testing everything needs.
VARNO_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev libcli11-dev
    qtbase5-dev qtbase5-dev-tools qttools5-dev qttools5-dev-tools
    qttranslations5-l10n  # Qt's own German texts, which VarnoPad loads with its own
    libmosquitto-dev mosquitto mosquitto-clients openssl
    systemd)  # systemd-analyze and systemd-socket-activate for varnod's units
# The fuzz target needs clang with its libFuzzer and sanitizer runtimes.
VARNO_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)
# Building the Debian package and checking it: dpkg-shlibdeps and file for
# the dependencies, lintian, man for the installed pages, the menu-entry
# validator.
VARNO_PACKAGE_PACKAGES=(dpkg-dev file lintian man-db desktop-file-utils)
# The Windows cross-build and its run under wine (GoogleTest from its sources).
VARNO_WINE_PACKAGES=(mingw-w64 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64)
# The demo shows the GUI; xvfb only when a virtual display is wanted.
VARNO_DEMO_PACKAGES=()

varno_jobs() {
    local n
    n=$(nproc 2>/dev/null || echo 2)
    [ "$n" -gt 8 ] && n=8
    echo "$n"
}
