"""The pages of the live-page benchmarks and the loopback server that gives them.

Every page reports to the server by POST: a stage it reached (the benchmark takes its readings
then and lets the page go on by answering), or its figures. Pop-ups tell their opener of their
load event over a BroadcastChannel."""

import http.server
import json
import queue
import threading

# A pop-up longer than its window, as a studio page with a list is: it has scrollbars.
LONG_PAGE = """<!doctype html><meta charset="utf-8"><title>longa</title>
<style>body{font:16px sans-serif;margin:16px} p{margin:0 0 8px}</style>
<script>
addEventListener("load", () => new BroadcastChannel("bench").postMessage({
  chave: location.pathname + location.search, t: performance.timeOrigin + performance.now()}));
</script>
<body>""" + "".join(f"<p>Linha {i} da lista de roteiro, com texto bastante para uma linha.</p>"
                    for i in range(300))

COMMON_SCRIPT = """
const agora = () => performance.timeOrigin + performance.now();
const pausa = (ms) => new Promise((pronto) => setTimeout(pronto, ms));
const relatar = (caminho, dados) => fetch(caminho, {method: "POST", body: JSON.stringify(dados)});
const canal = new BroadcastChannel("bench");
let espera = null;
canal.onmessage = (e) => { if (espera && e.data.chave === espera.chave) espera.pronto(e.data.t); };
const carregada = (chave) => new Promise((pronto, falha) => {
  espera = {chave, pronto};
  setTimeout(() => falha(new Error("no load of " + chave)), 60000);
});
const abrir = (caminho) => window.open(caminho, "_blank", "popup,width=1600,height=950");
const falhar = (e) => relatar("/resultado", {erro: String(e)});
"""

# Opens pop-ups one by one (each a new path, so a new window), timing window.open to the
# pop-up's load event, and stops at each stage so that the benchmark can read the idle CPU.
POPUPS_PAGE = """<!doctype html><meta charset="utf-8"><title>abrir</title><script>""" + \
    COMMON_SCRIPT + """
const etapas = new URLSearchParams(location.search).get("etapas").split(",").map(Number);
async function medir() {
  const tempos = [];
  await relatar("/etapa", {abertos: 0});
  for (let i = 1; i <= etapas[etapas.length - 1]; i++) {
    const chave = "/longa/" + i + "?r=" + Math.random().toString(36).slice(2);
    const t0 = agora();
    abrir(chave);
    tempos.push(await carregada(chave) - t0);
    if (etapas.includes(i)) await relatar("/etapa", {abertos: i});
  }
  await relatar("/resultado", {tempos});
}
addEventListener("load", () => setTimeout(() => medir().catch(falhar), 300));
</script>"""

# A frame loop of `kind`: "canvas" redraws a 1280x720 canvas every frame, "css" runs a CSS
# animation (a transform) on a 1280x720 element. The page counts its animation frames between
# two stages.
MOTION_PAGE = """<!doctype html><meta charset="utf-8"><title>movimento</title>
<style>
body{margin:0;overflow:hidden;background:#111}
#quadro{width:1280px;height:720px;display:block}
#caixa{width:1280px;height:720px;font:bold 64px sans-serif;color:#fff;display:flex;
  align-items:center;justify-content:center;
  background:linear-gradient(90deg,#c33,#33c,#3c3);animation:corre 2s ease-in-out infinite}
@keyframes corre{from{transform:translateX(0) rotate(0)}50%{transform:translateX(160px) rotate(4deg)}
  to{transform:translateX(0) rotate(0)}}
</style>
<body><script>""" + COMMON_SCRIPT + """
const tipo = new URLSearchParams(location.search).get("tipo");
const segundos = Number(new URLSearchParams(location.search).get("segundos"));
if (tipo === "canvas") {
  const c = document.createElement("canvas");
  c.id = "quadro"; c.width = 1280; c.height = 720; document.body.append(c);
  const g = c.getContext("2d");
  let n = 0;
  const desenhar = () => {
    n++;
    const fundo = g.createLinearGradient(0, 0, 1280, 720);
    fundo.addColorStop(0, `hsl(${n % 360},70%,40%)`);
    fundo.addColorStop(1, `hsl(${(n + 180) % 360},70%,40%)`);
    g.fillStyle = fundo; g.fillRect(0, 0, 1280, 720);
    for (let i = 0; i < 100; i++) {
      g.fillStyle = `hsl(${(i * 37 + n) % 360},80%,60%)`;
      g.fillRect((i * 97 + n * 3) % 1280, (i * 53 + n * 2) % 720, 60, 40);
    }
    g.fillStyle = "#fff"; g.font = "bold 48px sans-serif"; g.fillText("Quadro " + n, 40, 80);
    requestAnimationFrame(desenhar);
  };
  requestAnimationFrame(desenhar);
} else {
  const d = document.createElement("div");
  d.id = "caixa"; d.textContent = "AO VIVO"; document.body.append(d);
}
let quadros = 0;
const contar = () => { quadros++; requestAnimationFrame(contar); };
requestAnimationFrame(contar);
async function medir() {
  await pausa(2000);
  await relatar("/etapa", {inicio: true});
  const q0 = quadros, t0 = agora();
  await pausa(segundos * 1000);
  const fps = (quadros - q0) / ((agora() - t0) / 1000);
  await relatar("/etapa", {fim: true});
  await relatar("/resultado", {fps});
}
addEventListener("load", () => medir().catch(falhar));
</script>"""

# A 200-row table whose cells change 20 times a second. With `popups`, a pop-up opens and
# closes every 5 s as well, which is the shift-long soak; without, the benchmark reads the CPU.
TABLE_PAGE = """<!doctype html><meta charset="utf-8"><title>tabela</title>
<style>body{font:13px sans-serif;margin:8px} td{padding:1px 6px;border-bottom:1px solid #ddd}</style>
<body><table id="t"></table><script>""" + COMMON_SCRIPT + """
const opcoes = new URLSearchParams(location.search);
const t = document.getElementById("t");
for (let i = 0; i < 200; i++) {
  const r = t.insertRow();
  for (let j = 0; j < 6; j++) r.insertCell().textContent = "-";
}
let n = 0;
setInterval(() => {
  n++;
  for (const r of t.rows)
    for (const c of r.cells) c.textContent = ((n * 7919 + c.cellIndex * 31 + r.rowIndex) % 100000)
        .toString().padStart(5, "0");
}, 50);
async function janelas() {
  for (let i = 0; ; i++) {
    const chave = "/longa/soak?i=" + i;
    const w = abrir(chave);
    await carregada(chave).catch(() => {});
    await pausa(2500);
    w.close();
    await pausa(2500);
  }
}
addEventListener("load", () => {
  if (opcoes.has("popups")) janelas();
  relatar("/etapa", {pronto: true});
});
</script>"""

PAGES = {"/popups": POPUPS_PAGE, "/movimento": MOTION_PAGE, "/tabela": TABLE_PAGE}


class Server:
    """The pages on 127.0.0.1. `on_stage(data)` runs in the request's thread when a page
    reaches a stage, and the page waits for it; results arrive on `results`."""

    def __init__(self):
        self.results = queue.Queue()
        self.on_stage = lambda data: None
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def _send(self, status, body=b"", kind="text/html; charset=utf-8"):
                self.send_response(status)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                self.wfile.write(body)

            def do_GET(self):
                path = self.path.split("?", 1)[0]
                if path.startswith("/longa/"):
                    self._send(200, LONG_PAGE.encode())
                elif path in PAGES:
                    self._send(200, PAGES[path].encode())
                else:
                    self._send(404)

            def do_POST(self):
                length = int(self.headers.get("Content-Length", 0))
                data = json.loads(self.rfile.read(length) or b"null")
                if self.path == "/etapa":
                    owner.on_stage(data)
                else:
                    owner.results.put(data)
                self._send(204)

            def log_message(self, *_):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.httpd.server_port}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
