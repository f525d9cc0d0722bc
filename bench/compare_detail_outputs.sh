#!/usr/bin/env bash
# Byte-for-byte comparison of what two builds of rainledger-cli write for the detailed
# calculation: the printed table, the JSON, the segment data file and every part of the workbook,
# for a mixed line (entered segments of three materials with ground elevations and findings in
# the "校核" column, a hand-edited segment file, a line without elevations, water-surface matching).
#   bench/compare_detail_outputs.sh OLD_CLI NEW_CLI
set -euo pipefail
shopt -s nullglob
old=$1 new=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
import random
random.seed(7)
materials = ['钢筋混凝土管', '', 'HDPE双壁波纹管', '球墨铸铁管(水泥砂浆内衬)']
ground = 1.2
with open('mixed.csv', 'w') as f, open('plain.csv', 'w') as g:
    f.write('管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰,下端地面标高m\n')
    g.write('管段长度m,本段面积ha,重现期Y,径流系数,管道材质,管道坡度‰\n')
    for k in range(40):
        row = [random.choice(['30', '45.5', '120', '0.5', '12.345', '80']),
               random.choice(['0.01', '0.025', '0.05', '0.0125', '0.2', '0.033333']),
               random.choice(['3', '5', '2', '10', '1']),
               random.choice(['0.65', '0.9', '0.456', '0.3']),
               materials[k % 4],
               random.choice(['5', '', '1.5', '10', '3.333', '8'])]
        ground -= random.choice([0.05, 0.29, 0.1111, 0.0004, 0.3])
        f.write(','.join(row + ['%.4f' % ground]) + '\n')
        g.write(','.join(row) + '\n')
PY

city=(--province 上海 --city 上海)
"$old" detail mixed.csv "${city[@]}" --start-ground 1.5 --start-depth 1.2 --out seed.txt >/dev/null

# The saved file edited by hand: texts no number writes, blanks, a name of the user's own.
python3 - <<'PY'
raw = open('seed.txt', 'rb').read()
edits = {'管段编号': {3: 'A-3', 7: '"B 7"'}, '管段长度m': {2: '030', 5: '1e1', 9: '"  12.5 "'},
         '本段面积ha': {4: '.01', 6: '2E-2'}, '重现期Y': {8: '"  3"', 10: '+5'},
         '径流系数': {11: '0.6500'}, '管道坡度‰': {12: '', 13: '4.'}, '设计流量L/s': {14: 'abc'},
         '下端地面标高m': {15: '-0.5', 16: '"1.00 "'}}
lines = raw.decode('gbk').split('\r\n')
for n, line in enumerate(lines):
    items = line.split(',')
    for k, text in edits.get(items[0], {}).items():
        items[k] = text
    lines[n] = ','.join(items)
open('edited.txt', 'wb').write('\r\n'.join(lines).encode('gbk'))
PY

run() { # DIR CLI
  local d=$1 cli=$2
  mkdir "$d"
  "$cli" detail mixed.csv "${city[@]}" --start-ground 1.5 --start-depth 1.2 --out "$d/a.txt" --xlsx "$d/a.xlsx" >"$d/a.out" 2>&1 || echo "exit $?" >>"$d/a.out"
  "$cli" detail mixed.csv "${city[@]}" --start-ground 1.5 --start-depth 1.2 --json >"$d/b.json" 2>&1 || echo "exit $?" >>"$d/b.json"
  "$cli" detail edited.txt "${city[@]}" --out "$d/c.txt" --xlsx "$d/c.xlsx" >"$d/c.out" 2>&1 || echo "exit $?" >>"$d/c.out"
  "$cli" detail edited.txt "${city[@]}" --json >"$d/c.json" 2>&1 || echo "exit $?" >>"$d/c.json"
  "$cli" detail plain.csv "${city[@]}" --inner --slope 2.5 --t1 7 --out "$d/d.txt" --xlsx "$d/d.xlsx" >"$d/d.out" 2>&1 || echo "exit $?" >>"$d/d.out"
  "$cli" detail mixed.csv "${city[@]}" --start-ground 1.5 --start-depth 1.2 --connection water --min-cover 0.6 \
    --out "$d/e.txt" --xlsx "$d/e.xlsx" >"$d/e.out" 2>&1 || echo "exit $?" >>"$d/e.out"
  for x in "$d"/*.xlsx; do
    mkdir "${x%.xlsx}"
    python3 -c "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])" "$x" "${x%.xlsx}"
    rm "$x"
  done
}
run old "$old"
run new "$new"
grep -q "校核" old/a/xl/worksheets/sheet1.xml || { echo "no 校核 column in the workbook"; exit 1; }
grep -q "上端管内底标高m" old/a/xl/worksheets/sheet1.xml || { echo "no elevation columns in the workbook"; exit 1; }
diff -r old new
echo "identical: $(find new -type f | wc -l) files"
