#include "look/plain_text.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <vector>

namespace normodoc {
namespace {

// Marks a tooltip already made plain, which another pass must not escape again.
constexpr int kPlainToolTipProperty = QTextFormat::UserProperty + 0x6264;

}  // namespace

void removeBidiControls(QTextDocument& doc) {
    doc.setMetaInformation(QTextDocument::DocumentTitle,
                           withoutBidiControls(doc.metaInformation(QTextDocument::DocumentTitle)));
    // Gathered first: a change of format may split the fragments being gone through.
    struct Tip {
        int from, to;
        QString plain;
    };
    std::vector<int> controls, rightToLeft;
    std::vector<Tip> tips;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (isBidiControl(text[i].unicode())) controls.push_back(b.position() + int(i));
        }
        if (b.blockFormat().layoutDirection() == Qt::RightToLeft)
            rightToLeft.push_back(b.position());
        // A title attribute is plain text, as a browser shows it; Qt would take one that
        // looks like markup for rich text, references to controls and all.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().boolProperty(kPlainToolTipProperty)) continue;
            const QString tip = f.charFormat().toolTip();
            const QString plain = plainToolTip(tip);
            if (plain != tip) tips.push_back({f.position(), f.position() + f.length(), plain});
        }
    }
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    QTextBlockFormat fromFirstLetter;
    fromFirstLetter.setLayoutDirection(Qt::LayoutDirectionAuto);
    for (int at : rightToLeft) {
        cursor.setPosition(at);
        cursor.mergeBlockFormat(fromFirstLetter);
    }
    for (const Tip& tip : tips) {
        QTextCharFormat format;
        format.setToolTip(tip.plain);
        format.setProperty(kPlainToolTipProperty, true);
        cursor.setPosition(tip.from);
        cursor.setPosition(tip.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
    // A table's columns in the order the page gives them.
    const std::function<void(QTextFrame*)> tables = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child);
                table != nullptr && table->format().layoutDirection() == Qt::RightToLeft) {
                QTextTableFormat format = table->format();
                format.setLayoutDirection(Qt::LayoutDirectionAuto);
                table->setFormat(format);
            }
            tables(child);
        }
    };
    tables(doc.rootFrame());
    // From the end, so that the places still to go stay where they were.
    for (auto at = controls.rbegin(); at != controls.rend(); ++at) {
        cursor.setPosition(*at);
        cursor.deleteChar();
    }
    cursor.endEditBlock();
}

}  // namespace normodoc
