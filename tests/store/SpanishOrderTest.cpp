// SPDX-License-Identifier: GPL-3.0-or-later
// Names sort as a Spanish reader expects, through a collation that lives only in the
// connection.
#include "fixtures/TestDatabase.h"
#include "store/Connection.h"
#include "store/SpanishCollation.h"
#include "store/Table.h"

#include <gtest/gtest.h>

namespace {

// This is negative when a sorts before b, positive when after, and zero when the two are equal.
int compare(const char* a, const char* b) {
    return store::compareSpanish(a, b);
}

} // namespace

// Each pair is checked both ways. The cases show accents sorting with their letter and ranking
// after the plain letter only when all else is equal (ALVAREZ < ÁLVAREZ < ALVAREZA). Ñ is its own
// letter between N and O. Ü compares as U. Letter case matters only as a last tie-break, with
// upper case first. Empty text and a prefix come before longer text.
TEST(SpanishOrder, AccentsGoWithTheirLetterAndEnyeAfterN) {
    struct Case {
        const char* before;
        const char* after;
    };
    const std::vector<Case> cases = {{"ÁLVAREZ", "BENITEZ"},
                                     {"ALVAREZ", "ÁLVAREZ"},
                                     {"ÁLVAREZ", "ALVAREZA"},
                                     {"NUNEZ", "NUÑEZ"},
                                     {"NUÑEZ", "NUOZ"},
                                     {"NZ", "ÑA"},
                                     {"ÑANDÚ", "OCAMPO"},
                                     {"ÑANDU", "ÑANDÚ"},
                                     {"ZUNIGA", "ZÚÑIGA"},
                                     {"Ñandú", "ñandú"},
                                     {"alvarez", "BENITEZ"},
                                     {"ÜBER", "UCAR"},
                                     {"", "A"},
                                     {"PEÑA", "PEÑA B"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " < " + c.after);
        EXPECT_LT(compare(c.before, c.after), 0);
        EXPECT_GT(compare(c.after, c.before), 0);
    }
    EXPECT_EQ(compare("ZÚÑIGA", "ZÚÑIGA"), 0);
}

// A Table over TRetenidos walks Razon_social in Spanish order, and after a post the appended row
// sits in its sorted place. Here ÑU goes between ÑANDÚ and OCAMPO, which is record 5 when the
// first record counts as 0.
TEST(SpanishOrder, TheRegisterListsNamesInSpanishOrderWithoutTheCollationInItsFile) {
    fixtures::TestDatabase db;
    db.load("TRetenidos", "Retenido_id,Razon_social,Tipo_doc,Cuit_doc\n"
                          "1,ZÚÑIGA,C,20000000001\n"
                          "2,ÑANDÚ,C,20000000002\n"
                          "3,NUÑEZ,C,20000000003\n"
                          "4,ÁLVAREZ,C,20000000004\n"
                          "5,NUNEZ,C,20000000005\n"
                          "6,OCAMPO,C,20000000006\n");
    auto conn = db.open();
    store::Table t(*conn, store::tableDef("TRetenidos"));
    t.open();
    QStringList names;
    for (t.first(); !t.eof(); t.next())
        names << t["Razon_social"].asText();
    EXPECT_EQ(names, QStringList({"ÁLVAREZ", "NUNEZ", "NUÑEZ", "ÑANDÚ", "OCAMPO", "ZÚÑIGA"}));

    // A new name lands in its place.
    t.append();
    t["Razon_social"].setValue("ÑU");
    t["Cuit_doc"].setValue("20000000007");
    t.post();
    EXPECT_EQ(t.recNo(), 5);

    // The schema text of every database file must not name the collation, so the order comes from
    // the connection alone and the files do not depend on it.
    for (const store::TableDef& def : store::catalog()) {
        store::Statement schema(
            conn->connection(def.group),
            QStringLiteral("select group_concat(sql, ' ') from %1.sqlite_master")
                .arg(store::quoteIdentifier(store::Database::schemaOf(def))));
        ASSERT_TRUE(schema.step());
        EXPECT_FALSE(
            schema.column(0).asText().contains(store::kSpanishCollation, Qt::CaseInsensitive))
            << def.name.toStdString();
    }
}
