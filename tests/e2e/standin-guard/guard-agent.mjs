// The guarded stand-in agent: reads the MCP configuration file named after --mcp-config, connects
// to the "tessaront" server in it with the SDK's streamable HTTP client and its headers, lists the
// tools, calls the ones named in $TESSARONT_E2E_CALLS (a JSON list of {name, arguments}) and prints
// a stream-json event stream whose result reports what the calls answered.
import { readFileSync, writeFileSync } from "node:fs";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StreamableHTTPClientTransport } from "@modelcontextprotocol/sdk/client/streamableHttp.js";

const event = (value) => process.stdout.write(JSON.stringify(value) + "\n");
const args = process.argv.slice(2);
const at = args.indexOf("--mcp-config");
const record = process.env.TESSARONT_E2E_RECORD;
for await (const _ of process.stdin) { /* the prompt; not needed here */ }

const config = JSON.parse(readFileSync(args[at + 1], "utf8"));
const server = config.mcpServers.tessaront;
writeFileSync(`${record}/mcp-config.json`, JSON.stringify(config));
const client = new Client({ name: "guarded-stand-in", version: "1.0.0" });
await client.connect(new StreamableHTTPClientTransport(new URL(server.url), { requestInit: { headers: server.headers } }));
const { tools } = await client.listTools();
event({ type: "system", subtype: "init", cwd: ".", session_id: "e2e", tools: ["Bash"], mcp_servers: [{ name: "tessaront", status: "connected" }] });

const answers = [];
for (const [index, call] of JSON.parse(process.env.TESSARONT_E2E_CALLS ?? "[]").entries()) {
  event({ type: "assistant", message: { role: "assistant", content: [{ type: "tool_use", id: `t${index}`, name: `mcp__tessaront__${call.name}`, input: call.arguments }] } });
  const result = await client.callTool({ name: call.name, arguments: call.arguments });
  answers.push(`${call.name}: ${result.isError ? "error" : "ok"}: ${(result.content?.[0]?.text ?? "").slice(0, 60)}`);
}
await client.close();

const summary = `Tools: ${tools.map((t) => t.name).join(", ")}. ${answers.join(" | ")}`;
writeFileSync(`${record}/agent-summary`, summary);
event({
  type: "result", subtype: "success", is_error: false, num_turns: 2, result: summary,
  structured_output: { title: "Used the tools", summary, metrics: [], evidence: [], escalations: [], replies: [], hypotheses: [], verdicts: [], audits: [] },
});
