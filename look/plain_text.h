// Text from outside the program (a file, a server, the environment) is shown as plain
// text: Qt's guess at markup (Qt::AutoText) would turn such text into live links and
// pictures read from disk. Nor does it carry bidirectional controls to the screen
// (platform/bidi_controls.h), which would let it read as other words.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTextDocument>
#include <algorithm>

#include "platform/bidi_controls.h"

namespace normodoc {

// Whether [from, to) holds a bidirectional control. In blocks with no early way out,
// which the compiler checks several units at a time: a record's summary may run to
// megabytes, and a label's text is looked through at every change.
inline bool hasBidiControl(const QChar* from, const QChar* to) {
    constexpr qsizetype kBlock = 64;
    for (; to - from >= kBlock; from += kBlock) {
        unsigned any = 0;  // a bool here is not vectorised
        for (qsizetype i = 0; i < kBlock; ++i) any |= unsigned(isBidiControl(from[i].unicode()));
        if (any != 0) return true;
    }
    return std::any_of(from, to, [](QChar c) { return isBidiControl(c.unicode()); });
}

// `text` without bidirectional controls; each of them is one UTF-16 unit. Text without
// any is given back as it is, not copied.
inline QString withoutBidiControls(const QString& text) {
    if (!hasBidiControl(text.cbegin(), text.cend())) return text;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (!isBidiControl(c.unicode())) out += c;
    }
    return out;
}

// A tooltip that shows `text` as it is. Tooltips have no text format of their own: Qt
// shows one as rich text whenever Qt::mightBeRichText() says so, so such text is given
// escaped, with its spaces and line breaks kept.
inline QString plainToolTip(const QString& text) {
    const QString shown = withoutBidiControls(text);
    if (!Qt::mightBeRichText(shown)) return shown;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// A message box whose text and title are shown as they are, with no link to follow.
inline void makePlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    box.setText(withoutBidiControls(box.text()));
    box.setWindowTitle(withoutBidiControls(box.windowTitle()));
    for (QLabel* label : box.findChildren<QLabel*>()) label->setOpenExternalLinks(false);
}

// Takes the bidirectional controls out of a page made from outside HTML, wherever
// they reach the screen from: its text, whether the page wrote them as characters or
// as references (&#x202E;); its title; the tooltips that title attributes give. A
// paragraph or table marked right to left (dir="rtl") takes its direction from its
// first letter instead, as plain text does: marked so, a paragraph of Cyrillic shows
// "БРЦ/261" as «261/БРЦ»; one of Arabic or Hebrew letters stays right to left.
void removeBidiControls(QTextDocument& doc);

}  // namespace normodoc
