/*
 * Checks a single ArchiveMember without an archive around it: which values its setters accept, how
 * names are split and ordered, and how its crystal list is kept and printed. Refused values must
 * leave the member as it was, and a locked member refuses changes with error 30.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "model/archive/ArchiveMember.h"
#include "runtime/errors/Exceptions.h"
#include "support/ExceptionText.h"
#include "support/TempHome.h"

namespace {

TEST(ArchiveMember, RangesAreCheckedBeforeAnythingChanges) {
    TempHome home;  // the exceptions open the debug trace here
    struct Case {
        uint32_t transponder;
        bool accepted;
    };
    // Accepted are 0 and 2097152 to 9999999; the cases sit on both sides of each bound.
    for (Case c : std::vector<Case>{{0, true}, {2097152, true}, {9999999, true}, {1, false}, {2097151, false},
                                    {10000000, false}}) {
        ArchiveMember m;
        if (c.accepted) {
            EXPECT_NO_THROW(m.SetTransponder(c.transponder)) << c.transponder;
            EXPECT_EQ(m.GetTransponder(), c.transponder);
        } else {
            EXPECT_THROW(m.SetTransponder(c.transponder), InvalidValueException) << c.transponder;
            EXPECT_EQ(m.GetTransponder(), 0u);
        }
    }
    ArchiveMember m;
    // The result tells whether the value changed, so setting 100 twice gives true, then false.
    EXPECT_TRUE(m.SetAbility(100));
    EXPECT_FALSE(m.SetAbility(100));
    try {
        m.SetAbility(101);
        ADD_FAILURE();
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "101 is not a valid ability.");
    }
    EXPECT_NO_THROW(m.SetAssociationNumber(32767));
    try {
        m.SetAssociationNumber(32768);
        ADD_FAILURE();
    } catch (const InvalidValueException& e) {
        EXPECT_EQ(TextOf(e), "32768 is not a valid BRCA number.");
    }
    EXPECT_EQ(m.GetAssociationNumber(), 32767);
    EXPECT_THROW(m.SetAssociationNumber(-1), InvalidValueException);

    m.Lock();
    // The transponder is already 0, so this changes nothing and is allowed despite the lock.
    EXPECT_NO_THROW(m.SetTransponder(0));
    // Unary plus turns the lambdas into function pointers, giving the braced list one element
    // type.
    for (auto change : {+[](ArchiveMember& x) { x.SetTransponder(3000000); }, +[](ArchiveMember& x) { x.SetNumber(3); },
                        +[](ArchiveMember& x) { x.Reset(); }}) {
        try {
            change(m);
            ADD_FAILURE();
        } catch (const VantrelException& e) {
            EXPECT_EQ(e.GetType(), 30);
        }
    }
}

TEST(ArchiveMember, NamesSplitAndCompareIgnoringCase) {
    TempHome home;  // the exceptions open the debug trace here
    struct Case {
        const char* name;
        const char* first;
        const char* surname;
    };
    // The first and last words are taken and the middle is dropped; a single word counts as the
    // surname.
    for (Case c : std::vector<Case>{{"Mary Ann Jones", "Mary", "Jones"}, {"Cher", "", "Cher"}, {"", "", ""}}) {
        ArchiveMember m;
        m.SetName(c.name);
        EXPECT_EQ(m.GetFirstName(), c.first) << c.name;
        EXPECT_EQ(m.GetSurname(), c.surname) << c.name;
    }
    ArchiveMember a, b;
    a.SetName("bob SMITH");
    b.SetName("Al smith");
    // Surnames match without regard to case, so "Al" against "bob" decides; equal names count as
    // sorting before, hence a before a is true.
    EXPECT_FALSE(a.SortsBeforeByName(&b));
    EXPECT_TRUE(b.SortsBeforeByName(&a));
    EXPECT_TRUE(a.SortsBeforeByName(&a));
    EXPECT_THROW(a.SortsBeforeByName(nullptr), VantrelException);
    a.SetName("A name of more than twenty characters");
    EXPECT_STREQ(a.GetName(), "A name of more than ");
    a.SetFormula(2);
    EXPECT_EQ(a.GetFormulaText(), "F3");
    a.SetFormula(255);
    EXPECT_EQ(a.GetFormulaText(), "");
}

TEST(ArchiveMember, CrystalsStayUniqueAndTextStopsBeforeTheLength) {
    ArchiveMember m;
    m.SetCrystals({5, 1, 5, 0});
    EXPECT_EQ(m.GetCrystals(), (std::vector<uint8_t>{5, 1, 0}));
    // false means removed, true means added; the crystal comes back at the end of the list.
    EXPECT_FALSE(m.ToggleCrystal(1));
    EXPECT_TRUE(m.ToggleCrystal(1));
    EXPECT_EQ(m.GetCrystals(), (std::vector<uint8_t>{5, 0, 1}));
    m.SetCrystals({200, 1, 0});  // 200 has no frequency in any table

    EXPECT_EQ(m.GetCrystalsText(80, false, ", "), "40.665, 40.675");
    // The text must be shorter than the length: "40.665" has six characters, so it fits in 7 and
    // not in 6. An entry that does not fit is left out whole, with its separator.
    EXPECT_EQ(m.GetCrystalsText(7, false, ", "), "40.665");
    EXPECT_EQ(m.GetCrystalsText(6, false, ", "), "");
    // Here the last three digits are shown, and the unknown crystal appears as question marks
    // instead of being left out.
    EXPECT_EQ(m.GetCrystalsText(80, true, "/"), "665/675/??????");
}

}  // namespace
