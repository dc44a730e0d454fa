// Checks a compressed help file against the program: every help context number the
// program can open must have a topic in it. Fails naming the numbers without one and
// what opens them. Names, without failing, the questions whose explanation topic has
// no anchor of the question (those open at the topic's top). The build runs it on the
// ALSN.hlp it makes; a depot can run it on its own file.
// Usage: normodoc_help_check ALSN.hlp
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>
#include <map>
#include <memory>

#include "helpviewer/help_file.h"
#include "quiz/answer_key.h"
#include "reference/catalogue.h"
#include "view/conversions.h"
#include "window/main_window.h"

namespace normodoc {
namespace {

// Services for driving the window's handlers without a screen: they record the help
// topics asked for and otherwise do nothing.
struct Recorder : HelpViewer, MessageBox, RandomSource, Clock, Screen, Application, Database {
    std::vector<int> contexts;
    void showTopic(const std::string&, int context, const std::string&) override {
        contexts.push_back(context);
    }
    void showText(const std::string&, const std::string&, const std::string&) override {}
    void show(const std::string&, const std::string&, MessageIcon) override {}
    void seedFromClock() override {}
    void seed(double) override {}
    float next() override { return 0.5f; }
    float secondsSinceMidnight() override { return 0; }
    std::int32_t dateNumber() override { return 20000101; }
    double widthTwips() override { return 15360; }
    double heightTwips() override { return 11520; }
    void quit() override {}
    OpenResult open(const std::string&, const std::string&,
                    const std::vector<std::string>&) override {
        return OpenResult::failed("no database here");
    }
};

// Every context number the program opens, with what opens it.
std::map<int, QStringList> contextsInUse() {
    std::map<int, QStringList> uses;
    // The section menu: each option on a freshly started window.
    for (int option = 1; option <= 12; ++option) {
        Recorder r;
        MainForm form({r, r, r, r, r, r, r});
        form.Form_Load();
        OptionButton* buttons[] = {&form.Option1, &form.Option2,  &form.Option3,  &form.Option4,
                                   &form.Option5, &form.Option6,  &form.Option7,  &form.Option8,
                                   &form.Option9, &form.Option10, &form.Option11, &form.Option12};
        form.userSelect(*buttons[option - 1]);
        for (int context : r.contexts)
            uses[context] << QStringLiteral("раздел меню «%1»")
                                 .arg(toQString(buttons[option - 1]->caption()).trimmed());
    }
    for (int q = 1; q <= MainForm::QuestionCount; ++q) {
        if (const AnswerKeyRow* row = findAnswerKeyRow(q))
            uses[row->helpContext] << QStringLiteral("пояснение к вопросу %1").arg(q);
    }
    for (const LookupDocument& doc : lookupTable())
        uses[doc.helpContext] << QStringLiteral("документ %1").arg(toQString(doc.recordNumber));
    return uses;
}

// The questions whose explanation topic lacks the question's anchor (an element with
// that id or name).
QStringList questionsWithoutAnchor(const HelpFile& file) {
    QStringList without;
    for (int q = 1; q <= MainForm::QuestionCount; ++q) {
        const AnswerKeyRow* row = findAnswerKeyRow(q);
        if (row == nullptr) continue;
        const std::optional<QUrl> url = file.topicUrl(row->helpContext);
        if (!url) continue;
        const QRegularExpression anchor(
            QStringLiteral("\\b(?i:id|name)\\s*=\\s*([\"']?)%1\\1(?=[\\s>/])")
                .arg(QRegularExpression::escape(toQString(explanationAnchor(q)))));
        if (!anchor.match(QString::fromUtf8(file.fileData(*url))).hasMatch())
            without << QStringLiteral("  вопрос %1: раздел %2, нет места «%3»")
                           .arg(q)
                           .arg(row->helpContext)
                           .arg(toQString(explanationAnchor(q)));
    }
    return without;
}

}  // namespace
}  // namespace normodoc

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ALSN.hlp\n", argv[0]);
        return 2;
    }
    QString error;
    const auto file = normodoc::HelpFile::open(QString::fromLocal8Bit(argv[1]), error);
    if (file == nullptr) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    QStringList missing;
    const auto uses = normodoc::contextsInUse();
    for (const auto& [context, what] : uses) {
        const std::optional<QUrl> url = file->topicUrl(context);
        if (!url || file->fileData(*url).isEmpty())
            missing << QStringLiteral("  %1: %2").arg(context).arg(what.join(QStringLiteral(", ")));
    }
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "В файле справки «%s» нет разделов с номерами:\n%s\n", argv[1],
                     missing.join('\n').toUtf8().constData());
        return 1;
    }
    std::printf("%s: разделы есть для всех %zu номеров, которые открывает программа\n", argv[1],
                uses.size());
    const QStringList without = normodoc::questionsWithoutAnchor(*file);
    if (!without.isEmpty()) {
        std::printf("Пояснения к этим вопросам откроются в начале раздела, а не на вопросе:\n%s\n",
                    without.join('\n').toUtf8().constData());
    }
    return 0;
}
