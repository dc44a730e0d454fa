// Every text the program shows lies in the Windows-1251 repertoire.
#include <gtest/gtest.h>

#include "quiz/question_bank.h"
#include "reference/catalogue.h"
#include "support/fakes.h"
#include "support/windows1251.h"
#include "window/layout.h"

namespace normodoc {
namespace {

using testing::fitsWindows1251;

TEST(Windows1251, CheckerAcceptsTheCodePageAndRejectsTheRest) {
    EXPECT_TRUE(fitsWindows1251("Ёё АЯ аб № «» — –"));
    EXPECT_FALSE(fitsWindows1251("€ ok? ½"));  // ½ is not in the code page
    // 0xD0 opens a two-byte UTF-8 sequence, so without its second byte the string is malformed and
    // has to be refused, not skipped.
    EXPECT_FALSE(fitsWindows1251("\xD0"));     // cut short
    EXPECT_FALSE(fitsWindows1251("日本"));
}

TEST(Windows1251, BankAndWindowTextsFit) {
    for (int q = 1; q <= 39; ++q) {
        const Question* question = findQuestion(q);
        // A missing question ends the test here, since the next line dereferences the pointer.
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(fitsWindows1251(question->text)) << q;
        for (std::string_view line : question->lines) EXPECT_TRUE(fitsWindows1251(line)) << q;
    }
    for (const ControlLayout& row : layoutTable()) {
        EXPECT_TRUE(fitsWindows1251(row.text)) << row.name;
    }
    EXPECT_TRUE(fitsWindows1251(kWindowCaption));
}

TEST(Windows1251, TextsSetAtRunTimeFit) {
    auto h = testing::loadedWindow();
    auto& f = h->form;
    for (const std::string& topic : f.Razdel.items()) EXPECT_TRUE(fitsWindows1251(topic));
    EXPECT_TRUE(fitsWindows1251(f.AnswerInstructions));
    // Captions are empty of run-time text until an event sets them, so the topic is chosen first
    // and ResumeOll and MiniHelp are read afterwards.
    f.userChoose(f.Razdel, 6);  // no mode: the run ends at once
    EXPECT_TRUE(fitsWindows1251(f.ResumeOll.caption()));
    EXPECT_TRUE(fitsWindows1251(f.MiniHelp.caption()));
    for (const char* section : {"Option1", "Option2", "Option9"}) {
        // The cast is unchecked: each name in the list must belong to an OptionButton, and find
        // must know it.
        f.userSelect(*static_cast<OptionButton*>(f.find(section)));
    }
    // Covers whatever boxes the events above raised; with none shown the loop checks nothing and
    // still passes.
    for (const auto& m : h->messages.shown) {
        EXPECT_TRUE(fitsWindows1251(m.text));
        EXPECT_TRUE(fitsWindows1251(m.title));
    }
}

TEST(Windows1251, CatalogueAndSearchTextsFit) {
    for (auto set : {routingSet1(), routingSet2()}) {
        for (std::string_view form : set) EXPECT_TRUE(fitsWindows1251(form)) << form;
    }
    for (const LookupDocument& doc : lookupTable()) {
        EXPECT_TRUE(fitsWindows1251(doc.recordNumber));
        for (std::string_view alias : doc.aliases) EXPECT_TRUE(fitsWindows1251(alias)) << alias;
    }
    for (const Listing& listing : catalogueListings()) {
        EXPECT_TRUE(fitsWindows1251(listing.heading));
        for (std::string_view key : listing.keys) EXPECT_TRUE(fitsWindows1251(key)) << key;
        for (std::string_view line : listing.lines) {
            EXPECT_TRUE(fitsWindows1251(line)) << line;
            // The result is dereferenced without a test, so every catalogue line must yield a
            // record number.
            EXPECT_TRUE(fitsWindows1251(*recordNumberOfLine(line))) << line;
        }
    }
    EXPECT_TRUE(fitsWindows1251(kSearchInstructions));
    auto h = testing::loadedWindow();
    auto& f = h->form;
    f.userSelect(f.Option10);
    f.userSelect(f.Option14);
    // InputText is left as loaded, so Enter searches without any attribute typed by this test.
    f.userKeyPress(f.InputText, MainForm::EnterKey);  // the not-found box
    // Exactly one box must have appeared; stopping here also keeps shown[0] below within range.
    ASSERT_EQ(h->messages.shown.size(), 1u);
    EXPECT_TRUE(fitsWindows1251(h->messages.shown[0].text));
    EXPECT_TRUE(fitsWindows1251(h->messages.shown[0].title));
    // Runs last, so the controls are checked with the texts they hold after the search, not those
    // of the layout table.
    for (const Control* c : f.controls()) EXPECT_TRUE(fitsWindows1251(c->text())) << c->name();
}

}  // namespace
}  // namespace normodoc
