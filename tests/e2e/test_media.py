"""Video and audio in server pages: H.264/AAC in MP4, VP9/Opus in WebM, and fragmented MP4
appended through MediaSource, muted and autoplaying, played to their end. The test machines
have no sound card."""

from pathlib import Path

import pytest

from harness.pointer import click_element
from harness.servers import Reply
from harness.xserver import wait_until

MEDIA = Path(__file__).with_name("media")
H264_CODECS = 'video/mp4; codecs="avc1.42C00B, mp4a.40.2"'
FRAGMENTED = 'video/mp4; codecs="avc1.42C00B"'

PAGE = """<!doctype html><title>Mídia</title>
<video id="mp4" muted autoplay playsinline src="/h264-aac.mp4"></video>
<video id="webm" muted autoplay playsinline src="/vp9-opus.webm"></video>
<video id="mse" muted autoplay playsinline></video>
<video id="som" playsinline src="/h264-aac.mp4?som"></video>
<button id="tocar" style="width:300px;height:80px" onclick="document.getElementById('som').play()">
  Tocar com som</button>
<script>
  addEventListener("mousemove", (e) => { window.ponteiro = [e.clientX, e.clientY]; });
  window.estado = {};
  for (const v of document.querySelectorAll("video")) {
    estado[v.id] = {};
    v.addEventListener("timeupdate", () => { estado[v.id].avancou = v.currentTime > 0; });
    v.addEventListener("ended", () => { estado[v.id].fim = v.currentTime; });
    v.addEventListener("error", () => { estado[v.id].erro = v.error ? v.error.code : -1; });
  }
  const fonte = new MediaSource();
  const mse = document.getElementById("mse");
  mse.src = URL.createObjectURL(fonte);
  fonte.addEventListener("sourceopen", async () => {
    try {
      const buffer = fonte.addSourceBuffer(%(fragmented)r);
      const dados = await (await fetch("/h264-fragmented.mp4")).arrayBuffer();
      buffer.addEventListener("updateend", () => fonte.endOfStream(), {once: true});
      buffer.appendBuffer(dados);
    } catch (e) {
      estado.mse.erro = String(e);
    }
  });
</script>""" % {"fragmented": FRAGMENTED}


@pytest.fixture
def media_site(servers):
    routes = {"/midia.html": Reply(body=PAGE)}
    for clip, kind in (("h264-aac.mp4", "video/mp4"), ("h264-fragmented.mp4", "video/mp4"),
                       ("vp9-opus.webm", "video/webm")):
        routes["/" + clip] = Reply(content_type=kind, body=(MEDIA / clip).read_bytes())
    return servers.http(routes)


def test_the_engine_reports_the_formats_server_pages_use(page, media_site):
    page.go(media_site.url("/midia.html"))
    support = page.script("""
        const v = document.createElement('video');
        return {
          mp4: v.canPlayType(arguments[0]), webm: v.canPlayType('video/webm; codecs="vp9, opus"'),
          mp3: v.canPlayType('audio/mpeg'), vp8: v.canPlayType('video/webm; codecs="vp8, vorbis"'),
          mse: MediaSource.isTypeSupported(arguments[1]),
          mseAac: MediaSource.isTypeSupported('audio/mp4; codecs="mp4a.40.2"'),
        };""", H264_CODECS, FRAGMENTED)
    assert support == {"mp4": "probably", "webm": "probably", "mp3": "maybe", "vp8": "probably",
                       "mse": True, "mseAac": True}


def wait_ended(page, names, timeout=20):
    ended = lambda: (s := page.script("return window.estado")) and all(  # noqa: E731
        "fim" in s[n] or "erro" in s[n] for n in names) and s
    state = wait_until(ended, timeout, interval=0.2, what=f"{names} to end")
    for name in names:
        assert "erro" not in state[name], (name, state[name])
        assert state[name]["avancou"] and state[name]["fim"] >= 0.9, (name, state[name])


def test_muted_clips_autoplay_to_their_end(page, media_site):
    page.go(media_site.url("/midia.html"))
    wait_ended(page, ["mp4", "webm", "mse"])
    # A clip with sound waits for the operator, as in a browser.
    assert page.script("return document.getElementById('som').paused")


def test_a_clip_with_sound_plays_without_a_sound_card(page, media_site, screen):
    page.go(media_site.url("/midia.html"))
    (window,) = wait_until(lambda: screen.windows_named("Mídia"), 10, what="the page's window")
    click_element(page, screen, {"DISPLAY": screen.display_name}, window, "tocar")
    wait_ended(page, ["som"])
