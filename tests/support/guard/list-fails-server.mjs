// An MCP server over standard I/O that completes the handshake and then refuses to list its
// tools, so that a client's listing fails after the server has started.
import { Server } from "@modelcontextprotocol/sdk/server/index.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";

const server = new Server({ name: "list-fails", version: "1.0.0" }, { capabilities: { tools: {} } });
await server.connect(new StdioServerTransport());
