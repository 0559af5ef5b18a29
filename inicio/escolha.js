"use strict";

const PRODUTO = new Map([
  ["playout", "ZEV Playout"],
  ["ingest", "ZEV Ingest"],
  ["gc", "ZEV GC"],
  ["mam", "ZEV MAM"],
]);
const CHAVE_LISTA = "zev-servidores";
const CHAVE_ULTIMO = "zev-ultimo";

let produto = "playout";
// Each opening gets a number; an answer that arrives after another opening started, or after
// the operator left the opening screen, is ignored.
let abertura = 0;

const $ = (id) => document.getElementById(id);

function nomeDoProduto(papel) {
  return typeof papel === "string" ? PRODUTO.get(papel) : undefined;
}

function nomeDe(s) {
  return (typeof s.apelido === "string" && s.apelido) || nomeDoProduto(s.papel) || "Servidor ZEV";
}

function textoDoErro(erro) {
  return typeof erro === "string" ? erro : String(erro);
}

function chamar(comando, argumentos) {
  try {
    return window.zev.invoke(comando, argumentos);
  } catch (erro) {
    return Promise.reject(erro);
  }
}

// --- saved servers -----------------------------------------------------------------------

function ehObjeto(valor) {
  return valor !== null && typeof valor === "object" && !Array.isArray(valor);
}

// A record the page can show and open (a nickname that is not text counts as none); other
// entries are kept as they are, but not used.
function ehRegistro(valor) {
  return ehObjeto(valor) && typeof valor.base === "string" && typeof valor.papel === "string";
}

function ler() {
  try {
    const lista = JSON.parse(localStorage.getItem(CHAVE_LISTA));
    return Array.isArray(lista) ? lista : [];
  } catch (_) {
    return [];
  }
}

// False when the storage is full or unavailable: the list stays as it was.
function gravar(lista) {
  try {
    localStorage.setItem(CHAVE_LISTA, JSON.stringify(lista));
    return true;
  } catch (_) {
    return false;
  }
}

function semBase(lista, base) {
  return lista.filter((e) => !(ehObjeto(e) && e.base === base));
}

function guardar(s) {
  const lista = semBase(ler(), s.base);
  lista.push({ base: s.base, papel: s.papel, apelido: s.apelido });
  return gravar(lista);
}

// The engine writes the storage in its storage process after setItem has returned, and takes the
// item back when the disk refuses it. That process answers the page's requests in the order they
// were made: once it has answered one made after the write (the names of the origin's
// databases), the write is done, and the list tells whether the server was kept.
async function guardado(base) {
  try {
    await indexedDB.databases();
  } catch (_) {
    // Answered all the same.
  }
  return ler().some((e) => ehObjeto(e) && e.base === base);
}

// The last removal can be undone for a few seconds: its records go back where they were.
const TEMPO_DESFAZER = 6000;
let desfazer = null;
function remover(s) {
  const lista = ler();
  const tirados = [];
  lista.forEach((e, i) => {
    if (ehObjeto(e) && e.base === s.base) tirados.push([i, e]);
  });
  gravar(semBase(lista, s.base));
  if (tentativa && tentativa.s.base === s.base) pararTentativas();
  desenhar();
  oferecerDesfazer(s.base, tirados);
}
function oferecerDesfazer(base, tirados) {
  esquecerDesfazer();
  const aviso = $("desfazer-aviso");
  desfazer = { base, tirados, prazo: setTimeout(esquecerDesfazer, TEMPO_DESFAZER) };
  aviso.hidden = false;
}
function esquecerDesfazer() {
  if (!desfazer) return;
  clearTimeout(desfazer.prazo);
  desfazer = null;
  const aviso = $("desfazer-aviso");
  if (aviso.contains(document.activeElement)) document.activeElement.blur();
  aviso.hidden = true;
}
function desfazerRemocao() {
  if (!desfazer) return;
  const { base, tirados } = desfazer;
  esquecerDesfazer();
  const lista = semBase(ler(), base);
  for (const [i, e] of tirados) lista.splice(Math.min(i, lista.length), 0, e);
  gravar(lista);
  desenhar();
}

function doProduto() {
  return ler().filter((e) => ehRegistro(e) && e.papel === produto);
}

function linha(s) {
  const row = document.createElement("div");
  row.className = "servidor";
  row.title = s.base;
  row.tabIndex = 0;
  const selo = document.createElement("span");
  selo.className = "selo";
  const nome = document.createElement("b");
  nome.textContent = nomeDe(s);
  const entrar = document.createElement("span");
  entrar.className = "entrar";
  entrar.textContent = "ABRIR ›";
  const tirar = document.createElement("button");
  tirar.type = "button";
  tirar.className = "tirar";
  tirar.textContent = "REMOVER";
  tirar.addEventListener("click", (e) => {
    e.stopPropagation();
    const tinhaFoco = document.activeElement === tirar;
    remover(s);
    // The removed button took the focus with it; the keyboard goes on from the undo button.
    if (tinhaFoco) $("desfazer").focus();
  });
  row.addEventListener("click", () => abrir(s));
  row.addEventListener("keydown", (e) => {
    if (e.target === row && (e.key === "Enter" || e.key === " ")) {
      e.preventDefault();
      abrir(s);
    }
  });
  row.append(selo, nome, entrar, tirar);
  return row;
}

function desenhar() {
  const registros = doProduto();
  $("salvos").hidden = registros.length === 0;
  $("lista").replaceChildren(...registros.map(linha));
}

// Back or forward to this page: the operator came back to choose.
function voltouPeloHistorico() {
  const [entrada] = performance.getEntriesByType("navigation");
  return entrada !== undefined && entrada.type === "back_forward";
}

function reabrirUltimo() {
  if (location.search.includes("escolher") || voltouPeloHistorico()) return;
  let ultimo = null;
  try {
    ultimo = localStorage.getItem(CHAVE_ULTIMO);
  } catch (_) {
    return;
  }
  const s = doProduto().find((e) => e.base === ultimo);
  if (s) abrir(s, true);
}

// --- trying the last server again --------------------------------------------------------

// The automatic reopening whose server did not answer: its record, the number of the next try
// and the seconds left before it. An answer to a try that is no longer the current one is
// ignored.
let tentativa = null;

function mostrarTentativa(texto) {
  $("tentativa-texto").textContent = texto;
  $("tentativa").hidden = false;
}

function pararTentativas() {
  if (tentativa) clearInterval(tentativa.relogio);
  tentativa = null;
  const linha = $("tentativa");
  if (linha.contains(document.activeElement)) $("endereco").focus();
  linha.hidden = true;
}

function tentarDeNovo(s, numero) {
  pararTentativas();
  const t = { s, numero, restam: esperaDaTentativa(numero), relogio: 0 };
  tentativa = t;
  mostrarTentativa(`Tentando de novo em ${t.restam} s…`);
  t.relogio = setInterval(() => {
    t.restam -= 1;
    if (t.restam > 0) {
      mostrarTentativa(`Tentando de novo em ${t.restam} s…`);
      return;
    }
    clearInterval(t.relogio);
    tentar(t);
  }, 1000);
}

async function tentar(t) {
  mostrarTentativa("Tentando de novo…");
  let resultado;
  try {
    resultado = await chamar("testar_servidor", argumentosDaAbertura(t.s));
  } catch (erro) {
    if (tentativa !== t) return;
    const texto = textoDoErro(erro);
    msg(nomeDe(t.s) + ": " + texto);
    if (semResposta(texto)) tentarDeNovo(t.s, t.numero + 1);
    else pararTentativas();
    return;
  }
  if (tentativa !== t) return;
  pararTentativas();
  if (resultado.papel !== produto) {
    msg(papelErrado(resultado.papel));
    return;
  }
  ++abertura;
  entrar(t.s);
}

// --- the chooser screen ------------------------------------------------------------------

function msg(texto) {
  const area = $("msg");
  area.replaceChildren();
  if (!texto) return;
  const caixa = document.createElement("div");
  caixa.className = "msg erro";
  caixa.textContent = texto;
  area.append(caixa);
}

function regraDoBotao() {
  const botao = $("abrir");
  const vazio = $("endereco").value.trim() === "";
  botao.disabled = vazio;
  botao.textContent = vazio ? "DIGITE O ENDEREÇO DO SERVIDOR" : "CLIQUE AQUI PARA ABRIR";
}

function mostrarEscolha() {
  $("conectando").hidden = true;
  $("escolha").hidden = false;
}

function papelErrado(papel) {
  const nome = nomeDoProduto(papel);
  return `Esse endereço é de um ${nome || "outro servidor"}. Abra pelo aplicativo ${nome || "certo"}.`;
}

async function adicionar() {
  const botao = $("abrir");
  const endereco = $("endereco").value.trim();
  if (botao.disabled || endereco === "") return;
  pararTentativas();
  const apelido = $("apelido").value.trim();
  const teste = chamar("testar_servidor", { endereco });
  botao.disabled = true;
  botao.textContent = "CONFERINDO O SERVIDOR…";

  let resultado;
  try {
    resultado = await teste;
  } catch (erro) {
    msg(textoDoErro(erro));
    regraDoBotao();
    return;
  }
  if (resultado.papel !== produto) {
    msg(papelErrado(resultado.papel));
    regraDoBotao();
    return;
  }
  const s = { base: resultado.base, papel: resultado.papel, apelido };
  if (!guardar(s) || !(await guardado(s.base))) {
    msg("Não foi possível guardar o servidor neste computador: o disco pode estar cheio.");
    regraDoBotao();
    return;
  }
  abrir(s);
}

// --- opening a server --------------------------------------------------------------------

// The opening's probe also tells the host the server's nickname, by which the app's own
// questions and notices then call the server's pages.
function argumentosDaAbertura(s) {
  return { endereco: s.base, apelido: typeof s.apelido === "string" ? s.apelido : "" };
}

// `automatica`: the reopening of the last server at start, which goes on trying while the
// server does not answer.
async function abrir(s, automatica = false) {
  pararTentativas();
  const esta = ++abertura;
  // The call goes out first, so that the host probes while the opening screen is drawn.
  const teste = chamar("testar_servidor", argumentosDaAbertura(s));
  esquecerDesfazer();
  $("escolha").hidden = true;
  $("conectando").hidden = false;
  $("conectando-nome").textContent = nomeDe(s);
  try {
    await teste;
  } catch (erro) {
    if (esta !== abertura) return;
    mostrarEscolha();
    const texto = textoDoErro(erro);
    msg(nomeDe(s) + ": " + texto);
    regraDoBotao();
    $("endereco").focus();
    if (automatica && semResposta(texto)) tentarDeNovo(s, 1);
    return;
  }
  if (esta !== abertura) return;
  entrar(s);
}

// The server answered: it becomes the last one used, and its interface replaces this page.
function entrar(s) {
  try {
    localStorage.setItem(CHAVE_ULTIMO, s.base);
  } catch (_) {
    // Not remembered: the next start shows the chooser.
  }
  location.href = s.base + "/";
}

function escolherOutro() {
  ++abertura;
  location.href = "index.html?escolher=1";
}

// --- loading -----------------------------------------------------------------------------

function definirProduto(p) {
  produto = p;
  document.body.className = p;
  const titulo = nomeDoProduto(p) || "ZEV";
  document.title = titulo;
  for (const id of ["logo", "logo2"]) {
    $(id).src = "marcas/logo-" + encodeURIComponent(p) + ".png";
    $(id).alt = titulo;
  }
  const exemplo = p === "ingest" ? "Ingest da redação" : p === "gc" ? "GC do estúdio" : "Playout principal";
  $("apelido").placeholder = "Exemplo: " + exemplo;
}

for (const campo of ["endereco", "apelido"]) $(campo).addEventListener("input", pararTentativas);
$("cancelar").addEventListener("click", pararTentativas);
$("endereco").addEventListener("input", () => {
  msg("");
  regraDoBotao();
});
$("novo").addEventListener("submit", (e) => {
  e.preventDefault();
  adicionar();
});
$("outro").addEventListener("click", escolherOutro);
$("desfazer").addEventListener("click", desfazerRemocao);
// The engine may show this page again from its cache, as it was left (on the opening screen);
// coming back by the history then gives the chooser screen, as a new load of the page does.
// The engine empties the fields it restores (they ask for no autocomplete) without an input
// event, so the page empties them itself and the add button follows, as at a first load.
addEventListener("pageshow", (e) => {
  if (!e.persisted) return;
  ++abertura;
  pararTentativas();
  mostrarEscolha();
  msg("");
  for (const campo of ["endereco", "apelido"]) $(campo).value = "";
  regraDoBotao();
  desenhar();
  $("endereco").focus();
});

chamar("produto").then((p) => {
  definirProduto(p);
  desenhar();
  reabrirUltimo();
}, () => {});
