// Text from outside the program (a file, a server, the environment) is shown as plain
// text: Qt's guess at markup (Qt::AutoText) would turn such text into live links and
// pictures read from disk.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QString>
#include <QTextDocument>

namespace normodoc {

// A tooltip that shows `text` as it is. Tooltips have no text format of their own: Qt
// shows one as rich text whenever Qt::mightBeRichText() says so, so such text is given
// escaped, with its spaces and line breaks kept.
inline QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// A message box whose text is shown as it is, with no link to follow.
inline void makePlain(QMessageBox& box) {
    box.setTextFormat(Qt::PlainText);
    for (QLabel* label : box.findChildren<QLabel*>()) label->setOpenExternalLinks(false);
}

}  // namespace normodoc
