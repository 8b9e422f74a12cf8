// The virtual printer's page: the paper roll and the exchanges arrive as
// Server-Sent Events from /api/events; the panels read the JSON API; the
// controls post to it. No framework: a few helpers and one function per
// part of the page.
"use strict";

const RATES = ["A", "B", "C", "D", "E", "F", "G"];
const KEPT_EXCHANGES = 1000;

// What the page has received.
const seen = {
  lines: new Map(),      // paper line number -> line
  documents: new Map(),  // id -> document
  exchanges: new Map(),  // number -> exchange
  state: null,
  panel: "status",
};

// --- Helpers ----------------------------------------------------------------

function byId(id) {
  return document.getElementById(id);
}

function element(tag, properties = {}, children = []) {
  const made = document.createElement(tag);
  for (const [name, value] of Object.entries(properties)) {
    if (name === "dataset") Object.assign(made.dataset, value);
    else if (name in made) made[name] = value;
    else made.setAttribute(name, value);
  }
  for (const child of children) made.append(child);
  return made;
}

function setText(id, text) {
  byId(id).textContent = text;
}

// Grosze as the printer prints them: "12.50", "-0.05".
function money(grosze) {
  const sign = grosze < 0 ? "-" : "";
  const whole = Math.abs(grosze);
  return `${sign}${Math.floor(whole / 100)}.${String(whole % 100).padStart(2, "0")}`;
}

// The time of day of an exchange, to the millisecond.
function clock(timeMs) {
  const time = new Date(timeMs);
  const two = (value) => String(value).padStart(2, "0");
  return `${two(time.getHours())}:${two(time.getMinutes())}:${two(time.getSeconds())}.` +
    String(time.getMilliseconds()).padStart(3, "0");
}

async function getJson(path) {
  const response = await fetch(path, { cache: "no-store" });
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.json();
}

// Posts a JSON body; the answer's error, if any, is shown to the user.
async function post(path, body) {
  const response = await fetch(path, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const answer = await response.json();
  showMessage(response.ok ? "" : answer.error, response.ok);
  return answer;
}

function showMessage(text, ok) {
  const message = byId("fault-message");
  message.hidden = !text;
  message.textContent = text || "";
  message.classList.toggle("ok", Boolean(ok));
}

// --- The paper roll ---------------------------------------------------------

function documentLabelText(doc) {
  const parts = [doc.kind.replace("-", " ")];
  if (doc.number !== null) parts.push(`no. ${doc.number}`);
  if (doc.total !== null) parts.push(`${money(doc.total)} PLN`);
  parts.push(doc.status);
  return parts.join(" · ");
}

function documentLabel(id) {
  let label = byId(`doc-${id}`);
  if (!label) {
    label = element("div", { id: `doc-${id}`, className: "doc-label" });
    label.dataset.document = id;
  }
  const doc = seen.documents.get(id);
  label.textContent = doc ? documentLabelText(doc) : "";
  if (doc) label.dataset.status = doc.status;
  return label;
}

function pictureElement(picture) {
  const image = element("img", {
    className: "picture",
    src: picture.png,
    alt: `logo ${picture.graphic}`,
    width: picture.width,
    height: picture.height,
  });
  image.dataset.graphic = picture.graphic;
  return element("div", { className: "picture-line" }, [image]);
}

// A logo is drawn once, where its first row is; its other rows are the
// text form of the same picture.
function lineElement(line) {
  const classes = ["line"];
  if (line.note) classes.push("note");
  const made = element("div", { className: classes.join(" "), id: `line-${line.number}` });
  made.dataset.number = line.number;
  made.dataset.frame = line.frame;
  made.dataset.document = line.document;
  if (line.picture) {
    if (line.picture.line !== line.number) return null;
    made.append(pictureElement(line.picture));
  } else {
    made.textContent = line.text;
  }
  return made;
}

function atBottom(box) {
  return box.scrollHeight - box.scrollTop - box.clientHeight < 40;
}

function addPaperLines(lines) {
  const roll = byId("roll");
  const follow = atBottom(roll);
  byId("roll-empty")?.remove();
  for (const line of lines) {
    if (seen.lines.has(line.number)) continue;
    seen.lines.set(line.number, line);
    if (line.document && !byId(`doc-${line.document}`) && !line.note) {
      roll.append(documentLabel(line.document));
    }
    const made = lineElement(line);
    if (made) roll.append(made);
  }
  if (follow) roll.scrollTop = roll.scrollHeight;
}

function updateDocuments(documents) {
  for (const doc of documents) {
    seen.documents.set(doc.id, doc);
    if (byId(`doc-${doc.id}`)) documentLabel(doc.id);
  }
}

// --- The exchange behind a paper line ---------------------------------------

async function exchangeNumbered(number) {
  return seen.exchanges.get(number) || getJson(`/api/exchanges/${number}`);
}

function describeRequest(exchange) {
  if (exchange.kind === "status") return `status request ${exchange.request}`;
  const name = exchange.name ? ` (${exchange.name})` : "";
  return `${exchange.mnemonic || "no mnemonic"}${name}`;
}

function resultText(exchange) {
  if (exchange.error) {
    const message = exchange.error.message ? `: ${exchange.error.message}` : "";
    return `${exchange.result}, error ${exchange.error.number}${message}`;
  }
  return exchange.result;
}

function showExchange(exchange) {
  const fields = byId("detail-fields");
  fields.replaceChildren();
  const rows = [
    ["What", describeRequest(exchange)],
    ["Received", exchange.request],
    ["Size", `${exchange.requestSize} bytes`],
    ["Checksum", exchange.checksum || "—"],
    ["Result", resultText(exchange)],
    ["Answered", exchange.answer || "(nothing)"],
    ["Paper lines", exchange.lines.length ? exchange.lines.join(" to ") : "none"],
    ["Time", clock(exchange.timeMs)],
  ];
  for (const [name, value] of rows) fields.append(element("dt", { textContent: name }), element("dd", { textContent: value }));
  setText("detail-number", exchange.number);
  byId("exchange-detail").hidden = false;
}

async function chooseLine(target) {
  const line = target.closest(".line");
  if (!line) return;
  document.querySelectorAll(".roll .chosen").forEach((chosen) => chosen.classList.remove("chosen"));
  line.classList.add("chosen");
  const frame = Number(line.dataset.frame);
  if (!frame) return;
  try {
    showExchange(await exchangeNumbered(frame));
  } catch (error) {
    showMessage(`the frame of this line is no longer kept (${error.message})`);
  }
}

// --- The state --------------------------------------------------------------

function bitList(cell, bits) {
  cell.replaceChildren();
  for (const [name, on, bad] of bits) {
    const classes = ["bit"];
    if (on) classes.push("on");
    if (on && bad) classes.push("bad");
    cell.append(element("span", { className: classes.join(" "), textContent: name }));
  }
}

function showStatusBytes(status) {
  setText("dle-byte", status.dle.byte);
  bitList(byId("dle-bits"), [
    ["online", status.dle.online, false],
    ["paper out", status.dle.paperOut, true],
    ["printer error", status.dle.printerError, true],
  ]);
  setText("enq-byte", status.enq.byte);
  bitList(byId("enq-bits"), [
    ["document open", status.enq.documentOpen, false],
    ["last executed", status.enq.lastCommandExecuted, false],
    ["last failed", status.enq.lastCommandFailed, true],
    ["fiscal", status.enq.fiscalMode, false],
  ]);
  setText("ext-bytes", status.extended.bytes.join(" "));
  setText("ext-answer", status.extended.answer);
}

function showDocumentState(state) {
  setText("doc-kind", state.document.kind);
  setText("doc-lines", state.document.itemLines);
  setText("doc-total", money(state.document.total));
  setText("last-command", state.lastCommand);
  const error = state.lastError;
  setText("last-error", error.number ? `${error.number} ${error.message}`.trim() : "none");
}

function showPrinter(state) {
  setText("printer-name", `${state.printer.name} ${state.printer.firmware}, ${state.printer.uniqueNumber}`);
  setText("cash-drawer", `${money(state.cashDrawer)} PLN`);
  const cashier = state.cashier;
  setText("cashier", cashier.loggedIn ? `${cashier.name} (${cashier.number}), station ${cashier.station}` : "nobody");
  setText("printer-date", `${state.date}${state.dateFromHost ? " (the host's)" : " (set)"}`);
  const counters = state.counters;
  setText("counters", `${counters.receipts}, ${counters.invoices}, ${counters.cancelled}`);
  const day = state.day;
  setText("day", `${day.receipts} receipts, ${day.invoices} invoices, ${money(day.sales)} PLN`);
  setText("display", state.display.lines.slice(0, 2).join("\n"));
}

function showFaults(faults) {
  setText("now-dle", faults.dle);
  setText("now-silent", faults.silent ? "on" : "off");
  for (const name of ["answer-delay", "delay-per-byte", "garbage", "book-offset"]) setText(`now-${name}`, faults[name]);
  setText("now-z-frames", `${faults["z-frames"]}${faults["z-frames-all"] ? ", status bytes too" : ""}`);
  const failNext = faults["fail-next"];
  setText("now-fail-next", failNext ? `${failNext.error}${failNext.mnemonic ? ` on ${failNext.mnemonic}` : ""}` : "off");
  setText("now-drop-after", faults["drop-after"] === null ? "off" : faults["drop-after"]);
  setText("now-edoc-size", faults["edoc-size"] === null ? "off" : faults["edoc-size"]);
  // The controls follow what is in force unless the user is at one.
  if (document.activeElement !== byId("fault-dle")) byId("fault-dle").value = faults.dle;
  byId("fault-silent").checked = faults.silent;
}

function showState(state) {
  seen.state = state;
  showStatusBytes(state.status);
  showDocumentState(state);
  showPrinter(state);
  showFaults(state.faults);
  refreshPanel();
}

// --- The panels that read the API when shown --------------------------------

const FIELD_MEANINGS = {
  1: "receipts closed", 2: "invoices closed", 3: "documents cancelled", 4: "open document",
  6: "item lines", 7: "last error", 25: "sum of the rates",
};

function fieldMeaning(number) {
  if (FIELD_MEANINGS[number]) return FIELD_MEANINGS[number];
  if (number >= 18 && number <= 24) return `rate ${RATES[number - 18]}`;
  return "";
}

function showTotals(totals) {
  const rates = byId("totals-rates");
  rates.replaceChildren(...RATES.map((rate) => element("tr", {}, [
    element("th", { textContent: rate }),
    element("td", { className: "amount", id: `totals-receipt-${rate}`, textContent: money(totals.receipt.perRate[rate]) }),
    element("td", { className: "amount", id: `totals-invoice-${rate}`, textContent: money(totals.invoice.perRate[rate]) }),
  ])));
  setText("totals-receipt-sum", money(totals.receipt.sum));
  setText("totals-invoice-sum", money(totals.invoice.sum));
  const fields = byId("totals-fields");
  fields.replaceChildren(...totals.receipt.fields.map((value, index) => element("tr", {}, [
    element("td", { textContent: index + 1 }),
    element("td", { className: "quiet", textContent: fieldMeaning(index + 1) }),
    element("td", { className: "amount", id: `receipt-field-${index + 1}`, textContent: value }),
    element("td", { className: "amount", id: `invoice-field-${index + 1}`, textContent: totals.invoice.fields[index] }),
  ])));
  fields.append(element("tr", {}, [
    element("td", { textContent: "" }),
    element("td", { className: "quiet", textContent: "unique number" }),
    element("td", { id: "receipt-unique-number", textContent: totals.receipt.uniqueNumber }),
    element("td", { textContent: totals.invoice.uniqueNumber }),
  ]));
}

function showMemory(logos, files) {
  byId("logos").replaceChildren(...logos.logos.map((logo) => element("figure", { id: `logo-${logo.id}` }, [
    element("img", { src: logo.png, alt: `logo ${logo.id}`, width: logo.width, height: logo.height }),
    element("figcaption", { textContent: `no. ${logo.id}, ${logo.width}×${logo.height}, checksum ${logo.checksum}` }),
  ])));
  if (!logos.logos.length) byId("logos").append(element("p", { className: "quiet", textContent: "none stored" }));
  byId("files").replaceChildren(...files.files.map((file) => element("tr", {}, [
    element("td", { textContent: file.name }),
    element("td", { textContent: file.size }),
    element("td", { className: "mono", textContent: file.fnv1a }),
    element("td", {}, [element("a", { href: file.download, textContent: "download" })]),
  ])));
}

function showFiscalMemory(memory) {
  setText("fiscal-summary", `${memory.written} daily reports of ${memory.capacity}, ${memory.free} free.`);
  byId("fiscal-reports").replaceChildren(...memory.reports.map((report) => element("tr", {}, [
    element("td", { textContent: report.number }),
    element("td", { textContent: report.date }),
    element("td", { className: "amount", textContent: money(report.sales) }),
    element("td", { textContent: report.receipts }),
    element("td", { textContent: report.invoices }),
    element("td", { textContent: report.cancelled }),
  ])));
}

async function showEDocument(doc) {
  const full = await getJson(doc.url);
  setText("edoc-title", `${full.kind} ${full.number}: ${full.length} characters in ${full.lines} lines`);
  byId("edoc-title").hidden = false;
  const text = byId("edoc-text");
  text.textContent = full.text;
  text.dataset.document = `${full.kind}-${full.number}`;
  text.hidden = false;
}

function showEDocuments(edocs) {
  byId("edocs").replaceChildren(...edocs.documents.map((doc) => {
    const show = element("button", { type: "button", className: "small", textContent: "show" });
    show.dataset.edoc = `${doc.kind}-${doc.number}`;
    show.addEventListener("click", () => showEDocument(doc));
    const download = element("a", { href: doc.download, textContent: "download" });
    download.dataset.edoc = `${doc.kind}-${doc.number}`;
    return element("tr", {}, [
      element("td", { textContent: `${doc.kind} ${doc.number}` }),
      element("td", { textContent: doc.journal }),
      element("td", { textContent: doc.length }),
      element("td", { textContent: doc.lines }),
      element("td", { textContent: doc.day }),
      element("td", { textContent: doc.confirmed ? "yes" : "no" }),
      element("td", {}, [show, " ", download]),
    ]);
  }));
}

const PANEL_READERS = {
  totals: async () => showTotals(await getJson("/api/totals")),
  memory: async () => showMemory(await getJson("/api/logos"), await getJson("/api/files")),
  fiscal: async () => showFiscalMemory(await getJson("/api/fiscal-memory")),
  edocs: async () => showEDocuments(await getJson("/api/edocs")),
};

// Only the panel in view reads the API, after every change of the printer.
function refreshPanel() {
  const read = PANEL_READERS[seen.panel];
  if (read) read().catch((error) => showMessage(error.message));
}

function choosePanel(name) {
  seen.panel = name;
  for (const tab of document.querySelectorAll(".tabs button")) {
    tab.setAttribute("aria-selected", String(tab.dataset.panel === name));
  }
  for (const panel of document.querySelectorAll(".panel")) panel.hidden = panel.id !== `panel-${name}`;
  if (name === "exchanges") showExchanges();
  refreshPanel();
}

// --- The communication ------------------------------------------------------

function exchangeShown(exchange) {
  const text = byId("exchange-filter").value.trim().toLowerCase();
  const kind = byId("exchange-kind").value;
  if (kind && exchange.kind !== kind) return false;
  if (byId("exchange-failed").checked && exchange.result !== "failed") return false;
  if (!text) return true;
  const haystack = `${exchange.mnemonic || ""} ${exchange.name || ""} ${exchange.request} ${exchange.answer}`;
  return haystack.toLowerCase().includes(text);
}

function exchangeRow(exchange) {
  const request = exchange.kind === "status" ? `status ${exchange.request}` : exchange.request;
  const row = element("tr", { id: `exchange-${exchange.number}` }, [
    element("td", { textContent: exchange.number }),
    element("td", { textContent: clock(exchange.timeMs) }),
    element("td", { textContent: `${request}${exchange.name ? ` (${exchange.name})` : ""}` }),
    element("td", { className: exchange.checksum === "wrong" ? "wrong" : "", textContent: exchange.checksum || "" }),
    element("td", { className: exchange.result === "failed" ? "failed" : "", textContent: resultText(exchange) }),
    element("td", { textContent: exchange.answer }),
  ]);
  row.dataset.mnemonic = exchange.mnemonic || "";
  row.addEventListener("click", () => showExchange(exchange));
  return row;
}

function showExchanges() {
  const shown = [...seen.exchanges.values()].filter(exchangeShown).reverse();
  byId("exchanges").replaceChildren(...shown.map(exchangeRow));
}

function addExchanges(exchanges) {
  for (const exchange of exchanges) seen.exchanges.set(exchange.number, exchange);
  while (seen.exchanges.size > KEPT_EXCHANGES) seen.exchanges.delete(seen.exchanges.keys().next().value);
  if (seen.panel === "exchanges") showExchanges();
}

// --- The controls -----------------------------------------------------------

function numberIn(id) {
  return Number(byId(id).value);
}

function wireFaults() {
  byId("fault-dle").addEventListener("change", (event) => post("/api/faults", { dle: event.target.value }));
  byId("fault-silent").addEventListener("change", (event) => post("/api/faults", { silent: event.target.checked }));
  for (const button of document.querySelectorAll("[data-fault]")) {
    button.addEventListener("click", () => post("/api/faults", { [button.dataset.fault]: numberIn(button.dataset.input) }));
  }
  for (const button of document.querySelectorAll("[data-fault-off]")) {
    button.addEventListener("click", () => post("/api/faults", { [button.dataset.faultOff]: null }));
  }
  byId("set-z-frames").addEventListener("click", () => post("/api/faults", {
    "z-frames": numberIn("fault-z-frames"), "z-frames-all": byId("fault-z-frames-all").checked,
  }));
  byId("set-fail-next").addEventListener("click", () => post("/api/faults", {
    "fail-next": { error: numberIn("fault-fail-next-error"), mnemonic: byId("fault-fail-next-mnemonic").value.trim() },
  }));
}

function wirePrinterControls() {
  for (const button of document.querySelectorAll("[data-reset]")) {
    button.addEventListener("click", () => post("/api/reset", { what: button.dataset.reset }));
  }
  byId("set-date").addEventListener("click", () => post("/api/date", { date: byId("printer-date-input").value }));
  byId("host-date").addEventListener("click", () => post("/api/date", { date: "host" }));
  byId("set-totals").addEventListener("click", () => post("/api/totals", {
    receipt: numberIn("set-receipt-totals"), invoice: numberIn("set-invoice-totals"),
  }));
}

function wirePage() {
  for (const tab of document.querySelectorAll(".tabs button")) {
    tab.addEventListener("click", () => choosePanel(tab.dataset.panel));
  }
  byId("roll").addEventListener("click", (event) => chooseLine(event.target));
  byId("detail-close").addEventListener("click", () => { byId("exchange-detail").hidden = true; });
  byId("exchange-filter").addEventListener("input", showExchanges);
  for (const id of ["exchange-kind", "exchange-failed"]) byId(id).addEventListener("change", showExchanges);
  wireFaults();
  wirePrinterControls();
}

// --- The live view ----------------------------------------------------------

function setLive(state, text) {
  const live = byId("live");
  live.dataset.state = state;
  live.textContent = text;
}

function connect() {
  const events = new EventSource("/api/events");
  events.addEventListener("open", () => setLive("live", "live"));
  events.addEventListener("error", () => setLive("lost", "connection lost, reconnecting…"));
  events.addEventListener("paper", (event) => addPaperLines(JSON.parse(event.data).lines));
  events.addEventListener("documents", (event) => updateDocuments(JSON.parse(event.data).documents));
  events.addEventListener("exchanges", (event) => addExchanges(JSON.parse(event.data).exchanges));
  events.addEventListener("state", (event) => showState(JSON.parse(event.data)));
}

function start() {
  byId("roll").append(element("p", { id: "roll-empty", className: "empty", textContent: "Nothing printed yet." }));
  wirePage();
  connect();
}

start();
