// The second yardstick of the start-up benchmark: the program's start screen made of
// the toolkit's own widgets, as a plain Qt program would build it from the layout
// table. Frames are group boxes, labels word-wrapping labels, option buttons radio
// buttons, and the picture box a framed label with the photograph read by Qt's
// reader. No model, no handlers, none of the program's view; the two panels that
// start-up hides are not made.
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QWidget>
#include <cmath>

#include "look/look.h"
#include "window/layout.h"

namespace {

using normodoc::ControlKind;
using normodoc::ControlLayout;

int pixels(int twips) {
    return static_cast<int>(std::lround(double(twips) / normodoc::kTwipsPerPixel));
}

QString text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QWidget* make(const ControlLayout& row, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (row.kind) {
        case ControlKind::Frame: {
            auto* box = new QGroupBox(text(row.text), parent);
            box->setFlat(false);
            widget = box;
            break;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(text(row.text), parent);
            label->setWordWrap(true);
            const Qt::Alignment h = row.align == normodoc::Align::Center  ? Qt::AlignHCenter
                                    : row.align == normodoc::Align::Right ? Qt::AlignRight
                                                                          : Qt::AlignLeft;
            label->setAlignment(h | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::OptionButton:
            widget = new QRadioButton(text(row.text), parent);
            break;
        case ControlKind::PictureBox: {
            auto* label = new QLabel(parent);
            label->setFrameStyle(QFrame::Box | QFrame::Plain);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setPixmap(QPixmap(QStringLiteral(":/images/background.bmp"), "bmp"));
            widget = label;
            break;
        }
        default:  // the start screen shows no other kind
            return nullptr;
    }
    widget->setGeometry(pixels(row.left), pixels(row.top), pixels(row.width), pixels(row.height));
    widget->setFont(normodoc::designFont(row.bold));
    QPalette p = widget->palette();
    if (row.textColour) {
        const QColor c(row.textColour->r, row.textColour->g, row.textColour->b);
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::ButtonText, c);
    }
    widget->setPalette(p);
    return widget;
}

}  // namespace

int main(int argc, char* argv[]) {
    Q_INIT_RESOURCE(resources);
    QApplication app(argc, argv);
    normodoc::applyApplicationLook(app);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setWindowTitle(text(normodoc::kWindowCaption));
    window.setFixedSize(pixels(normodoc::kWindowWidth), pixels(normodoc::kWindowHeight));
    window.setAutoFillBackground(true);
    QHash<QString, QWidget*> made;
    for (const ControlLayout& row : normodoc::layoutTable()) {
        const QString container = text(row.container);
        QWidget* parent = container.isEmpty() ? &window : made.value(container);
        if (parent == nullptr || row.name == "CheckDoc" || row.name == "FindDoc") continue;
        if (QWidget* widget = make(row, parent)) made.insert(text(row.name), widget);
    }
    // An earlier row lies above a later one.
    for (const ControlLayout& row : normodoc::layoutTable()) {
        if (QWidget* widget = made.value(text(row.name))) widget->lower();
    }
    window.show();
    return QApplication::exec();
}
