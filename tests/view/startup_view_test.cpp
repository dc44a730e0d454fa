// The program's start-up path: widgets of what the first frame shows before it, the
// rest after it, and the background picture read without Qt's image plugins.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "look/look.h"
#include "support/fakes.h"
#include "view/conversions.h"
#include "view/main_view.h"
#include "view/widgets.h"

static void initImages() {
    Q_INIT_RESOURCE(resources);
}

namespace normodoc {
namespace {

using testing::Harness;

// The control whose widget takes the focus when the window is activated with none
// focused: the first shown one after the window in the focus chain.
QString windowsFirstFocus(MainView& view) {
    for (QWidget* w = view.nextInFocusChain(); w != &view; w = w->nextInFocusChain()) {
        const Control* c = view.controlFor(w);
        if (c && view.widgetFor(*c) == w && c->takesFocus() && w->isVisibleTo(&view)) {
            return toQString(c->name());
        }
    }
    return {};
}

// Everything of a widget tree that the user can see or reach: per control its
// class, container, place, visibility, text, colours and font; the stacking of
// every container's children; the focus chain and, unless told not to, the first
// focus of the window.
std::string describe(MainView& view, MainForm& form, bool firstFocus = true) {
    QStringList lines;
    for (const Control* control : form.controls()) {
        const QWidget* w = view.widgetFor(*control);
        if (w == nullptr) {
            lines << toQString(control->name()) + " missing";
            continue;
        }
        const Control* parent = view.controlFor(w->parentWidget());
        QString text;
        if (auto* l = dynamic_cast<const LabelWidget*>(w)) text = l->text();
        if (auto* f = dynamic_cast<const FrameWidget*>(w)) text = f->caption();
        if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
        if (auto* c = qobject_cast<const QComboBox*>(w)) {
            text = c->currentText() + "/" + QString::number(c->count());
        }
        const QRect g = w->geometry();
        lines << QStringLiteral("%1 %2 in %3 at %4,%5 %6x%7 %8 '%9' %10 %11 %12")
                     .arg(toQString(control->name()), w->metaObject()->className(),
                          parent ? toQString(parent->name()) : w->parentWidget()->objectName())
                     .arg(g.x())
                     .arg(g.y())
                     .arg(g.width())
                     .arg(g.height())
                     .arg(w->isVisibleTo(&view) ? "shown" : "hidden", text,
                          w->palette().color(QPalette::WindowText).name(),
                          w->palette().color(QPalette::Window).name(),
                          w->font().bold() ? "bold" : "regular");
        QStringList stack;
        for (const QObject* o : w->children()) {
            if (const Control* c = view.controlFor(qobject_cast<const QWidget*>(o))) {
                if (view.widgetFor(*c) == o) stack << toQString(c->name());
            }
        }
        if (!stack.isEmpty()) lines << "  stack " + stack.join(' ');
    }
    // The tab order of the controls that take the focus, from the first menu
    // button on, and the one that takes the focus when the window is activated.
    // (Which buttons of an option group Tab stops at follows the focus.)
    QStringList chain;
    QWidget* start = view.widgetFor(*form.find("Option1"));
    QWidget* w = start;
    do {
        if (const Control* c = view.controlFor(w);
            c && view.widgetFor(*c) == w && c->takesFocus()) {
            chain << toQString(c->name());
        }
        w = w->nextInFocusChain();
    } while (w != start && chain.size() < 200);
    lines << "focus chain " + chain.join(' ');
    if (firstFocus) lines << "first focus " + windowsFirstFocus(view);
    return lines.join('\n').toStdString();
}

// Runs the event loop until `done` holds, for at most five seconds.
template <class Done>
bool waitFor(Done done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// The program's order: view, load handler, show.
struct StartingView {
    Harness h;
    MainView view{h.form, nullptr, MainView::Creation::VisibleFirst};
    StartingView() {
        h.form.Form_Load();
        view.show();
    }
    QWidget* widget(const char* name) { return view.findChild<QWidget*>(QLatin1String(name)); }
};

TEST(StartupView, FirstFrameHasOnlyWhatItShows) {
    Harness h;
    MainView view(h.form, nullptr, MainView::Creation::VisibleFirst);
    h.form.Form_Load();
    EXPECT_EQ(view.findChild<QWidget*>("Option12"), nullptr);  // nothing before the show
    view.show();
    // Shown: the left column, the menu and the picture; the hidden panels come later.
    for (const char* name :
         {"FirmaLab", "TitulLab", "MenuDoc", "Option12", "Option11", "Picture1"}) {
        EXPECT_NE(view.findChild<QWidget*>(name), nullptr) << name;
    }
    for (const char* name : {"CheckDoc", "Razdel", "VarOtvet", "FindDoc", "Data1", "ListDoc"}) {
        EXPECT_EQ(view.findChild<QWidget*>(name), nullptr) << name;
    }
    EXPECT_TRUE(view.windowIcon().isNull());
    // The picture box comes first in the tab order.
    EXPECT_EQ(windowsFirstFocus(view), QString("Picture1"));
}

TEST(StartupView, AfterTheFirstFrameTheWindowIsAsIfMadeAtOnce) {
    Harness whole;
    MainView reference(whole.form);
    whole.form.Form_Load();
    reference.show();

    StartingView v;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v.view));
    ASSERT_TRUE(waitFor([&] { return v.widget("Razdel") != nullptr; }));
    EXPECT_EQ(describe(v.view, v.h.form), describe(reference, whole.form));
    EXPECT_FALSE(v.view.windowIcon().isNull());
}

// The program's start: the table opens once the first frame is on the screen, with
// no input, and its failure is told over the shown window.
TEST(StartupView, TheTableLeftToOpenOpensAfterTheFirstFrame) {
    struct Deferred : testing::Doubles {
        MainForm form{services(), MainForm::DataOpening::AfterFirstFrame};
    } h;
    h.database.failure = "файл не найден";
    MainView view(h.form, nullptr, MainView::Creation::VisibleFirst);
    bool visibleAtOpen = false;
    h.database.during = [&] { visibleAtOpen = view.isVisible(); };
    h.form.Form_Load();
    view.show();
    EXPECT_EQ(h.database.opens, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitFor([&] { return h.database.opens == 1; }));
    EXPECT_TRUE(visibleAtOpen);
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, "файл не найден");
}

TEST(StartupView, APanelShownBeforeTheRestIsMadeComesWhole) {
    // Changes that run before the event loop has made the hidden widgets.
    struct Case {
        const char* name;
        void (*change)(MainForm&);
        const char* panel;
    };
    const Case cases[] = {
        {"the menu's click on Option12", [](MainForm& f) { f.userSelect(f.Option12); }, "CheckDoc"},
        {"the model showing FindDoc", [](MainForm& f) { f.FindDoc.setVisible(true); }, "FindDoc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness whole;
        MainView reference(whole.form);
        whole.form.Form_Load();
        reference.show();
        c.change(whole.form);

        StartingView v;
        c.change(v.h.form);
        ASSERT_NE(v.widget(c.panel), nullptr);
        EXPECT_TRUE(v.widget(c.panel)->isVisible());
        // The focus has moved on; the window's first focus does not matter any more.
        EXPECT_EQ(describe(v.view, v.h.form, false), describe(reference, whole.form, false));
    }
}

// ---- the background picture

// A Windows bitmap of 8 bits per pixel; `rows` top row first, `height` negative
// for a file stored top-down.
QByteArray bitmapFile(const std::vector<QRgb>& palette, const std::vector<QByteArray>& rows,
                      bool topDown, int cutAt = -1) {
    const int width = static_cast<int>(rows[0].size());
    const int stride = (width + 3) & ~3;
    const int height = static_cast<int>(rows.size());
    const int pixelsAt = 14 + 40 + 4 * static_cast<int>(palette.size());
    QByteArray d;
    auto put16 = [&](int v) { d.append(char(v & 0xff)).append(char((v >> 8) & 0xff)); };
    auto put32 = [&](int v) {
        put16(v & 0xffff);
        put16((v >> 16) & 0xffff);
    };
    d.append("BM");
    put32(pixelsAt + stride * height);
    put32(0);
    put32(pixelsAt);
    put32(40);
    put32(width);
    put32(topDown ? -height : height);
    put16(1);
    put16(8);
    put32(0);
    put32(stride * height);
    put32(2835);
    put32(2835);
    put32(static_cast<int>(palette.size()));
    put32(0);
    for (QRgb c : palette) {
        d.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    }
    for (int i = 0; i < height; ++i) {
        QByteArray row = rows[topDown ? i : height - 1 - i];
        row.resize(stride, '\0');
        d.append(row);
    }
    if (cutAt >= 0) d.truncate(cutAt);
    return d;
}

TEST(Background, ReadsAsQtsOwnReaderReadsIt) {
    initImages();
    const QString path = QStringLiteral(":/images/background.bmp");
    const QImage ours = readBitmap(path);
    const QImage qts(path);
    ASSERT_FALSE(qts.isNull());
    EXPECT_EQ(ours.size(), QSize(360, 532));
    // The window's own format: painted without a conversion.
    EXPECT_EQ(ours.format(), QImage::Format_RGB32);
    EXPECT_EQ(ours.convertToFormat(QImage::Format_RGB32),
              qts.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(ours.dotsPerMeterX(), qts.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qts.dotsPerMeterY());
}

TEST(Background, SmallFilesOfEachKind) {
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255);
    // Three columns (padded to four bytes), two rows; index 3 lies past the palette.
    const std::vector<QByteArray> rows = {QByteArray("\x00\x01\x02", 3),
                                          QByteArray("\x02\x03\x00", 3)};
    const std::vector<QRgb> expectedTop = {red, green, blue};
    const std::vector<QRgb> expectedBottom = {blue, qRgb(0, 0, 0), red};
    QImage png(2, 1, QImage::Format_RGB32);
    png.setPixel(0, 0, green);
    png.setPixel(1, 0, blue);
    QByteArray pngData;
    {
        QBuffer buffer(&pngData);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    struct Case {
        const char* name;
        QByteArray data;
        bool readable;
    };
    const Case cases[] = {
        {"bottom-up", bitmapFile({red, green, blue}, rows, false), true},
        {"top-down", bitmapFile({red, green, blue}, rows, true), true},
        {"cut short in the pixels", bitmapFile({red, green, blue}, rows, false, 14 + 40 + 12 + 5),
         false},
        {"cut short in the header", bitmapFile({red, green, blue}, rows, false, 30), false},
        {"not a picture", QByteArray("BM but nothing else follows"), false},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".bmp");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.data);
        file.close();
        const QImage image = readBitmap(path);
        ASSERT_EQ(!image.isNull(), c.readable);
        if (!c.readable) continue;
        ASSERT_EQ(image.size(), QSize(3, 2));
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(image.pixel(x, 0), expectedTop[x]) << x;
            EXPECT_EQ(image.pixel(x, 1), expectedBottom[x]) << x;
        }
    }
    // Another format is left to Qt's reader.
    const QString pngPath = dir.filePath("picture.png");
    QFile file(pngPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pngData);
    file.close();
    EXPECT_EQ(readBitmap(pngPath).convertToFormat(QImage::Format_RGB32), png);
    EXPECT_TRUE(readBitmap(dir.filePath("no such file.bmp")).isNull());
}

}  // namespace
}  // namespace normodoc
