"""The texts the user reads, in the user's language: the launcher's boxes, the
consent question, the folder browser's prompt and the progress window's
statuses, read back with the UI driver under Wine in several languages; English
unchanged; a language the launcher has no texts for falls back to English; a
publisher's own words for one language and for all.

Wine takes the user's interface language (GetUserDefaultUILanguage) from the
Unix locale variables of each process it starts: LC_ALL, else LC_MESSAGES,
else LANG (de_DE.UTF-8 gives German, 0x0407). The locale must exist on the
Linux side (Debian's locales-all has every one)."""
import re
import time

import pytest

import harness
import first_run_support as first_run
import installer_support
from http_test_server import Reply
from installer_support import installer_runs, runtime_zip, sha256, wine  # noqa: F401 (fixtures)

BOX_CLASS = "#32770"  # a message box or dialog, whatever its title

# The translated texts the tests expect, as the launcher's tables hold them
# (resources/texts/<tag>.rc): spot checks of whole texts, not of our own idea
# of them.
LOCALES = {
    "de": "de_DE.UTF-8",
    "ru": "ru_RU.UTF-8",
    "ja": "ja_JP.UTF-8",
    "pt-BR": "pt_BR.UTF-8",
    "zh-TW": "zh_TW.UTF-8",
}

NO_JRE = {
    "en": ("No JRE found",
           "Numo requires a JRE version of at least 1.8,\r\nbut this was not found on your system.\r\n"
           "Please download it here: \r\nhttps://www.java.com/download/"),
    "de": ("Keine Java-Laufzeitumgebung gefunden",
           "Numo benötigt eine Java-Laufzeitumgebung (JRE) ab Version 1.8,\r\n"
           "diese wurde auf Ihrem System jedoch nicht gefunden.\r\nBitte laden Sie sie hier herunter: \r\n"
           "https://www.java.com/download/"),
    "ru": ("Среда Java не найдена",
           "Для работы Numo нужна среда Java (JRE) версии 1.8 или новее,\r\nно она не найдена в системе.\r\n"
           "Скачайте её здесь: \r\nhttps://www.java.com/download/"),
    "ja": ("Java ランタイムが見つかりません",
           "Numo には Java ランタイム (JRE) バージョン 1.8 以降が必要です。\r\n"
           "しかし、お使いのシステムには見つかりませんでした。\r\n次の場所からダウンロードしてください: \r\n"
           "https://www.java.com/download/"),
    "pt-BR": ("Nenhum ambiente Java encontrado",
              "Numo requer um ambiente Java (JRE) versão 1.8 ou posterior,\r\n"
              "mas ele não foi encontrado no seu sistema.\r\nBaixe-o aqui: \r\nhttps://www.java.com/download/"),
    "zh-TW": ("找不到 Java 執行階段",
              "Numo 需要 1.8 或更新版本的 Java 執行階段 (JRE)，\r\n但在您的系統上找不到。\r\n請由此下載: \r\n"
              "https://www.java.com/download/"),
}


def language_env(locale):
    return {"LANG": locale, "LC_ALL": locale, "LC_MESSAGES": None}


def read_box(prefix, proc, timeout=45):
    """(title, text, button labels) of the first message box or dialog shown."""
    code, text = harness.uidriver(prefix, "dump", "--class", BOX_CLASS, "--timeout", str(timeout),
                                  timeout=timeout + 30)
    assert code == 0, "no box (launcher exit %r): %s" % (proc.poll(), text)
    window, controls = harness.parse_dump(text)
    statics = [c["text"] for c in controls if c["class"].lower() == "static" and c["text"]]
    buttons = [c["text"] for c in controls if c["class"] == "Button"]
    return window["title"], statics, buttons


def answer_box(prefix, button):
    code, text = harness.uidriver(prefix, "click", "--class", BOX_CLASS, "--button", button)
    assert code == 0, text


def no_jre_box(prefix, exe, app_dir, env):
    proc = prefix.start([exe], cwd=app_dir, env=dict(first_run.NO_JAVA_ENV, **env))
    try:
        title, statics, buttons = read_box(prefix, proc)
        # The box's button is Wine's (OK in every language it has).
        code, text = harness.uidriver(prefix, "close", "--class", BOX_CLASS)
        assert code == 0, text
        assert proc.wait(timeout=60) == 1
    finally:
        if proc.poll() is None:
            proc.kill()
    return title, statics


@pytest.mark.parametrize("tag", ["en"] + sorted(LOCALES))
def test_no_jre_box_in_the_users_language(wine64, app_dir, tag):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9")
    env = language_env(LOCALES.get(tag, "en_US.UTF-8"))
    title, statics = no_jre_box(wine64, exe, app_dir, env)
    assert (title, statics[-1]) == NO_JRE[tag]
    # The log stays English, for support.
    log = harness.read_log(app_dir / "quill_log.txt")
    assert "No JRE available, exiting." in log, log


@pytest.mark.parametrize("env, tag", [
    ({"LC_ALL": "ja_JP.UTF-8", "LC_MESSAGES": "de_DE.UTF-8", "LANG": "ru_RU.UTF-8"}, "ja"),
    ({"LC_ALL": None, "LC_MESSAGES": "de_DE.UTF-8", "LANG": "ru_RU.UTF-8"}, "de"),
    ({"LC_ALL": None, "LC_MESSAGES": None, "LANG": "ru_RU.UTF-8"}, "ru"),
])
def test_wine_takes_the_language_from_lc_all_then_lc_messages_then_lang(wine64, app_dir, env, tag):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9")
    title, _ = no_jre_box(wine64, exe, app_dir, env)
    assert title == NO_JRE[tag][0]


@pytest.mark.parametrize("locale", ["sv_SE.UTF-8", "el_GR.UTF-8", "C.UTF-8"])
def test_a_language_without_texts_falls_back_to_english(wine64, app_dir, locale):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9")
    title, statics = no_jre_box(wine64, exe, app_dir, language_env(locale))
    assert (title, statics[-1]) == NO_JRE["en"]


@pytest.mark.parametrize("locale, wanted", [
    # Portugal reads Brazil's table (its primary language), Austria Germany's,
    # Hong Kong the Traditional Chinese one, Singapore the Simplified one.
    ("pt_PT.UTF-8", "Nenhum ambiente Java encontrado"),
    ("de_AT.UTF-8", "Keine Java-Laufzeitumgebung gefunden"),
    ("zh_HK.UTF-8", "找不到 Java 執行階段"),
    ("zh_SG.UTF-8", "未找到 Java 运行时"),
])
def test_another_country_reads_its_languages_table(wine64, app_dir, locale, wanted):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9")
    title, _ = no_jre_box(wine64, exe, app_dir, language_env(locale))
    assert title == wanted


def test_publishers_text_for_one_language_and_for_all(wine64, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9", extra_args=[
        "--text", "no_jre_title=Numo needs Java",
        "--text", "no_jre_title.de=Numo braucht Java",
        "--text", "no_jre.de={requirement}.\\nBitte installieren Sie Java von {url}",
    ])
    title, statics = no_jre_box(wine64, exe, app_dir, language_env("de_DE.UTF-8"))
    assert title == "Numo braucht Java"
    assert statics[-1] == ("Numo benötigt eine Java-Laufzeitumgebung (JRE) ab Version 1.8.\r\n"
                           "Bitte installieren Sie Java von https://www.java.com/download/")
    # Russian has no text of the publisher's own but the one for all languages.
    title, statics = no_jre_box(wine64, exe, app_dir, language_env("ru_RU.UTF-8"))
    assert (title, statics[-1]) == ("Numo needs Java", NO_JRE["ru"][1])
    title, statics = no_jre_box(wine64, exe, app_dir, language_env("en_US.UTF-8"))
    assert (title, statics[-1]) == ("Numo needs Java", NO_JRE["en"][1])


# --- the whole table, as the launcher's string tables hold it ----------------------

TEXTS_DIR = installer_support.ROOT / "resources" / "texts"
RC_LINE = re.compile(r'^\s*(\d+) "((?:[^"]|"")*)"\s*// (\w+)\s*$')


def table(tag):
    """key -> text of resources/texts/<tag>.rc, with the resource compiler's
    escapes undone (\\r, \\n, \\\\, "")."""
    texts = {}
    for line in (TEXTS_DIR / ("%s.rc" % tag)).read_text(encoding="utf-8").splitlines():
        match = RC_LINE.match(line)
        if match:
            text = match.group(2).replace('""', '"')
            text = re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n", "\\": "\\"}[m.group(1)], text)
            texts[match.group(3)] = text
    return texts


def filled(text, **values):
    return re.sub(r"\{([a-z_]+)\}", lambda m: values.get(m.group(1), m.group(0)), text)


def test_the_english_table_is_the_launchers_english_byte_for_byte():
    # The boxes' English as the other tests read it back (first_run_support)
    # and as the English string table holds it.
    english = table("en")
    assert filled(english["consent_question"], requirement=filled(english["requirement_at_least"], name="Numo",
                                                                 min="1.8"), host="127.0.0.9") == \
        first_run.consent_text("Numo", "127.0.0.9")
    assert english["folder_prompt"] == first_run.BROWSER_PROMPT
    assert english["consent_title"] == first_run.CONSENT_TITLE
    assert english["status_ready"] == first_run.READY_STATUS
    for tag in ["de"] + sorted(LOCALES):
        assert sorted(table(tag)) == sorted(english), tag


def assert_english(log):
    """The log stays English, for support: no Cyrillic, kana or CJK in it."""
    assert log
    strays = [line for line in log if any("\u0400" <= ch <= "\u04ff" or "\u3040" <= ch <= "\u9fff" for ch in line)]
    assert not strays, strays


# --- the consent question and the folder browser -----------------------------------

CONSENT_LANGUAGES = ["en", "de", "ru", "ja", "zh-TW"]


@pytest.mark.parametrize("tag", CONSENT_LANGUAGES)
def test_consent_question_and_folder_prompt_in_the_users_language(wine64, app_dir, tag):
    texts = table(tag)
    archive = first_run.runtime_archive(app_dir / "runtime.zip")
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9",
                       extra_args=["--runtime64", str(archive), "--runtime32", str(archive)])
    env = dict(first_run.NO_JAVA_ENV, **language_env(LOCALES.get(tag, "en_US.UTF-8")))
    proc = wine64.start([exe], cwd=app_dir, env=env)
    try:
        title, statics, buttons = read_box(wine64, proc)
        requirement = filled(texts["requirement_at_least"], name="Numo", min="1.8")
        assert title == texts["consent_title"]
        assert statics[-1] == filled(texts["consent_question"], requirement=requirement, host="127.0.0.9")
        # OK and Cancel are Wine's own, in its translation of the locale.
        print("consent buttons:", buttons)
        answer_box(wine64, buttons[0])
        # The browser's caption is the shell's; the prompt above the tree is ours.
        harness.wait_for(lambda: read_box(wine64, proc)[0] != title, timeout=45, what="the folder browser")
        browser_title, statics, _ = read_box(wine64, proc)
        print("browser title:", browser_title)
        assert texts["folder_prompt"] in statics, statics
        code, text = harness.uidriver(wine64, "close", "--class", BOX_CLASS)
        assert code == 0, text
        proc.wait(timeout=60)
    finally:
        if proc.poll() is None:
            proc.kill()
    assert_english(harness.read_log(app_dir / "quill_log.txt"))


# --- the progress window's statuses --------------------------------------------------

STATUS_KEYS = ["status_connecting", "status_pausing", "status_paused", "status_disconnected",
               "status_unzip_starting", "status_extracting", "status_ready", "status_corrupted",
               "status_reconnecting", "error_http"]


def watch(run, seen, wanted, timeout=60):
    """Polls the progress window until its status text is wanted (a text or a
    predicate), noting every (status, button) shown in seen; the controls."""
    deadline = time.time() + timeout
    while True:
        _, found = run.controls()
        text = found.get("static", {}).get("text")
        if text is not None:
            shown = (text, found.get("button", {}).get("text"))
            if not seen or seen[-1] != shown:
                seen.append(shown)
            if wanted(text) if callable(wanted) else text == wanted:
                return found
        if time.time() > deadline or run.proc.poll() is not None:
            raise AssertionError("status %r not reached; seen: %r; exit %r" % (wanted, seen, run.proc.poll()))
        time.sleep(0.05)


def shown_in(tag, seen, texts):
    """Every status seen is one of the language's texts (no English slipped in)."""
    downloaded = re.compile(re.escape(texts["status_downloaded"]).replace(r"\{received\}", r"\d+")
                            .replace(r"\{total\}", r"\d+") + "$")
    statuses = {filled(texts[key], status="404") for key in STATUS_KEYS}
    strays = [text for text, _ in seen if text not in statuses and not downloaded.match(text)]
    assert not strays, (tag, strays)
    return downloaded


@pytest.mark.parametrize("tag", ["de", "ru", "ja"])
def test_progress_window_statuses_in_the_users_language(wine, app_dir, installer_runs, http_server, tag):
    texts = table(tag)
    env = language_env(LOCALES[tag])
    payload = runtime_zip(padding=1_000_000, files=600)
    # A trickle to pause; after Resume four lost connections (three
    # reconnects of its own, then Disconnected); after Retry a reply whose
    # header waits, so that the window shows Connecting.
    server = http_server(payload, Reply(trickle=(20_000, 0.05)), *[Reply(close_after=0) for _ in range(4)],
                         Reply(split=(1,), split_delay=3.0))
    run = installer_runs(wine, app_dir, server.host, digest=sha256(payload)).start(env=env)
    seen = []
    downloaded = shown_in(tag, seen, texts)
    found = watch(run, seen, lambda t: downloaded.match(t) is not None)
    assert found["button"]["text"] == texts["button_pause"]
    run.click(texts["button_pause"])
    found = watch(run, seen, texts["status_paused"])
    assert found["button"]["text"] == texts["button_resume"]
    # The README's pictures of the window in these languages (QUILL_DOC_IMAGES=1).
    run.keep_for_docs(run.screenshot("paused-" + tag), "paused-" + tag)
    run.click(texts["button_resume"])
    found = watch(run, seen, texts["status_disconnected"])
    assert found["button"]["text"] == texts["button_retry"]
    assert (texts["status_reconnecting"], texts["button_pause"]) in seen, seen
    run.click(texts["button_retry"])
    found = watch(run, seen, texts["status_ready"], timeout=90)
    launch = filled(texts["button_launch"], name="Numo")
    assert found["button"]["text"] == launch
    run.keep_for_docs(run.screenshot("ready-" + tag), "ready-" + tag)
    for wanted in [(texts["status_connecting"], texts["button_wait"]), (texts["status_extracting"], texts["button_wait"])]:
        assert wanted in seen, (wanted, seen)
    shown_in(tag, seen, texts)
    run.click(launch)
    assert run.wait_exit() == 0
    assert_english(run.log())


@pytest.mark.parametrize("tag", ["de", "ru", "ja"])
def test_progress_window_failures_in_the_users_language(wine, app_dir, installer_runs, http_server, tag):
    texts = table(tag)
    archive = runtime_zip(padding=300_000)
    at = len(archive) // 2
    spoiled = archive[:at] + bytes([archive[at] ^ 0x5A]) + archive[at + 1:]
    server = http_server(spoiled, Reply(), Reply(status=404, body=b"not here"))
    run = installer_runs(wine, app_dir, server.host, digest=sha256(archive)).start(env=language_env(LOCALES[tag]))
    seen = []
    found = watch(run, seen, texts["status_corrupted"])
    assert found["button"]["text"] == texts["button_retry"]
    run.click(texts["button_retry"])
    found = watch(run, seen, filled(texts["error_http"], status="404"))
    assert found["button"]["text"] == texts["button_retry"]
    shown_in(tag, seen, texts)
    run.close()
    assert run.wait_exit() == 1


def test_nojre_is_the_no_jre_text_of_every_language(wine64, app_dir):
    exe = harness.pack(app_dir / "Numo.exe", example_host="127.0.0.9",
                       strings={20: "Numo needs Java %s."})
    for locale, title in [("de_DE.UTF-8", NO_JRE["de"][0]), ("en_US.UTF-8", NO_JRE["en"][0])]:
        shown_title, statics = no_jre_box(wine64, exe, app_dir, language_env(locale))
        # The range inside the publisher's text is the language's own.
        range_text = filled(table("de" if locale.startswith("de") else "en")["range_at_least"], min="1.8")
        assert (shown_title, statics[-1]) == (title, "Numo needs Java %s." % range_text)


def test_readme_lists_every_text_with_its_english():
    readme = (installer_support.ROOT / "README.md").read_text(encoding="utf-8")
    listed = dict(re.findall(r"^\| `([a-z0-9_]+)` \| `(.*)` \|$", readme, re.M))
    english = {key: text.replace("\r\n", "\\n").replace("|", "\\|") for key, text in table("en").items()}
    assert listed == english
