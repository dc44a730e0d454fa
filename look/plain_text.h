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

// `text` without bidirectional controls; each of them is one UTF-16 unit. Text without
// any is given back as it is, not copied: a record's summary may run to megabytes.
inline QString withoutBidiControls(const QString& text) {
    const auto control = [](QChar c) { return isBidiControl(c.unicode()); };
    const QChar* at = std::find_if(text.cbegin(), text.cend(), control);
    if (at == text.cend()) return text;
    QString out(text.cbegin(), at - text.cbegin());
    out.reserve(text.size());
    for (++at; at != text.cend(); ++at) {
        if (!control(*at)) out += *at;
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
