// SPDX-License-Identifier: GPL-3.0-or-later
// The first screen of every day reads Spanish: the date check's calendar names its month and its
// days in Spanish, while the program's amounts keep "." as decimal mark.
#include "realinput/ClerkSteps.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QTableView>
#include <QToolButton>

namespace realinput {

class Locale : public ClerkAtDesk {};

TEST_F(Locale, TheDateCheckCalendarIsSpanish) {
    ASSERT_TRUE(desk.waitUntil([] {
        QWidget* active = QApplication::activeWindow();
        return active && active->objectName() == QStringLiteral("TFActualizoFecha");
    }));
    const QStringList months = {"enero",      "febrero", "marzo",     "abril",
                                "mayo",       "junio",   "julio",     "agosto",
                                "septiembre", "octubre", "noviembre", "diciembre"};
    const QString month = desk.read<QString>([] {
        auto* calendar = qobject_cast<QCalendarWidget*>(findVisible("MonthCalendar1"));
        auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        return button ? button->text() : QString();
    });
    EXPECT_EQ(month.toLower(), months[QDate::currentDate().month() - 1]);
    // The heads of the day columns, as the calendar paints them.
    const QStringList days = desk.read<QStringList>([] {
        auto* calendar = qobject_cast<QCalendarWidget*>(findVisible("MonthCalendar1"));
        auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
        QStringList heads;
        for (int c = 0; view && c < view->model()->columnCount(); ++c)
            heads << view->model()->data(view->model()->index(0, c)).toString().toLower();
        return heads;
    });
    const QStringList spanish = {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"};
    int found = 0;
    for (const QString& head : days)
        for (const QString& s : spanish)
            if (head.startsWith(s.left(2))) ++found;
    EXPECT_GE(found, 7) << days.join(',').toStdString();
    Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES "/../realinput-pantallas"),
                     QStringLiteral("fecha"));
    confirmDate();
}

} // namespace realinput
