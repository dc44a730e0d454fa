// The attribute search, the catalogue listings, selection from a listing, and the
// two modes of the search panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <utility>

#include "reference/catalogue.h"
#include "support/catalogue_texts.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::Harness;
using testing::HelpRequest;
using testing::loadedWindow;

// The search panel in search mode, as the user reaches it: browse mode first.
std::unique_ptr<Harness> searchMode() {
    auto h = loadedWindow();
    // Option10 starts the panel in browse mode and sets DirectLookup to 1, and Option14 leaves the
    // flag as it is. Tests that start here therefore begin with the flag at 1, which decides how
    // the button treats a form such as "БЕРДИН Г.М.".
    h->form.userSelect(h->form.Option10);
    h->form.userSelect(h->form.Option14);
    return h;
}

// Fills the box without starting a request; the lookup begins with enter or button.
void type(MainForm& f, std::string_view text) {
    f.userEdit(f.InputText, text);
}
void enter(MainForm& f) {
    f.userKeyPress(f.InputText, MainForm::EnterKey);
}
void button(MainForm& f) {
    f.userClick(f.Command1);
}

// What one request showed.
struct Outcome {
    std::vector<HelpRequest> topics;
    // Counts boxes titled "ОШИБКА". A box with another title does not show up here, so several
    // tests compare the size of messages.shown as well.
    int notFound = 0;
    bool listed = false;
};

// The two offsets skip what earlier requests left behind; with the defaults, the counts run from
// the creation of the window. topicsBefore must not exceed the number of requests, or the range
// would start past its end. listed is the state at the moment of the call, not a note of what
// happened before.
Outcome outcome(const Harness& h, std::size_t topicsBefore = 0, std::size_t boxesBefore = 0) {
    Outcome o;
    o.topics.assign(h.help.requests.begin() + static_cast<long>(topicsBefore),
                    h.help.requests.end());
    for (std::size_t i = boxesBefore; i < h.messages.shown.size(); ++i) {
        if (h.messages.shown[i].title == "ОШИБКА") ++o.notFound;
    }
    o.listed = h.form.ListDoc.visible();
    return o;
}

// Holds in search mode after a request that ends without a listing. It does not fit browse mode,
// where the hidden box keeps its text. HelpContext is back at 0 even when a document has just been
// opened.
void expectSearchEndState(const MainForm& f) {
    EXPECT_EQ(f.HelpContext, 0);
    EXPECT_EQ(f.InputText.text(), "");
    EXPECT_FALSE(f.ListDoc.visible());
}

TEST(Search, EveryAliasOpensItsDocument) {
    for (const testing::AliasTopic& row : testing::kAliasTopics) {
        SCOPED_TRACE(std::string(row.alias));
        // A new window for each alias keeps the request list at one entry and stops the state of
        // one lookup from reaching the next.
        auto h = searchMode();
        auto& f = h->form;
        type(f, row.alias);
        enter(f);
        const Outcome o = outcome(*h);
        EXPECT_EQ(o.topics, (std::vector<HelpRequest>{{"Alsn.hlp", row.topic}}));
        EXPECT_EQ(o.notFound, 0);
        expectSearchEndState(f);
        // helpContextId() still gives the topic opened last although the HelpContext field has
        // returned to 0, so the two cannot stand in for each other.
        EXPECT_EQ(f.helpContextId(), row.topic);
        // Enter takes the flag from 1 to 0 even though a document opened. The button, starting
        // from 1, leaves it at 1 in that case.
        EXPECT_EQ(f.DirectLookup, 0);
    }
}

TEST(Search, EveryKeyShowsItsListing) {
    for (const testing::ListingText& listing : testing::kListingTexts) {
        for (std::string_view key : listing.keys) {
            SCOPED_TRACE(std::string(key));
            for (bool useButton : {false, true}) {
                auto h = searchMode();
                auto& f = h->form;
                // Search mode already leaves this caption empty, so a marker is put in; without it
                // the check for "" below would pass even if the listing step never cleared the
                // label.
                f.NumLab.setCaption("x");
                type(f, key);
                // At 1 the flag makes the button test the attribute directly, and a form known to
                // the listing step alone would end in the not-found box. At 0 the button must give
                // the same listing as Enter.
                if (useButton) {
                    f.DirectLookup = 0;  // after an earlier request
                    button(f);
                } else {
                    enter(f);
                }
                EXPECT_TRUE(f.ListDoc.visible());
                EXPECT_TRUE(f.TitleNameLab.visible());
                EXPECT_EQ(f.ListDoc.height(), listing.height);
                EXPECT_EQ(f.TitleNameLab.caption(), listing.heading);
                // A wrong count has to stop the test here, because the loop below indexes the list
                // by the expected number of lines.
                ASSERT_EQ(f.ListDoc.listCount(), static_cast<int>(listing.lines.size()));
                for (std::size_t i = 0; i < listing.lines.size(); ++i) {
                    EXPECT_EQ(f.ListDoc.items()[i], listing.lines[i]);
                }
                EXPECT_EQ(f.InputText.text(), "");
                EXPECT_EQ(f.NumLab.caption(), "");
                EXPECT_EQ(f.TextLab.caption(), testing::kInstructionsText);
                EXPECT_EQ(f.DirectLookup, 0);
                EXPECT_TRUE(h->messages.shown.empty());
                EXPECT_TRUE(h->help.requests.empty());
                // The list keeps the place start-up gave it; only the height varies.
                EXPECT_EQ(std::make_tuple(f.ListDoc.left(), f.ListDoc.top(), f.ListDoc.width()),
                          std::make_tuple(90, 1830, 5205));
            }
        }
    }
}

// The documents a listing line can open, by record number; every other opens the
// not-found box.
const std::map<std::string_view, int> kTopics = {
    {"ЦРБ/162", 140},   {"ЦРБ/176", 150},  {"ЦД/206", 160},  {"7Ц", 830},      {"ЦШ-ЦТ-302", 20},
    {"ЦШ-ЦТ-303", 840}, {"В-1129у", 1450}, {"Н-217у", 1440}, {"Н-549у", 1430}, {"Т-21", 170},
    {"ТЭП-29", 610},    {"ТР-3", 620},     {"ТБ-2/8", 630}};

// The search panel in search mode whose message boxes note the record number that the
// lookup had when each was shown: a line that finds no document shows which number it
// entered.
struct NotingBoxes : testing::Doubles {
    // The caption is copied while the box is being shown. Once the selection has finished, NumLab
    // is empty again, so reading it afterwards could not tell which number was looked up.
    struct Box : MessageBox {
        const MainForm* form = nullptr;
        std::vector<std::pair<std::string, std::string>> shown;  // title, record number
        void show(const std::string&, const std::string& title, MessageIcon) override {
            shown.emplace_back(title, form->NumLab.caption());
        }
    } box;
    // box is declared before form so that it exists when Services is built from it, and it
    // outlives the form, since members are destroyed in reverse order. The form gets box as its
    // message service; the other services come from the base class.
    MainForm form{Services{help, box, random, clock, screen, app, database}};
    NotingBoxes() {
        // Must precede Form_Load: start-up shows a box when the table cannot be opened, and show
        // reads the caption through this pointer.
        box.form = &form;
        form.Form_Load();
        form.userSelect(form.Option10);
        form.userSelect(form.Option14);
    }
};

TEST(Selection, EveryLineOfEveryListingOpensItsDocumentOrSaysNotFound) {
    // The two tables run in parallel: entry l of one gives the record numbers for the lines of
    // entry l of the other. The sizes are checked first because the loops index both with the same
    // counters.
    ASSERT_EQ(std::size(testing::kLineRecordNumbers), std::size(testing::kListingTexts));
    int lines = 0;
    for (std::size_t l = 0; l < std::size(testing::kListingTexts); ++l) {
        const testing::ListingText& listing = testing::kListingTexts[l];
        const auto& numbers = testing::kLineRecordNumbers[l];
        ASSERT_EQ(numbers.size(), listing.lines.size()) << "listing " << l + 1;
        for (std::size_t i = 0; i < listing.lines.size(); ++i, ++lines) {
            SCOPED_TRACE("listing " + std::to_string(l + 1) + ": " + std::string(listing.lines[i]));
            // A selection empties the list, so each line needs a window of its own with the
            // listing requested afresh.
            NotingBoxes w;
            auto& f = w.form;
            type(f, listing.keys.front());
            enter(f);
            ASSERT_TRUE(f.ListDoc.visible());
            ASSERT_EQ(f.ListDoc.items().at(i), listing.lines[i]);
            f.userSelectLine(f.ListDoc, static_cast<int>(i));
            // The expected record number decides the branch. "ЦД/206" is in the map, so topic 160
            // must open with no box; a number missing from the map must give no help request and
            // one box, noted with that very number.
            const auto topic = kTopics.find(numbers[i]);
            if (topic != kTopics.end()) {
                EXPECT_EQ(w.help.requests, (std::vector<HelpRequest>{{"Alsn.hlp", topic->second}}));
                EXPECT_TRUE(w.box.shown.empty());
            } else {
                EXPECT_TRUE(w.help.requests.empty());
                EXPECT_EQ(w.box.shown, (std::vector<std::pair<std::string, std::string>>{
                                           {"ОШИБКА", std::string(numbers[i])}}));
            }
            // The selection consumes the listing.
            EXPECT_FALSE(f.ListDoc.visible());
            EXPECT_EQ(f.ListDoc.listCount(), 0);
            EXPECT_FALSE(f.TitleNameLab.visible());
            EXPECT_EQ(f.InputText.text(), "");
            EXPECT_EQ(f.NumLab.caption(), "");
            EXPECT_EQ(f.TextLab.caption(), testing::kInstructionsText);
            EXPECT_EQ(f.DirectLookup, 0);
        }
    }
    // The total keeps the test from passing on shortened tables: with no listings at all, the
    // loops would not run and nothing else here would fail.
    EXPECT_EQ(lines, 83);
}

TEST(Selection, LineNumbersAsEntered) {
    // The record number is not simply cut out of the line. "№ Г-8135" has to give "Г-8135у", with
    // a letter the line does not show, and the line about АЛСН and УКБМ names no number at all yet
    // gives "ЦШ-ЦТ-302".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"4. Телеграмма начальника Заречной ж. д. № ТР-3.", "ТР-3"},
        {"13. Указание Министра путей сообщения № Г-8135.", "Г-8135у"},
        {"1. Инструкция о порядке пользования устройствами АЛСН и УКБМ.", "ЦШ-ЦТ-302"},
        {"2. Инструкция по движению поездов и маневровой работе.", "ЦД/206"},
        {"4. Приказ Министра путей сообщения № 3ЦЗ.", "3ЦЗ"},
    };
    for (auto [line, number] : cases) EXPECT_EQ(recordNumberOfLine(line), number) << line;
    // A line outside the listings gives an empty optional, not an empty string, so a caller can
    // tell that there is no number.
    EXPECT_FALSE(recordNumberOfLine("1. Нет такой строки.").has_value());
}

TEST(Search, TheButtonAndEnterDifferRightAfterTheModeChange) {
    {
        // The flag is 1 from the browse option: the button tests directly.
        auto h = searchMode();
        auto& f = h->form;
        ASSERT_EQ(f.DirectLookup, 1);
        type(f, "БЕРДИН Г.М.");
        button(f);
        // This form belongs to the listing step, which the direct test skips, so the same text
        // that lists six documents further down finds nothing here.
        EXPECT_EQ(outcome(*h).notFound, 1);
        expectSearchEndState(f);
        EXPECT_EQ(f.focus(), &f.InputText);
        EXPECT_EQ(f.DirectLookup, 0);
        // After the box the button goes through the listing step.
        type(f, "БЕРДИН Г.М.");
        button(f);
        EXPECT_TRUE(f.ListDoc.visible());
        EXPECT_EQ(f.ListDoc.listCount(), 6);
        // Still the one box from the first request; the second request added none.
        EXPECT_EQ(h->messages.shown.size(), 1u);
    }
    {
        auto h = searchMode();
        type(h->form, "БЕРДИН Г.М.");
        enter(h->form);
        EXPECT_TRUE(h->form.ListDoc.visible());
        EXPECT_TRUE(h->messages.shown.empty());
    }
    {
        // A date in words opens the first document of that date through the button,
        // and keeps the flag at 1 since a document opened.
        auto h = searchMode();
        type(h->form, "26 АПРЕЛЯ 1993");
        button(h->form);
        EXPECT_EQ(outcome(*h).topics, (std::vector<HelpRequest>{{"Alsn.hlp", 140}}));
        EXPECT_EQ(h->form.DirectLookup, 1);
        EXPECT_FALSE(h->form.ListDoc.visible());
    }
    {
        // Routing forms still list through the button, and the listing stays.
        auto h = searchMode();
        type(h->form, "БЕРДИН");
        button(h->form);
        EXPECT_TRUE(h->form.ListDoc.visible());
        EXPECT_TRUE(h->form.TitleNameLab.visible());
        EXPECT_EQ(h->form.TitleNameLab.caption(), "Бердин Г.М. утвердил следующие документы:");
        EXPECT_EQ(h->form.DirectLookup, 0);
        EXPECT_TRUE(h->messages.shown.empty());
    }
}

// Right after the mode change the button tests the attribute directly, and for every
// kind of attribute that is not a form of the listing step alone it gives what Enter
// gives: the document, the listing or the not-found box.
TEST(Search, RightAfterTheModeChangeTheButtonGivesWhatEnterGives) {
    // Topic and listing both at 0 mean that the not-found box is expected. The listing number
    // counts from 1, so 0 is free to mean none, and the index into kListingTexts is one less.
    struct Expected {
        std::string_view kind, attribute;
        int topic = 0;    // the help context opened, or 0
        int listing = 0;  // the listing shown (1 to 11), or 0
    };
    std::vector<Expected> cases;
    // Record numbers, numbers alone, other aliases, dates and surnames of single
    // documents.
    for (const testing::AliasTopic& row : testing::kAliasTopics) {
        cases.push_back({"document", row.alias, row.topic});
    }
    // Entries without numbers take the zeros from the defaults and so expect the box. The spelling
    // of a date matters: "26 ноября 1994 г." shows listing 7, while "26.11.94" finds nothing.
    const Expected routed[] = {
        {"approver", "БЕРДИН", 0, 1},
        {"approver", "Бердин", 0, 1},
        {"approver", "МИРОШКО", 0, 2},
        {"approver", "Мирошко", 0, 2},
        {"approver", "ВАЛЬЧЕНКО", 0, 3},
        {"approver", "Вальченко", 0, 3},
        {"approver", "ГУРЬЕВ", 0, 4},
        {"approver", "Гурьев", 0, 4},
        {"approver", "ЛАДЫГИН", 0, 5},
        {"approver", "Ладыгин", 0, 5},
        {"approver", "ТЮРИН", 0, 6},
        {"approver", "Тюрин", 0, 6},
        {"date", "26 НОЯБРЯ 1994", 0, 7},
        {"date", "26 ноября 1994", 0, 7},
        {"date", "26 ноября 1994 г.", 0, 7},
        {"date", "26 НОЯБРЯ 1994 Г.", 0, 7},
        {"date", "26.11.1994"},
        {"date", "26.11.94"},
        {"type", "ИНСТРУКЦИЯ", 0, 9},
        {"type", "Инструкция", 0, 9},
        {"type", "инструкция", 0, 9},
        {"type", "ПРИКАЗ", 0, 10},
        {"type", "Приказ", 0, 10},
        {"type", "приказ", 0, 10},
        {"type", "УКАЗАНИЕ", 0, 11},
        {"type", "Указание", 0, 11},
        {"type", "указание", 0, 11},
        {"type", "ТЕЛЕГРАММА"},
        {"type", "Телеграмма"},
        {"type", "телеграмма"},
        {"number without aliases", "ТР-3"},
    };
    cases.insert(cases.end(), std::begin(routed), std::end(routed));
    for (const Expected& c : cases) {
        for (bool useButton : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + " " + std::string(c.attribute) +
                         (useButton ? " button" : " enter"));
            auto h = searchMode();
            auto& f = h->form;
            ASSERT_EQ(f.DirectLookup, 1);  // from the browse option
            type(f, c.attribute);
            if (useButton)
                button(f);
            else
                enter(f);
            const Outcome o = outcome(*h);
            if (c.topic != 0) {
                EXPECT_EQ(o.topics, (std::vector<HelpRequest>{{"Alsn.hlp", c.topic}}));
            } else {
                EXPECT_TRUE(o.topics.empty());
            }
            // The condition covers both comparisons: one box when neither a document nor a listing
            // is expected, otherwise none.
            EXPECT_EQ(o.notFound, c.topic == 0 && c.listing == 0 ? 1 : 0);
            // Compares all boxes with those titled "ОШИБКА", so a box with any other title fails
            // the case.
            EXPECT_EQ(h->messages.shown.size(), static_cast<std::size_t>(o.notFound));
            EXPECT_EQ(o.listed, c.listing != 0);
            EXPECT_EQ(f.TitleNameLab.visible(), c.listing != 0);
            if (c.listing != 0) {
                const testing::ListingText& listing = testing::kListingTexts[c.listing - 1];
                EXPECT_EQ(f.TitleNameLab.caption(), listing.heading);
                EXPECT_EQ(f.ListDoc.items(),
                          std::vector<std::string>(listing.lines.begin(), listing.lines.end()));
                EXPECT_EQ(f.ListDoc.height(), listing.height);
            }
            EXPECT_EQ(f.InputText.text(), "");
            EXPECT_EQ(f.focus(), &f.InputText);
        }
    }
}

TEST(Search, FormsThatFindNothingShowOneBox) {
    // The lookup neither trims nor ignores case in general: "162" opens a document but " 162" does
    // not, and "ЦАПКОВ" does but "Цапков" does not. "ТР-3" finds nothing when typed, although
    // selecting its line in a listing opens topic 620.
    const char* forms[] = {"",           " 162",           "162 ",       "цапков",     "Цапков",
                           "ТР-3",       "Вальченко А.Н.", "ТЕЛЕГРАММА", "Телеграмма", "телеграмма",
                           "26.11.1994", "26.11.94",       "ИВАНОВ"};
    for (const char* form : forms) {
        for (bool useButton : {false, true}) {
            SCOPED_TRACE(std::string(form) + (useButton ? " button" : " enter"));
            auto h = searchMode();
            auto& f = h->form;
            type(f, form);
            if (useButton)
                button(f);
            else
                enter(f);
            const Outcome o = outcome(*h);
            EXPECT_EQ(o.notFound, 1);
            EXPECT_TRUE(o.topics.empty());
            expectSearchEndState(f);
            EXPECT_EQ(f.focus(), &f.InputText);
            EXPECT_EQ(f.DirectLookup, 0);
            ASSERT_EQ(h->messages.shown.size(), 1u);
            EXPECT_EQ(h->messages.shown[0].icon, MessageIcon::Stop);
        }
    }
}

TEST(Search, SurnamesOfSingleDocuments) {
    // The first element is written as std::pair because the type of the list is deduced from it;
    // the bare braces after it are then converted to that type.
    for (auto [form, topic] : {std::pair{"ШАДРИН", 160}, {"Шадрин", 160}, {"ЦАПКОВ", 170}}) {
        auto h = searchMode();
        type(h->form, form);
        enter(h->form);
        EXPECT_EQ(outcome(*h).topics, (std::vector<HelpRequest>{{"Alsn.hlp", topic}})) << form;
    }
}

TEST(Search, TwoListingsInARowReplaceEachOther) {
    auto h = searchMode();
    auto& f = h->form;
    type(f, "ИНСТРУКЦИЯ");
    enter(f);
    ASSERT_EQ(f.ListDoc.listCount(), 11);
    type(f, "ГУРЬЕВ");
    enter(f);
    // Two lines, not 13: the second listing replaces the eleven lines of the first and brings its
    // own height and heading.
    EXPECT_EQ(f.ListDoc.listCount(), 2);
    EXPECT_EQ(f.ListDoc.height(), 400);
    EXPECT_EQ(f.ListDoc.items()[0], "1. Приказ начальника Заречной ж. д. № 31/Н.");
    EXPECT_EQ(f.TitleNameLab.caption(), "Гурьев А.А. утвердил следующие документы:");
}

TEST(Search, ANewRequestHidesTheListing) {
    auto h = searchMode();
    auto& f = h->form;
    type(f, "ПРИКАЗ");
    enter(f);
    ASSERT_TRUE(f.ListDoc.visible());
    type(f, "162");
    enter(f);
    EXPECT_FALSE(f.ListDoc.visible());
    // The lines are removed as well as hidden, so nothing from the old listing is left to select.
    EXPECT_EQ(f.ListDoc.listCount(), 0);
    EXPECT_FALSE(f.TitleNameLab.visible());
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 140}));
}

TEST(Search, KeysInTheBoxLeaveATestRunAlone) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option12);
    f.userChoose(f.Razdel, 6);
    // A copy, taken before the panel is used, so that the final comparison is with the questions
    // as they were drawn and not with the current state.
    const auto drawn = f.DrawnQuestions;
    f.userSelect(f.Option10);
    f.userSelect(f.Option14);
    for (int key : {int('1'), int('6'), int('2'), 8, int(MainForm::EnterKey)})
        f.userKeyPress(f.InputText, key);
    EXPECT_EQ(f.QuestionIndex, 1);
    EXPECT_EQ(f.DrawnQuestions, drawn);
}

// ---- browse mode and the data control

TEST(Browse, RecordOnDisplayIsLookedUp) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option10);
    ASSERT_EQ(f.NumLab.caption(), "ЦД/206");
    f.userKeyPress(f.Option13, MainForm::EnterKey);
    EXPECT_EQ(outcome(*h).topics, (std::vector<HelpRequest>{{"Alsn.hlp", 160}}));
    // The document opened, so the flag keeps the value browse mode gave it. The not-found box
    // further down is what brings it to 0.
    EXPECT_EQ(f.DirectLookup, 1);
    // The title above the name is hidden after a request, until browse mode again.
    EXPECT_FALSE(f.TitleNameLab.visible());
    f.userDataMove(f.Data1, DataMove::Next);
    ASSERT_EQ(f.NumLab.caption(), "ЦТ/209");
    button(f);
    // The count covers both requests. The first one opened a document and added no box, so the 1
    // belongs to ЦТ/209, and the number of help requests stays at 1.
    EXPECT_EQ(outcome(*h).notFound, 1);
    EXPECT_EQ(h->help.requests.size(), 1u);
    // The flag is 0 now: the listing step runs first and, with the empty box,
    // hands straight over.
    f.userDataMove(f.Data1, DataMove::Last);
    ASSERT_EQ(f.NumLab.caption(), "Т-21");
    button(f);
    EXPECT_EQ(h->help.requests.back(), (HelpRequest{"Alsn.hlp", 170}));
    // Browse mode: the box stays hidden and keeps its (empty) text; no focus move.
    EXPECT_FALSE(f.InputText.visible());
}

TEST(Browse, UnconfirmedTextInTheHiddenBoxTakesPart) {
    auto h = searchMode();
    auto& f = h->form;
    type(f, "162");
    // Going back to browse mode leaves the typed text in the hidden box, so the next request has
    // two candidates: "162" from the box and ЦД/206 from the record. Alone, the record would open
    // topic 160.
    f.userSelect(f.Option13);
    ASSERT_EQ(f.NumLab.caption(), "ЦД/206");
    EXPECT_EQ(f.InputText.text(), "162");
    f.userKeyPress(f.Option13, MainForm::EnterKey);
    // ЦРБ/162 is tested before ЦД/206.
    EXPECT_EQ(outcome(*h).topics, (std::vector<HelpRequest>{{"Alsn.hlp", 140}}));
    EXPECT_EQ(f.InputText.text(), "162");  // hidden: not emptied
}

TEST(Browse, NavigatorMovesAndStopsAtTheEnds) {
    auto h = loadedWindow();
    auto& f = h->form;
    auto number = [&] { return f.NumLab.caption(); };
    EXPECT_EQ(number(), "ЦД/206");
    EXPECT_EQ(f.ShefLab.caption(), "Бердин Г.М.");
    EXPECT_EQ(f.DateLab.caption(), "02.10.1993");
    // A move past either end keeps the record on display; it neither wraps round nor empties the
    // labels.
    f.userDataMove(f.Data1, DataMove::Previous);
    EXPECT_EQ(number(), "ЦД/206");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(number(), "ЦТ/209");
    EXPECT_EQ(f.ShefLab.caption(), "");  // a field without a value
    f.userDataMove(f.Data1, DataMove::Last);
    EXPECT_EQ(number(), "Т-21");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(number(), "Т-21");
    f.userDataMove(f.Data1, DataMove::First);
    EXPECT_EQ(number(), "ЦД/206");
    EXPECT_EQ(h->database.lastFile, "DOCUMENT.MDB");
    EXPECT_EQ(h->database.lastTable, "AllDocument");
    // Sorted in a copy because the test fixes which fields are requested, not the order in which
    // the form names them.
    auto fields = h->database.lastFields;
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, (std::vector<std::string>{"Boss", "Date", "MiniText", "Name", "Number"}));
}

TEST(Browse, ChoosingBrowseModeReturnsToTheFirstRecord) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option10);
    f.userDataMove(f.Data1, DataMove::Last);
    f.userSelect(f.Option14);
    f.userSelect(f.Option13);
    // Choosing browse mode opens the table again, and a newly opened table stands on its first
    // record, so the position left at the last one is lost.
    EXPECT_EQ(f.NumLab.caption(), "ЦД/206");
    EXPECT_EQ(f.TextLab.caption(), "Движение.");
    EXPECT_EQ(h->database.opens, 3);  // with the window, and each browse option
}

TEST(Browse, AFailedOpenIsReportedOnceAndTheSearchStillWorks) {
    testing::Doubles d;
    d.database.failure = "Не удаётся открыть базу данных «DOCUMENT.MDB»: файл не найден.";
    MainForm f(d.services());
    auto& messages = d.messages;
    auto& help = d.help;
    auto& database = d.database;
    f.Form_Load();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, database.failure);
    f.userSelect(f.Option10);
    f.userSelect(f.Option14);
    f.userSelect(f.Option13);
    // With a file, the failure is told at start-up and not repeated: choosing browse mode twice
    // more adds no box.
    EXPECT_EQ(messages.shown.size(), 1u);
    for (const Label* l : {&f.NumLab, &f.NameLab, &f.TextLab, &f.ShefLab, &f.DateLab}) {
        EXPECT_EQ(l->caption(), "") << l->name();
    }
    f.userDataMove(f.Data1, DataMove::Next);
    f.userKeyPress(f.Option13, MainForm::EnterKey);
    // The second box comes from the lookup with an empty record number. The move before it has no
    // record to go to and shows nothing.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].title, "ОШИБКА");
    f.userSelect(f.Option14);
    // Typed searches do not need the table: the attribute leads to its topic even though the
    // database never opened.
    f.userEdit(f.InputText, "Т-21");
    f.userKeyPress(f.InputText, MainForm::EnterKey);
    EXPECT_EQ(help.requests.back(), (HelpRequest{"Alsn.hlp", 170}));
}

// The program opens the file's table after the first frame: not with the window, at
// the latest before the first user event of any kind runs its handler, once, and a
// failure is told then.
TEST(Browse, ATableOpenedAfterTheFirstFrameIsOpenBeforeAnyInput) {
    using Opening = MainForm::DataOpening;
    struct Input {
        const char* name;
        std::function<void(MainForm&)> give;
    };
    const Input inputs[] = {
        {"select", [](MainForm& f) { f.userSelect(f.Option1); }},
        {"click", [](MainForm& f) { f.userClick(f.Command1); }},
        {"choose", [](MainForm& f) { f.userChoose(f.Razdel, 0); }},
        {"edit", [](MainForm& f) { f.userEdit(f.InputText, "162"); }},
        {"key", [](MainForm& f) { f.userKeyPress(f.Option13, MainForm::EnterKey); }},
        {"mouse", [](MainForm& f) { f.userMouseDown(f.VarOtvet, 0, 1, 0, 0, 0); }},
        {"line", [](MainForm& f) { f.userSelectLine(f.ListDoc, 0); }},
        {"help key", [](MainForm& f) { f.userHelpKey(); }},
        {"move", [](MainForm& f) { f.userDataMove(f.Data1, DataMove::Next); }},
    };
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.name);
        testing::Doubles d;
        d.database.failure = "файл не найден";
        MainForm f(d.services(), Opening::AfterFirstFrame);
        f.Form_Load();
        EXPECT_EQ(d.database.opens, 0);
        // A value the callback cannot produce here. Reading 0 afterwards proves both that the
        // callback ran and that no help request had been made by then.
        std::size_t helpAtOpen = 99;
        d.database.during = [&] { helpAtOpen = d.help.requests.size(); };
        input.give(f);
        EXPECT_EQ(d.database.opens, 1);
        EXPECT_EQ(helpAtOpen, 0u);  // before the handler
        // The handler may show a box of its own after the opening, so the check is on the first
        // box and not on the number of boxes.
        ASSERT_FALSE(d.messages.shown.empty());
        EXPECT_EQ(d.messages.shown[0].text, "файл не найден");
        // A failed opening counts as done: neither a second input nor openData tries again. None
        // of these inputs chooses browse mode, which opens the table anew each time.
        input.give(f);
        f.openData();
        EXPECT_EQ(d.database.opens, 1);
    }
    // Opened by the view after the first frame: the record is shown, and later input
    // opens nothing more.
    testing::Doubles d;
    MainForm f(d.services(), Opening::AfterFirstFrame);
    f.Form_Load();
    EXPECT_EQ(f.NumLab.caption(), "");
    f.openData();
    EXPECT_EQ(d.database.opens, 1);
    EXPECT_EQ(f.NumLab.caption(), "ЦД/206");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦТ/209");
    EXPECT_EQ(d.database.opens, 1);
    EXPECT_TRUE(d.messages.shown.empty());
}

// A server is not asked before browsing starts; while the data control waits for it,
// input that still reaches the window (an accessibility action, a queued event) is
// ignored, and each failed attempt is told.
TEST(Browse, AServerWaitsForBrowsingAndInputWhileItWaitsIsIgnored) {
    testing::Doubles d;
    d.database.isRemote = true;
    MainForm f(d.services());
    f.Form_Load();
    EXPECT_EQ(d.database.opens, 0);
    // Runs inside the opening, while the form is still waiting. Each input would leave a trace if
    // it were handled: another option selected, the last record on display, a help request or a
    // box. The checks after the opening look for these.
    d.database.during = [&] {
        f.userSelect(f.Option14);
        f.userSelect(f.Option12);
        f.userDataMove(f.Data1, DataMove::Last);
        f.userKeyPress(f.Option13, MainForm::EnterKey);
        f.userClick(f.Command1);
        f.userHelpKey();
    };
    f.userSelect(f.Option10);
    EXPECT_EQ(d.database.opens, 1);
    EXPECT_TRUE(f.Option13.value());
    EXPECT_TRUE(f.FindDoc.visible());
    EXPECT_EQ(f.NumLab.caption(), "ЦД/206");
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "ЦТ/209");
    // One move in total, the Next just given; the Last sent from the callback never reached the
    // database.
    EXPECT_EQ(d.database.moves, 1);
    EXPECT_TRUE(d.help.requests.empty());
    EXPECT_TRUE(d.messages.shown.empty());
    // Cleared so that the steps from here on run without input arriving in the middle of them.
    d.database.during = nullptr;
    f.userDataMove(f.Data1, DataMove::Next);
    EXPECT_EQ(f.NumLab.caption(), "Т-21");

    d.database.failure = "сервер недоступен";
    f.userSelect(f.Option14);
    f.userSelect(f.Option13);
    // With a server, a move while no table is open asks again. The three openings are the first,
    // successful one, the one from Option13 and this one; the last two fail and give one box each.
    f.userDataMove(f.Data1, DataMove::Next);  // tries again
    EXPECT_EQ(d.database.opens, 3);
    EXPECT_EQ(d.messages.shown.size(), 2u);
    d.database.failure.clear();
    // Once the server answers, the same kind of move opens the table and then goes to the last
    // record, with no further box.
    f.userDataMove(f.Data1, DataMove::Last);
    EXPECT_EQ(f.NumLab.caption(), "Т-21");
    EXPECT_EQ(d.messages.shown.size(), 2u);
}

TEST(Modes, BackAndForthPlaceAndShowTheirControls) {
    auto h = loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option10);
    // Gives one digit per control in the order of the list, so a mismatch shows by its position
    // which control is wrong.
    auto visible = [&](std::initializer_list<const Control*> controls) {
        std::string out;
        for (const Control* c : controls) out += c->visible() ? '1' : '0';
        return out;
    };
    const std::initializer_list<const Control*> record = {
        &f.Data1,        &f.TitleNameLab, &f.NameLab, &f.NumLab, &f.TitleNumLab,
        &f.TitleDateLab, &f.TitleShefLab, &f.DateLab, &f.ShefLab};
    // The first round enters browse mode through Option10, the second through Option13 after a
    // listing was shown. The same expectations in both prove that places, captions and the flag
    // are set anew; the listing had changed the heading and brought DirectLookup to 0.
    for (int round = 0; round < 2; ++round) {
        // Browse mode.
        EXPECT_EQ(visible(record), "111111111");
        EXPECT_FALSE(f.InputText.visible());
        EXPECT_FALSE(f.ListDoc.visible());
        EXPECT_EQ(f.TitleTextLab.top(), 3810);
        EXPECT_EQ(f.TextLab.top(), 4080);
        EXPECT_EQ(f.TextLab.height(), 1515);
        EXPECT_EQ(f.TitleNameLab.caption(), "Наименование документа");
        EXPECT_EQ(f.TitleTextLab.caption(), "Краткое содержание документа");
        EXPECT_EQ(f.TextLab.caption(), "Движение.");  // the first record's summary
        EXPECT_EQ(f.DirectLookup, 1);

        f.userSelect(f.Option14);
        EXPECT_EQ(visible(record), "000000000");
        EXPECT_TRUE(f.InputText.visible());
        EXPECT_EQ(f.focus(), &f.InputText);
        EXPECT_EQ(f.NumLab.caption(), "");
        EXPECT_EQ(f.TitleTextLab.top(), 3250);
        EXPECT_EQ(f.TextLab.top(), 3550);
        EXPECT_EQ(f.TextLab.height(), 1945);
        EXPECT_EQ(f.TitleTextLab.caption(), "Методические указания");
        EXPECT_EQ(f.TextLab.caption(), testing::kInstructionsText);
        EXPECT_EQ(f.DirectLookup, 1);  // unchanged by the search option
        type(f, "ПРИКАЗ");
        enter(f);
        ASSERT_TRUE(f.ListDoc.visible());

        f.userSelect(f.Option13);
        EXPECT_EQ(f.ListDoc.listCount(), 0);
    }
}

}  // namespace
}  // namespace normodoc
