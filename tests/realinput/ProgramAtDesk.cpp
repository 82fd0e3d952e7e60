// SPDX-License-Identifier: GPL-3.0-or-later
#include "realinput/ProgramAtDesk.h"

#include "app/ui/Application.h"
#include "store/TDModulo.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QProcess>

namespace realinput {

void ProgramAtDesk::SetUp() {
    // home_ holds every folder the program may write to; nothing can start without it.
    ASSERT_TRUE(home_.isValid());
    // A machine where the program never ran: its configuration, data and program folders are
    // new and empty.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
    const QString programDir = home_.filePath(QStringLiteral("programa"));
    // The program folder is created before the Program is built on the GUI thread.
    QDir().mkpath(programDir);
    onGui([&] {
        program_ = std::make_unique<app::Program>(programDir);
        program_->show();
    });
}

void ProgramAtDesk::TearDown() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (HasFailure()) {
        // On failure the screenshot is named after the suite and test, for example
        // "MonthWalk.FromTheFirstStartToTheBackup", and its path is printed.
        const QString path =
            Desk::screenshot(QStringLiteral(TRAMVEL_REALINPUT_FAILURES),
                             QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.') +
                                 QString::fromLatin1(info->name()));
        std::printf("Pantalla al fallar: %s\n", qPrintable(path));
    }
    // Every window the scenario left open is closed, innermost first, so no modal loop is
    // left running under the program as it goes.
    for (int turn = 0; turn < 50; ++turn) {
        bool open = false;
        onGui([&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                open = true;
            } else if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                modal->done(QDialog::Rejected);
                open = true;
            }
        });
        if (!open) break;
        // settle lets the closed window's loop unwind before the next active popup or modal is
        // looked up.
        desk.settle();
    }
    // The Program is destroyed on the GUI thread only after every modal has been rejected.
    onGui([&] { program_.reset(); });
}

QString ProgramAtDesk::databaseDir() const {
    QString dir;
    // The folder is read on the GUI thread and copied out before returning.
    onGui([&] { dir = program_->application().dataModule().databaseDirectory(); });
    return dir;
}

QString ProgramAtDesk::admin(const QStringList& args) const {
    QProcess p;
    // The program's own database folder is appended to every command through --dir.
    p.start(QStringLiteral(TRAMVEL_ADMIN_BIN), args + QStringList{"--dir", databaseDir()});
    // A timeout after 60 s or a non-zero exit adds a non-fatal failure with the standard error.
    // The output is still returned, so the scenario goes on.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        ADD_FAILURE() << "tramvel-admin " << args.join(' ').toStdString() << ": "
                      << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList ProgramAtDesk::tableRows(const QString& table) const {
    QStringList rows = admin({QStringLiteral("exportar-tabla"), table})
                           .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& r : rows)
        r.remove(QLatin1Char('\r'));
    return rows;
}

namespace {

// One CSV line: fields split at commas outside quotes, "" inside quotes as one quote.
QStringList csvFields(const QString& line) {
    // The list starts with one empty field, so an empty line gives one field and a trailing comma
    // gives an empty last field. For example, a,"b ""c""", gives a / b "c" / (empty).
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        // A doubled quote inside quotes becomes one quote, and both characters are consumed. A
        // single quote only toggles the quoted state and is never kept.
        if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
            fields.back() += c;
            ++i;
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields.push_back(QString());
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

} // namespace

QList<QMap<QString, QString>> ProgramAtDesk::records(const QString& table) const {
    const QStringList lines = tableRows(table);
    QList<QMap<QString, QString>> out;
    // A table with no lines gives no records. A header alone also gives none, since the loop
    // starts at the second line.
    if (lines.isEmpty()) return out;
    const QStringList header = csvFields(lines[0]);
    for (qsizetype r = 1; r < lines.size(); ++r) {
        const QStringList values = csvFields(lines[r]);
        QMap<QString, QString> record;
        // Columns beyond the shorter of the header and the line are dropped, so a short line
        // yields a map with fewer keys.
        for (qsizetype c = 0; c < header.size() && c < values.size(); ++c)
            record[header[c]] = values[c];
        out.push_back(record);
    }
    return out;
}

void ProgramAtDesk::confirmDate() {
    // The check opens as the main window first becomes active, and is placed on it.
    const bool shown = desk.waitUntil([] {
        QWidget* active = QApplication::activeWindow();
        return active && active->objectName() == QStringLiteral("TFActualizoFecha");
    });
    if (!shown) throw Missing("no apareció la comprobación de fecha");
    // settle lets the freshly activated check finish showing before its button is clicked.
    desk.settle();
    desk.click(QStringLiteral("BitBtn1")); // "&Confirmar"
    // After confirming, the success box is checked word for word and closed with Return.
    answer(QStringLiteral(" Atención"), QStringLiteral("Transacción Finalizada con Exito."));
}

void ProgramAtDesk::answer(const QString& caption, const QString& text, const QString& keys) {
    desk.waitWindow(caption);
    // A null text skips the check. An empty but non-null text still expects the box to show
    // nothing.
    if (!text.isNull()) {
        const QString shown = desk.read<QString>([] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // If the active modal is not a QMessageBox, the read text is empty and the check fails
            // against any given text.
            return box ? box->text() : QString();
        });
        EXPECT_EQ(shown.toStdString(), text.toStdString());
    }
    desk.keys(keys);
}

} // namespace realinput
