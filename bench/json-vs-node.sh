#!/usr/bin/env bash
# Builds the JSON benchmarks optimised (build/bench), runs them, times node on the same document
# (the canonicalize package and JSON.parse), and prints the ratios:
#   canonical write:    canonicalize time / our encodeJSON time (goal: at least 10), with node's
#                       time both for the JavaScript string the package returns and for the
#                       UTF-8 bytes of a request body (what encodeJSON returns)
#   reader vs simdjson: our parseJSON time / simdjson's document parse alone (goal: at most 2.5)
#   reader vs node:     JSON.parse time / our parseJSON time (goal: at least 2.5), for a text
#                       already held as a JavaScript string and for UTF-8 bytes
#   writer vs stringify: JSON.stringify of the same value (which sorts nothing) / encodeJSON
#   round trip:         text to value to canonical text, ours against JSON.parse + canonicalize
#                       (and JSON.parse + JSON.stringify)
#   the same reader ratios on GitHub's GraphQL introspection document (5.8 MB), and the speed of
#   one agent event line (about 300 bytes; goal: at least 500 MB/s)
#   arena tree (reference): the least any tree copied out of simdjson's document costs (16-byte
#                       nodes in one arena per document; not a reader the runner uses), against
#                       simdjson alone: how near simdjson a different node layout could come
# Ours and node run in the same run, one after the other; the load is printed beside the figures.
# Usage: bench/json-vs-node.sh [extra google-benchmark flags]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir="$source_dir/build/bench"
peers_dir="$source_dir/tests/node_modules"
introspection="$peers_dir/@octokit/graphql-schema/schema.json"
# The pinned node 22 of the test peers, else the system's.
node="$peers_dir/.bin/node"
[ -x "$node" ] || node=node

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARONT_BUILD_BENCH=ON \
  -DTESSARONT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target json_bench -j"${TESSARONT_BENCH_JOBS:-$(nproc)}" >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaront-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench="$build_dir/bench/json_bench"
"$bench" --write-document="$work/document.json"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
"$bench" --text="$introspection" --benchmark_min_time=2 --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/ours.json" --benchmark_out_format=json "$@"
"$node" "$source_dir/bench/node-timing.js" "$work/document.json" "$peers_dir" "$introspection" >"$work/node.json"

"$node" - "$work/ours.json" "$work/node.json" "$work/document.json" "$introspection" "$load_before" <<'JS'
const fs = require('fs');
const [oursPath, nodePath, documentPath, introspectionPath, loadBefore] = process.argv.slice(2);
const ours = JSON.parse(fs.readFileSync(oursPath, 'utf8'));
const peer = JSON.parse(fs.readFileSync(nodePath, 'utf8'));
const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };
const median = (name) => {
  const run = ours.benchmarks.find((b) => b.run_name === name && b.aggregate_name === 'median')
    || ours.benchmarks.find((b) => b.name === name);
  return run.real_time * toMs[run.time_unit];
};
const bytes = fs.statSync(documentPath).size;
const encode = median('encodeJSON'), parse = median('parseJSON'), dom = median('simdjsonDOMParse');
const roundTrip = median('roundTrip');
const textParse = median('parseJSONText'), textDom = median('simdjsonDOMParseText');
const eventLine = ours.benchmarks.find((b) => b.run_name === 'parseJSONEventLine' && b.aggregate_name === 'median');
const line = (label, value) => console.log(label.padEnd(40) + value);
console.log('');
line('load (1, 5, 15 min) before, after', `${loadBefore}; ${fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
line('document', `${(bytes / 1048576).toFixed(2)} MiB of canonical text`);
line('encodeJSON (ours)', `${encode.toFixed(2)} ms`);
line('canonicalize (node, string)', `${peer.canonicalizeMs.toFixed(2)} ms`);
line('canonicalize (node, UTF-8 bytes)', `${peer.canonicalizeBytesMs.toFixed(2)} ms`);
line('writer speed-up against the string', `${(peer.canonicalizeMs / encode).toFixed(1)}x (goal >= 10x)`);
line('writer speed-up against the bytes', `${(peer.canonicalizeBytesMs / encode).toFixed(1)}x`);
line('JSON.stringify (node, sorts nothing)', `${peer.stringifyMs.toFixed(2)} ms`);
line('writer speed-up against JSON.stringify', `${(peer.stringifyMs / encode).toFixed(2)}x`);
line('round trip (ours)', `${roundTrip.toFixed(2)} ms (parseJSON, then encodeJSON)`);
line('round trip (node, canonicalize)', `${peer.roundTripMs.toFixed(2)} ms (JSON.parse, then canonicalize)`);
line('round trip (node, JSON.stringify)', `${peer.roundTripStringifyMs.toFixed(2)} ms`);
line('round trip speed-up', `${(peer.roundTripMs / roundTrip).toFixed(2)}x (${(peer.roundTripStringifyMs / roundTrip).toFixed(2)}x against JSON.stringify)`);
line('parseJSON (ours)', `${parse.toFixed(2)} ms`);
line('simdjson document parse alone', `${dom.toFixed(2)} ms`);
line('JSON.parse (node, string)', `${peer.parseMs.toFixed(2)} ms`);
line('JSON.parse (node, UTF-8 bytes)', `${peer.parseBytesMs.toFixed(2)} ms`);
line('reader time / simdjson time', `${(parse / dom).toFixed(2)} (goal <= 2.5)`);
line('reader speed-up against JSON.parse', `${(peer.parseMs / parse).toFixed(2)}x (goal >= 2.5x)`);
line('reader speed-up against the bytes', `${(peer.parseBytesMs / parse).toFixed(2)}x`);
const arena = median('arenaTreeReference'), textArena = median('arenaTreeReferenceText');
line('arena tree (reference) / simdjson time', `${(arena / dom).toFixed(2)} (${arena.toFixed(2)} ms)`);
const introspectionBytes = fs.statSync(introspectionPath).size;
line('introspection document', `${(introspectionBytes / 1048576).toFixed(2)} MiB (GitHub's GraphQL schema.json)`);
line('parseJSON (ours)', `${textParse.toFixed(2)} ms`);
line('simdjson document parse alone', `${textDom.toFixed(2)} ms`);
line('JSON.parse (node, string)', `${peer.textParseMs.toFixed(2)} ms`);
line('reader time / simdjson time', `${(textParse / textDom).toFixed(2)} (goal <= 2.5)`);
line('reader speed-up against JSON.parse', `${(peer.textParseMs / textParse).toFixed(2)}x (goal >= 2.5x)`);
line('arena tree (reference) / simdjson time', `${(textArena / textDom).toFixed(2)} (${textArena.toFixed(2)} ms)`);
const lineNs = eventLine.real_time * { ns: 1, us: 1e3, ms: 1e6 }[eventLine.time_unit];
line('event line (ours)', `${lineNs.toFixed(0)} ns, ${(eventLine.bytes_per_second / 1e6).toFixed(0)} MB/s (goal >= 500 MB/s)`);
JS
