// What assistive technology (screen readers, through AT-SPI) learns of the widgets
// the program draws itself: labels expose their text, frames their caption as a
// grouping's name, the program's windows their title, the lines of the answer list a
// press action, the navigator the record it moves to, and the help viewer's page its
// plain text.
#pragma once

class QString;
class QWidget;

namespace normodoc {

// Installs the program's accessible interfaces. Safe to call more than once.
void installAccessibility();

// Reports `text` as news from the navigator `navigator` (the record it has moved
// to), which a screen reader speaks wherever the keyboard focus is.
void announce(QWidget* navigator, const QString& text);

// Tells assistive technology that the text of a label or the caption of a frame
// has changed from `before` to `now`: at once while it is on screen, and otherwise
// when it is next shown, if it then shows another text than the one last told.
void announceTextChange(QWidget* widget, const QString& before, const QString& now);

}  // namespace normodoc
