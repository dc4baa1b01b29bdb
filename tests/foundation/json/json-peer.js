// Peer of the JSON tests: reads one case per line on standard input and prints one answer per
// line, so a whole batch costs one node start.
//   node json-peer.js numbers              each line: a double's 16 hex digits -> String(x)
//   node json-peer.js canonical <peersDir> each line: a tagged value -> canonicalize(value)
// Tagged values keep doubles exact: ["z"] null, ["b",true], ["n","<hex bits>"], ["s","text"],
// ["a",[tagged...]], ["o",[["key",tagged]...]].
'use strict';
const path = require('path');
const { pathToFileURL } = require('url');

function double(hex) {
  const bytes = Buffer.alloc(8);
  bytes.writeBigUInt64BE(BigInt('0x' + hex));
  return bytes.readDoubleBE(0);
}

function untag(tagged) {
  switch (tagged[0]) {
    case 'z': return null;
    case 'b': return tagged[1];
    case 'n': return double(tagged[1]);
    case 's': return tagged[1];
    case 'a': return tagged[1].map(untag);
    case 'o': {
      const object = {};
      for (const [key, value] of tagged[1]) {
        // defineProperty, so that a key such as "__proto__" stays an ordinary member.
        Object.defineProperty(object, key, { value: untag(value), enumerable: true, writable: true, configurable: true });
      }
      return object;
    }
    default: throw new Error('unknown tag ' + tagged[0]);
  }
}

async function main() {
  const mode = process.argv[2];
  let answer;
  if (mode === 'numbers') {
    answer = (hex) => String(double(hex));
  } else if (mode === 'canonical') {
    const file = path.join(process.argv[3], 'canonicalize', 'lib', 'canonicalize.js');
    const canonicalize = (await import(pathToFileURL(file).href)).default;
    answer = (line) => canonicalize(untag(JSON.parse(line)));
  } else {
    throw new Error('usage: json-peer.js numbers | canonical <peersDir>');
  }
  const chunks = [];
  for await (const chunk of process.stdin) chunks.push(chunk);
  const lines = Buffer.concat(chunks).toString('utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  const out = [];
  for (const line of lines) {
    try {
      out.push(answer(line));
    } catch (error) {
      out.push('!error ' + error.message);
    }
  }
  process.stdout.write(out.join('\n') + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
