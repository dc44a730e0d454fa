// Widgets drawn by the program itself where the toolkit's own do not look as designed:
// frames, wrapping labels, the picture box, the record navigator and list lines.
#pragma once

#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

namespace normodoc {

// Breaks `text` into lines no wider than `width`: at explicit line breaks, and at
// a run of blanks where the next word does not fit. A run of blanks at a break stays
// at the end of the upper line; a word wider than the width stands alone and is cut.
// With `maxLines` at 0 or more, stops after that many lines.
QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width,
                     int maxLines = -1);

// A rectangle with an etched border and, if it has one, the caption set into its
// top edge. Children are placed relative to the outer rectangle.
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
    QImage image_;
    QImage doubled_;  // null when there is no double-size copy of image_
    QWidget* client_;
};

// The record navigator: first and previous buttons, the caption, next and last.
class NavigatorWidget : public QWidget {
  public:
    enum Move { First, Previous, Next, Last };
    // The buttons are named `name` + "First", "Previous", "Next" and "Last".
    NavigatorWidget(QWidget* parent, const QString& name);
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

// List lines one text line high (a wrapped line two or more), so that the five
// answer lines and the listings fit the designed list heights.
class ListLineDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    static constexpr int kMargin = 2;
    static int textWidth(const QStyleOptionViewItem& option);
};

// A list whose first arrow key, with no line selected yet, selects the first line
// (the toolkit would make the first line current on focus and move past it).
class ListWidget : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    void focusInEvent(QFocusEvent* event) override;
};

}  // namespace normodoc
