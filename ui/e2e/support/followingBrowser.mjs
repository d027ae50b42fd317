// The test's default browser: given a URL, it loads it the way a browser would, with
// accounts.google.com resolved to the fake Google (as a hosts-file entry would), follows
// redirects, and writes what it ended on to a file the test reads.
// Usage: node followingBrowser.mjs GOOGLE_ORIGIN RESULT_FILE URL
import { renameSync, writeFileSync } from 'node:fs';

const [googleOrigin, resultFile, startUrl] = process.argv.slice(2);

function resolveHost(url) {
  const target = new URL(url);
  if (target.hostname !== 'accounts.google.com') return target;
  const fake = new URL(googleOrigin);
  return new URL(target.pathname + target.search, fake);
}

const visited = [];
let url = startUrl;
let response;
for (let hop = 0; hop < 10; hop++) {
  visited.push(url);
  response = await fetch(resolveHost(url), { redirect: 'manual' });
  const location = response.headers.get('location');
  if (response.status < 300 || response.status >= 400 || !location) break;
  url = new URL(location, url).toString();
}
const result = {
  visited,
  status: response.status,
  contentType: response.headers.get('content-type'),
  page: await response.text(),
};
// Written whole and then renamed, so the test never reads half a file.
writeFileSync(`${resultFile}.part`, JSON.stringify(result));
renameSync(`${resultFile}.part`, resultFile);
