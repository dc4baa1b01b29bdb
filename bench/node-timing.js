// Times node's side of the JSON benchmarks on one document:
//   node node-timing.js <document> <peersDir> [<second text>]
// Prints the mean milliseconds of:
//   canonicalizeMs       one canonical write by the canonicalize package (a JavaScript string)
//   canonicalizeBytesMs  the same, as the UTF-8 bytes of a request body (what encodeJSON returns)
//   parseMs              JSON.parse of the text already held as a JavaScript string
//   parseBytesMs         JSON.parse of the UTF-8 bytes (decoding included, as parseJSON takes bytes)
//   stringifyMs          JSON.stringify of the same value: the peer that sorts nothing
//   roundTripMs          JSON.parse of the string, then canonicalize: text to value to canonical text
//   roundTripStringifyMs JSON.parse of the string, then JSON.stringify
//   textParseMs          JSON.parse of the second text held as a string, when one is given
// It first checks that the canonical text equals the document (already canonical), so both sides
// do the same work.
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

function meanMs(work) {
  for (let i = 0; i < 20; i++) work(); // warm up
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 2000000000n || runs < 20) {
    work();
    runs++;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / 1e6 / runs;
}

async function main() {
  const [documentPath, peersDir, secondPath] = process.argv.slice(2);
  const file = path.join(peersDir, 'canonicalize', 'lib', 'canonicalize.js');
  const canonicalize = (await import(pathToFileURL(file).href)).default;
  const bytes = fs.readFileSync(documentPath);
  const text = bytes.toString('utf8');
  const value = JSON.parse(text);
  if (canonicalize(value) !== text) throw new Error('canonicalize gave another text than the document');

  let sink = 0;
  const stringMs = meanMs(() => { sink += canonicalize(value).length; });
  const bytesMs = meanMs(() => { sink += Buffer.from(canonicalize(value), 'utf8').length; });
  const parseMs = meanMs(() => { sink += JSON.parse(text).jobs.length; });
  const parseBytesMs = meanMs(() => { sink += JSON.parse(bytes.toString('utf8')).jobs.length; });
  const stringifyMs = meanMs(() => { sink += JSON.stringify(value).length; });
  const roundTripMs = meanMs(() => { sink += canonicalize(JSON.parse(text)).length; });
  const roundTripStringifyMs = meanMs(() => { sink += JSON.stringify(JSON.parse(text)).length; });
  let textParseMs = null;
  if (secondPath) {
    const second = fs.readFileSync(secondPath, 'utf8');
    textParseMs = meanMs(() => { sink += typeof JSON.parse(second); });
  }
  process.stdout.write(JSON.stringify({
    canonicalizeMs: stringMs, canonicalizeBytesMs: bytesMs, parseMs, parseBytesMs, stringifyMs, roundTripMs,
    roundTripStringifyMs, textParseMs, sink,
  }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
