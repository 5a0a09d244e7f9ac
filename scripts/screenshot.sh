#!/usr/bin/env bash
# Takes docs/screenshot.png again: the built program on a private X display with a Java file open, run with the
# Java tools, and its output in the output panel. Needs xvfb, xdotool, scrot and the JDK (scripts/deps.sh).
#   scripts/screenshot.sh [BUILD_DIR]
set -euo pipefail

build=$(realpath "${1:-build}")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A copy of the shipped tree with one start-up script that runs the Java tool on the file opened.
cp -r "$source_dir/dist" "$work/root"
mkdir -p "$work/root/Tools/EventHandlers/Startup" "$work/project"
cat > "$work/root/Tools/EventHandlers/Startup/onRestore.script" <<'SCRIPT'
!!script
function OnNotify(text) { run("Java/Run"); }
!!/script
SCRIPT
cat > "$work/project/Greeting.java" <<'JAVA'
import java.util.List;

/** Greets each name given, or the world. */
public class Greeting {
    public static void main(String[] args) {
        List<String> names = args.length > 0 ? List.of(args) : List.of("world");
        for (String name : names)
            System.out.println("Hello, " + name + "!");
    }
}
JAVA

cat > "$work/take.sh" <<SHOT
set -euo pipefail
TOVAN_ROOT="$work/root" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" TOVAN_OUTPUT_ECHO=1 \
  "$build/bin/tovan" "$work/project/Greeting.java" > "$work/tovan.log" 2>&1 &
tovan=\$!
for _ in \$(seq 120); do
  grep -q "Hello, world!" "$work/tovan.log" && break
  sleep 0.5
done
# The largest window of the program is its main window; the picture is cut to it.
window=\$(for id in \$(xdotool search --sync --onlyvisible --pid \$tovan); do
  eval "\$(xdotool getwindowgeometry --shell \$id)"; echo "\$((WIDTH * HEIGHT)) \$id"
done | sort -n | tail -1 | cut -d' ' -f2)
xdotool windowmove "\$window" 0 0 windowsize "\$window" 1100 720
sleep 2
eval "\$(xdotool getwindowgeometry --shell \$window)"
scrot --overwrite --autoselect "\$X,\$Y,\$WIDTH,\$HEIGHT" "$source_dir/docs/screenshot.png"
kill -TERM \$tovan
wait \$tovan || true
SHOT
xvfb-run --auto-servernum --server-args="-screen 0 1280x800x24" bash "$work/take.sh"
grep -q "Hello, world!" "$work/tovan.log" || { echo "screenshot.sh: the Java tool did not run:" >&2; cat "$work/tovan.log" >&2; exit 1; }
echo "$source_dir/docs/screenshot.png"
