// An agent's side of the guard, made with the official MCP TypeScript SDK: its streamable HTTP
// client transport with the guard's bearer token. Reads {"url", "token", "calls": [{"name",
// "arguments"}]} on standard input, connects, lists the tools, makes the calls one after another
// (or all at once with "parallel": true) and prints one JSON object with what it saw.
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const plan = JSON.parse(Buffer.concat(chunks).toString("utf8"));

const headers = plan.token === undefined ? {} : { Authorization: `Bearer ${plan.token}` };
const transport = new StreamableHTTPClientTransport(new URL(plan.url), { requestInit: { headers } });
const client = new Client({ name: "sdk-agent", version: "1.0.0" });
const seen = {};
try {
  await client.connect(transport);
  seen.server = client.getServerVersion();
  seen.instructions = client.getInstructions();
  seen.protocolVersion = transport.protocolVersion ?? null;
  seen.tools = (await client.listTools()).tools;
  await client.ping();
  const call = (c) => client.callTool({ name: c.name, arguments: c.arguments });
  const calls = plan.calls ?? [];
  if (plan.parallel) {
    seen.results = await Promise.all(calls.map(call));
  } else {
    seen.results = [];
    for (const c of calls) seen.results.push(await call(c));
  }
  await client.close();
} catch (error) {
  seen.error = String(error?.message ?? error);
  seen.errorCode = error?.code ?? null;
}
process.stdout.write(JSON.stringify(seen) + "\n");
