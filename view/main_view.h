// The Qt view of MainForm: one widget per control, built from the control tree and
// its layout, kept in step with every property change, and turning user input into
// the model's events. It keeps no state of its own that a handler reads.
#pragma once

#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <unordered_map>

#include "view/accessibility.h"
#include "window/main_window.h"

namespace normodoc {

class MainView : public QWidget, public ControlObserver {
  public:
    // When the widgets are made. AllAtOnce: all in the constructor. VisibleFirst:
    // those of the controls visible when the window is first shown just before it
    // is, and the others, with the window icon, right after its first frame, or
    // as soon as the model changes one of them. The first frame then costs only
    // what it shows.
    enum class Creation { AllAtOnce, VisibleFirst };

    explicit MainView(MainForm& form, QWidget* parent = nullptr,
                      Creation creation = Creation::AllAtOnce);
    ~MainView() override;

    void setVisible(bool visible) override;

    MainForm& form() { return form_; }

    // A line over the record labels saying what the data control waits for; an
    // empty text takes it away.
    void showWaiting(const QString& text);
    QWidget* widgetFor(const Control& control) const;
    // The control a widget (or one of its inner parts) stands for, or null.
    Control* controlFor(const QWidget* widget) const;

    // ControlObserver
    void controlChanged(Control& control, Property property) override;
    void windowMoved() override;
    void focusMoved(Control* focus) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Makes the widgets not made yet; with visibleOnly, only those of controls
    // that are visible together with all their containers.
    void createWidgets(bool visibleOnly);
    void finishCreation();
    QWidget* createWidget(Control& control, QWidget* parent);
    void connectInput(Control& control, QWidget* widget);
    void connectList(ListBox& box, QListWidget* list);
    void applyAll(Control& control);
    void applyText(Control& control, QWidget* widget);
    void applyGeometry(Control& control, QWidget* widget);
    void applyItems(Control& control, QWidget* widget);
    void applySelection(Control& control, QWidget* widget);
    void applyStacking();
    void applyCoverFocus(const Control& picture);
    void applyTabOrder();
    // Tells assistive technology which record the navigator has moved to.
    void announceRecord(QWidget* navigator);
    // Return or Enter on the answer list: judged, then what the testing panel shows
    // anew is told; held back while the explanation it opened has the user.
    void judge(Control& list, int code);
    QStringList panelTexts() const;
    QString judgementNews(const QStringList& before) const;
    void onFocusChanged(QWidget* now);
    // An arrow key on an option button: the focus and the selection move `step`
    // buttons on within its group.
    void arrowInGroup(OptionButton& from, int step);

    MainForm& form_;
    std::unordered_map<const Control*, QWidget*> widgets_;
    QHash<const QWidget*, Control*> controls_;
    ControlNames names_;
    // True while the view writes model state into widgets: the widgets' own
    // signals are not user input then.
    bool syncing_ = false;
    QMetaObject::Connection focusConnection_;
    QPointer<QLabel> waiting_;
    // What a judgement changed while the explanation took the user away.
    QString heldNews_;
    // VisibleFirst: widgets are still to be made; the window has been shown.
    bool pending_ = false;
    bool shown_ = false;
    bool finishQueued_ = false;
};

// Whole pixels for twips at the design scale.
int twipsToPixels(double twips);

}  // namespace normodoc
