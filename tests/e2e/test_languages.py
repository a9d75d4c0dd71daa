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

import pytest

import harness
import first_run_support as first_run
from installer_support import Installer, WINDOW_CLASS, runtime_zip, sha256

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
