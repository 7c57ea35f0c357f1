# Sourced by run.sh and test.sh: installs the Debian packages the build needs,
# asking apt only when dpkg says something is missing.

QEL_BUILD_PACKAGES="cmake g++ make pkg-config ccache python3
  libgtest-dev libgmock-dev libbenchmark-dev nettle-dev libjpeg62-turbo-dev liblodepng-dev zlib1g-dev
  libsdl1.2-compat-dev libsdl-mixer1.2-dev
  timgm6mb-soundfont libx11-dev libxext-dev"
QEL_TEST_PACKAGES="clang libclang-rt-14-dev xvfb x11-apps xclip imagemagick pngcheck gifsicle
  coreutils diffutils gzip libxml2-utils libjpeg-turbo-progs giflib-tools
  midicsv timidity sox xdotool x11-utils
  liblua5.4-dev"

qel_ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed"; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    echo "Packages are missing and this is not root; install them with: apt-get install ${missing[*]}" >&2
    return 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
}
