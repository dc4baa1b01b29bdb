#!/bin/bash
# Signs a new version for the update feed: prints the feed that offers ARCHIVE as VERSION at URL.
#
#   scripts/sign-update.sh KEY VERSION ARCHIVE URL > feed.json
#
# KEY is the Ed25519 private key in PEM form (openssl genpkey -algorithm ed25519 -out KEY); the
# application's Info.json names the feed as TessarontUpdateFeedURL and carries the key's public
# half as TessarontUpdatePublicKey, the base64 of its 32 raw bytes:
#
#   openssl pkey -in KEY -pubout -outform DER | tail -c 32 | base64
#
# ARCHIVE is a gzip-compressed tar of one whole installation, as `cmake --install` lays it out
# (bin/tessaront, libexec/tessaront/tessaront-contain, the helper every agent runs under, and
# share/), whose bin/tessaront --version says "tessaront VERSION"; the application refuses one
# without the helper. URL is where it is served, over https.
# The signature covers one statement of the version, the archive's size and its SHA-256, four
# lines each ending in a line feed, exactly as the application rebuilds it to check:
#
#   Tessaront update
#   version VERSION
#   size <the archive's bytes, in decimal>
#   sha256 <the archive's SHA-256, lower-case hex>
set -euo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 KEY VERSION ARCHIVE URL" >&2
    exit 2
fi
key=$1 version=$2 archive=$3 url=$4

# What the application takes as a version: it names a folder of the installation.
if ! [[ $version =~ ^[A-Za-z0-9.+-]{1,64}$ ]] || [ "$version" = . ] || [ "$version" = .. ]; then
    echo "$0: $version cannot be a version (letters, digits, '.', '-' and '+', at most 64)" >&2
    exit 2
fi
# The address goes into the feed's JSON as it is.
if [[ $url =~ [\"\\[:cntrl:]] ]]; then
    echo "$0: the address may not hold quotes, backslashes or control characters" >&2
    exit 2
fi

size=$(stat -c %s -- "$archive")
digest=$(sha256sum -- "$archive" | cut -d ' ' -f 1)
statement=$(mktemp)
trap 'rm -f -- "$statement"' EXIT
printf 'Tessaront update\nversion %s\nsize %s\nsha256 %s\n' "$version" "$size" "$digest" > "$statement"
signature=$(openssl pkeyutl -sign -inkey "$key" -rawin -in "$statement" | base64 -w 0)
printf '{"version":"%s","url":"%s","size":%s,"sha256":"%s","signature":"%s"}\n' \
    "$version" "$url" "$size" "$digest" "$signature"
