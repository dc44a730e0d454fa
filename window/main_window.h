// MainForm: the one window of the program, its 59 controls, all module state and
// every event handler. Handlers keep the names of the controls and events they serve
// and nest synchronously; their bodies live in window/, quiz/ and reference/.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "quiz/generator.h"
#include "quiz/gift_bank.h"
#include "window/controls.h"
#include "window/record_browser.h"

namespace normodoc {

enum class Event { Click, KeyPress, MouseDown };

class MainForm : public ControlTree {
  public:
    // When the data control opens its table. WithWindow: in the constructor.
    // AfterFirstFrame: on openData(), which the view calls once the window's first
    // frame is on the screen (the table's panel is hidden then), and at the latest
    // before the first user input is handled; a failure is reported then.
    enum class DataOpening { WithWindow, AfterFirstFrame };
    explicit MainForm(Services services, DataOpening opening = DataOpening::WithWindow);

    // Opens the data control's table if AfterFirstFrame left it to open; else nothing.
    void openData();

    // Module constants.
    static constexpr std::int16_t QuestionCount = 39;
    static constexpr std::int16_t QuestionsPerRun = 5;
    static constexpr std::int16_t TestQuestionsPerRun = 4;  // a test-mode run
    static constexpr std::int16_t EnterKey = 13;
    static constexpr std::int16_t GeneratorSize = QuestionGenerator::GeneratorSize;

    // Left column.
    Frame Firma{*this, "Firma"};
    Label FirmaLab{*this, "FirmaLab"};
    Frame Titul{*this, "Titul"};
    Label TitulLab{*this, "TitulLab"};
    Frame MenuDoc{*this, "MenuDoc"};
    OptionButton Option1{*this, "Option1"};
    OptionButton Option2{*this, "Option2"};
    OptionButton Option3{*this, "Option3"};
    OptionButton Option4{*this, "Option4"};
    OptionButton Option5{*this, "Option5"};
    OptionButton Option6{*this, "Option6"};
    OptionButton Option7{*this, "Option7"};
    OptionButton Option8{*this, "Option8"};
    OptionButton Option9{*this, "Option9"};
    OptionButton Option10{*this, "Option10"};
    OptionButton Option11{*this, "Option11"};
    OptionButton Option12{*this, "Option12"};

    // Right side.
    PictureBox Picture1{*this, "Picture1"};
    Frame CheckDoc{*this, "CheckDoc"};
    Frame FindDoc{*this, "FindDoc"};

    // Testing panel.
    Frame Frame1{*this, "Frame1"};
    Label Label1{*this, "Label1"};
    Frame Frame4{*this, "Frame4"};
    OptionButton Option15{*this, "Option15"};
    OptionButton Option16{*this, "Option16"};
    ComboBox Razdel{*this, "Razdel"};
    Label Label5{*this, "Label5"};
    Label Label3{*this, "Label3"};
    TextBox Vopros{*this, "Vopros"};
    Label Label2{*this, "Label2"};
    ListBox VarOtvet{*this, "VarOtvet"};
    Frame Frame2{*this, "Frame2"};
    Label Zagol1{*this, "Zagol1"};
    Label ColVopros{*this, "ColVopros"};
    Label Zagol2{*this, "Zagol2"};
    Label SumPrOtvet{*this, "SumPrOtvet"};
    Label Label4{*this, "Label4"};
    Label ResumeOll{*this, "ResumeOll"};
    Frame Frame3{*this, "Frame3"};
    Label MiniHelp{*this, "MiniHelp"};

    // Search panel.
    Frame Title{*this, "Title"};
    Label TitleLab{*this, "TitleLab"};
    Label TitleNameLab{*this, "TitleNameLab"};
    Label NameLab{*this, "NameLab"};
    ListBox ListDoc{*this, "ListDoc"};
    Label TitleNumLab{*this, "TitleNumLab"};
    Label NumLab{*this, "NumLab"};
    Label TitleDateLab{*this, "TitleDateLab"};
    Label TitleShefLab{*this, "TitleShefLab"};
    Label DateLab{*this, "DateLab"};
    Label ShefLab{*this, "ShefLab"};
    Label TitleTextLab{*this, "TitleTextLab"};
    Label TextLab{*this, "TextLab"};
    Frame Regine{*this, "Regine"};
    OptionButton Option13{*this, "Option13"};
    OptionButton Option14{*this, "Option14"};
    DataControl Data1{*this, "Data1"};
    TextBox InputText{*this, "InputText"};
    CommandButton Command1{*this, "Command1"};

    // The window: position on the screen in twips (a half twip is kept; the view
    // rounds), fixed size, help context (the topic's number and the place in it) and
    // the application's help file.
    std::string_view caption() const { return kWindowCaption; }
    double left() const { return left_; }
    double top() const { return top_; }
    int width() const { return kWindowWidth; }
    int height() const { return kWindowHeight; }
    int helpContextId() const { return helpContextId_; }
    const std::string& helpAnchor() const { return helpAnchor_; }
    const std::string& helpFile() const { return helpFile_; }

    // Keyboard focus. Moving it onto an unselected option button selects the button
    // and runs its Click handler; focusWithoutSelecting never does.
    Control* focus() const { return focus_; }
    void setFocus(Control& control);
    void focusWithoutSelecting(Control& control);

    // Module state.
    std::int16_t DirectLookup = 0;
    std::int16_t StudyMode = 0;
    std::int16_t TestMode = 0;
    std::int16_t CorrectCount = 0;
    std::int16_t CorrectCode = 0;
    std::int16_t QuestionIndex = 0;
    std::array<std::int16_t, 6> DrawnQuestions{};  // [0]: count, [1..5]: numbers
    std::int16_t LowQuestion = 0;
    std::int16_t HighQuestion = 0;
    std::string AnswerInstructions;
    std::int16_t Tick1 = 0, Tick2 = 0, Tick3 = 0, Tick4 = 0, Tick5 = 0;
    std::int16_t AnswerCode = 0;
    std::int16_t HelpContext = 0;

    // Start-up and the section menu (window/).
    void Form_Load();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Option5_Click();
    void Option6_Click();
    void Option7_Click();
    void Option8_Click();
    void Option9_Click();
    void Option10_Click();
    void Option11_Click();
    void Option12_Click();

    // Knowledge testing (quiz/).
    void ShowQuestion();
    void ClearTicks();
    void VarOtvet_MouseDown(int Button, int Shift, float X, float Y);
    void VarOtvet_KeyPress(int KeyAscii);
    void CheckAnswer();
    void JudgeAnswer();
    void Option15_Click();
    void Option16_Click();
    void Razdel_Click();
    void DrawRunQuestions();
    void NextQuestion();
    // The question generator's steps, over the range LowQuestion..HighQuestion.
    void SeedGenerator();
    void MixIntoGenerator(double x);
    void DrawQuestion(std::array<std::int16_t, 6>& list);
    // The bank of a file for the topic on display, whose run is going on; else null.
    const TopicBank* runningFileBank() const;

    // Document reference (reference/).
    void ShowHelpTopic();
    void OpenHelpAtContext();
    void Command1_Click();
    void InputText_KeyPress(int KeyAscii);
    void Option13_KeyPress(int KeyAscii);
    void ListDocuments();
    void BeginListing();
    void ClearSearch();
    void ListDoc_Click();
    void Option13_Click();
    void Option14_Click();

    // The help key F1 sent to the window, waiting until it has been handled: the
    // window's help handling passes the help file and the window's help context
    // to the viewer. Without a help file it opens nothing.
    void pressHelpKey();
    void setHelpFile(std::string_view name) { helpFile_ = name; }
    // A new context number always replaces the place as well: a topic opened for a
    // document never inherits the place of an explanation opened before.
    void setHelpContextId(int context, std::string_view anchor = {}) {
        helpContextId_ = context;
        helpAnchor_ = anchor;
    }

    // User input, as the view reports it. Each runs the handlers it raises to the end.
    // Input that arrives while the data control waits on its server (through an
    // accessibility action, say, since the view holds back the rest) is ignored.
    void userSelect(OptionButton& button);  // click, space or arrow key
    void userClick(CommandButton& button);
    void userChoose(ComboBox& box, int index);           // a line of the drop-down list
    void userEdit(Control& box, std::string_view text);  // typing in a text or combo box
    void userKeyPress(Control& control, int code);
    // A mouse press on line `row` of a list (-1: below the last line).
    void userMouseDown(ListBox& list, int row, int button, int shift, float x, float y);
    void userSelectLine(ListBox& list, int row);  // single selection, mouse or arrows
    void userFocus(Control& control);
    void userHelpKey() {
        if (acceptsInput()) handleHelpKey();
    }
    void userDataMove(DataControl& data, DataMove move);

    // Reads the data control's table again; its first record becomes current.
    void refreshData(DataControl& data);

    // Whether the data control is waiting for its database.
    bool waiting() const { return browser_.busy(); }

    // Whether an event of this control reaches a handler.
    bool handles(const Control& control, Event event) const;

    // How many explanations judgements have opened so far (each takes the user to
    // the help viewer).
    int explanationsOpened() const { return explanationsOpened_; }

  private:
    // Before a user event: opens a table left to open, then whether the event may run.
    bool acceptsInput() {
        openData();
        return !waiting();
    }
    struct EventArgs {
        int key = 0;
        int button = 0, shift = 0;
        float x = 0, y = 0;
    };
    using Handler = void (*)(MainForm&, const EventArgs&);
    struct Route {
        const Control* control;
        Event event;
        Handler handler;
    };

    void route(const Control& control, Event event, Handler handler);
    void raise(const Control& control, Event event);
    void raise(const Control& control, Event event, const EventArgs& args);
    void handleHelpKey();
    void showSectionNotIncluded(const OptionButton& section);
    void showNotFound();
    // The listing step without the hand-over to the lookup; whether it listed.
    bool showListing();
    // Starts a run of the chosen topic's bank from the bank files, or says why not.
    void startFileBank(const std::string& topic);
    void startFileRun(const TopicBank& bank, std::int16_t needed);
    // The question at the run's current position, from the file bank; else null.
    const BankQuestion* fileQuestion() const;

    Services services_;
    std::vector<Route> routes_;
    double left_ = kWindowLeft;
    double top_ = kWindowTop;
    int helpContextId_ = 0;
    std::string helpAnchor_;
    std::string helpFile_;
    Control* focus_ = nullptr;
    QuestionGenerator generator_;        // GeneratorTable, MixIndex, LagIndex
    RecordBrowser browser_;              // Data1's table and the labels bound to its fields
    std::optional<TopicBank> fileBank_;  // the last file bank a run was started from
    // The question on display came from fileBank_: it is judged by that bank's key,
    // and only while its topic is in the topic box.
    bool shownFromFile_ = false;
    int explanationsOpened_ = 0;
    bool dataPending_ = false;  // AfterFirstFrame, until openData()
    // The bank files whose topic cannot be told that a box has named already, each
    // with its first error: named once, not at every choice of a topic.
    std::set<std::string> toldUntold_;
};

}  // namespace normodoc
