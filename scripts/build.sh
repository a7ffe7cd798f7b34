# Sourced: configures and builds one configuration.
#   build_config native|win64|fuzz
build_config() {
  local root; root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  local args=(-S "$root" -B "$root/build/$1" -G Ninja)
  case "$1" in
    native) args+=(-DCMAKE_BUILD_TYPE=Debug -DTESS_SANITIZE=ON) ;;
    win64)  args+=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake") ;;
    fuzz)   args+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   -DTESS_SANITIZE=OFF -DTESS_FUZZ=ON) ;;
  esac
  cmake "${args[@]}" >/dev/null
  cmake --build "$root/build/$1"
}
