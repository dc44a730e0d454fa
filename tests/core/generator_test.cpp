// The lagged generator, its seeding and the draw of distinct question numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/system_services.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::FakeApp;
using testing::FakeClock;
using testing::FakeHelp;
using testing::FakeMessages;
using testing::FakeRandom;
using testing::FakeScreen;
using testing::Harness;

// A generator right after seeding step 2: indices 8 and 5.
void atIndices(MainForm& f) {
    // A step moves both indices on before it uses them, so the first step after this works on
    // entries 9 and 6.
    f.MixIndex = 8;
    f.LagIndex = 5;
}

// Starting from 8, the ninth step brings MixIndex to (8 + 9) % 17 = 0, the first time entry 0 is
// written. LagIndex is then 14, whose entry step 6 left at 0.875, so entry 0 becomes the fraction
// of 0 + 0.875 + 0.25, which is 0.125.
TEST(Generator, IndicesStayThreeApartAndPositionZeroWaitsForTheNinthStep) {
    Harness h;
    auto& f = h.form;
    atIndices(f);
    f.GeneratorTable.fill(0.125);
    f.GeneratorTable[0] = 0;
    for (int n = 1; n <= 40; ++n) {
        f.MixIntoGenerator(0.25);
        EXPECT_EQ(f.MixIndex, (8 + n) % 17);
        // Adding 17 keeps the difference from going negative once MixIndex has wrapped and
        // LagIndex has not: 0 - 14 + 17 = 3.
        EXPECT_EQ((f.MixIndex - f.LagIndex + 17) % 17, 3);
        if (n < 9) {
            EXPECT_EQ(f.GeneratorTable[0], 0.0) << n;
        } else if (n == 9) {
            EXPECT_NE(f.GeneratorTable[0], 0.0);
        }
    }
}

TEST(Generator, KeepsTheFractionalPartOfTheSum) {
    struct Case {
        double mix, lag, x, expected;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.75, 0.75},    // 1.75 - 1
        {0.25, 0.25, 0.75, 0.25},  // 1.25 - 1
        {0.0, 0.0, -0.25, 0.75},   // negative sums wrap upwards
        {0.0, 0.0, -1e-20, 0.0},   // a hair below 0 would round to 1
        {0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        Harness h;
        auto& f = h.form;
        atIndices(f);
        f.GeneratorTable[9] = c.mix;
        f.GeneratorTable[6] = c.lag;
        f.MixIntoGenerator(c.x);
        EXPECT_DOUBLE_EQ(f.GeneratorTable[9], c.expected) << c.x;
        EXPECT_LT(f.GeneratorTable[9], 1.0);
    }
}

TEST(Generator, SeedingUsesClockProductsAndStirs46Times) {
    Harness h;
    auto& f = h.form;
    // The half second does not appear in the seed text, where the seconds fill five digits after
    // the eight of the date.
    h.clock.now = 1000.5f;
    h.clock.date = 20261222;
    f.SeedGenerator();
    // Seed text "2026122201000": 13 characters, then 46 stirring steps.
    EXPECT_EQ(h.random.draws, 46);
    // Each character and each stir advances the indices by one: 67 % 17 = 16. Only the stirs draw
    // from the random source.
    EXPECT_EQ(f.MixIndex, (8 + 13 + 46) % 17);
    EXPECT_EQ((f.MixIndex - f.LagIndex + 17) % 17, 3);
    ASSERT_EQ(h.random.seeds.size(), 1u);
    for (double v : f.GeneratorTable) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

TEST(Generator, StartsInTheSameSecondOfDifferentDaysDiffer) {
    // A new harness for each call keeps one seeding from leaking into the next, so only the date
    // can make two results differ.
    auto seeded = [](std::int32_t date) {
        Harness h;
        h.clock.now = 30000.25f;
        h.clock.date = date;
        h.form.SeedGenerator();
        return std::make_pair(h.form.GeneratorTable, h.random.seeds);
    };
    // The equal pair is the control: without it, the inequalities below could pass on seeding that
    // is merely unrepeatable.
    EXPECT_EQ(seeded(20261222), seeded(20261222));
    EXPECT_NE(seeded(20261222).first, seeded(20261223).first);
    EXPECT_NE(seeded(20261222).second, seeded(20261223).second);
}

TEST(Generator, WholeSecondsStillSeedFromTheDate) {
    auto reseed = [](std::int32_t date) {
        Harness h;
        h.clock.now = 30000.0f;  // every clock product a whole number
        h.clock.date = date;
        h.form.SeedGenerator();
        return h.random.seeds;
    };
    EXPECT_NE(reseed(20261222), reseed(20261223));
}

// Draws with the table at zero, so that the output is the stirring value itself.
struct Draw {
    Harness h;
    Draw() {
        h.form.LowQuestion = 1;
        h.form.HighQuestion = 39;
        atIndices(h.form);
    }
};

TEST(Draw, OutputsAtTheEndsOfTheRangeGiveTheFirstAndLastQuestion) {
    Draw d;
    std::array<std::int16_t, 6> list{};
    // The range has 39 numbers, so a value v gives 1 + floor(v * 39): 0 gives 1, and the largest
    // float below 1 gives 1 + 38 = 39.
    d.h.random.queued = {0.0f, std::nextafter(1.0f, 0.0f)};
    d.h.form.DrawQuestion(list);
    // The second draw mixes into an untouched entry too.
    d.h.form.GeneratorTable.fill(0);
    d.h.form.DrawQuestion(list);
    // Slot 0 counts the numbers drawn; they fill slots 1 to 5 in order.
    EXPECT_EQ(list, (std::array<std::int16_t, 6>{2, 1, 39, 0, 0, 0}));
}

TEST(Draw, ARepeatAtPositionThreeIsDrawnAgain) {
    Draw d;
    auto& f = d.h.form;
    std::array<std::int16_t, 6> list{2, 20, 7, 0, 0, 0};
    // 19.5 / 39 gives question 20, already at position 1; then 0.5 / 39 gives 1.
    d.h.random.queued = {19.5f / 39, 0.0f};
    // The rejected 0.5 stays in entry 9, but the second attempt works on entries 10 and 7, both
    // still zero, so its value comes out unchanged.
    f.DrawQuestion(list);
    EXPECT_EQ(list, (std::array<std::int16_t, 6>{3, 20, 7, 1, 0, 0}));
    EXPECT_EQ(d.h.random.draws, 2);  // each attempt is one step
}

// A count of 5 means there is no slot left. The draw then returns without using a random value,
// which is why DrawRunQuestions has to clear a full list before drawing into it.
TEST(Draw, AFullListIsLeftAlone) {
    Draw d;
    std::array<std::int16_t, 6> list{5, 1, 2, 3, 4, 5};
    d.h.form.DrawQuestion(list);
    EXPECT_EQ(list, (std::array<std::int16_t, 6>{5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d.h.random.draws, 0);
}

TEST(Draw, RunsOverAFixedSeedAreDistinctAndCoverTheBank) {
    StandardRandom random;
    random.seed(12345.0);
    testing::Doubles d;
    MainForm f(d.services(&random));
    f.LowQuestion = 1;
    f.HighQuestion = 39;
    f.SeedGenerator();
    std::set<int> seen;
    for (int run = 0; run < 2000; ++run) {
        f.DrawRunQuestions();
        EXPECT_EQ(f.DrawnQuestions[0], 5);
        EXPECT_EQ(f.QuestionIndex, 0);
        // Slot 0 is the count and must stay out of the set; five members then prove that the run
        // has no repeat.
        std::set<int> drawn(f.DrawnQuestions.begin() + 1, f.DrawnQuestions.end());
        ASSERT_EQ(drawn.size(), 5u) << run;
        for (int q : drawn) {
            ASSERT_GE(q, 1);
            ASSERT_LE(q, 39);
        }
        seen.insert(drawn.begin(), drawn.end());
    }
    // Every member was checked to lie in 1 to 39, so 39 of them means the whole bank. With 10000
    // draws a question comes up about 256 times on average, so a missing one would not be chance.
    EXPECT_EQ(seen.size(), 39u);
}

TEST(Draw, StandardSourceStaysBelowOne) {
    StandardRandom random;
    random.seed(0.75);
    // The bound is checked on the float itself, since a double just under 1 can round to 1.0f when
    // narrowed.
    for (int i = 0; i < 100000; ++i) {
        const float v = random.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace normodoc
