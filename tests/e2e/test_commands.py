"""The host commands as the local page calls them: `produto` and `testar_servidor`, against
fake ZEV servers on 127.0.0.1."""

import pytest

from harness.app import LOCAL_PAGE
from harness.page import MISSING
from harness.servers import PAPEL_PATH, Reply, json_reply

ARGUMENT_ERROR = "Argumento inválido: endereco precisa ser um texto."


@pytest.fixture
def local(shared_page):
    if shared_page.location() != LOCAL_PAGE:
        shared_page.go(LOCAL_PAGE)
    return shared_page


@pytest.mark.parametrize("args", [MISSING, {}, {"endereco": "x"}, [1, 2], None],
                         ids=["no-args", "empty", "ignored-member", "array", "null"])
def test_produto_answers_the_role_key_whatever_the_arguments(local, args):
    assert local.invoke("produto", args) == {"ok": "gc"}


@pytest.mark.parametrize("name", ["Produto", "PRODUTO", "Testar_servidor", "testar-servidor",
                                  "testarServidor", "", "produto "])
def test_unknown_command_names_are_rejected_by_name(local, name):
    assert local.invoke(name, {}) == {"erro": f"Comando desconhecido: {name}"}


# How the operator may type the address of a server on 127.0.0.1:PORT; the probe result's
# base is always the normalised address.
TYPED = {
    "base-url": "http://127.0.0.1:{port}",
    "no-scheme": "127.0.0.1:{port}",
    "trailing-slashes": "http://127.0.0.1:{port}//",
    "white-space": " \t127.0.0.1:{port}/ \n",
}


@pytest.mark.parametrize("typed", TYPED.values(), ids=TYPED.keys())
def test_gc_server_is_fulfilled_with_its_base_and_role(local, servers, typed):
    server = servers.zev(json_reply({"papel": "gc", "versao": "9.1"}))
    answer = local.invoke("testar_servidor", {"endereco": typed.format(port=server.port)})
    assert answer == {"ok": {"base": server.base, "papel": "gc"}}
    assert server.paths() == [PAPEL_PATH]


@pytest.mark.parametrize("papel", ["playout", "mam", 7, {"nome": "gc", "lista": [1, None]}],
                         ids=["playout", "mam", "number", "object"])
def test_role_of_another_product_is_fulfilled_unchanged(local, servers, papel):
    server = servers.zev(json_reply({"papel": papel}))
    answer = local.invoke("testar_servidor", {"endereco": server.base})
    assert answer == {"ok": {"base": server.base, "papel": papel}}


NOT_ZEV = "Isso não é um servidor ZEV."

FAILING_SERVERS = {
    "404": (Reply(404, "text/plain", "nada"), "O servidor não respondeu (http status: 404)."),
    "500-with-papel": (json_reply({"papel": "gc"}, status=500),
                       "O servidor não respondeu (http status: 500)."),
    "html": (Reply(body="<!doctype html><title>Roteador</title>"), NOT_ZEV),
    "json-without-papel": (json_reply({"role": "gc"}), NOT_ZEV),
    "json-array": (json_reply([{"papel": "gc"}]), NOT_ZEV),
}


@pytest.mark.parametrize("reply, error", FAILING_SERVERS.values(), ids=FAILING_SERVERS.keys())
def test_unusable_answers_are_rejected_with_the_bare_failure_text(local, servers, reply, error):
    server = servers.zev(reply)
    assert local.invoke("testar_servidor", {"endereco": server.base}) == {"erro": error}
    assert server.paths() == [PAPEL_PATH]


def test_nobody_listening_and_empty_address_are_rejected_as_no_answer(local, servers):
    closed = servers.zev(json_reply({"papel": "gc"}))
    address = closed.base
    closed.close()
    for endereco in (address, ""):
        answer = local.invoke("testar_servidor", {"endereco": endereco})
        assert answer.keys() == {"erro"}, answer
        assert answer["erro"].startswith("O servidor não respondeu ("), answer
        assert answer["erro"].endswith(")."), answer


def bad_arguments(base):
    """Arguments without a text endereco; some carry the server's address elsewhere, so that a
    lenient reading of them would reach the server."""
    return {
        "missing": MISSING,
        "empty-object": {},
        "other-member": {"base": base},
        "letter-case": {"Endereco": base},
        "number": {"endereco": 8080},
        "null": {"endereco": None},
        "array": {"endereco": [base]},
        "object": {"endereco": {"endereco": base}},
        "boolean": {"endereco": True},
        "text-args": base,
    }


@pytest.mark.parametrize("case", bad_arguments("").keys())
def test_argument_errors_are_rejected_before_any_network_use(local, servers, case):
    server = servers.zev(json_reply({"papel": "gc"}))
    args = bad_arguments(server.base)[case]
    assert local.invoke("testar_servidor", args) == {"erro": ARGUMENT_ERROR}
    assert server.requests == []
