// Every character the program shows is drawn, in every font it shows text in: each
// letter leaves ink and is not the box of a missing glyph, and a space leaves a gap
// between words. What the user would miss is what is checked: the pixels drawn, not
// what the font claims to hold. Under Wine this is the prefix's fonts at work.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTreeWidget>
#include <cstdio>
#include <set>
#include <string_view>

#include "helpviewer/help_file.h"
#include "helpviewer/help_viewer.h"
#include "look/look.h"
#include "quiz/question_bank.h"
#include "quiz/topics.h"
#include "reference/catalogue.h"
#include "window/layout.h"

namespace normodoc {
namespace {

const QString kBuildData = QStringLiteral(NORMODOC_BUILD_DATA_DIR);

// The letters of both alphabets, the digits and the signs of the program's messages
// (which name files and documents in «»), whether or not a text uses each today, and
// then every character of the texts the program shows: the window, the topics, the
// questions, the catalogue, and the help file's contents and index.
std::set<char32_t> programCharacters() {
    std::set<char32_t> all;
    const auto add = [&all](const QString& text) {
        for (const char32_t c : text.toUcs4()) all.insert(c);
    };
    const auto addUtf8 = [&add](std::string_view text) {
        add(QString::fromUtf8(text.data(), qsizetype(text.size())));
    };
    add(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"));
    add(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
    add(QStringLiteral("«»—–…№.,:;!?()-/\\\"'%"));
    addUtf8(kWindowCaption);
    for (const ControlLayout& row : layoutTable()) addUtf8(row.text);
    for (std::string_view topic : kTopics) addUtf8(topic);
    for (int q = 1; q <= 39; ++q) {
        if (const Question* question = findQuestion(q)) {
            addUtf8(question->text);
            for (std::string_view line : question->lines) addUtf8(line);
        }
    }
    for (const Listing& listing : catalogueListings()) {
        addUtf8(listing.heading);
        for (std::string_view line : listing.lines) addUtf8(line);
    }
    addUtf8(kSearchInstructions);
    QString error;
    const auto help = HelpFile::open(kBuildData + QStringLiteral("/ALSN.hlp"), error);
    EXPECT_NE(help, nullptr) << error.toStdString();
    if (help) {
        for (const HelpKeyword& keyword : help->keywords()) add(keyword.name);
        std::function<void(const std::vector<HelpContentsItem>&)> walk =
            [&](const std::vector<HelpContentsItem>& items) {
                for (const HelpContentsItem& item : items) {
                    add(item.title);
                    walk(item.children);
                }
            };
        walk(help->contents());
    }
    return all;
}

struct ShownFont {
    QString where;
    QFont font;
};

// The fonts as the program's widgets hold them: the window's two, the help viewer's
// index, contents and page text, and a message box's.
std::vector<ShownFont> programFonts() {
    std::vector<ShownFont> fonts{{"окно", designFont(false)}, {"окно, жирный", designFont(true)}};
    QtHelpViewer viewer{QDir(kBuildData)};
    viewer.showTopic("ALSN.hlp", 10);
    HelpWindow* window = viewer.window();
    if (window != nullptr) {
        fonts.push_back(
            {"указатель справки", window->findChild<QListWidget*>("HelpIndex")->font()});
        fonts.push_back(
            {"содержание справки", window->findChild<QTreeWidget*>("HelpContents")->font()});
        // The page's own font, as its style sheet sets it: at a paragraph of the topic.
        const QTextDocument* page = window->browser()->document();
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            if (block.text().size() < 40) continue;
            QTextCursor at(block);
            at.movePosition(QTextCursor::NextCharacter);
            fonts.push_back(
                {"страница справки", at.charFormat().font().resolve(page->defaultFont())});
            break;
        }
        window->close();
    }
    QMessageBox box(QMessageBox::Information, "Нормодок", "Текст", QMessageBox::Ok);
    if (auto* label = box.findChild<QLabel*>("qt_msgbox_label")) {
        fonts.push_back({"окно сообщения", label->font()});
    }
    return fonts;
}

// `text` drawn black on white, with a margin all round.
QImage drawn(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    const int margin = metrics.height();
    QImage image(std::max(1, metrics.horizontalAdvance(text)) + 2 * margin, 3 * margin,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(margin, margin + metrics.ascent(), text);
    return image;
}

// Which columns hold ink: a pixel a fifth darker than the paper, as a smoothed thin
// stroke (an apostrophe) still is. A letter that is not drawn leaves none at all.
std::vector<bool> inkedColumns(const QImage& image) {
    std::vector<bool> inked(std::size_t(image.width()), false);
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) <= 204) inked[std::size_t(x)] = true;
        }
    }
    return inked;
}

bool hasInk(const QImage& image) {
    for (const bool column : inkedColumns(image)) {
        if (column) return true;
    }
    return false;
}

// The widest run of blank columns between the first and the last inked one.
int widestGap(const QImage& image) {
    const std::vector<bool> inked = inkedColumns(image);
    int widest = 0, run = 0;
    bool begun = false;
    for (const bool column : inked) {
        if (column) {
            if (begun) widest = std::max(widest, run);
            begun = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return widest;
}

QString describe(const ShownFont& shown) {
    const QFontInfo info(shown.font);
    return QStringLiteral("%1 (%2, %3 px%4)")
        .arg(shown.where, info.family())
        .arg(info.pixelSize())
        .arg(info.bold() ? QStringLiteral(", жирный") : QString());
}

TEST(Glyphs, EveryCharacterOfTheProgramsTextsLeavesInkAndIsNoMissingGlyphBox) {
    const std::set<char32_t> characters = programCharacters();
    for (const ShownFont& shown : programFonts()) {
        // A character in no font: what this font draws for one it lacks.
        const QImage box = drawn(shown.font, QString::fromUcs4(U"\U000FFFFD", 1));
        std::printf("[  font    ] %s\n", describe(shown).toStdString().c_str());
        QString blank, boxed;
        for (const char32_t c : characters) {
            const QString text = QString::fromUcs4(&c, 1);
            if (text.trimmed().isEmpty()) continue;
            const QImage image = drawn(shown.font, text);
            if (!hasInk(image)) blank += text;
            if (hasInk(box) && image == box) boxed += text;
        }
        EXPECT_TRUE(blank.isEmpty())
            << describe(shown).toStdString() << ": drawn without ink: " << blank.toStdString();
        EXPECT_TRUE(boxed.isEmpty()) << describe(shown).toStdString()
                                     << ": drawn as a missing glyph: " << boxed.toStdString();
    }
}

TEST(Glyphs, ASpaceLeavesAGapBetweenWordsInEveryFont) {
    // Words as the program's texts have them ("ЭПК и автостопы", "документов и",
    // "TCP/IP", "GIFT"), with and without the space: the gap a space leaves must be
    // wider than every gap between the letters of the words by two pixels, or the
    // reader sees one word ("ЭПКи").
    const char* const kPairs[][2] = {{"ЭПК и", "ЭПКи"}, {"документов и", "документови"},
                                     {"Н Н", "НН"},     {"P I", "PI"},
                                     {"T C", "TC"},     {"a b", "ab"}};
    for (const ShownFont& shown : programFonts()) {
        for (const auto& pair : kPairs) {
            const int apart = widestGap(drawn(shown.font, QString::fromUtf8(pair[0])));
            const int together = widestGap(drawn(shown.font, QString::fromUtf8(pair[1])));
            EXPECT_GE(apart, together + 2)
                << describe(shown).toStdString() << ": «" << pair[0] << "» shows a gap of " << apart
                << " px, «" << pair[1] << "» of " << together << " px";
        }
    }
}

}  // namespace
}  // namespace normodoc
