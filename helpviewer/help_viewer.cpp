#include "helpviewer/help_viewer.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QCollator>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <functional>

#include "look/look.h"
#include "look/plain_text.h"

// The icon is compiled into this static library and registered by name before use.
static void initHelpResources() {
    Q_INIT_RESOURCE(resources);
}

namespace normodoc {
namespace {

// What a data: address carries (RFC 2397).
QByteArray dataUrlBytes(const QUrl& url) {
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0) return {};
    const QByteArray bytes = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    return text.left(comma).endsWith(";base64") ? QByteArray::fromBase64(bytes) : bytes;
}

// A picture decoded from its bytes alone, or a blank one of the size of Qt's missing
// picture. Only raster formats: a vector picture may name other files to draw.
QImage pictureFrom(QByteArray bytes) {
    QBuffer buffer(&bytes);
    if (!bytes.isEmpty() && buffer.open(QIODevice::ReadOnly)) {
        QImageReader reader(&buffer);
        static const QByteArrayList raster = {"png", "jpeg", "jpg", "gif", "bmp"};
        if (raster.contains(reader.format())) {
            const QImage image = reader.read();
            if (!image.isNull()) return image;
        }
    }
    QImage blank(16, 16, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    return blank;
}

// Draws the pictures of the page on the screen from the document's resources alone.
// Qt's own drawing reads a picture's name from disk when its resource is no picture (as
// when the same name was first asked for as a stylesheet) and, on a high-density
// screen, looks on disk for a double-size file of that name. A printed page is a copy
// drawn by Qt, which gets pictures from loadResource only.
class PagePictures : public QObject, public QTextObjectInterface {
  public:
    using QObject::QObject;

    // What Q_INTERFACES would make: the layout takes a handler through qobject_cast.
    void* qt_metacast(const char* name) override {
        if (qstrcmp(name, qobject_interface_iid<QTextObjectInterface*>()) == 0)
            return static_cast<QTextObjectInterface*>(this);
        return QObject::qt_metacast(name);
    }

    // As Qt sizes a picture: a width or a height alone keeps its proportions.
    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override {
        const QTextImageFormat f = format.toImageFormat();
        const QSizeF natural = picture(doc, f).deviceIndependentSize();
        const bool hasWidth = f.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = f.hasProperty(QTextFormat::ImageHeight);
        QSizeF size(hasWidth ? qRound(f.width()) : natural.width(),
                    hasHeight ? qRound(f.height()) : natural.height());
        if (hasWidth && !hasHeight)
            size.setHeight(qRound(size.width() * natural.height() / natural.width()));
        if (hasHeight && !hasWidth)
            size.setWidth(qRound(size.height() * natural.width() / natural.height()));
        return size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                    const QTextFormat& format) override {
        painter->drawImage(rect, picture(doc, format.toImageFormat()));
    }

  private:
    static QImage picture(QTextDocument* doc, const QTextImageFormat& format) {
        const QVariant resource = doc->resource(QTextDocument::ImageResource, QUrl(format.name()));
        if (resource.typeId() == QMetaType::QImage) return resource.value<QImage>();
        if (resource.typeId() == QMetaType::QPixmap) return resource.value<QPixmap>().toImage();
        return pictureFrom(resource.toByteArray());
    }
};

}  // namespace

// The page: every resource of a topic (the page, its stylesheet, its pictures, linked
// topics) comes from the help file; anything outside it is never fetched, opened or
// followed.
class HelpBrowser : public QTextBrowser {
  public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
        setOpenExternalLinks(false);
        setOpenLinks(true);
        // Read-only with a caret that the arrow keys move, so that a screen reader
        // reads line by line where the caret goes; Tab still walks the links.
        setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
        document()->documentLayout()->registerHandler(QTextFormat::ImageObject,
                                                      new PagePictures(this));
    }
    void setHelpFile(std::shared_ptr<const HelpFile> file) { file_ = std::move(file); }

    std::function<void(const QUrl&)> onRefused;
    std::function<void(int)> onWheelZoom;

    // Never a null answer: given none, the document reads a local file of that name
    // itself.
    QVariant loadResource(int type, const QUrl& name) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        QByteArray bytes;
        if (url.scheme() == QLatin1String("data")) {
            bytes = dataUrlBytes(url);
        } else if (file_ != nullptr && file_->contains(url)) {
            // Bytes, so that the page's own charset declaration is honoured.
            bytes = file_->fileData(url);
        }
        // A picture is always an image: when the answer is no picture, the document
        // loads the picture's name from disk (and a pipe of that name never ends).
        if (type == QTextDocument::ImageResource) return pictureFrom(bytes);
        return bytes;
    }

  protected:
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (file_ != nullptr && file_->contains(url)) {
            QTextBrowser::doSetSource(url, type);
        } else if (onRefused) {
            onRefused(url);
        }
    }

    void wheelEvent(QWheelEvent* event) override {
        if (event->modifiers() & Qt::ControlModifier) {
            const int delta = event->angleDelta().y();
            if (delta != 0 && onWheelZoom)
                onWheelZoom(delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120));
            event->accept();
            return;
        }
        QTextBrowser::wheelEvent(event);
    }

  private:
    std::shared_ptr<const HelpFile> file_;
};

namespace {

constexpr double kNormalPoints = 10;
constexpr double kSmallestPoints = 6;
constexpr double kLargestPoints = 32;
constexpr int kFindMinLength = 2;
constexpr int kUrlRole = Qt::UserRole;
// The window's first size, before the screen bounds it: the width that takes the tool
// bar whole, at least kLeastWidth, three fifths of the screen up to kWidestWidth.
constexpr int kLeastWidth = 480;
constexpr int kWidestWidth = 860;
constexpr int kTallestHeight = 600;
// The background of the part of a page that an anchor begins: the palette's
// selection colour, this much of it over the page's background, so that the text
// keeps the page's contrast in any theme.
constexpr double kPlaceShare = 0.2;
// The blank added below a page's end (a property of its root frame), so that a place
// near the end can be scrolled to the top.
constexpr int kPaddingProperty = QTextFormat::UserProperty + 1;

// One axis of a screen's available area, with what Qt makes of it in the screen's
// pixels. Qt gives places and sizes in its own units, each rounded to whole units when
// scaled: 1024 pixels at 1.5 are 683 units, a third of a unit more than the screen, and
// a window that ends at the area's end in units stands a pixel past the screen. So the
// end is taken in pixels: the units times the ratio where that is whole, else the
// fewest pixels that round to those units; and a window's place and size are rounded
// as Qt rounds them, each on its own, from the screen's origin.
struct ScreenAxis {
    int origin;  // the screen's own start, where units and pixels agree
    int start;   // the area's start, in units
    int end;     // one past the area's last unit
    qreal ratio;

    static ScreenAxis across(const QScreen* screen, const QRect& area) {
        return {screen != nullptr ? screen->geometry().left() : 0, area.left(), area.right() + 1,
                screen != nullptr ? screen->devicePixelRatio() : 1.0};
    }
    static ScreenAxis down(const QScreen* screen, const QRect& area) {
        return {screen != nullptr ? screen->geometry().top() : 0, area.top(), area.bottom() + 1,
                screen != nullptr ? screen->devicePixelRatio() : 1.0};
    }
    int pixels(int units) const { return qRound(units * ratio); }
    int pixelEnd() const {
        const qreal scaled = (end - origin) * ratio;
        if (std::abs(scaled - std::round(scaled)) < 1e-6) return int(std::round(scaled));
        return int(std::ceil((end - origin - 0.5) * ratio - 1e-6));
    }
    bool fits(int at, int extent) const {
        return pixels(at - origin) + pixels(extent) <= pixelEnd();
    }
    // The largest extent that ends on the screen when it begins at `at`.
    int largestFrom(int at) const {
        int extent = std::max(0, end - at);
        while (extent > 0 && !fits(at, extent)) --extent;
        return extent;
    }
    // The last place, not before the area's start, at which `extent` ends on the screen.
    int lastStart(int extent) const {
        int at = end - extent;
        while (at > start && !fits(at, extent)) --at;
        return std::max(start, at);
    }
};

QString problemPage(const QString& message) {
    return QStringLiteral("<html><body><h3>Справка недоступна</h3><p>%1</p></body></html>")
        .arg(withoutBidiControls(message).toHtmlEscaped());
}

QAction* makeAction(QWidget* owner, const QString& text, const QString& tip,
                    const QList<QKeySequence>& keys) {
    auto* action = new QAction(text, owner);
    action->setShortcuts(keys);
    action->setToolTip(tip);
    owner->addAction(action);
    return action;
}

QUrl urlOf(const QListWidgetItem* item) {
    return item ? item->data(kUrlRole).toUrl() : QUrl();
}

}  // namespace

QtHelpViewer::QtHelpViewer(QDir dataDir, QStringList printModuleDirs)
    : dataDir_(std::move(dataDir)), printModuleDirs_(std::move(printModuleDirs)) {}

QtHelpViewer::~QtHelpViewer() {
    delete window_.data();
}

HelpWindow* QtHelpViewer::ensureWindow() {
    if (window_ == nullptr) {
        window_ = new HelpWindow(printModuleDirs_);
        window_->setMainWindow(mainWindow_);
    }
    return window_;
}

void QtHelpViewer::setMainWindow(QWidget* window) {
    mainWindow_ = window;
    if (window_ != nullptr) window_->setMainWindow(window);
}

void QtHelpViewer::showText(const std::string& fileName, const std::string& title,
                            const std::string& text) {
    // The page needs nothing of the file: one that cannot be read only leaves the
    // contents empty.
    QString error;
    useHelpFile(fileName, error);
    window_->showText(QString::fromStdString(title), QString::fromStdString(text));
}

bool QtHelpViewer::useHelpFile(const std::string& fileName, QString& error) {
    HelpWindow* window = ensureWindow();
    const QString path = HelpFile::locate(dataDir_, QString::fromStdString(fileName), error);
    if (path.isEmpty()) {
        file_.reset();
        window->setHelpFile(nullptr);
        return false;
    }
    if (file_ == nullptr || file_->path() != path || !file_->isCurrent()) {
        file_ = HelpFile::open(path, error);
        window->setHelpFile(file_);
    }
    return file_ != nullptr;
}

void QtHelpViewer::showTopic(const std::string& fileName, int context, const std::string& anchor) {
    QString error;
    if (!useHelpFile(fileName, error)) {
        window_->showProblem(error);
        return;
    }
    HelpWindow* window = window_;
    std::optional<QUrl> url = file_->topicUrl(context);
    if (!url) {
        window->showProblem(QStringLiteral("В файле справки «%1» нет раздела с номером %2.")
                                .arg(QDir::toNativeSeparators(file_->path()))
                                .arg(context));
        return;
    }
    if (!anchor.empty()) url->setFragment(QString::fromStdString(anchor));
    window->showTopic(*url);
}

HelpWindow::HelpWindow(QStringList printModuleDirs)
    : printLoader_(std::move(printModuleDirs)), zoom_(kNormalPoints) {
    initHelpResources();
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowIcon(programIcon());
    setWindowTitle(QStringLiteral("Справка"));
    // No part of the fixed design: for low vision it takes the desktop's colours, dark
    // and high-contrast themes included, and so does its page.
    setPalette(desktopPalette());

    back_ = makeAction(this, QStringLiteral("Назад"),
                       QStringLiteral("Назад к предыдущему разделу (Alt+Стрелка влево)"),
                       {QKeySequence(Qt::ALT | Qt::Key_Left)});
    forward_ = makeAction(this, QStringLiteral("Вперёд"),
                          QStringLiteral("Вперёд к следующему разделу (Alt+Стрелка вправо)"),
                          {QKeySequence(Qt::ALT | Qt::Key_Right)});
    QAction* larger =
        makeAction(this, QStringLiteral("Крупнее"), QStringLiteral("Увеличить текст (Ctrl++)"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* smaller =
        makeAction(this, QStringLiteral("Мельче"), QStringLiteral("Уменьшить текст (Ctrl+-)"),
                   {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    QAction* normal = makeAction(this, QStringLiteral("Обычный размер"),
                                 QStringLiteral("Обычный размер текста (Ctrl+0)"),
                                 {QKeySequence(Qt::CTRL | Qt::Key_0)});
    copy_ = makeAction(this, QStringLiteral("Копировать"),
                       QStringLiteral("Копировать выделенный текст (Ctrl+C)"),
                       {QKeySequence(QKeySequence::Copy)});
    QAction* print =
        makeAction(this, QStringLiteral("Печать…"), QStringLiteral("Напечатать раздел (Ctrl+P)"),
                   {QKeySequence(QKeySequence::Print)});
    QAction* find = makeAction(this, QStringLiteral("Найти"),
                               QStringLiteral("Искать в тексте всех разделов (Ctrl+F)"),
                               {QKeySequence(QKeySequence::Find)});
    QAction* close =
        makeAction(this, QStringLiteral("Закрыть"), QStringLiteral("Закрыть окно справки (Esc)"),
                   {QKeySequence(Qt::Key_Escape)});
    for (QAction* a : {back_, forward_, larger, smaller, normal, copy_, print, find, close})
        a->setShortcutContext(Qt::WindowShortcut);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("HelpToolBar"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->addActions({back_, forward_});
    toolbar_->addSeparator();
    toolbar_->addActions({larger, smaller, normal});
    toolbar_->addSeparator();
    toolbar_->addActions({copy_, print, find});

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HelpTabs"));
    contents_ = new QTreeWidget(tabs_);
    contents_->setObjectName(QStringLiteral("HelpContents"));
    contents_->setHeaderHidden(true);
    // The tab's title does not name the tree for a screen reader.
    contents_->setAccessibleName(QStringLiteral("Содержание"));
    tabs_->addTab(contents_, QStringLiteral("Содержание"));

    auto* indexPage = new QWidget(tabs_);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(2, 2, 2, 2);
    indexFilter_ = new QLineEdit(indexPage);
    indexFilter_->setObjectName(QStringLiteral("HelpIndexFilter"));
    indexFilter_->setPlaceholderText(QStringLiteral("Начните вводить слово"));
    indexFilter_->setClearButtonEnabled(true);
    indexFilter_->setAccessibleName(QStringLiteral("Слово указателя"));
    index_ = new QListWidget(indexPage);
    index_->setObjectName(QStringLiteral("HelpIndex"));
    indexLayout->addWidget(indexFilter_);
    indexLayout->addWidget(index_);
    tabs_->addTab(indexPage, QStringLiteral("Указатель"));

    auto* findPage = new QWidget(tabs_);
    auto* findLayout = new QVBoxLayout(findPage);
    findLayout->setContentsMargins(2, 2, 2, 2);
    findBox_ = new QLineEdit(findPage);
    findBox_->setObjectName(QStringLiteral("HelpFindBox"));
    findBox_->setPlaceholderText(QStringLiteral("Искать в тексте всех разделов"));
    findBox_->setClearButtonEnabled(true);
    // No label beside it: the field names itself for a screen reader, as the tool
    // bar's button that brings it names it.
    findBox_->setAccessibleName(QStringLiteral("Найти"));
    findSummary_ = new QLabel(findPage);
    findSummary_->setObjectName(QStringLiteral("HelpFindSummary"));
    findSummary_->setTextFormat(Qt::PlainText);
    findResults_ = new QListWidget(findPage);
    findResults_->setObjectName(QStringLiteral("HelpFindResults"));
    findResults_->setWordWrap(true);
    findLayout->addWidget(findBox_);
    findLayout->addWidget(findSummary_);
    findLayout->addWidget(findResults_);
    tabs_->addTab(findPage, QStringLiteral("Поиск"));

    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    QFont font = browser_->font();
    font.setPointSizeF(zoom_);
    browser_->setFont(font);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("HelpNotice"));
    // It names links of the help file.
    notice_->setTextFormat(Qt::PlainText);
    notice_->setWordWrap(true);
    notice_->hide();

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs_);
    splitter->addWidget(browser_);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(splitter, 1);
    layout->addWidget(notice_);

    connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(larger, &QAction::triggered, this, [this] { zoomBy(1); });
    connect(smaller, &QAction::triggered, this, [this] { zoomBy(-1); });
    connect(normal, &QAction::triggered, this, [this] { zoomBy(0); });
    connect(copy_, &QAction::triggered, browser_, &QTextBrowser::copy);
    connect(print, &QAction::triggered, this, &HelpWindow::printPage);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(find, &QAction::triggered, this, [this] {
        tabs_->setCurrentWidget(findBox_->parentWidget());
        findBox_->setFocus();
        findBox_->selectAll();
    });
    connect(browser_, &QTextBrowser::backwardAvailable, this, [this] { updateActions(); });
    connect(browser_, &QTextBrowser::forwardAvailable, this, [this] { updateActions(); });
    connect(browser_, &QTextBrowser::copyAvailable, copy_, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::followed);
    browser_->onRefused = [this](const QUrl& url) { refused(url); };
    browser_->onWheelZoom = [this](int steps) { zoomBy(steps); };

    auto openItem = [this](QTreeWidgetItem* item) {
        const QUrl url = item ? item->data(0, kUrlRole).toUrl() : QUrl();
        if (url.isValid()) showTopic(url);
    };
    connect(contents_, &QTreeWidget::itemClicked, this, openItem);
    connect(contents_, &QTreeWidget::itemActivated, this, openItem);
    connect(indexFilter_, &QLineEdit::textChanged, this, &HelpWindow::filterIndex);
    connect(indexFilter_, &QLineEdit::returnPressed, this, &HelpWindow::openIndexItem);
    auto openListItem = [this](QListWidgetItem* item) {
        if (urlOf(item).isValid()) showTopic(urlOf(item));
    };
    connect(index_, &QListWidget::itemClicked, this, openListItem);
    connect(index_, &QListWidget::itemActivated, this, openListItem);
    connect(findBox_, &QLineEdit::textChanged, this, &HelpWindow::runFind);
    auto openFound = [this](QListWidgetItem* item) {
        if (!urlOf(item).isValid()) return;
        showTopic(urlOf(item));
        highlightFound(true);
    };
    connect(findBox_, &QLineEdit::returnPressed, this,
            [this, openFound] { openFound(findResults_->item(0)); });
    connect(findResults_, &QListWidget::itemClicked, this, openFound);
    connect(findResults_, &QListWidget::itemActivated, this, openFound);

    updateActions();
    copy_->setEnabled(false);
}

void HelpWindow::setHelpFile(std::shared_ptr<const HelpFile> file) {
    if (file == file_) return;
    file_ = std::move(file);
    browser_->setHelpFile(file_);
    browser_->clearHistory();
    fillContents();
    fillIndex();
    runFind(findBox_->text());
}

void HelpWindow::fillContents() {
    contents_->clear();
    if (file_ == nullptr) return;
    std::function<void(QTreeWidgetItem*, const std::vector<HelpContentsItem>&)> add =
        [&](QTreeWidgetItem* parent, const std::vector<HelpContentsItem>& items) {
            for (const HelpContentsItem& item : items) {
                auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(contents_);
                node->setText(0, withoutBidiControls(item.title));
                node->setToolTip(0, plainToolTip(item.title));
                node->setData(0, kUrlRole, item.url);
                add(node, item.children);
            }
        };
    add(nullptr, file_->contents());
    contents_->expandToDepth(0);
}

void HelpWindow::fillIndex() {
    index_->clear();
    if (file_ == nullptr) return;
    QList<HelpKeyword> keywords = file_->keywords();
    QCollator collator{QLocale(QLocale::Russian, QLocale::Russia)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(keywords.begin(), keywords.end(),
                     [&](const HelpKeyword& a, const HelpKeyword& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    QHash<QString, int> uses;
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        const HelpKeyword& k = keywords[i];
        if (i > 0 && keywords[i - 1].name == k.name && keywords[i - 1].url == k.url) continue;
        ++uses[k.name];
    }
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        const HelpKeyword& k = keywords[i];
        if (i > 0 && keywords[i - 1].name == k.name && keywords[i - 1].url == k.url) continue;
        // A keyword of several topics names the topic on each line.
        const QString text = uses.value(k.name) > 1
                                 ? QStringLiteral("%1 — %2").arg(
                                       k.name, file_->title(k.url.adjusted(QUrl::RemoveFragment)))
                                 : k.name;
        auto* item = new QListWidgetItem(withoutBidiControls(text), index_);
        item->setData(kUrlRole, k.url);
    }
    filterIndex(indexFilter_->text());
}

void HelpWindow::filterIndex(const QString& text) {
    const QString wanted = text.trimmed();
    QListWidgetItem* first = nullptr;
    for (int i = 0; i < index_->count(); ++i) {
        QListWidgetItem* item = index_->item(i);
        const bool shown = wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown && first == nullptr) first = item;
    }
    index_->setCurrentItem(first);
}

void HelpWindow::openIndexItem() {
    QListWidgetItem* item = index_->currentItem();
    if (item == nullptr || item->isHidden()) return;
    showTopic(urlOf(item));
}

void HelpWindow::runFind(const QString& text) {
    findResults_->clear();
    const QString wanted = text.simplified();
    if (file_ == nullptr || wanted.size() < kFindMinLength) {
        findSummary_->setText(file_ == nullptr || wanted.isEmpty()
                                  ? QString()
                                  : QStringLiteral("Введите не меньше двух знаков."));
        highlightFound(false);
        return;
    }
    const QList<HelpFindHit> hits = file_->find(wanted);
    for (const HelpFindHit& hit : hits) {
        auto* item = new QListWidgetItem(
            withoutBidiControls(
                QStringLiteral("%1 (%2)\n%3").arg(hit.title).arg(hit.hits).arg(hit.context)),
            findResults_);
        item->setData(kUrlRole, hit.url);
        item->setToolTip(plainToolTip(hit.context));
    }
    findSummary_->setText(hits.isEmpty()
                              ? QStringLiteral("Ничего не найдено.")
                              : QStringLiteral("Найдено разделов: %1.").arg(hits.size()));
    highlightFound(false);
}

void HelpWindow::markPlace(const QString& anchor) {
    placeMarks_.clear();
    const QTextBlock start = anchor.isEmpty() ? QTextBlock() : anchoredBlock(anchor);
    if (!start.isValid()) return;
    QTextBlock last = start;
    if (const int rank = start.blockFormat().headingLevel(); rank > 0) {
        for (QTextBlock b = start.next(); b.isValid(); b = b.next()) {
            const int level = b.blockFormat().headingLevel();
            if (level > 0 && level <= rank) break;
            last = b;
        }
    }
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(start);
    mark.cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
    const QColor base = browser_->palette().color(QPalette::Base);
    const QColor tint = browser_->palette().color(QPalette::Highlight);
    auto mix = [](int a, int b) { return qRound(a + (b - a) * kPlaceShare); };
    mark.format.setBackground(QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                                     mix(base.blue(), tint.blue())));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    placeMarks_.append(mark);
}

QTextBlock HelpWindow::anchoredBlock(const QString& anchor) const {
    for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(anchor)) return b;
        }
    }
    return {};
}

void HelpWindow::padBelow(const QTextBlock& start, double lineTop) {
    QTextDocument* doc = browser_->document();
    QTextFrame* root = doc->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const double added = format.property(kPaddingProperty).toDouble();
    double needed = 0;
    if (start.isValid()) {
        QAbstractTextDocumentLayout* layout = doc->documentLayout();
        const double top = layout->blockBoundingRect(start).top() +
                           std::max(lineTop, start.layout()->lineAt(0).y());
        const double height = layout->documentSize().height() - added;
        needed = std::max(0.0, std::ceil(top + browser_->viewport()->height() - height));
    }
    if (needed == added) return;
    format.setBottomMargin(format.bottomMargin() - added + needed);
    format.setProperty(kPaddingProperty, needed);
    root->setFrameFormat(format);
}

void HelpWindow::scrollToPlace(const QString& anchor) {
    const QTextBlock start = anchor.isEmpty() ? QTextBlock() : anchoredBlock(anchor);
    padBelow(start);
    // The cursor first: putting it moves the page only as far as to show it.
    browser_->setTextCursor(QTextCursor(start.isValid() ? start : browser_->document()->begin()));
    if (start.isValid()) {
        browser_->scrollToAnchor(anchor);
    } else {
        browser_->horizontalScrollBar()->setValue(0);
        browser_->verticalScrollBar()->setValue(0);
    }
}

void HelpWindow::highlightFound(bool scroll) {
    QList<QTextEdit::ExtraSelection> marks;
    const QString wanted = findBox_->text().simplified();
    if (!problem_ && wanted.size() >= kFindMinLength) {
        QTextDocument* doc = browser_->document();
        for (QTextCursor c = doc->find(wanted); !c.isNull(); c = doc->find(wanted, c)) {
            QTextEdit::ExtraSelection mark;
            mark.cursor = c;
            mark.format.setBackground(QColor(255, 230, 0));
            mark.format.setForeground(Qt::black);
            marks.append(mark);
        }
    }
    browser_->setExtraSelections(placeMarks_ + marks);
    if (scroll && !marks.isEmpty()) {
        browser_->setTextCursor(marks.first().cursor);
        browser_->ensureCursorVisible();
    }
}

void HelpWindow::showTopic(const QUrl& url) {
    if (file_ == nullptr) return;
    const bool samePage =
        browser_->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment);
    opening_ = true;
    if (samePage && problem_) browser_->reload();
    problem_ = false;
    browser_->setSource(url);
    opening_ = false;
    pageShown(browser_->source());
    bringToFront();
    // Once the window has its size, so that the place is where the lines are laid out.
    scrollToPlace(url.fragment());
    readFromCaret();
}

void HelpWindow::followed(const QUrl& url) {
    pageShown(url);
    if (opening_ || problem_) return;
    // A link, or back and forward: the caret at the place the address names, else at
    // the top, where a reader starts.
    const QTextBlock start = anchoredBlock(url.fragment());
    browser_->setTextCursor(QTextCursor(start.isValid() ? start : browser_->document()->begin()));
    readFromCaret();
}

void HelpWindow::readFromCaret() {
    const bool focused = browser_->hasFocus();
    browser_->setFocus(Qt::OtherFocusReason);
    // Taking the focus has the page read from the caret; a page that had it is told
    // that the caret moved.
    if (focused && QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(browser_, browser_->textCursor().position());
        QAccessible::updateAccessibility(&moved);
    }
}

void HelpWindow::pageShown(const QUrl& url) {
    if (problem_) return;
    removeBidiControls(*browser_->document());
    colourLinks();
    QString title = browser_->documentTitle();
    if (title.isEmpty() && file_ != nullptr) title = file_->title(url);
    setWindowTitle(QStringLiteral("Справка — %1").arg(withoutBidiControls(title)));
    browser_->setAccessibleName(withoutBidiControls(title));
    notice_->hide();
    markPlace(url.fragment());
    highlightFound(false);
    updateActions();
}

void HelpWindow::colourLinks() {
    // The toolkit gives links the application's link colour, which is the design's.
    const QBrush link = browser_->palette().link();
    QTextDocument* doc = browser_->document();
    QList<std::pair<int, int>> links;  // start, end
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isAnchor() && !f.charFormat().anchorHref().isEmpty())
                links.append({f.position(), f.position() + f.length()});
        }
    }
    QTextCharFormat format;
    format.setForeground(link);
    for (const auto& [start, end] : links) {
        QTextCursor cursor(doc);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    }
}

void HelpWindow::showProblem(const QString& message) {
    problem_ = true;
    placeMarks_.clear();
    browser_->setHtml(problemPage(message));
    browser_->clearHistory();
    setWindowTitle(QStringLiteral("Справка — ошибка"));
    browser_->setAccessibleName(QStringLiteral("Справка недоступна"));
    notice_->hide();
    updateActions();
    bringToFront();
    readFromCaret();
}

void HelpWindow::showText(const QString& title, const QString& text) {
    // Not a topic of the help file, as a problem report is not: no history, no place.
    problem_ = true;
    placeMarks_.clear();
    browser_->clear();
    browser_->clearHistory();
    // Inserted as text, so that nothing in it is taken for markup.
    QTextCursor cursor(browser_->document());
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(withoutBidiControls(title), heading);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(withoutBidiControls(text), QTextCharFormat());
    browser_->moveCursor(QTextCursor::Start);
    setWindowTitle(QStringLiteral("Справка — %1").arg(withoutBidiControls(title)));
    browser_->setAccessibleName(withoutBidiControls(title));
    notice_->hide();
    updateActions();
    bringToFront();
    readFromCaret();
}

void HelpWindow::refused(const QUrl& url) {
    const bool ours = file_ != nullptr && url.scheme() == QLatin1String("qthelp") &&
                      url.host().compare(file_->namespaceName(), Qt::CaseInsensitive) == 0;
    notice_->setText(withoutBidiControls(
        ours ? QStringLiteral("Раздела «%1» нет в файле справки.").arg(url.fileName())
             : QStringLiteral("Ссылка «%1» ведёт за пределы справки и не открывается.")
                   .arg(url.toDisplayString())));
    notice_->show();
}

void HelpWindow::updateActions() {
    back_->setEnabled(!problem_ && browser_->isBackwardAvailable());
    forward_->setEnabled(!problem_ && browser_->isForwardAvailable());
}

void HelpWindow::zoomBy(int steps) {
    // The line at the top of the page stays there: its first character is found before
    // the lines are laid out again at the new size, and scrolled back to the top.
    const int top = browser_->cursorForPosition(QPoint(0, 1)).position();
    zoom_ = steps == 0 ? kNormalPoints : std::clamp(zoom_ + steps, kSmallestPoints, kLargestPoints);
    QFont font = browser_->font();
    font.setPointSizeF(zoom_);
    browser_->setFont(font);
    if (!problem_) scrollToLine(top);
}

void HelpWindow::scrollToLine(int position) {
    QTextDocument* doc = browser_->document();
    const QTextBlock block = doc->findBlock(position);
    if (!block.isValid()) return;
    // Asking for the block's place lays it out at the new size.
    const double blockTop = doc->documentLayout()->blockBoundingRect(block).top();
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid()) return;
    padBelow(block, line.y());
    browser_->verticalScrollBar()->setValue(qRound(blockTop + line.y()));
}

double HelpWindow::zoom() const {
    return zoom_;
}

QUrl HelpWindow::currentUrl() const {
    return problem_ ? QUrl() : browser_->source();
}

QTextBrowser* HelpWindow::browser() const {
    return browser_;
}

void HelpWindow::printTo(QPagedPaintDevice& printer) const {
    browser_->print(&printer);
}

void HelpWindow::printPage() {
    QString problem;
    const PrintEntry print = printLoader_.entry(problem);
    if (print == nullptr) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Справка"), problem, QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("MessageBox"));
        // It names folders and the system's own words.
        makePlain(box);
        box.exec();
        return;
    }
    print(
        this, QStringLiteral("Печать раздела"),
        [](const void* window, QPagedPaintDevice& printer) {
            static_cast<const HelpWindow*>(window)->printTo(printer);
        },
        this);
}

void HelpWindow::bringToFront() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    const bool first = !placed_;
    if (first) {
        place();
        placed_ = true;
    }
    show();
    if (first) {
        // Its frame is known once the window manager has framed the window: then it is
        // placed again, here or on the move that follows.
        framing_ = frameMarginsNow().isNull();
        if (!framing_) place();
    } else {
        // The window may have been left off the screen, or the screen changed.
        keepOnScreen();
    }
    raise();
    activateWindow();
}

QMargins HelpWindow::frameMarginsNow() const {
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

void HelpWindow::place() {
    QWidget* main = mainWindow_;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (main != nullptr) {
        screen = QGuiApplication::screenAt(main->frameGeometry().center());
        if (screen == nullptr) screen = main->screen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Before the window manager has framed the window its frame is not known: allow
    // for a title bar as the style draws one.
    QMargins m = frameMarginsNow();
    if (m.isNull()) m.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    const ScreenAxis x = ScreenAxis::across(screen, area);
    const ScreenAxis y = ScreenAxis::down(screen, area);
    const int across = m.left() + m.right();
    const int least = std::max(kLeastWidth, toolbar_->sizeHint().width());
    int width = std::max(least, std::min(kWidestWidth, area.width() * 3 / 5));
    const int height = std::min(kTallestHeight, y.largestFrom(area.top()) - m.top() - m.bottom());
    // At the right edge, so that the section menu on the left of the program's window
    // stays in view, unless the window leaves room beside it.
    width = std::min(width, x.largestFrom(area.left()) - across);
    int left = x.lastStart(width + across);
    if (main != nullptr && main->isVisible()) {
        const QRect beside = main->frameGeometry();
        const int right = area.right() - beside.right();
        const int before = beside.left() - area.left();
        if (right >= least + across) {
            width = std::min(width, right - across);
            left = beside.right() + 1;
        } else if (before >= least + across) {
            width = std::min(width, before - across);
            left = beside.left() - (width + across);
        }
    }
    left = std::max(area.left(), left);
    width = std::min(width, x.largestFrom(left) - across);
    const int outerHeight = height + m.top() + m.bottom();
    const QSize before = size();
    resize(width, height);
    move(left, std::min(area.top() + (area.height() - outerHeight) / 2, y.lastStart(outerHeight)));
    if (isVisible()) laidOutAgain(before);
}

void HelpWindow::laidOutAgain(const QSize& before) {
    // At another width the lines are laid out again, and the place moves with them.
    if (size().width() != before.width() && !problem_) scrollToPlace(browser_->source().fragment());
}

void HelpWindow::keepOnScreen() {
    const QRect frame = frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (screen == nullptr) screen = this->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const ScreenAxis x = ScreenAxis::across(screen, area);
    const ScreenAxis y = ScreenAxis::down(screen, area);
    const QMargins m = frameMarginsNow();
    const QSize before = size();
    const QSize inner = before.boundedTo(QSize(x.largestFrom(area.left()) - m.left() - m.right(),
                                               y.largestFrom(area.top()) - m.top() - m.bottom()));
    if (inner != before) resize(inner);
    const QSize outer = inner.grownBy(m);
    const QPoint at(std::clamp(frame.left(), area.left(), x.lastStart(outer.width())),
                    std::clamp(frame.top(), area.top(), y.lastStart(outer.height())));
    if (at != frame.topLeft()) move(at);
    laidOutAgain(before);
}

bool HelpWindow::event(QEvent* event) {
    const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (geometry && framing_ && isVisible() && !frameMarginsNow().isNull()) {
        framing_ = false;
        place();
    }
    return QWidget::event(event);
}

}  // namespace normodoc
