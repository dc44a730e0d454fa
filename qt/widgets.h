// Widgets drawn by the program itself where the toolkit's own do not look as designed:
// frames, wrapping labels, the picture box and the record navigator.
#pragma once

#include <QImage>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace normodoc {

// Breaks `text` into lines no wider than `width`: at explicit line breaks, and at
// a run of blanks where the next word does not fit. A run of blanks at a break stays
// at the end of the upper line; a word wider than the width stands alone and is cut.
QStringList wrapText(const QString& text, const QFontMetrics& metrics, int width);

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

// Text that wraps at its width, aligned left, right or centred, from the top.
class LabelWidget : public QWidget {
  public:
    LabelWidget(QWidget* parent, Qt::Alignment alignment, bool border);
    void setText(const QString& text);
    QString text() const { return text_; }
    // The lines as drawn at the current width.
    QStringList lines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRect textRect() const;

    QString text_;
    Qt::Alignment alignment_;
    bool border_;
};

// The picture of an uncompressed 8-bit Windows bitmap file, read directly: Qt's own
// reader first loads every image format plugin to ask whether it reads "bmp".
// Any other file goes to Qt's reader. Null when the file cannot be read or such a
// bitmap is cut short.
QImage readBitmap(const QString& path);

// A bitmap at the top-left corner inside a single-line border, unscaled and clipped.
// Children are placed in the client area, inside the border.
class PictureWidget : public QWidget {
  public:
    PictureWidget(QWidget* parent, QImage image);
    QWidget* clientArea() const { return client_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QImage image_;
    QWidget* client_;
};

// The record navigator: first and previous buttons, the caption, next and last.
class NavigatorWidget : public QWidget {
  public:
    enum Move { First, Previous, Next, Last };
    explicit NavigatorWidget(QWidget* parent);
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

}  // namespace normodoc
