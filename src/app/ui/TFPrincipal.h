// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/ArchiveTools.h"
#include "shell/AgentRecord.h"
#include "shell/MainMenu.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QMenu;

namespace store {
class TDModulo;
}

namespace app {

// The main window: the picture with its two banners, and the main menu from which every
// screen is reached. It owns no data, only the enabled state of its menu entries. The first
// time it becomes active it runs the start-up sequence.
//
// The screens of each subsystem are plugged into their menu entries by the application once
// they exist (setAgentScreen, setScreen, setDatabaseScreen, setUpdateScreen, setEntryAction);
// an entry with nothing plugged in does nothing.
class TFPrincipal : public QMainWindow, public shell::MenuView {
    Q_OBJECT
public:
    // Fixes the process-wide number formats before anything reads a number (FormCreate).
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The data module and the archive tools, once they exist.
    void bind(store::TDModulo& dm, const ports::ArchiveTools& tools);

    // "&Datos del Agente" runs the agent-record flow over this screen.
    void setAgentScreen(shell::AgentScreen& screen);
    // The same for a dialog whose accept() is the agent screen's OK.
    void setAgentScreen(QDialog& screen);
    // The entry shows `screen` modally.
    void setScreen(const QString& component, QDialog& screen);
    // The entry closes every table, shows `screen` modally, then opens them again.
    void setDatabaseScreen(const QString& component, QDialog& screen);
    // The eight update entries show `screen` with their caption suffix.
    void setUpdateScreen(QDialog& screen);
    // Anything else an entry does.
    void setEntryAction(const QString& component, std::function<void()> action);
    // The date check shown before anything else at start-up.
    void setDateCheck(std::function<void()> check);

    // What runs when the window is about to close (the backup reminder), and what the status
    // line shows of the last backup: its text and whether a backup is due (shown in red).
    void setCloseCheck(std::function<void()> check);
    struct StatusLine {
        QString text;
        bool due = false;
    };
    void setBackupStatus(std::function<StatusLine()> status);
    // Reads the backup status again; after the start-up, every menu entry and the reminder.
    void refreshBackupStatus();
    QLabel* backupStatusLabel() const { return backupStatus_; }

    // The menu entry (submenus: their menu action) of that component name, or null.
    QAction* entry(const QString& component) const;

    void setEntryEnabled(shell::MenuEntry entry, bool enabled) override;
    bool entryEnabled(shell::MenuEntry entry) const override;
    void closeProgram() override;

    // The start-up sequence; runs once, on the first activation.
    void FormActivate();
    bool startupDone() const { return startupDone_; }

    // The suffixes the update screen reads from its caption, by component name.
    static const std::vector<std::pair<QString, QString>>& updateSuffixes();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenu();
    QAction* addEntry(QWidget* menu, const char* caption, const char* component);
    QMenu* addSubmenu(QWidget* parent, const char* caption, const char* component);
    void run(const QString& component);
    void reportError(const QString& text);
    // The open-all operation around maintenance; its failure is told.
    void reopen();

    store::TDModulo* dm_ = nullptr;
    const ports::ArchiveTools* tools_ = nullptr;
    std::map<QString, QAction*> entries_;
    std::map<QString, std::function<void()>> actions_;
    std::function<void()> dateCheck_;
    std::unique_ptr<shell::AgentScreen> agentAdapter_;
    QFrame* Panel1 = nullptr;
    QLabel* backupStatus_ = nullptr;
    std::function<void()> closeCheck_;
    std::function<StatusLine()> statusOf_;
    bool closing_ = false;
    bool activated_ = false;
    bool startupDone_ = false;
};

} // namespace app
