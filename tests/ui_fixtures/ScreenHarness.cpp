// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_fixtures/ScreenHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace fixtures {

namespace {

constexpr int kPollMs = 5;
// 10 000 ms / 5 ms = 2000 polls, so a window left open by its handler fails after about 10 s.
constexpr int kStuckPolls = 10'000 / kPollMs;

// Identifies a window in failure messages by its objectName and its title.
QString describe(const QWidget& w) {
    return QStringLiteral("%1 \"%2\"").arg(w.objectName(), w.windowTitle());
}

} // namespace

// The root itself matches when its name fits and it is a widget; otherwise findChild searches all
// its descendants. A missing control records a nonfatal failure and also throws MissingControl, so
// the caller's remaining steps stop.
QWidget* findControl(const QObject& root, const QString& name) {
    if (root.objectName() == name && root.isWidgetType())
        return static_cast<QWidget*>(const_cast<QObject*>(&root));
    auto* w = root.findChild<QWidget*>(name);
    if (!w) {
        ADD_FAILURE() << "no control named " << name.toStdString() << " under "
                      << root.objectName().toStdString();
        throw MissingControl(name.toStdString());
    }
    return w;
}

// These checks are EXPECTs, so a disabled or hidden button is still clicked after the failure is
// recorded.
void click(const QObject& root, const QString& name) {
    auto& button = control<QAbstractButton>(root, name);
    EXPECT_TRUE(button.isEnabled()) << name.toStdString() << " is disabled";
    EXPECT_TRUE(button.isVisibleTo(button.window())) << name.toStdString() << " is hidden";
    button.click();
}

void typeInto(const QObject& root, const QString& name, const QString& text) {
    auto& w = control<QWidget>(root, name);
    w.setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(&w, text);
}

// Each key goes to whatever has the focus at that moment, so a focus move while typing sends the
// rest of the text elsewhere. Qt::Key_unknown carrying the character as text lets through
// characters that have no key code.
void typeHere(const QString& text) {
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

// setCurrentIndex alone does not emit activated, so activated is emitted explicitly. The ASSERT
// returns only from this function when the entry is missing.
void choose(const QObject& root, const QString& comboName, const QString& entry) {
    auto& combo = control<QComboBox>(root, comboName);
    combo.setFocus();
    const int index = combo.findText(entry);
    ASSERT_GE(index, 0) << entry.toStdString();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
}

void pressEnter(QWidget& screen) {
    // Falls back to the screen itself when its window has no focused widget.
    QWidget* target = screen.window()->focusWidget();
    QTest::keyClick(target ? target : &screen, Qt::Key_Return);
}

// Only these four types are read. Any other control records a failure and yields a one-element
// list holding an empty string.
QStringList linesOf(const QWidget& textControl) {
    QString text;
    if (auto* p = qobject_cast<const QPlainTextEdit*>(&textControl))
        text = p->toPlainText();
    else if (auto* t = qobject_cast<const QTextEdit*>(&textControl))
        text = t->toPlainText();
    else if (auto* l = qobject_cast<const QLabel*>(&textControl))
        text = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(&textControl))
        text = e->text();
    else
        ADD_FAILURE() << textControl.objectName().toStdString() << " shows no text";
    return text.split(QLatin1Char('\n'));
}

// The condition is checked before any wait, so one that already holds returns at once. The timeout
// is checked only after a false result, so the wait can overrun by one 5 ms pause.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// A name with no control throws MissingControl. isVisible also depends on the control's ancestors
// being shown.
QStringList visibleOf(const QWidget& root, const QStringList& names) {
    QStringList out;
    for (const QString& name : names)
        if (control<QWidget>(root, name).isVisible()) out << name;
    return out;
}

AnotherWindowActive::AnotherWindowActive(QWidget& screen)
    : screen_(&screen), other_(std::make_unique<QWidget>()) {
    // A window of no parent: a window that the screen owns would share its activation.
    other_->setWindowTitle(QStringLiteral("Otra ventana"));
    // Waits until the new window really is active, then checks that the screen lost the
    // activation.
    other_->show();
    other_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(other_.get())) << "the other window stays inactive";
    EXPECT_FALSE(screen.isActiveWindow()) << "the screen is still the active window";
}

// The other window goes first. The screen is reactivated only if it still exists (QPointer) and
// still shows.
AnotherWindowActive::~AnotherWindowActive() {
    other_.reset();
    if (!screen_ || !screen_->isVisible()) return;
    screen_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(screen_->window()));
}

// The timer fires in whatever event loop is spinning, including a modal window's exec, which is
// how windows get answered while exec blocks.
ModalDriver::ModalDriver() {
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
    timer_.start();
}

ModalDriver::~ModalDriver() {
    timer_.stop();
    // Handlers still queued here mean that their windows never opened.
    EXPECT_TRUE(pending_.empty()) << pending_.size() << " expected modal window(s) never opened";
}

ModalDriver& ModalDriver::then(Handler handler) {
    pending_.push_back(std::move(handler));
    return *this;
}

ModalDriver& ModalDriver::thenMessageBox(QMessageBox::StandardButton answer) {
    // A window that is not a message box is closed after the failure so that exec returns.
    return then([this, answer](QWidget& w) {
        auto* box = qobject_cast<QMessageBox*>(&w);
        if (!box) {
            ADD_FAILURE() << "expected a message box, found " << describe(w).toStdString();
            w.close();
            return;
        }
        messages.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        QAbstractButton* button = box->button(answer);
        if (!button) {
            ADD_FAILURE() << "the message box has not the button asked for";
            box->close();
            return;
        }
        button->click();
    });
}

// Always returns false, so the window still receives every event.
bool ModalDriver::eventFilter(QObject* watched, QEvent* event) {
    // A screen is reused: once hidden, its next showing is a new window to handle, even when
    // it shows again before the next poll.
    if (event->type() == QEvent::Hide) {
        std::erase_if(handled_, [watched](const QPointer<QWidget>& w) { return w == watched; });
        watched->removeEventFilter(this);
    }
    return false;
}

// Each poll drops handled windows that are gone or hidden, then either resets the count when no
// modal shows, watches a modal already handled for being stuck, or gives a new modal the next
// queued handler.
void ModalDriver::poll() {
    std::erase_if(handled_, [](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) {
        stuckPolls_ = 0;
        return;
    }
    const bool seen = std::any_of(handled_.begin(), handled_.end(),
                                  [modal](const auto& w) { return w == modal; });
    if (seen) {
        // A window whose handler did not close it: after a while the test fails instead of
        // hanging. A window that opened a nested modal is not stuck, it is the nested one.
        if (modal == lastHandled_ && running_ == 0 && ++stuckPolls_ > kStuckPolls) {
            ADD_FAILURE() << "modal window left open by its handler: "
                          << describe(*modal).toStdString();
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            else
                modal->close();
        }
        return;
    }
    stuckPolls_ = 0;
    // The window is recorded before its handler runs, so later polls treat it as seen and do not
    // give it a second handler.
    handled_.emplace_back(modal);
    modal->installEventFilter(this);
    lastHandled_ = modal;
    // With no handler left, the window is rejected or closed so that the test cannot hang.
    if (pending_.empty()) {
        ADD_FAILURE() << "unexpected modal window: " << describe(*modal).toStdString();
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->reject();
        else
            modal->close();
        return;
    }
    Handler handler = std::move(pending_.front());
    pending_.pop_front();
    // The handler runs from a timer of its own: when it opens a nested modal window, this
    // polling timer keeps firing inside that window's event loop.
    QPointer<QWidget> target(modal);
    // running_ keeps done() false and pauses stuck detection until the handler returns.
    ++running_;
    // The window may be destroyed before the posted call runs; the QPointer then reads null and
    // the handler is skipped.
    QTimer::singleShot(0, this, [this, handler = std::move(handler), target] {
        if (target) {
            try {
                handler(*target);
            } catch (const MissingControl&) {
                // already reported; close the window so the test goes on
                if (target && target->isVisible()) {
                    if (auto* d = qobject_cast<QDialog*>(target.data()))
                        d->reject();
                    else
                        target->close();
                }
            }
        }
        // Decremented whether or not the handler ran. Exceptions other than MissingControl escape
        // the lambda without reaching this line.
        --running_;
    });
}

// The driver lives for the whole exec call; its destructor then checks that the handler found its
// window.
int execScreen(QDialog& screen, ModalDriver::Handler handler) {
    ModalDriver driver;
    driver.then(std::move(handler));
    return screen.exec();
}

} // namespace fixtures
