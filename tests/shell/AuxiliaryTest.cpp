// SPDX-License-Identifier: GPL-3.0-or-later
// The date check's rule and "&Software Auxiliar" with a fake clock, launcher and menu.
#include "fixtures/MachineClock.h"
#include "fixtures/TestDatabase.h"
#include "ports/TimedateClock.h"
#include "shell/DateCheck.h"
#include "shell/SoftwareAuxiliar.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <optional>

using shell::MenuEntry;
using Answer = ports::Dialogs::Answer;

namespace {

// Three times of day, from midnight to the last millisecond before the next day, check the same
// thing: confirming the day the clock already shows returns true, makes no set call and leaves the
// clock's reading as it was.
TEST(DateCheck, TheDayShownUnchangedMakesNoCallAtAnyHour) {
    for (const QTime t : {QTime(0, 0), QTime(12, 34, 56), QTime(23, 59, 59, 999)}) {
        fixtures::MachineClock clock(QDateTime(QDate(2026, 3, 1), t));
        EXPECT_TRUE(shell::DateCheck::confirm(clock, QDate(2026, 3, 1)))
            << t.toString().toStdString();
        EXPECT_TRUE(clock.setCalls.empty());
        EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 1), t));
    }
}

// The screen opened before midnight and confirmed after it: the day it offered, kept, is no
// request to go back a day; a day picked on it still is one.
TEST(DateCheck, TheDayOfferedKeptAcrossMidnightMakesNoCall) {
    // The clock reads five seconds past midnight on 2 March while the screen offered 1 March. The
    // reading is restored after each case so that a set call in one case cannot move the starting
    // point of the next.
    fixtures::MachineClock clock(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 5)));
    // Each chosen day is paired with the set calls it should cause. Keeping the offered 1 March or
    // picking today's 2 March makes none, while 27 February is a real change and makes one.
    const struct {
        QDate chosen;
        std::size_t calls;
    } cases[] = {{QDate(2026, 3, 1), 0}, {QDate(2026, 3, 2), 0}, {QDate(2026, 2, 27), 1}};
    for (const auto& c : cases) {
        clock.setCalls.clear();
        // request reports through the callback instead of a return value, so the test first
        // asserts that the callback ran and then that done is true in every case.
        std::optional<ports::ClockChange> told;
        shell::DateCheck::request(clock, QDate(2026, 3, 1), c.chosen,
                                  [&](const ports::ClockChange& change) { told = change; });
        ASSERT_TRUE(told) << c.chosen.toString().toStdString();
        EXPECT_TRUE(told->done);
        EXPECT_EQ(clock.setCalls.size(), c.calls) << c.chosen.toString().toStdString();
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 5)));
    }
}

TEST(DateCheck, AnotherDayIsSetKeepingTheTimeOfDayAndARefusalIsAFailure) {
    // 23:59:58 lets the single set call be checked for keeping the time of day while only the date
    // moves, here back across a year to 31 December 2025.
    fixtures::MachineClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 58)));
    EXPECT_TRUE(shell::DateCheck::confirm(clock, QDate(2025, 12, 31)));
    ASSERT_EQ(clock.setCalls.size(), 1u);
    EXPECT_EQ(clock.setCalls[0], QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)));

    // With the fake clock refusing, confirm returns false and today stays at the date of the
    // earlier accepted call, so a refused change leaves the date untouched.
    clock.refuses = true;
    EXPECT_FALSE(shell::DateCheck::confirm(clock, QDate(2026, 1, 2)));
    EXPECT_EQ(clock.today(), QDate(2025, 12, 31));
    // The outcome texts and the caption are compared as exact strings, including the caption's
    // leading space.
    EXPECT_EQ(shell::DateCheck::outcomeText(false), "Transacción no ha Finalizado Correctamente.");
    EXPECT_EQ(shell::DateCheck::outcomeText(true), "Transacción Finalizada con Exito.");
    EXPECT_EQ(shell::DateCheck::kCaption, " Atención");
}

TEST(DateCheck, WithoutASystemBusTheMachineRefuses) {
    // Pointed at a bus that is not there, so the test never moves this machine's clock.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tramvel-test-bus");
    // The real clock port is used here. The request for yesterday must fail, and the date read
    // afterwards must equal the one read before the call.
    ports::TimedateClock clock;
    const QDateTime before = clock.now();
    EXPECT_FALSE(shell::DateCheck::confirm(clock, before.date().addDays(-1)));
    EXPECT_EQ(clock.today(), before.date());
}

// The starting map is the state before installing: both backup entries off and the
// auxiliary-software entry on. entryEnabled uses at, so asking for any other entry throws
// std::out_of_range.
struct Menu : shell::MenuView {
    std::map<MenuEntry, bool> enabled = {{MenuEntry::GenerarCopiadeRespaldo1, false},
                                         {MenuEntry::RecuperarDesdeCopiadeRespaldo1, false},
                                         {MenuEntry::SoftwareAuxiliar1, true}};
    void setEntryEnabled(MenuEntry e, bool on) override { enabled[e] = on; }
    bool entryEnabled(MenuEntry e) const override { return enabled.at(e); }
    void closeProgram() override { ADD_FAILURE() << "the program must not end"; }
    // This is the state a completed install must reach: both backup entries enabled and the
    // auxiliary-software entry disabled.
    bool backupUsable() const {
        return enabled.at(MenuEntry::GenerarCopiadeRespaldo1) &&
               enabled.at(MenuEntry::RecuperarDesdeCopiadeRespaldo1) &&
               !enabled.at(MenuEntry::SoftwareAuxiliar1);
    }
    // Compares against a freshly built Menu, that is the three starting values, so any change run
    // makes to the menu turns this false.
    bool unchanged() const { return Menu().enabled == enabled; }
};

// available always reports false. Only programInstalled is switched, and it decides whether the
// first installer's question is asked at all.
struct Tools : ports::ArchiveTools {
    bool winZip = false;
    bool available() const override { return false; }
    bool programInstalled() const override { return winZip; }
};

struct Launcher : ports::Launcher {
    QStringList started;
    bool fails = false;
    // Only the file name is recorded, not the path inside the temporary directory, so expectations
    // can list bare installer names. With fails set, the launch is still recorded but reported as
    // failed.
    bool startDetached(const QString& program) override {
        started << QFileInfo(program).fileName();
        return !fails;
    }
};

// A database directory whose Util folder holds these files.
struct Office {
    QTemporaryDir dir;
    fixtures::ScriptedDialogs dialogs;
    Tools tools;
    Launcher launcher;
    Menu menu;
    // Each installer name becomes an empty file in dir/Util. The default pair is the one every
    // complete run needs.
    explicit Office(const QStringList& installers = {"WinZip81.exe", "wzbetacl.exe"}) {
        QDir(dir.path()).mkdir("Util");
        for (const QString& name : installers) {
            QFile f(dir.filePath("Util/" + name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // run is given the database directory itself, while the installers sit only in its Util
    // folder.
    void run() { shell::SoftwareAuxiliar(dialogs, tools, launcher, menu).run(dir.path()); }
    // Both questions use the same caption with two leading spaces; only the text constant differs.
    void expectWinZipQuestion(Answer a) {
        dialogs.expect("  Antención", shell::SoftwareAuxiliar::kWinZipQuestion, a);
    }
    void expectAddOnQuestion(Answer a) {
        dialogs.expect("  Antención", shell::SoftwareAuxiliar::kAddOnQuestion, a);
    }
    void expectInstalled() { dialogs.expect("Atención", "Instalación Realizada con Exito."); }
};

// Full path through the sequence: yes to each question, an installed message after each launch,
// and a final success message. The menu reaches the installed state in this one run.
TEST(SoftwareAuxiliar, BothInstallersLaunchedMakeTheBackupEntriesUsableAtOnce) {
    Office s;
    s.expectWinZipQuestion(Answer::Yes);
    s.expectInstalled();
    s.expectAddOnQuestion(Answer::Yes);
    s.expectInstalled();
    s.dialogs.expect("Atención", "La Transacción ha Finalizada con Exito.");
    s.run();
    EXPECT_EQ(s.launcher.started, QStringList({"WinZip81.exe", "wzbetacl.exe"}));
    EXPECT_TRUE(s.menu.backupUsable());
    // The question text uses carriage returns as its line breaks.
    EXPECT_TRUE(shell::SoftwareAuxiliar::kWinZipQuestion.contains(
        "la Aplicación \"WinZip\"\rNecesaria para la Ejecución de esta Aplicación.\r\r¿Acepta"));
}

// With the first program already installed, its question is skipped. The first message is
// therefore the add-on question, and only the add-on installer is launched.
TEST(SoftwareAuxiliar, WinZipAlreadyThereOffersOnlyTheAddOn) {
    Office s;
    s.tools.winZip = true;
    s.expectAddOnQuestion(Answer::Yes);
    s.expectInstalled();
    s.dialogs.expect("Atención", "La Transacción ha Finalizada con Exito.");
    s.run();
    EXPECT_EQ(s.launcher.started, QStringList({"wzbetacl.exe"}));
    EXPECT_TRUE(s.menu.backupUsable());
}

// Each way the sequence stops: the messages up to there, what was launched, and no menu change.
TEST(SoftwareAuxiliar, NoOrAFailedLaunchStopsAndLeavesTheMenu) {
    // messages counts the dialogs shown before the sequence stops. A No, a missing installer or a
    // failed launch at the first step stops after the first question (1). The same at the second
    // step stops after the installed message and the second question (3).
    struct Case {
        const char* name;
        QStringList installers;
        bool launchFails;
        Answer first, second;
        int messages; // 1: first question only; 3: question, installed, second question
        QStringList started;
    };
    const Case cases[] = {
        {"No to WinZip", {"WinZip81.exe", "wzbetacl.exe"}, false, Answer::No, Answer::Yes, 1, {}},
        {"No to the add-on",
         {"WinZip81.exe", "wzbetacl.exe"},
         false,
         Answer::Yes,
         Answer::No,
         3,
         {"WinZip81.exe"}},
        {"WinZip installer missing", {"wzbetacl.exe"}, false, Answer::Yes, Answer::Yes, 1, {}},
        {"add-on installer missing",
         {"WinZip81.exe"},
         false,
         Answer::Yes,
         Answer::Yes,
         3,
         {"WinZip81.exe"}},
        {"launch refused",
         {"WinZip81.exe", "wzbetacl.exe"},
         true,
         Answer::Yes,
         Answer::Yes,
         1,
         {"WinZip81.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Office s(c.installers);
        s.launcher.fails = c.launchFails;
        s.expectWinZipQuestion(c.first);
        // Only the three-message cases script the installed message and the second question. The
        // others script just the first question.
        if (c.messages == 3) {
            s.expectInstalled();
            s.expectAddOnQuestion(c.second);
        }
        s.run();
        EXPECT_EQ(static_cast<int>(s.dialogs.shown.size()), c.messages);
        EXPECT_EQ(s.launcher.started, c.started);
        // In every stopping case the menu keeps its starting values, even when the first installer
        // has already been launched.
        EXPECT_TRUE(s.menu.unchanged());
    }
}

TEST(SoftwareAuxiliar, InstallersAreFoundWithAnyExtensionAndLetterCase) {
    QTemporaryDir dir;
    // The files cover the matching rules tested below: a differently cased name with an extension
    // matches, and an extensionless name matches. Longer names such as WinZip811.exe and
    // wzbetacl2.sh do not match, and neither does the directory WinZip81.d.
    for (const char* name : {"WINZIP81.EXE", "wzbetacl", "WinZip811.exe", "wzbetacl2.sh"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir(dir.path()).mkdir("WinZip81.d");
    using shell::SoftwareAuxiliar;
    EXPECT_EQ(QFileInfo(SoftwareAuxiliar::installer(dir.path(), "WinZip81")).fileName(),
              "WINZIP81.EXE");
    EXPECT_EQ(QFileInfo(SoftwareAuxiliar::installer(dir.path(), "wzbetacl")).fileName(),
              "wzbetacl");
    // A folder that does not exist yields an empty string, not an error.
    EXPECT_EQ(SoftwareAuxiliar::installer(dir.filePath("nowhere"), "wzbetacl"), "");
}

} // namespace
