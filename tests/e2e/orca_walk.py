#!/usr/bin/python3
"""Takes a study run and browses the search panel by keyboard alone, as a blind crew
member does with Orca, and compares what Orca said at each step (its speech log, see
orca_speech.py) with what a sighted user sees there: the window's texts, and the
question bank's texts and right answers as the crews are taught them (the test
tables tests/quiz/question_texts.h and tests/support/answer_key_table.h, read here
as data). The comparison is tolerant of Orca's own words (role names, punctuation,
letter case) and strict on the content. Each step waits for its utterances up to a
deadline; a step that is not heard is reported and the walk goes on, so that one run
tells everything that is missing. Exits 1 when a step was not heard.
Usage: orca_walk.py SPEECH_LOG SOURCE_DIR"""
import os
import re
import subprocess
import sys
import time

DEADLINE = 20  # seconds for one step's utterances, on a loaded machine
PHOTO = "Фотография: железнодорожный путь со стрелочным переводом и светофор"
# Orca's words for a ticked and an unticked line, in Russian and in English.
TICKED = r"(?<!не )отмечено|(?<!not )checked"
UNTICKED = r"не отмечено|not checked"
# What a sighted user sees in the search panel as the navigator moves (the first two
# records and the last one of the shipped table).
RECORD_FIRST = "ЦРБ/162 — Правила технической эксплуатации железных дорог РФ"
RECORD_SECOND = "ЦРБ/176 — Инструкция по сигнализации на железных дорогах РФ"
RECORD_LAST = "ТР-3 — Телеграмма начальника Заречной ж. д. № ТР-3"


def norm(text):
    text = text.lower().replace("ё", "е")
    text = re.sub(r"[.,:;!?«»\"'()—–]", " ", text)
    return re.sub(r"\s+", " ", text).strip()


def phrase(text):
    """A pattern for a content text: its words in order, whatever lies between them
    but for other words."""
    return r"\s*".join(re.escape(w) for w in norm(text).split())


def bank(source):
    """{number: (question, [line 1..5], right lines)} from the test tables."""
    texts = open(os.path.join(source, "tests/quiz/question_texts.h"), encoding="utf-8").read()
    key = open(os.path.join(source, "tests/support/answer_key_table.h"), encoding="utf-8").read()
    right = {int(n): {int(x) for x in lines.split(",")}
             for n, lines in re.findall(r"\{(\d+), \{([\d, ]+)\}, \d+, \"q\d+\"\}", key)}
    out = {}
    for n, question, lines in re.findall(r"\{(\d+),\s*\"([^\"]*)\",\s*\{([^}]*)\}\}", texts):
        out[int(n)] = (question.strip(), re.findall(r"\"([^\"]*)\"", lines), right[int(n)])
    return out


class Speech:
    """What Orca has said, from its log, as it grows."""

    def __init__(self, path):
        self.path = path
        self.said = []

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as log:
                lines = log.read().split("\n")
        except FileNotFoundError:
            return
        said = []
        for line in lines:
            m = re.search(r"SPEECH OUTPUT: '(.*)'(?:\{.*\}|\[.*\])?\s*$", line)
            if m:
                said.append(m.group(1))
        self.said = said

    def since(self, mark):
        self.read()
        return self.said[mark:]

    def mark(self):
        self.read()
        return len(self.said)


class Walk:
    def __init__(self, speech):
        self.speech = speech
        self.failed = []

    def step(self, name, keys, expected, before=None, deadline=None):
        """Presses KEYS, then waits until the patterns EXPECTED have been said in
        order; with BEFORE, a pattern that must not be said ahead of the first of
        them. Returns what was said."""
        # Once a step has failed the run has failed: the later steps only tell what
        # else is heard, and wait less.
        if deadline is None:
            deadline = 5 if self.failed else DEADLINE
        mark = self.speech.mark()
        for key in keys:
            subprocess.run(["xdotool", "key", key], check=True)
        end = time.monotonic() + deadline
        while True:
            said = self.speech.since(mark)
            heard = norm(" | ".join(said))
            if self._in_order(heard, expected):
                if before is not None:
                    first = re.search(expected[0], heard)
                    if re.search(before, heard[:first.start()]):
                        self._fail(name, "read before %r: %r" % (expected[0], before), said)
                        return heard
                print("heard %s: %s" % (name, " | ".join(said)), flush=True)
                return heard
            if time.monotonic() > end:
                self._fail(name, "not said: %s" % " … ".join(p[:80] for p in expected), said)
                return heard
            time.sleep(0.1)

    @staticmethod
    def _in_order(heard, expected):
        at = 0
        for pattern in expected:
            m = re.compile(pattern).search(heard, at)
            if m is None:
                return False
            at = m.end()
        return True

    def _fail(self, name, why, said):
        self.failed.append(name)
        print("NOT HEARD %s: %s; Orca said: %s" % (name, why, " | ".join(said) or "nothing"),
              flush=True)


def asked(heard, questions, exclude=()):
    """The number of the bank's question said in HEARD (the last one said)."""
    found = [(m.start(), n) for n, (q, _, _) in questions.items() if n not in exclude
             for m in re.finditer(phrase(q), heard)]
    return max(found)[1] if found else None


def question_on_screen(questions):
    """The question shown, read from the accessibility tree, to go on with the run
    when Orca did not say it (that step has failed already)."""
    import pyatspi

    def walk(obj):
        yield obj
        for child in obj:
            if child is not None:
                yield from walk(child)

    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "normodoc":
            for obj in walk(app):
                if obj.getRoleName() == "list" and obj.description:
                    return asked(norm(obj.description), questions)
    return None


def answer(walk, questions, n, number, lines_to_tick, read_lines):
    """Moves over the lines of question N (all of them with READ_LINES) and ticks
    LINES_TO_TICK with Space."""
    question, lines, _ = questions[n]
    # End, then Home: the first line is current whichever was before.
    walk.step("question %d: last line" % number, ["End"], [phrase(lines[4])])
    walk.step("question %d: first line" % number, ["Home"], [phrase(lines[0])])
    current = 1
    if read_lines:
        for k in range(2, 6):
            walk.step("question %d: line %d read" % (number, k), ["Down"], [phrase(lines[k - 1])])
        for k in range(4, 0, -1):
            walk.step("question %d: line %d read" % (number, k), ["Up"], [phrase(lines[k - 1])])
    for k in sorted(lines_to_tick):
        while current != k:
            key, current = ("Down", current + 1) if k > current else ("Up", current - 1)
            walk.step("question %d: line %d reached" % (number, current), [key],
                      [phrase(lines[current - 1])])
        walk.step("question %d: line %d ticked" % (number, k), ["space"], [TICKED])
        if read_lines:
            walk.step("question %d: line %d unticked" % (number, k), ["space"], [UNTICKED])
            walk.step("question %d: line %d ticked again" % (number, k), ["space"], [TICKED])


def study_run(walk, questions):
    walk.step("start", [], [phrase("Нормодок"), phrase(PHOTO)])
    walk.step("section menu", ["shift+Tab"], [phrase("Изучение документов и проверка знаний")])
    walk.step("study chosen", ["space"], [phrase("Изучение документов")])
    walk.step("topic box", ["Tab", "Tab"], [phrase("Выбор темы")])
    heard = walk.step("first question", ["Down"] * 6,
                      [phrase("ВОЗМОЖНЫЕ ВАРИАНТЫ ОТВЕТА"), "(%s)" % "|".join(
                          phrase(q) for q, _, _ in questions.values())])
    n = asked(heard, questions) or question_on_screen(questions)
    seen = []
    for number in range(1, 6):
        if n is None:
            walk.failed.append("question %d not found" % number)
            return
        seen.append(n)
        question, lines, right = questions[n]
        first = number == 1
        # The first question answered wrong (one line that is not the right answer),
        # the others right.
        wrong = {1} if right != {1} else {2}
        answer(walk, questions, n, number, wrong if first else right, first)
        if number == 5:
            # One notification: the note, the end text and the counts.
            walk.step("end of the run with its counts", ["Return"],
                      [phrase("Работа завершена"),
                       phrase("Задано вопросов") + r"\D{0,40}\b5\b",
                       phrase("Правильных ответов") + r"\D{0,40}\b4\b"])
            return
        if first:
            # Study mode explains a wrong answer in the help viewer: read from the
            # question's heading, not from the top of its topic.
            walk.step("explanation from its heading", ["Return"],
                      [r"(?<!\d)" + phrase("Вопрос %d" % n) + r"(?!\d)"],
                      before=phrase("Пояснения к вопросам"))
            # The caret on the heading; the next line begins the question.
            walk.step("explanation, the line after its heading", ["Down"],
                      [phrase(" ".join(question.split()[:3]))])
            heard = walk.step("question %d after the explanation" % (number + 1), ["Escape"],
                              ["(%s)" % "|".join(phrase(q) for k, (q, _, _) in questions.items()
                                                 if k not in seen)])
        else:
            heard = walk.step("question %d" % (number + 1), ["Return"],
                              ["(%s)" % "|".join(phrase(q) for k, (q, _, _) in questions.items()
                                                 if k not in seen)])
        n = asked(heard, questions, seen) or question_on_screen(questions)


def search_panel(walk):
    for _ in range(14):
        heard = walk.step("section menu for the search", ["shift+Tab"], [r"\S"], deadline=5)
        if re.search(phrase("Ускоренный поиск документов"), heard):
            break
    walk.step("search panel", ["space"], [phrase("Последовательный просмотр документов")])
    walk.step("first record", ["ctrl+Home"], [phrase(RECORD_FIRST)])
    walk.step("next record", ["ctrl+Next"], [phrase(RECORD_SECOND)])
    walk.step("previous record", ["ctrl+Prior"], [phrase(RECORD_FIRST)])
    walk.step("last record", ["ctrl+End"], [phrase(RECORD_LAST)])


def main():
    speech, source = Speech(sys.argv[1]), sys.argv[2]
    walk = Walk(speech)
    study_run(walk, bank(source))
    search_panel(walk)
    if walk.failed:
        print("not heard: %s" % "; ".join(walk.failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
