// SPDX-License-Identifier: GPL-3.0-or-later
// Every lookup list of the screens, opened and picked by mouse and by keyboard: what is picked is
// what is stored, and what the box shows is what the rules computed with.
#include "realinput/ClerkSteps.h"

#include "app/ui/Application.h"
#include "store/TDModulo.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace realinput {

class Lists : public ClerkAtDesk {
protected:
    // The act the box shows is the act stored, and the rate shown is that act's.
    void expectActShown(const QString& description) {
        EXPECT_EQ(desk.textOf(QStringLiteral("DBLookupComboBox1")), description);
        EXPECT_EQ(scratchField(QStringLiteral("Actividad_look")), description);
        EXPECT_EQ(desk.textOf(QStringLiteral("DBEdit9")),
                  scratchField(QStringLiteral("Alicuota_look")));
    }
};

TEST_F(Lists, EveryLookupPickedByMouseAndByKeyboard) {
    confirmDate();
    enterAgent(QStringLiteral("REGISTRO SECCIONAL Nº 3"), QStringLiteral("20172543597"));
    enterParties({{QStringLiteral("PEÑALOZA JOSÉ"), QStringLiteral("20172543597")}});
    startOperation(QStringLiteral("0000012345"));
    expectFocus(QStringLiteral("DBLookupComboBox2"));

    // The act, by keyboard: Shift+Tab to it, Alt+Down, Down, Enter.
    desk.keys(QStringLiteral("shift+Tab"));
    expectFocus(QStringLiteral("DBLookupComboBox1"));
    desk.keys(QStringLiteral("alt+Down"));
    ASSERT_TRUE(desk.waitUntil([] {
        auto* c = qobject_cast<QComboBox*>(findVisible(QStringLiteral("DBLookupComboBox1")));
        return c && c->view()->isVisible();
    }));
    desk.keys(QStringLiteral("Down Return"));
    const QString byKeyboard = desk.textOf(QStringLiteral("DBLookupComboBox1"));
    ASSERT_FALSE(byKeyboard.isEmpty()) << "the act picked by keyboard was lost";
    expectActShown(byKeyboard);
    const QString first = entryOf(QStringLiteral("DBLookupComboBox1"), 0);

    // Another act over the one chosen, by mouse, then by keyboard with the space bar.
    const QString third = entryOf(QStringLiteral("DBLookupComboBox1"), 2);
    desk.pickByMouse(QStringLiteral("DBLookupComboBox1"), third);
    expectActShown(third);
    desk.keys(QStringLiteral("space"));
    desk.keys(QStringLiteral("Up Return"));
    expectActShown(entryOf(QStringLiteral("DBLookupComboBox1"), 1));

    // A vehicle act, then the vehicle type and the brand/model by mouse.
    desk.pickByMouse(QStringLiteral("DBLookupComboBox1"), first);
    expectActShown(first);
    desk.pickByMouse(QStringLiteral("DBLookupComboBox2"), QStringLiteral("AUTOMOVIL"));
    EXPECT_EQ(desk.textOf(QStringLiteral("DBLookupComboBox2")), QStringLiteral("AUTOMOVIL"));
    EXPECT_EQ(scratchField(QStringLiteral("TipoAutoLook")), QStringLiteral("AUTOMOVIL"));
    desk.clickInto(QStringLiteral("DBEdit2"));
    desk.type(QStringLiteral("2020"));
    desk.keys(QStringLiteral("Return"));
    ASSERT_TRUE(desk.waitUntil([] { return findVisible(QStringLiteral("GBMarcaModelo")); }));
    const QString model = entryOf(QStringLiteral("DBLookupComboBox3"), 3);
    desk.pickByMouse(QStringLiteral("DBLookupComboBox3"), model);
    EXPECT_EQ(desk.textOf(QStringLiteral("DBLookupComboBox3")), model);
    EXPECT_EQ(scratchField(QStringLiteral("CodMarcaModLook")), model);
    // The vehicle type again, by keyboard this time.
    desk.click(QStringLiteral("DBLookupComboBox2"));
    ASSERT_TRUE(desk.waitUntil([] {
        auto* c = qobject_cast<QComboBox*>(findVisible(QStringLiteral("DBLookupComboBox2")));
        return c && c->view()->isVisible();
    }));
    desk.keys(QStringLiteral("Escape"));
    desk.keys(QStringLiteral("alt+Down Home Return"));
    const QString firstType = entryOf(QStringLiteral("DBLookupComboBox2"), 0);
    EXPECT_EQ(desk.textOf(QStringLiteral("DBLookupComboBox2")), firstType);
    EXPECT_EQ(scratchField(QStringLiteral("TipoAutoLook")), firstType);
    desk.click(QStringLiteral("BitBtn1")); // "&Cancelar"
}

} // namespace realinput
