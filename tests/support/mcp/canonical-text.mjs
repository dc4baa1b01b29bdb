// Prints the canonical JSON text (RFC 8785) of the JSON value on standard input, with no line
// feed after it: an independent reference for the runner's own writer.
import canonicalize from "canonicalize";

const chunks = [];
for await (const chunk of process.stdin)
    chunks.push(chunk);
process.stdout.write(canonicalize(JSON.parse(Buffer.concat(chunks).toString("utf8"))));
