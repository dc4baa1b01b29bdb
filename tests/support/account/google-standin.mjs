// A stand-in for Google's authorization server in the account tests: oauth2-mock-server on
// 127.0.0.1 with an ephemeral port. It checks PKCE like Google does and signs ID tokens for one
// Google identity (STANDIN_EMAIL). Prints "ready <issuer url>" once it listens.
import { OAuth2Server } from 'oauth2-mock-server';

const server = new OAuth2Server();
await server.issuer.keys.generate('RS256');
server.service.on('beforeTokenSigning', (token) => {
  token.payload.email = process.env.STANDIN_EMAIL ?? 'someone@example.test';
  token.payload.email_verified = true;
});
await server.start(0, '127.0.0.1');
console.log(`ready ${server.issuer.url}`);
const stop = async () => { await server.stop(); process.exit(0); };
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
process.stdin.on('end', stop);
process.stdin.resume();
