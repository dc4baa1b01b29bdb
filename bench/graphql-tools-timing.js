// Times the reference graphql package on one schema file:
//   node graphql-tools-timing.js <schema.graphql> <peersDir>
// Prints, as JSON, the mean milliseconds of:
//   parseToolsMs    the like-for-like peer of ours: parse() without locations, then the same tools
//                   as ours (one per query and mutation root field: name, description with the
//                   field's type, an input schema of its arguments, the read-only hint)
//   buildSchemaMs   buildSchema, which builds the whole schema: more work than ours, kept as a
//                   second figure. GitHub's schema repeats two fields of one type, which the
//                   package's validation refuses, so the SDL is taken as valid there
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
const { buildSchema, parse, Kind } = require(path.join(peersDir, 'graphql'));
const text = fs.readFileSync(schemaPath, 'utf8');

function typeText(type) {
  if (type.kind === Kind.NON_NULL_TYPE) return typeText(type.type) + '!';
  if (type.kind === Kind.LIST_TYPE) return '[' + typeText(type.type) + ']';
  return type.name.value;
}

// The tools of the root fields, read from the document's type definitions and extensions.
function parseTools(sdl) {
  const document = parse(sdl, { noLocation: true });
  const roots = { query: 'Query', mutation: 'Mutation' };
  const fields = new Map();
  for (const definition of document.definitions) {
    if (definition.kind === Kind.SCHEMA_DEFINITION || definition.kind === Kind.SCHEMA_EXTENSION)
      for (const operation of definition.operationTypes || []) roots[operation.operation] = operation.type.name.value;
  }
  for (const definition of document.definitions) {
    if (definition.kind !== Kind.OBJECT_TYPE_DEFINITION && definition.kind !== Kind.OBJECT_TYPE_EXTENSION) continue;
    const name = definition.name.value;
    if (!fields.has(name)) fields.set(name, []);
    fields.get(name).push(...(definition.fields || []));
  }
  const tools = [];
  for (const [word, readOnly] of [['query', true], ['mutation', false]]) {
    for (const field of fields.get(roots[word]) || []) {
      const properties = {};
      const required = [];
      for (const argument of field.arguments || []) {
        const type = typeText(argument.type);
        if (type.endsWith('!')) required.push(argument.name.value);
        const property = { 'x-graphql-type': type };
        if (argument.description && argument.description.value) property.description = argument.description.value;
        properties[argument.name.value] = property;
      }
      let description = `${word} ${field.name.value}: ${typeText(field.type)}`;
      if (field.description && field.description.value) description += '\n\n' + field.description.value;
      tools.push({
        name: `${word}_${field.name.value}`.slice(0, 128),
        description,
        inputSchema: { type: 'object', properties, required },
        annotations: { readOnlyHint: readOnly },
      });
    }
  }
  return tools;
}

let tools = 0;
const parseToolsMs = meanMs(() => { tools = parseTools(text).length; });
let fields = 0;
const buildSchemaMs = meanMs(() => {
  const schema = buildSchema(text, { assumeValidSDL: true });
  fields = Object.keys(schema.getQueryType().getFields()).length + Object.keys(schema.getMutationType().getFields()).length;
});
process.stdout.write(JSON.stringify({ parseToolsMs, tools, buildSchemaMs, rootFields: fields }) + '\n');
