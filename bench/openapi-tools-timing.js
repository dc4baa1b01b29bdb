// Times openapi-mcp-generator's getToolsFromOpenApi on one OpenAPI document:
//   node openapi-tools-timing.js <document> <peersDir> [--peak-memory]
// Prints, as JSON, the tool count and the mean milliseconds of one call:
//   fromTextMs    JSON.parse of the text already in memory, then getToolsFromOpenApi on the value:
//                 the work of ours from the text (which also starts from bytes in memory)
//   fromObjectMs  getToolsFromOpenApi on an already parsed document; the library may change the
//                 object it is given, so each call gets a fresh copy, made outside the timed span
//   fromFileMs    getToolsFromOpenApi(file path): the library reads and parses the file itself,
//                 more work than ours (a file read), kept as a second figure
// With --peak-memory it makes one call from the file path and prints the process's peak resident
// memory instead.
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

// As meanMs, but only work(input) is timed; prepare() makes each call's input outside the timing.
async function meanMsOf(prepare, work) {
  for (let i = 0; i < 3; i++) await work(prepare());
  let runs = 0;
  let timed = 0n;
  while (timed < 5000000000n || runs < 5) {
    const input = prepare();
    const start = process.hrtime.bigint();
    await work(input);
    timed += process.hrtime.bigint() - start;
    runs++;
  }
  return Number(timed) / 1e6 / runs;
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
  const text = fs.readFileSync(documentPath, 'utf8');
  const fromTextMs = await meanMs(async () => { tools = (await getToolsFromOpenApi(JSON.parse(text))).length; });
  const parsed = JSON.parse(text);
  const fromObjectMs = await meanMsOf(() => structuredClone(parsed), (copy) => getToolsFromOpenApi(copy));
  const fromFileMs = await meanMs(() => getToolsFromOpenApi(documentPath));
  process.stdout.write(JSON.stringify({ tools, fromTextMs, fromObjectMs, fromFileMs }) + '\n');
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack || error) + '\n');
  process.exitCode = 1;
});
