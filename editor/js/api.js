// The command's API. The token comes from the address's fragment (#token=...), which the
// browser never sends; every request carries it as a Bearer token.

const token = new URLSearchParams(location.hash.slice(1)).get('token') ?? '';

export function hasToken() {
  return token !== '';
}

async function request(method, path, body, more = {}) {
  const headers = { Authorization: `Bearer ${token}`, ...more };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const res = await fetch(path, { method, headers, body, cache: 'no-store' });
  let json = null;
  try {
    json = await res.json();
  } catch {
    json = null;
  }
  return { status: res.status, ok: res.ok, json, version: res.headers.get('ETag') };
}

// The font's JSON form and its version (the file's, which a save names).
export const getFont = () => request('GET', '/api/font');
export const getCheck = () => request('GET', '/api/check');
// The format's limits and the font's code page, from the command: the page keeps no copy.
export const getFormat = () => request('GET', '/api/format');
// A save over `version` (the one the form was made from), or over whatever the file holds
// now with '*': 409 when the file changed since.
export const putFont = (form, version) =>
  request('PUT', '/api/font', JSON.stringify(form, null, 2) + '\n', version ? { 'If-Match': version } : {});
