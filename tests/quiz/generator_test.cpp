// The lagged generator, its seeding and the draw of distinct question numbers.
#include "quiz/generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/system_services.h"
#include "support/fakes.h"

namespace normodoc {
namespace {

using testing::FakeClock;
using testing::FakeRandom;

// A generator on doubles, at the indices seeding leaves before its first step.
struct Generator {
    FakeRandom random;
    FakeClock clock;
    QuestionGenerator g{random, clock};
    Generator() {
        g.MixIndex = 8;
        g.LagIndex = 5;
    }
};

TEST(Generator, IndicesStayThreeApartAndPositionZeroWaitsForTheNinthStep) {
    struct After {
        int steps;
        std::int16_t mix, lag;
        double position0;
    };
    // Every entry 0.125 but position 0, x = 0.25: steps 3 and 6 write 0.5 at 11 and
    // 0.875 at 14; step 9 gives position 0 the fraction of 0 + 0.875 + 0.25.
    const After rows[] = {
        {1, 9, 6, 0.0},    {6, 14, 11, 0.0},  {8, 16, 13, 0.0},
        {9, 0, 14, 0.125}, {17, 8, 5, 0.125}, {40, 14, 11, -1},
    };
    Generator gen;
    gen.g.GeneratorTable.fill(0.125);
    gen.g.GeneratorTable[0] = 0;
    int done = 0;
    for (const After& row : rows) {
        while (done < row.steps) {
            gen.g.mix(0.25);
            ++done;
        }
        EXPECT_EQ(gen.g.MixIndex, row.mix) << row.steps;
        EXPECT_EQ(gen.g.LagIndex, row.lag) << row.steps;
        if (row.position0 >= 0) {
            EXPECT_EQ(gen.g.GeneratorTable[0], row.position0) << row.steps;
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
        Generator gen;
        gen.g.GeneratorTable[9] = c.mix;
        gen.g.GeneratorTable[6] = c.lag;
        gen.g.mix(c.x);
        EXPECT_DOUBLE_EQ(gen.g.GeneratorTable[9], c.expected) << c.x;
        EXPECT_LT(gen.g.GeneratorTable[9], 1.0);
    }
}

TEST(Generator, SeedingMixesTheSeedTextThenStirs46Times) {
    FakeRandom random;
    FakeClock clock;
    clock.now = 1000.5f;
    clock.date = 20261222;
    QuestionGenerator g(random, clock);
    g.seed();
    // Seed text "2026122201000": 13 steps from 8 and 5, then 46 stirring steps.
    EXPECT_EQ(random.draws, 46);
    EXPECT_EQ(g.MixIndex, 16);
    EXPECT_EQ(g.LagIndex, 13);
    ASSERT_EQ(random.seeds.size(), 1u);
    for (double v : g.GeneratorTable) {
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 1.0);
    }
}

// The table and the reseeding value after seeding at a clock reading and date.
auto seeded(float now, std::int32_t date) {
    FakeRandom random;
    FakeClock clock;
    clock.now = now;
    clock.date = date;
    QuestionGenerator g(random, clock);
    g.seed();
    return std::make_pair(g.GeneratorTable, random.seeds);
}

TEST(Generator, StartsInTheSameSecondOfDifferentDaysDiffer) {
    EXPECT_EQ(seeded(30000.25f, 20261222), seeded(30000.25f, 20261222));
    EXPECT_NE(seeded(30000.25f, 20261222).first, seeded(30000.25f, 20261223).first);
    EXPECT_NE(seeded(30000.25f, 20261222).second, seeded(30000.25f, 20261223).second);
}

TEST(Generator, WholeSecondsStillSeedFromTheDate) {
    // Every clock product a whole number: the date still reaches the new seed.
    EXPECT_NE(seeded(30000.0f, 20261222).second, seeded(30000.0f, 20261223).second);
}

TEST(Draw, TheOutputScalesOntoTheRange) {
    struct Case {
        float output;
        std::int16_t low, high, expected;
    };
    const Case cases[] = {
        {0.0f, 1, 39, 1},
        {std::nextafter(1.0f, 0.0f), 1, 39, 39},
        {0.5f, 1, 39, 20},  // floor(19.5) + 1
        {0.5f, 10, 19, 15},
    };
    for (const Case& c : cases) {
        // With the table at zero the output is the stirring value itself.
        Generator gen;
        gen.random.queued = {c.output};
        std::array<std::int16_t, 6> list{};
        gen.g.draw(list, c.low, c.high);
        EXPECT_EQ(list, (std::array<std::int16_t, 6>{1, c.expected, 0, 0, 0, 0})) << c.output;
    }
}

TEST(Draw, ARepeatAtPositionThreeIsDrawnAgain) {
    Generator gen;
    std::array<std::int16_t, 6> list{2, 20, 7, 0, 0, 0};
    // 19.5 / 39 gives question 20, already at position 1; then 0 gives 1.
    gen.random.queued = {19.5f / 39, 0.0f};
    gen.g.draw(list, 1, 39);
    EXPECT_EQ(list, (std::array<std::int16_t, 6>{3, 20, 7, 1, 0, 0}));
    EXPECT_EQ(gen.random.draws, 2);  // each attempt is one step
    EXPECT_EQ(gen.g.MixIndex, 10);
}

TEST(Draw, AFullListIsLeftAlone) {
    Generator gen;
    std::array<std::int16_t, 6> list{5, 1, 2, 3, 4, 5};
    gen.g.draw(list, 1, 39);
    EXPECT_EQ(list, (std::array<std::int16_t, 6>{5, 1, 2, 3, 4, 5}));
    EXPECT_EQ(gen.random.draws, 0);
}

TEST(Draw, FiveDrawsOverAFixedSeedAreDistinctAndCoverTheBank) {
    StandardRandom random;
    random.seed(12345.0);
    FakeClock clock;
    QuestionGenerator g(random, clock);
    g.seed();
    std::set<int> seen;
    for (int run = 0; run < 2000; ++run) {
        std::array<std::int16_t, 6> list{};
        for (int count = 1; count <= 5; ++count) {
            g.draw(list, 1, 39);
            ASSERT_EQ(list[0], count);
        }
        std::set<int> drawn(list.begin() + 1, list.end());
        ASSERT_EQ(drawn.size(), 5u) << run;
        for (int q : drawn) {
            ASSERT_GE(q, 1);
            ASSERT_LE(q, 39);
        }
        seen.insert(drawn.begin(), drawn.end());
    }
    EXPECT_EQ(seen.size(), 39u);
}

TEST(Draw, StandardSourceStaysBelowOne) {
    StandardRandom random;
    random.seed(0.75);
    for (int i = 0; i < 100000; ++i) {
        const float v = random.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace normodoc
