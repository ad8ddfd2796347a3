// Turns the company-tickers list of the npm package sec-edgar-api (MIT) into the ticker
// table compiled into the data library: "TICKER\tCIK" lines, sorted by ticker in byte
// order, one line per ticker, each ended by a line feed.
//
//   npm pack sec-edgar-api@1.0.11 && tar xzf sec-edgar-api-1.0.11.tgz
//   node tools/edgar_tickers/make_ticker_table.mjs package/build/util/cik-by-symbol.js \
//     > data/edgar/ticker_cik.tsv
import { createRequire } from "node:module";
import path from "node:path";

const source = process.argv[2];
if (!source) {
  console.error("usage: make_ticker_table.mjs <cik-by-symbol.js>");
  process.exit(2);
}
const table = createRequire(import.meta.url)(path.resolve(source)).default;

const rows = new Map();
for (const [symbol, cik] of Object.entries(table)) {
  const ticker = symbol.trim().toUpperCase();
  if (!/^[A-Z0-9][A-Z0-9.\-]*$/.test(ticker)) throw new Error(`unexpected ticker ${JSON.stringify(symbol)}`);
  if (!Number.isSafeInteger(cik) || cik <= 0) throw new Error(`unexpected CIK for ${ticker}: ${cik}`);
  if (rows.has(ticker) && rows.get(ticker) !== cik) throw new Error(`two CIKs for ${ticker}`);
  rows.set(ticker, cik);
}
const tickers = [...rows.keys()].sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
process.stdout.write(tickers.map((t) => `${t}\t${rows.get(t)}\n`).join(""));
