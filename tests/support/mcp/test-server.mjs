// A small MCP server for the connector tests, over standard I/O or streamable HTTP on 127.0.0.1.
//
//   node test-server.mjs [--http] [--json] [--banner] [--silent] [--ignore-term]
//
// Its tools list pages without end (each page names one tool and the next cursor), so a client
// must stop asking by itself. Tools:
//   list-requests  the number of tools/list requests received so far
//   stall          never answers
//   fail           answers with a JSON-RPC error (code -32042)
//   huge           answers with a text of 17 MiB
//   headers        the HTTP headers of its request
//   env            the server's environment
//   structured     a result with structuredContent and isError
//   progress       a progress notification every 200 ms for "seconds" (default 3), then
//                  "done after <seconds> s" (not listed, so the listing stays as it is)
// --http serves /mcp on 127.0.0.1 with a free port and prints "listening <port>" on stdout;
// --json answers with JSON bodies instead of event streams; --banner prints a line that is not
// JSON before anything else; --silent reads its input and never answers; --ignore-term ignores
// SIGTERM.
import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";
import { CallToolRequestSchema, ListToolsRequestSchema, McpError } from "@modelcontextprotocol/sdk/types.js";
import { createServer } from "node:http";
import { randomUUID } from "node:crypto";

const flags = new Set(process.argv.slice(2));

if (flags.has("--ignore-term"))
    process.on("SIGTERM", () => {});

if (flags.has("--silent")) {
    process.stdin.resume();
} else {
    if (flags.has("--banner"))
        process.stdout.write("test server starting\n");
    await start();
}

function makeServer() {
    let listRequests = 0;
    const server = new Server({ name: "tessaront-test-server", version: "1.0.0" }, { capabilities: { tools: {} } });

    server.setRequestHandler(ListToolsRequestSchema, async (request) => {
        listRequests += 1;
        const page = request.params?.cursor === undefined ? 0 : Number(request.params.cursor.replace("page-", ""));
        const tools = page === 0
            ? ["list-requests", "stall", "fail", "huge", "headers", "env", "structured"].map((name) => ({
                  name,
                  inputSchema: { type: "object" },
              }))
            : [];
        tools.push({ name: `paged-${page}`, description: `Page ${page}`, inputSchema: { type: "object" } });
        return { tools, nextCursor: `page-${page + 1}` };
    });

    server.setRequestHandler(CallToolRequestSchema, async (request, extra) => {
        const text = (value) => ({ content: [{ type: "text", text: typeof value === "string" ? value : JSON.stringify(value) }] });
        switch (request.params.name) {
        case "list-requests":
            return text(String(listRequests));
        case "stall":
            return new Promise(() => {});
        case "fail":
            throw new McpError(-32042, "The test server refuses this call.");
        case "huge":
            return text("x".repeat(17 * 1024 * 1024));
        case "headers":
            return text(extra.requestInfo?.headers ?? {});
        case "env":
            return text(process.env);
        case "progress": {
            const seconds = request.params.arguments?.seconds ?? 3;
            const progressToken = request.params._meta?.progressToken ?? "tessaront-test";
            for (let progress = 0; progress < seconds * 1000; progress += 200) {
                await extra.sendNotification({ method: "notifications/progress", params: { progressToken, progress } });
                await new Promise((resolve) => setTimeout(resolve, 200));
            }
            return text(`done after ${seconds} s`);
        }
        case "structured":
            return { content: [{ type: "text", text: "done" }], structuredContent: { answer: 42 }, isError: true };
        default:
            throw new McpError(-32602, `No tool ${request.params.name}`);
        }
    });
    return server;
}

async function start() {
    if (!flags.has("--http")) {
        await makeServer().connect(new StdioServerTransport());
        return;
    }
    // One session: the test starts a fresh server for each client.
    const transport = new StreamableHTTPServerTransport({
        sessionIdGenerator: () => randomUUID(),
        enableJsonResponse: flags.has("--json"),
    });
    await makeServer().connect(transport);
    const http = createServer(async (req, res) => {
        if (req.url !== "/mcp") {
            res.writeHead(404).end();
            return;
        }
        const chunks = [];
        for await (const chunk of req)
            chunks.push(chunk);
        const text = Buffer.concat(chunks).toString("utf8");
        let body;
        try {
            body = text ? JSON.parse(text) : undefined;
        } catch {
            res.writeHead(400).end();
            return;
        }
        await transport.handleRequest(req, res, body);
    });
    http.listen(0, "127.0.0.1", () => process.stdout.write(`listening ${http.address().port}\n`));
}
