// Widgets drawn by the program itself where the toolkit's own do not look as designed:
// frames, wrapping labels, the picture box, the record navigator and list lines.
#pragma once

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

namespace normodoc {

// Breaks `text` into lines no wider than `width`: at explicit line breaks, and at
// a run of blanks where the next word does not fit. A run of blanks at a break stays
// at the end of the upper line. A word wider than the width starts a line (after the
// leading blanks of a paragraph, on their line) and is broken between graphemes, each
// line taking at least one; its last piece goes on like a word. With `maxLines` at 0
// or more, stops after that many lines, having measured no more of the text than
// those lines reach. `measured`, when given, is increased by the number of UTF-16
// units measured.
QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width, int maxLines = -1,
                     qsizetype* measured = nullptr);

// A rectangle with an etched border and, if it has one, the caption set into its
// top edge; without a caption the border runs along the top edge itself. Children
// are placed relative to the outer rectangle.
class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(QWidget* parent);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
};

// Text that wraps at its width, aligned left, right or centred, from the top. The
// lines are wrapped once per change of text, width or font, and painting wraps only
// as far as the label shows.
class LabelWidget : public QWidget {
  public:
    LabelWidget(QWidget* parent, Qt::Alignment alignment, bool border);
    void setText(const QString& text);
    QString text() const { return text_; }
    // The lines as drawn at the current width.
    QStringList lines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    QRect textRect() const;
    void forgetLines();
    // The first `atLeast` lines at the current width, or all of them when negative.
    const QStringList& wrappedLines(int atLeast) const;

    QString text_;
    Qt::Alignment alignment_;
    bool border_;
    mutable QStringList lines_;
    mutable bool linesComplete_ = false;
    mutable int wrappedWidth_ = -1;
};

// The picture of an uncompressed 8-bit Windows bitmap file, read directly: Qt's own
// reader first loads every image format plugin to ask whether it reads "bmp".
// Any other file goes to Qt's reader. Null when the file cannot be read or such a
// bitmap is cut short.
QImage readBitmap(const QString& path);
// The image in the window's own pixel format, opaque (Format_RGB32), so that painting
// it is a plain copy: an image with a palette would be converted on every paint, the
// first time on threads that the toolkit starts for it.
QImage inWindowFormat(const QImage& image);

// A bitmap at the top-left corner inside a single-line border, unscaled and clipped.
// Children are placed in the client area, inside the border. On dense screens the
// background photograph's double-size copy stands in for it.
class PictureWidget : public QWidget {
  public:
    PictureWidget(QWidget* parent, QImage image);
    QWidget* clientArea() const { return client_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The double-size copy, read on the first paint that needs it: most screens
    // never do, and decoding it costs a few milliseconds at start-up.
    const QImage& doubled();

    QImage image_;
    QImage doubled_;  // null when there is no double-size copy of image_
    bool doubledRead_ = false;
    QWidget* client_;
};

// The record navigator: first and previous buttons, the caption, next and last.
// The buttons take no focus; while the navigator is visible its moves also answer
// to shortcut keys anywhere in the window, given in the buttons' tooltips.
class NavigatorWidget : public QWidget {
  public:
    enum Move { First, Previous, Next, Last };
    // The buttons are named `name` + "First", "Previous", "Next" and "Last".
    NavigatorWidget(QWidget* parent, const QString& name);
    static QKeySequence shortcut(Move move);
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    QPushButton* button(Move move) const { return buttons_[move]; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QString caption_;
    QPushButton* buttons_[4];
};

// List lines one text line high, so that the five answer lines and the listings fit
// the designed list heights. A wrapping delegate gives an overlong line two or more
// rows; otherwise the line is cut at the list's edge.
class ListLineDelegate : public QStyledItemDelegate {
  public:
    ListLineDelegate(QObject* parent, bool wrap) : QStyledItemDelegate(parent), wrap_(wrap) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    static constexpr int kMargin = 2;
    static int textWidth(const QStyleOptionViewItem& option);
    QStringList rows(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool wrap_;
};

// A list with a single-line border whose first arrow key, with no line selected yet,
// selects the first line (the toolkit would make the first line current on focus
// and move past it). Typed letters search nothing: every answer line begins with a
// blank and every listing line with its number.
class ListWidget : public QListWidget {
  public:
    // Pressed: the answer list, whose lines the user presses (mouse, assistive
    // technology) and whose highlight the view keeps. Selected: a listing, whose
    // one line the toolkit selects.
    enum class Lines { Selected, Pressed };
    ListWidget(QWidget* parent, Lines lines);
    Lines lines() const { return lines_; }
    // The kind of `list`'s lines, also while it is still being made: QListWidget's
    // constructor already reports its model to assistive technology, which then
    // asks for the list's interface before the object is a ListWidget.
    static Lines linesOf(const QListWidget* list);

    // A press on line `row` by assistive technology, as with the mouse.
    std::function<void(int row)> onAccessiblePress;
    // The space bar on the current line `row` of a Pressed list.
    std::function<void(int row)> onSpace;

    void keyboardSearch(const QString& search) override;

  protected:
    // Draws the list's single-line border in whole device pixels over the toolkit's.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // With no current line yet (a question just put up), End and Page Down go to
    // the last line, as in the design's list box; the toolkit goes to the first.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

  private:
    static QWidget* beingMade(QWidget* parent, Lines lines);
    Lines lines_;
};

// An option button whose group the view keeps: the toolkit's own grouping would
// make each group one Tab stop and let the arrow keys move only the focus. An arrow
// key reports the step (-1 up or left, +1 down or right) to `onArrow`.
class OptionWidget : public QRadioButton {
  public:
    explicit OptionWidget(QWidget* parent);
    std::function<void(int step)> onArrow;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button that Enter (Return or the keypad's) presses as well as the space bar.
class CommandWidget : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// An editable combo box in which only choosing a line counts: a line picked in the
// drop-down list, or stepped to with the keys or (while the box has the keyboard
// focus) the wheel on the closed box, is reported to `onChoose`. Typing, Return and leaving the box
// choose nothing; typed text is never matched against the lines nor added to them.
class TopicBox : public QComboBox {
  public:
    explicit TopicBox(QWidget* parent);
    std::function<void(int index)> onChoose;
    void hidePopup() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void activatedLine(int index);
    // Set while one of the ways of choosing runs the toolkit's own handling.
    bool choosing_ = false;
};

}  // namespace normodoc
