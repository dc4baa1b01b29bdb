// A loopback https server for the runner API benchmark: answers the calls of an idle runner (a
// heartbeat, no job to claim, no connection waiting for its tools) and keeps connections open.
// Prints "ready <port>" once it listens.
import https from 'node:https';
import fs from 'node:fs';

const answers = {
  '/v1/runner/heartbeat': '{"paused":false}',
  '/v1/runner/jobs/claim': '{"job":null}',
  '/v1/runner/connectors': '{"connectors":[]}',
};
const [keyFile, certFile] = process.argv.slice(2);
const server = https.createServer({ key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) }, (req, res) => {
  req.resume();
  req.on('end', () => {
    res.setHeader('Content-Type', 'application/json');
    res.end(answers[req.url] ?? '{}');
  });
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => console.log(`ready ${server.address().port}`));
process.on('SIGTERM', () => server.close(() => process.exit(0)));
