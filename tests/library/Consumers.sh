#!/usr/bin/env bash
# The library as an integrator builds against it, from its installed tree. `install` installs
# the library's two components from BUILD to PREFIX (made afresh); each other way builds the
# example of README.md's "Embedding Velmira" section against PREFIX and checks that it prints
# the texts of PAGE's symbols, those of TEXTS in order:
#   cmake       the C++ example, with find_package(Velmira) and Velmira::velmira
#   pkg-config  the C++ example, with `pkg-config --cflags --libs velmira`
#   c           the C example, the same way
#
#   Consumers.sh install PREFIX CMAKE BUILD
#   Consumers.sh cmake|pkg-config|c PREFIX CMAKE README PAGE TEXTS CXX CC PKG_CONFIG
set -euo pipefail
way="$1"
prefix="$2"
cmake="$3"

fail() {
    echo "velmira_library_consumer_$way: $*" >&2
    exit 1
}

if [[ "$way" == install ]]; then
    build="$4"
    rm -rf "$prefix"
    for component in runtime development; do
        "$cmake" --install "$build" --prefix "$prefix" --component "$component" >/dev/null
    done
    for file in include/velmira/Reader.h include/velmira/velmira.h; do
        [[ -f "$prefix/$file" ]] || fail "$file is not installed"
    done
    exit 0
fi

readme="$4"
page="$5"
texts="$6"
cxx="$7"
cc="$8"
pkg_config="$9"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# The first block fenced as LANGUAGE in the README's section for integrators.
example() {
    awk -v fence="\`\`\`$1" '
        /^## / { inside = ($0 == "## Embedding Velmira") }
        inside && !done && $0 == fence { taking = 1; next }
        taking && $0 == "```" { taking = 0; done = 1 }
        taking { print }' "$readme"
}

case "$way" in
    cmake | pkg-config) source_file="$scratch/reader.cpp"; example cpp >"$source_file" ;;
    c) source_file="$scratch/reader.c"; example c >"$source_file" ;;
    *) fail "unknown way $way" ;;
esac
[[ -s "$source_file" ]] || fail "README.md's \"Embedding Velmira\" has no such example"

pc_dir="$(dirname "$(find "$prefix" -name velmira.pc -print -quit)")"
[[ -d "$pc_dir" ]] || fail "no velmira.pc under the installed tree"
flags=()
case "$way" in
    cmake)
        cat >"$scratch/CMakeLists.txt" <<'LISTS'
cmake_minimum_required(VERSION 3.25)
project(reader LANGUAGES CXX)
find_package(Velmira 0.1 REQUIRED)
add_executable(reader reader.cpp)
target_compile_features(reader PRIVATE cxx_std_20)
target_compile_options(reader PRIVATE -Wall -Wextra -Werror)
target_link_libraries(reader PRIVATE Velmira::velmira)
LISTS
        "$cmake" -S "$scratch" -B "$scratch/build" -DCMAKE_PREFIX_PATH="$prefix" \
            -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >"$scratch/log" 2>&1 ||
            { cat "$scratch/log" >&2; fail "find_package(Velmira) failed"; }
        "$cmake" --build "$scratch/build" >"$scratch/log" 2>&1 ||
            { cat "$scratch/log" >&2; fail "the C++ example does not build"; }
        program="$scratch/build/reader"
        ;;
    pkg-config | c)
        read -r -a flags <<<"$(PKG_CONFIG_PATH="$pc_dir" "$pkg_config" --cflags --libs velmira)"
        libdir="$(PKG_CONFIG_PATH="$pc_dir" "$pkg_config" --variable=libdir velmira)"
        program="$scratch/reader"
        if [[ "$way" == c ]]; then
            compile=("$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror)
        else
            compile=("$cxx" -std=c++20 -Wall -Wextra -Werror)
        fi
        "${compile[@]}" "$source_file" "${flags[@]}" -Wl,-rpath,"$libdir" -o "$program" ||
            fail "the example does not build with pkg-config's flags: ${flags[*]}"
        ;;
esac

got="$("$program" "$page")" || fail "the example read nothing from $page"
want="$(cat "$texts")"
[[ "$got" == "$want" ]] || fail "the example printed
$got
instead of
$want"
echo "the $way example read the three symbols"
