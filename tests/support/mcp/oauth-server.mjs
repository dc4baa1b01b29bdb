// An MCP server that wants an OAuth sign-in, for the sign-in tests, made with the official SDK's
// auth support: one express app on 127.0.0.1 with a free port that is both the authorization
// server (metadata, dynamic client registration, authorize with PKCE, token, refresh) and the
// protected resource at /mcp, whose 401 names its resource metadata.
//
//   node oauth-server.mjs [--expires-in <seconds>] [--keep-refresh-token] [--no-challenge]
//
// --expires-in sets the tokens' lifetime (default 3600); a refresh answers a new refresh token
// unless --keep-refresh-token; --no-challenge leaves resource_metadata out of the 401, so a
// client must find the metadata at its well-known address. The authorize step approves at once
// (a signed-in user who consents), redirecting to the client's registered redirect URI.
// GET /test/stats answers what happened: {"refreshes": n, "resources": [...]}. Prints
// "listening <port>" once it serves.
import express from "express";
import { randomUUID } from "node:crypto";
import { McpServer } from "@modelcontextprotocol/sdk/server/mcp.js";
import { StreamableHTTPServerTransport } from "@modelcontextprotocol/sdk/server/streamableHttp.js";
import { mcpAuthRouter, getOAuthProtectedResourceMetadataUrl } from "@modelcontextprotocol/sdk/server/auth/router.js";
import { requireBearerAuth } from "@modelcontextprotocol/sdk/server/auth/middleware/bearerAuth.js";
import { DemoInMemoryAuthProvider } from "@modelcontextprotocol/sdk/examples/server/demoInMemoryOAuthProvider.js";

const args = process.argv.slice(2);
const option = (name) => { const at = args.indexOf(name); return at < 0 ? undefined : args[at + 1]; };
const expiresIn = Number(option("--expires-in") ?? 3600);
const keepRefreshToken = args.includes("--keep-refresh-token");
const challenge = !args.includes("--no-challenge");

const stats = { refreshes: 0, resources: [] };

class Provider extends DemoInMemoryAuthProvider {
    constructor() {
        super();
        this.refreshTokens = new Map();
    }
    issue(clientId, resource) {
        const token = randomUUID();
        this.tokens.set(token, { token, clientId, scopes: [], expiresAt: Date.now() + expiresIn * 1000, resource, type: "access" });
        return token;
    }
    async exchangeAuthorizationCode(client, code, verifier, redirectUri, resource) {
        stats.resources.push(resource?.href ?? null);
        const answer = await super.exchangeAuthorizationCode(client, code, verifier, redirectUri, resource);
        this.tokens.get(answer.access_token).expiresAt = Date.now() + expiresIn * 1000;
        const refresh = randomUUID();
        this.refreshTokens.set(refresh, client.client_id);
        return { ...answer, expires_in: expiresIn, refresh_token: refresh };
    }
    async exchangeRefreshToken(client, refreshToken, scopes, resource) {
        if (this.refreshTokens.get(refreshToken) !== client.client_id)
            throw new (await import("@modelcontextprotocol/sdk/server/auth/errors.js")).InvalidGrantError("unknown refresh token");
        stats.refreshes += 1;
        stats.resources.push(resource?.href ?? null);
        const answer = { access_token: this.issue(client.client_id, resource), token_type: "bearer", expires_in: expiresIn };
        if (!keepRefreshToken) {
            this.refreshTokens.delete(refreshToken);
            answer.refresh_token = randomUUID();
            this.refreshTokens.set(answer.refresh_token, client.client_id);
        }
        return answer;
    }
}

const provider = new Provider();
const app = express();
app.disable("x-powered-by");
const http = app.listen(0, "127.0.0.1", () => {
    const base = new URL(`http://127.0.0.1:${http.address().port}`);
    const mcpURL = new URL("/mcp", base);
    app.use(mcpAuthRouter({ provider, issuerUrl: base, resourceServerUrl: mcpURL, scopesSupported: ["mcp:tools"] }));
    app.get("/test/stats", (req, res) => res.json(stats));
    app.post("/mcp", express.json(),
        requireBearerAuth({ verifier: provider, resourceMetadataUrl: challenge ? getOAuthProtectedResourceMetadataUrl(mcpURL) : undefined }),
        async (req, res) => {
            const server = new McpServer({ name: "tessaront-oauth-test-server", version: "1.0.0" });
            server.registerTool("whoami", { description: "The signed-in client" }, async (extra) => ({
                content: [{ type: "text", text: extra.authInfo?.clientId ?? "nobody" }],
            }));
            const transport = new StreamableHTTPServerTransport({ sessionIdGenerator: undefined, enableJsonResponse: true });
            res.on("close", () => { transport.close(); server.close(); });
            await server.connect(transport);
            await transport.handleRequest(req, res, req.body);
        });
    process.stdout.write(`listening ${http.address().port}\n`);
});
const stop = () => { http.close(); process.exit(0); };
process.on("SIGTERM", stop);
process.on("SIGINT", stop);
