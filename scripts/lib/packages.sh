# The Debian packages that building, testing and benchmarking need.
FENDRAL_PACKAGES="cmake g++ make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
libstorm-dev libdynamite-dev tmux clang libclang-rt-14-dev attr desktop-file-utils rsync
python3-xdg python3-gi gir1.2-gmenu-3.0"

# Installs the missing ones with apt-get when run as root; otherwise names them.
fendral_install_packages() {
  local missing=()
  local pkg
  for pkg in $FENDRAL_PACKAGES; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null ||
      { apt-get update >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null; }
  else
    echo "Missing Debian packages: ${missing[*]} (run as root, or: sudo apt-get install ${missing[*]})" >&2
    return 1
  fi
}
