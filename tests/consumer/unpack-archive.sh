# Sourced by the archive tests: unpacks ZIP into WORK and checks that it
# holds what a Windows developer is promised, and nothing of the build's
# own. Sets $top to the unpacked folder.
#   . unpack-archive.sh   (with $zip, $work and $msvc_library set)
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip"; exit 1; }
top=$work/$(basename "$zip" .zip)
missing=""
for file in bin/tavo.dll lib/libtavo.dll.a lib/tavo.def include/tavo.h README.md LICENSE \
  CHANGELOG.md docs/codes.md examples/pos_receipt.c lib/cmake/tavo/tavoConfig.cmake \
  lib/cmake/tavo/tavoConfigVersion.cmake lib/cmake/tavo/tavoTargets.cmake lib/pkgconfig/tavo.pc; do
  [ -f "$top/$file" ] || missing="$missing $file"
done
if [ "$msvc_library" = yes ] && [ ! -f "$top/lib/tavo.lib" ]; then missing="$missing lib/tavo.lib"; fi
[ -z "$missing" ] || { echo "FAIL: the archive lacks$missing"; exit 1; }
extra=$(cd "$top" && find . \( -name '*test*' ! -name '*.md' \) -o -name '*gtest*' -o -name '*gmock*' \
  -o -name 'tavo_core*' -o -name '*.so*')
[ -z "$extra" ] || { echo "FAIL: the archive holds what users do not get: $extra"; exit 1; }
