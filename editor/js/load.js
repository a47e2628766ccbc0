// The font, its check and the format's limits, asked for as soon as this small module arrives (it runs on its own,
// async, before the rest of the page's modules are in), so that the answers travel while they
// load.
import * as api from './api.js';

export const loading = api.hasToken() ? Promise.all([api.getFont(), api.getCheck(), api.getFormat()]) : null;
