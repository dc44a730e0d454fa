/*
 * Connects the window's controls to their handlers and turns user input into control changes and
 * events. The constructor applies the layout, fills routes_ with control, event and handler, and
 * binds the record labels before the table may be opened. Input arrives through the user...
 * methods, which, apart from userFocus, first ask acceptsInput(); any change to the control is
 * made before raise(), so a handler finds the new state. Form_Load sets the starting values and
 * geometry, and the section handlers then switch panels, open help, show a message or quit.
 */
#include "window/main_window.h"

#include <algorithm>
#include <utility>

#include "quiz/topics.h"

namespace normodoc {
namespace {

// Converts design pixels to the twips that setGeometry expects: px(-18) is -18 * 15 = -270.
constexpr int px(int pixels) {
    return pixels * kTwipsPerPixel;
}

constexpr std::string_view kAnswerInstructions =
    "   При ответе необходимо выбрать, по Вашему мнению, правильный вариант. Если таких "
    "ответов несколько, то отметить все пункты и нажать клавишу 'ЕNTER'";

// Strips plain spaces only, not tabs or line breaks; text made up of spaces comes back empty. The
// result points into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

MainForm::MainForm(Services services, DataOpening opening)
    : services_(services),
      generator_(services.random, services.clock),
      browser_(services.database, services.messages) {
    // Must come first: a control's layout pointer is null until this call, and the binding loop
    // below reads layout() of each control. Throws std::logic_error when the table and the
    // registered controls disagree.
    applyLayout();

    using A = const EventArgs&;
    // The lambdas capture nothing; raise() hands them the form, and the arguments are passed on
    // only where a handler needs the key or mouse data.
    route(Option1, Event::Click, [](MainForm& f, A) { f.Option1_Click(); });
    route(Option2, Event::Click, [](MainForm& f, A) { f.Option2_Click(); });
    route(Option3, Event::Click, [](MainForm& f, A) { f.Option3_Click(); });
    route(Option4, Event::Click, [](MainForm& f, A) { f.Option4_Click(); });
    route(Option5, Event::Click, [](MainForm& f, A) { f.Option5_Click(); });
    route(Option6, Event::Click, [](MainForm& f, A) { f.Option6_Click(); });
    route(Option7, Event::Click, [](MainForm& f, A) { f.Option7_Click(); });
    route(Option8, Event::Click, [](MainForm& f, A) { f.Option8_Click(); });
    route(Option9, Event::Click, [](MainForm& f, A) { f.Option9_Click(); });
    route(Option10, Event::Click, [](MainForm& f, A) { f.Option10_Click(); });
    route(Option11, Event::Click, [](MainForm& f, A) { f.Option11_Click(); });
    route(Option12, Event::Click, [](MainForm& f, A) { f.Option12_Click(); });
    route(Option15, Event::Click, [](MainForm& f, A) { f.Option15_Click(); });
    route(Option16, Event::Click, [](MainForm& f, A) { f.Option16_Click(); });
    route(Razdel, Event::Click, [](MainForm& f, A) { f.Razdel_Click(); });
    route(VarOtvet, Event::KeyPress, [](MainForm& f, A a) { f.VarOtvet_KeyPress(a.key); });
    route(VarOtvet, Event::MouseDown,
          [](MainForm& f, A a) { f.VarOtvet_MouseDown(a.button, a.shift, a.x, a.y); });
    route(Option13, Event::Click, [](MainForm& f, A) { f.Option13_Click(); });
    route(Option13, Event::KeyPress, [](MainForm& f, A a) { f.Option13_KeyPress(a.key); });
    route(Option14, Event::Click, [](MainForm& f, A) { f.Option14_Click(); });
    route(InputText, Event::KeyPress, [](MainForm& f, A a) { f.InputText_KeyPress(a.key); });
    route(Command1, Event::Click, [](MainForm& f, A) { f.Command1_Click(); });
    route(ListDoc, Event::Click, [](MainForm& f, A) { f.ListDoc_Click(); });

    for (Control* control : controls()) {
        // The cast is unchecked, so a layout row may name a data field only if its control is a
        // Label.
        if (!control->layout().dataField.empty()) browser_.bind(static_cast<Label&>(*control));
    }
    // The data control opens its table with the window or, AfterFirstFrame, on
    // openData() (a server's, when browsing starts).
    dataPending_ = true;
    if (opening == DataOpening::WithWindow) openData();
}

// Opens the table at most once. The flag is cleared before the call, so a repeated or nested
// openData() does nothing.
void MainForm::openData() {
    if (std::exchange(dataPending_, false)) browser_.openWithWindow(Data1);
}

// Keeps the control's address, so the control must stay in place as long as its route. Duplicates
// are not rejected, but raise() would run only the first.
void MainForm::route(const Control& control, Event event, Handler handler) {
    routes_.push_back({&control, event, handler});
}

bool MainForm::handles(const Control& control, Event event) const {
    return std::any_of(routes_.begin(), routes_.end(),
                       [&](const Route& r) { return r.control == &control && r.event == event; });
}

void MainForm::raise(const Control& control, Event event) {
    raise(control, event, EventArgs{});
}

// Matches by the control's address, not its name, and runs the handler synchronously, before the
// caller continues. An event without a route is silently ignored.
void MainForm::raise(const Control& control, Event event, const EventArgs& args) {
    for (const Route& r : routes_) {
        if (r.control == &control && r.event == event) {
            r.handler(*this, args);
            return;
        }
    }
}

// ---- focus and user input

void MainForm::focusWithoutSelecting(Control& control) {
    focus_ = &control;
    if (observer() != nullptr) observer()->focusMoved(focus_);
}

// Focusing an unselected option button from code also selects it and raises Click, so its handler
// has finished by the time this returns. A button that is already selected just gets the focus.
void MainForm::setFocus(Control& control) {
    focusWithoutSelecting(control);
    if (control.kind() == ControlKind::OptionButton) {
        auto& button = static_cast<OptionButton&>(control);
        if (!button.value()) {
            button.select();
            raise(button, Event::Click);
        }
    }
}

// Records a focus change made by the user; unlike focusWithoutSelecting, it does not report it
// back to the observer.
void MainForm::userFocus(Control& control) {
    focus_ = &control;
}

// Pressing the button that is already selected raises no Click, so its handler does not run twice
// in a row.
void MainForm::userSelect(OptionButton& button) {
    if (!acceptsInput()) return;
    if (button.value()) return;
    button.select();
    raise(button, Event::Click);
}

void MainForm::userClick(CommandButton& button) {
    if (!acceptsInput()) return;
    raise(button, Event::Click);
}

// Choosing the line that is already current raises Click again, unlike userSelectLine. The range
// check comes first, so a bad index neither changes the box nor raises an event.
void MainForm::userChoose(ComboBox& box, int index) {
    if (!acceptsInput()) return;
    if (index < 0 || index >= static_cast<int>(box.items().size())) return;
    box.setListIndex(index);
    raise(box, Event::Click);
}

// Stores typed text without raising an event. A combo box needs setEditText because typing also
// drops its chosen line; other kinds of control are ignored.
void MainForm::userEdit(Control& box, std::string_view text) {
    if (!acceptsInput()) return;
    if (box.kind() == ControlKind::ComboBox) {
        static_cast<ComboBox&>(box).setEditText(text);
    } else if (box.kind() == ControlKind::TextBox) {
        box.setText(text);
    }
}

void MainForm::userKeyPress(Control& control, int code) {
    if (!acceptsInput()) return;
    EventArgs args;
    args.key = code;
    raise(control, Event::KeyPress, args);
}

void MainForm::userMouseDown(ListBox& list, int row, int button, int shift, float x, float y) {
    if (!acceptsInput()) return;
    // The press is applied first, so the handler can read pressedIndex() and the new highlight. A
    // row of -1 still raises MouseDown, with pressedIndex() at -1.
    list.press(row);
    EventArgs args;
    args.button = button;
    args.shift = shift;
    args.x = x;
    args.y = y;
    raise(list, Event::MouseDown, args);
}

void MainForm::userSelectLine(ListBox& list, int row) {
    if (!acceptsInput()) return;
    // Moving to the line that is already current counts as no change and raises nothing; -1 is
    // refused too, so this cannot clear the selection.
    if (row < 0 || row >= list.listCount() || row == list.listIndex()) return;
    list.setListIndex(row);
    raise(list, Event::Click);
}

// ---- start-up

void MainForm::Form_Load() {
    // 1. Centre on the screen; exact halving, the platform rounds half twips.
    left_ = (services_.screen.widthTwips() - width()) / 2;
    top_ = (services_.screen.heightTwips() - height()) / 2;
    // Sent once, after both coordinates are set, so the observer never sees a half-moved window.
    if (observer() != nullptr) observer()->windowMoved();
    // 2, 3. Both panels hidden; placed in the pixels of their containers. The top
    // 18 pixels lie above the container's edge and are clipped.
    FindDoc.setVisible(false);
    // Starting 18 pixels up with a height of 471 puts the bottom edge at 471 - 18 = 453 pixels,
    // which equals kWindowHeight (6795 / 15).
    FindDoc.setGeometry(px(0), px(-18), px(359), px(471));
    CheckDoc.setVisible(false);
    CheckDoc.setGeometry(px(273), px(-18), px(357), px(471));
    // 4.
    DirectLookup = 0;
    // 5-7. Frames place their children in twips.
    ListDoc.setGeometry(90, 1830, 5205, 1785);
    // Already in twips, so px() must not be applied: 90 is 6 pixels and 3345 is 223.
    InputText.setGeometry(90, 870, 3345, 285);
    TextLab.setWidth(5055);
    // 8, 9.
    AnswerInstructions = kAnswerInstructions;
    StudyMode = 0;
    TestMode = 0;
    CorrectCount = 0;
    // 10-12. The generator is seeded after the platform source and the range.
    services_.random.seedFromClock();
    LowQuestion = 1;
    HighQuestion = QuestionCount;
    SeedGenerator();
    // 13. The edit field keeps its own text; no line is chosen.
    for (std::string_view topic : kTopics) Razdel.addItem(topic);
    // 14.
    ClearTicks();
}

// ---- section menu

void MainForm::showSectionNotIncluded(const OptionButton& section) {
    std::string text = "Документы раздела «";
    // Without trimming, blanks around the caption would end up inside the quotation marks.
    text += trimmed(section.caption());
    text += "» не входят в эту редакцию программы.";
    services_.messages.show(text, std::string(kWindowCaption), MessageIcon::Information);
}

void MainForm::Option1_Click() {
    showSectionNotIncluded(Option1);
}
void MainForm::Option2_Click() {
    showSectionNotIncluded(Option2);
}
void MainForm::Option3_Click() {
    showSectionNotIncluded(Option3);
}
void MainForm::Option4_Click() {
    showSectionNotIncluded(Option4);
}
void MainForm::Option5_Click() {
    showSectionNotIncluded(Option5);
}
void MainForm::Option6_Click() {
    showSectionNotIncluded(Option6);
}
void MainForm::Option8_Click() {
    showSectionNotIncluded(Option8);
}
void MainForm::Option9_Click() {
    showSectionNotIncluded(Option9);
}

void MainForm::Option7_Click() {
    CheckDoc.setVisible(false);
    FindDoc.setVisible(false);
    // ShowHelpTopic() takes no argument, so the topic has to be set before the call.
    HelpContext = 10;
    ShowHelpTopic();
}

void MainForm::Option10_Click() {
    CheckDoc.setVisible(false);
    FindDoc.setVisible(true);
    // Comes last because it may run Option13_Click at once, which then finds the panels already
    // switched. If Option13 is still selected from an earlier visit, only the focus moves.
    setFocus(Option13);
}

void MainForm::Option12_Click() {
    CheckDoc.setVisible(true);
    FindDoc.setVisible(false);
    // As with Option13 above, this raises Click on Option15 only when it is not yet selected.
    setFocus(Option15);
}

void MainForm::Option11_Click() {
    services_.app.quit();
}

}  // namespace normodoc
