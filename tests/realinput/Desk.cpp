// SPDX-License-Identifier: GPL-3.0-or-later
#include "realinput/Desk.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Handed to posix_spawnp so the spawned X tools inherit the test's environment, including the
// display they connect to.
extern char** environ;

namespace realinput {

namespace {

using namespace std::chrono_literals;

// Runs a program of the X tools and waits for it; its failure stops the scenario.
void run(const QStringList& command) {
    // The UTF-8 bytes live in their own vector so the char pointers in argv stay valid until the
    // spawn. argv ends with the null pointer that posix_spawnp requires.
    std::vector<QByteArray> bytes;
    for (const QString& a : command)
        bytes.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw Missing("no se pudo ejecutar " + command.join(' ').toStdString());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal counts as a failure, just as a non-zero exit does.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Missing("falló " + command.join(' ').toStdString());
}

void xdotool(const QStringList& args) {
    run(QStringList{QStringLiteral("xdotool")} + args);
}

// What a command of the X tools prints.
QString output(const QStringList& command) {
    // Runs through the shell with the arguments joined by spaces and unquoted, so each argument
    // must be a single plain word. The command's exit status is not checked.
    QString line = command.join(QLatin1Char(' '));
    FILE* pipe = popen(line.toLocal8Bit().constData(), "r");
    if (!pipe) throw Missing("no se pudo ejecutar " + line.toStdString());
    QByteArray out;
    char buffer[256];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, static_cast<qsizetype>(n));
    pclose(pipe);
    return QString::fromLocal8Bit(out);
}

// Where the X server has a window: the window manager may have placed it elsewhere than the
// program asked, and the program learns of it only later.
QPoint serverOrigin(WId window) {
    const QString info =
        output({QStringLiteral("xwininfo"), QStringLiteral("-id"), QString::number(window)});
    // If neither line is found, the origin stays at (0,0).
    QPoint at;
    for (QString l : info.split(QLatin1Char('\n'))) {
        l = l.trimmed();
        if (l.startsWith(QStringLiteral("Absolute upper-left X:")))
            at.setX(l.section(QLatin1Char(':'), 1).trimmed().toInt());
        if (l.startsWith(QStringLiteral("Absolute upper-left Y:")))
            at.setY(l.section(QLatin1Char(':'), 1).trimmed().toInt());
    }
    return at;
}

QRect globalRect(const QWidget& w, const QRect& local) {
    return QRect(w.mapToGlobal(local.topLeft()), local.size());
}

QRect globalRect(const QWidget& w) {
    return globalRect(w, w.rect());
}

// Requires both the widget and the window it sits in to be visible.
bool shown(const QWidget* w) {
    return w && w->isVisible() && w->window()->isVisible();
}

// Returns the first visible QMainWindow among the top-level widgets, or null when there is none.
QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    return nullptr;
}

QString withoutAmpersand(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Captions are compared without '&', so "&Operaciones" matches an action whose text has the
// ampersand elsewhere or not at all. The first match wins.
QAction* actionOf(const QList<QAction*>& actions, const QString& caption) {
    for (QAction* a : actions)
        if (withoutAmpersand(a->text()) == withoutAmpersand(caption)) return a;
    return nullptr;
}

} // namespace

// Blocks until the program's thread has run `f`. A blocking queued call from the program's own
// thread would deadlock, so only the test's thread may use it.
void onGui(const std::function<void()>& f) {
    QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

// Must run on the program's thread. The active window is searched first, so a dialog's control
// wins over a same-named one elsewhere; the other visible top-level windows follow in Qt's order.
QWidget* findVisible(const QString& objectName) {
    if (QWidget* active = QApplication::activeWindow()) {
        if (active->objectName() == objectName) return active;
        for (QWidget* w : active->findChildren<QWidget*>(objectName))
            if (shown(w)) return w;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        if (top->objectName() == objectName) return top;
        for (QWidget* w : top->findChildren<QWidget*>(objectName))
            if (shown(w)) return w;
    }
    return nullptr;
}

// Chords are split on spaces, each becoming its own xdotool argument, and are sent 60 ms apart.
void Desk::keys(const QString& chords) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")} +
            chords.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    settle();
}

void Desk::type(const QString& text) {
    // "--" keeps text that begins with '-' from being read as an xdotool option.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
             QStringLiteral("--"), text});
    settle();
}

void Desk::clickAt(QPoint global) {
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
             QStringLiteral("click"), QStringLiteral("1")});
    settle();
}

void Desk::click(const QString& objectName) {
    // A person clicks in a window once it is there in front: placed, drawn and active.
    waitUntil(
        [&] {
            QWidget* w = findVisible(objectName);
            return w && (w->window()->isActiveWindow() || QApplication::activePopupWidget());
        },
        5000);
    QRect r;
    WId window = 0;
    onGui([&] {
        if (QWidget* w = findVisible(objectName)) {
            // The control's offset inside its window is added to where the X server has that
            // window. For example, an 80×24 control at (10,20) in a window the server places at
            // (100,50) gives the rectangle (110,70,80,24) and a click at its center, (149,81).
            r = QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
            window = w->window()->winId();
        }
    });
    // The rectangle is null when the control was not found, and also when it has no size.
    if (r.isNull()) throw Missing("no se ve el control " + objectName.toStdString());
    clickAt(r.translated(serverOrigin(window)).center());
}

void Desk::clickInto(const QString& objectName) {
    click(objectName);
    waitForFocus(objectName);
}

void Desk::waitForFocus(const QString& objectName) const {
    const bool there = waitUntil(
        [&] {
            QWidget* w = QApplication::focusWidget();
            // Climbs to the first ancestor with a name, so an unnamed line edit inside a drop-down
            // counts as the drop-down.
            while (w && w->objectName().isEmpty())
                w = w->parentWidget();
            return w && w->objectName() == objectName;
        },
        5000);
    if (!there)
        throw Missing("el foco está en " + focusName().toStdString() + ", no en " +
                      objectName.toStdString());
}

void Desk::pickByMouse(const QString& comboName, const QString& text) {
    QRect arrow;
    onGui([&] {
        auto* combo = qobject_cast<QComboBox*>(findVisible(comboName));
        if (!combo) return;
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.subControls = QStyle::SC_All;
        // The arrow's rectangle comes from the widget's style, so the click lands on the arrow
        // whether the drop-down is editable or not.
        arrow = globalRect(*combo, combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                                  QStyle::SC_ComboBoxArrow, combo));
    });
    if (arrow.isNull()) throw Missing("no se ve la lista " + comboName.toStdString());
    clickAt(arrow.center());
    const auto listOpen = [&] {
        auto* combo = qobject_cast<QComboBox*>(findVisible(comboName));
        return combo && combo->view()->isVisible();
    };
    if (!waitUntil(listOpen, 5000))
        throw Missing("la lista " + comboName.toStdString() + " no se abrió");
    // Down the list with the wheel until the entry shows, as a person would.
    for (int turn = 0; turn < 200; ++turn) {
        QRect item;
        QRect list;
        // Each turn re-reads the entry's position, since the previous turn's wheel steps scrolled
        // the list.
        onGui([&] {
            auto* combo = qobject_cast<QComboBox*>(findVisible(comboName));
            if (!combo) return;
            const int row = combo->findText(text);
            if (row < 0) return;
            QAbstractItemView* view = combo->view();
            list = globalRect(*view->viewport());
            item = globalRect(*view->viewport(), view->visualRect(combo->model()->index(row, 0)));
        });
        if (list.isNull()) throw Missing("la lista no tiene " + text.toStdString());
        // Clicks only once the entry's center and both left corners lie inside the viewport, that
        // is, once the entry shows in full.
        if (list.contains(item.center()) && list.contains(item.topLeft()) &&
            list.contains(item.bottomLeft())) {
            clickAt(item.center());
            return;
        }
        // A wheel step moves three rows; go most of the way at once.
        const int rows =
            item.height() > 0 ? std::abs(item.center().y() - list.center().y()) / item.height() : 3;
        xdotool({QStringLiteral("mousemove"), QString::number(list.center().x()),
                 QString::number(list.center().y()), QStringLiteral("click"),
                 QStringLiteral("--repeat"), QString::number(std::max(1, rows / 3)),
                 QStringLiteral("--delay"), QStringLiteral("5"),
                 item.top() < list.top() ? QStringLiteral("4") : QStringLiteral("5")});
        settle();
    }
    throw Missing("no se alcanzó " + text.toStdString() + " en la lista");
}

void Desk::menu(const QStringList& captions) {
    for (int i = 0; i < captions.size(); ++i) {
        QRect r;
        onGui([&] {
            // The first caption is found on the main window's menu bar; each later caption is
            // found in whichever menu is open as a popup.
            if (i == 0) {
                QWidget* main = mainWindow();
                auto* bar = main ? main->findChild<QMenuBar*>() : nullptr;
                if (QAction* a = bar ? actionOf(bar->actions(), captions[i]) : nullptr)
                    r = globalRect(*bar, bar->actionGeometry(a));
            } else if (auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                if (QAction* a = actionOf(open->actions(), captions[i]))
                    r = globalRect(*open, open->actionGeometry(a));
            }
        });
        if (r.isNull()) throw Missing("no se ve el menú " + captions[i].toStdString());
        clickAt(r.center());
        // Waits for a menu to open after every caption but the last, whose click is meant to run
        // the command.
        if (i + 1 < captions.size() &&
            !waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
                       5000))
            throw Missing("no se abrió el menú " + captions[i].toStdString());
    }
}

// The id of the active window is recorded first so it can be reactivated by the X server after the
// other window has taken the activation.
void Desk::switchAwayAndBack() {
    QString window;
    onGui([&] {
        if (QWidget* active = QApplication::activeWindow())
            window = QString::number(active->winId());
    });
    // Another program's window takes the activation, as when the clerk goes to copy a value.
    pid_t pid = 0;
    // posix_spawnp takes non-const char pointers, hence the writable arrays.
    char program[] = "xmessage";
    char geometry[] = "-geometry";
    char where[] = "+0+0";
    char text[] = "otra ventana";
    char* argv[] = {program, geometry, where, text, nullptr};
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        throw Missing("no se pudo abrir otra ventana (xmessage)");
    xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
             QStringLiteral("^xmessage$"), QStringLiteral("windowactivate"),
             QStringLiteral("--sync")});
    // Even when the other window never took the activation, the recorded window is reactivated and
    // xmessage is ended before the throw, so no xmessage is left running.
    const bool away = waitUntil([] { return QApplication::activeWindow() == nullptr; }, 5000);
    if (!window.isEmpty())
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (!away) throw Missing("la otra ventana no tomó el foco");
    waitUntil([] { return QApplication::activeWindow() != nullptr; }, 5000);
}

QString Desk::activeTitle() const {
    QString title;
    onGui([&] {
        if (QWidget* w = QApplication::activeWindow()) title = w->windowTitle();
    });
    return title;
}

QString Desk::focusName() const {
    QString name;
    onGui([&] {
        if (QWidget* w = QApplication::focusWidget()) {
            // The line edit inside an editable drop-down stands for the drop-down.
            if (w->objectName().isEmpty() && w->parentWidget()) w = w->parentWidget();
            name = w->objectName();
        }
    });
    return name;
}

QString Desk::textOf(const QString& objectName) const {
    QString text;
    bool found = false;
    onGui([&] {
        QWidget* w = findVisible(objectName);
        found = w != nullptr;
        // A visible widget of any other type gives an empty string; only a widget that is not
        // found throws.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            text = e->displayText();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            text = c->currentText();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
    });
    if (!found) throw Missing("no se ve el control " + objectName.toStdString());
    return text;
}

bool Desk::isVisible(const QString& objectName) const {
    bool visible = false;
    onGui([&] { visible = findVisible(objectName) != nullptr; });
    return visible;
}

// The condition runs on the program's thread and is checked at least once, even with `ms` at 0.
// Checks come every 30 ms, and the deadline is tested only after a failed check.
bool Desk::waitUntil(const std::function<bool()>& condition, int ms) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        bool met = false;
        onGui([&] { met = condition(); });
        if (met) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(30ms);
    }
}

void Desk::waitWindow(const QString& title, int ms) const {
    if (!waitUntil(
            [&] {
                QWidget* w = QApplication::activeWindow();
                // An open popup, such as a menu or a drop-down list, counts as not there yet, even
                // when the title already matches.
                return w && w->windowTitle() == title && !QApplication::activePopupWidget();
            },
            ms))
        throw Missing("no apareció la ventana \"" + title.toStdString() + "\"; activa: \"" +
                      activeTitle().toStdString() + "\"");
    settle();
}

void Desk::settle() const {
    // The X server hands the events to the program's reader thread, which queues them for the
    // main thread: a short pause, then two turns of the main loop.
    std::this_thread::sleep_for(80ms);
    // Each blocking call returns only after everything queued before it has run; the second covers
    // events that the first one's turn queued in turn.
    onGui([] {});
    onGui([] {});
}

// Creates the folder if needed and grabs the whole primary screen. The path is returned even when
// saving the picture fails.
QString Desk::screenshot(const QString& dir, const QString& name) {
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
    onGui([&] {
        if (QScreen* screen = QGuiApplication::primaryScreen()) screen->grabWindow(0).save(path);
    });
    return path;
}

} // namespace realinput
