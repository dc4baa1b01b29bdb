// Times the canonicalize package on one document: node canonicalize-timing.js <document> <peersDir>
// Prints the mean milliseconds of one canonical write, as the package returns it (a JavaScript
// string) and as the UTF-8 bytes of a request body, which is what encodeJSON returns. It first
// checks that the text equals the document (already canonical), so both sides do the same work.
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
  const [documentPath, peersDir] = process.argv.slice(2);
  const file = path.join(peersDir, 'canonicalize', 'lib', 'canonicalize.js');
  const canonicalize = (await import(pathToFileURL(file).href)).default;
  const text = fs.readFileSync(documentPath, 'utf8');
  const value = JSON.parse(text);
  if (canonicalize(value) !== text) throw new Error('canonicalize gave another text than the document');

  let sink = 0;
  const stringMs = meanMs(() => { sink += canonicalize(value).length; });
  const bytesMs = meanMs(() => { sink += Buffer.from(canonicalize(value), 'utf8').length; });
  process.stdout.write(JSON.stringify({ canonicalizeMs: stringMs, canonicalizeBytesMs: bytesMs, sink }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
