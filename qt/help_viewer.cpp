/*
 * Looks up a help topic by file name and number through Qt's help engine and shows its HTML in a
 * single reused window. Each check in showTopic that fails ends in a problem page in that same
 * window, so a request always gets a visible answer. The viewer owns both the engine and the
 * window, while the window's browser borrows the engine to load pictures and linked topics. The
 * engine must therefore outlive the window.
 */
#include "qt/help_viewer.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEngineCore>
#include <QHelpLink>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "qt/look.h"

namespace normodoc {
namespace {

// Resources of a topic (pictures, linked topics) come from the same help file.
class HelpBrowser : public QTextBrowser {
  public:
    explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) { setOpenExternalLinks(false); }
    void setEngine(QHelpEngineCore* engine) { engine_ = engine; }

    // The text browser calls this for pictures, style sheets and followed links. Other schemes,
    // and calls without an engine, get an empty result and never reach the base class, which could
    // read local files.
    QVariant loadResource(int type, const QUrl& name) override {
        if (engine_ != nullptr && name.scheme() == QLatin1String("qthelp")) {
            const QByteArray data = engine_->fileData(name);
            if (type == QTextDocument::HtmlResource) return QString::fromUtf8(data);
            return data;
        }
        return {};
    }

  private:
    QHelpEngineCore* engine_ = nullptr;
};

// The message can carry a file name, so it is escaped: "a<b" goes in as "a&lt;b" and cannot turn
// into markup.
QString problemPage(const QString& message) {
    return QStringLiteral("<html><body><h3>Справка недоступна</h3><p>%1</p></body></html>")
        .arg(message.toHtmlEscaped());
}

}  // namespace

QtHelpViewer::QtHelpViewer(QDir dataDir) : dataDir_(std::move(dataDir)) {}

QtHelpViewer::~QtHelpViewer() {
    // Runs before the members are destroyed, so the browser is gone before the engine it points
    // to. The QPointer is null if the window was already deleted, and deleting null does nothing.
    delete window_.data();
}

HelpWindow* QtHelpViewer::ensureWindow() {
    if (window_ == nullptr) window_ = new HelpWindow();
    return window_;
}

QHelpEngineCore* QtHelpViewer::engine() {
    if (engine_ == nullptr) {
        // Read-only: the engine then neither creates nor changes any file.
        engine_ =
            std::make_unique<QHelpEngineCore>(dataDir_.filePath(QLatin1String(kCollectionName)));
        // Has to precede setupData, which opens the collection.
        engine_->setReadOnly(true);
        engine_->setupData();
    }
    return engine_.get();
}

void QtHelpViewer::showTopic(const std::string& fileName, int context) {
    HelpWindow* window = ensureWindow();
    const QString name = toQString(fileName);
    const QString title = QStringLiteral("Справка — ошибка");
    const QString path = findCaseInsensitive(dataDir_, name);
    if (path.isEmpty()) {
        window->showProblem(title, QStringLiteral("Файл справки «%1» не найден.").arg(name));
        return;
    }
    const QString ns = QHelpEngineCore::namespaceName(path);
    QHelpEngineCore* help = engine();
    const QString registered = ns.isEmpty() ? QString() : help->documentationFileName(ns);
    // The engine reads topics from the registered file, so that must be the very file found above,
    // not another with the same namespace. Canonical paths make links and ".." compare equal.
    if (registered.isEmpty() ||
        QFileInfo(registered).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        window->showProblem(
            title,
            QStringLiteral("Файл справки «%1» повреждён или имеет неизвестный формат.").arg(name));
        return;
    }
    QUrl url;
    // The engine searches every registered file, and two files may use the same number; the host
    // of a qthelp URL is the namespace, which picks out the right one.
    for (const QHelpLink& link : help->documentsForIdentifier(QString::number(context))) {
        if (link.url.host() == ns) {
            url = link.url;
            break;
        }
    }
    if (!url.isValid()) {
        window->showProblem(title, QStringLiteral("В файле справки «%1» нет раздела с номером %2.")
                                       .arg(name)
                                       .arg(context));
        return;
    }
    const QByteArray html = help->fileData(url);
    if (html.isEmpty()) {
        window->showProblem(title,
                            QStringLiteral("Раздел %1 файла справки «%2» не удаётся прочитать.")
                                .arg(context)
                                .arg(name));
        return;
    }
    window->showPage(QString::fromUtf8(html), help, url);
}

HelpWindow::HelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The static_casts in showPage and showProblem rely on this being a HelpBrowser.
    browser_ = new HelpBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    layout->addWidget(browser_);
    resize(560, 440);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On a 1920 by 1040 area at the origin, the 560 by 440 window goes to x = 680 + 40 = 720
        // and y = 300 + 20 = 320.
        move(area.left() + (area.width() - width()) / 2 + 40,
             area.top() + (area.height() - height()) / 2 + 20);
    }
}

void HelpWindow::showPage(const QString& html, QHelpEngineCore* engine, const QUrl& url) {
    auto* browser = static_cast<HelpBrowser*>(browser_);
    // The engine and the base URL are set before the HTML, since laying out the page may already
    // load pictures by relative names. The title is known only after setHtml has parsed the page.
    browser->setEngine(engine);
    browser->document()->setBaseUrl(url);
    browser->setHtml(html);
    setWindowTitle(QStringLiteral("Справка — %1").arg(browser->documentTitle()));
    url_ = url;
    show();
    raise();
    activateWindow();
}

void HelpWindow::showProblem(const QString& title, const QString& message) {
    setWindowTitle(title);
    auto* browser = static_cast<HelpBrowser*>(browser_);
    // A problem page belongs to no topic, so it gets no engine and an empty URL.
    browser->setEngine(nullptr);
    browser->setHtml(problemPage(message));
    url_ = QUrl();
    show();
    raise();
    activateWindow();
}

}  // namespace normodoc
