// Times the reference graphql package's buildSchema on one schema file:
//   node buildschema-timing.js <schema.graphql> <peersDir>
// Prints the mean milliseconds of one buildSchema as JSON. GitHub's schema repeats two fields of
// one type, which the package's validation refuses, so the SDL is taken as valid: that skips the
// package's own checks and only makes it faster.
'use strict';
const fs = require('fs');
const path = require('path');

function meanMs(work) {
  for (let i = 0; i < 10; i++) work(); // warm up
  let runs = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 3000000000n || runs < 10) {
    work();
    runs++;
    elapsed = process.hrtime.bigint() - start;
  }
  return Number(elapsed) / 1e6 / runs;
}

const [schemaPath, peersDir] = process.argv.slice(2);
const { buildSchema } = require(path.join(peersDir, 'graphql'));
const text = fs.readFileSync(schemaPath, 'utf8');
let fields = 0;
const ms = meanMs(() => {
  const schema = buildSchema(text, { assumeValidSDL: true });
  fields = Object.keys(schema.getQueryType().getFields()).length + Object.keys(schema.getMutationType().getFields()).length;
});
process.stdout.write(JSON.stringify({ buildSchemaMs: ms, rootFields: fields }) + '\n');
