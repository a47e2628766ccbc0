// The command's API. The token comes from the address's fragment (#token=...), which the
// browser never sends; every request carries it as a Bearer token.

const token = new URLSearchParams(location.hash.slice(1)).get('token') ?? '';

export function hasToken() {
  return token !== '';
}

async function request(method, path, body) {
  const headers = { Authorization: `Bearer ${token}` };
  if (body !== undefined) headers['Content-Type'] = 'application/json';
  const res = await fetch(path, { method, headers, body, cache: 'no-store' });
  let json = null;
  try {
    json = await res.json();
  } catch {
    json = null;
  }
  return { status: res.status, ok: res.ok, json };
}

export const getFont = () => request('GET', '/api/font');
export const getCheck = () => request('GET', '/api/check');
export const putFont = (form) => request('PUT', '/api/font', JSON.stringify(form, null, 2) + '\n');
