// A loopback https server for the connection-reuse benchmark: answers every request with a small
// JSON body and keeps connections open. Prints "ready <port>" once it listens.
import https from 'node:https';
import fs from 'node:fs';

const [keyFile, certFile] = process.argv.slice(2);
const server = https.createServer({ key: fs.readFileSync(keyFile), cert: fs.readFileSync(certFile) }, (req, res) => {
  res.setHeader('Content-Type', 'application/json');
  res.end('{"roles":[]}');
});
server.keepAliveTimeout = 60000;
server.listen(0, '127.0.0.1', () => console.log(`ready ${server.address().port}`));
process.on('SIGTERM', () => server.close(() => process.exit(0)));
