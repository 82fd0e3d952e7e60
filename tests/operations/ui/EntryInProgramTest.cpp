// SPDX-License-Identifier: GPL-3.0-or-later
// The entry screen as the program builds it: receipts through the program's printer, which
// without a printer installed writes both copies as PDFs and says once where.
#include "app/ui/Application.h"
#include "app/ui/TFPrincipal.h"
#include "fixtures/PartyEntry.h"
#include "operations/ui/TFNew_Operaciones.h"
#include "ports/ArchiveTools.h"
#include "reports/ReportTestSupport.h"
#include "store/Catalog.h"
#include "store/Connection.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"
#include "ui_fixtures/ScreenHarness.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QAbstractButton>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QTest>

using fixtures::choose;
using fixtures::click;
using fixtures::typeInto;

TEST(EntryInProgram, WithoutAPrinterBothReceiptsAreWrittenAsPdfsAndTheClerkIsTold) {
    // The PDF fallback only runs when no printer is installed; with one present the receipts would
    // go to it and none of the file checks below could hold, so the test is skipped instead.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is installed";
    fixtures::TestDatabase db;
    QTemporaryDir tmp;
    // The engine configuration is written in the temporary folder and its alias points at the test
    // database folder, so the application built below opens the tables loaded here.
    store::EngineConfig config{tmp.filePath("engine.ini")};
    config.addAlias("Korvane", db.dir(), "PARADOX");
    db.load("TParametros", fixtures::kEntryParameters);
    db.load("TActividades", fixtures::kActsWithContract);
    db.load("TTipos_Automotores", "TIPO_AUTOMOTOR,TABLA,DESCRIPCION\n01,1,AUTOMOVIL\n");
    db.load("TRetenidos", fixtures::kWithheldParties);
    // The agent row leaves Codigo_actividad empty.
    db.load("TAgentes", "Agente_id,Codigo_actividad,Razon_social,Cuit,Exento_de_minimo\n"
                        "1,,REGISTRO SECCIONAL 1,20123456786,N\n");
    ports::BuiltInArchiver tools;
    app::Application app(tmp.path(), config, tools);

    // The handlers run in order on each modal window as it opens: the entry screen, then the party
    // dialog opened by BBParte, then the message box shown while the receipts are printed.
    fixtures::ModalDriver modals;
    modals.then([&](QWidget& w) {
        QLineEdit& date = fixtures::control<QLineEdit>(w, "DBEdit1");
        date.setFocus();
        date.home(false);
        // The date is typed as ddMMyyyy digits from the first position of the masked field, so the
        // mask takes them in order.
        QTest::keyClicks(&date, QDate::currentDate().toString("ddMMyyyy"));
        fixtures::pressEnter(w);
        choose(w, "DBLookupComboBox1", "Contrato de locacion");
        choose(w, "DBLookupComboBox2", "AUTOMOVIL");
        typeInto(w, "DBEdit4", "1000");
        typeInto(w, "DBEdit19", "100");
        click(w, "BBParte");
        click(w, "BitBtn7");
    });
    modals.then([&](QWidget& d) {
        choose(d, "DBLookupComboBox1", "GOMEZ ANA");
        click(d, "BBPadron");
    });
    // One message for both copies. While the clerk reads it, the operation is stored and
    // another program may write: the message waits for the end of the receipt's transaction.
    struct {
        QString caption, text;
        bool writable = false;
        std::int64_t stored = -1;
    } told;
    modals.then([&](QWidget& w) {
        auto& box = dynamic_cast<QMessageBox&>(w);
        told.caption = box.windowTitle();
        told.text = box.text();
        // The busy wait is cut to 100 while the second database is used and restored afterwards,
        // so a lock still held by the program fails quickly as a store::EngineError, which is
        // reported through ADD_FAILURE rather than thrown out of the handler.
        const int wait = store::busyWait();
        store::setBusyWait(100);
        try {
            store::Database other(db.dir());
            other.open();
            store::Connection& agent = other.connection(store::Group::Agent);
            store::Transaction tx(agent);
            // Reached only if a transaction could be started on a second Database over the same
            // folder while the message is up.
            told.writable = true;
            store::Statement count(agent, "SELECT COUNT(*) FROM " +
                                              other.qualifiedName(store::tableDef("TOperaciones")));
            // A count of 1 shows the operation was already stored before the clerk is told.
            if (count.step()) told.stored = count.columnInt(0);
        } catch (const store::EngineError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        store::setBusyWait(wait);
        // Closing the box lets the entry finish and nuevaOperacion return.
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(app.nuevasOperaciones().nuevaOperacion(), QDialog::Accepted);
    EXPECT_TRUE(modals.done());
    EXPECT_TRUE(told.writable);
    EXPECT_EQ(told.stored, 1);

    // The PDFs are looked for in an "impresiones" folder under the database folder, sorted by
    // name.
    const QDir prints(QDir(db.dir()).filePath("impresiones"));
    const QStringList pdfs = prints.entryList({"*.pdf"}, QDir::Files, QDir::Name);
    ASSERT_EQ(pdfs.size(), 2) << pdfs.join(", ").toStdString();
    EXPECT_EQ(told.caption, "Atención");
    EXPECT_TRUE(told.text.contains("No hay una impresora instalada.")) << told.text.toStdString();
    // Each file's full path must appear in the one message.
    for (const QString& f : pdfs)
        EXPECT_TRUE(told.text.contains(prints.filePath(f))) << told.text.toStdString();
    QStringList copies;
    for (const QString& f : pdfs)
        copies << reporttest::collapsed(reporttest::pdfFileText(prints.filePath(f)));
    EXPECT_TRUE(copies.join("\n").contains("Para el Agente."));
    EXPECT_TRUE(copies.join("\n").contains("Para el/los Contribuyente/s."));
    // Both copies carry the first receipt number and the chosen party.
    for (const QString& text : copies) {
        EXPECT_TRUE(text.contains("0000000001")) << text.toStdString();
        EXPECT_TRUE(text.contains("GOMEZ ANA"));
    }
    EXPECT_EQ(app.dataModule().TOperaciones->recordCount(), 1);
}
