// Times the canonicalize package on one document: node canonicalize-timing.js <document> <peersDir>
// Prints the mean milliseconds of one canonical write and checks the text equals the document
// (which is already canonical), so both sides do the same work.
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

async function main() {
  const [documentPath, peersDir] = process.argv.slice(2);
  const file = path.join(peersDir, 'canonicalize', 'lib', 'canonicalize.js');
  const canonicalize = (await import(pathToFileURL(file).href)).default;
  const text = fs.readFileSync(documentPath, 'utf8');
  const value = JSON.parse(text);
  if (canonicalize(value) !== text) throw new Error('canonicalize gave another text than the document');

  // Warm up, then run for at least two seconds.
  for (let i = 0; i < 20; i++) canonicalize(value);
  let runs = 0;
  let length = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 2000000000n || runs < 20) {
    length += canonicalize(value).length;
    runs++;
    elapsed = process.hrtime.bigint() - start;
  }
  const ms = Number(elapsed) / 1e6 / runs;
  process.stdout.write(JSON.stringify({ canonicalizeMs: ms, runs, length: length / runs }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
