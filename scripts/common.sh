# Shared by scripts/demo and scripts/test: installs what the build needs on
# Debian when run as root, and says what to install otherwise.

# ensure_packages PACKAGE...
ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" ||
      missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  if [[ $(id -u) == 0 ]] && command -v apt-get >/dev/null; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null ||
      { echo "apt-get could not install: ${missing[*]}" >&2; return 1; }
  else
    echo "please install these Debian packages first: ${missing[*]}" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    return 1
  fi
}

jobs() { nproc 2>/dev/null || echo 2; }

# The packages that building and running the tool needs on Linux.
SCRPACK_BUILD_PACKAGES=(cmake g++ make libx11-dev libxrandr-dev libjpeg62-turbo-dev
  libpng-dev)
# The cross compiler for scrpack.exe (the -posix variant has std::thread).
SCRPACK_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  nasm dpkg-dev)

# windows_libjpeg: libjpeg-turbo for the Windows tree, built once into
# build-deps/ from Debian's source package; prints the CMake option that
# points the tree at it. The build's log stays in build-deps/ and is shown
# only when the build fails.
windows_libjpeg() {
  local prefix log=$root/build-deps/libjpeg-turbo.log
  mkdir -p "$root/build-deps"
  if ! prefix=$("$root/scripts/libjpeg_win64" "$root/build-deps" 2>"$log"); then
    cat "$log" >&2
    echo "libjpeg-turbo for Windows could not be built; its log: $log" >&2
    return 1
  fi
  echo "-DSCRPACK_LIBJPEG_PREFIX=$prefix"
}
