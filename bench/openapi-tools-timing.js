// Times openapi-mcp-generator's getToolsFromOpenApi on one OpenAPI document:
//   node openapi-tools-timing.js <document> <peersDir> [--peak-memory]
// Prints, as JSON, the tool count and the mean milliseconds of one call, both from the file path
// (the library reads and parses the file, as a connection's document comes in as text) and from
// the already parsed document. With --peak-memory it makes one call from the file path and
// prints the process's peak resident memory instead.
'use strict';
const fs = require('fs');
const path = require('path');
const { pathToFileURL } = require('url');

async function meanMs(work) {
  for (let i = 0; i < 3; i++) await work(); // warm up
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 5000000000n || runs < 5) {
    await work();
    runs++;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / 1e6 / runs;
}

async function main() {
  const [documentPath, peersDir, mode] = process.argv.slice(2);
  const file = path.join(peersDir, 'openapi-mcp-generator', 'dist', 'api.js');
  const { getToolsFromOpenApi } = await import(pathToFileURL(file).href);
  // The library warns on stderr about every reference it leaves unresolved; those thousands of
  // lines are not part of the work compared.
  console.warn = () => {};
  if (mode === '--peak-memory') {
    const before = process.resourceUsage().maxRSS;
    const tools = await getToolsFromOpenApi(documentPath);
    const after = process.resourceUsage().maxRSS;
    process.stdout.write(JSON.stringify({ tools: tools.length, peakKiBBefore: before, peakKiB: after }) + '\n');
    return;
  }
  let tools = 0;
  const fromFileMs = await meanMs(async () => { tools = (await getToolsFromOpenApi(documentPath)).length; });
  const parsed = JSON.parse(fs.readFileSync(documentPath, 'utf8'));
  // The library may change the object it is given; each call gets its own copy, made outside the timing.
  const copies = [];
  const fromObjectMs = await meanMs(async () => {
    if (copies.length === 0) for (let i = 0; i < 4; i++) copies.push(structuredClone(parsed));
    const copy = copies.pop();
    await getToolsFromOpenApi(copy);
  });
  process.stdout.write(JSON.stringify({ tools, fromFileMs, fromObjectMs }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
