// What assistive technology (screen readers, through AT-SPI) learns of the widgets
// the program draws itself: labels expose their text, frames their caption as a
// grouping's name, the program's windows their title, the lines of the answer list a
// press action, the navigator the record it moves to, and the help viewer's page as a
// document with a caret. Also the names that controls without a caption of their own take from
// the controls beside them, and what a reader is told when a text changes.
#pragma once

#include <utility>
#include <vector>

class QListWidget;
class QString;
class QWidget;

namespace normodoc {

class Control;
class MainForm;
class MainView;

// The accessible names and descriptions of the window's controls that their own
// caption does not give: the photograph named after what it shows, the question box
// «Вопрос»; the answer list, the listing and the attribute box after the heading or
// option beside them; the answer list described by the question.
class ControlNames {
  public:
    explicit ControlNames(MainForm& form);
    // Names and describes the widgets made so far.
    void nameAll(const MainView& view) const;
    // `control` now shows `text`: renames or redescribes the widgets it names or
    // describes.
    void follow(const MainView& view, const Control& control, const QString& text) const;

  private:
    const Control& photograph_;
    const Control& question_;
    // Control named, control whose caption names it.
    std::vector<std::pair<const Control*, const Control*>> labelledBy_;
    // Control described, text box whose text describes it.
    std::vector<std::pair<const Control*, const Control*>> describedBy_;
};

// Installs the program's accessible interfaces. Safe to call more than once.
void installAccessibility();

// Reports `text` as news from `owner`, the navigator (the record it has moved to) or
// a frame (what a judgement changed), which a screen reader speaks wherever the
// keyboard focus is.
void announce(QWidget* owner, const QString& text);

// Tells assistive technology that line `row` of the answer list `list` was ticked
// or unticked: its checked state changed.
void tellLineTicked(QListWidget* list, int row);

// Tells assistive technology that the text of a label or the caption of a frame
// has changed from `before` to `now`: at once while it is on screen, and otherwise
// when it is next shown, if it then shows another text than the one last told.
void announceTextChange(QWidget* widget, const QString& before, const QString& now);

}  // namespace normodoc
