#!/usr/bin/python3
"""A small ZEV server for trying the app: it answers GET /api/papel with its role and serves an
operator interface in Portuguese that opens pop-ups the ways server pages do.

    tools/demo/zev_demo.py [--papel gc] [--host 127.0.0.1] [--port 8080]

It listens on loopback addresses only. Stop it with Ctrl+C or SIGTERM.
"""

import argparse
import html
import http.server
import ipaddress
import json
import signal
import socket
import sys
import threading
from urllib.parse import urlsplit

ROLES = ("playout", "ingest", "gc", "mam")
PRODUCT = {"playout": "ZEV Playout", "ingest": "ZEV Ingest", "gc": "ZEV GC", "mam": "ZEV MAM"}

STYLE = """
  body { margin: 0; font-family: sans-serif; background: #101318; color: #e6e9ee; }
  header { padding: 14px 24px; background: #1b2029; border-bottom: 1px solid #2b313a;
           display: flex; gap: 16px; align-items: center; }
  header b { font-size: 18px; }
  main { padding: 24px; display: grid; gap: 16px; max-width: 760px; }
  section { padding: 16px 18px; background: #171a1f; border: 1px solid #2b313a;
            border-radius: 10px; display: grid; gap: 10px; }
  h2 { margin: 0; font-size: 15px; text-transform: uppercase; color: #8a93a0; }
  button, input { font: inherit; font-size: 16px; padding: 8px 12px; border-radius: 6px;
                  border: 1px solid #2b313a; background: #1e2229; color: #e6e9ee; }
  button { cursor: pointer; }
  a { color: #7fb0ff; }
  .nota { color: #8a93a0; font-size: 14px; }
"""

INDEX = """<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>{produto} — servidor de demonstração</title>
<style>{style}</style></head>
<body>
<header><b>{produto}</b><span class="nota">servidor de demonstração em {endereco}</span></header>
<main>
  <section>
    <h2>Janelas</h2>
    <div><button id="relatorio" type="button">Abrir o relatório</button></div>
    <div><a href="/ajuda" target="ajuda">Ajuda (janela com nome)</a></div>
    <div><a href="/sobre" target="_blank">Sobre este servidor (nova janela)</a></div>
    <p class="nota">Cada endereço abre numa janela própria do aplicativo; abrir de novo o
      mesmo endereço traz de volta a janela que já está aberta.</p>
  </section>
  <section>
    <h2>Título da página</h2>
    <div><input id="titulo" type="text" value="Tela do operador">
      <button id="trocar" type="button">Trocar o título</button></div>
    <p class="nota">O título da janela acompanha o da página.</p>
  </section>
  <section>
    <h2>Texto</h2>
    <input id="texto" type="text" placeholder="Digite, copie e cole aqui">
  </section>
</main>
<script>
  document.getElementById("relatorio").addEventListener("click", () => {{
    window.open("/relatorio?dia=" + new Date().toISOString().slice(0, 10), "relatorio",
                "width=800,height=600");
  }});
  document.getElementById("trocar").addEventListener("click", () => {{
    document.title = document.getElementById("titulo").value;
  }});
</script>
</body></html>
"""

PAGE = """<!doctype html>
<html lang="pt-BR"><head><meta charset="utf-8"><title>{titulo}</title>
<style>{style}</style></head>
<body><header><b>{titulo}</b></header><main><section>{corpo}</section></main></body></html>
"""

PAGES = {
    "/relatorio": ("Relatório do dia",
                   "<h2>Relatório</h2><p>Dia: <span id='dia'></span></p>"
                   "<script>document.getElementById('dia').textContent = "
                   "new URLSearchParams(location.search).get('dia') || 'hoje';</script>"),
    "/ajuda": ("Ajuda", "<h2>Ajuda</h2><p>Esta janela foi aberta por um link com nome.</p>"),
    "/sobre": ("Sobre", "<h2>Sobre</h2><p>Um servidor ZEV de demonstração.</p>"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "zev-demo"

    def do_GET(self):
        path = urlsplit(self.path).path
        if path == "/api/papel":
            self.send(200, "application/json", json.dumps({"papel": self.server.papel}))
        elif path in ("/", "/index.html"):
            produto = PRODUCT[self.server.papel]
            self.send(200, "text/html; charset=utf-8", INDEX.format(
                produto=html.escape(produto), style=STYLE,
                endereco=html.escape(self.headers.get("Host", ""))))
        elif path in PAGES:
            titulo, corpo = PAGES[path]
            self.send(200, "text/html; charset=utf-8",
                      PAGE.format(titulo=titulo, corpo=corpo, style=STYLE))
        else:
            self.send(404, "text/plain; charset=utf-8", "Página não encontrada.\n")

    def send(self, status, content_type, body):
        data = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, fmt, *args):
        sys.stderr.write("zev-demo: %s %s\n" % (self.address_string(), fmt % args))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


def loopback_addresses(host):
    """The addresses host names, all of them loopback; raises ValueError otherwise."""
    try:
        infos = socket.getaddrinfo(host, None, type=socket.SOCK_STREAM)
    except socket.gaierror as error:
        raise ValueError(f"{host}: {error.strerror}") from None
    addresses = {info[4][0] for info in infos}
    outside = [a for a in addresses if not ipaddress.ip_address(a.split("%")[0]).is_loopback]
    if outside:
        raise ValueError(f"{host} is not a loopback address ({', '.join(sorted(outside))})")
    return addresses


def parse_args(argv):
    parser = argparse.ArgumentParser(description="A ZEV server for trying the app.")
    parser.add_argument("--papel", default="gc", choices=ROLES, help="role to report (gc)")
    parser.add_argument("--host", default="127.0.0.1", help="loopback address (127.0.0.1)")
    parser.add_argument("--port", type=int, default=8080, help="port (8080)")
    return parser.parse_args(argv)


def main(argv):
    args = parse_args(argv)
    try:
        loopback_addresses(args.host)
    except ValueError as error:
        print(f"zev-demo: refusing to listen: {error}", file=sys.stderr)
        return 2
    family = socket.AF_INET6 if ":" in args.host else socket.AF_INET
    Server.address_family = family
    try:
        server = Server((args.host, args.port), Handler)
    except OSError as error:
        print(f"zev-demo: cannot listen on {args.host}:{args.port}: {error.strerror}",
              file=sys.stderr)
        return 1
    server.papel = args.papel
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    print(f"zev-demo: {PRODUCT[args.papel]} em http://{args.host}:{server.server_address[1]}",
          file=sys.stderr, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
