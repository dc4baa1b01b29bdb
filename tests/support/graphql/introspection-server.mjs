// A GraphQL endpoint for the connector tests, made with the reference graphql package, on
// 127.0.0.1 with a free port.
//
//   node introspection-server.mjs <schema file>
//
// The schema file is schema language, or an introspection result (a file ending in .json).
// POST /graphql runs the request's query against the schema and answers with the result;
// GET /sdl answers with the schema printed as schema language. Prints "listening <port>" once
// it listens.
import { buildClientSchema, buildSchema, graphql, printSchema } from "graphql";
import { readFileSync } from "node:fs";
import { createServer } from "node:http";

const file = process.argv[2];
const text = readFileSync(file, "utf8");
// Real schemas break a rule or two that does not matter to introspection (GitHub's repeats two
// fields of one type), so the schema is taken as valid.
const schema = file.endsWith(".json")
    ? buildClientSchema(JSON.parse(text).data ?? JSON.parse(text), { assumeValid: true })
    : buildSchema(text, { assumeValid: true, assumeValidSDL: true });

const server = createServer((request, response) => {
    const answer = (status, type, body) => {
        response.writeHead(status, { "Content-Type": type });
        response.end(body);
    };
    if (request.method === "GET" && request.url === "/sdl")
        return answer(200, "text/plain; charset=utf-8", printSchema(schema));
    if (request.method !== "POST" || request.url !== "/graphql")
        return answer(404, "text/plain", "not found");
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", async () => {
        let query;
        try {
            query = JSON.parse(Buffer.concat(chunks).toString("utf8")).query;
        } catch {
            return answer(400, "application/json", JSON.stringify({ errors: [{ message: "not JSON" }] }));
        }
        const result = await graphql({ schema, source: query });
        answer(200, "application/json", JSON.stringify(result));
    });
});

server.listen(0, "127.0.0.1", () => {
    process.stdout.write(`listening ${server.address().port}\n`);
});
process.on("SIGTERM", () => server.close(() => process.exit(0)));
